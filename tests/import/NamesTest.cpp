// Every node and mesh instance gets one printable path: names made printable, unnamed
// nodes named after their meshes or the file, equal names among siblings told apart.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ImportSupport.h"
#include "import/NodeNames.h"

namespace {

using ryxtour::PrintableName;
using ryxtour::UniqueAmongSiblings;

// One raw name and what PrintableName makes of it; raw may hold bytes that are not UTF-8.
struct NameCase {
  const char* name;
  std::string raw;
  const char* printable;
};
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

// Every byte that cannot be kept gives its own question mark: two for the overlong \xC0\xAF, three
// for the surrogate \xED\xA0\x80. " / " joins the levels of a path, so inside a name it loses its
// spaces, or one node would read as two levels.
const NameCase kNameCases[] = {
    {"Plain", "rod", "rod"},
    {"Utf8Kept", "Gel\xC3\xA4nde", "Gel\xC3\xA4nde"},
    {"SeparatorInsideLosesItsSpaces", "a / b", "a/b"},
    {"SlashAloneKept", "a/b", "a/b"},
    {"ControlCharacters", "tab\there\nnew", "tab?here?new"},
    {"NotUtf8", "bad\xFF\xC3", "bad??"},
    {"OverlongUtf8", "\xC0\xAF", "??"},
    {"Surrogate", "\xED\xA0\x80", "???"},
    {"Empty", "", "fallback"},
};

class Printable : public ::testing::TestWithParam<NameCase> {};

TEST_P(Printable, MakesTheNamePrintable) {
  // The fallback is passed in every case, but only the empty name may come out as it.
  EXPECT_EQ(PrintableName(GetParam().raw, "fallback"), GetParam().printable);
}

INSTANTIATE_TEST_SUITE_P(Names, Printable, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts from a reader quote the file: they reach a message escaped, in one line, cut
// at a character boundary; the same escaping quotes names.
struct ReaderTextCase {
  const char* name;
  std::string raw;
  std::string text;    // ReaderText
  std::string quoted;  // QuotedName
};
void PrintTo(const ReaderTextCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kLong(ryxtour::kMaxReaderTextBytes - 1, 'x');

const ReaderTextCase kReaderTextCases[] = {
    {"Plain", "Mesh \"a\" has no faces", "Mesh \"a\" has no faces",
     "\"Mesh \\\"a\\\" has no faces\""},
    {"LinesBecomeOne", "line 1\nline 2\r\n\n  ", "line 1\\nline 2", "\"line 1\\nline 2\\r\\n\\n  \""},
    {"TerminalEscape", "\x1b[31mred", "\\u001b[31mred", "\"\\u001b[31mred\""},
    {"C1Control", "a\xC2\x9B" "31m", "a\\u009b31m", "\"a\\u009b31m\""},
    {"NotUtf8", "bad\xFF\x9B", "bad\\xff\\x9b", "\"bad\\xff\\x9b\""},
    {"Utf8Kept", "Gel\xC3\xA4nde", "Gel\xC3\xA4nde", "\"Gel\xC3\xA4nde\""},
    // Cut before a character that would pass the bound, never inside it or its escape.
    {"CutBeforeAWideCharacter", kLong + "\xE2\x82\xAC", kLong + "...",
     "\"" + kLong + "\xE2\x82\xAC\""},
    {"CutBeforeAnEscape", kLong + "\n", kLong, "\"" + kLong + "\\n\""},
    {"CutBeforeAnEscapeInside", kLong + "\x01z", kLong + "...", "\"" + kLong + "\\u0001z\""},
    {"FitsWhole", kLong + "y", kLong + "y", "\"" + kLong + "y\""},
};

class ReaderTexts : public ::testing::TestWithParam<ReaderTextCase> {};

TEST_P(ReaderTexts, AreEscapedInOneLine) {
  EXPECT_EQ(ryxtour::ReaderText(GetParam().raw), GetParam().text);
  EXPECT_EQ(ryxtour::QuotedName(GetParam().raw), GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(Names, ReaderTexts, ::testing::ValuesIn(kReaderTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct SiblingCase {
  const char* name;
  // Same length and order: unique[i] is the new name of names[i].
  std::vector<std::string> names, unique;
};
void PrintTo(const SiblingCase& c, std::ostream* os) {
  *os << c.name;
}

// With rod, rod, rod#2 the first rod keeps its name; the second would be rod#2, but the file uses
// that name itself, so it takes rod#3. A repeated rod#2 gets its suffix after the whole name,
// rod#2#2, and is not counted on to rod#3.
const SiblingCase kSiblingCases[] = {
    {"AllDifferent", {"a", "b"}, {"a", "b"}},
    {"Repeated", {"rod", "rod", "bolt", "rod"}, {"rod", "rod#2", "bolt", "rod#3"}},
    {"SuffixTakenByTheFile", {"rod", "rod", "rod#2"}, {"rod", "rod#3", "rod#2"}},
    {"SuffixedNameRepeated", {"rod#2", "rod#2", "rod"}, {"rod#2", "rod#2#2", "rod"}},
};

class Siblings : public ::testing::TestWithParam<SiblingCase> {};

TEST_P(Siblings, TellsEqualNamesApartInFileOrder) {
  EXPECT_EQ(UniqueAmongSiblings(GetParam().names), GetParam().unique);
}

INSTANTIATE_TEST_SUITE_P(Names, Siblings, ::testing::ValuesIn(kSiblingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NamesTest, UnnamedNodesTakeTheNameOfTheirMeshes) {
  EXPECT_TRUE(ryxtour::IsUnnamed(""));
  // Only digits between the brackets make it a generated name; "nodes[x]" counts as one the file
  // gave.
  EXPECT_TRUE(ryxtour::IsUnnamed("nodes[12]"));
  EXPECT_FALSE(ryxtour::IsUnnamed("nodes[x]"));
  EXPECT_FALSE(ryxtour::IsUnnamed("nodes_1"));
  // Several meshes that differ only in the number after the dash share the part before it. A
  // single mesh keeps its full name, and when the stems differ the first mesh's full name is
  // taken.
  EXPECT_EQ(ryxtour::NameFromMeshes({"rod-0", "rod-1"}), "rod");
  EXPECT_EQ(ryxtour::NameFromMeshes({"rod-0"}), "rod-0");
  EXPECT_EQ(ryxtour::NameFromMeshes({"rod-0", "pin-1"}), "rod-0");
  EXPECT_EQ(ryxtour::NameFromMeshes({}), "");
}

// engine: two unnamed rods (each one glTF mesh "rod" of one primitive), a named bolt
// twice, an unnamed empty node, and a node named like a suffixed rod.
glb::Model Engine() {
  glb::Model model;
  model.roots = {0};
  model.meshes = {importtest::Triangle("rod"), importtest::Triangle("bolt")};
  // Children 1 to 6 are all siblings. Node 6 brings the name rod#2 with it, so the second unnamed
  // rod, node 2, has to become rod#3 although it comes earlier in the file.
  model.nodes = {glb::MakeNode("engine", {1, 2, 3, 4, 5, 6}),
                 glb::MakeNode("", {}, 0),
                 glb::MakeNode("", {}, 0),
                 glb::MakeNode("bolt", {}, 1),
                 glb::MakeNode("bolt", {}, 1),
                 glb::MakeNode(""),
                 glb::MakeNode("rod#2", {}, 1)};
  return model;
}

TEST(NamesTest, EveryElementHasOnePrintablePath) {
  const ryxtour::ImportedModel model = importtest::Import(Engine());
  std::vector<std::string> paths, instances;
  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    paths.push_back(model.PathOf(static_cast<int>(n)));
    for (const ryxtour::MeshInstance& instance : model.nodes[n].instances)
      instances.push_back(paths.back() + " / " + instance.name);
  }
  // assimp calls the unnamed glTF nodes "nodes[N]"; the empty one keeps that name.
  EXPECT_EQ(paths,
            (std::vector<std::string>{"engine", "engine / rod", "engine / rod#3", "engine / bolt",
                                      "engine / bolt#2", "engine / nodes[5]", "engine / rod#2"}));
  EXPECT_EQ(instances, (std::vector<std::string>{"engine / rod / rod", "engine / rod#3 / rod",
                                                 "engine / bolt / bolt", "engine / bolt#2 / bolt",
                                                 "engine / rod#2 / bolt"}));
}

TEST(NamesTest, AnUnnamedRootIsNamedAfterTheFile) {
  glb::Model model;
  model.roots = {0, 1};  // two roots: assimp adds a root of its own, "ROOT"
  model.meshes = {importtest::Triangle("t")};
  model.nodes = {glb::MakeNode("a", {}, 0), glb::MakeNode("b", {}, 0)};
  const ryxtour::ImportedModel imported = importtest::Import(model);
  EXPECT_EQ(imported.PathOf(0), "test");
  EXPECT_EQ(imported.PathOf(2), "test / b");
}

}  // namespace
