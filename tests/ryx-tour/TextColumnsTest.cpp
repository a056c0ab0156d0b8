// Text in terminal columns: counted per code point, cut at either end without ever
// splitting a code point, and a long path shown by its end.
#include <gtest/gtest.h>

#include <string>

#include "output/TextColumns.h"

namespace {

using namespace ryxtour;

struct CutCase {
  const char* name;
  std::string text;
  int columns;
  // True keeps the last code points and drops the start; false keeps the first ones.
  bool fromEnd;
  std::string cut;
};

// In UTF-8 "é" takes two bytes, so "-é" is two columns but three bytes; the four-byte character
// counts as one column.
const CutCase kCutCases[] = {
    {"ShortEnoughStays", "rod", 3, true, "rod"},
    {"StartKeepsTheFirst", "engine / rod", 6, false, "engine"},
    {"EndKeepsTheLast", "engine / rod", 3, true, "rod"},
    {"EndNeverSplitsACodePoint", "moteur / bielle-é", 2, true, "-é"},
    {"EndOfTwoByteCodePoints", "ééééé", 2, true, "éé"},
    {"EndOfAFourByteCodePoint", "a\xF0\x9F\x94\xA9", 1, true, "\xF0\x9F\x94\xA9"},
    {"StartNeverSplitsACodePoint", "é/ü", 2, false, "é/"},
    {"NoRoomIsEmpty", "rod", 0, true, ""},
    {"NegativeRoomIsEmpty", "rod", -4, false, ""},
    {"EmptyStaysEmpty", "", 5, true, ""},
};

class CutText : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutText, KeepsWholeCodePointsInTheRoomGiven) {
  const CutCase& c = GetParam();
  const std::string cut = Cut(c.text, c.columns, c.fromEnd);
  EXPECT_EQ(cut, c.cut);
  // Negative room is treated as none, hence the floor of 0.
  EXPECT_LE(Columns(cut), std::max(0, c.columns));
}

INSTANTIATE_TEST_SUITE_P(Cases, CutText, ::testing::ValuesIn(kCutCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeepEndCase {
  const char* name;
  std::string text;
  int columns;
  std::string shown;
};

// The dots take three columns. At 11 columns, eight remain for " / rod#2"; at 4, one remains for
// "d". At 3 nothing would be left beside the dots, so the text is cut from its start instead,
// giving "eng".
const KeepEndCase kKeepEndCases[] = {
    {"FitsAsItIs", "engine / rod", 12, "engine / rod"},
    {"LosesItsStart", "engine / crankshaft / rod#2", 11, "... / rod#2"},
    {"DotsAndOneCodePoint", "engine / rod", 4, "...d"},
    {"AccentedEnd", "moteur / bielle-é", 6, "...e-é"},
    {"TooNarrowForDotsCutsPlainly", "engine / rod", 3, "eng"},
};

class KeepEndText : public ::testing::TestWithParam<KeepEndCase> {};

TEST_P(KeepEndText, ShowsThePathsEndInTheRoomGiven) {
  const KeepEndCase& c = GetParam();
  const std::string shown = KeepEnd(c.text, c.columns);
  EXPECT_EQ(shown, c.shown);
  // No floor of 0 is needed, as the widths in this table are 3 or more.
  EXPECT_LE(Columns(shown), c.columns);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepEndText, ::testing::ValuesIn(kKeepEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextColumns, CountsCodePointsNotBytes) {
  EXPECT_EQ(Columns(""), 0);
  EXPECT_EQ(Columns("rod"), 3);
  // Eight code points in nine bytes; the text below has three in six.
  EXPECT_EQ(Columns("bielle-é"), 8);
  EXPECT_EQ(Columns("\xF0\x9F\x94\xA9 x"), 3);
}

}  // namespace
