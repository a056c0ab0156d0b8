// Placeholder: keyframe planning is being written.
#include "RyxOrvPlayController.h"

void RyxOrvPlayController::PlanKeyframes(Ryx3DViewpoint&) {}
