/*
 * Turns the runner's callbacks into JSON lines for the sink. Each handler opens a line with Begin,
 * adds its fields and finishes with Emit. The callbacks share step_: OnStep sets it, OnNotify
 * reads it to name the path in focus and resets it when the replay is done. Only the summary may
 * reach the sink in parts. The RunScenario functions at the end put a TraceWriter ahead of the
 * caller's observers and pass the run on.
 */
#include "trace/TraceWriter.h"

#include "run/Scene.h"
#include "RyxOrvPlayController.h"
#include "RyxVizViewer.h"
#include "scenario/PathText.h"
#include "trace/TraceFormat.h"

namespace ryxtour {
namespace {

// Gives null for other codes, which makes OnCall write the number itself.
const char* ResultName(long result) {
  if (result == S_OK) return "S_OK";
  if (result == E_FAIL) return "E_FAIL";
  return nullptr;
}

}  // namespace

TraceWriter::TraceWriter(const Scenario& scenario, bool frames, TraceSink& sink)
    : scenario_(scenario), frames_(frames), sink_(sink) {}

// Returns the line with its outer object still open; Emit closes it, so each line begun here must
// end there.
JsonLine TraceWriter::Begin(const char* type, double ms) const {
  JsonLine line;
  line.BeginObject().FloatField("ms", ms).Field("type", type);
  return line;
}

void TraceWriter::Emit(JsonLine& line) {
  line.EndObject();
  // EndLine, not Write, because the sink may already hold earlier parts of this line. Text is then
  // only what was added since the last part.
  sink_.EndLine(line.Text());
}

void TraceWriter::PassOnPart(JsonLine& line) {
  // A part of about a mebibyte: few writes, and a summary never held whole.
  constexpr std::size_t kPartBytes = std::size_t{1} << 20;
  // TakeText empties the text but keeps the container flags, so the next element still gets its
  // comma at the start of the following part.
  if (line.Text().size() >= kPartBytes) sink_.WritePart(line.TakeText());
}

void TraceWriter::OnCall(double ms, const ControllerCall& call) {
  JsonLine line = Begin("call", ms);
  // A start is logged as PlayTour, with the number of entries instead of the entries themselves.
  // It needs call.tour to be set.
  if (call.op == Op::StartTour) {
    const TourDef& tour = *call.tour;
    line.Field("op", "PlayTour").Key("args").BeginObject();
    line.Field("paths", static_cast<std::int64_t>(tour.entries.size()));
    line.Key("loop").Int(tour.loop).Key("highlight").Int(tour.highlight).Field("mode", tour.mode);
    line.EndObject();
  } else {
    line.Field("op", OpName(call.op));
    if (call.op == Op::SetPos)
      line.Key("args").BeginObject().FloatField("pos", call.pos).EndObject();
    if (call.op == Op::SetFocus)
      line.Key("args").BeginObject().Field("focus", call.focus).EndObject();
    // A getter's value is written only when the call succeeded; otherwise the line has a result
    // and no value field.
    if (call.result == S_OK && call.op == Op::GetPos) line.FloatField("value", call.pos);
    if (call.result == S_OK && call.op == Op::GetFocus) line.Field("value", call.focus);
  }
  const char* name = ResultName(call.result);
  name ? line.Field("result", name) : line.Field("result", static_cast<std::int64_t>(call.result));
  Emit(line);
}

void TraceWriter::OnAction(double ms, const ActionDef& action) {
  JsonLine line = Begin("action", ms);
  line.Field("do", OpName(action.op));
  if (action.op == Op::DestroyRep) line.Field("rep", RepName(scenario_, action.rep));
  Emit(line);
}

void TraceWriter::OnNotify(double ms, Notification n, const float* pos, const int* focus) {
  JsonLine line = Begin("notify", ms);
  line.Field("name", NotificationName(n)).Key("pos");
  // A null pointer means the notification came without this value, and the field is still written,
  // as null.
  pos != nullptr ? line.Float(*pos) : line.Null();
  line.Key("focus");
  focus != nullptr ? line.Int(*focus) : line.Null();
  // The path comes from the stored step, so OnStep must be told of a step before the focus change
  // it causes.
  if (n == Notification::FocusChanged) WritePath(line, step_);
  // Forgets the finished tour's step, so that a later focus change does not name its path.
  if (n == Notification::ReplayDone) step_ = TourStep();
  Emit(line);
}

void TraceWriter::WritePath(JsonLine& line, const TourStep& step) const {
  line.Key("path");
  // A negative path index marks a step without an element, which gives null.
  if (step.tour != nullptr && step.path >= 0)
    line.String(PathText(scenario_, step.tour->paths[static_cast<std::size_t>(step.path)]));
  else
    line.Null();
}

void TraceWriter::OnStep(double ms, const TourStep& step) {
  // The copy still points at the tour's definition, which must therefore outlive the use of step_
  // in OnNotify.
  step_ = step;
  JsonLine line = Begin("step", ms);
  line.Field("step", step.index).Field("kind", StepKindName(step.kind)).Key("element");
  step.element >= 0 ? line.Int(step.element) : line.Null();
  WritePath(line, step);
  // Orbit tours get no view fields at all, while in other tours a step without a view has both as
  // null. Here step.tour must be set, unlike in WritePath.
  if (!step.tour->Orbit()) {
    line.Key("view");
    step.view >= 0 ? line.Int(step.view) : line.Null();
    line.Key("viewName");
    step.view >= 0 ? line.String(StandardViewName(step.view)) : line.Null();
  }
  Emit(line);
}

void TraceWriter::OnSceneChange(double ms, SceneChange change, int reps) {
  JsonLine line = Begin("scene", ms);
  line.Field("change", change == SceneChange::Ghosted ? "ghosted" : "givenBack");
  line.Field("reps", reps);
  Emit(line);
}

void TraceWriter::OnFrame(double ms, const RyxVizViewer& viewer) {
  if (!frames_) return;
  JsonLine line = Begin("frame", ms);
  line.Key("camera");
  WriteCamera(line, viewer.GetMain3DViewpoint());
  Emit(line);
}

void TraceWriter::OnEnd(double ms, const Scene& scene, const RunTotals& totals) {
  JsonLine line = Begin("summary", ms);
  line.Key("notifications").BeginObject();
  // The enum's values serve as indexes from 0 up, and a notification that never came is written
  // with its count of 0.
  for (int n = 0; n < kNotificationCount; ++n)
    line.Field(NotificationName(static_cast<Notification>(n)), totals.notifications[n]);
  line.EndObject();
  line.Field("redraws", scene.RedrawCount());
  // The scene now, then as it was before the tour wherever that differs.
  std::vector<int> changed;
  line.Key("scene").BeginArray();
  RepNames names(scenario_);
  for (int i = 0; i < scene.RepCount(); ++i) {
    const RepState now = scene.State(i);
    WriteRepState(line, names.Of(i), now);
    // sceneBefore must hold one state per rep, in the same order. If only rep 1 of three differs,
    // "scene" lists three reps, "sceneBefore" lists one and "restored" is false.
    if (now != totals.sceneBefore[static_cast<std::size_t>(i)]) changed.push_back(i);
    // Checked after a whole rep, so parts break between reps and the text held exceeds the limit
    // by one rep at most.
    PassOnPart(line);
  }
  line.EndArray();
  line.Key("sceneBefore").BeginArray();
  for (int i : changed) {
    WriteRepState(line, RepName(scenario_, i), totals.sceneBefore[static_cast<std::size_t>(i)]);
    PassOnPart(line);
  }
  line.EndArray();
  // Judged by the rep states alone; the camera and the live counts do not affect it.
  line.Key("restored").Bool(changed.empty());
  line.Key("camera");
  if (scene.Viewer() != nullptr)
    WriteCamera(line, scene.Viewer()->GetMain3DViewpoint());
  else
    line.Null();
  line.Key("live");
  WriteLiveCounts(line, totals.liveAfter);
  line.Key("liveBefore");
  WriteLiveCounts(line, totals.liveBefore);
  line.Key("cap").Bool(totals.hitCap);
  Emit(line);
}

// The writer lives on this stack frame, which lasts for the whole run. The call at the end has no
// sink argument and so goes to the runner's own overload, not back here.
int RunScenario(const Scenario& scenario, const RunOptions& options, TraceSink& trace,
                const std::vector<RunObserver*>& observers, std::string* error) {
  TraceWriter writer(scenario, options.frames, trace);
  std::vector<RunObserver*> all = {&writer};
  all.insert(all.end(), observers.begin(), observers.end());
  return RunScenario(scenario, options, all, error);
}

int RunScenario(const Scenario& scenario, const RunOptions& options, TraceSink& trace,
                RunObserver* observer, std::string* error) {
  std::vector<RunObserver*> others;
  // A null observer is left out, so the list passed on never holds one from here.
  if (observer != nullptr) others.push_back(observer);
  return RunScenario(scenario, options, trace, others, error);
}

}  // namespace ryxtour
