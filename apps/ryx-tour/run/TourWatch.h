// What the runner tells of a tour beyond the controller's own notifications: each step
// start, and the scene's ghosting and its return. The controller does not announce
// either; both are read from what a host sees:
// - a step starts when the viewer's end-of-animation event has been dispatched (the
//   tour then moves on to its next step, or back to step 0 when it loops) or a seek
//   (SetPos, SetFocus, Next, Prev) is under way, at the first FocusChanged or redraw
//   that follows; a seek starts the step holding the position it stored (GetPos);
// - the scene is compared with the scene before the run's tour on the first
//   FocusChanged or redraw of each tour start, and the reps changed then are compared
//   again when that tour ends (ReplayDone). Nothing is compared on other frames, so the
//   cost stays at two passes over the scene per tour start.
#pragma once

#include <vector>

#include "run/TourRunner.h"

class RyxOrvPlayController;

namespace ryxtour {

class TourWatch {
 public:
  // None of them is owned; `before` is the scene before the run's tour.
  TourWatch(const Scene& scene, RyxOrvPlayController& controller,
            const std::vector<RunObserver*>& observers, const SceneSnapshot& before);

  // Around a tour start: just before the call, and once it has returned.
  void TourStarting(const TourDef& tour);
  void TourStarted(double ms, long result);
  // The viewer's end-of-animation event is being dispatched (the watch's subscriber
  // comes before the controller's).
  void StepEnding();
  // A seek is about to be called.
  void Seeking();
  // The runner has control again: a step start that has not come by now does not.
  void Settled() { start_ = Start::None; }
  // A redraw or a FocusChanged: a step start under way shows here.
  void Look(double ms);
  // ReplayDone: the tour has ended and given back what it changed.
  void TourEnded(double ms);

 private:
  enum class Start { None, Next, Seek };
  void CountGhosted(double ms);

  const Scene& scene_;
  RyxOrvPlayController& controller_;
  const std::vector<RunObserver*>& observers_;
  const SceneSnapshot& before_;

  TourLayout layout_;  // of the running tour; no steps when none runs
  int step_ = -1;      // the running step, -1 before the first
  Start start_ = Start::None;
  bool countPending_ = false;  // the ghosting is counted on the tour start's first look
  std::vector<int> ghosted_;   // reps the running tour changed, as counted
};

}  // namespace ryxtour
