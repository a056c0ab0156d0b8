// The trace of a run: one JSON line per thing that happened (call, notify, action,
// step, scene, frame, summary), written to a TraceSink as the runner tells it.
#pragma once

#include <string>
#include <vector>

#include "run/TourRunner.h"
#include "trace/JsonLine.h"
#include "trace/TraceSink.h"

namespace ryxtour {

class TraceWriter : public RunObserver {
 public:
  // `frames`: a `frame` line per redraw. `scenario` and `sink` are not owned.
  TraceWriter(const Scenario& scenario, bool frames, TraceSink& sink);

  void OnCall(double ms, const ControllerCall& call) override;
  void OnAction(double ms, const ActionDef& action) override;
  void OnNotify(double ms, Notification n, const float* pos, const int* focus) override;
  void OnStep(double ms, const TourStep& step) override;
  void OnSceneChange(double ms, SceneChange change, int reps) override;
  void OnFrame(double ms, const RyxVizViewer& viewer) override;
  void OnEnd(double ms, const Scene& scene, const RunTotals& totals) override;
  // The sink is broken: the run ends.
  bool Stopping() const override { return sink_.Broken(); }

 private:
  JsonLine Begin(const char* type, double ms) const;
  void Emit(JsonLine& line);
  // Hands what the line holds so far to the sink once it is large (see TraceSink).
  void PassOnPart(JsonLine& line);
  // `"path": "a / b"` of the step's element, or null (the return step).
  void WritePath(JsonLine& line, const TourStep& step) const;

  const Scenario& scenario_;
  bool frames_;
  TraceSink& sink_;
  TourStep step_;  // the step last started; its element is the one FocusChanged shows
};

// Runs `scenario` as RunScenario (run/TourRunner.h) does, with its trace written to
// `trace`: the trace's writer is the first observer, told before `observers` are;
// `observer` may be null.
int RunScenario(const Scenario& scenario, const RunOptions& options, TraceSink& trace,
                const std::vector<RunObserver*>& observers, std::string* error);
int RunScenario(const Scenario& scenario, const RunOptions& options, TraceSink& trace,
                RunObserver* observer, std::string* error);

}  // namespace ryxtour
