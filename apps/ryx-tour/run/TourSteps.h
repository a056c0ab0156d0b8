// The steps of a tour as the controller plays them, laid out from its published step
// durations: the orbit tour gives each element a 3-second move, a 6-second orbit and a
// 0.1-second hold; the standard-views tour gives each element, for each of the seven
// standard views in order, a 2-second move and a 1-second hold; both end with a move
// back to the starting camera (3 and 2 seconds). A seek to a position starts the first
// step whose end position (the running sum, in single precision, of each duration over
// the whole tour's) lies after it.
#pragma once

#include <vector>

#include "scenario/Scenario.h"

namespace ryxtour {

enum class StepKind { Move, Orbit, Hold, Return };
constexpr int kStandardViews = 7;

// Seconds of one element of `tour` (9.1 in the orbit tour, 21 in the standard-views
// tour) and of the whole tour (each element, then the move back), as the controller
// times its steps (without the waits for the controller's ticks, which make a played
// tour a little longer).
double ElementSeconds(const TourDef& tour);
double TourSeconds(const TourDef& tour);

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

class TourLayout {
 public:
  TourLayout() = default;  // no tour: no steps
  explicit TourLayout(const TourDef& tour);

  const TourDef* Tour() const { return tour_; }
  int StepCount() const { return steps_; }
  TourStep Step(int index) const;  // 0 <= index < StepCount()
  // The step a seek to `pos` starts; -1 when none holds it (past the end, NaN).
  int StepAt(float pos) const;

 private:
  const TourDef* tour_ = nullptr;
  bool orbit_ = true;
  int steps_ = 0;
  float total_ = 0;                  // seconds
  mutable std::vector<float> ends_;  // end position per step, made on the first seek
};

}  // namespace ryxtour
