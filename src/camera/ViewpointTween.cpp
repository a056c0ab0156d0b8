// The camera animation on the viewer's main viewpoint: the eased tween between two
// camera states, the orbit about an axis line, and the drawing of one frame.
#include <cmath>

#include "RyxApplication.h"
#include "RyxOrvPlayController.h"
#include "RyxViewpoint.h"
#include "RyxVizViewer.h"
#include "camera/CameraCapture.h"
#include "camera/CameraMaths.h"

namespace {

// The line through the host's origin point about which `from` turns into `to`: along
// from × to, or along `to` itself when the two are parallel and their cross product
// gives no usable axis.
RyxMathLine TurnAxis(const RyxMathDirection& from, const RyxMathDirection& to) {
  const RyxMathVector u(from);
  const RyxMathVector v(to);
  RyxMathVector axis = u ^ v;
  if (u.IsParallel(v)) axis = v;
  return RyxMathLine(RyxMathO, axis);
}

// The unit sight from `origin` toward `target`: the difference in float, then the
// normalisation in double.
RyxMathDirection SightBetween(const RyxMathPointf& origin, const RyxMathPointf& target) {
  const RyxMathVectorf towardTarget = target - origin;
  return NormalisedDirection(towardTarget.x, towardTarget.y, towardTarget.z);
}

// Writes `frame` into `viewpoint` as one modification; the projection direction only
// when the frame has one (when one of the two animated states has its own).
//
// A frame with a value that is not finite (the eased eye between the two ends of the
// float range, an orbit swinging the eye past it) is not written at all: the camera
// stays on the last finite frame, and the next finite frame takes it on from there.
// The viewer is never handed a camera it cannot draw. Returns whether it wrote.
bool WriteCamera(Ryx3DViewpoint& viewpoint, const CameraState& frame) {
  if (!IsFiniteCamera(frame)) return false;
  viewpoint.BeginModification();
  viewpoint.SetOrigin(frame.origin);
  viewpoint.SetSightDirectionAs(RyxMathDirectionf(frame.sight));
  viewpoint.SetTarget(frame.target);
  viewpoint.SetUpDirection(RyxMathDirectionf(frame.up));
  viewpoint.SetProjectionType(frame.projectionType);
  float zoomOrAngle = frame.zoomOrAngle;
  if (frame.projectionType == 0)
    viewpoint.SetZoom(zoomOrAngle);
  else
    viewpoint.SetAngle(zoomOrAngle);
  if (frame.hasProjectionDir != 0)
    viewpoint.SetProjectionDirectionAs(RyxMathDirectionf(frame.projectionDir));
  viewpoint.EndModification(1);
  return true;
}

}  // namespace

float RyxOrvPlayController::Interpolate(float t, float duration, float a, float b) const {
  return EaseCurve(t, duration, a, b);
}

void RyxOrvPlayController::AnimateViewpoint(const Ryx3DViewpoint& from, const Ryx3DViewpoint& to,
                                            float duration, float t0) {
  if (_viewer == nullptr) return;
  _isOrbit = 0;
  CaptureCameraState(from, _from);
  CaptureCameraState(to, _to);
  _stepDuration = duration;
  // The up and projection directions turn, each about an axis of its own, through the
  // unsigned angle between their start and end.
  _upAngle = RyxMathVector(_from.up).AngleTo(RyxMathVector(_to.up));
  _upAxis = TurnAxis(_from.up, _to.up);
  _projAngle = RyxMathVector(_from.projectionDir).AngleTo(RyxMathVector(_to.projectionDir));
  _projAxis = TurnAxis(_from.projectionDir, _to.projectionDir);
  UpdateViewpoint(t0);
}

void RyxOrvPlayController::RotateViewpoint(const Ryx3DViewpoint& viewpoint, double angle,
                                           RyxMathLine& axis, float duration, float t0) {
  if (_viewer == nullptr) return;
  _orbitAngle = angle;
  _isOrbit = 1;
  _orbitAxis = axis;
  // An orbit has one state: only the eye and the directions turn.
  CaptureCameraState(viewpoint, _from);
  _to = _from;
  _stepDuration = duration;
  UpdateViewpoint(t0);
}

void RyxOrvPlayController::UpdateViewpoint(float t) {
  if (_viewer == nullptr) return;
  // The last frame of a step is drawn at exactly its duration: the step driver takes
  // that equality as the end of the step.
  _stepElapsed = t < _stepDuration ? t : _stepDuration;
  const float e = _stepElapsed;
  const float D = _stepDuration;
  Ryx3DViewpoint& main = _viewer->GetMain3DViewpoint();

  // The frame's camera. Its projection direction is written when either state has one.
  CameraState frame;
  frame.hasProjectionDir = (_to.hasProjectionDir != 0 || _from.hasProjectionDir != 0) ? 1 : 0;
  if (_isOrbit) {
    // The eye turns about the orbit axis by the share of the whole angle that has
    // elapsed; the target stays and the sight follows the eye. A step without a
    // positive duration is at its end from the start: the whole angle.
    const double theta =
        D > 0.0f ? static_cast<double>(e) * _orbitAngle / static_cast<double>(D) : _orbitAngle;
    const RyxMathTransformation rotation(theta, _orbitAxis);
    const RyxMathPoint eye = rotation * static_cast<RyxMathPoint>(_from.origin);
    frame.origin = RyxMathPointf(static_cast<float>(eye.x), static_cast<float>(eye.y),
                                 static_cast<float>(eye.z));
    frame.target = _from.target;
    frame.sight = SightBetween(frame.origin, frame.target);
    frame.up = NormalisedDirection(rotation * RyxMathVector(_from.up));
    frame.zoomOrAngle = _from.zoomOrAngle;
    frame.projectionType = _from.projectionType;
    frame.projectionDir = _from.projectionDir;
  } else {
    // Eye and target are eased coordinate by coordinate; the sight joins them.
    for (int c = 0; c < 3; ++c)
      frame.origin[c] = Interpolate(e, D, _from.origin[c], _to.origin[c]);
    for (int c = 0; c < 3; ++c)
      frame.target[c] = Interpolate(e, D, _from.target[c], _to.target[c]);
    frame.sight = SightBetween(frame.origin, frame.target);

    const float phi = Interpolate(e, D, 0.0f, static_cast<float>(_upAngle));
    // The host's tolerance is fetched once per process, on the first tween frame.
    if (_IsEpsilonInitialized == -1) {
      _IsEpsilonInitialized = 1;
      _Epsilon = RyxGetDefaultTolerance()->GetAngleTolerance();
    }
    if (std::fabs(static_cast<double>(phi)) > _Epsilon)
      frame.up = NormalisedDirection(RyxMathTransformation(_upAxis, static_cast<double>(phi)) *
                                     RyxMathVector(_from.up));
    else
      frame.up = _from.up;

    frame.zoomOrAngle = Interpolate(e, D, _from.zoomOrAngle, _to.zoomOrAngle);

    // Tested on the whole angle: a projection direction that does not turn over the
    // step is left exactly as it started.
    if (std::fabs(_projAngle) > _Epsilon) {
      const float psi = Interpolate(e, D, 0.0f, static_cast<float>(_projAngle));
      frame.projectionDir =
          NormalisedDirection(RyxMathTransformation(_projAxis, static_cast<double>(psi)) *
                              RyxMathVector(_from.projectionDir));
    } else {
      frame.projectionDir = _from.projectionDir;
    }
    frame.projectionType = _to.projectionType;
  }

  // A frame that is not written still asks for its redraw and reports the position:
  // the step's time runs on whatever the camera shows.
  WriteCamera(main, frame);
  if (_viewer != nullptr) _viewer->RequestRedraw();
  // The position report follows the frame.
  ReportPosition();
}
