// Placeholder: the focus highlight is being written.
#include "RyxOrvPlayController.h"

void RyxOrvPlayController::SetFocusRep(Ryx3DRep*, Ryx4x4Matrix&, const int&) {}
void RyxOrvPlayController::ClearFocusRep() {}
