// The transport: resume, pause, seek by position and by focus index, read position
// and focus, step to the next or previous focus, end the tour.
#include "RyxRep.h"
#include "RyxVizViewer.h"
#include "common/Ownership.h"
#include "common/PlayStep.h"
#include "control/Tour.h"

namespace {
// The transport's focus operations reach the indices 0 to 6 only, whatever the tour.
constexpr int kFirstFocus = 0;
constexpr int kLastFocus = 6;
}  // namespace

long RyxOrvTour::Play() {
  if (_viewer == nullptr) return E_FAIL;
  // One subscription to the end of each step's animation, and the tick.
  DropStepSubscription();
  _animationEndCb = _owner.AddCallback(_viewer, RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION(),
                                       _hooks.stepEnded, nullptr);
  ArmTick();
  // Without a snapshot the running step ends now and the next one starts (step 0
  // right after a tour start).
  if (_pausedView == nullptr) {
    if (RyxCallbackManager* manager = _viewer->GetCallbackManager())
      manager->DispatchCallbacks(RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION(), nullptr, nullptr);
    return S_OK;
  }
  // Back to the snapshot, and on from the last frame applied.
  _viewer->GetMain3DViewpoint() = *_pausedView;
  ReleaseAndClear(_pausedView);
  RestartClock();
  UpdateStep(_currentStep, _stepElapsed);
  return S_OK;
}

long RyxOrvTour::Pause() {
  if (_viewer == nullptr) return E_FAIL;
  DropStepSubscription();
  StopClock();
  CancelTick();
  // The camera as it is now; null when the copy cannot be made, and Play() then
  // starts the next step instead.
  ReleaseAndClear(_pausedView);
  _pausedView = new Ryx3DViewpoint(_viewer->GetMain3DViewpoint());
  return S_OK;
}

long RyxOrvTour::SetPos(float pos) {
  if (_stepCount <= 0) return E_FAIL;
  // NaN falls in no step. A negative position (a slider rounding below 0) seeks to the
  // start: a negative time into a step would draw cameras the ease curve is not made
  // for.
  if (pos != pos) return E_FAIL;
  if (!(pos > 0.0f)) pos = 0.0f;
  const int i = FindStepByPos(pos);
  if (i < 0) return E_FAIL;
  // A paused tour shows the new position and resumes from the step's start camera. The
  // snapshot is made first, so that a refusal leaves everything as it was.
  Ryx3DViewpoint* snapshot = new Ryx3DViewpoint(_steps[i].fromView);
  if (snapshot == nullptr) return E_FAIL;
  // Stored as given; the first frame reports the two-decimal position.
  _currentPos = pos;
  _currentStep = i;
  _stepElapsed = (pos - GetStepStartPos(i)) * _totalDuration;
  ReleaseAndClear(_pausedView);
  _pausedView = snapshot;
  RestartClock();
  UpdateStep(i, _stepElapsed);
  return S_OK;
}

long RyxOrvTour::GetPos(float& pos) {
  if (_totalDuration == 0.0f) return E_FAIL;
  pos = _currentPos;
  return S_OK;
}

long RyxOrvTour::GetFocus(int& focus) {
  if (_currentStep < 0 || _currentStep >= _stepCount || _steps == nullptr) return E_FAIL;
  focus = _steps[_currentStep].focusIndex;
  return S_OK;
}

long RyxOrvTour::SetFocus(int& focus) {
  if (focus < kFirstFocus || focus > kLastFocus) return E_FAIL;
  return SeekToFocus(focus);
}

long RyxOrvTour::SeekToFocus(int focus) {
  const int i = FindStepByFocus(focus);
  if (i < 0) return E_FAIL;
  // The end of the first step with that focus is the start of the step after it.
  return SetPos(_steps[i].endPos);
}

long RyxOrvTour::Next() {
  int focus = 0;
  if (GetFocus(focus) != S_OK) return E_FAIL;
  int target = focus + 1;
  if (target > kLastFocus && _loop != 0) target = kFirstFocus;
  if (target < kFirstFocus || target > kLastFocus) return E_FAIL;
  return SeekToFocus(target);
}

long RyxOrvTour::Prev() {
  int focus = 0;
  if (GetFocus(focus) != S_OK) return E_FAIL;
  int target = focus - 1;
  if (target < kFirstFocus && _loop != 0) target = kLastFocus;
  if (target < kFirstFocus || target > kLastFocus) return E_FAIL;
  return SeekToFocus(target);
}

long RyxOrvTour::End() {
  if (_viewer == nullptr) return E_FAIL;
  TakeDownRunningTour();
  CleanUp();
  // Listeners find the controller clear and may start a new tour at once.
  if (RyxCallbackManager* manager = _owner.GetCallbackManager())
    manager->DispatchCallbacks(RyxOrvPlayController::ReplayDone(), nullptr, nullptr);
  return S_OK;
}

void RyxOrvTour::ViewerDestroyedCB() {
  // The controller holds one viewer-destroyed subscription at a time, and the host
  // calls no subscription removed before or added during the dispatch: the one that
  // fired is the one held, on the viewer it was made on. That viewer is going, whatever
  // the event's arguments say.
  const int firing = _viewerDestroyedCb;
  if (firing == 0) return;
  RyxVizViewer* const dying = _subscribedViewer;
  // While the tour on this viewer ends, no tour may start on it, nor on a viewer whose
  // destruction led here: a ReplayDone listener may start the next tour, on another
  // viewer, and that tour keeps its viewer.
  const ViewerGoing going{dying, _viewersBeingDestroyed};
  _viewersBeingDestroyed = &going;
  if (_viewer == dying) End();
  _viewersBeingDestroyed = going.outer;
  // No subscription stays recorded on a viewer that is gone: a later tour start would
  // remove it from freed memory. A subscription a listener made since (a tour started
  // on another viewer) is not this one and stays.
  if (_viewerDestroyedCb == firing) {
    _owner.RemoveCallback(dying, firing);
    _viewerDestroyedCb = 0;
    _subscribedViewer = nullptr;
  }
}

bool RyxOrvTour::IsViewerBeingDestroyed(const RyxVizViewer* viewer) const {
  for (const ViewerGoing* going = _viewersBeingDestroyed; going != nullptr; going = going->outer)
    if (going->viewer == viewer) return true;
  return false;
}
