// The runner: the tour start first at ms 0, actions at their times or inside the nth
// notification, the end of the run, and what it gives back; the steps it tells, the
// scene's ghosting and whether the scene was restored.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RyxHostDiagnostics.h"
#include "RyxOrvPlayController.h"
#include "run/TourRunner.h"
#include "scenario/ScenarioReader.h"
#include "trace/TraceWriter.h"

namespace {

using nlohmann::json;
using namespace ryxtour;

class Lines : public TraceSink {
 public:
  void Write(const std::string& line) override {
    text += line + "\n";
    lines.push_back(json::parse(line));
  }
  std::string text;
  std::vector<json> lines;
};

// One path, orbit tour, no highlight (12.1 s of tour), with `rest` added to the file.
std::string OnePath(const std::string& rest) {
  return R"({"scene": [{"name": "part", "kind": "rep", "model": [],
                        "sphere": {"center": [0, 0, 0], "radius": 1}}],
             "tour": {"paths": [["part"]]})" +
         rest + "}";
}

class Runner : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(RyxOrvPlayController::GetController(), nullptr); }

  Lines Run(const std::string& text, RunOptions options = {}, RunObserver* observer = nullptr) {
    scenario_ = ReadScenarioText(text, "runner.json");
    Lines trace;
    std::string error;
    EXPECT_EQ(RunScenario(scenario_, options, trace, observer, &error), 0) << error;
    return trace;
  }
  static std::vector<json> Of(const Lines& trace, const std::string& type) {
    std::vector<json> out;
    for (const json& line : trace.lines)
      if (line["type"] == type) out.push_back(line);
    return out;
  }

  Scenario scenario_;
};

TEST_F(Runner, TourStartComesFirstAndTheRunEndsOneSecondAfterReplayDone) {
  const Lines trace = Run(OnePath(""));
  ASSERT_GE(trace.lines.size(), 3u);
  const json start = Of(trace, "call").at(0);  // after the first step's start
  EXPECT_EQ(start["op"], "PlayTour");
  EXPECT_EQ(start["ms"], 0);
  EXPECT_EQ(start["result"], "S_OK");
  const json& done = trace.lines[trace.lines.size() - 2];
  EXPECT_EQ(done["name"], "ReplayDone");
  const json& summary = trace.lines.back();
  EXPECT_EQ(summary["type"], "summary");
  EXPECT_EQ(summary["ms"], done["ms"].get<double>() + 1000);
  EXPECT_EQ(summary["live"], summary["liveBefore"]);
}

TEST_F(Runner, TimedActionsRunInTimeOrderWhateverTheirFileOrder) {
  const Lines trace = Run(OnePath(R"(, "actions": [{"at": 4.5, "do": "GetPos"},
                                                   {"at": 1, "do": "GetFocus"}])"));
  const std::vector<json> calls = Of(trace, "call");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1]["op"], "GetFocus");
  EXPECT_EQ(calls[1]["ms"], 1000);
  EXPECT_EQ(calls[1]["value"], 0);
  EXPECT_EQ(calls[2]["op"], "GetPos");
  EXPECT_EQ(calls[2]["ms"], 4500);
}

TEST_F(Runner, ActionOnTheNthNotificationRunsInsideIt) {
  const Lines trace =
      Run(OnePath(R"(, "actions": [{"on": "PosChanged", "nth": 3, "do": "Pause"}], "until": 20)"));
  std::size_t third = 0;
  int seen = 0;
  for (std::size_t i = 0; i < trace.lines.size() && seen < 3; ++i)
    if (trace.lines[i].value("name", "") == "PosChanged" && ++seen == 3) third = i;
  ASSERT_EQ(seen, 3);
  const json& pause = trace.lines[third + 1];
  EXPECT_EQ(pause["op"], "Pause");
  EXPECT_EQ(pause["result"], "S_OK");
  EXPECT_EQ(pause["ms"], trace.lines[third]["ms"]);
  EXPECT_EQ(trace.lines.back()["notifications"]["PosChanged"], 3);  // paused for good
  EXPECT_EQ(trace.lines.back()["ms"], 20000);
}

TEST_F(Runner, RunCutShortByUntilStillGivesBackEverythingTheTourHeld) {
  const RyxLiveCounts before = RyxGetLiveCounts();
  const Lines trace = Run(OnePath(R"(, "until": 2)"));
  const json& summary = trace.lines.back();
  EXPECT_EQ(summary["ms"], 2000);
  EXPECT_EQ(summary["notifications"]["ReplayDone"], 0);
  EXPECT_EQ(summary["live"]["paths"], 1);  // the tour was still running
  EXPECT_EQ(RyxGetLiveCounts(), before);
}

TEST_F(Runner, RefusedTourStartKeepsNoneOfItsPaths) {
  const Lines trace = Run(OnePath(R"(, "actions": [{"at": 1, "do": "DestroyViewer"},
      {"at": 2, "do": "StartTour", "tour": {"paths": [["part"]]}}], "until": 3)"));
  const std::vector<json> calls = Of(trace, "call");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1]["result"], "E_FAIL");
  EXPECT_EQ(trace.lines.back()["live"]["paths"], 0);
  EXPECT_TRUE(trace.lines.back()["camera"].is_null());
}

TEST_F(Runner, RunningTwiceGivesIdenticalTraces) {
  RunOptions frames;
  frames.frames = true;
  const std::string text = OnePath(R"(, "actions": [{"at": 2, "do": "SetPos", "value": 0.5}])");
  EXPECT_EQ(Run(text, frames).text, Run(text, frames).text);
}

TEST_F(Runner, OneHourBoundEndsALoopingTourWithoutUntilAndSaysSo) {
  const Lines trace = Run(R"({"scene": [{"name": "part", "kind": "rep", "model": [],
                                          "sphere": {"center": [0, 0, 0], "radius": 1}}],
                               "tour": {"paths": [["part"]], "loop": true}})");
  const json& summary = trace.lines.back();
  EXPECT_EQ(summary["ms"], 3600 * 1000);
  EXPECT_EQ(summary["cap"], true);
  EXPECT_EQ(Run(OnePath(R"(, "until": 3600)")).lines.back()["cap"], false);
  EXPECT_EQ(Run(OnePath("")).lines.back()["cap"], false);
}

// An observer that can no longer do its work from `fromMs` on (its output is gone).
class StopsAt : public RunObserver {
 public:
  explicit StopsAt(double fromMs) : fromMs_(fromMs) {}
  void OnFrame(double ms, const RyxVizViewer&) override { stopping_ = stopping_ || ms >= fromMs_; }
  bool Stopping() const override { return stopping_; }

 private:
  double fromMs_;
  bool stopping_ = false;
};

// The run ends soon after, the tour ended through the controller as an interrupt ends
// it: the scene and every host object given back, the summary still written.
TEST_F(Runner, ObserverThatStopsEndsTheTourThroughTheController) {
  StopsAt stops(2000);
  const RyxLiveCounts before = RyxGetLiveCounts();
  const Lines trace = Run(OnePath(R"(, "until": 600)"), {}, &stops);
  const std::vector<json> calls = Of(trace, "call");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1]["op"], "End");
  EXPECT_EQ(calls[1]["result"], "S_OK");
  EXPECT_GE(calls[1]["ms"].get<double>(), 2000);
  EXPECT_LT(calls[1]["ms"].get<double>(), 2000 + 34);  // at the next slice, one tick at most
  const json& summary = trace.lines.back();
  EXPECT_EQ(summary["type"], "summary");
  EXPECT_EQ(summary["ms"], calls[1]["ms"]);
  EXPECT_EQ(summary["notifications"]["ReplayDone"], 1);
  EXPECT_EQ(summary["live"], summary["liveBefore"]);
  EXPECT_EQ(RyxGetLiveCounts(), before);
}

// A stop signal: the same, and the run says it was interrupted.
TEST_F(Runner, InterruptEndsTheTourThroughTheControllerAndSaysSo) {
  std::atomic<int> signal{0};
  RunOptions options;
  options.interrupt = &signal;
  scenario_ = ReadScenarioText(OnePath(R"(, "until": 600)"), "runner.json");
  Lines trace;
  std::string error;
  struct Raise : RunObserver {
    std::atomic<int>* signal;
    void OnFrame(double ms, const RyxVizViewer&) override {
      if (ms >= 1000) signal->store(SIGTERM);
    }
  } raise;
  raise.signal = &signal;
  EXPECT_EQ(RunScenario(scenario_, options, trace, &raise, &error), kRunInterrupted) << error;
  const std::vector<json> calls = Of(trace, "call");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1]["op"], "End");
  EXPECT_EQ(calls[1]["result"], "S_OK");
  EXPECT_EQ(trace.lines.back()["live"], trace.lines.back()["liveBefore"]);
}

// ---- steps

// The focus index the controller gives a step: the element's in the orbit tour, the
// view's in the standard-views tour, 0 on the return.
int FocusOf(const TourStep& step) {
  if (step.kind == StepKind::Return) return 0;
  return step.tour->mode == 1 ? step.element : step.view;
}

// Checks each step told against the controller: the focus it reports from the step's
// start on, at every frame until the next step.
class StepCheck : public RunObserver {
 public:
  void OnStep(double ms, const TourStep& step) override {
    steps.push_back({ms, step});
    Check("step start", ms);
  }
  void OnFrame(double ms, const RyxVizViewer&) override {
    if (!steps.empty()) Check("frame", ms);
  }
  void OnNotify(double, Notification n, const float*, const int*) override {
    if (n == Notification::ReplayDone) steps.push_back({-1, TourStep()});  // no step runs
  }

  struct Seen {
    double ms;
    TourStep step;
  };
  std::vector<Seen> steps;

 private:
  void Check(const char* when, double ms) {
    const Seen& last = steps.back();
    if (last.step.tour == nullptr) return;
    int focus = -1;
    ASSERT_EQ(RyxOrvPlayController::GetController()->GetFocus(focus), S_OK) << when << " " << ms;
    EXPECT_EQ(focus, FocusOf(last.step)) << when << " at " << ms << " in step " << last.step.index;
  }
};

// Two elements (two parts in a bag; the first given twice, which is one path object)
// toured with `tour`'s settings, with `rest` added to the file.
std::string TwoPaths(const std::string& tour, const std::string& rest = "") {
  return R"({"scene": [{"name": "asm", "kind": "bag", "children": [
               {"name": "a", "kind": "rep", "model": ["RyxIImmUITreeNode"],
                "sphere": {"center": [0, 0, 0], "radius": 1}},
               {"name": "b", "kind": "rep", "model": ["RyxIImmUITreeNode"],
                "sphere": {"center": [3, 0, 0], "radius": 1}}]}],
             "tour": {"paths": [["asm", "a"], ["asm", "b"], ["asm", "a"]], )" +
         tour + "}" + rest + "}";
}

struct StepCase {
  const char* name;
  std::string scenario;
  int steps;  // step starts told
};

const StepCase kStepCases[] = {
    {"Orbit", TwoPaths(R"("mode": 1)"), 7},
    {"StandardViews", TwoPaths(R"("mode": 0, "highlight": true)"), 29},
    {"OrbitLoopsBackToTheFirstStep", TwoPaths(R"("mode": 1, "loop": true)", R"(, "until": 25)"), 9},
    {"Seeks", TwoPaths(R"("mode": 1, "highlight": true)", R"(, "actions": [
         {"at": 1, "do": "SetPos", "value": 0.6}, {"at": 2, "do": "Pause"},
         {"at": 3, "do": "Prev"}, {"at": 4, "do": "Play"}, {"at": 5, "do": "SetFocus", "value": 1},
         {"at": 6, "do": "Next"}, {"at": 7, "do": "SetPos", "value": -1},
         {"on": "FocusChanged", "nth": 2, "do": "Prev"}])"),
     11},
    {"ViewSeeks", TwoPaths(R"("mode": 0)", R"(, "actions": [
         {"at": 1, "do": "SetFocus", "value": 5}, {"at": 2, "do": "Next"},
         {"at": 3, "do": "SetPos", "value": 0.95}, {"at": 4, "do": "Prev"}])"),
     5},
    {"OutsideEndsAndPlay", TwoPaths(R"("mode": 1)", R"(, "actions": [
         {"at": 1, "do": "SendEndOfAnimation"}, {"at": 2, "do": "Play"}, {"at": 3, "do": "Pause"},
         {"at": 4, "do": "SendEndOfAnimation"}, {"at": 5, "do": "Play"}])"),
     7},
    {"RestartedTour", TwoPaths(R"("mode": 1)", R"(, "actions": [
         {"at": 2, "do": "StartTour", "tour": {"paths": [["asm", "b"]], "mode": 0}}])"),
     16},
};

class Steps : public Runner, public ::testing::WithParamInterface<StepCase> {};

// Every step told matches the focus the controller reports from its start to the next,
// the trace writes each with its element's path, and the tour's own steps are numbered
// in order.
TEST_P(Steps, FollowTheControllerStepForStep) {
  StepCheck check;
  const Lines trace = Run(GetParam().scenario, {}, &check);
  const std::vector<json> steps = Of(trace, "step");
  ASSERT_EQ(static_cast<int>(steps.size()), GetParam().steps);
  std::size_t told = 0;
  for (const StepCheck::Seen& seen : check.steps) {
    if (seen.step.tour == nullptr) continue;
    const json& line = steps[told++];
    EXPECT_EQ(line["ms"], seen.ms);
    EXPECT_EQ(line["step"], seen.step.index);
    const bool orbit = seen.step.tour->mode == 1;
    EXPECT_EQ(line.contains("view"), !orbit);
    if (seen.step.kind == StepKind::Return) {
      EXPECT_EQ(line["kind"], "return");
      EXPECT_TRUE(line["path"].is_null());
    } else {
      const bool fileTour = seen.step.tour == &scenario_.tours[0];
      EXPECT_EQ(line["path"], seen.step.element == 1 || !fileTour ? "asm / b" : "asm / a");
      if (!orbit) {
        EXPECT_EQ(line["viewName"], StandardViewName(seen.step.view));
      }
    }
  }
  for (const json& focus : Of(trace, "notify")) {
    if (focus["name"] == "FocusChanged") {
      EXPECT_TRUE(focus["path"].is_string()) << focus;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tours, Steps, ::testing::ValuesIn(kStepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The trace's step lines are the library's timeline: every step of the running tour,
// in order, with its kind, element and view as the controller gives them, each line at
// or after the step's start in the controller's seconds.
class TimelineCopy : public RunObserver {
 public:
  void OnStep(double, const TourStep&) override {
    if (!steps.empty()) return;
    int count = 0;
    float total = 0;
    RyxOrvPlayController* c = RyxOrvPlayController::GetController();
    ASSERT_EQ(c->GetTimeline(count, total), S_OK);
    steps.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(c->GetTimelineStep(i, steps[static_cast<std::size_t>(i)]), S_OK);
  }
  std::vector<RyxOrvPlayController::TimelineStep> steps;
};

class TraceSteps : public Runner, public ::testing::WithParamInterface<const char*> {};

TEST_P(TraceSteps, AreTheLibrarysTimeline) {
  TimelineCopy timeline;
  const Lines trace = Run(TwoPaths(GetParam()), {}, &timeline);
  const std::vector<json> lines = Of(trace, "step");
  ASSERT_EQ(lines.size(), timeline.steps.size());
  const bool orbit = scenario_.tours[0].Orbit();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const json& line = lines[i];
    const RyxOrvPlayController::TimelineStep& s = timeline.steps[i];
    EXPECT_EQ(line["step"], i);
    const bool closing = i + 1 == lines.size();
    const char* kind = closing ? "return" : s.kind == 1 ? "orbit" : s.kind == 2 ? "hold" : "move";
    EXPECT_EQ(line["kind"], kind) << line;
    EXPECT_EQ(line["element"], s.element >= 0 ? json(s.element) : json(nullptr)) << line;
    EXPECT_EQ(line.contains("view"), !orbit) << line;
    if (!orbit) {
      EXPECT_EQ(line["view"], s.view >= 0 ? json(s.view) : json(nullptr)) << line;
    }
    EXPECT_GE(line["ms"].get<double>(), std::floor(s.start * 1000.0)) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Tours, TraceSteps, ::testing::Values(R"("mode": 1)", R"("mode": 0)"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "Orbit" : "StandardViews");
                         });

// Played through, each step starts on the tick at which the one before it has run its
// whole duration: frames come every 34 ms from a step's start.
TEST_F(Runner, StepsStartOnTheTickTheirPredecessorEnds) {
  for (const char* mode : {R"("mode": 1)", R"("mode": 0)"}) {
    StepCheck check;
    Run(TwoPaths(mode), {}, &check);
    ASSERT_GE(check.steps.size(), 2u) << mode;
    for (std::size_t i = 1; i < check.steps.size() && check.steps[i].ms >= 0; ++i) {
      const TourStep& before = check.steps[i - 1].step;
      EXPECT_EQ(check.steps[i].step.index, before.index + 1) << mode;
      const bool orbit = before.tour->mode == 1;
      const int within = before.index % (orbit ? 3 : 2);
      const double seconds = orbit ? (within == 0 ? 3 : within == 1 ? 6 : 0.1) : 2 - within;
      EXPECT_EQ(check.steps[i].ms - check.steps[i - 1].ms, 34 * std::ceil(seconds / 0.034 - 1e-9))
          << mode << " step " << i;
    }
  }
}

// ---- the scene: ghosted, given back, restored

struct RestoreCase {
  const char* name;
  std::string scenario;
  std::vector<int> changes;  // reps of each scene line: ghosted, given back, ...
  bool restored;
  std::vector<std::string> before;  // reps listed in sceneBefore
};

const RestoreCase kRestoreCases[] = {
    {"PlainTourChangesNothing", TwoPaths(R"("mode": 1)"), {}, true, {}},
    {"HighlightGhostsAndGivesBack", TwoPaths(R"("mode": 1, "highlight": true)"), {1, 1}, true, {}},
    {"CutShortWhileGhosted",
     TwoPaths(R"("mode": 1, "highlight": true)", R"(, "until": 5)"),
     {1},
     false,
     {"asm"}},
    {"DestroyedRepIsNotRestored",
     R"({"scene": [{"name": "asm", "kind": "bag", "children": [
          {"name": "a", "kind": "rep", "model": [], "sphere": {"center": [0, 0, 0], "radius": 1}}]},
          {"name": "floor", "kind": "bag", "material": {"color": [1, 0, 0], "mode": 2}}],
        "tour": {"paths": [["asm", "a"]], "highlight": true},
        "actions": [{"at": 1, "do": "DestroyRep", "rep": "floor"}]})",
     {2, 1},
     false,
     {"floor"}},
};

class Restore : public Runner, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(Restore, SceneLinesAndSummaryTellWhatTheTourChangedAndGaveBack) {
  const RestoreCase& c = GetParam();
  const Lines trace = Run(c.scenario);
  std::vector<int> changes;
  for (const json& line : Of(trace, "scene")) {
    EXPECT_EQ(line["change"], changes.size() % 2 == 0 ? "ghosted" : "givenBack") << line;
    changes.push_back(line["reps"]);
  }
  EXPECT_EQ(changes, c.changes);
  const json& summary = trace.lines.back();
  EXPECT_EQ(summary["restored"], c.restored);
  std::vector<std::string> before;
  for (const json& rep : summary["sceneBefore"])
    before.push_back(rep["name"]);
  EXPECT_EQ(before, c.before);
  // What sceneBefore lists is the rep as the file made it.
  for (const json& rep : summary["sceneBefore"])
    EXPECT_EQ(rep["attributes"]["a"], 0) << rep;
}

INSTANTIATE_TEST_SUITE_P(Tours, Restore, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
