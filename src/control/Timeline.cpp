// The running tour's timeline, read from its step table: nothing is computed for it
// while the tour plays, and nothing of the host is called.
#include "common/PlayStep.h"
#include "control/Tour.h"
#include "control/TourModes.h"

long RyxOrvTour::GetTimeline(int& stepCount, float& totalSeconds) const {
  if (_steps == nullptr || _stepCount <= 0) return E_FAIL;
  stepCount = _stepCount;
  totalSeconds = _totalDuration;
  return S_OK;
}

long RyxOrvTour::GetTimelineStep(int index, RyxOrvPlayController::TimelineStep& step) const {
  if (_steps == nullptr || index < 0 || index >= _stepCount) return E_FAIL;
  const PlayStep& record = _steps[index];
  const bool closing = index == _stepCount - 1;
  const bool orbitTour = _navigationMode == RyxOrvPlayController::Orbit;
  step.startPos = GetStepStartPos(index);
  step.endPos = record.endPos;
  // The step's start in seconds as the step driver reckons it from its start position.
  step.start = _totalDuration * step.startPos;
  step.duration = record.duration;
  step.kind = record.kind;
  step.element = closing ? -1 : index / TourModeFor(_navigationMode).StepsPerPath();
  step.view = closing || orbitTour ? -1 : record.focusIndex;
  return S_OK;
}
