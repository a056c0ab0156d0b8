// Every kind of bad input is refused with the place (a JSON pointer) and a message
// that says what is wrong.
#include <gtest/gtest.h>

#include <string>

#include "scenario/ScenarioError.h"
#include "scenario/ScenarioReader.h"

namespace {

using ryxtour::ReadScenarioText;
using ryxtour::ScenarioError;
using namespace std::string_literals;

// One row of the table below: a document to refuse and what the refusal must say. The rows fill it
// by brace order, so moving or inserting a field shifts the meaning of each of them. Three fields
// are plain C strings and end at their first NUL; the pointer is a std::string because it alone
// must be able to carry one.
struct BadInputCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // ASCII letters, digits and underscores, as GoogleTest demands of parameter names.
  const char* name;
  const char* json;     // ` stands for "
  // Compared whole, not in part. Empty means the document itself. A missing key is placed at the
  // object that lacks it (MissingName: /scene/0), an unknown key at the key itself
  // (/scene/0/childen). A slash within a key is written ~1, so the key "//" gives /~1~1. A NUL
  // needs the s suffix: "/tour/x\0"s keeps all 8 characters, where the plain literal would convert
  // to 7 and the comparison would fail.
  std::string pointer;  // may hold a NUL, as a key may
  // Must not be empty, since an empty text is found in every message and the check would prove
  // nothing. Quotes are written \" here, because backquotes are replaced in the document only. A
  // doubled backslash, as in \"a\\nb\", expects the message to show the escape and not the
  // character.
  const char* message;  // a part of the message
};

std::string Quoted(const char* text) {
  // A copy, since the literals in the table must not be written to.
  std::string s(text);
  // By reference, so that the assignment changes the string itself and not a copy of the
  // character.
  for (char& c : s)
    if (c == '`') c = '"';
  // Returned by value: the caller owns the text, and a temporary lasts until the end of the call
  // it is passed to.
  return s;
}

// Rows are independent and may stand in any order; a new one becomes a test without further
// change. Most vary the smallest document accepted in outline, an empty scene with a tour of no
// paths. Two rows need arithmetic. Nested scales of 1e10 each pass the bound of 1e18, but together
// put the leaf's radius 1 at 1e10 * 1e10 = 1e20. A shift of 1e18 in both x and y is allowed entry
// by entry, yet its length is sqrt(2) * 1e18 = 1.41421356e+18.
const BadInputCase kBadInputCases[] = {
    // The document itself.
    {"EmptyFile", "", "", "malformed JSON"},
    {"NotJson", "{`scene`: [", "/scene/0", "malformed JSON"},
    {"TrailingCommaInObject", "{`scene`: [{`name`: `a`, `kind`: `rep`,}], `tour`: {`paths`: []}}",
     "/scene/0", "malformed JSON"},
    {"TrailingText", "{`scene`: [], `tour`: {`paths`: []}} x", "", "malformed JSON"},
    {"NotAnObject", "[1, 2]", "", "expected an object, found an array"},
    {"DuplicateKey", "{`scene`: [], `scene`: [], `tour`: {`paths`: []}}", "/scene",
     "appears twice"},
    {"NumberTooLargeForDouble", "{`scene`: [], `tour`: {`paths`: []}, `until`: 1e400}", "/until",
     "number overflow parsing '1e400'"},
    {"UnknownTopLevelKey", "{`scene`: [], `tour`: {`paths`: []}, `unitl`: 3}", "/unitl",
     "unknown key"},
    // Names and keys are quoted as JSON strings: a newline or a NUL in one neither breaks
    // the one-line report nor cuts it short.
    {"KeyWithANewline", "{`scene`: [], `tour`: {`paths`: []}, `a\\nb`: 3}", "/a\nb",
     "unknown key \"a\\nb\" (the keys here are"},
    {"DuplicateKeyWithANul", "{`scene`: [], `tour`: {`paths`: [], `x\\u0000`: 1, `x\\u0000`: 2}}",
     "/tour/x\0"s, "the key \"x\\u0000\" appears twice"},
    {"MissingScene", "{`tour`: {`paths`: []}}", "", "\"scene\" is missing"},
    {"MissingTour", "{`scene`: []}", "", "\"tour\" is missing"},
    // Reps.
    {"SceneNotAnArray", "{`scene`: {}, `tour`: {`paths`: []}}", "/scene", "expected an array"},
    {"RepOfWrongType", "{`scene`: [3], `tour`: {`paths`: []}}", "/scene/0",
     "expected a rep (an object) or the name of one, found a number"},
    {"NameInReps", "{`scene`: [], `reps`: [`a`], `tour`: {`paths`: []}}", "/reps/0",
     "expected a rep definition"},
    {"MissingName", "{`scene`: [{`kind`: `rep`}], `tour`: {`paths`: []}}", "/scene/0",
     "\"name\" is missing"},
    {"EmptyName", "{`scene`: [{`name`: ``, `kind`: `rep`}], `tour`: {`paths`: []}}",
     "/scene/0/name", "must not be empty"},
    {"UnknownKind", "{`scene`: [{`name`: `a`, `kind`: `box`}], `tour`: {`paths`: []}}",
     "/scene/0/kind", "unknown kind \"box\""},
    {"UnknownRepKey",
     "{`scene`: [{`name`: `a`, `kind`: `bag`, `childen`: []}], `tour`: {`paths`: []}}",
     "/scene/0/childen", "unknown key \"childen\""},
    {"DuplicateName",
     "{`scene`: [{`name`: `a`, `kind`: `rep`}], `reps`: [{`name`: `a`, `kind`: `bag`}],"
     " `tour`: {`paths`: []}}",
     "/reps/0/name", "defined twice (first at /scene/0)"},
    {"UnknownChildName",
     "{`scene`: [{`name`: `a`, `kind`: `bag`, `children`: [`b`]}], `tour`: {`paths`: []}}",
     "/scene/0/children/0", "unknown rep name \"b\""},
    {"UnknownTopLevelName", "{`scene`: [`ghost`], `tour`: {`paths`: []}}", "/scene/0",
     "unknown rep name \"ghost\""},
    {"UnknownNameWithANul", "{`scene`: [`gh\\u0000ost`], `tour`: {`paths`: []}}", "/scene/0",
     "unknown rep name \"gh\\u0000ost\" (define it"},
    {"DuplicateNameWithNewlines",
     "{`scene`: [{`name`: `\\na\\n`, `kind`: `rep`}], `reps`: [{`name`: `\\na\\n`, `kind`: `bag`}],"
     " `tour`: {`paths`: []}}",
     "/reps/0/name", "the name \"\\na\\n\" is defined twice"},
    {"ChildrenOfARep",
     "{`scene`: [{`name`: `a`, `kind`: `rep`, `children`: []}], `tour`: {`paths`: []}}",
     "/scene/0/children", "only bags have children"},
    {"OwnChild",
     "{`scene`: [{`name`: `a`, `kind`: `bag`, `children`: [`a`]}], `tour`: {`paths`: []}}",
     "/scene/0/children/0", "its own child"},
    {"CycleThroughReps",
     "{`scene`: [`a`], `reps`: [{`name`: `a`, `kind`: `bag`, `children`: [`b`]},"
     " {`name`: `b`, `kind`: `bag`, `children`: [`a`]}], `tour`: {`paths`: []}}",
     "/reps/1/children/0", "makes a cycle"},
    {"MatrixOfFifteen",
     "{`scene`: [{`name`: `a`, `kind`: `bag`, `matrix`: [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0]}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/matrix", "array of 16 numbers"},
    {"MatrixWithAString",
     "{`scene`: [{`name`: `a`, `kind`: `bag`, `matrix`: [1,0,0,0,0,1,0,0,0,0,1,0,0,0,`x`,1]}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/matrix/14", "expected a number, found a string"},
    {"MatrixOfARep",
     "{`scene`: [{`name`: `a`, `kind`: `rep`, `matrix`: [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/matrix", "only bags have a matrix"},
    {"NegativeRadius",
     "{`scene`: [{`name`: `a`, `kind`: `rep`, `sphere`: {`center`: [0,0,0], `radius`: -1}}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/sphere/radius", "at least 0"},
    {"RadiusTooLargeForFloat",
     "{`scene`: [{`name`: `a`, `kind`: `rep`, `sphere`: {`center`: [0,0,0], `radius`: 1e39}}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/sphere/radius", "too large for a 32-bit float"},
    // Scene values lie within 1e18 of 0, so that the camera's distances stay finite.
    {"CentreNearTheEndOfTheFloatRange",
     "{`scene`: [{`name`: `a`, `kind`: `rep`, `sphere`: {`center`: [0,-3e38,0], `radius`: 1}}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/sphere/center/1", "within 1e18"},
    {"RadiusBeyondTheSceneBound",
     "{`scene`: [{`name`: `a`, `kind`: `rep`, `sphere`: {`center`: [0,0,0], `radius`: 2e18}}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/sphere/radius", "found 2e+18; scene coordinates, radii"},
    {"MatrixEntryBeyondTheSceneBound",
     "{`scene`: [{`name`: `a`, `kind`: `bag`, `matrix`: [1e19,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/matrix/0", "within 1e18"},
    {"MatrixNotAffine",
     "{`scene`: [{`name`: `a`, `kind`: `bag`, `matrix`: [1,0,0,0.5,0,1,0,0,0,0,1,0,0,0,0,1]}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/matrix/3", "last column 0, 0, 0, 1"},
    {"MatrixCornerNotOne",
     "{`scene`: [{`name`: `a`, `kind`: `bag`, `matrix`: [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,2]}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/matrix/15", "expected 1"},
    // Bags with spheres of their own: only the path's matrices take the leaf far off.
    {"NestedScalesPlaceTheLeafBeyondTheSceneBound",
     "{`scene`: [{`name`: `outer`, `kind`: `bag`, `matrix`: [1e10,0,0,0,0,1e10,0,0,0,0,1e10,0,"
     "0,0,0,1], `sphere`: {`center`: [0,0,0], `radius`: 1}, `children`: [{`name`: `inner`,"
     " `kind`: `bag`, `matrix`: [1e10,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1],"
     " `sphere`: {`center`: [0,0,0], `radius`: 1}, `children`: [{`name`: `leaf`, `kind`: `rep`,"
     " `model`: [], `sphere`: {`center`: [0,0,0], `radius`: 1}}]}]}],"
     " `tour`: {`paths`: [null, [`outer`, `inner`, `leaf`]]}}",
     "/tour/paths/1/2", "the sphere of \"leaf\" reaches 1e+20 from"},
    {"StartedTourPlacesABagBeyondTheSceneBound",
     "{`scene`: [{`name`: `far`, `kind`: `bag`, `matrix`: [1,0,0,0,0,1,0,0,0,0,1,0,1e18,1e18,0,1],"
     " `children`: [{`name`: `leaf`, `kind`: `rep`, `sphere`: {`center`: [0,0,0], `radius`: 1}}]}],"
     " `tour`: {`paths`: []}, `actions`: [{`at`: 1, `do`: `StartTour`,"
     " `tour`: {`paths`: [[`far`]]}}]}",
     "/actions/0/tour/paths/0/0", "the sphere of \"far\" reaches 1.41421356e+18"},
    {"CenterOfTwo",
     "{`scene`: [{`name`: `a`, `kind`: `rep`, `sphere`: {`center`: [0,0], `radius`: 1}}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/sphere/center", "array of 3 numbers, found 2 values"},
    {"FlagsOutOfRange",
     "{`scene`: [{`name`: `a`, `kind`: `rep`,"
     " `sphere`: {`center`: [0,0,0], `radius`: 1, `flags`: 8}}], `tour`: {`paths`: []}}",
     "/scene/0/sphere/flags", "from 0 to 7"},
    {"ColourAboveOne",
     "{`scene`: [{`name`: `a`, `kind`: `bag`, `material`: {`color`: [0.5, 1.5, 0]}}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/material/color/1", "from 0 to 1"},
    {"MaterialModeThree",
     "{`scene`: [{`name`: `a`, `kind`: `bag`, `material`: {`color`: [0, 0, 0], `mode`: 3}}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/material/mode", "from 1 to 2"},
    {"StylesOfABag",
     "{`scene`: [{`name`: `a`, `kind`: `bag`, `styles`: {`0`: 1}}], `tour`: {`paths`: []}}",
     "/scene/0/styles", "only PLM bags"},
    {"StyleSlotNotANumber",
     "{`scene`: [{`name`: `a`, `kind`: `plmbag`, `styles`: {`first`: 1}}],"
     " `tour`: {`paths`: []}}",
     "/scene/0/styles/first", "slot number"},
    {"StyleValueNotAnInteger",
     "{`scene`: [{`name`: `a`, `kind`: `plmbag`, `styles`: {`0`: 1.5}}], `tour`: {`paths`: []}}",
     "/scene/0/styles/0", "expected an integer"},
    // Viewer.
    {"ZeroWidth", "{`viewer`: {`size`: [0, 600]}, `scene`: [], `tour`: {`paths`: []}}",
     "/viewer/size/0", "above 0"},
    {"NegativeSupport", "{`viewer`: {`support`: [1, -2]}, `scene`: [], `tour`: {`paths`: []}}",
     "/viewer/support/1", "above 0"},
    {"UnknownProjection",
     "{`viewer`: {`camera`: {`projection`: `fisheye`}}, `scene`: [], `tour`: {`paths`: []}}",
     "/viewer/camera/projection", "unknown projection"},
    {"ZeroAngle", "{`viewer`: {`camera`: {`angle`: 0}}, `scene`: [], `tour`: {`paths`: []}}",
     "/viewer/camera/angle", "above 0"},
    {"TargetAtOrigin",
     "{`viewer`: {`camera`: {`origin`: [1,2,3], `target`: [1,2,3]}}, `scene`: [],"
     " `tour`: {`paths`: []}}",
     "/viewer/camera/target", "must differ from the origin"},
    {"CameraOriginBeyondTheSceneBound",
     "{`viewer`: {`camera`: {`origin`: [0,-1e20,0]}}, `scene`: [], `tour`: {`paths`: []}}",
     "/viewer/camera/origin/1", "within 1e18"},
    {"ZoomBeyondTheSceneBound",
     "{`viewer`: {`camera`: {`zoom`: 3e38}}, `scene`: [], `tour`: {`paths`: []}}",
     "/viewer/camera/zoom", "within 1e18"},
    {"NullUp", "{`viewer`: {`camera`: {`up`: [0,0,0]}}, `scene`: [], `tour`: {`paths`: []}}",
     "/viewer/camera/up", "must not be (0, 0, 0)"},
    {"FractionalStyleSlot", "{`viewer`: {`styleSlot`: 0.5}, `scene`: [], `tour`: {`paths`: []}}",
     "/viewer/styleSlot", "expected an integer"},
    // Tour.
    {"PathsMissing", "{`scene`: [], `tour`: {}}", "/tour", "\"paths\" is missing"},
    {"PathOfWrongType", "{`scene`: [], `tour`: {`paths`: [`a`]}}", "/tour/paths/0",
     "expected a path"},
    {"UnknownNameWithANewlineInPath",
     "{`scene`: [{`name`: `a`, `kind`: `rep`}], `tour`: {`paths`: [[`a\\n\\tb`]]}}",
     "/tour/paths/0/0", "unknown rep name \"a\\n\\tb\""},
    {"UnknownNameInPath",
     "{`scene`: [{`name`: `a`, `kind`: `rep`}], `tour`: {`paths`: [[`a`], null, [`a`, `b`]]}}",
     "/tour/paths/2/1", "unknown rep name \"b\""},
    {"PathElementOfWrongType",
     "{`scene`: [{`name`: `a`, `kind`: `rep`}], `tour`: {`paths`: [[`a`, 4]]}}", "/tour/paths/0/1",
     "expected a string"},
    {"LoopAsText", "{`scene`: [], `tour`: {`paths`: [], `loop`: `yes`}}", "/tour/loop",
     "expected true or false"},
    {"FractionalMode", "{`scene`: [], `tour`: {`paths`: [], `mode`: 1.5}}", "/tour/mode",
     "expected an integer"},
    // Actions.
    {"AtAndOn",
     "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`at`: 1, `on`: `ReplayDone`,"
     " `do`: `End`}]}",
     "/actions/0", "not both"},
    {"NeitherAtNorOn", "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`do`: `End`}]}",
     "/actions/0", "not neither"},
    {"NegativeTime", "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`at`: -1, `do`: `End`}]}",
     "/actions/0/at", "from 0 to 3600"},
    {"UnknownOperation",
     "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`at`: 1, `do`: `Stop`}]}", "/actions/0/do",
     "unknown operation \"Stop\""},
    {"UnknownNotification",
     "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`on`: `Done`, `do`: `End`}]}",
     "/actions/0/on", "unknown notification"},
    {"NthZero",
     "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`on`: `PosChanged`, `nth`: 0,"
     " `do`: `End`}]}",
     "/actions/0/nth", "from 1"},
    {"NthOfTwoToThe63",
     "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`on`: `PosChanged`,"
     " `nth`: 9223372036854775807.0, `do`: `End`}]}",
     "/actions/0/nth", "from 1 to 9223372036854775807"},
    {"NthFarBeyondTheIntegers",
     "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`on`: `PosChanged`, `nth`: 1e300,"
     " `do`: `End`}]}",
     "/actions/0/nth", "from 1 to 9223372036854775807"},
    {"StyleSlotOfMinusTwoToThe63",
     "{`viewer`: {`styleSlot`: -9223372036854775808.0}, `scene`: [],"
     " `tour`: {`paths`: []}}",
     "/viewer/styleSlot", "from -2147483648 to 2147483647"},
    {"SetPosWithoutValue",
     "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`at`: 1, `do`: `SetPos`}]}", "/actions/0",
     "needs \"value\""},
    {"PauseWithValue",
     "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`at`: 1, `do`: `Pause`, `value`: 1}]}",
     "/actions/0/value", "takes no \"value\""},
    {"FractionalFocus",
     "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`at`: 1, `do`: `SetFocus`,"
     " `value`: 0.5}]}",
     "/actions/0/value", "expected an integer"},
    {"StartTourWithoutTour",
     "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`at`: 1, `do`: `StartTour`}]}",
     "/actions/0", "needs \"tour\""},
    {"UnknownNameInStartedTour",
     "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`at`: 1, `do`: `StartTour`,"
     " `tour`: {`paths`: [[`x`]]}}]}",
     "/actions/0/tour/paths/0/0", "unknown rep name \"x\""},
    {"DestroyUnknownRep",
     "{`scene`: [], `tour`: {`paths`: []}, `actions`: [{`at`: 1, `do`: `DestroyRep`,"
     " `rep`: `x`}]}",
     "/actions/0/rep", "unknown rep name \"x\""},
    {"DestroyRepTwice",
     "{`scene`: [{`name`: `a`, `kind`: `rep`}], `tour`: {`paths`: []},"
     " `actions`: [{`at`: 1, `do`: `DestroyRep`, `rep`: `a`},"
     " {`on`: `ReplayDone`, `do`: `DestroyRep`, `rep`: `a`}]}",
     "/actions/1/rep", "destroyed already by the action at /actions/0"},
    // Comments: a "//" key holding a string, once per object; not // or /* */ in the text.
    {"CommentNotAString", "{`//`: 3, `scene`: [], `tour`: {`paths`: []}}", "/~1~1",
     "a comment (\"//\") is a string, found a number"},
    {"CommentInStylesNotAString",
     "{`scene`: [{`name`: `a`, `kind`: `plmbag`, `styles`: {`//`: [`x`]}}], `tour`: {`paths`: "
     "[]}}",
     "/scene/0/styles/~1~1", "a comment (\"//\") is a string, found an array"},
    {"CommentTwiceInAnObject", "{`//`: `a`, `//`: `b`, `scene`: [], `tour`: {`paths`: []}}",
     "/~1~1", "the key \"//\" appears twice"},
    {"LineComment", "{`scene`: [],\n  // the tour\n  `tour`: {`paths`: []}}", "",
     "comments are not allowed in JSON (at line 2, column 3); write a comment as a \"//\" key"},
    {"BlockComment", "{`scene`: [], `tour`: {/* none */ `paths`: []}}", "/tour",
     "comments are not allowed in JSON (at line 1, column 24)"},
    {"CommentForAValue", "{`scene`: [], `tour`: {`paths`: [], `loop`: /* yes */ true}}",
     "/tour/loop", "comments are not allowed in JSON"},
    {"UntilPastAnHour", "{`scene`: [], `tour`: {`paths`: []}, `until`: 4000}", "/until",
     "from 0 to 3600"},
};

// Adds nothing to the GoogleTest base, which supplies GetParam(). Each row runs on a fresh object,
// so no state passes from one case to the next.
class BadInput : public ::testing::TestWithParam<BadInputCase> {};

// Runs once per row. The reader must throw ScenarioError; the error is then checked twice, first
// as the exception's own place and message, then as the one-line report made from it. An exception
// of another type is not caught here, so GoogleTest reports it as a failure of that case.
TEST_P(BadInput, IsRefusedWithThePlaceAndTheFault) {
  // A reference is enough: GoogleTest keeps the parameter alive for the whole test.
  const BadInputCase& c = GetParam();
  try {
    // The result is dropped because a normal return is already the failure.
    ReadScenarioText(Quoted(c.json), "case.json");
    // Reached only if the reader returned. FAIL leaves the function by a return, so the handler
    // below is not entered.
    FAIL() << "accepted";
  } catch (const ScenarioError& e) {
    // Both sides are compared by length as well as content, so a pointer cut at a NUL would not
    // match. EXPECT rather than ASSERT lets the message and the report be checked even when the
    // place is wrong.
    EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
    // what() is a C string, so a raw NUL in the message would hide everything after it.
    // DuplicateKeyWithANul expects words that follow the key, "appears twice", and so also shows
    // that the NUL was escaped.
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    // Given the same file name as the reader, which the next check looks for at the front.
    const std::string line = ryxtour::FormatScenarioError("case.json", e);
    // rfind with position 0 can match at the very start only, so this is a "starts with" test; a
    // prefix found later in the line gives npos.
    EXPECT_EQ(line.rfind("case.json: ", 0), 0u) << line;
    // Holds for the pointer too: KeyWithANewline has a raw newline in its pointer, "/a\nb", which
    // must not reach the report as it is. A line break at the end would fail as well.
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    // Searched as a character. The string "\0" would count as empty and be found at position 0 in
    // any line.
    EXPECT_EQ(line.find('\0'), std::string::npos) << line;
  }
}

// Without this the suite would have no cases to run. The lambda names each test after its row, as
// in Kinds/BadInput.IsRefusedWithThePlaceAndTheFault/EmptyFile; by default GoogleTest would use
// the row's index, and inserting a row would rename those after it.
INSTANTIATE_TEST_SUITE_P(Kinds, BadInput, ::testing::ValuesIn(kBadInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
