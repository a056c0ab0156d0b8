// Host maths the camera code relies on: angles, parallelism, rotations, directions.
#include <gtest/gtest.h>

#include <cmath>

#include "RyxApplication.h"
#include "RyxMath.h"

namespace {
// Checks angles, parallelism, rotations and unit directions against values worked out by hand.
// Exact comparisons are used where the result must be exact, and narrow tolerances where rounding
// is expected.
TEST(MathAngleTest, AngleToIsAccurateNearZeroAndPi) {
  const RyxMathVector x(1, 0, 0);
  EXPECT_DOUBLE_EQ(x.AngleTo(RyxMathVector(0, 5, 0)), RyxPIBY2);
  // The cosine of so small an angle rounds to 1 in double precision, so an arc cosine would return
  // 0 here.
  EXPECT_NEAR(x.AngleTo(RyxMathVector(1, 1e-9, 0)), 1e-9, 1e-18);
  EXPECT_NEAR(x.AngleTo(RyxMathVector(-1, 1e-9, 0)), RyxPI - 1e-9, 1e-15);
  EXPECT_EQ(x.AngleTo(RyxMathVector(-3, 0, 0)), RyxPI);
  // A null vector has no direction; its angle is defined as 0, which agrees with it counting as
  // parallel below.
  EXPECT_EQ(x.AngleTo(RyxMathVector()), 0);
}

TEST(MathAngleTest, ParallelWithinTheToleranceInEitherSense) {
  const double tol = RyxGetDefaultTolerance()->GetAngleTolerance();
  ASSERT_GT(tol, 0);
  const RyxMathVector z(0, 0, 2);
  EXPECT_TRUE(z.IsParallel(RyxMathVector(0, 0, -1)));
  EXPECT_TRUE(z.IsParallel(RyxMathVector(tol / 2, 0, 1)));
  EXPECT_FALSE(z.IsParallel(RyxMathVector(tol * 4, 0, 1)));
  EXPECT_TRUE(z.IsParallel(RyxMathVector()));
  // IsParallel needs the tolerance too, but its own use must not raise the count of fetches.
  const int fetched = RyxDefaultToleranceFetchCount();
  z.IsParallel(RyxMathVector(1, 0, 0));  // not a fetch of the caller's
  EXPECT_EQ(RyxDefaultToleranceFetchCount(), fetched);
}

TEST(MathRotationTest, PositiveAngleTurnsCounterclockwiseAboutTheLine) {
  const RyxMathLine axis(RyxMathPoint(1, 1, 0), RyxMathVector(0, 0, 5));
  const RyxMathTransformation quarter(RyxPIBY2, axis);
  // The point is (1, 0) from the pivot; a quarter turn makes that (0, 1), giving (1, 2) with z
  // unchanged.
  const RyxMathPoint p = quarter * RyxMathPoint(2, 1, 3);  // about the pivot (1, 1)
  EXPECT_NEAR(p.x, 1, 1e-12);
  EXPECT_NEAR(p.y, 2, 1e-12);
  EXPECT_NEAR(p.z, 3, 1e-12);
  const RyxMathVector v = RyxMathTransformation(axis, RyxPIBY2) * RyxMathVector(1, 0, 0);
  EXPECT_NEAR(v.x, 0, 1e-12);  // the vector alone: the pivot plays no part
  EXPECT_NEAR(v.y, 1, 1e-12);
}

TEST(MathDirectionTest, FromAVectorIsUnitAndFromComponentsAsGiven) {
  const RyxMathDirection d(RyxMathVector(0, 3, 4));
  EXPECT_DOUBLE_EQ(d.y, 0.6);
  const RyxMathDirection null{RyxMathVector()};
  // A null vector cannot be normalised, so the x axis stands in.
  EXPECT_EQ(null.x, 1);
  const RyxMathDirectionf f(RyxMathVectorf(0, 0, -2));
  EXPECT_EQ(f.z, -1);
  const RyxMathDirectionf given(0, 0, -2);
  EXPECT_EQ(given.z, -2);
  const RyxMathVectorf a(1, 2, 3), b(4, 5, 6);
  // 1*4 + 2*5 + 3*6 = 32.
  EXPECT_EQ(a * b, 32);
  const RyxMathVectorf c = a ^ b;
  // 2*6 - 3*5 = -3, and likewise 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
  EXPECT_EQ(c.x, -3);
  EXPECT_EQ(c.y, 6);
  EXPECT_EQ(c.z, -3);
}
}  // namespace
