// The step driver: starts steps, ticks every 34 ms, reports the position and moves
// on to the next step when the running one's time is up; and the tick, the step's
// clock and the end-of-animation subscription that the transport starts and stops it
// with.
#include <climits>

#include "RyxApplication.h"
#include "RyxVizViewer.h"
#include "common/PlayStep.h"
#include "control/Tour.h"

namespace {
// Milliseconds between ticks: one frame each.
constexpr int kTickMs = 34;
}  // namespace

void RyxOrvTour::UpdateStep(int step, float t0) {
  if (step < 0 || step >= _stepCount || _steps == nullptr) return;
  _stepStartOffset = t0;
  _currentStep = step;
  const unsigned int stepSerial = ++_stepSerial;
  const PlayStep& record = _steps[step];

  // The closing step sets no focus: the element last shown stays in focus until the
  // tour ends.
  if (step == _stepCount - 1) {
    _animatedStepSerial = stepSerial;
    AnimateViewpoint(Ryx3DViewpoint(record.fromView), Ryx3DViewpoint(record.toView),
                     record.duration, t0);
    return;
  }

  // A step without a path keeps the camera and the focus as they are.
  if (record.path == nullptr) return;
  // FocusChanged listeners run here. One that ends or replaces the tour releases
  // this table, and one that seeks starts another step: either way this start is over.
  const unsigned int tourSerial = _tourSerial;
  Ryx4x4Matrix matrix = *record.matrix;
  // A leaf the scene has destroyed since the tour start counts as no leaf.
  _emphasis.SetFocusRep(record.Leaf(), matrix, record.leafStyle);
  if (tourSerial != _tourSerial || stepSerial != _stepSerial) return;

  // From here on a tick may draw this step: the animation is set up before any
  // listener runs again.
  _animatedStepSerial = stepSerial;
  // The keyframes are handed over as copies.
  switch (record.kind) {
    case kTransitionStep:
    case kHoldStep:
      AnimateViewpoint(Ryx3DViewpoint(record.fromView), Ryx3DViewpoint(record.toView),
                       record.duration, t0);
      break;
    case kOrbitStep: {
      const RyxMathPointf& c = record.sphere.GetCenter();
      RyxMathLine axis(RyxMathPoint(c.x, c.y, c.z), RyxMathVector(0.0, 0.0, 1.0));
      RotateViewpoint(Ryx3DViewpoint(record.fromView), record.orbitAngle, axis, record.duration,
                      t0);
      break;
    }
    default:
      break;
  }
}

void RyxOrvTour::ViewerUpdateCB() {
  if (_viewer == nullptr) return;
  // Only a playing tour is drawn. A tick that Pause could not cancel (the host had no
  // main application then) finds the tour paused, perhaps on a clock a seek started
  // since, and leaves it where it is; it is not armed again.
  if (_animationEndCb == 0) return;
  // A released counter (Pause, End) stops the chain of ticks here.
  unsigned int seconds = 0;
  unsigned int milliseconds = 0;
  if (RyxGetTimes(_timerId, &seconds, &milliseconds) != 0) return;
  // A listener inside a step start runs the event loop: the step's animation is not set
  // up yet, and the step start draws its first frame itself once the listener returns.
  if (_animatedStepSerial != _stepSerial) {
    ArmTick();
    return;
  }
  // The step's start offset is 0 but for a step started by a seek or a resume, and the
  // sum with 0 is the quotient itself, bit for bit (the quotient is never negative): a
  // frame then does not wait for the addition.
  const double sinceStart = static_cast<double>(milliseconds) / 1000.0;
  const float t = static_cast<float>(
      _stepStartOffset == 0.0f ? sinceStart : static_cast<double>(_stepStartOffset) + sinceStart);
  // PosChanged listeners run here.
  const unsigned int tourSerial = _tourSerial;
  UpdateViewpoint(t);
  // A tour ended or replaced by a listener is not advanced by this tick.
  if (tourSerial == _tourSerial && _stepElapsed >= _stepDuration && _viewer != nullptr) {
    RyxCallbackManager* manager = _viewer->GetCallbackManager();
    // A viewer without a callback manager cannot announce the step's end: the tour
    // rests on the step's final frame, and ticking on would only redraw it forever.
    if (manager == nullptr) return;
    manager->DispatchCallbacks(RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION(), nullptr, nullptr);
  }
  ArmTick();
}


namespace {

// hundredths / 100, divided in double and narrowed to float, for the hundredths a tour's
// positions take (0 to 1, and a little past): a frame looks its position up instead of
// waiting for a division. Each entry is the quotient itself, bit for bit.
struct Hundredths {
  static constexpr int kCount = 128;
  float value[kCount];
  constexpr Hundredths() : value() {
    for (int i = 0; i < kCount; ++i)
      value[i] = static_cast<float>(static_cast<double>(i) / 100.0);
  }
};
constexpr Hundredths kHundredths;

}  // namespace

float RyxOrvTour::PositionNow() const {
  // In single precision, in this order.
  const float e = GetStepStartPos(_currentStep);
  const float r = (_totalDuration * e + _stepElapsed) / _totalDuration;
  // Truncated toward zero to two decimals, not rounded.
  const double scaled = static_cast<double>(r) * 100.0;
  const int hundredths =
      (scaled > static_cast<double>(INT_MIN) && scaled < static_cast<double>(INT_MAX))
          ? static_cast<int>(scaled)
          : 0;
  return hundredths >= 0 && hundredths < Hundredths::kCount
             ? kHundredths.value[hundredths]
             : static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

void RyxOrvTour::StepUpdateCB() {
  if (_viewer == nullptr) return;
  // Each step runs on a fresh clock; time past the previous step's end is dropped.
  RestartClock();
  const int next = _currentStep + 1;
  const unsigned int tourSerial = _tourSerial;
  UpdateStep(next, 0.0f);
  // A listener that ended or replaced the tour inside the step start has settled what
  // happens next.
  if (tourSerial != _tourSerial) return;
  if (next < _stepCount) {
    ArmTick();
    return;
  }
  // The closing step has ended.
  if (_loop == 0) {
    End();
    return;
  }
  _currentStep = -1;
  _currentPos = 0.0f;
  _stepElapsed = 0.0f;
  _stepStartOffset = 0.0f;
  _stepDuration = 0.0f;
  // Re-enters this method, which starts step 0 and arms the tick.
  if (_viewer != nullptr) {
    if (RyxCallbackManager* manager = _viewer->GetCallbackManager())
      manager->DispatchCallbacks(RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION(), nullptr, nullptr);
  }
}

void RyxOrvTour::ArmTick() {
  // The tick runs only while the tour plays, that is while the end-of-animation
  // subscription is held: a tour paused from inside a tick or a step start, or on a
  // viewer that cannot be subscribed to, is not ticked on.
  if (_animationEndCb == 0) return;
  if (RyxApplication* app = RyxApplication::MainApplication())
    app->AddTimeOut(kTickMs, &_owner, &_owner, _hooks.tick, nullptr);
}

void RyxOrvTour::CancelTick() {
  if (RyxApplication* app = RyxApplication::MainApplication()) app->RemoveTimeOut(kTickMs, &_owner);
}

void RyxOrvTour::RestartClock() {
  StopClock();
  _timerId = RyxResetTimes(-1);
}

void RyxOrvTour::StopClock() {
  if (_timerId == -1) return;
  RyxReleaseTimes(_timerId);
  _timerId = -1;
}

void RyxOrvTour::DropStepSubscription() {
  if (_animationEndCb == 0) return;
  _owner.RemoveCallback(_viewer, _animationEndCb);
  _animationEndCb = 0;
}
