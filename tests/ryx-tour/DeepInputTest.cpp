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
    ryxtour::ParseJsonDocument(Nested(ryxtour::kMaxJsonDepth + 1, "{\"a~b\":", "}"));
    FAIL() << "accepted";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(e.Pointer(), Repeat("/a~0b", ryxtour::kMaxJsonDepth));
    EXPECT_NE(std::string(e.what()).find("nested deeper than 1000"), std::string::npos);
  }
}

TEST(JsonDepth, TenMillionOpenBracketsAreRefusedNotCrashedOn) {
  const std::string text(10'000'000, '[');
  EXPECT_THROW(ryxtour::ParseJsonDocument(text), ScenarioError);
}

TEST(JsonDepth, DepthIsRefusedBeforeAnyFieldIsRead) {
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
    EXPECT_EQ(e.Pointer(), "/reps/" + std::to_string(kChain - 1) + "/children/0");
  }
}

}  // namespace
