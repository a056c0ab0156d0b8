// Labels of the contact sheet: cut to their cell, keeping the index and the end of
// the path; glyphs drawn inside the image only.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "BitmapFont.h"

namespace {

using ryxtour::render::FitText;
using ryxtour::render::FitTextKeepingEnd;

struct FitCase {
  const char* name;
  const char* text;
  // The limit includes the two dots that mark a cut.
  int maxChars;
  const char* cut;      // FitText
  const char* keepEnd;  // FitTextKeepingEnd
};
void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

// In LongPath, 16 characters hold either the first 14 and two dots, or the index word with its
// space (4), two dots and the last 10. At a width of 2 there is no room for dots, so only the
// start remains.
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
  // Starts above the top edge and runs past the right one, with a two-byte UTF-8 character at the
  // end.
  ryxtour::render::DrawText(image, 6, -3, "W~\xc3\xa9", {255, 255, 255}, 2);
  int lit = 0;
  // Steps by pixel, four bytes each, and looks at red only.
  for (std::size_t i = 0; i < image.rgba.size(); i += 4)
    lit += image.rgba[i] == 255;
  EXPECT_GT(lit, 0);
}

}  // namespace
