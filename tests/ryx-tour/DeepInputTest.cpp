// Input of any depth or size is read without growing the call stack: nesting past the
// limit is refused as it opens, and deep scenes written through names load and build.
#include <gtest/gtest.h>

#include <string>

#include "RyxHostDiagnostics.h"
#include "RyxRep.h"
#include "run/Scene.h"
#include "scenario/JsonDocument.h"
#include "scenario/ScenarioError.h"
#include "scenario/ScenarioReader.h"

namespace {

using ryxtour::ScenarioError;

// Nothing is put at the centre: brackets give valid JSON, `[[]]` for depth 2, but an `open` that
// ends in a key leaves the innermost value out.
std::string Nested(int depth, const std::string& open, const std::string& close) {
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += open;
  for (int i = 0; i < depth; ++i)
    text += close;
  return text;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

TEST(JsonDepth, ThousandLevelsAreReadAndOneMoreIsRefusedWhereItOpens) {
  EXPECT_NO_THROW(ryxtour::ParseJsonDocument(Nested(ryxtour::kMaxJsonDepth, "[", "]")));
  try {
    // The innermost object has no value, so this text is malformed as well; the depth must be
    // reported first, when the last object opens.
    ryxtour::ParseJsonDocument(Nested(ryxtour::kMaxJsonDepth + 1, "{\"a~b\":", "}"));
    FAIL() << "accepted";
  } catch (const ScenarioError& e) {
    // A JSON Pointer writes "~" as "~0". The refused object lies under kMaxJsonDepth keys, and its
    // own key is not part of the pointer.
    EXPECT_EQ(e.Pointer(), Repeat("/a~0b", ryxtour::kMaxJsonDepth));
    EXPECT_NE(std::string(e.what()).find("nested deeper than 1000"), std::string::npos);
  }
}

TEST(JsonDepth, TenMillionOpenBracketsAreRefusedNotCrashedOn) {
  // No bracket is ever closed, so a parser that called itself for each one would run out of stack
  // before it reached the end of the text.
  const std::string text(10'000'000, '[');
  EXPECT_THROW(ryxtour::ParseJsonDocument(text), ScenarioError);
}

TEST(JsonDepth, DepthIsRefusedBeforeAnyFieldIsRead) {
  // The nested arrays are no valid rep either; a reader that looked at the fields first would give
  // another message.
  const std::string text = "{\"scene\": " + Nested(5000, "[", "]") + ", \"tour\": {\"paths\": []}}";
  try {
    ryxtour::ReadScenarioText(text, "deep.json");
    FAIL() << "accepted";
  } catch (const ScenarioError& e) {
    EXPECT_NE(std::string(e.what()).find("nested deeper"), std::string::npos) << e.what();
  }
}

// bag0 -> bag1 -> ... -> bag<n-1> -> leaf, all through "reps"; `closing` makes the last
// bag's child `bag0` instead of the leaf.
std::string Chain(int n, bool closing) {
  std::string text = "{\"scene\": [\"bag0\"], \"reps\": [";
  for (int i = 0; i < n; ++i) {
    // The last bag, i = n - 1, gets the leaf or bag0; each other bag gets the next one. Bag i thus
    // has index i among the reps, and the leaf has index n.
    const std::string child =
        i + 1 < n ? "bag" + std::to_string(i + 1) : (closing ? "bag0" : "leaf");
    text += "{\"name\": \"bag" + std::to_string(i) + "\", \"kind\": \"bag\", \"children\": [\"" +
            child + "\"]},";
  }
  text +=
      "{\"name\": \"leaf\", \"kind\": \"rep\", \"model\": [],"
      " \"sphere\": {\"center\": [1, 2, 3], \"radius\": 1}}],"
      " \"tour\": {\"paths\": [[\"bag0\", \"leaf\"]], \"highlight\": true}}";
  return text;
}

// bag0 -> ... -> bag<n-1> -> leaf, each bag placed by `matrix` (16 numbers, row by row),
// toured through its top bag, which takes its sphere from the whole chain.
std::string PlacedChain(int n, const std::string& matrix) {
  std::string text = "{\"scene\": [\"bag0\"], \"reps\": [";
  for (int i = 0; i < n; ++i) {
    const std::string child = i + 1 < n ? "bag" + std::to_string(i + 1) : "leaf";
    text += "{\"name\": \"bag" + std::to_string(i) + "\", \"kind\": \"bag\", \"matrix\": [" +
            matrix + "], \"children\": [\"" + child + "\"]},";
  }
  text +=
      "{\"name\": \"leaf\", \"kind\": \"rep\", \"model\": [],"
      " \"sphere\": {\"center\": [1, 2, 3], \"radius\": 1}}],"
      " \"tour\": {\"paths\": [[\"bag0\"]]}}";
  return text;
}

struct PlacedChainCase {
  const char* name;
  int depth;
  const char* matrix;
  bool accepted;  // the chain's sphere stays within the scene's bound
};

class PlacedChainTest : public testing::TestWithParam<PlacedChainCase> {};

// How far a chain of placements can take a sphere is bounded level by level: a bound
// that grows with every rotation refused deep chains of modest placements.
TEST_P(PlacedChainTest, IsRefusedOnlyWhenItsPlacementsTakeTheSphereBeyondTheBound) {
  const PlacedChainCase& c = GetParam();
  const std::string text = PlacedChain(c.depth, c.matrix);
  if (c.accepted) {
    EXPECT_NO_THROW(ryxtour::ReadScenarioText(text, "chain.json"));
    return;
  }
  try {
    ryxtour::ReadScenarioText(text, "chain.json");
    FAIL() << "accepted";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(e.Pointer(), "/tour/paths/0/0");
    EXPECT_NE(std::string(e.what()).find("the sphere of \"bag0\" reaches"), std::string::npos)
        << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PlacedChainTest,
    testing::Values(
        PlacedChainCase{"Translations", 2000, "1,0,0,0, 0,1,0,0, 0,0,1,0, 0.001,0,0,1", true},
        PlacedChainCase{"QuarterTurns", 2000, "0,1,0,0, -1,0,0,0, 0,0,1,0, 0,0.5,0,1", true},
        PlacedChainCase{"TurnsOfThirtyDegrees", 2000,
                        "0.8660254037844387,0.5,0,0, -0.5,0.8660254037844387,0,0, 0,0,1,0, "
                        "0.25,0,-0.25,1",
                        true},
        PlacedChainCase{"HalvingScales", 2000, "0.5,0,0,0, 0,0.5,0,0, 0,0,0.5,0, 1,1,1,1", true},
        // 2^70 is above 10^21: the bound is still kept where the chain does grow.
        PlacedChainCase{"DoublingScales", 70, "2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1", false},
        PlacedChainCase{"DoublingAlongOneAxis", 70, "1,0,0,0, 0,2,0,0, 0,0,1,0, 0,0,0,1", false}),
    [](const testing::TestParamInfo<PlacedChainCase>& info) { return info.param.name; });

// A walk that made one call per level would need 100,000 frames at once.
constexpr int kChain = 100'000;

TEST(DeepScene, ChainOfAHundredThousandBagsLoadsBuildsAndIsTakenDown) {
  const ryxtour::Scenario scenario = ryxtour::ReadScenarioText(Chain(kChain, false), "chain.json");
  ASSERT_EQ(scenario.reps.size(), static_cast<std::size_t>(kChain + 1));
  EXPECT_EQ(scenario.Children(kChain - 1)[0], kChain);
  const RyxLiveCounts before = RyxGetLiveCounts();
  const long attachedBefore = RyxRepsDestroyedWhileAttached();
  {
    ryxtour::Scene scene(scenario);
    EXPECT_EQ(RyxGetLiveCounts().reps, before.reps + kChain + 1);
    EXPECT_EQ(scene.Rep(0)->GetBoundingElement().GetRadius(), 1.0f);
  }
  EXPECT_EQ(RyxGetLiveCounts(), before);
  EXPECT_EQ(RyxRepsDestroyedWhileAttached(), attachedBefore);
}

TEST(DeepScene, CycleClosedAtTheEndOfTheChainIsRefusedAtItsReference) {
  try {
    ryxtour::ReadScenarioText(Chain(kChain, true), "cycle.json");
    FAIL() << "accepted";
  } catch (const ScenarioError& e) {
    // Only the last bag's reference to bag0 closes the cycle, so the error points there, at
    // /reps/99999/children/0, and not at bag0 where the chain starts.
    EXPECT_EQ(e.Pointer(), "/reps/" + std::to_string(kChain - 1) + "/children/0");
  }
}

}  // namespace
