// The ease curve every eased camera value follows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CameraExpect.h"

namespace {

TEST(EaseCurve, CoversItsFixedSharesAtHalfAndNinetyPercentOfTheTime) {
  OwnController c;
  // 0.4061262 and 0.9683042 of the way. The single-precision sine and power land the
  // second on 0.96830416, which reads 0.9683042 to seven digits; the float nearest
  // 0.9683042 is the next one up.
  for (float duration : {2.0f, 3.0f}) {
    SCOPED_TRACE(duration);
    EXPECT_EQ(Probe::Interpolate(*c, duration / 2, duration, 0.0f, 1.0f), 0.4061262f);
    EXPECT_EQ(Probe::Interpolate(*c, 0.9f * duration, duration, 0.0f, 1.0f), 0.96830416f);
  }
  // Other ends: the share times the difference, plus the start, in float.
  EXPECT_EQ(Probe::Interpolate(*c, 1.5f, 3.0f, 2.0f, -6.0f), 0.4061262f * (-6.0f - 2.0f) + 2.0f);
}

TEST(EaseCurve, StartsExactlyOnItsFirstValueAndEndsOnItsLast) {
  OwnController c;
  const float ends[][2] = {{0.0f, 1.0f}, {2.0f, 10.0f}, {-3.5f, 7.25f}, {1e6f, -1e6f}};
  for (const auto& end : ends) {
    EXPECT_EQ(Probe::Interpolate(*c, 0.0f, 3.0f, end[0], end[1]), end[0]);
    EXPECT_FLOAT_EQ(Probe::Interpolate(*c, 3.0f, 3.0f, end[0], end[1]), end[1]);
  }
}

TEST(EaseCurve, EqualEndsGiveThatValueWhateverTheTime) {
  OwnController c;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(Probe::Interpolate(*c, 1.0f, 3.0f, 5.0f, 5.0f), 5.0f);
  // Nothing is computed, so not even a zero duration or a NaN time disturbs it.
  EXPECT_EQ(Probe::Interpolate(*c, 1.0f, 0.0f, 5.0f, 5.0f), 5.0f);
  EXPECT_EQ(Probe::Interpolate(*c, nan, 3.0f, -2.0f, -2.0f), -2.0f);
}

TEST(EaseCurve, DurationThatIsNotPositiveGivesTheEndValueWhateverTheTime) {
  OwnController c;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float duration : {0.0f, -0.0f, -3.0f, nan}) {
    SCOPED_TRACE(duration);
    for (float t : {0.0f, 1.0f, -1.0f})
      EXPECT_EQ(Probe::Interpolate(*c, t, duration, 2.0f, -6.0f), -6.0f) << "t = " << t;
  }
}

TEST(EaseCurve, NeverTurnsBackAndStaysBetweenItsEnds) {
  OwnController c;
  const float duration = 3.0f;
  const int samples = 3000;
  const float ends[][2] = {{0.0f, 1.0f}, {10.0f, -4.0f}};
  for (const auto& end : ends) {
    const float low = std::fmin(end[0], end[1]);
    const float high = std::fmax(end[0], end[1]);
    const float sense = end[1] > end[0] ? 1.0f : -1.0f;
    float previous = end[0];
    for (int i = 0; i <= samples; ++i) {
      const float t = duration * static_cast<float>(i) / samples;
      const float value = Probe::Interpolate(*c, t, duration, end[0], end[1]);
      ASSERT_GE(value, low) << "t = " << t;
      ASSERT_LE(value, high) << "t = " << t;
      ASSERT_GE(sense * (value - previous), 0.0f) << "t = " << t;
      previous = value;
    }
  }
}

}  // namespace
