// The frames of the camera animation as free functions on plain camera states: the
// eased tween between two states, the orbit about an axis line, and the writing of a
// frame into a viewpoint. Nothing here keeps state: the controller holds the running
// animation and hands its values in on every frame. Inline, so that the per-frame
// maths stays on plain values in the caller's frame: no host rotation, vector or
// direction is built and no host norm is called per frame (TurnAngle and TurnAxis run
// once per step).
#pragma once

#include <cmath>

#include "RyxMath.h"
#include "RyxViewpoint.h"
#include "camera/CameraCapture.h"
#include "camera/CameraMaths.h"
#include "camera/CameraState.h"
#include "camera/OrbitPlan.h"

// The unsigned angle (radians, 0 to π) through which `from` turns into `to`.
inline double TurnAngle(const RyxMathDirection& from, const RyxMathDirection& to) {
  return RyxMathVector(from).AngleTo(RyxMathVector(to));
}

// The line through the host's origin point about which `from` turns into `to`: along
// from × to, or along `to` itself when the two are parallel and their cross product
// gives no usable axis. Its direction is made unit for AxisTurn (see UnitAxis).
inline RyxMathLine TurnAxis(const RyxMathDirection& from, const RyxMathDirection& to) {
  const RyxMathVector u(from);
  const RyxMathVector v(to);
  RyxMathVector axis = u ^ v;
  if (u.IsParallel(v)) axis = v;
  return UnitAxis(RyxMathLine(RyxMathO, axis));
}

// The unit sight from `origin` toward `target`: the difference in float, then the
// normalisation in double.
inline RyxMathDirection SightBetween(const RyxMathPointf& origin, const RyxMathPointf& target) {
  const float towardX = target.x - origin.x;
  const float towardY = target.y - origin.y;
  const float towardZ = target.z - origin.z;
  return NormalisedDirection(towardX, towardY, towardZ);
}

// `d` narrowed to single precision component by component, not made unit again.
inline RyxMathDirectionf Narrowed(const RyxMathDirection& d) {
  return RyxMathDirectionf(static_cast<float>(d.x), static_cast<float>(d.y),
                           static_cast<float>(d.z));
}

// The camera `e` seconds into a tween of `duration` seconds from `from` to `to`; `e`
// is the step's clamped time, at most `duration`. Eye and target are eased coordinate
// by coordinate (eye x, y, z, then target x, y, z) and the sight joins them. The up
// direction turns about `upAxis` by the eased share of `upAngle`, and stays `from`'s
// when that share is not above `epsilon`; the projection direction turns likewise
// about `projAxis` by the eased share of `projAngle`, and stays `from`'s when the whole
// of `projAngle` is not above `epsilon`. The zoom or angle is eased; the projection
// type is the end's. The frame carries a projection direction when either state has
// one of its own. Angles in radians, `epsilon` too; both axes as TurnAxis makes them.
inline CameraState TweenFrame(const CameraState& from, const CameraState& to,
                              const RyxMathLine& upAxis, double upAngle,
                              const RyxMathLine& projAxis, double projAngle, float e,
                              float duration, double epsilon) {
  EaseAtTime ease(e, duration);
  CameraState frame;
  frame.hasProjectionDir = (to.hasProjectionDir != 0 || from.hasProjectionDir != 0) ? 1 : 0;
  for (int c = 0; c < 3; ++c)
    frame.origin[c] = ease(from.origin[c], to.origin[c]);
  for (int c = 0; c < 3; ++c)
    frame.target[c] = ease(from.target[c], to.target[c]);
  frame.sight = SightBetween(frame.origin, frame.target);

  const float phi = ease(0.0f, static_cast<float>(upAngle));
  if (std::fabs(static_cast<double>(phi)) > epsilon)
    frame.up = NormalisedDirection(AxisTurn(upAxis, static_cast<double>(phi)).Vector(from.up));
  else
    frame.up = from.up;

  frame.zoomOrAngle = ease(from.zoomOrAngle, to.zoomOrAngle);

  // Tested on the whole angle: a projection direction that does not turn over the
  // step is left exactly as it started.
  if (std::fabs(projAngle) > epsilon) {
    const float psi = ease(0.0f, static_cast<float>(projAngle));
    frame.projectionDir = NormalisedDirection(
        AxisTurn(projAxis, static_cast<double>(psi)).Vector(from.projectionDir));
  } else {
    frame.projectionDir = from.projectionDir;
  }
  frame.projectionType = to.projectionType;
  return frame;
}

// The camera `e` seconds into an orbit of `from` by `angle` radians (signed, right-hand
// rule) about `axis` over `duration` seconds; `e` is the step's clamped time. The eye
// turns by the share of the angle that has elapsed, the target stays and the sight
// follows the eye; the up direction turns with the eye. Everything else is `from`'s,
// the projection direction unturned. A duration that is not positive is at its end
// from the start: the whole angle. `axis` is made unit by UnitAxis.
inline CameraState OrbitFrame(const CameraState& from, const RyxMathLine& axis, double angle,
                              float e, float duration);

// What turns in an orbit's frame: the eye, the sight that joins it to the target, and
// the up direction.
struct OrbitTurn {
  RyxMathPointf origin;
  RyxMathDirection sight;
  RyxMathDirection up;
};

// The share of `angle` an orbit of `duration` seconds has turned through at `e`; the
// whole angle when the duration is not positive.
inline double OrbitAngleAt(double angle, float e, float duration) {
  return duration > 0.0f ? static_cast<double>(e) * angle / static_cast<double>(duration) : angle;
}

// The eye, sight and up `e` seconds into an orbit by `angle` radians about `axis` (made
// by UnitAxis) over `duration` seconds, for an eye at `eyeOffset` from the axis' point
// (OffsetFromLine), looking at `target`, with the up direction `up` at the start.
inline OrbitTurn TurnOrbit(const RyxMathLine& axis, const RyxMathVector& eyeOffset,
                           const RyxMathDirection& up, const RyxMathPointf& target, double angle,
                           float e, float duration) {
  const AxisTurn rotation(axis, OrbitAngleAt(angle, e, duration));
  const Triple eye = rotation.PointAtOffset(eyeOffset);
  OrbitTurn turn;
  turn.origin = RyxMathPointf(static_cast<float>(eye.x), static_cast<float>(eye.y),
                              static_cast<float>(eye.z));
  turn.sight = SightBetween(turn.origin, target);
  turn.up = NormalisedDirection(rotation.Vector(up));
  return turn;
}

inline CameraState OrbitFrame(const CameraState& from, const RyxMathLine& axis, double angle,
                              float e, float duration) {
  CameraState frame;
  frame.hasProjectionDir = from.hasProjectionDir != 0 ? 1 : 0;
  const OrbitTurn turn =
      TurnOrbit(axis, OffsetFromLine(axis, from.origin.x, from.origin.y, from.origin.z), from.up,
                from.target, angle, e, duration);
  frame.origin = turn.origin;
  frame.target = from.target;
  frame.sight = turn.sight;
  frame.up = turn.up;
  frame.zoomOrAngle = from.zoomOrAngle;
  frame.projectionType = from.projectionType;
  frame.projectionDir = from.projectionDir;
  return frame;
}

// Writes `frame` into `viewpoint` as one modification: eye, sight, target, up,
// projection type, then the zoom (projection type 0) or the angle, and the projection
// direction only when the frame has one.
//
// A frame with a value that is not finite (the eased eye between the two ends of the
// float range, an orbit swinging the eye past it) is not written at all: the camera
// stays on the last finite frame, and the next finite frame takes it on from there.
// The viewer is never handed a camera it cannot draw. Returns whether it wrote.
inline bool WriteCameraFrame(Ryx3DViewpoint& viewpoint, const CameraState& frame) {
  if (!IsFiniteCamera(frame)) return false;
  viewpoint.BeginModification();
  viewpoint.SetOrigin(frame.origin);
  viewpoint.SetSightDirectionAs(Narrowed(frame.sight));
  viewpoint.SetTarget(frame.target);
  viewpoint.SetUpDirection(Narrowed(frame.up));
  viewpoint.SetProjectionType(frame.projectionType);
  float zoomOrAngle = frame.zoomOrAngle;
  if (frame.projectionType == 0)
    viewpoint.SetZoom(zoomOrAngle);
  else
    viewpoint.SetAngle(zoomOrAngle);
  if (frame.hasProjectionDir != 0)
    viewpoint.SetProjectionDirectionAs(Narrowed(frame.projectionDir));
  viewpoint.EndModification(1);
  return true;
}

inline OrbitPlan::OrbitPlan(const CameraState& from, const RyxMathLine& axis)
    : axis_(axis),
      eyeOffset_(OffsetFromLine(axis, from.origin.x, from.origin.y, from.origin.z)),
      up_(from.up),
      target_(from.target),
      projectionDir_(Narrowed(from.projectionDir)),
      zoomOrAngle_(from.zoomOrAngle),
      projectionType_(from.projectionType),
      hasProjectionDir_(from.hasProjectionDir != 0) {
  // The values every frame keeps, as IsFiniteCamera looks at them, and the start's up
  // direction: turned by a finite angle, it stays finite (see Write).
  const auto finite = [](const auto& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  keptFinite_ = finite(from.target) && finite(from.up) && std::isfinite(from.zoomOrAngle) &&
                (from.hasProjectionDir == 0 || finite(from.projectionDir));
}

inline bool OrbitPlan::Write(Ryx3DViewpoint& viewpoint, double angle, float e,
                             float duration) const {
  const OrbitTurn turn = TurnOrbit(axis_, eyeOffset_, up_, target_, angle, e, duration);
  const auto finite = [](const auto& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  // The up direction is finite exactly when the start's is and the turn's angle is: a
  // finite direction (of float components) turned by a finite rotation stays far
  // inside the double range, and so does its square norm; made unit it stays finite.
  // An angle that is not finite makes every entry of the turn, hence the eye, not a
  // number: the eye's test covers it.
  if (!(keptFinite_ && finite(turn.origin) && finite(turn.sight))) return false;
  viewpoint.BeginModification();
  viewpoint.SetOrigin(turn.origin);
  viewpoint.SetSightDirectionAs(Narrowed(turn.sight));
  viewpoint.SetTarget(target_);
  viewpoint.SetUpDirection(Narrowed(turn.up));
  viewpoint.SetProjectionType(projectionType_);
  float zoomOrAngle = zoomOrAngle_;
  if (projectionType_ == 0)
    viewpoint.SetZoom(zoomOrAngle);
  else
    viewpoint.SetAngle(zoomOrAngle);
  if (hasProjectionDir_) viewpoint.SetProjectionDirectionAs(projectionDir_);
  viewpoint.EndModification(1);
  return true;
}
