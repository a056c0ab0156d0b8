// The camera animation on the viewer's main viewpoint: the eased tween between two
// camera states, the orbit about an axis line, and the drawing of one frame.
#include <cmath>

#include "RyxApplication.h"
#include "RyxOrvPlayController.h"
#include "RyxViewpoint.h"
#include "RyxVizViewer.h"
#include "camera/CameraMaths.h"

namespace {

// The camera of one frame, as it is written into the main viewpoint.
struct CameraFrame {
  RyxMathPointf origin;
  RyxMathPointf target;
  RyxMathDirection sight;
  RyxMathDirection up;
  float zoomOrAngle = 0;
  RyxMathDirection projectionDir;
  int projectionType = 0;
};

// Snapshot of the camera of `viewpoint`, directions widened to double.
void CaptureCameraState(const Ryx3DViewpoint& viewpoint, CameraState& state) {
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

// Writes `frame` into `viewpoint` as one modification. The projection direction is
// written only when one of the two animated states has its own.
void WriteCamera(Ryx3DViewpoint& viewpoint, CameraFrame& frame, bool writeProjectionDir) {
  viewpoint.BeginModification();
  viewpoint.SetOrigin(frame.origin);
  viewpoint.SetSightDirectionAs(RyxMathDirectionf(frame.sight));
  viewpoint.SetTarget(frame.target);
  viewpoint.SetUpDirection(RyxMathDirectionf(frame.up));
  viewpoint.SetProjectionType(frame.projectionType);
  if (frame.projectionType == 0)
    viewpoint.SetZoom(frame.zoomOrAngle);
  else
    viewpoint.SetAngle(frame.zoomOrAngle);
  if (writeProjectionDir)
    viewpoint.SetProjectionDirectionAs(RyxMathDirectionf(frame.projectionDir));
  viewpoint.EndModification(1);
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

  CameraFrame frame;
  if (_isOrbit) {
    // The eye turns about the orbit axis by the share of the whole angle that has
    // elapsed; the target stays and the sight follows the eye.
    const double theta = static_cast<double>(e) * _orbitAngle / static_cast<double>(D);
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

  WriteCamera(main, frame, _to.hasProjectionDir != 0 || _from.hasProjectionDir != 0);
  if (_viewer != nullptr) _viewer->RequestRedraw();
  // The position report follows the frame.
  ReportPosition();
}
