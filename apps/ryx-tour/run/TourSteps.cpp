/*
 * Translates the controller's timeline into step descriptions, counts and durations. Nothing is
 * cached: each question goes back to the controller, so the answers follow whichever tour it is
 * running. A missing controller or a refused read yields zero steps, zero seconds, -1 or a Return
 * step instead of an error.
 */
#include "run/TourSteps.h"

#include "RyxOrvPlayController.h"

namespace ryxtour {
namespace {

using TimelineStep = RyxOrvPlayController::TimelineStep;

bool ReadStep(const RyxOrvPlayController* controller, int index, TimelineStep& step) {
  return controller != nullptr && controller->GetTimelineStep(index, step) == S_OK;
}

}  // namespace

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

int TourLayout::StepCount() const {
  int count = 0;
  float total = 0;
  if (controller_ == nullptr || controller_->GetTimeline(count, total) != S_OK) return 0;
  return count;
}

TourStep TourLayout::Step(int index) const {
  TourStep step;
  step.tour = tour_;
  step.index = index;
  TimelineStep read{};
  // A failed read gives the same Return step as a negative element, so callers check the index
  // against StepCount first.
  if (!ReadStep(controller_, index, read) || read.element < 0) {
    step.kind = StepKind::Return;
    return step;
  }
  step.element = read.element;
  step.path = read.element;
  step.view = read.view;
  step.kind = read.kind == 1 ? StepKind::Orbit : read.kind == 2 ? StepKind::Hold : StepKind::Move;
  return step;
}

int TourLayout::StepAt(float pos) const {
  // The first step whose end lies strictly after pos (end positions never decrease);
  // NaN finds none.
  int low = 0;
  int high = StepCount();
  const int count = high;
  while (low < high) {
    const int mid = low + (high - low) / 2;
    TimelineStep read{};
    if (!ReadStep(controller_, mid, read)) return -1;
    // With ends 2, 5, 5, 9, a pos of 5 moves low past both fives and finds step 3; a pos of 9
    // leaves low at the count, giving -1.
    if (pos < read.endPos)
      high = mid;
    else
      low = mid + 1;
  }
  return low == count ? -1 : low;
}

double TourLayout::TotalSeconds() const {
  int count = 0;
  float total = 0;
  if (controller_ == nullptr || controller_->GetTimeline(count, total) != S_OK) return 0;
  return total;
}

double TourLayout::ElementSeconds() const {
  double seconds = 0;
  TimelineStep read{};
  // Sums only the leading run of element 0: the first step of another element, or a failed read,
  // stops the loop.
  for (int i = 0; ReadStep(controller_, i, read) && read.element == 0; ++i)
    seconds += read.duration;
  return seconds;
}

}  // namespace ryxtour
