// The two tour modes as data.
#include "control/TourModes.h"

#include "RyxOrvPlayController.h"
#include "camera/KeyframePlanning.h"
#include "camera/StandardViews.h"

namespace {

// The visits of all paths, as a float, times a visit's seconds, plus the closing
// move, in single precision: for the orbit tour n × 9.1 + 3.
float TotalInSinglePrecision(const TourMode& mode, int pathCount) {
  return static_cast<float>(mode.visitsPerPath * pathCount) * mode.VisitSeconds() +
         mode.closingDuration;
}

// The visits of all paths, an integer product, times a visit's seconds plus the
// closing move in double, then narrowed: for the standard-views tour exactly 21n + 2.
float TotalInDoublePrecision(const TourMode& mode, int pathCount) {
  return static_cast<float>(static_cast<double>(mode.visitsPerPath * pathCount) *
                                static_cast<double>(mode.VisitSeconds()) +
                            static_cast<double>(mode.closingDuration));
}

// Each path once: a 3-second move that frames the element (turned, for every element
// but the last, toward the next one), a 6-second orbit around it and a hold of a tenth
// of a second, all focused on the path. The closing move takes 3 seconds.
constexpr TourMode kOrbitTour = {
    /*visitsPerPath=*/1,
    /*stepsPerVisit=*/3,
    {{kTransitionStep, 3.0f, FocusRule::kPathIndex},
     {kOrbitStep, 6.0f, FocusRule::kPathIndex},
     {kHoldStep, 0.1f, FocusRule::kPathIndex}},
    /*closingDuration=*/3.0f,
    &TotalInSinglePrecision,
    &PlanOrbitKeyframes,
};

// Each path once per standard view, in view order: a 2-second move to the view and a
// 1-second hold, both focused on the view. The closing move takes 2 seconds.
constexpr TourMode kStandardViewsTour = {
    /*visitsPerPath=*/kStandardViewCount,
    /*stepsPerVisit=*/2,
    {{kTransitionStep, 2.0f, FocusRule::kVisitIndex},
     {kHoldStep, 1.0f, FocusRule::kVisitIndex},
     {}},
    /*closingDuration=*/2.0f,
    &TotalInDoublePrecision,
    &PlanStandardViewKeyframes,
};

// The planners know the layout of their own tour's visit.
static_assert(kOrbitTour.visitsPerPath == 1 && kOrbitTour.stepsPerVisit == 3 &&
                  kOrbitTour.visit[0].kind == kTransitionStep &&
                  kOrbitTour.visit[1].kind == kOrbitStep && kOrbitTour.visit[2].kind == kHoldStep,
              "PlanOrbitKeyframes plans one move, orbit and hold per path");
static_assert(kStandardViewsTour.stepsPerVisit == 2 &&
                  kStandardViewsTour.visit[0].kind == kTransitionStep &&
                  kStandardViewsTour.visit[1].kind == kHoldStep,
              "PlanStandardViewKeyframes plans a move and a hold per standard view");
// The totals' figures: 3 + 6 + 0.1 in float is the float 9.1, and 2 + 1 is 3.
static_assert(kOrbitTour.VisitSeconds() == 9.1f, "an orbit tour's path lasts 9.1 s");
static_assert(kStandardViewsTour.VisitSeconds() == 3.0f, "a standard view lasts 3 s");

constexpr int kMostStepsPerPath = kOrbitTour.StepsPerPath() > kStandardViewsTour.StepsPerPath()
                                      ? kOrbitTour.StepsPerPath()
                                      : kStandardViewsTour.StepsPerPath();

}  // namespace

const TourMode& TourModeFor(int navigationMode) {
  return navigationMode == RyxOrvPlayController::Orbit ? kOrbitTour : kStandardViewsTour;
}

int MostStepsPerPath() {
  return kMostStepsPerPath;
}
