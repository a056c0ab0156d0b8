// Elapsed-time counters on the main application's virtual clock.
#include <gtest/gtest.h>

#include "RyxApplication.h"
#include "RyxHostDiagnostics.h"

namespace {
// Reads elapsed-time counters against a clock the tests move themselves, so results are exact and
// no real time passes. A counter is obtained by resetting handle -1, read after the application
// has run or its clock has been advanced, and then released. Readings depend on a main application
// being installed, though the counters themselves survive its absence.
struct CounterCase {
  const char* name;
  double runMs;      // RunFor before reading
  double advanceMs;  // then AdvanceClock
  unsigned int ms;   // expected reading
};
// The late tick reads 34 + 16 = 50. The last row advances by 2^32 + 5 milliseconds, which leaves 5
// in a 32-bit unsigned reading.
const CounterCase kCounterCases[] = {
    {"OneTick", 34, 0, 34},
    {"SeveralSeconds", 1033, 0, 1033},
    {"FractionOfAMillisecondIsDropped", 34.9, 0, 34},
    {"LateTickCounts", 34, 16, 50},
    {"WrapsAt32Bits", 0, 4294967296.0 + 5, 5},
};

class CounterReadingTest : public ::testing::TestWithParam<CounterCase> {};

TEST_P(CounterReadingTest, ReadsWholeMillisecondsOfTheClock) {
  RyxApplication app;
  app.RunFor(7);  // a counter starts at the time it is reset, not at 0
  const int handle = RyxResetTimes(-1);
  ASSERT_GE(handle, 0);
  app.RunFor(GetParam().runMs);
  app.AdvanceClock(GetParam().advanceMs);
  // 99 is no row's expected result, so an output left unwritten fails the checks.
  unsigned int first = 99, ms = 99;
  EXPECT_EQ(RyxGetTimes(handle, &first, &ms), 0);
  EXPECT_EQ(ms, GetParam().ms);
  // The first output is whole seconds: 1033 ms gives 1, and 34 ms gives 0.
  EXPECT_EQ(first, GetParam().ms / 1000u);
  RyxReleaseTimes(handle);
}

INSTANTIATE_TEST_SUITE_P(Counters, CounterReadingTest, ::testing::ValuesIn(kCounterCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CounterTest, ResetRestartsAndReleasedOrUnknownHandlesFail) {
  const long before = RyxGetLiveCounts().counters;
  RyxApplication app;
  const int handle = RyxResetTimes(-1);
  const int other = RyxResetTimes(-1);
  EXPECT_NE(handle, other);
  EXPECT_EQ(RyxGetLiveCounts().counters, before + 2);
  app.RunFor(100);
  EXPECT_EQ(RyxResetTimes(handle), handle);
  app.RunFor(5);
  unsigned int ms = 0;
  EXPECT_EQ(RyxGetTimes(handle, nullptr, &ms), 0);
  EXPECT_EQ(ms, 5u);

  RyxReleaseTimes(handle);
  RyxReleaseTimes(handle);  // ignored
  unsigned int untouched = 77;
  EXPECT_NE(RyxGetTimes(handle, &untouched, &untouched), 0);
  EXPECT_NE(RyxGetTimes(-1, &untouched, &untouched), 0);
  EXPECT_NE(RyxGetTimes(other + 1000, &untouched, &untouched), 0);
  EXPECT_EQ(untouched, 77u);
  EXPECT_EQ(RyxResetTimes(handle), -1);
  const int third = RyxResetTimes(-1);
  EXPECT_GT(third, other);  // handles are not reused
  RyxReleaseTimes(third);

  RyxApplication::SetMainApplication(nullptr);
  EXPECT_NE(RyxGetTimes(other, nullptr, &untouched), 0);
  EXPECT_EQ(RyxResetTimes(-1), -1);
  RyxApplication::SetMainApplication(&app);
  EXPECT_EQ(RyxGetTimes(other, nullptr, nullptr), 0);
  RyxReleaseTimes(other);
  EXPECT_EQ(RyxGetLiveCounts().counters, before);
}

// A counter reads the clock of the main application of the moment: one made after the
// application it was started on went, or one installed in its place.
TEST(CounterTest, ReadsTheClockOfTheMainApplicationOfTheMoment) {
  int handle = -1;
  unsigned int ms = 0;
  {
    RyxApplication first;
    first.RunFor(100);
    handle = RyxResetTimes(-1);
    first.RunFor(40);
    ASSERT_EQ(RyxGetTimes(handle, nullptr, &ms), 0);
    EXPECT_EQ(ms, 40u);
  }
  // No main application, then one whose clock starts at 0.
  EXPECT_NE(RyxGetTimes(handle, nullptr, &ms), 0);
  RyxApplication second;
  second.RunFor(130);
  ASSERT_EQ(RyxGetTimes(handle, nullptr, &ms), 0);
  EXPECT_EQ(ms, 30u);
  RyxApplication third;
  third.RunFor(250);
  RyxApplication::SetMainApplication(&third);
  ASSERT_EQ(RyxGetTimes(handle, nullptr, &ms), 0);
  EXPECT_EQ(ms, 150u);
  RyxApplication::SetMainApplication(&second);
  ASSERT_EQ(RyxGetTimes(handle, nullptr, &ms), 0);
  EXPECT_EQ(ms, 30u);
  RyxReleaseTimes(handle);
}
}  // namespace
