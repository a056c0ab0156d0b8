// The step table: patterns, counts, totals and end positions as 32-bit floats, and the
// lookups by position and by focus index.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "RyxRep.h"
#include "TourHarness.h"

namespace {

// Bit pattern equality: the figures are exact single-precision results.
::testing::AssertionResult SameFloat(float expected, float actual) {
  // A bit comparison is stricter than ==: it tells -0.0f from 0.0f, and two NaNs match when their
  // patterns do. One rounding step of difference fails the test.
  if (std::memcmp(&expected, &actual, sizeof(float)) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected << " got " << actual;
}

// Builds a real table in a tour that is never played: no viewer and no clock, just the paths, the
// mode and the two build calls.
class StepTable {
 public:
  // The paths and the mode go in first, because SetStepCountAndTotal and BuildStepTable are not
  // given the mode and can only find it in the tour.
  StepTable(int n, int mode) {
    for (int i = 0; i < n; ++i)
      c_->_paths.Append(new RyxRepPath());
    // The mode arrives as an int so that cases can pass values such as -5, which the cast hands on
    // unchanged.
    c_->_navigationMode = static_cast<RyxOrvPlayController::NavigationMode>(mode);
    c_->SetStepCountAndTotal(n);
    c_->BuildStepTable();
  }
  RyxOrvTour& c() { return *c_; }
  int count() { return c_->_stepCount; }
  float total() { return c_->_totalDuration; }
  const PlayStep& step(int i) { return c_->_steps[i]; }

 private:
  OwnTour c_;
};

struct TotalsCase {
  const char* name;
  int paths;
  int mode;
  int count;
  float total;
  // 0 means the case doesn't check its last end position; no real table ends at 0.
  float lastEnd;
};

// An orbit tour of n paths has 3n + 1 steps and lasts 9.1n + 3 seconds: 2 paths give 7 and 21.2. A
// views tour has 14n + 1 steps and lasts 21n + 2 seconds: 7 paths give 99 and 149. Modes other
// than 1 are expected to give the views pattern. Last end positions miss 1 slightly where rounding
// adds up.
const TotalsCase kTotals[] = {
    {"OrbitOnePath", 1, 1, 4, 12.1000004f, 1.0f},
    {"OrbitTwoPaths", 2, 1, 7, 21.2000008f, 1.0f},
    {"OrbitThreePaths", 3, 1, 10, 30.3000011f, 0.99999988f},
    {"OrbitEightPaths", 8, 1, 25, 75.8000031f, 0.0f},
    {"ViewsOnePath", 1, 0, 15, 23.0f, 0.99999988f},
    {"ViewsSevenPaths", 7, 0, 99, 149.0f, 1.0000012f},
    {"ViewsModeTwoIsViews", 2, 2, 29, 44.0f, 0.0f},
    {"ViewsNegativeMode", 1, -5, 15, 23.0f, 0.99999988f},
};

class StepTableTotals : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(StepTableTotals, CountTotalAndLastEndPosition) {
  const TotalsCase& tc = GetParam();
  StepTable table(tc.paths, tc.mode);
  EXPECT_EQ(table.count(), tc.count);
  EXPECT_TRUE(SameFloat(tc.total, table.total()));
  if (tc.lastEnd != 0.0f) {
    EXPECT_TRUE(SameFloat(tc.lastEnd, table.step(tc.count - 1).endPos));
  }
  // The total is the sum of the durations.
  double sum = 0;
  // Summed in double, so the tolerance only has to cover the single-precision rounding of the
  // durations and of the total.
  for (int i = 0; i < table.count(); ++i)
    sum += table.step(i).duration;
  EXPECT_NEAR(sum, tc.total, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Patterns, StepTableTotals, ::testing::ValuesIn(kTotals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StepTable, OrbitOnePathRecords) {
  StepTable table(1, 1);
  const int kinds[] = {0, 1, 2, 0};
  const float durations[] = {3.0f, 6.0f, 0.1f, 3.0f};
  const float ends[] = {0.2479339f, 0.7438017f, 0.7520661f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(table.step(i).kind, kinds[i]) << i;
    EXPECT_EQ(table.step(i).focusIndex, 0) << i;
    EXPECT_TRUE(SameFloat(durations[i], table.step(i).duration)) << i;
    EXPECT_NEAR(table.step(i).endPos, ends[i], 1e-7) << i;
  }
  // The end positions are the running single-precision sum of duration / total.
  float sum = 0.0f;
  for (int i = 0; i < 4; ++i) {
    // Divide first, then add, one step at a time: 3 / 12.1, then + 6 / 12.1, and so on. Summing
    // the seconds and dividing once could round differently and fail the bit comparison.
    sum = sum + durations[i] / 12.1000004f;
    EXPECT_TRUE(SameFloat(sum, table.step(i).endPos)) << i;
  }
}

TEST(StepTable, OrbitTwoPathsEndPositions) {
  StepTable table(2, 1);
  const float ends[] = {0.1415094f, 0.4245283f, 0.4292453f, 0.5707547f,
                        0.8537736f, 0.8584906f, 1.0f};
  for (int i = 0; i < 7; ++i)
    EXPECT_NEAR(table.step(i).endPos, ends[i], 1e-7) << i;
  // Step 3 opens the second path's group of three; step 6 closes the tour with focus index 0, not
  // 1.
  EXPECT_EQ(table.step(3).focusIndex, 1);
  EXPECT_EQ(table.step(3).path, table.c()._paths[1]);
  EXPECT_EQ(table.step(6).focusIndex, 0);
}

TEST(StepTable, ViewsOnePathRecords) {
  StepTable table(1, 0);
  // Each view v owns two records, a 2 second move at 2v and a 1 second hold at 2v + 1. With a
  // total of 23 the first two end at 2/23 and 3/23.
  for (int v = 0; v < 7; ++v) {
    EXPECT_EQ(table.step(2 * v).kind, 0);
    EXPECT_EQ(table.step(2 * v + 1).kind, 2);
    EXPECT_EQ(table.step(2 * v).focusIndex, v);
    EXPECT_EQ(table.step(2 * v + 1).focusIndex, v);
    EXPECT_TRUE(SameFloat(2.0f, table.step(2 * v).duration));
    EXPECT_TRUE(SameFloat(1.0f, table.step(2 * v + 1).duration));
  }
  EXPECT_EQ(table.step(14).focusIndex, 0);
  EXPECT_TRUE(SameFloat(2.0f, table.step(14).duration));
  EXPECT_NEAR(table.step(0).endPos, 0.08695652f, 5e-8);
  EXPECT_NEAR(table.step(1).endPos, 0.1304348f, 5e-8);
}

TEST(StepTable, ClosingStepCopiesTheFirstRecordsElement) {
  StepTable table(3, 1);
  const PlayStep& first = table.step(0);
  // Three paths of three steps fill records 0 to 8, so the closing one is 9.
  const PlayStep& closing = table.step(9);
  EXPECT_EQ(closing.path, first.path);
  EXPECT_EQ(closing.leafRef, first.leafRef);
  EXPECT_EQ(closing.leafStyle, first.leafStyle);
  EXPECT_EQ(closing.kind, 0);
}

// The lookup gives the first step whose end position is strictly greater than the argument. An end
// position therefore belongs to the next step, a negative value to step 0, and NaN, for which no
// comparison holds, to none.
TEST(StepTable, FindStepByPosition) {
  StepTable table(3, 1);  // last end position 0.99999988
  EXPECT_EQ(table.c().FindStepByPos(0.0f), 0);
  EXPECT_EQ(table.c().FindStepByPos(-0.5f), 0);
  for (int i = 0; i + 1 < table.count(); ++i)
    EXPECT_EQ(table.c().FindStepByPos(table.step(i).endPos), i + 1) << i;
  // 1.0 lies beyond the rounded last end 0.99999988, and that end itself has no following step, so
  // both give -1.
  EXPECT_EQ(table.c().FindStepByPos(1.0f), -1);
  EXPECT_EQ(table.c().FindStepByPos(table.step(9).endPos), -1);
  EXPECT_EQ(table.c().FindStepByPos(std::numeric_limits<float>::quiet_NaN()), -1);
  EXPECT_EQ(table.c().GetStepStartPos(0), 0.0f);
  EXPECT_EQ(table.c().GetStepStartPos(5), table.step(4).endPos);
}

TEST(StepTable, FindStepByFocus) {
  StepTable orbit(8, 1);
  // The first record with the index wins: path 7 starts at 7 * 3 = 21, and focus 0 gives step 0
  // although the closing step has index 0 too.
  EXPECT_EQ(orbit.c().FindStepByFocus(7), 21);
  EXPECT_EQ(orbit.c().FindStepByFocus(0), 0);
  EXPECT_EQ(orbit.c().FindStepByFocus(8), -1);
  StepTable views(3, 0);
  // In a views tour the focus index is the view, 0 to 6, whatever the number of paths. View 4 is
  // found at 2 * 4 = 8, in the first path's group.
  EXPECT_EQ(views.c().FindStepByFocus(7), -1);
  EXPECT_EQ(views.c().FindStepByFocus(4), 8);
}

TEST(StepTable, NoTableFindsNothing) {
  OwnTour c;
  EXPECT_EQ(c->FindStepByPos(0.0f), -1);
  EXPECT_EQ(c->FindStepByFocus(0), -1);
}

}  // namespace
