// Placeholder: leaf resolution is being written.
#include "RyxOrvPlayController.h"

void RyxOrvPlayController::GetLeafRep(RyxRepPath*, Ryx3DRep**, Ryx3DBoundingSphere&,
                                      Ryx4x4Matrix&, int&) const {}
