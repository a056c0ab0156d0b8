/*
 * Works out which step of the tour starts and whether the scene's reps were changed or restored,
 * and tells the observers. A step's end or a seek only marks a start as pending; the next Look
 * resolves the mark to an index and reports it. Rep states are compared with the same snapshot for
 * each tour start, and at the tour's end only the reps found changed are compared again.
 */
#include "run/TourWatch.h"

#include "RyxOrvPlayController.h"

namespace ryxtour {

TourWatch::TourWatch(const Scene& scene, RyxOrvPlayController& controller,
                     const std::vector<RunObserver*>& observers,
                     const SceneSnapshot& before)
    : scene_(scene), controller_(controller), observers_(observers), before_(before) {}

void TourWatch::TourStarting(const TourDef& tour) {
  // A tour still running is taken down by the start, without ReplayDone; the new one
  // counts its own ghosting.
  layout_ = TourLayout(tour, controller_);
  for (RunObserver* o : observers_)
    o->OnLayout(layout_);
  step_ = -1;
  start_ = Start::None;
  // Armed before the controller's call, so a Look during it makes the count; otherwise TourStarted
  // does.
  countPending_ = true;
  ghosted_.clear();
}

void TourWatch::TourStarted(double ms, long result) {
  if (result != S_OK) {
    // The empty layout has no steps, so later step ends and seeks mark nothing.
    layout_ = TourLayout();
    countPending_ = false;
    ghosted_.clear();
  } else if (countPending_) {
    CountGhosted(ms);
  }
  start_ = Start::None;
}

void TourWatch::StepEnding() {
  if (layout_.StepCount() > 0) start_ = Start::Next;
}

void TourWatch::Seeking() {
  if (layout_.StepCount() > 0) start_ = Start::Seek;
}

void TourWatch::Look(double ms) {
  if (countPending_) CountGhosted(ms);
  if (start_ == Start::None) return;
  int step = -1;
  // From step 4 of 5, a looping tour goes to 0 and another gives -1; a step_ of -1 leads to step
  // 0.
  if (start_ == Start::Next) {
    // After the closing step a looping tour starts over; another one ends.
    step = step_ + 1 < layout_.StepCount() ? step_ + 1 : layout_.Tour()->loop ? 0 : -1;
  } else {
    float pos = 0;
    if (controller_.GetPos(pos) == S_OK) step = layout_.StepAt(pos);
  }
  // The mark is spent even when no step is found, so it cannot be reported later.
  start_ = Start::None;
  if (step < 0) return;
  step_ = step;
  const TourStep info = layout_.Step(step);
  for (RunObserver* o : observers_)
    o->OnStep(ms, info);
}

void TourWatch::TourEnded(double ms) {
  layout_ = TourLayout();
  step_ = -1;
  start_ = Start::None;
  countPending_ = false;
  if (ghosted_.empty()) return;
  int back = 0;
  for (int i : ghosted_)
    back += scene_.State(i) == before_[static_cast<std::size_t>(i)];
  ghosted_.clear();
  for (RunObserver* o : observers_)
    o->OnSceneChange(ms, SceneChange::GivenBack, back);
}

void TourWatch::CountGhosted(double ms) {
  countPending_ = false;
  ghosted_.clear();
  for (int i = 0; i < scene_.RepCount(); ++i) {
    const RepState& then = before_[static_cast<std::size_t>(i)];
    // Reps destroyed before the snapshot or since are left out, as their difference is not
    // ghosting.
    if (then.destroyed) continue;
    const RepState now = scene_.State(i);
    if (!now.destroyed && now != then) ghosted_.push_back(i);
  }
  if (ghosted_.empty()) return;
  for (RunObserver* o : observers_)
    o->OnSceneChange(ms, SceneChange::Ghosted, static_cast<int>(ghosted_.size()));
}

}  // namespace ryxtour
