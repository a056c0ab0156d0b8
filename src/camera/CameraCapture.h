// Reading a camera state out of a viewpoint, and telling whether every value of one
// is finite.
#pragma once

#include <cmath>

#include "RyxViewpoint.h"
#include "camera/CameraState.h"

// Snapshot of the camera of `viewpoint`, directions widened to double.
inline void CaptureCameraState(const Ryx3DViewpoint& viewpoint, CameraState& state) {
  state.origin = viewpoint.GetOrigin();
  state.target = viewpoint.GetTarget();
  viewpoint.GetSightDirection().GetValue(state.sight);
  viewpoint.GetUpDirection().GetValue(state.up);
  state.projectionType = viewpoint.GetProjectionType();
  state.zoomOrAngle = state.projectionType == 0 ? viewpoint.GetZoom() : viewpoint.GetAngle();
  viewpoint.GetProjectionDirection().GetValue(state.projectionDir);
  state.hasProjectionDir = viewpoint.IsProjectionDirection();
  // A viewpoint without a projection direction of its own projects along its sight.
  if (state.hasProjectionDir == 0) state.projectionDir = state.sight;
}

// Whether every value that `state` gives a viewpoint is finite: eye, target, sight,
// up, the zoom or angle of its projection type and, when it has one of its own, the
// projection direction. The camera code writes, and plans, only finite cameras.
inline bool IsFiniteCamera(const CameraState& state) {
  const auto finite = [](const auto& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  return finite(state.origin) && finite(state.target) && finite(state.sight) && finite(state.up) &&
         std::isfinite(state.zoomOrAngle) &&
         (state.hasProjectionDir == 0 || finite(state.projectionDir));
}
