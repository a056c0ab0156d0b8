// Frames of the camera animation on the viewer's main viewpoint: the eased tween, the
// orbit, and what each frame writes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "CameraExpect.h"
#include "RyxApplication.h"
#include "RyxVizViewer.h"

namespace {

// A camera looking from `origin` at `target`, perspective with `angle` or, when
// `zoom` is given (> 0), parallel with that zoom.
Ryx3DViewpoint Camera(RyxMathPointf origin, RyxMathPointf target, RyxMathVectorf up,
                      float angle = 0.5f, float zoom = 0.0f) {
  Ryx3DViewpoint vp;
  PlaceCamera(vp, origin, target, up);
  vp.SetProjectionType(zoom > 0 ? RyxParallelProjection : RyxPerspectiveProjection);
  if (zoom > 0) vp.SetZoom(zoom);
  vp.SetAngle(angle);
  return vp;
}

class ViewpointTween : public ::testing::Test {
 protected:
  void SetUp() override {
    c->_viewer = &viewer;
    // The position report after each frame divides by the tour's length.
    c->_totalDuration = 10.0f;
  }

  Ryx3DViewpoint& Main() { return viewer.GetMain3DViewpoint(); }
  RyxMathDirectionf MainUp() { return Main().GetUpDirection(); }

  RyxVizViewer viewer{800.0f, 600.0f};
  OwnTour c;
  const Ryx3DViewpoint side = Camera({-20, 0, 0}, {0, 0, 0}, {0, 0, 1});
  const Ryx3DViewpoint front = Camera({0, -20, 0}, {0, 0, 0}, {0, 0, 1}, 0.75f);
};

TEST_F(ViewpointTween, FramePastTheDurationDrawsTheEndStateAndStopsTheClockThere) {
  c->AnimateViewpoint(side, front, 3.0f, 0.0f);
  c->UpdateViewpoint(3.0f);
  EXPECT_EQ(c->_stepElapsed, 3.0f);
  EXPECT_TRUE(SameCamera(Main(), front));

  c->UpdateViewpoint(7.5f);
  EXPECT_EQ(c->_stepElapsed, c->_stepDuration);
  EXPECT_TRUE(SameCamera(Main(), front));
}

TEST_F(ViewpointTween, HoldReappliesTheSameCameraOnEveryFrame) {
  Ryx3DViewpoint hold = Camera({0, -20, 0}, {0, 0, 0}, {0, 0, 1}, 0.5f, 7.0f);
  hold.SetProjectionDirectionAs(RyxMathDirectionf(0, 0, -1));
  // A parallel camera carries its zoom only; the main viewpoint's angle is its own.
  float angle = hold.GetAngle();
  Main().SetAngle(angle);
  c->AnimateViewpoint(hold, hold, 0.1f, 0.0f);
  for (float t : {0.0f, 0.034f, 0.068f, 0.1f, 0.2f}) {
    c->UpdateViewpoint(t);
    EXPECT_TRUE(SameCamera(Main(), hold)) << "t = " << t;
  }
}

TEST_F(ViewpointTween, OppositeUpDirectionsKeepTheStartUpThroughTheStep) {
  const Ryx3DViewpoint upsideDown = Camera({0, -20, 0}, {0, 0, 0}, {0, 0, -1});
  c->AnimateViewpoint(front, upsideDown, 3.0f, 0.0f);
  for (float t : {0.0f, 0.9f, 1.5f, 2.7f, 3.0f}) {
    c->UpdateViewpoint(t);
    EXPECT_EQ(MainUp().x, 0.0f) << "t = " << t;
    EXPECT_EQ(MainUp().y, 0.0f) << "t = " << t;
    EXPECT_EQ(MainUp().z, 1.0f) << "t = " << t;
  }
}

TEST_F(ViewpointTween, UpTurnsAboutTheAxisBetweenItsEnds) {
  // From +z to +x over the step: at half time the eased share of the right angle.
  const Ryx3DViewpoint tilted = Camera({0, -20, 0}, {0, 0, 0}, {1, 0, 0});
  c->AnimateViewpoint(front, tilted, 3.0f, 1.5f);
  const double phi = 0.4061262 * RyxPIBY2;
  EXPECT_NEAR(MainUp().x, std::sin(phi), 1e-6);
  EXPECT_NEAR(MainUp().y, 0.0, 1e-6);
  EXPECT_NEAR(MainUp().z, std::cos(phi), 1e-6);
}

TEST_F(ViewpointTween, EyeOnTargetLooksAlongX) {
  const Ryx3DViewpoint collapsed = Camera({1, 2, 3}, {1, 2, 3}, {0, 0, 1});
  c->AnimateViewpoint(collapsed, collapsed, 2.0f, 1.0f);
  EXPECT_EQ(Main().GetSightDirection().x, 1.0f);
  EXPECT_EQ(Main().GetSightDirection().y, 0.0f);
  EXPECT_EQ(Main().GetSightDirection().z, 0.0f);
}

TEST_F(ViewpointTween, EndProjectionTypeIsWrittenFromTheFirstFrameAndTheValueEased) {
  // Perspective with angle 0.5 to parallel with zoom 8: the start's angle is eased
  // into the end's zoom.
  const Ryx3DViewpoint parallel = Camera({0, -20, 0}, {0, 0, 0}, {0, 0, 1}, 0.5f, 8.0f);
  const float mainAngle = Main().GetAngle();
  c->AnimateViewpoint(side, parallel, 3.0f, 0.0f);
  EXPECT_EQ(Main().GetProjectionType(), RyxParallelProjection);
  EXPECT_EQ(Main().GetZoom(), 0.5f);
  EXPECT_EQ(Main().GetAngle(), mainAngle);
  c->UpdateViewpoint(1.5f);
  EXPECT_EQ(Main().GetZoom(), 0.4061262f * (8.0f - 0.5f) + 0.5f);
  c->UpdateViewpoint(3.0f);
  EXPECT_EQ(Main().GetZoom(), 8.0f);
}

TEST_F(ViewpointTween, ProjectionDirectionIsWrittenOnlyWhenAStateHasOne) {
  c->AnimateViewpoint(side, front, 3.0f, 1.0f);
  RyxMathLine axis(RyxMathPoint(0, 0, 0), RyxMathVector(0, 0, 1));
  c->RotateViewpoint(front, Ryx2PI, axis, 6.0f, 2.0f);
  EXPECT_EQ(Main().IsProjectionDirection(), 0);

  Ryx3DViewpoint projected = side;
  projected.SetProjectionDirectionAs(RyxMathDirectionf(0, 0, -1));
  c->AnimateViewpoint(projected, front, 3.0f, 0.0f);
  EXPECT_NE(Main().IsProjectionDirection(), 0);
  EXPECT_EQ(Main().GetProjectionDirection().z, -1.0f);
}

TEST_F(ViewpointTween, OrbitByAFullTurnBringsTheEyeBackAndKeepsTheRest) {
  Ryx3DViewpoint start = Camera({4, -3, 2}, {1, 1, 1}, {0, 0, 1}, 0.6f);
  start.SetProjectionDirectionAs(RyxMathDirectionf(0, 1, 0));
  RyxMathLine axis(RyxMathPoint(1, 1, 0), RyxMathVector(0, 0, 1));
  c->RotateViewpoint(start, Ryx2PI, axis, 6.0f, 0.0f);
  for (float t : {0.0f, 1.5f, 3.0f, 4.5f, 6.0f, 9.0f}) {
    SCOPED_TRACE(t);
    c->UpdateViewpoint(t);
    EXPECT_EQ(Main().GetTarget().x, 1.0f);
    EXPECT_EQ(Main().GetTarget().y, 1.0f);
    EXPECT_EQ(Main().GetTarget().z, 1.0f);
    EXPECT_EQ(Main().GetAngle(), 0.6f);
    EXPECT_EQ(Main().GetProjectionType(), RyxPerspectiveProjection);
    EXPECT_EQ(Main().GetProjectionDirection().y, 1.0f);
    EXPECT_NEAR(MainUp().z, 1.0f, 1e-6);
    if (t == 1.5f) {
      // A quarter of the way: a right angle counterclockwise seen from above, so the
      // eye's offset (3, -4) from the axis becomes (4, 3).
      EXPECT_NEAR(Main().GetOrigin().x, 5.0f, 1e-5);
      EXPECT_NEAR(Main().GetOrigin().y, 4.0f, 1e-5);
    }
  }
  EXPECT_EQ(c->_stepElapsed, 6.0f);
  EXPECT_EQ(Main().GetOrigin().x, 4.0f);
  EXPECT_EQ(Main().GetOrigin().y, -3.0f);
  EXPECT_EQ(Main().GetOrigin().z, 2.0f);
}

TEST_F(ViewpointTween, ToleranceIsFetchedOnceOnTheFirstTweenFrameAndNeverByOrbits) {
  RyxMathLine axis(RyxMathPoint(0, 0, 0), RyxMathVector(0, 0, 1));
  RyxOrvTour::_IsEpsilonInitialized = -1;
  const int fetchesBefore = RyxDefaultToleranceFetchCount();
  c->RotateViewpoint(front, Ryx2PI, axis, 6.0f, 0.0f);
  c->UpdateViewpoint(1.0f);
  EXPECT_EQ(RyxDefaultToleranceFetchCount(), fetchesBefore);
  EXPECT_EQ(RyxOrvTour::_IsEpsilonInitialized, -1);

  // Start the tween with the tolerance in hand, so that only its frames are counted.
  RyxOrvTour::_IsEpsilonInitialized = 1;
  c->AnimateViewpoint(side, front, 3.0f, 0.0f);
  RyxOrvTour::_IsEpsilonInitialized = -1;
  const int fetchesAtStart = RyxDefaultToleranceFetchCount();
  c->UpdateViewpoint(1.0f);
  EXPECT_EQ(RyxDefaultToleranceFetchCount(), fetchesAtStart + 1);
  EXPECT_EQ(RyxOrvTour::_IsEpsilonInitialized, 1);
  c->UpdateViewpoint(2.0f);
  c->UpdateViewpoint(3.0f);
  EXPECT_EQ(RyxDefaultToleranceFetchCount(), fetchesAtStart + 1);
  EXPECT_EQ(RyxOrvTour::_Epsilon, RyxGetDefaultTolerance()->GetAngleTolerance());
}

TEST_F(ViewpointTween, EveryFrameIsOneModificationAndOneRedraw) {
  RyxMathLine axis(RyxMathPoint(0, 0, 0), RyxMathVector(0, 0, 1));
  c->AnimateViewpoint(side, front, 3.0f, 0.0f);
  c->UpdateViewpoint(1.0f);
  c->RotateViewpoint(front, Ryx2PI, axis, 6.0f, 0.0f);
  c->UpdateViewpoint(1.0f);
  EXPECT_EQ(Main().GetModificationCount(), 4);
  EXPECT_EQ(viewer.GetRedrawCount(), 4);
  EXPECT_EQ(Main().IsInModification(), 0);
}

TEST_F(ViewpointTween, FramesThatAreNotFiniteAreNotWrittenAndTheCameraStaysOnTheLastFiniteOne) {
  // Eased between the two ends of the float range, the eye's difference overflows.
  const Ryx3DViewpoint farLeft = Camera({-3e38f, 0, 0}, {-3e38f, 1, 0}, {0, 0, 1});
  const Ryx3DViewpoint farRight = Camera({3e38f, 0, 0}, {3e38f, 1, 0}, {0, 0, 1});
  c->AnimateViewpoint(farLeft, farLeft, 3.0f, 0.0f);
  const Ryx3DViewpoint shown = Main();
  const int modifications = Main().GetModificationCount();
  const int redraws = viewer.GetRedrawCount();
  c->AnimateViewpoint(farLeft, farRight, 3.0f, 0.0f);
  c->UpdateViewpoint(1.5f);
  EXPECT_TRUE(SameCamera(Main(), shown));
  EXPECT_EQ(Main().GetModificationCount(), modifications);
  // Each frame still asks for its redraw and reports the position.
  EXPECT_EQ(viewer.GetRedrawCount(), redraws + 2);
  EXPECT_EQ(c->_currentPos, 0.15f);

  // An orbit of an eye 4.2e38 off its axis: at a quarter turn's half the eye is past
  // the end of the range; at a quarter turn it is back within it.
  const Ryx3DViewpoint corner = Camera({3e38f, 3e38f, 0}, {0, 0, 0}, {0, 0, 1});
  RyxMathLine axis(RyxMathPoint(0, 0, 0), RyxMathVector(0, 0, 1));
  c->RotateViewpoint(corner, RyxPIBY2, axis, 2.0f, 0.0f);
  EXPECT_EQ(Main().GetOrigin().x, 3e38f);
  const Ryx3DViewpoint orbitStart = Main();
  c->UpdateViewpoint(1.0f);
  EXPECT_TRUE(SameCamera(Main(), orbitStart));
  c->UpdateViewpoint(2.0f);
  EXPECT_NEAR(Main().GetOrigin().x / 3e38f, -1.0f, 1e-5);
  EXPECT_NEAR(Main().GetOrigin().y / 3e38f, 1.0f, 1e-5);
}

// Durations that leave no time to animate over: the step is at its end from its first
// frame on, and nothing is divided by the duration.
struct NoDurationCase {
  const char* name;
  float duration;
};
void PrintTo(const NoDurationCase& step, std::ostream* os) {
  *os << step.name;
}
const NoDurationCase kNoDurationCases[] = {
    {"Zero", 0.0f},
    {"Negative", -1.0f},
    {"NotANumber", std::numeric_limits<float>::quiet_NaN()},
};

class StepWithoutDuration : public ViewpointTween,
                            public ::testing::WithParamInterface<NoDurationCase> {};

TEST_P(StepWithoutDuration, TweenDrawsItsEndState) {
  c->AnimateViewpoint(side, front, GetParam().duration, 0.0f);
  EXPECT_TRUE(SameCamera(Main(), front));
}

TEST_P(StepWithoutDuration, OrbitDrawsItsWholeTurn) {
  // A quarter turn counterclockwise seen from above takes (0, -20, 0) to (20, 0, 0).
  RyxMathLine axis(RyxMathPoint(0, 0, 0), RyxMathVector(0, 0, 1));
  c->RotateViewpoint(front, RyxPIBY2, axis, GetParam().duration, 0.0f);
  EXPECT_NEAR(Main().GetOrigin().x, 20.0f, 1e-5);
  EXPECT_NEAR(Main().GetOrigin().y, 0.0f, 1e-5);
  EXPECT_EQ(Main().GetOrigin().z, 0.0f);
  EXPECT_NEAR(Main().GetSightDirection().x, -1.0f, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Durations, StepWithoutDuration, ::testing::ValuesIn(kNoDurationCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewpointTween, WithoutViewerNothingIsStartedOrDrawn) {
  c->_viewer = nullptr;
  RyxMathLine axis(RyxMathPoint(0, 0, 0), RyxMathVector(0, 0, 1));
  c->AnimateViewpoint(side, front, 3.0f, 1.0f);
  c->RotateViewpoint(front, Ryx2PI, axis, 6.0f, 1.0f);
  c->UpdateViewpoint(2.0f);
  EXPECT_EQ(viewer.GetRedrawCount(), 0);
  EXPECT_EQ(Main().GetModificationCount(), 0);
  EXPECT_EQ(c->_stepDuration, 0.0f);
  EXPECT_EQ(c->_stepElapsed, 0.0f);
  EXPECT_EQ(c->_isOrbit, 0);
  EXPECT_EQ(c->_currentPos, 0.0f);
}

}  // namespace
