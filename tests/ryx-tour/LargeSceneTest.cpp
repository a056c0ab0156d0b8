// Scenes whose size lies in how often reps are listed or destroyed, not in their depth:
// each loads, plays its tour, and gives every host object back. Each costs work
// quadratic in its size where a list is searched or erased from the front once per
// entry (bench/scene_changes.cpp measures them at four times these sizes).
#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "LargeScenarios.h"
#include "RyxHostDiagnostics.h"
#include "RyxOrvPlayController.h"
#include "run/TourRunner.h"
#include "scenario/ScenarioReader.h"
#include "trace/TraceWriter.h"

namespace {

using namespace ryxtour;

// Keeps the summary, the last line.
class LastLine : public TraceSink {
 public:
  void Write(const std::string& line) override { last = line; }
  std::string last;
};

struct LargeSceneCase {
  const char* name;
  std::string (*make)(int);
  int count;
  int destroyed;  // reps the run destroys
};

const LargeSceneCase kLargeSceneCases[] = {
    {"BagListingOnePart400000Times", large::RepeatedChild, 400'000, 0},
    {"OnePartUnder100000Bags", large::SharedChild, 100'000, 0},
    {"HundredThousandRepsDestroyedOneByOne", large::DestroyedOneByOne, 100'000, 100'000},
};

class LargeScene : public ::testing::TestWithParam<LargeSceneCase> {};

TEST_P(LargeScene, PlaysAndGivesEveryHostObjectBack) {
  const LargeSceneCase& c = GetParam();
  const Scenario scenario = ReadScenarioText(c.make(c.count), "large.json");
  ASSERT_NE(RyxOrvPlayController::GetController(), nullptr);  // counted from here on
  const RyxLiveCounts before = RyxGetLiveCounts();
  const long attachedBefore = RyxRepsDestroyedWhileAttached();
  LastLine trace;
  std::string error;
  ASSERT_EQ(RunScenario(scenario, RunOptions{}, trace, nullptr, &error), 0) << error;

  // The summary lists every rep: only its counts are parsed.
  const std::string& summary = trace.last;
  ASSERT_EQ(summary.find(R"({"ms":)"), 0u);
  EXPECT_NE(summary.find(R"("type":"summary")"), std::string::npos);
  EXPECT_NE(summary.find(R"("ReplayDone":1)"), std::string::npos);
  int destroyed = 0;
  for (std::size_t at = summary.find(R"("destroyed":true)"); at != std::string::npos;
       at = summary.find(R"("destroyed":true)", at + 1))
    ++destroyed;
  EXPECT_EQ(destroyed, c.destroyed);
  const std::size_t live = summary.rfind(R"(,"live":{)");
  ASSERT_NE(live, std::string::npos);
  const nlohmann::json counts = nlohmann::json::parse("{" + summary.substr(live + 1));
  EXPECT_EQ(counts["live"]["reps"].get<long>(),
            counts["liveBefore"]["reps"].get<long>() - c.destroyed);
  EXPECT_EQ(RyxGetLiveCounts(), before);
  // The scene took each destroyed rep out of its holders before destroying it.
  EXPECT_EQ(RyxRepsDestroyedWhileAttached(), attachedBefore);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LargeScene, ::testing::ValuesIn(kLargeSceneCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
