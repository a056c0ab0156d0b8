// The controller's camera animation: its members hold the running animation, and the
// camera core (camera/) computes each frame, each standard view and each tour's
// keyframes. These members only hand their values over and keep the results.
#include "RyxApplication.h"
#include "RyxViewpoint.h"
#include "RyxVizViewer.h"
#include "camera/CameraCapture.h"
#include "camera/CameraFrames.h"
#include "camera/CameraMaths.h"
#include "camera/StandardViews.h"
#include "common/PlayStep.h"
#include "control/Tour.h"
#include "control/TourModes.h"

namespace {

// The angle tolerance of the tween, `epsilon`: fetched from the host's default
// tolerance once per process, on the first tween frame (`initialized` is -1 until
// then, 1 afterwards). Orbit frames never ask for it.
double TweenTolerance(double& epsilon, int& initialized) {
  if (initialized == -1) {
    initialized = 1;
    epsilon = RyxGetDefaultTolerance()->GetAngleTolerance();
  }
  return epsilon;
}

}  // namespace

float RyxOrvTour::Interpolate(float t, float duration, float a, float b) const {
  return EaseCurve(t, duration, a, b);
}

void RyxOrvTour::AnimateViewpoint(const Ryx3DViewpoint& from, const Ryx3DViewpoint& to,
                                  float duration, float t0) {
  if (_viewer == nullptr) return;
  _isOrbit = 0;
  CaptureCameraState(from, _from);
  CaptureCameraState(to, _to);
  _stepDuration = duration;
  // The up and projection directions turn, each about an axis of its own, through the
  // unsigned angle between their start and end.
  _upAngle = TurnAngle(_from.up, _to.up);
  _upAxis = TurnAxis(_from.up, _to.up);
  _projAngle = TurnAngle(_from.projectionDir, _to.projectionDir);
  _projAxis = TurnAxis(_from.projectionDir, _to.projectionDir);
  UpdateViewpoint(t0);
}

void RyxOrvTour::RotateViewpoint(const Ryx3DViewpoint& viewpoint, double angle, RyxMathLine& axis,
                                 float duration, float t0) {
  if (_viewer == nullptr) return;
  _orbitAngle = angle;
  _isOrbit = 1;
  // Made unit once for the step's frames, as the turn takes it.
  _orbitAxis = UnitAxis(axis);
  // An orbit has one state: only the eye and the directions turn.
  CaptureCameraState(viewpoint, _from);
  _to = _from;
  _orbitPlan = OrbitPlan(_from, _orbitAxis);
  _stepDuration = duration;
  UpdateViewpoint(t0);
}

void RyxOrvTour::UpdateViewpoint(float t) {
  if (_viewer == nullptr) return;
  // The last frame of a step is drawn at exactly its duration: the step driver takes
  // that equality as the end of the step.
  const float e = t < _stepDuration ? t : _stepDuration;
  _stepElapsed = e;
  Ryx3DViewpoint& main = _viewer->GetMain3DViewpoint();

  // A frame that is not written still asks for its redraw and reports the position:
  // the step's time runs on whatever the camera shows. The position a frame reports
  // depends on the step's time alone: an orbit frame works it out once its camera is
  // written (beside the camera's last divisions, not ahead of the turn that waits for
  // the clock), and reports it after the redraw; a redraw observer that moved the tour
  // on (running the event loop, seeking) has it worked out anew.
  if (_isOrbit) {
    const PositionInputs inputs = CurrentPositionInputs();
    // The frame's time as worked out, not read back: the turn's angle, hence the whole
    // frame, waits for it.
    _orbitPlan.Write(main, _orbitAngle, e, _stepDuration);
    const float position = PositionNow();
    if (_viewer != nullptr) _viewer->RequestRedraw();
    ReportPosition(CurrentPositionInputs() == inputs ? position : PositionNow());
    return;
  }
  WriteCameraFrame(main,
                   TweenFrame(_from, _to, _upAxis, _upAngle, _projAxis, _projAngle, e,
                              _stepDuration, TweenTolerance(_Epsilon, _IsEpsilonInitialized)));
  if (_viewer != nullptr) _viewer->RequestRedraw();
  ReportPosition(PositionNow());
}

void RyxOrvTour::SetStdViewpoint(Ryx3DViewpoint& viewpoint, int index) {
  SetStandardView(viewpoint, index);
}

void RyxOrvTour::PlanKeyframes(Ryx3DViewpoint& main) {
  const int n = _paths.Size();
  const TourMode& mode = TourModeFor(_navigationMode);
  // Only a table built for these paths in this mode is planned.
  if (_viewer == nullptr || _steps == nullptr || n < 1 || _stepCount != mode.StepCount(n)) return;

  KeyframeFraming framing;
  framing.pixelAspect = _viewer->GetSupport()->GetPixelAspect();
  framing.framingScale = _viewer->GetSupport()->GetFramingScale();
  _viewer->GetGraphicSize(&framing.width, &framing.height);
  mode.plan(mode, _steps, n, framing, main);
}
