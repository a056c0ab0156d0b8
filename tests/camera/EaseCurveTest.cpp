// The ease curve every eased camera value follows, called directly, and its form for
// many values at one time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "CameraExpect.h"
#include "camera/CameraMaths.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One value of the curve, exact as a 32-bit float.
struct EaseFigure {
  const char* name;
  float t, duration, a, b;
  float expected;
};
void PrintTo(const EaseFigure& figure, std::ostream* os) {
  *os << figure.name;
}

// 0.4061262 and 0.9683042 of the way at half and nine tenths of the time. The
// single-precision sine and power land the second on 0.96830416, which reads 0.9683042
// to seven digits; the float nearest 0.9683042 is the next one up.
const EaseFigure kEaseFigures[] = {
    {"HalfOfTwoSeconds", 1.0f, 2.0f, 0.0f, 1.0f, 0.4061262f},
    {"HalfOfThreeSeconds", 1.5f, 3.0f, 0.0f, 1.0f, 0.4061262f},
    {"NineTenthsOfTwoSeconds", 0.9f * 2.0f, 2.0f, 0.0f, 1.0f, 0.96830416f},
    {"NineTenthsOfThreeSeconds", 0.9f * 3.0f, 3.0f, 0.0f, 1.0f, 0.96830416f},
    // Other ends: the share times the difference, plus the start, in float.
    {"HalfWayDown", 1.5f, 3.0f, 2.0f, -6.0f, 0.4061262f * (-6.0f - 2.0f) + 2.0f},
    // Time 0 is exactly on the first value.
    {"StartOfUnit", 0.0f, 3.0f, 0.0f, 1.0f, 0.0f},
    {"StartOfTwoToTen", 0.0f, 3.0f, 2.0f, 10.0f, 2.0f},
    {"StartOfMixedSigns", 0.0f, 3.0f, -3.5f, 7.25f, -3.5f},
    {"StartOfLargeDown", 0.0f, 3.0f, 1e6f, -1e6f, 1e6f},
    // Equal ends give that value and compute nothing: not even a zero duration or a
    // NaN time disturbs it.
    {"EqualEnds", 1.0f, 3.0f, 5.0f, 5.0f, 5.0f},
    {"EqualEndsWithoutDuration", 1.0f, 0.0f, 5.0f, 5.0f, 5.0f},
    {"EqualEndsAtNaNTime", kNaN, 3.0f, -2.0f, -2.0f, -2.0f},
    // A duration that is not positive leaves no time to ease over: the end value,
    // whatever the time.
    {"ZeroDurationAtStart", 0.0f, 0.0f, 2.0f, -6.0f, -6.0f},
    {"ZeroDurationLater", 1.0f, 0.0f, 2.0f, -6.0f, -6.0f},
    {"ZeroDurationBefore", -1.0f, 0.0f, 2.0f, -6.0f, -6.0f},
    {"NegativeZeroDurationAtStart", 0.0f, -0.0f, 2.0f, -6.0f, -6.0f},
    {"NegativeZeroDurationLater", 1.0f, -0.0f, 2.0f, -6.0f, -6.0f},
    {"NegativeZeroDurationBefore", -1.0f, -0.0f, 2.0f, -6.0f, -6.0f},
    {"NegativeDurationAtStart", 0.0f, -3.0f, 2.0f, -6.0f, -6.0f},
    {"NegativeDurationLater", 1.0f, -3.0f, 2.0f, -6.0f, -6.0f},
    {"NegativeDurationBefore", -1.0f, -3.0f, 2.0f, -6.0f, -6.0f},
    {"NaNDurationAtStart", 0.0f, kNaN, 2.0f, -6.0f, -6.0f},
    {"NaNDurationLater", 1.0f, kNaN, 2.0f, -6.0f, -6.0f},
    {"NaNDurationBefore", -1.0f, kNaN, 2.0f, -6.0f, -6.0f},
};

bool SameBits(float x, float y) {
  return std::memcmp(&x, &y, sizeof(float)) == 0;
}

class EaseCurveFigures : public ::testing::TestWithParam<EaseFigure> {};

TEST_P(EaseCurveFigures, GivesTheExactFigure) {
  const EaseFigure& f = GetParam();
  EXPECT_EQ(EaseCurve(f.t, f.duration, f.a, f.b), f.expected);
}

TEST_P(EaseCurveFigures, EaseAtTimeGivesTheSameFigureAmongOtherEnds) {
  // The share is computed once, on the first ends that differ, and serves the rest.
  const EaseFigure& f = GetParam();
  EaseAtTime ease(f.t, f.duration);
  EXPECT_EQ(ease(7.0f, 7.0f), 7.0f);
  EXPECT_TRUE(SameBits(ease(-1.0f, 3.0f), EaseCurve(f.t, f.duration, -1.0f, 3.0f)));
  EXPECT_TRUE(SameBits(ease(f.a, f.b), f.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, EaseCurveFigures, ::testing::ValuesIn(kEaseFigures),
                         [](const auto& info) { return std::string(info.param.name); });

// Ends and durations for the properties of the curve over a whole step.
struct EaseSpan {
  const char* name;
  float duration, a, b;
};
void PrintTo(const EaseSpan& span, std::ostream* os) {
  *os << span.name;
}
const EaseSpan kEaseSpans[] = {
    {"UnitOverThree", 3.0f, 0.0f, 1.0f},       {"DownOverThree", 3.0f, 10.0f, -4.0f},
    {"TwoToTenOverThree", 3.0f, 2.0f, 10.0f},  {"MixedSignsOverThree", 3.0f, -3.5f, 7.25f},
    {"LargeDownOverThree", 3.0f, 1e6f, -1e6f}, {"UnitOverATenth", 0.1f, 0.0f, 1.0f},
    {"MixedSignsOverTwo", 2.0f, -3.5f, 7.25f}, {"DownOverSix", 6.0f, 10.0f, -4.0f},
};

class EaseCurveSpans : public ::testing::TestWithParam<EaseSpan> {};

TEST_P(EaseCurveSpans, NeverTurnsBackAndStaysBetweenItsEnds) {
  const EaseSpan& span = GetParam();
  const int samples = 3000;
  const float low = std::fmin(span.a, span.b);
  const float high = std::fmax(span.a, span.b);
  const float sense = span.b > span.a ? 1.0f : -1.0f;
  float previous = span.a;
  for (int i = 0; i <= samples; ++i) {
    const float t = span.duration * static_cast<float>(i) / samples;
    const float value = EaseCurve(t, span.duration, span.a, span.b);
    ASSERT_GE(value, low) << "t = " << t;
    ASSERT_LE(value, high) << "t = " << t;
    ASSERT_GE(sense * (value - previous), 0.0f) << "t = " << t;
    previous = value;
  }
}

TEST_P(EaseCurveSpans, EndsOnItsLastValueAtItsDuration) {
  const EaseSpan& span = GetParam();
  EXPECT_FLOAT_EQ(EaseCurve(span.duration, span.duration, span.a, span.b), span.b);
}

TEST_P(EaseCurveSpans, EaseAtTimeIsTheCurveBitForBitAtEveryTime) {
  const EaseSpan& span = GetParam();
  const int samples = 300;
  for (int i = 0; i <= samples; ++i) {
    const float t = span.duration * static_cast<float>(i) / samples;
    EaseAtTime ease(t, span.duration);
    ASSERT_TRUE(SameBits(ease(span.a, span.b), EaseCurve(t, span.duration, span.a, span.b)))
        << "t = " << t;
    ASSERT_TRUE(SameBits(ease(span.b, span.a), EaseCurve(t, span.duration, span.b, span.a)))
        << "t = " << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EaseCurveSpans, ::testing::ValuesIn(kEaseSpans),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
