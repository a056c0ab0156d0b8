// The steps of the running tour, read from the controller's timeline as a host sees it
// (RyxOrvPlayController::GetTimeline): the app keeps no figure of its own of a tour's
// steps. A seek to a position starts the first step whose end position lies after it.
#pragma once

#include "scenario/Scenario.h"

class RyxOrvPlayController;

namespace ryxtour {

enum class StepKind { Move, Orbit, Hold, Return };
constexpr int kStandardViews = 7;

// "move", "orbit", "hold", "return" (the closing move back to the starting camera).
const char* StepKindName(StepKind kind);
// "isometric", "top", "right", "front", "left", "bottom", "back": the standard views
// 0 to 6 as the scene is seen with +z up and its front facing -y.
const char* StandardViewName(int view);

struct TourStep {
  const TourDef* tour = nullptr;
  int index = 0;  // in the tour's step table, from 0
  StepKind kind = StepKind::Move;
  int element = -1;  // among the tour's distinct non-null paths in tour order; -1: Return
  int path = -1;     // the element's entry in tour->paths (which lists the elements, so
                     // it is `element`); -1: Return
  int view = -1;     // standard-views tour: the standard view, 0 to 6; else -1
};

// The running tour's steps, read from the controller each time they are asked for:
// while `controller` runs no tour, there are none.
class TourLayout {
 public:
  TourLayout() = default;  // no tour: no steps
  // Neither is owned; both outlive the layout.
  TourLayout(const TourDef& tour, const RyxOrvPlayController& controller)
      : tour_(&tour), controller_(&controller) {}

  const TourDef* Tour() const { return tour_; }
  int StepCount() const;
  TourStep Step(int index) const;  // 0 <= index < StepCount()
  // The step a seek to `pos` starts; -1 when none holds it (past the end, NaN).
  int StepAt(float pos) const;
  // Seconds of the whole tour and of its first element's steps, as the controller
  // times them (without the waits for its ticks, which make a played tour a little
  // longer); 0 without a tour.
  double TotalSeconds() const;
  double ElementSeconds() const;

 private:
  const TourDef* tour_ = nullptr;
  const RyxOrvPlayController* controller_ = nullptr;
};

}  // namespace ryxtour
