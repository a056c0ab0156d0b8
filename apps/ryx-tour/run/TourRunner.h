// Runs a scenario: builds its scene, starts its tour through the public controller
// API, carries out its actions while driving the host's event loop, and writes the
// trace (JSON lines: call, notify, action, frame, summary).
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

#include "RyxHostDiagnostics.h"
#include "scenario/Scenario.h"

namespace ryxtour {

class Scene;

// Longest slice of the event loop between two calls of RunOptions::pump, in ms, and
// between two looks at RunOptions::interrupt on the wall clock.
constexpr double kPumpSliceMs = 16;

// What RunScenario returns for a run that RunOptions::interrupt ended.
constexpr int kRunInterrupted = 130;

struct RunOptions {
  bool realtime = false;  // play on the wall clock instead of virtual time
  bool frames = false;    // one `frame` line per redraw request
  // A host loop of its own (the live window): called between slices of the event
  // loop, outside every dispatch, so it may call the controller; false ends the run.
  // With a pump the run lasts until the pump ends it (or `until` passes), through
  // pauses and past the end of the tour.
  std::function<bool()> pump;
  // The end of the run in tour time (ms), in place of the scenario's `until`; < 0: the
  // scenario's.
  double untilMs = -1;
  // Realtime runs: tour time runs this many times as fast as the wall clock (> 0).
  double speed = 1;
  // Set (by a signal handler) to end the run: the runner looks at it between slices of
  // the event loop, ends the tour through the controller (End, so the scene is given
  // back), writes the summary and returns kRunInterrupted. Not owned; may be null.
  const volatile std::sig_atomic_t* interrupt = nullptr;
};

// Where trace lines go, one call per line (without the line end).
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void Write(const std::string& line) = 0;
};

// What a run has done, for its summary.
struct RunTotals {
  std::int64_t notifications[kNotificationCount] = {};
  RyxLiveCounts liveBefore;  // just before the tour start
  RyxLiveCounts liveAfter;   // at the end of the run
  long tourStartResult = 0;  // result of the file's tour start
};

// Told what happens during a run, on top of the trace (the demo's printer). `ms` is
// the time since the tour start, as in the trace.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // Just before the file's tour is started.
  virtual void OnTourStarting(const Scene&) {}
  virtual void OnTourStarted(double /*ms*/, long /*result*/) {}
  // A notification, with the position and focus read on entering the listener (null
  // when the read failed).
  virtual void OnNotify(double /*ms*/, Notification, const float* /*pos*/, const int* /*focus*/) {}
  virtual void OnFrame(double /*ms*/) {}
  // Once, after the summary, before the scene is taken down.
  virtual void OnEnd(double /*ms*/, const Scene&, const RunTotals&) {}
};

// Runs `scenario`. Returns 0 when the run was made (whatever the controller
// answered), kRunInterrupted when RunOptions::interrupt ended it, or 1 with `error` set
// when it could not be made (the host could not build the scene, no controller).
int RunScenario(const Scenario& scenario, const RunOptions& options, TraceSink& trace,
                RunObserver* observer, std::string* error);

}  // namespace ryxtour
