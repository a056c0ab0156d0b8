// Large arrays are read from the text an element at a time, yet a file reads as it did
// whole: the first fault of the text before any field, the faults of the fields in the
// reader's order whatever the order of the keys, the same definitions. Parser messages
// keep their words whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/JsonDocument.h"
#include "scenario/RepGraph.h"
#include "scenario/ScenarioError.h"
#include "scenario/ScenarioReader.h"

namespace {

using Json = nlohmann::json;
using ryxtour::ScenarioError;

// ` stands for ".
std::string Text(const std::string& text) {
  std::string s = text;
  for (char& c : s)
    if (c == '`') c = '"';
  return s;
}

ScenarioError ErrorOf(const std::string& text) {
  try {
    ryxtour::ReadScenarioText(Text(text), "case.json");
  } catch (const ScenarioError& e) {
    return e;
  }
  ADD_FAILURE() << "accepted: " << text;
  return ScenarioError("", "");
}

struct FaultCase {
  const char* name;
  const char* json;
  const char* pointer;
  const char* message;  // a part of the message
};

const FaultCase kFirstFaults[] = {
    // A fault of the text comes first, wherever it lies.
    {"SyntaxAfterABadRep", "{`scene`: [3], `tour`: {`paths`: []}, `until`: 1e400}", "/until",
     "number overflow"},
    {"DuplicateKeyInALaterElement",
     "{`scene`: [{`name`: `a`, `kind`: `box`}, {`name`: `b`, `name`: `c`}],"
     " `tour`: {`paths`: []}}",
     "/scene/1/name", "appears twice"},
    {"TrailingTextAfterABadPath", "{`scene`: [], `tour`: {`paths`: [5]}} x", "", "malformed JSON"},
    // The fields in the reader's order, not the text's.
    {"SceneBeforeTheTourWrittenFirst",
     "{`tour`: {`paths`: [[`ghost`]]}, `scene`: [{`name`: `a`, `kind`: `box`}]}", "/scene/0/kind",
     "unknown kind"},
    {"SceneBeforeRepsWrittenFirst",
     "{`reps`: [{`name`: `a`, `kind`: `rep`}], `scene`: [{`name`: `a`, `kind`: `rep`}],"
     " `tour`: {`paths`: []}}",
     "/reps/0/name", "defined twice (first at /scene/0)"},
    {"TourBeforeActionsWrittenFirst",
     "{`actions`: [{`at`: 1, `do`: `Stop`}], `scene`: [], `tour`: {`paths`: [5]}}", "/tour/paths/0",
     "expected a path"},
    {"KeysOfTheTourBeforeItsPaths", "{`scene`: [], `tour`: {`paths`: [5], `lop`: true}}",
     "/tour/lop", "unknown key \"lop\""},
    {"KeysOfTheRootBeforeTheScene", "{`scene`: [3], `tour`: {`paths`: []}, `scenes`: []}",
     "/scenes", "unknown key \"scenes\""},
    // Comments are no JSON; a slash alone is malformed JSON as any other character.
    {"LineComment", "{`scene`: [] // the scene\n, `tour`: {`paths`: []}}", "",
     "comments are not allowed in JSON (at line 1, column 14)"},
    {"BlockCommentInAnArray", "{`scene`: [/* none */], `tour`: {`paths`: []}}", "/scene/0",
     "comments are not allowed in JSON"},
    {"CommentFirst", "// a scenario\n{}", "", "comments are not allowed in JSON"},
    {"Slash", "{`scene`: /, `tour`: {`paths`: []}}", "/scene", "malformed JSON"},
};

class FirstFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FirstFault, IsTheOneReported) {
  const FaultCase& c = GetParam();
  const ScenarioError e = ErrorOf(c.json);
  EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
  EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
}

INSTANTIATE_TEST_SUITE_P(Orders, FirstFault, ::testing::ValuesIn(kFirstFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LargeArrays, KeysInAnyOrderReadTheSame) {
  const std::string scene = "`scene`: [{`name`: `bag`, `kind`: `bag`, `children`: [`part`]}]";
  const std::string reps =
      "`reps`: [{`name`: `part`, `kind`: `rep`, `sphere`: {`center`: [1, 0, 0], `radius`: 1}}]";
  const std::string tour = "`tour`: {`paths`: [[`bag`, `part`], null, [`bag`, `part`]]}";
  const std::string actions = "`actions`: [{`at`: 1, `do`: `DestroyRep`, `rep`: `part`}]";
  const ryxtour::Scenario usual = ryxtour::ReadScenarioText(
      Text("{" + scene + ", " + reps + ", " + tour + ", " + actions + "}"), "usual.json");
  const ryxtour::Scenario reversed = ryxtour::ReadScenarioText(
      Text("{" + actions + ", " + tour + ", " + reps + ", " + scene + "}"), "reversed.json");
  for (const ryxtour::Scenario* s : {&usual, &reversed}) {
    ASSERT_EQ(s->reps.size(), 2u);
    EXPECT_EQ(s->OwnName(0), "bag");
    EXPECT_EQ(std::vector<int>(s->Children(0)), (std::vector<int>{1}));
    EXPECT_EQ(ryxtour::RepPointer(*s, 1), "/reps/0");
    EXPECT_EQ(s->scene, (std::vector<int>{0}));
    EXPECT_EQ(s->tours[0].entries, (std::vector<int>{0, -1, 0}));
    EXPECT_EQ(s->tours[0].paths, (std::vector<std::vector<int>>{{0, 1}}));
    ASSERT_EQ(s->actions.size(), 1u);
    EXPECT_EQ(s->actions[0].rep, 1);
  }
}

TEST(LargeArrays, ElementsComeOneByOneAsTheyAreInTheText) {
  const std::string text = Text(
      " \xEF\xBB\xBF{`a`: {`b`: [1, `x,]`, {`c`: [2]}, [], null],"
      " `d`: [3]}, `e\\u0020f`: [\"]\"]}");
  ASSERT_THROW(ryxtour::JsonDocument(text, {"/a/b"}), ScenarioError);  // a BOM only first
  const std::string bom = text.substr(1);
  const ryxtour::JsonDocument document(bom, {"/a/b", "/e f", "/a/d/0"});
  EXPECT_EQ(document.Root(), Json::parse(R"({"a": {"b": [], "d": [3]}, "e f": []})"));
  std::vector<Json> elements;
  const Json& b = document.Root()["a"]["b"];
  document.ForEach(b, "/a/b", [&](std::size_t i, const Json& element) {
    EXPECT_EQ(i, elements.size());
    elements.push_back(element);
  });
  EXPECT_EQ(Json(elements), Json::parse(R"([1, "x,]", {"c": [2]}, [], null])"));
  elements.clear();
  document.ForEach(document.Root()["e f"], "/e f",
                   [&](std::size_t, const Json& element) { elements.push_back(element); });
  EXPECT_EQ(Json(elements), Json::parse(R"(["]"])"));
  int count = 0;  // an array kept in the tree is walked there
  document.ForEach(document.Root()["a"]["d"], "/a/d", [&](std::size_t, const Json&) { ++count; });
  EXPECT_EQ(count, 1);
}

// Only the file text a parser message quotes is shortened, to its part where the parser
// stopped; the words of the message stay whole.
TEST(ParserMessages, KeepTheirWordsAndShortenTheQuotedText) {
  const std::string longString = "{`scene`: [`" + std::string(300, 'x') + "\n`]}";
  const std::string message = ErrorOf(longString).what();
  EXPECT_NE(message.find("must be escaped to \\u000A or \\n; last read: '..."), std::string::npos)
      << message;
  EXPECT_EQ(message.substr(message.size() - 13), "xxxx<U+000A>'") << message;
  EXPECT_LT(message.size(), 250u) << message;

  const std::string longNumber =
      "{`scene`: [], `tour`: {`paths`: []}, `until`: 1" + std::string(400, '0') + "}";
  const std::string overflow = ErrorOf(longNumber).what();
  EXPECT_NE(overflow.find("number overflow parsing '1000"), std::string::npos) << overflow;
  EXPECT_EQ(overflow.substr(overflow.size() - 5), "0...'") << overflow;

  const std::string trailing = ErrorOf("{`scene`: [], `tour`: {`paths`: []}} x").what();
  EXPECT_EQ(trailing.substr(trailing.size() - 21), "expected end of input") << trailing;
}

}  // namespace
