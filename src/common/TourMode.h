// A tour mode as data: how its step table is laid out, how long it lasts and which
// function plans its cameras. The step table, its count and total, and the keyframe
// planning all read one description; control/TourModes.h picks it from the
// navigation mode.
#pragma once

#include "common/PlayStep.h"

class Ryx3DViewpoint;
struct TourMode;

// What the host's reframing takes besides the sphere: the viewer's graphic size and
// two values of its drawing support, read once per tour start.
struct KeyframeFraming {
  float width = 0;
  float height = 0;
  float pixelAspect = 0;
  float framingScale = 0;
};

// Plans every record of `steps` (mode.StepCount(pathCount) of them, `pathCount` at
// least 1) from `main`, the camera the tour starts from, back to it: writes fromView,
// toView and orbitAngle (the closing step's angle is not written), reads duration and
// sphere. Every keyframe is finite.
using PlanKeyframesFunction = void (*)(const TourMode& mode, PlayStep* steps, int pathCount,
                                       const KeyframeFraming& framing, const Ryx3DViewpoint& main);

// Whose index a step's focus index is.
enum class FocusRule : int {
  kPathIndex,   // the step's path, in tour order
  kVisitIndex,  // the visit of the path the step belongs to (a standard view's index)
};

// One step of a visit: its kind, its seconds and its focus.
struct TourStepRule {
  PlayStepKind kind;
  float duration;  // seconds
  FocusRule focus;
};

// One tour mode. The table holds, for each path in tour order, `visitsPerPath` visits
// of the `stepsPerVisit` steps of `visit`, then one closing step: a move of
// `closingDuration` seconds back to the starting camera.
struct TourMode {
  static constexpr int kMostStepsPerVisit = 3;

  int visitsPerPath;
  int stepsPerVisit;
  TourStepRule visit[kMostStepsPerVisit];  // the first stepsPerVisit are used, in order
  float closingDuration;                   // seconds
  // Seconds of the whole tour of `pathCount` paths, in the float order of the mode.
  float (*totalDuration)(const TourMode& mode, int pathCount);
  PlanKeyframesFunction plan;

  constexpr int StepsPerPath() const { return visitsPerPath * stepsPerVisit; }
  // Records of the table for `pathCount` paths; wide enough for any int count.
  constexpr long long StepCount(int pathCount) const {
    return static_cast<long long>(StepsPerPath()) * pathCount + 1;
  }
  // Seconds of one visit, summed in single precision in table order.
  constexpr float VisitSeconds() const {
    float sum = 0.0f;
    for (int k = 0; k < stepsPerVisit; ++k)
      sum = sum + visit[k].duration;
    return sum;
  }
};
