// The elements of a tour: the parts of the assembly by default, the nodes at a depth,
// or the nodes that patterns name; never a node without geometry.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ImportSupport.h"
#include "import/ModelSelection.h"

namespace {

using ryxtour::ImportedModel;
using ryxtour::ModelSelection;

// site: its own mesh and one child, building, holding car (empty) and house; house
// holds two floors, each of two rooms (meshes), and a named empty node.
glb::Model Site() {
  glb::Model model;
  model.roots = {0};
  // Mesh 0 belongs to site alone and mesh 1 is shared by the four rooms; each node that refers to
  // a mesh counts as holding geometry, shared or not.
  model.meshes = {importtest::Triangle("ground"), importtest::Triangle("room")};
  // Children are given as positions in this same list, so the order of entries matters: house is
  // entry 3, and its {4, 7, 10} are the two floors and attic. A node put in the middle shifts
  // every later index. By depth, site is 0, building 1, house 2, the floors 3 and the rooms 4.
  model.nodes = {glb::MakeNode("site", {1}, 0),  glb::MakeNode("building", {2, 3}),
                 glb::MakeNode("car"),           glb::MakeNode("house", {4, 7, 10}),
                 glb::MakeNode("floor", {5, 6}), glb::MakeNode("kitchen", {}, 1),
                 glb::MakeNode("hall", {}, 1),   glb::MakeNode("floor", {8, 9}),
                 glb::MakeNode("bath", {}, 1),   glb::MakeNode("hall", {}, 1),
                 glb::MakeNode("attic")};
  return model;
}

std::vector<std::string> Paths(const ImportedModel& model, const std::vector<int>& nodes) {
  std::vector<std::string> paths;
  for (int n : nodes)
    paths.push_back(model.PathOf(n));
  return paths;
}

// One selection that must succeed. The patterns and the depth go into the ModelSelection as they
// stand.
struct SelectCase {
  const char* name;
  std::vector<std::string> patterns;
  // -1 where the row asks for no depth; 0 is a real depth, that of the root.
  int depth;
  // Full paths, in the order expected. The second of two siblings with one name gets "#2"; the two
  // halls have different parents and so get none.
  std::vector<std::string> elements;
};
// GoogleTest finds this by the argument's namespace and prints the row's name instead of the bytes
// of the struct.
void PrintTo(const SelectCase& c, std::ostream* os) {
  *os << c.name;
}

const SelectCase kSelectCases[] = {
    // The site's own ground is a part of its own beside the building: a node's own
    // meshes are never lost below its children.
    {"DefaultThePartsOfTheAssembly", {}, -1, {"site / site", "site / building"}},
    {"DepthInFileOrder",
     {},
     4,
     {"site / building / house / floor / kitchen", "site / building / house / floor / hall",
      "site / building / house / floor#2 / bath", "site / building / house / floor#2 / hall"}},
    {"DepthOfTheRoot", {}, 0, {"site"}},
    {"ExactNameNamesEveryNodeOfThatName",
     {"hall"},
     -1,
     {"site / building / house / floor / hall", "site / building / house / floor#2 / hall"}},
    {"SuffixedName", {"floor#2"}, -1, {"site / building / house / floor#2"}},
    {"GlobOnTheName",
     {"[bk]*"},
     -1,
     {"site / building", "site / building / house / floor / kitchen",
      "site / building / house / floor#2 / bath"}},
    {"GlobOnThePathSpansSeparators",
     {"*floor#2 / *"},
     -1,
     {"site / building / house / floor#2 / bath", "site / building / house / floor#2 / hall"}},
    {"ExactPath", {"site / building / house"}, -1, {"site / building / house"}},
    {"PatternsInTheirOrderEachNodeOnce",
     {"bath", "*kitchen", "bath", "floor*"},
     -1,
     {"site / building / house / floor#2 / bath", "site / building / house / floor / kitchen",
      "site / building / house / floor", "site / building / house / floor#2"}},
    // car and attic hold no geometry.
    {"NodesWithoutGeometryLeftOut",
     {"*a*"},
     -1,
     {"site / building / house / floor / hall", "site / building / house / floor#2 / bath",
      "site / building / house / floor#2 / hall"}},
};

// Holds no state; it ties the tests to the row type, so that selections and refusals each have a
// table of their own.
class Selection : public ::testing::TestWithParam<SelectCase> {};

TEST_P(Selection, ChoosesTheElements) {
  const SelectCase& c = GetParam();
  const ImportedModel model = importtest::Import(Site());
  ModelSelection selection;
  selection.patterns = c.patterns;
  selection.depth = c.depth;
  EXPECT_EQ(Paths(model, ryxtour::SelectElements(model, selection)), c.elements);
}

// Without the ground, the parts are found down the single children with geometry, to
// the first node with two or more.
TEST(SelectionTest, TheDefaultGoesDownSingleChildrenToTheFirstWithTwoParts) {
  glb::Model site = Site();
  site.nodes[0] = glb::MakeNode("site", {1});
  const ImportedModel model = importtest::Import(site);
  EXPECT_EQ(Paths(model, ryxtour::DefaultElements(model)),
            (std::vector<std::string>{"site / building / house / floor",
                                      "site / building / house / floor#2"}));
}

// The row's name becomes part of the test's name, so it must be unique in its table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Elements, Selection, ::testing::ValuesIn(kSelectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One selection that must be refused, with the kind of error and its whole message.
struct RefusalCase {
  const char* name;
  std::vector<std::string> patterns;
  int depth;
  int pattern;  // the index SelectionError gives; -1: a ModelError
  const char* message;
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

const RefusalCase kRefusalCases[] = {
    {"NamesNoNode",
     {"hall", "garage"},
     -1,
     1,
     "\"garage\" names no node (`ryx-tour list MODEL` shows the names and paths)"},
    // A slip of the keyboard: the nearest names by edit distance, each once.
    {"NearestNamesSuggested",
     {"hal"},
     -1,
     0,
     "\"hal\" names no node; the nearest: \"hall\" (`ryx-tour list MODEL` shows the names and "
     "paths)"},
    {"NearestNamesWithoutCase",
     {"FLOR"},
     -1,
     0,
     "\"FLOR\" names no node; the nearest: \"floor\" (`ryx-tour list MODEL` shows the names "
     "and paths)"},
    {"PatternWithANewlineKeepsToOneLine",
     {"a\nb"},
     -1,
     0,
     "\"a\\nb\" names no node (`ryx-tour list MODEL` shows the names and paths)"},
    {"QuotesBackslashesAndControlsEscaped",
     {"q\"\\\t\x01\x7f"},
     -1,
     0,
     "\"q\\\"\\\\\\t\\u0001\\u007f\" names no node (`ryx-tour list MODEL` shows the names and "
     "paths)"},
    {"NamesOnlyEmptyNodes",
     {"attic"},
     -1,
     0,
     "\"attic\" names only nodes that hold no geometry, which a tour cannot frame"},
    {"DepthBeyondTheGeometry",
     {},
     5,
     -1,
     "no node at depth 5 holds geometry (the deepest that does is at depth 4)"},
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, SaysWhatThereIs) {
  const RefusalCase& c = GetParam();
  const ImportedModel model = importtest::Import(Site());
  ModelSelection selection;
  selection.patterns = c.patterns;
  selection.depth = c.depth;
  try {
    ryxtour::SelectElements(model, selection);
    // Reached when nothing was thrown: a selection that comes back fails the test, whatever it
    // holds.
    FAIL() << "chose elements";
  } catch (const ryxtour::SelectionError& e) {
    EXPECT_EQ(e.Pattern(), c.pattern);
    EXPECT_STREQ(e.what(), c.message);
  } catch (const ryxtour::ModelError& e) {
    // A refusal that blames no pattern ends here, so a row that expects a pattern index fails even
    // if the message is right.
    EXPECT_EQ(c.pattern, -1);
    EXPECT_STREQ(e.what(), c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(Elements, Refusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The walk down single children never meets a node with two or more here, and must end at the last
// node with geometry instead of giving nothing.
TEST(SelectionTest, AModelOfOnePartToursThatPart) {
  glb::Model file;
  file.roots = {0};
  file.meshes = {importtest::Triangle("box")};
  file.nodes = {glb::MakeNode("file", {1}), glb::MakeNode("box", {}, 0)};
  const ImportedModel model = importtest::Import(file);
  EXPECT_EQ(Paths(model, ryxtour::DefaultElements(model)),
            (std::vector<std::string>{"file / box"}));
}

}  // namespace
