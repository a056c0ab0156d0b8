// The runner: the tour start first at ms 0, actions at their times or inside the nth
// notification, the end of the run, and what it gives back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "RyxHostDiagnostics.h"
#include "RyxOrvPlayController.h"
#include "run/TourRunner.h"
#include "scenario/ScenarioReader.h"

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

  Lines Run(const std::string& text, RunOptions options = {}) {
    scenario_ = ReadScenarioText(text, "runner.json");
    Lines trace;
    std::string error;
    EXPECT_EQ(RunScenario(scenario_, options, trace, nullptr, &error), 0) << error;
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
  EXPECT_EQ(trace.lines[0]["op"], "PlayTour");
  EXPECT_EQ(trace.lines[0]["ms"], 0);
  EXPECT_EQ(trace.lines[0]["result"], "S_OK");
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

}  // namespace
