// Placeholder: the viewpoint tween is being written.
#include "RyxOrvPlayController.h"

float RyxOrvPlayController::Interpolate(float, float, float a, float) const { return a; }
void RyxOrvPlayController::AnimateViewpoint(const Ryx3DViewpoint&, const Ryx3DViewpoint&, float,
                                            float) {}
void RyxOrvPlayController::RotateViewpoint(const Ryx3DViewpoint&, double, RyxMathLine&, float,
                                           float) {}
void RyxOrvPlayController::UpdateViewpoint(float) {}
