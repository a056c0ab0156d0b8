// The transport: resume, pause, seek by position and by focus index, read position
// and focus, step to the next or previous focus, end the tour.
#include "RyxApplication.h"
#include "RyxOrvPlayController.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"
#include "control/PlayStep.h"

namespace {
// The transport's focus operations reach the indices 0 to 6 only, whatever the tour.
constexpr int kFirstFocus = 0;
constexpr int kLastFocus = 6;
}  // namespace

void RyxOrvPlayController::ArmTick() {
  if (RyxApplication* app = RyxApplication::MainApplication())
    app->AddTimeOut(34, this, this, &RyxOrvPlayController::TimeoutViewerUpdateCB, nullptr);
}

void RyxOrvPlayController::RestartClock() {
  if (_timerId != -1) RyxReleaseTimes(_timerId);
  _timerId = RyxResetTimes(-1);
}

long RyxOrvPlayController::Play() {
  // 1.
  if (_viewer == nullptr) return E_FAIL;
  // 2.–3. One subscription to the end of each step's animation.
  if (_animationEndCb != 0) {
    RemoveCallback(_viewer, _animationEndCb);
    _animationEndCb = 0;
  }
  _animationEndCb =
      AddCallback(_viewer, RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION(),
                  static_cast<RyxCallbackMethod>(&RyxOrvPlayController::StepUpdateCB), nullptr);
  // 4.
  ArmTick();
  // 5. Without a snapshot the running step ends now and the next one starts (step 0
  // right after a tour start).
  if (_pausedView == nullptr) {
    if (RyxCallbackManager* manager = _viewer->GetCallbackManager())
      manager->DispatchCallbacks(RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION(), nullptr, nullptr);
    return S_OK;
  }
  // 6. Back to the snapshot, and on from the last frame applied.
  _viewer->GetMain3DViewpoint() = *_pausedView;
  _pausedView->Release();
  _pausedView = nullptr;
  RestartClock();
  UpdateStep(_currentStep, _stepElapsed);
  return S_OK;
}

long RyxOrvPlayController::Pause() {
  // 1.
  if (_viewer == nullptr) return E_FAIL;
  // 2.
  if (_animationEndCb != 0) {
    RemoveCallback(_viewer, _animationEndCb);
    _animationEndCb = 0;
  }
  // 3.
  if (_timerId != -1) {
    RyxReleaseTimes(_timerId);
    _timerId = -1;
  }
  // 4.
  if (RyxApplication* app = RyxApplication::MainApplication()) app->RemoveTimeOut(34, this);
  // 5.–6. The camera as it is now; null when the copy cannot be made, and Play() then
  // starts the next step instead.
  if (_pausedView != nullptr) {
    _pausedView->Release();
    _pausedView = nullptr;
  }
  _pausedView = new Ryx3DViewpoint(_viewer->GetMain3DViewpoint());
  // 7.
  return S_OK;
}

long RyxOrvPlayController::SetPos(float pos) {
  // 1.
  if (_stepCount <= 0) return E_FAIL;
  // A negative time into a step would draw frames the ease curve is not made for; NaN
  // falls in no step either.
  if (!(pos >= 0.0f)) return E_FAIL;
  // 2.
  const int i = FindStepByPos(pos);
  if (i < 0) return E_FAIL;
  // 3. Stored as given; the first frame reports the two-decimal position.
  _currentPos = pos;
  _currentStep = i;
  // 4.
  _stepElapsed = (pos - GetStepStartPos(i)) * _totalDuration;
  // 5.
  if (_pausedView != nullptr) {
    _pausedView->Release();
    _pausedView = nullptr;
  }
  _pausedView = new Ryx3DViewpoint(_steps[i].fromView);
  // 6.
  RestartClock();
  // 7.
  UpdateStep(i, _stepElapsed);
  // 8.
  return S_OK;
}

long RyxOrvPlayController::GetPos(float& pos) {
  if (_totalDuration == 0.0f) return E_FAIL;
  pos = _currentPos;
  return S_OK;
}

long RyxOrvPlayController::GetFocus(int& focus) {
  if (_currentStep < 0 || _currentStep >= _stepCount || _steps == nullptr) return E_FAIL;
  focus = _steps[_currentStep].focusIndex;
  return S_OK;
}

long RyxOrvPlayController::SetFocus(int& focus) {
  // 1.
  if (focus < kFirstFocus || focus > kLastFocus) return E_FAIL;
  // 2.–3.
  return SeekToFocus(focus);
}

long RyxOrvPlayController::SeekToFocus(int focus) {
  const int i = FindStepByFocus(focus);
  if (i < 0) return E_FAIL;
  // The end of the first step with that focus is the start of the step after it.
  return SetPos(_steps[i].endPos);
}

long RyxOrvPlayController::Next() {
  int focus = 0;
  if (GetFocus(focus) != S_OK) return E_FAIL;
  int target = focus + 1;
  if (target > kLastFocus && _loop != 0) target = kFirstFocus;
  if (target < kFirstFocus || target > kLastFocus) return E_FAIL;
  return SeekToFocus(target);
}

long RyxOrvPlayController::Prev() {
  int focus = 0;
  if (GetFocus(focus) != S_OK) return E_FAIL;
  int target = focus - 1;
  if (target < kFirstFocus && _loop != 0) target = kLastFocus;
  if (target < kFirstFocus || target > kLastFocus) return E_FAIL;
  return SeekToFocus(target);
}

void RyxOrvPlayController::TakeDownRunningTour() {
  // 2. The subscription is removed on the viewer it was made on.
  if (_viewerDestroyedCb != 0) {
    RemoveCallback(_subscribedViewer != nullptr ? _subscribedViewer : _viewer, _viewerDestroyedCb);
    _viewerDestroyedCb = 0;
  }
  _subscribedViewer = nullptr;
  // 3.
  if (_animationEndCb != 0) {
    RemoveCallback(_viewer, _animationEndCb);
    _animationEndCb = 0;
  }
  // 4.
  if (RyxApplication* app = RyxApplication::MainApplication()) app->RemoveTimeOut(34, this);
  // 5.
  if (_timerId != -1) {
    RyxReleaseTimes(_timerId);
    _timerId = -1;
  }
  // 6.–8. The focus bag leaves the viewpoint before it is destroyed; the leaf it
  // showed is the scene's and survives.
  ClearFocusRep();
  DestroyFocusBag();
  // 9.–10. The scene gets its own appearance back.
  RestoreGhostedBags();
  ReactivateForcedMaterials();
}

long RyxOrvPlayController::End() {
  // 1.
  if (_viewer == nullptr) return E_FAIL;
  // 2.–10.
  TakeDownRunningTour();
  // 11.
  CleanUp();
  // 12. Listeners find the controller clear and may start a new tour at once.
  if (RyxCallbackManager* manager = GetCallbackManager())
    manager->DispatchCallbacks(ReplayDone(), nullptr, nullptr);
  // 13.
  return S_OK;
}

void RyxOrvPlayController::ViewerDestroyedCB(const char*, void*, RyxNotification*, void*, int) {
  End();
  _viewer = nullptr;
}
