// An orbit drawn frame by frame, with what its frames share worked out once.
#pragma once

#include "RyxMath.h"
#include "camera/CameraState.h"

class Ryx3DViewpoint;

/// An orbit drawn frame by frame: each frame is WriteCameraFrame of OrbitFrame(from,
/// axis, angle, e, duration) (camera/CameraFrames.h, which defines the members), bit
/// for bit, with what every frame of the orbit shares worked out when the orbit starts:
/// the eye's offset from the axis, and the values the orbit keeps (target, zoom or
/// angle, projection type and direction), narrowed as the viewpoint takes them and
/// checked finite.
class OrbitPlan {
 public:
  OrbitPlan() = default;
  /// The orbit of `from` about `axis`, a line made by UnitAxis.
  inline OrbitPlan(const CameraState& from, const RyxMathLine& axis);

  /// Writes the frame `e` seconds into the orbit by `angle` radians over `duration`
  /// seconds into `viewpoint`, as WriteCameraFrame does; returns whether it wrote.
  inline bool Write(Ryx3DViewpoint& viewpoint, double angle, float e, float duration) const;

 private:
  RyxMathLine axis_;
  RyxMathVector eyeOffset_;
  RyxMathDirection up_;
  RyxMathPointf target_;
  RyxMathDirectionf projectionDir_;
  float zoomOrAngle_ = 0.0f;
  int projectionType_ = 0;
  bool hasProjectionDir_ = false;
  bool keptFinite_ = false;
};
