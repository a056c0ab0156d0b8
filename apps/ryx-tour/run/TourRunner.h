// Runs a scenario: builds its scene, starts its tour through the public controller
// API, carries out its actions while driving the host's event loop, and tells its
// observers what happens: the trace (trace/TraceWriter.h), the pictures, the demo's
// printer. It knows none of them: each is a RunObserver.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RyxHostDiagnostics.h"
#include "run/Scene.h"
#include "run/SceneSnapshot.h"
#include "run/TourSteps.h"
#include "scenario/Scenario.h"

class RyxVizViewer;

namespace ryxtour {

// Longest slice of the event loop between two calls of RunOptions::pump, in ms, and
// between two looks at RunOptions::interrupt on the wall clock.
constexpr double kPumpSliceMs = 16;

// What RunScenario returns for a run that RunOptions::interrupt ended.
constexpr int kRunInterrupted = 130;

// What a pump (RunOptions::pump) may ask of the run besides the controller's calls.
class RunControl {
 public:
  virtual ~RunControl() = default;
  // Starts the file's tour again, as a StartTour action does (traced, told to the
  // observers); returns the controller's result.
  virtual long StartTourAgain() = 0;
};

struct RunOptions {
  bool realtime = false;  // play on the wall clock instead of virtual time
  bool frames = false;    // one `frame` line per redraw request
  // A host loop of its own (the live window): called between slices of the event
  // loop, outside every dispatch, so it may call the controller; false ends the run.
  // With a pump the run lasts until the pump ends it (or `until` passes), through
  // pauses and past the end of the tour.
  std::function<bool(RunControl&)> pump;
  // The longest slice of the event loop between two calls of the pump, in ms (the
  // live window: one refresh of its display).
  double pumpSliceMs = kPumpSliceMs;
  // The end of the run in tour time (ms), in place of the scenario's `until`; < 0: the
  // scenario's.
  double untilMs = -1;
  // At `untilMs` (not the scenario's `until`), a tour still running is ended through
  // the controller (End, as an interrupt ends it: the scene is given back) before the
  // run ends; otherwise it is taken down with the scene.
  bool endTourAtUntil = false;
  // Realtime runs: tour time runs this many times as fast as the wall clock (> 0).
  double speed = 1;
  // Set non-zero (by a signal handler) to end the run: the runner looks at it between
  // slices of the event loop, ends the tour through the controller (End, so the scene is
  // given back), writes the summary and returns kRunInterrupted. Not owned; may be null.
  const std::atomic<int>* interrupt = nullptr;
};

// What a run has done, for its summary.
struct RunTotals {
  std::int64_t notifications[kNotificationCount] = {};
  RyxLiveCounts liveBefore;   // just before the tour start
  RyxLiveCounts liveAfter;    // at the end of the run
  long tourStartResult = 0;   // result of the file's tour start
  bool hitCap = false;        // the one-hour bound ended the run
  bool endedAtUntil = false;  // RunOptions::endTourAtUntil ended the tour
  SceneSnapshot sceneBefore;  // every rep of the file, just before the tour start
};

// What a tour did to the scene's appearance, as seen by comparing the reps' states
// with sceneBefore: it ghosted the scene (on its first frame), or gave it back (at
// its end).
enum class SceneChange { Ghosted, GivenBack };

// A call the runner made to the controller, as it returned.
struct ControllerCall {
  Op op = Op::Play;               // Op::StartTour: a tour start (the file's, or an action's)
  const TourDef* tour = nullptr;  // Op::StartTour: the tour handed over
  float pos = 0;                  // SetPos: the position passed; GetPos: the one read
  int focus = 0;                  // SetFocus: the index passed; GetFocus: the one read
  long result = 0;
};

// Told what happens during a run, in the order it happens. `ms` is the time since the
// tour start. Observers only watch: they do not call the controller's operations that
// change the tour.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // Just before the file's tour is started.
  virtual void OnTourStarting(const Scene&) {}
  // Right after the file's tour start returned (after its OnCall).
  virtual void OnTourStarted(double /*ms*/, long /*result*/) {}
  // A call made to the controller returned, the tour starts included.
  virtual void OnCall(double /*ms*/, const ControllerCall&) {}
  // An outside event of the scenario (DestroyViewer, DestroyRep, SendEndOfAnimation)
  // is about to happen.
  virtual void OnAction(double /*ms*/, const ActionDef&) {}
  // A notification, with the position and focus read on entering the listener (null
  // when the read failed).
  virtual void OnNotify(double /*ms*/, Notification, const float* /*pos*/, const int* /*focus*/) {}
  // A step of the tour started (or started again, after a seek), as the runner tells
  // from the tour's layout, the end of each step's animation and its seeks; before the
  // step's FocusChanged and its first frame.
  virtual void OnStep(double /*ms*/, const TourStep&) {}
  // The running tour's steps, as the controller times them, at each tour start (before
  // the controller's call); the layout stays valid, and follows the running tour, until
  // OnEnd has returned.
  virtual void OnLayout(const TourLayout&) {}
  // Ghosted: `reps` reps (of those not destroyed) differ from sceneBefore, on the
  // first frame or notification of a tour start. GivenBack: at the end of that tour
  // (before its ReplayDone), `reps` of those are as before again.
  virtual void OnSceneChange(double /*ms*/, SceneChange, int /*reps*/) {}
  // The viewer asked for a redraw: `viewer` shows the frame.
  virtual void OnFrame(double /*ms*/, const RyxVizViewer& /*viewer*/) {}
  // Once, last, before the scene is taken down.
  virtual void OnEnd(double /*ms*/, const Scene&, const RunTotals&) {}
  // The observer can no longer do its work (the trace or standard output cannot be
  // written): the runner, looking between slices of the event loop, then ends the tour
  // through the controller as an interrupt does and ends the run (returning 0: the
  // observer says what went wrong).
  virtual bool Stopping() const { return false; }
};

// Runs `scenario`, telling each of `observers` in turn (none null) what happens.
// Returns 0 when the run was made (whatever the controller answered), kRunInterrupted
// when RunOptions::interrupt ended it, or 1 with `error` set when it could not be made
// (the host could not build the scene, no controller). With a trace written as well:
// RunScenario of trace/TraceWriter.h.
int RunScenario(const Scenario& scenario, const RunOptions& options,
                const std::vector<RunObserver*>& observers, std::string* error);

}  // namespace ryxtour
