// What a valid scenario reads into: reps in file order with shared children, paths as
// distinct objects, actions with their times and values, and the defaults.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "scenario/PathText.h"
#include "scenario/RepGraph.h"
#include "scenario/ScenarioReader.h"

namespace {

using namespace ryxtour;

// Reps are numbered parent first, then inline children, and the "reps" list comes last: "assembly"
// is 0, "bolt" 1 and "shared-part" 2, though "shared-part" is already listed as a child. The tests
// use these numbers, so moving a rep changes them. CommentKeysChangeNothing inserts a key after
// each '{' here, so the text must hold no empty object (a trailing comma would be left) and no
// brace inside a string.
const char* const kContractExample = R"({
  "viewer": {
    "size": [800, 600], "support": [1.0, 2.0],
    "camera": { "origin": [0, -30, 10], "target": [0, 0, 0], "up": [0, 0, 1],
                "projection": "parallel", "angle": 0.5236, "zoom": 4.0,
                "projectionDirection": [0, 1, 0] },
    "styleSlot": -1
  },
  "scene": [
    { "name": "assembly", "kind": "plmbag", "model": ["RyxIPLMProducts"],
      "matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1],
      "material": { "color": [0.8, 0.2, 0.2], "mode": 2 },
      "styles": { "0": 3 },
      "children": [
        { "name": "bolt", "kind": "rep", "model": [],
          "sphere": { "center": [1, 2, 0], "radius": 0.5, "flags": 5 } },
        "shared-part"
      ] }
  ],
  "reps": [ { "name": "shared-part", "kind": "rep", "sphere": { "center": [0, 0, 0], "radius": 2 } } ],
  "tour": { "paths": [["assembly", "bolt"], null, ["assembly"], ["assembly", "bolt"]],
            "loop": false, "highlight": true, "mode": 1 },
  "actions": [
    { "at": 4.5, "do": "Pause" },
    { "at": 6.0, "do": "SetPos", "value": 0.505 },
    { "on": "FocusChanged", "nth": 2, "do": "End" },
    { "on": "ReplayDone", "do": "StartTour", "tour": { "paths": [["bolt"]], "mode": 0 } }
  ],
  "until": 60
})";

TEST(ScenarioRead, ContractExampleReadsWhole) {
  const Scenario s = ReadScenarioText(kContractExample, "example.json");
  // Asserted, not expected: the lines below index the three reps directly.
  ASSERT_EQ(s.reps.size(), 3u);
  const RepDef& assembly = s.reps[0];
  EXPECT_EQ(s.OwnName(0), "assembly");
  EXPECT_EQ(RepName(s, 0), "assembly");
  EXPECT_EQ(assembly.kind, RepKind::PlmBag);
  EXPECT_EQ(s.Details(0).interfaces, std::vector<std::string>{"RyxIPLMProducts"});
  EXPECT_TRUE(s.HasMatrix(0));
  ASSERT_NE(s.Material(0), nullptr);
  EXPECT_EQ(s.Material(0)->color[0], 0.8);
  EXPECT_EQ(assembly.materialMode, 2);
  // Style keys are strings in JSON and read as integers: "0": 3 becomes the pair (0, 3).
  EXPECT_EQ(s.Details(0).styles, (std::vector<std::pair<int, int>>{{0, 3}}));
  EXPECT_EQ(std::vector<int>(s.Children(0)), (std::vector<int>{1, 2}));
  EXPECT_EQ(ryxtour::RepPointer(s, 1), "/scene/0/children/0");
  // An empty "model" list still counts as a model, one that offers no interfaces. Leaving the key
  // out, as "shared-part" does, gives no model at all.
  EXPECT_TRUE(s.reps[1].hasModel);
  EXPECT_TRUE(s.Details(1).interfaces.empty());
  EXPECT_EQ(s.Details(1).radius, 0.5f);
  EXPECT_FALSE(s.reps[2].hasModel);
  // The sphere of "shared-part" gives no flags, so 5 here is the default.
  EXPECT_EQ(s.Details(2).flags, 5);
  // Only top-level reps are listed here; children are reached through their parents.
  EXPECT_EQ(s.scene, std::vector<int>{0});

  // The second number of "support" is the framing scale; the first is the pixel aspect.
  EXPECT_EQ(s.viewer.framingScale, 2.0f);
  EXPECT_EQ(s.viewer.camera.projection, 0);
  EXPECT_EQ(s.viewer.camera.zoom, 4.0f);
  EXPECT_TRUE(s.viewer.camera.hasProjectionDirection);
  EXPECT_EQ(s.viewer.styleSlot, -1);

  // The file's own tour comes first, and the one carried by the StartTour action is stored after
  // it.
  ASSERT_EQ(s.tours.size(), 2u);
  // Equal name lists are one path object given twice; null stays null.
  EXPECT_EQ(s.tours[0].entries, (std::vector<int>{0, -1, 1, 0}));
  // Entries index this list, with -1 for null. ["assembly", "bolt"] becomes path 0, ["assembly"]
  // path 1, and the repeated first list adds nothing and points back to 0. Within a path the
  // numbers are rep indices.
  EXPECT_EQ(s.tours[0].paths, (std::vector<std::vector<int>>{{0, 1}, {0}}));
  EXPECT_TRUE(s.tours[0].highlight);
  EXPECT_EQ(s.tours[1].mode, 0);

  ASSERT_EQ(s.actions.size(), 4u);
  // Times are written in seconds and kept in whole milliseconds: 4.5 becomes 4500, and "until": 60
  // becomes 60000.
  EXPECT_EQ(s.actions[0].atMs, 4500);
  EXPECT_EQ(s.actions[1].pos, 0.505f);
  EXPECT_FALSE(s.actions[2].timed);
  EXPECT_EQ(s.actions[2].on, Notification::FocusChanged);
  EXPECT_EQ(s.actions[2].nth, 2);
  // This action gives no "nth", so it waits for the first ReplayDone.
  EXPECT_EQ(s.actions[3].nth, 1);
  // The action holds an index into the scenario's tours, not a tour of its own.
  EXPECT_EQ(s.actions[3].tour, 1);
  EXPECT_EQ(s.untilMs, 60000);
}

// A "//" key is a comment in every object of a scenario, styles included: the example
// with one at the head of each object reads as the example does.
TEST(ScenarioRead, CommentKeysChangeNothing) {
  // The loop walks the original text, so the braces inside an inserted note are never expanded
  // again. Those braces and the escaped quotes also check that a note is read as one string. In
  // "styles", where keys are otherwise numbers, the "//" key has to be skipped before it is taken
  // for one.
  std::string commented;
  for (const char* c = kContractExample; *c != '\0'; ++c) {
    commented += *c;
    if (*c == '{') commented += R"("//": "a note {with braces}, and \"quotes\"", )";
  }
  const Scenario plain = ReadScenarioText(kContractExample, "plain.json");
  const Scenario s = ReadScenarioText(commented, "commented.json");
  // Equal sizes are asserted before each loop, since one index is used on both scenarios.
  ASSERT_EQ(s.reps.size(), plain.reps.size());
  for (std::size_t i = 0; i < s.reps.size(); ++i) {
    const int rep = static_cast<int>(i);
    EXPECT_EQ(RepName(s, rep), RepName(plain, rep));
    EXPECT_EQ(std::vector<int>(s.Children(rep)), std::vector<int>(plain.Children(rep)));
    EXPECT_EQ(s.Details(rep).styles, plain.Details(rep).styles);
    // Both must have a material or both lack one; otherwise the comparison below would dereference
    // null.
    ASSERT_EQ(s.Material(rep) != nullptr, plain.Material(rep) != nullptr);
    if (s.Material(rep) != nullptr) {
      EXPECT_EQ(s.Material(rep)->color, plain.Material(rep)->color);
    }
    EXPECT_EQ(s.Details(rep).radius, plain.Details(rep).radius);
  }
  EXPECT_EQ(s.viewer.camera.zoom, plain.viewer.camera.zoom);
  EXPECT_EQ(s.viewer.styleSlot, plain.viewer.styleSlot);
  ASSERT_EQ(s.tours.size(), plain.tours.size());
  for (std::size_t i = 0; i < s.tours.size(); ++i) {
    EXPECT_EQ(s.tours[i].entries, plain.tours[i].entries);
    EXPECT_EQ(s.tours[i].mode, plain.tours[i].mode);
  }
  ASSERT_EQ(s.actions.size(), plain.actions.size());
  for (std::size_t i = 0; i < s.actions.size(); ++i)
    EXPECT_EQ(s.actions[i].op, plain.actions[i].op);
  EXPECT_EQ(s.untilMs, plain.untilMs);
}

TEST(ScenarioRead, PathsThatDifferOnlyByANullElementAreDifferentObjects) {
  const Scenario s = ReadScenarioText(
      R"({"scene": [{"name": "a", "kind": "rep"}],
          "tour": {"paths": [["a"], [null, "a"], ["a"], []]}})",
      "paths.json");
  // The second ["a"] reuses path 0, while [null, "a"] gets its own path 1. The empty list is a
  // real path, number 2, and not the -1 that a null entry gives.
  EXPECT_EQ(s.tours[0].entries, (std::vector<int>{0, 1, 0, 2}));
  // A null inside a path keeps its position as -1, so the path still has two elements.
  EXPECT_EQ(s.tours[0].paths[1], (std::vector<int>{-1, 0}));
  EXPECT_TRUE(s.tours[0].paths[2].empty());
}

TEST(ScenarioRead, AbsentFieldsTakeTheirDefaults) {
  // The smallest file used here: an empty scene and a tour without paths, so the values checked
  // below come from defaults.
  const Scenario s = ReadScenarioText(R"({"scene": [], "tour": {"paths": []}})", "min.json");
  EXPECT_FALSE(s.viewer.hasCamera);
  EXPECT_EQ(s.viewer.width, 800.0f);
  EXPECT_EQ(s.viewer.styleSlot, 0);
  EXPECT_FALSE(s.tours[0].loop);
  EXPECT_EQ(s.tours[0].mode, 1);
  // -1 means that no end time was given; a written "until" is in milliseconds.
  EXPECT_EQ(s.untilMs, -1);
}

// The bound of scene values is inclusive, and the placement check bounds only what a
// path places: a rep at the bound off every path is read, as is a path whose leaf the
// bags above place right up to it.
TEST(ScenarioRead, ValuesAtTheSceneBoundAreRead) {
  // "edge" has its center and radius at 1e18, so its sphere reaches past the bound, which is
  // accepted because no path names it. "leaf" is on the path: its radius of 1e9, stretched along x
  // by the bag's factor of 1e9, comes to exactly 1e18. A slightly larger factor or radius would
  // cross the bound.
  const Scenario s = ReadScenarioText(
      R"({"viewer": {"camera": {"origin": [1e18, -1e18, 1e18], "zoom": 1e18}},
          "scene": [{"name": "edge", "kind": "rep",
                     "sphere": {"center": [1e18, -1e18, 1e18], "radius": 1e18}},
                    {"name": "bag", "kind": "bag", "matrix": [1e9,0,0,0, 0,1,0,0, 0,0,1,0,
                                                              0,0,0,1],
                     "sphere": {"center": [0, 0, 0], "radius": 1},
                     "children": [{"name": "leaf", "kind": "rep",
                                   "sphere": {"center": [0, 0, 0], "radius": 1e9}}]}],
          "tour": {"paths": [["bag", "leaf"]]}})",
      "bound.json");
  EXPECT_EQ(s.Details(0).radius, 1e18f);
  EXPECT_EQ(s.viewer.camera.zoom, 1e18f);
}

// "nth" is read exactly whichever way the number is written, up to the last double
// below 2^63.
struct NthCase {
  // Becomes part of the test's name, so it must be unique in the table and made of letters, digits
  // or underscores.
  const char* name;
  // Pasted unquoted into the JSON, so the spelling of the number reaches the reader unchanged.
  const char* nth;
  std::int64_t expected;
};
// Doubles just below 2^63 lie 1024 apart. The largest integer, 2^63 - 1, would round up to 2^63 as
// a double and no longer fit, so it has to be read as an integer. 9223372036854774784 is 2^63 -
// 1024 and is exact as a double, as is 4.5e18.
const NthCase kNthCases[] = {
    {"One", "1", 1},
    {"OneWrittenAsADouble", "1.0", 1},
    {"LargestInteger", "9223372036854775807", INT64_MAX},
    {"LargestDoubleBelowTwoToThe63", "9223372036854774784.0", 9223372036854774784},
    {"WrittenWithAnExponent", "4.5e18", 4500000000000000000},
};

class NthRead : public ::testing::TestWithParam<NthCase> {};

TEST_P(NthRead, IsTheIntegerWritten) {
  const std::string text = std::string(R"({"scene": [], "tour": {"paths": []},
      "actions": [{"on": "PosChanged", "do": "End", "nth": )") +
                           GetParam().nth + "}]}";
  EXPECT_EQ(ReadScenarioText(text, "nth.json").actions[0].nth, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Numbers, NthRead, ::testing::ValuesIn(kNthCases),
                         [](const auto& info) { return std::string(info.param.name); });


// A placement comes back to the bit, whether it is kept whole or, a translation, as its
// three numbers: a -0 or a 1 off the diagonal keeps all sixteen.
TEST(ScenarioRead, MatricesComeBackToTheBit) {
  struct Case {
    const char* name;
    std::array<double, 16> m;
    // How many numbers the scenario should store for this matrix: 3 for a pure translation,
    // otherwise 16. The translation sits at indices 12 to 14, so the -0.0 in the second case is
    // among the three kept, while the one at index 1 in the third case forces all sixteen.
    int kept;
  } cases[] = {
      {"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 3},
      {"translation", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1, -2.5, -0.0, 1}, 3},
      {"negative zero", {1, -0.0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1}, 16},
      {"turn", {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}, 16},
      {"scale", {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 16},
      {"last column", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2}, 16},
  };
  // All cases go into one scenario, so short and full matrices are stored together and each rep
  // must find its own again.
  Scenario s;
  for (const Case& c : cases) {
    s.reps.emplace_back();
    s.reps.back().kind = RepKind::Bag;
    s.SetMatrix(s.reps.back(), c.m.data());
  }
  s.reps.emplace_back();  // none set: the identity, and no matrix
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const int rep = static_cast<int>(i);
    // An identity that was set explicitly still counts as a matrix, unlike the rep added last.
    EXPECT_TRUE(s.HasMatrix(rep)) << cases[i].name;
    EXPECT_EQ(s.reps[i].matrixValues, cases[i].kept) << cases[i].name;
    const std::array<double, 16> back = s.Matrix(rep);
    // Compared as bytes, because == treats -0.0 and 0.0 as equal and would miss a lost sign.
    EXPECT_EQ(std::memcmp(back.data(), cases[i].m.data(), sizeof back), 0) << cases[i].name;
  }
  const int none = static_cast<int>(std::size(cases));
  EXPECT_FALSE(s.HasMatrix(none));
  // Relies on the identity being the first case of the table.
  EXPECT_EQ(s.Matrix(none), cases[0].m);
}

}  // namespace
