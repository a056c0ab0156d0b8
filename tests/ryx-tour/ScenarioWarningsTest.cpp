// What a scenario allows but most likely does not mean is read, and warned about at its
// place: one warning per case below; none for the cases next to them that are meant.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "scenario/ScenarioReader.h"
#include "scenario/ScenarioWarnings.h"

namespace {

using namespace ryxtour;
using ::testing::HasSubstr;

// ` stands for ".
std::string Json(const char* text) {
  // Works on a copy, since the tables hold string literals. Every backtick is replaced, so a case
  // cannot contain a literal one.
  std::string s(text);
  for (char& c : s)
    if (c == '`') c = '"';
  return s;
}

// A bag "g" with a rep "lid" in it, neither offering a leaf interface; "a" and "b"
// offer one, "b" inside "a".
#define BARE_SCENE                                                                       \
  "`scene`: [{`name`: `g`, `kind`: `bag`, `model`: [], `children`: [{`name`: "           \
  "`lid`, `kind`: `rep`}]}, {`name`: `a`, `kind`: `bag`, `model`: [`RyxIPLMProducts`], " \
  "`children`: [{`name`: `b`, `kind`: `rep`, `model`: [`RyxIImmUITreeNode`]}]}]"

// A row describes one scenario and the single warning it must give.
struct WarningCase {
  const char* name;
  // Written with backticks for quotes, so it must pass through Json() before it is read.
  const char* json;
  // Compared whole, so the warning has to sit at exactly this place.
  const char* pointer;
  const char* message;  // a part of the message
};

// Each scenario may hold only one oddity, since the test demands exactly one warning. [`a`, `lid`]
// breaks the parent chain, but "a" offers a leaf interface, so no second warning about focus joins
// it. In the equal-paths case the entries at 1 and 3 are one path object, so only index 1 is
// reported. With [`g`, `lid`] the root is shown because "g" has a model, though an empty one;
// without that model, or with a null root, nothing is left to show.
const WarningCase kWarningCases[] = {
    // Paths on which the tour finds no element offering a leaf interface.
    {"NoLeafInterfaceShowsTheRoot", "{" BARE_SCENE ", `tour`: {`paths`: [[`g`, `lid`]]}}",
     "/tour/paths/0",
     "no element of this path offers RyxIPLMProducts, RyxIImmUITreeNode or "
     "RyxIImmObjectNavigate"},
    {"RootInsteadOfTheElement", "{" BARE_SCENE ", `tour`: {`paths`: [[`g`, `lid`]]}}",
     "/tour/paths/0",
     "\"lid\" is never focused or framed as itself: the tour shows the root \"g\" in its place"},
    {"NoModelFocusesNothing",
     "{`scene`: [{`name`: `g`, `kind`: `bag`, `children`: [{`name`: `lid`, `kind`: `rep`, "
     "`model`: []}]}], `tour`: {`paths`: [[`g`, `lid`]]}}",
     "/tour/paths/0",
     "is never focused or framed as itself: the tour has nothing to focus or frame here"},
    {"NullRootFocusesNothing", "{" BARE_SCENE ", `tour`: {`paths`: [[null, `lid`]]}}",
     "/tour/paths/0", "the tour has nothing to focus or frame here"},
    {"EmptyPath", "{" BARE_SCENE ", `tour`: {`paths`: [[`a`], []]}}", "/tour/paths/1",
     "the path names no rep"},
    {"OnlyNullElements", "{" BARE_SCENE ", `tour`: {`paths`: [[null, null]]}}", "/tour/paths/0",
     "the path names no rep"},
    {"EqualPathsWarnedOnceAtTheFirst",
     "{" BARE_SCENE ", `tour`: {`paths`: [[`a`], [`g`, `lid`], [`a`, `b`], [`g`, `lid`]]}}",
     "/tour/paths/1", "\"lid\" is never focused"},
    {"PathOfAStartedTour",
     "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]]}, `actions`: [{`at`: 1, `do`: `StartTour`, "
     "`tour`: {`paths`: [[`g`, `lid`]]}}]}",
     "/actions/0/tour/paths/0", "\"lid\" is never focused"},
    // Paths that are not chains of parent and child.
    {"NotAChild", "{" BARE_SCENE ", `tour`: {`paths`: [[`a`, `lid`]]}}", "/tour/paths/0/1",
     "\"lid\" is not a child of \"a\", the element before it on the path"},
    {"ChildOfARep", "{" BARE_SCENE ", `tour`: {`paths`: [[`b`, `a`]]}}", "/tour/paths/0/1",
     "\"a\" is not a child of \"b\""},
    {"GrandchildWithoutItsParent",
     "{`scene`: [{`name`: `r`, `kind`: `bag`, `children`: [{`name`: `m`, `kind`: `bag`, "
     "`children`: [{`name`: `c`, `kind`: `rep`, `model`: [`RyxIImmUITreeNode`]}]}]}], "
     "`tour`: {`paths`: [[`r`, `c`]]}}",
     "/tour/paths/0/1", "\"c\" is not a child of \"r\""},
    {"NotAChildOfALargeBag",
     "{`scene`: [{`name`: `r`, `kind`: `bag`, `children`: [`c`, `c`, `c`, `c`, `c`, `c`, `c`, "
     "`c`, `c`, `c`, `c`, `c`, `c`, `c`, `c`, `c`, `c`]}, {`name`: `d`, `kind`: `rep`, "
     "`model`: [`RyxIImmUITreeNode`]}], `reps`: [{`name`: `c`, `kind`: `rep`}], "
     "`tour`: {`paths`: [[`r`, `d`]]}}",
     "/tour/paths/0/1", "\"d\" is not a child of \"r\""},
    // Modes, times and positions.
    {"ModeSeven", "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]], `mode`: 7}}", "/tour/mode",
     "mode 7 plays the standard-views tour, as 0 does (1 is the orbit tour)"},
    {"NegativeModeOfAStartedTour",
     "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]]}, `actions`: [{`at`: 1, `do`: `StartTour`, "
     "`tour`: {`paths`: [[`a`]], `mode`: -1}}]}",
     "/actions/0/tour/mode", "mode -1 plays the standard-views tour"},
    {"ActionAfterUntil",
     "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]]}, `actions`: [{`at`: 2.5, `do`: `Pause`}], "
     "`until`: 2}",
     "/actions/0/at", "the action is at 2.5 s, after \"until\" (2 s): the run ends before it"},
    {"LoopWithoutUntil", "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]], `loop`: true}}", "/tour/loop",
     "the run stops at the one-hour cap"},
    {"SetPosPastTheEnd",
     "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]]}, `actions`: [{`at`: 1, `do`: `SetPos`, "
     "`value`: 1.5}]}",
     "/actions/0/value",
     "positions run from 0 (the start of the tour) to 1 (its end); SetPos 1.5 is at or past "
     "the end, which the controller refuses"},
    {"SetPosAtTheEnd",
     "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]]}, `actions`: [{`at`: 1, `do`: `SetPos`, "
     "`value`: 1}]}",
     "/actions/0/value", "SetPos 1 is at or past the end"},
    {"SetPosBelowZero",
     "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]]}, `actions`: [{`at`: 1, `do`: `SetPos`, "
     "`value`: -0.05}]}",
     "/actions/0/value", "SetPos -0.05 seeks to the start, as 0 does"},
};

// Takes its rows from kWarningCases; a new kind of warning needs a row there and no new test code.
class ScenarioWarnings : public ::testing::TestWithParam<WarningCase> {};

// Checks the same warning by two routes: the structured one from FindScenarioWarnings and the
// printed line that reading leaves in the scenario.
TEST_P(ScenarioWarnings, OneAtThePlace) {
  const WarningCase& c = GetParam();
  // Reading must succeed: these scenarios are odd but valid, and a warning does not stop the
  // reader.
  const Scenario s = ReadScenarioText(Json(c.json), "case.json");
  const std::vector<ScenarioWarning> found = FindScenarioWarnings(s);
  // The streamed text is evaluated only on failure, when the size is not 1: either the list is
  // empty and "none" is printed, or a second element exists and found[1] shows where the surplus
  // warning sits.
  ASSERT_EQ(found.size(), 1u) << (found.empty() ? "none" : found[1].pointer);
  EXPECT_EQ(found[0].pointer, c.pointer);
  // Only a part is matched, which lets two rows check different halves of the same message, as the
  // first two do.
  EXPECT_THAT(found[0].message, HasSubstr(c.message));
  // The reader keeps the line printed after the file's name.
  ASSERT_EQ(s.warnings.size(), 1u);
  // The line is the pointer, ": warning: " and the message, as in "/tour/mode: warning: mode 7
  // plays...". It does not hold the file's name.
  EXPECT_EQ(s.warnings[0], std::string(c.pointer) + ": warning: " + found[0].message);
}

// The row's name becomes the test's suffix, so names must be unique within the table and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Kinds, ScenarioWarnings, ::testing::ValuesIn(kWarningCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Has no expected pointer or message, because the expected result is silence.
struct MeantCase {
  const char* name;
  const char* json;
};

// Near misses of the warned cases, which fix where each rule stops. An action at 2 with "until" 2
// is not after the end, whereas 2.5 is; SetPos 0 and 0.999 are inside the tour, whereas -0.05 and
// 1 are not. A loop without "until" is fine once an End or DestroyViewer action can stop it. In
// the large bag "d" is the last child, so a search that gave up early would warn wrongly.
const MeantCase kMeantCases[] = {
    {"LeafDeepInThePath", "{" BARE_SCENE ", `tour`: {`paths`: [[`a`, `b`]]}}"},
    // The leaf resolution then shows the element above.
    {"InterfaceOnAnElementAbove",
     "{`scene`: [{`name`: `a`, `kind`: `bag`, `model`: [`RyxIImmObjectNavigate`], `children`: "
     "[{`name`: `b`, `kind`: `rep`}]}], `tour`: {`paths`: [[`a`, `b`]]}}"},
    // The root rule: a root with a model object stands for itself.
    {"RootAloneWithAModel", "{" BARE_SCENE ", `tour`: {`paths`: [[`g`], [`g`, null]]}}"},
    // A null element leaves its neighbours unchecked.
    {"NullBetweenUnrelatedElements", "{" BARE_SCENE ", `tour`: {`paths`: [[`g`, null, `b`]]}}"},
    {"ChildOfALargeBag",
     "{`scene`: [{`name`: `r`, `kind`: `bag`, `children`: [`c`, `c`, `c`, `c`, `c`, `c`, `c`, "
     "`c`, `c`, `c`, `c`, `c`, `c`, `c`, `c`, `c`, `d`]}], `reps`: [{`name`: `c`, `kind`: "
     "`rep`}, {`name`: `d`, `kind`: `rep`, `model`: [`RyxIImmUITreeNode`]}], "
     "`tour`: {`paths`: [[`r`, `d`], [`r`, `d`, null]]}}"},
    {"ModesZeroAndOne",
     "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]], `mode`: 0}, `actions`: [{`at`: 1, `do`: "
     "`StartTour`, `tour`: {`paths`: [[`a`]], `mode`: 1}}]}"},
    {"ActionAtUntil",
     "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]]}, `actions`: [{`at`: 2, `do`: `Pause`}, "
     "{`on`: `ReplayDone`, `do`: `GetPos`}], `until`: 2}"},
    {"LoopWithUntil", "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]], `loop`: true}, `until`: 60}"},
    {"LoopEndedByAnAction",
     "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]], `loop`: true}, `actions`: [{`on`: "
     "`FocusChanged`, `nth`: 3, `do`: `End`}]}"},
    {"LoopEndedByTheViewer",
     "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]], `loop`: true}, `actions`: [{`at`: 30, "
     "`do`: `DestroyViewer`}]}"},
    {"SetPosFromTheStartToJustBeforeTheEnd",
     "{" BARE_SCENE ", `tour`: {`paths`: [[`a`]]}, `actions`: [{`at`: 1, `do`: `SetPos`, "
     "`value`: 0}, {`at`: 2, `do`: `SetPos`, `value`: 0.999}]}"},
};

// Kept apart from ScenarioWarnings because its rows have another type, although both are read in
// the same way.
class MeantScenario : public ::testing::TestWithParam<MeantCase> {};

// Guards against rules that are too eager: loosening a condition in the warnings can pass every
// row of kWarningCases and still fail here.
TEST_P(MeantScenario, HasNoWarning) {
  const Scenario s = ReadScenarioText(Json(GetParam().json), "case.json");
  // Asked for directly as well as through the reader, so a warning lost between the two cannot
  // hide.
  const std::vector<ScenarioWarning> found = FindScenarioWarnings(s);
  // found[0] is reached only when the check fails, and then the list has an element, so an empty
  // list is never indexed.
  EXPECT_TRUE(found.empty()) << found[0].pointer << ": " << found[0].message;
  // The reader has to have stored no line either.
  EXPECT_TRUE(s.warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, MeantScenario, ::testing::ValuesIn(kMeantCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The pointer in the line is escaped as in the bad-input messages: a key may hold any
// character, a name on the path a newline.
TEST(ScenarioWarningLine, EscapesControlCharacters) {
  // The newline inside the pointer comes out as a backslash and the letter n, so one warning stays
  // on one line of output.
  EXPECT_EQ(WarningLine(ScenarioWarning{"/tour/a\nb", "text"}), "/tour/a\\nb: warning: text");
}

}  // namespace
