// Placeholder: the standard views are being written.
#include "RyxOrvPlayController.h"

void RyxOrvPlayController::SetStdViewpoint(Ryx3DViewpoint&, int) {}
