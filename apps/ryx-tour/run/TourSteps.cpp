/*
 * Turns a tour definition into a numbered run of timed steps and finds the step a position falls
 * in. The TourLayout constructor settles the step count and total seconds; Step decodes an index
 * by division and remainder, and StepAt searches a table of end positions that its first call
 * builds from that total. ElementSeconds and TourSeconds add in double, while the layout rounds
 * each duration to float first.
 */
#include "run/TourSteps.h"

#include <algorithm>
#include <climits>

namespace ryxtour {
namespace {

// Seconds of each step of a visit, and of the move back. The layout reckons with them
// in single precision, as the controller does (each is the float nearest to it).
constexpr double kOrbitVisit[3] = {3.0, 6.0, 0.1};
constexpr double kOrbitBack = 3.0;
constexpr double kViewVisit[2] = {2.0, 1.0};
constexpr double kViewBack = 2.0;
static_assert(static_cast<float>(kOrbitVisit[2]) == 0.1f, "the hold is the controller's 0.1f");

constexpr float Single(double seconds) {
  return static_cast<float>(seconds);
}

// Steps per element.
constexpr int kOrbitSteps = 3;
constexpr int kViewSteps = 2 * kStandardViews;

}  // namespace

double ElementSeconds(const TourDef& tour) {
  if (tour.mode == 1) return kOrbitVisit[0] + kOrbitVisit[1] + kOrbitVisit[2];
  return kStandardViews * (kViewVisit[0] + kViewVisit[1]);
}

double TourSeconds(const TourDef& tour) {
  return static_cast<double>(tour.paths.size()) * ElementSeconds(tour) +
         (tour.mode == 1 ? kOrbitBack : kViewBack);
}

const char* StepKindName(StepKind kind) {
  switch (kind) {
    case StepKind::Move:
      return "move";
    case StepKind::Orbit:
      return "orbit";
    case StepKind::Hold:
      return "hold";
    case StepKind::Return:
      break;
  }
  return "return";
}

const char* StandardViewName(int view) {
  static const char* const kNames[kStandardViews] = {"isometric", "top",    "right", "front",
                                                     "left",      "bottom", "back"};
  return view >= 0 && view < kStandardViews ? kNames[view] : "";
}

TourLayout::TourLayout(const TourDef& tour) : tour_(&tour), orbit_(tour.mode == 1) {
  // The controller's elements are the tour's distinct paths, in order (TourDef).
  const long long n = static_cast<long long>(tour.paths.size());
  const int perElement = orbit_ ? kOrbitSteps : kViewSteps;
  // Leaves steps_ at 0, so StepAt answers -1 and Step has no valid index. The bound keeps n *
  // perElement + 1, the closing step included, within an int.
  if (n == 0 || n > (INT_MAX - 1) / perElement) return;
  steps_ = static_cast<int>(n * perElement + 1);
  // The totals in the controller's own order of operations.
  if (orbit_) {
    const float visit = (Single(kOrbitVisit[0]) + Single(kOrbitVisit[1])) + Single(kOrbitVisit[2]);
    total_ = static_cast<float>(n) * visit + Single(kOrbitBack);
  } else {
    const float visit = Single(kViewVisit[0]) + Single(kViewVisit[1]);
    total_ =
        static_cast<float>(static_cast<double>(n * kStandardViews) * static_cast<double>(visit) +
                           static_cast<double>(Single(kViewBack)));
  }
}

TourStep TourLayout::Step(int index) const {
  TourStep step;
  step.tour = tour_;
  step.index = index;
  if (index == steps_ - 1) {
    step.kind = StepKind::Return;
    return step;
  }
  // In the orbit tour index 4 gives element 1 and remainder 1, its Orbit; in the standard-views
  // tour index 17 gives element 1 and remainder 3, the Hold of view 1.
  const int perElement = orbit_ ? kOrbitSteps : kViewSteps;
  step.element = index / perElement;
  step.path = step.element;
  const int within = index % perElement;
  if (orbit_) {
    step.kind = within == 0 ? StepKind::Move : within == 1 ? StepKind::Orbit : StepKind::Hold;
  } else {
    step.view = within / 2;
    step.kind = within % 2 == 0 ? StepKind::Move : StepKind::Hold;
  }
  return step;
}

int TourLayout::StepAt(float pos) const {
  if (steps_ == 0) return -1;
  if (ends_.empty()) {
    ends_.reserve(static_cast<std::size_t>(steps_));
    float sum = 0.0f;
    for (int i = 0; i + 1 < steps_; ++i) {
      const int within = i % (orbit_ ? kOrbitSteps : kViewSteps);
      const float seconds = Single(orbit_ ? kOrbitVisit[within] : kViewVisit[within % 2]);
      // Adds rounded fractions instead of dividing a running sum of seconds, since the two can
      // differ in the last bits and so move a boundary. One orbit element (12.1 seconds in all)
      // ends its steps near 0.248, 0.744, 0.752 and 1.
      sum = sum + seconds / total_;
      ends_.push_back(sum);
    }
    sum = sum + Single(orbit_ ? kOrbitBack : kViewBack) / total_;
    ends_.push_back(sum);
  }
  // The comparison is strict, so a position equal to a step's end belongs to the next step. NaN
  // compares false with every end and so comes out as -1.
  const auto found =
      std::upper_bound(ends_.begin(), ends_.end(), pos, [](float p, float end) { return p < end; });
  return found == ends_.end() ? -1 : static_cast<int>(found - ends_.begin());
}

}  // namespace ryxtour
