// Labels of the contact sheet: the names that tell elements apart, cut to their cell
// keeping the index and the end of the path; glyphs drawn inside the image only.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "render/BitmapFont.h"
#include "output/PictureOutput.h"

namespace {

using ryxtour::render::FitText;
using ryxtour::render::FitTextKeepingEnd;

struct FitCase {
  const char* name;
  const char* text;
  // Counts the whole label, with the index word and the two dots of a cut included.
  int maxChars;
  const char* cut;      // FitText
  const char* keepEnd;  // FitTextKeepingEnd
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of FitCase;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

// In LongPath both cuts fill 16 characters: FitText keeps the first 14 and adds "..", while
// FitTextKeepingEnd keeps "#12 " (4), adds ".." (2) and ends with the last 10, "lock / rod". The
// first case fits its 8 exactly and stays whole; at 2 there is no room for dots, and the bare
// start is left.
const FitCase kFitCases[] = {
    {"FitsAsItIs", "#1 a / b", 8, "#1 a / b", "#1 a / b"},
    {"LongPath", "#12 engine / block / rod", 16, "#12 engine / b..", "#12 ..lock / rod"},
    {"NoIndexWord", "engineblockrod", 8, "engine..", "..ockrod"},
    {"TooNarrowForAnything", "#1 abc", 2, "#1", "#1"},
};

class FitLabel : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitLabel, CutToTheCell) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitText(c.text, c.maxChars), c.cut);
  EXPECT_EQ(FitTextKeepingEnd(c.text, c.maxChars), c.keepEnd);
  EXPECT_LE(static_cast<int>(FitTextKeepingEnd(c.text, c.maxChars).size()), c.maxChars);
}

INSTANTIATE_TEST_SUITE_P(Labels, FitLabel, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BitmapFont, DrawsInsideTheImageOnly) {
  ryxtour::render::Image image(10, 8);
  // At scale 2 the text begins above the top edge and runs past the right one of a 10 by 8 image,
  // and it ends in two bytes outside ASCII. Part of the first letter still falls inside, which is
  // what the count below looks for.
  ryxtour::render::DrawText(image, 6, -3, "W~\xc3\xa9", {255, 255, 255}, 2);
  int lit = 0;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4)
    lit += image.rgba[i] == 255;
  EXPECT_GT(lit, 0);
}

}  // namespace

namespace {

struct ShortNameCase {
  const char* name;
  std::vector<std::vector<std::string>> paths;
  // One label for each path, in the same order.
  std::vector<std::string> expected;
};
void PrintTo(const ShortNameCase& c, std::ostream* os) {
  *os << c.name;
}
// A name counts as made up only when it is exactly "nodes[", digits and "]"; "nodes[x]" and
// "nodes[2]b" are real. Made-up names are skipped as ancestors: "nodes[13]" under "nodes[0]" under
// "engine" becomes "engine / nodes[13]". Distinct real names stand alone, like "nut", and equal
// ones take an ancestor, like "left / wheel". Where whole paths are equal, the labels stay equal
// too.
const ShortNameCase kShortNameCases[] = {
    {"OwnNamesWhenDistinct",
     {{"engine", "nodes[0]", "body"}, {"engine", "nodes[0]", "body#2"}},
     {"body", "body#2"}},
    {"MadeUpNameAfterTheNearestRealAncestor",
     {{"engine", "nodes[0]", "nodes[13]"}, {"engine", "nodes[0]", "crank", "nodes[2]"}},
     {"engine / nodes[13]", "crank / nodes[2]"}},
    {"EqualNamesTakeRealAncestorsOnly",
     {{"car", "nodes[1]", "left", "wheel"}, {"car", "nodes[1]", "right", "wheel"},
      {"car", "nodes[1]", "right", "axle", "nut"}},
     {"left / wheel", "right / wheel", "nut"}},
    {"EqualNamesAllTheWayUp", {{"a", "b"}, {"a", "b"}}, {"a / b", "a / b"}},
    {"NoRealNameAnywhere", {{"nodes[0]", "nodes[1]"}}, {"nodes[1]"}},
    {"LooksMadeUpButIsNot", {{"top", "nodes[x]"}, {"top", "nodes[2]b"}}, {"nodes[x]", "nodes[2]b"}},
};

class ShortName : public ::testing::TestWithParam<ShortNameCase> {};

TEST_P(ShortName, TellsElementsApart) {
  // All paths go in together, because how much of a path a label needs depends on the others.
  EXPECT_EQ(ryxtour::ShortNames(GetParam().paths), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Labels, ShortName, ::testing::ValuesIn(kShortNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// Names such as "rod_l1" and "Il" read: 'l', '1' and 'I' differ in more than one pixel
// column, and so do 'O' and '0'.
TEST(BitmapFont, LookAlikeCharactersDiffer) {
  // The image is exactly one glyph cell, so the columns of two glyphs can be compared directly.
  const auto glyph = [](char c) {
    ryxtour::render::Image image(ryxtour::render::kGlyphWidth, ryxtour::render::kGlyphHeight);
    ryxtour::render::DrawText(image, 0, 0, std::string(1, c), {255, 255, 255});
    return image;
  };
  const char pairs[][2] = {{'l', '1'}, {'l', 'I'}, {'1', 'I'}, {'O', '0'}};
  for (const auto& p : pairs) {
    const auto a = glyph(p[0]), b = glyph(p[1]);
    int columns = 0;
    for (int x = 0; x < a.width; ++x) {
      bool differs = false;
      for (int y = 0; y < a.height; ++y)
        differs = differs || a.Rgb(x, y)[0] != b.Rgb(x, y)[0];
      // Adds 1 for a column in which at least one row differs. Red alone is compared, as the text
      // is drawn in white.
      columns += differs;
    }
    EXPECT_GE(columns, 2) << p[0] << " and " << p[1];
  }
}
