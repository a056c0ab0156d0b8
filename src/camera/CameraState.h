// One camera snapshot, as the tour's animation reads it from a viewpoint.
#pragma once

#include "RyxMath.h"

/// One camera snapshot: where the eye is, what it looks at, and how it projects.
struct CameraState {
  RyxMathPointf origin;            ///< eye position
  RyxMathPointf target;            ///< point looked at
  RyxMathDirection sight;          ///< sight direction, unit
  RyxMathDirection up;             ///< up direction, unit
  float zoomOrAngle = 0;           ///< zoom when projectionType is 0, else view angle (rad)
  RyxMathDirection projectionDir;  ///< projection direction; the sight when the viewpoint has none
  int hasProjectionDir = 0;        ///< non-zero: the viewpoint has its own projection direction
  int projectionType = 0;          ///< the viewpoint's projection type
};
