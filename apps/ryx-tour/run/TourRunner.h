// Runs a scenario: builds its scene, starts its tour through the public controller
// API, carries out its actions while driving the host's event loop, and writes the
// trace (JSON lines: call, notify, action, frame, summary).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "RyxHostDiagnostics.h"
#include "scenario/Scenario.h"

namespace ryxtour {

class Scene;

// Longest slice of the event loop between two calls of RunOptions::pump, in ms.
constexpr double kPumpSliceMs = 16;

struct RunOptions {
  bool realtime = false;  // play on the wall clock instead of virtual time
  bool frames = false;    // one `frame` line per redraw request
  // A host loop of its own (the live window): called between slices of the event
  // loop, outside every dispatch, so it may call the controller; false ends the run.
  // With a pump the run lasts until the pump ends it (or `until` passes), through
  // pauses and past the end of the tour.
  std::function<bool()> pump;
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
// answered), or 1 with `error` set when it could not be (the host could not build the
// scene, no controller).
int RunScenario(const Scenario& scenario, const RunOptions& options, TraceSink& trace,
                RunObserver* observer, std::string* error);

}  // namespace ryxtour
