// The camera core's frame functions, called directly on plain camera states: the
// capture of a state, the tween frame, the orbit frame and the writing of a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "CameraExpect.h"
#include "RyxApplication.h"
#include "camera/CameraFrames.h"

namespace {

constexpr float kHalfShare = 0.4061262f;  // of the way the ease curve covers at half time
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

std::array<float, 3> Floats(const RyxMathPointf& p) {
  return {p.x, p.y, p.z};
}
// A double-precision direction narrowed as the viewpoint receives it.
std::array<float, 3> Floats(const RyxMathDirection& d) {
  return {static_cast<float>(d.x), static_cast<float>(d.y), static_cast<float>(d.z)};
}

// A perspective camera state at `origin` looking at `target`, with no projection
// direction of its own.
CameraState State(RyxMathPointf origin, RyxMathPointf target, RyxMathDirection up,
                  float angle = 0.5f) {
  CameraState s;
  s.origin = origin;
  s.target = target;
  s.sight = SightBetween(origin, target);
  s.up = up;
  s.zoomOrAngle = angle;
  s.projectionType = RyxPerspectiveProjection;
  s.projectionDir = s.sight;
  return s;
}

const RyxMathDirection kUpZ(0, 0, 1);
const RyxMathDirection kUpX(1, 0, 0);

// A tween as the controller starts one: the turns of its up and projection directions
// taken from its two states.
CameraState Tween(const CameraState& from, const CameraState& to, float e, float duration,
                  double epsilon = 1e-9) {
  return TweenFrame(from, to, TurnAxis(from.up, to.up), TurnAngle(from.up, to.up),
                    TurnAxis(from.projectionDir, to.projectionDir),
                    TurnAngle(from.projectionDir, to.projectionDir), e, duration, epsilon);
}

// ---------------------------------------------------------------- capture

TEST(CaptureCameraState, ReadsEveryValueAndProjectsAlongTheSightWithoutADirectionOfItsOwn) {
  Ryx3DViewpoint vp;
  PlaceCamera(vp, {3, -7, 2}, {1, 1, 1}, {0, 0, 1});
  float angle = 0.75f, zoom = 4.0f;
  vp.SetAngle(angle);
  vp.SetZoom(zoom);
  CameraState state;
  CaptureCameraState(vp, state);
  EXPECT_EQ(Floats(state.origin), (std::array<float, 3>{3, -7, 2}));
  EXPECT_EQ(Floats(state.target), (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(state.projectionType, RyxPerspectiveProjection);
  EXPECT_EQ(state.zoomOrAngle, 0.75f);
  EXPECT_EQ(state.hasProjectionDir, 0);
  EXPECT_EQ(Floats(state.projectionDir), Floats(state.sight));

  vp.SetProjectionType(RyxParallelProjection);
  vp.SetProjectionDirectionAs(RyxMathDirectionf(0, 0, -1));
  CaptureCameraState(vp, state);
  EXPECT_EQ(state.zoomOrAngle, 4.0f);
  EXPECT_NE(state.hasProjectionDir, 0);
  EXPECT_EQ(Floats(state.projectionDir), (std::array<float, 3>{0, 0, -1}));
}

// ---------------------------------------------------------------- tween

// Eye, target and zoom or angle at the start, half way and the end of a tween; the
// ends are whole numbers, so that the end frame is exact too.
struct TweenCase {
  const char* name;
  float e;      // seconds into the 3-second tween
  float share;  // of the way each eased value has come
};
void PrintTo(const TweenCase& tween, std::ostream* os) {
  *os << tween.name;
}
const TweenCase kTweenCases[] = {
    {"Start", 0.0f, 0.0f},
    {"HalfTime", 1.5f, kHalfShare},
    {"End", 3.0f, 1.0f},
};

class TweenFrames : public ::testing::TestWithParam<TweenCase> {};

TEST_P(TweenFrames, EaseEyeTargetAndZoomOrAngleAndJoinEyeAndTarget) {
  const TweenCase& tween = GetParam();
  const CameraState from = State({0, -20, 4}, {0, 0, 0}, kUpZ, 0.5f);
  CameraState to = State({12, -8, 6}, {6, 2, 1}, kUpZ, 8.0f);
  to.projectionType = RyxParallelProjection;
  const CameraState frame = Tween(from, to, tween.e, 3.0f);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(frame.origin[c], tween.share * (to.origin[c] - from.origin[c]) + from.origin[c])
        << "eye " << c;
    EXPECT_EQ(frame.target[c], tween.share * (to.target[c] - from.target[c]) + from.target[c])
        << "target " << c;
  }
  EXPECT_EQ(frame.zoomOrAngle, tween.share * (8.0f - 0.5f) + 0.5f);
  // The end's projection type from the first frame on.
  EXPECT_EQ(frame.projectionType, RyxParallelProjection);
  // The sight is the unit direction of the eye-to-target difference taken in float.
  const RyxMathVectorf difference = frame.target - frame.origin;
  const RyxMathVector towardTarget(difference.x, difference.y, difference.z);
  EXPECT_NEAR(RyxMathVector(frame.sight).Norm(), 1.0, 1e-15);
  EXPECT_NEAR((RyxMathVector(frame.sight) ^ towardTarget).Norm(), 0.0, 1e-12);
  EXPECT_GT(RyxMathVector(frame.sight) * towardTarget, 0.0);
  // Neither state has a projection direction of its own.
  EXPECT_EQ(frame.hasProjectionDir, 0);
}

INSTANTIATE_TEST_SUITE_P(Times, TweenFrames, ::testing::ValuesIn(kTweenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TweenFrame, TurnsTheUpAndProjectionDirectionsByTheEasedShareOfTheirAngles) {
  // Up from +z to +x, projection direction from +y to +x: right angles each.
  CameraState from = State({0, -20, 0}, {0, 0, 0}, kUpZ);
  CameraState to = State({0, -20, 0}, {0, 0, 0}, kUpX);
  from.projectionDir = RyxMathDirection(0, 1, 0);
  from.hasProjectionDir = 1;
  to.projectionDir = RyxMathDirection(1, 0, 0);
  const CameraState frame = Tween(from, to, 1.5f, 3.0f);
  const double phi = EaseCurve(1.5f, 3.0f, 0.0f, static_cast<float>(RyxPIBY2));
  EXPECT_EQ(Floats(frame.up), (std::array<float, 3>{static_cast<float>(std::sin(phi)), 0.0f,
                                                    static_cast<float>(std::cos(phi))}));
  // About +z, from +y toward +x: clockwise seen from above.
  EXPECT_EQ(Floats(frame.projectionDir),
            (std::array<float, 3>{static_cast<float>(std::sin(phi)),
                                  static_cast<float>(std::cos(phi)), 0.0f}));
  EXPECT_EQ(frame.hasProjectionDir, 1);
}

// Directions that a tween leaves exactly as they started.
struct UnturnedCase {
  const char* name;
  RyxMathDirection fromUp, toUp;
  RyxMathDirection fromProjection, toProjection;
  double epsilon;
};
void PrintTo(const UnturnedCase& tween, std::ostream* os) {
  *os << tween.name;
}
const UnturnedCase kUnturnedCases[] = {
    {"EqualDirections", kUpZ, kUpZ, RyxMathDirection(0, 1, 0), RyxMathDirection(0, 1, 0), 1e-9},
    // Turned about an axis parallel to themselves.
    {"OppositeDirections", kUpZ, RyxMathDirection(0, 0, -1), RyxMathDirection(0, 1, 0),
     RyxMathDirection(0, -1, 0), 1e-9},
    // Turns within the tolerance: the up tested on its eased share, the projection
    // direction on its whole angle.
    {"TurnsWithinTheTolerance", kUpZ, RyxMathDirection(0, std::sin(1e-7), std::cos(1e-7)),
     RyxMathDirection(0, 1, 0), RyxMathDirection(std::sin(1e-7), std::cos(1e-7), 0), 2e-7},
};

class UnturnedDirections : public ::testing::TestWithParam<UnturnedCase> {};

TEST_P(UnturnedDirections, StayTheStartsThroughTheTween) {
  const UnturnedCase& tween = GetParam();
  CameraState from = State({0, -20, 0}, {0, 0, 0}, tween.fromUp);
  CameraState to = State({0, -20, 0}, {0, 0, 0}, tween.toUp);
  from.projectionDir = tween.fromProjection;
  to.projectionDir = tween.toProjection;
  to.hasProjectionDir = 1;
  for (float e : {0.0f, 0.9f, 1.5f, 2.7f, 3.0f}) {
    SCOPED_TRACE("e = " + std::to_string(e));
    const CameraState frame = Tween(from, to, e, 3.0f, tween.epsilon);
    EXPECT_EQ(Floats(frame.up), Floats(from.up));
    EXPECT_EQ(Floats(frame.projectionDir), Floats(from.projectionDir));
    EXPECT_EQ(frame.hasProjectionDir, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Directions, UnturnedDirections, ::testing::ValuesIn(kUnturnedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TweenFrame, EyeOnTargetLooksAlongX) {
  const CameraState collapsed = State({1, 2, 3}, {1, 2, 3}, kUpZ);
  const CameraState frame = Tween(collapsed, collapsed, 1.0f, 2.0f);
  EXPECT_EQ(Floats(frame.sight), (std::array<float, 3>{1, 0, 0}));
}

// ---------------------------------------------------------------- orbit

// An orbit of the eye (4, -3, 2) about the vertical through (1, 1): its offset (3, -4)
// from the axis turns with the share of the angle that has elapsed.
struct OrbitCase {
  const char* name;
  double angle;
  float e, duration;
  float eye[3];
};
void PrintTo(const OrbitCase& orbit, std::ostream* os) {
  *os << orbit.name;
}
const OrbitCase kOrbitCases[] = {
    {"Start", Ryx2PI, 0.0f, 6.0f, {4, -3, 2}},
    {"QuarterCounterclockwise", Ryx2PI, 1.5f, 6.0f, {5, 4, 2}},
    {"HalfTurn", Ryx2PI, 3.0f, 6.0f, {-2, 5, 2}},
    {"QuarterClockwise", -Ryx2PI, 1.5f, 6.0f, {-3, -2, 2}},
    {"FullTurnBackAtTheStart", Ryx2PI, 6.0f, 6.0f, {4, -3, 2}},
    // No time to turn over: the whole angle at once.
    {"ZeroDurationIsTheWholeAngle", RyxPIBY2, 0.0f, 0.0f, {5, 4, 2}},
    {"NaNDurationIsTheWholeAngle", RyxPIBY2, 0.0f, kNaN, {5, 4, 2}},
};

class OrbitFrames : public ::testing::TestWithParam<OrbitCase> {};

TEST_P(OrbitFrames, TurnTheEyeAndUpAndKeepTheRest) {
  const OrbitCase& orbit = GetParam();
  CameraState from = State({4, -3, 2}, {1, 1, 1}, kUpZ, 0.6f);
  from.projectionDir = RyxMathDirection(0, 1, 0);
  from.hasProjectionDir = 1;
  const RyxMathLine axis(RyxMathPoint(1, 1, 0), RyxMathVector(0, 0, 1));
  const CameraState frame = OrbitFrame(from, axis, orbit.angle, orbit.e, orbit.duration);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(frame.origin[c], orbit.eye[c], 1e-5) << "eye " << c;
  if (orbit.e == 0.0f && orbit.duration > 0.0f) {
    EXPECT_EQ(Floats(frame.origin), Floats(from.origin));
  }
  EXPECT_EQ(Floats(frame.target), Floats(from.target));
  EXPECT_NEAR(frame.up.z, 1.0, 1e-12);
  EXPECT_NEAR(RyxMathVector(frame.sight).Norm(), 1.0, 1e-15);
  EXPECT_EQ(frame.zoomOrAngle, 0.6f);
  EXPECT_EQ(frame.projectionType, RyxPerspectiveProjection);
  EXPECT_EQ(Floats(frame.projectionDir), (std::array<float, 3>{0, 1, 0}));
  EXPECT_EQ(frame.hasProjectionDir, 1);
}

INSTANTIATE_TEST_SUITE_P(Turns, OrbitFrames, ::testing::ValuesIn(kOrbitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OrbitFrame, FullTurnBringsTheEyeBackBitForBit) {
  const CameraState from = State({4, -3, 2}, {1, 1, 1}, kUpZ);
  const RyxMathLine axis(RyxMathPoint(1, 1, 0), RyxMathVector(0, 0, 1));
  EXPECT_EQ(Floats(OrbitFrame(from, axis, Ryx2PI, 6.0f, 6.0f).origin), Floats(from.origin));
}

// An orbit drawn through its plan writes, at every time, what WriteCameraFrame writes of
// OrbitFrame, to the bit: the same frames written, the same frames refused.
struct PlanCase {
  const char* name;
  void (*shape)(CameraState&);
  double angle;
  float duration;
};
void PrintTo(const PlanCase& plan, std::ostream* os) {
  *os << plan.name;
}
const PlanCase kPlanCases[] = {
    {"Perspective", [](CameraState&) {}, Ryx2PI, 6.0f},
    {"ParallelWithItsOwnProjectionDirection",
     [](CameraState& s) {
       s.projectionType = RyxParallelProjection;
       s.zoomOrAngle = 7.5f;
       s.projectionDir = RyxMathDirection(0.6, 0.0, -0.8);
       s.hasProjectionDir = 1;
     },
     -Ryx2PI, 6.0f},
    {"EyeOffTheAxisByAnOddAmount", [](CameraState& s) { s.origin = {4.1f, -2.9f, 1.7f}; },
     0.9, 3.0f},
    {"ZeroDuration", [](CameraState&) {}, RyxPIBY2, 0.0f},
    {"TargetInfinite", [](CameraState& s) { s.target.x = kInf; }, Ryx2PI, 6.0f},
    {"AngleNotANumber", [](CameraState& s) { s.zoomOrAngle = kNaN; }, Ryx2PI, 6.0f},
    {"OwnProjectionDirectionNotANumber",
     [](CameraState& s) {
       s.hasProjectionDir = 1;
       s.projectionDir.y = kNaN;
     },
     Ryx2PI, 6.0f},
    {"UnusedProjectionDirectionNotANumber", [](CameraState& s) { s.projectionDir.y = kNaN; },
     Ryx2PI, 6.0f},
    {"UpNotANumber", [](CameraState& s) { s.up.z = kNaN; }, Ryx2PI, 6.0f},
    {"UpOfTheLargestFloats",
     [](CameraState& s) { s.up = RyxMathDirection(3.4e38, -3.4e38, 3.4e38); }, Ryx2PI, 6.0f},
    // No turn can be drawn by an angle that is not finite.
    {"AngleInfinite", [](CameraState&) {}, std::numeric_limits<double>::infinity(), 6.0f},
    // The eye swings out of the float range on part of the turn only.
    {"EyeLeavingTheFloatRange", [](CameraState& s) { s.origin = {3.0e38f, 3.0e38f, 2.0f}; },
     Ryx2PI, 6.0f},
};

// Every camera value of a viewpoint, as bits, with its modification count.
std::array<std::uint32_t, 21> CameraBits(const Ryx3DViewpoint& vp) {
  const float values[] = {vp.GetOrigin().x,
                          vp.GetOrigin().y,
                          vp.GetOrigin().z,
                          vp.GetTarget().x,
                          vp.GetTarget().y,
                          vp.GetTarget().z,
                          vp.GetSightDirection().x,
                          vp.GetSightDirection().y,
                          vp.GetSightDirection().z,
                          vp.GetUpDirection().x,
                          vp.GetUpDirection().y,
                          vp.GetUpDirection().z,
                          vp.GetProjectionDirection().x,
                          vp.GetProjectionDirection().y,
                          vp.GetProjectionDirection().z,
                          vp.GetZoom(),
                          vp.GetAngle()};
  std::array<std::uint32_t, 21> bits{};
  std::memcpy(bits.data(), values, sizeof values);
  bits[17] = static_cast<std::uint32_t>(vp.GetProjectionType());
  bits[18] = static_cast<std::uint32_t>(vp.IsProjectionDirection());
  bits[19] = static_cast<std::uint32_t>(vp.GetModificationCount());
  bits[20] = static_cast<std::uint32_t>(vp.IsInModification());
  return bits;
}

class OrbitPlans : public ::testing::TestWithParam<PlanCase> {};

TEST_P(OrbitPlans, WriteEveryFrameAsTheOrbitFrameIsWritten) {
  const PlanCase& plan = GetParam();
  CameraState from = State({4, -3, 2}, {1, 1, 1}, RyxMathDirection(0.0, 0.6, 0.8), 0.6f);
  plan.shape(from);
  // Through a point off the origin along a tilted direction, made unit as a step's is.
  const RyxMathLine axis = UnitAxis(RyxMathLine(RyxMathPoint(1, 1, 0), RyxMathVector(0.1, 0, 1)));
  const OrbitPlan planned(from, axis);
  Ryx3DViewpoint byPlan;
  Ryx3DViewpoint byFrame;
  PlaceCamera(byPlan, {3, -7, 2}, {1, 1, 1}, {0, 0, 1});
  PlaceCamera(byFrame, {3, -7, 2}, {1, 1, 1}, {0, 0, 1});
  int written = 0;
  for (int tick = 0; tick <= 180; ++tick) {
    const float e = std::min(static_cast<float>(tick) * 0.034f, plan.duration);
    const bool wrote = planned.Write(byPlan, plan.angle, e, plan.duration);
    EXPECT_EQ(wrote, WriteCameraFrame(byFrame, OrbitFrame(from, axis, plan.angle, e, plan.duration)))
        << "at " << e;
    EXPECT_EQ(CameraBits(byPlan), CameraBits(byFrame)) << "at " << e;
    written += wrote ? 1 : 0;
  }
  // The cases are not all refused, nor all written, by accident.
  const bool spoilt = std::string(plan.name).find("NotANumber") != std::string::npos &&
                      std::string(plan.name).find("Unused") == std::string::npos;
  if (spoilt || std::string(plan.name) == "TargetInfinite" ||
      std::string(plan.name) == "AngleInfinite")
    EXPECT_EQ(written, 0);
  else if (std::string(plan.name) == "EyeLeavingTheFloatRange")
    EXPECT_GT(written, 0);
  else
    EXPECT_EQ(written, 181);
}

INSTANTIATE_TEST_SUITE_P(Orbits, OrbitPlans, ::testing::ValuesIn(kPlanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- writing a frame

// A frame spoilt in one value, and whether it is still written.
struct WriteCase {
  const char* name;
  void (*spoil)(CameraState&);
  bool written;
};
void PrintTo(const WriteCase& write, std::ostream* os) {
  *os << write.name;
}
const WriteCase kWriteCases[] = {
    {"Finite", [](CameraState&) {}, true},
    {"EyeNotANumber", [](CameraState& s) { s.origin.y = kNaN; }, false},
    {"TargetInfinite", [](CameraState& s) { s.target.x = kInf; }, false},
    {"SightNotANumber", [](CameraState& s) { s.sight.z = kNaN; }, false},
    {"UpInfinite", [](CameraState& s) { s.up.x = -kInf; }, false},
    {"AngleNotANumber", [](CameraState& s) { s.zoomOrAngle = kNaN; }, false},
    {"OwnProjectionDirectionNotANumber",
     [](CameraState& s) {
       s.hasProjectionDir = 1;
       s.projectionDir.x = kNaN;
     },
     false},
    // A projection direction the frame does not carry is not written, nor looked at.
    {"UnusedProjectionDirectionNotANumber", [](CameraState& s) { s.projectionDir.x = kNaN; }, true},
};

class WriteCameraFrames : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteCameraFrames, WriteOnlyFiniteFramesInOneModification) {
  const WriteCase& write = GetParam();
  Ryx3DViewpoint vp;
  PlaceCamera(vp, {3, -7, 2}, {1, 1, 1}, {0, 0, 1});
  const Ryx3DViewpoint before = vp;
  CameraState frame = State({0, -20, 0}, {0, 0, 0}, kUpZ, 0.75f);
  write.spoil(frame);

  EXPECT_EQ(WriteCameraFrame(vp, frame), write.written);
  EXPECT_EQ(vp.IsInModification(), 0);
  if (!write.written) {
    EXPECT_TRUE(SameCamera(vp, before));
    EXPECT_EQ(vp.GetModificationCount(), before.GetModificationCount());
    return;
  }
  EXPECT_EQ(vp.GetModificationCount(), before.GetModificationCount() + 1);
  EXPECT_EQ(Floats(vp.GetOrigin()), (std::array<float, 3>{0, -20, 0}));
  EXPECT_EQ(Floats(vp.GetTarget()), (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(vp.GetAngle(), 0.75f);
  EXPECT_EQ(vp.GetZoom(), before.GetZoom());
  EXPECT_EQ(vp.IsProjectionDirection(), 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, WriteCameraFrames, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WriteCameraFrame, ParallelFrameWritesItsZoomAndItsOwnProjectionDirection) {
  Ryx3DViewpoint vp;
  const float angleBefore = vp.GetAngle();
  CameraState frame = State({0, -20, 0}, {0, 0, 0}, kUpZ, 8.0f);
  frame.projectionType = RyxParallelProjection;
  frame.projectionDir = RyxMathDirection(0, 0, -1);
  frame.hasProjectionDir = 1;
  ASSERT_TRUE(WriteCameraFrame(vp, frame));
  EXPECT_EQ(vp.GetProjectionType(), RyxParallelProjection);
  EXPECT_EQ(vp.GetZoom(), 8.0f);
  EXPECT_EQ(vp.GetAngle(), angleBefore);
  EXPECT_NE(vp.IsProjectionDirection(), 0);
  EXPECT_EQ(vp.GetProjectionDirection().z, -1.0f);
}

}  // namespace
