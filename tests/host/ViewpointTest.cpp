// Viewpoints: copies, heap copies, rep lists, sight setters and reframing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "RyxHostDiagnostics.h"
#include "RyxRep.h"
#include "RyxViewpoint.h"

namespace {
// A camera whose values differ from those of a new viewpoint, so that a field missed in a copy
// shows. The sight is consistent with the points: from (1, 2, 3) to (4, 6, 3) is (3, 4, 0), of
// length 5, hence (0.6, 0.8, 0).
Ryx3DViewpoint Moved() {
  Ryx3DViewpoint vp;
  vp.SetOrigin(RyxMathPointf(1, 2, 3));
  vp.SetTarget(RyxMathPointf(4, 6, 3));
  vp.SetSightDirectionAs(RyxMathDirectionf(0.6f, 0.8f, 0));
  vp.SetUpDirection(RyxMathDirectionf(0, 0, 1));
  vp.SetProjectionDirectionAs(RyxMathDirectionf(0, 1, 0));
  vp.SetProjectionType(RyxParallelProjection);
  float zoom = 7, angle = 0.25f;
  vp.SetZoom(zoom);
  vp.SetAngle(angle);
  vp.SetStyleSlot(4);
  return vp;
}

// Compares one component per point or direction, picked where Moved() sets a value other than
// zero. Equality is exact because a copy should take the numbers over, not compute them again.
void ExpectSameCamera(const Ryx3DViewpoint& a, const Ryx3DViewpoint& b) {
  EXPECT_EQ(a.GetOrigin().x, b.GetOrigin().x);
  EXPECT_EQ(a.GetTarget().y, b.GetTarget().y);
  EXPECT_EQ(a.GetSightDirection().y, b.GetSightDirection().y);
  EXPECT_EQ(a.GetUpDirection().z, b.GetUpDirection().z);
  EXPECT_EQ(a.GetProjectionDirection().y, b.GetProjectionDirection().y);
  EXPECT_EQ(a.IsProjectionDirection(), b.IsProjectionDirection());
  EXPECT_EQ(a.GetProjectionType(), b.GetProjectionType());
  EXPECT_EQ(a.GetZoom(), b.GetZoom());
  EXPECT_EQ(a.GetAngle(), b.GetAngle());
  EXPECT_EQ(a.GetFocusDistance(), b.GetFocusDistance());
  EXPECT_EQ(a.GetStyleSlot(), b.GetStyleSlot());
}

TEST(ViewpointCopyTest, CopiesTheCameraButNeverTheRepList) {
  Ryx3DRep* rep = Ryx3DRep::CreateRep();
  Ryx3DRep* own = Ryx3DRep::CreateRep();
  Ryx3DViewpoint source = Moved();
  source.AddRep(rep);
  Ryx3DViewpoint copy(source);
  ExpectSameCamera(copy, source);
  EXPECT_EQ(copy.GetRepList().Size(), 0);

  Ryx3DViewpoint assigned;
  // A rep of its own before the assignment shows that the list is neither replaced by the source's
  // nor emptied.
  assigned.AddRep(own);
  assigned = source;
  ExpectSameCamera(assigned, source);
  ASSERT_EQ(assigned.GetRepList().Size(), 1);
  EXPECT_EQ(assigned.GetRepList()[0], own);
  // Both reps leave their viewpoints before they are destroyed, so that neither counts as
  // destroyed while attached.
  assigned.RemoveRep(own);
  source.RemoveRep(rep);
  rep->DestroyRep();
  own->DestroyRep();
}

// The count follows viewpoints made with new: up by one on creation, back down on Release(), after
// which the pointer must not be used. On a local object Release() leaves the values readable, here
// the zoom of 7 from Moved().
TEST(ViewpointCopyTest, HeapCopiesAreCountedAndEndWithRelease) {
  const long before = RyxGetLiveCounts().viewpointCopies;
  Ryx3DViewpoint local = Moved();
  Ryx3DViewpoint* copy = new Ryx3DViewpoint(local);
  ASSERT_NE(copy, nullptr);
  ExpectSameCamera(*copy, local);
  EXPECT_EQ(RyxGetLiveCounts().viewpointCopies, before + 1);
  copy->Release();
  EXPECT_EQ(RyxGetLiveCounts().viewpointCopies, before);
  local.Release();  // not made with new: nothing happens
  EXPECT_EQ(local.GetZoom(), 7);
}

// One RemoveRep() takes out both occurrences, unlike a bag's RemoveChild(), which gives back one
// per call. Adding a null rep leaves the list as it was, so the size is 2 after three calls.
TEST(ViewpointRepsTest, DuplicatesAreListedAndRemovedTogether) {
  const long attached = RyxRepsDestroyedWhileAttached();
  Ryx3DRep* rep = Ryx3DRep::CreateRep();
  {
    Ryx3DViewpoint vp;
    vp.AddRep(rep);
    vp.AddRep(nullptr);
    vp.AddRep(rep);
    EXPECT_EQ(vp.GetRepList().Size(), 2);
    vp.RemoveRep(rep);
    EXPECT_EQ(vp.GetRepList().Size(), 0);
    vp.AddRep(rep);
  }  // the viewpoint's end unlinks the rep
  rep->DestroyRep();
  EXPECT_EQ(RyxRepsDestroyedWhileAttached(), attached);
}

// The argument need not be of unit length: (3, 0, -4) has length 5 and is stored as (0.6, 0,
// -0.8). The target then lies 10 along it from the origin, at (0 + 6, 0, 10 - 8) = (6, 0, 2).
TEST(ViewpointSightTest, SetSightDirectionTurnsAboutTheOriginKeepingTheDistance) {
  Ryx3DViewpoint vp;  // origin (0, 0, 10), target (0, 0, 0)
  vp.SetSightDirection(RyxMathDirectionf(3, 0, -4));
  EXPECT_FLOAT_EQ(vp.GetSightDirection().x, 0.6f);
  EXPECT_FLOAT_EQ(vp.GetSightDirection().z, -0.8f);
  EXPECT_FLOAT_EQ(vp.GetTarget().x, 6);
  EXPECT_FLOAT_EQ(vp.GetTarget().z, 2);
  EXPECT_FLOAT_EQ(vp.GetFocusDistance(), 10);

  // This setter stores the direction as given, with its length of 2, and leaves the target behind,
  // so sight and target may disagree afterwards.
  vp.SetSightDirectionAs(RyxMathDirectionf(0, 2, 0));
  EXPECT_EQ(vp.GetSightDirection().y, 2);
  EXPECT_FLOAT_EQ(vp.GetTarget().x, 6);         // nothing else moves
  EXPECT_EQ(vp.GetProjectionDirection().y, 2);  // none of its own: the sight
}

// Only the first pair counts: the second EndModification(1) has nothing to close, and
// EndModification(0) closes the open modification without counting it.
TEST(ViewpointModificationTest, CompletedModificationsAreCounted) {
  Ryx3DViewpoint vp;
  vp.BeginModification();
  EXPECT_TRUE(vp.IsInModification());
  vp.EndModification(1);
  vp.EndModification(1);  // none open: ignored
  vp.BeginModification();
  vp.EndModification(0);
  EXPECT_FALSE(vp.IsInModification());
  EXPECT_EQ(vp.GetModificationCount(), 1);
}

// ---------------------------------------------------------------- reframing

struct FitCase {
  const char* name;
  int projection;
  // The pixel aspect multiplies width / height, and the framing scale multiplies the margin around
  // the sphere. A width or height that is not positive stands for an unknown size.
  float width, height, pixelAspect, framingScale;
  float angle;
};
const FitCase kFitCases[] = {
    {"PerspectiveLandscape", RyxPerspectiveProjection, 800, 600, 1, 1, 0.5235988f},
    {"PerspectivePortrait", RyxPerspectiveProjection, 300, 900, 1, 1, 0.5235988f},
    {"PerspectiveWidePixelsWiderMargin", RyxPerspectiveProjection, 400, 600, 2, 2, 1.0f},
    {"PerspectiveSizeUnknown", RyxPerspectiveProjection, 0, -5, 1, 1, 0.5235988f},
    {"ParallelLandscape", RyxParallelProjection, 800, 600, 1, 1, 0.5f},
    {"ParallelPortrait", RyxParallelProjection, 300, 900, 1, 2, 0.5f},
};
class ReframeFitTest : public ::testing::TestWithParam<FitCase> {};

// Works out the expected framing independently of Reframe() and compares. The target must become
// the sphere's centre exactly, while the sight and up directions stay as they were; the eye is
// then placed back along the sight.
TEST_P(ReframeFitTest, SphereFillsTheNarrowerFieldWithTheMargin) {
  const FitCase& c = GetParam();
  Ryx3DViewpoint vp;
  vp.SetProjectionType(c.projection);
  float angle = c.angle;
  vp.SetAngle(angle);
  vp.SetSightDirectionAs(RyxMathDirectionf(0, 0.6f, -0.8f));
  const Ryx3DBoundingSphere sphere(RyxMathPointf(4, -2, 1), 3, 5);
  vp.Reframe(c.width, c.height, c.pixelAspect, c.framingScale, sphere);

  EXPECT_EQ(vp.GetTarget().x, 4);
  EXPECT_EQ(vp.GetTarget().y, -2);
  EXPECT_EQ(vp.GetTarget().z, 1);
  EXPECT_EQ(vp.GetSightDirection().y, 0.6f);
  EXPECT_EQ(vp.GetUpDirection().y, 1);
  // The eye lies on the sight line through the centre.
  const RyxMathVectorf toTarget = vp.GetTarget() - vp.GetOrigin();
  const float distance = vp.GetFocusDistance();
  EXPECT_NEAR(toTarget.y / distance, 0.6, 1e-5);
  EXPECT_NEAR(toTarget.z / distance, -0.8, 1e-5);

  // An unknown size counts as square: 0 by -5 gives 1. For 400 by 600 with pixels twice as wide it
  // is 0.667 * 2 = 1.333, so the height is the narrower side although the window is upright.
  const double aspect = (c.width > 0 && c.height > 0 ? c.width / c.height : 1.0) * c.pixelAspect;
  const double reach = 3 * 1.1 * c.framingScale;  // radius with its margin
  if (c.projection == RyxParallelProjection) {
    const double height = vp.GetZoom();
    // In parallel projection the zoom is the height of the visible field, and the smaller side
    // must span the sphere with its margin. At 300 by 900 and scale 2 the reach is 6.6, so the
    // width is 13.2 and the height 39.6.
    EXPECT_NEAR(std::min(height, height * aspect), 2 * reach, 1e-4);
    // The distance does not affect the size here, but the eye must stay at least a diameter, 2 *
    // 3, from the centre and so outside the sphere.
    EXPECT_GE(distance, 6);
  } else {
    const double vertical = c.angle / 2.0;
    // The aspect scales the tangent of the half-angle, not the angle. At 300 by 900 the vertical
    // half is 0.2618 and the horizontal 0.0891, so the width decides.
    const double horizontal = std::atan(std::tan(vertical) * aspect);
    // The sphere, with its margin, touches the narrower half-angle of the field.
    EXPECT_NEAR(std::asin(reach / distance), std::min(vertical, horizontal), 1e-5);
  }
}
// The case name becomes part of the test name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Reframe, ReframeFitTest, ::testing::ValuesIn(kFitCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DegenerateCase {
  const char* name;
  int projection;
  float width, height, pixelAspect, framingScale, angle;
  float radius;
  int flags;
  // True where the sphere gives no usable size or the framed camera would leave the float range.
  // Where it is false, a new distance is allowed and just has to be finite.
  bool keepsDistance;  // the focus distance stays 10
};
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
const DegenerateCase kDegenerateCases[] = {
    {"RadiusZero", 1, 800, 600, 1, 1, 0.5f, 0, 5, true},
    {"RadiusNegative", 1, 800, 600, 1, 1, 0.5f, -2, 5, true},
    {"RadiusNaN", 0, 800, 600, 1, 1, 0.5f, kNaN, 5, true},
    {"RadiusInfinite", 1, 800, 600, 1, 1, 0.5f, kInf, 5, true},
    {"FlagsZero", 1, 800, 600, 1, 1, 0.5f, 2, 0, true},
    {"FlagsEmpty", 0, 800, 600, 1, 1, 0.5f, 2, 2, true},
    {"SizeNaN", 1, kNaN, kNaN, 1, 1, 0.5f, 2, 5, false},
    {"SizeInfinite", 0, kInf, 600, 1, 1, 0.5f, 2, 5, false},
    {"AspectsBroken", 1, 800, 600, kNaN, -1, 0.5f, 2, 5, false},
    {"AngleZero", 1, 800, 600, 1, 1, 0, 2, 5, false},
    {"AnglePi", 1, 800, 600, 1, 1, 3.1415927f, 2, 5, false},
    {"AngleNaN", 1, 800, 600, 1, 1, kNaN, 2, 5, false},
    {"TinyWidth", 1, 1e-30f, 1e30f, 1, 1, 0.5f, 2, 5, false},
    {"HugeRadius", 1, 800, 600, 1, 1, 0.5f, 3e38f, 5, true},
    {"HugeRadiusParallel", 0, 800, 600, 1, 1, 0.5f, 3e38f, 5, true},
    // The framed eye lies in range, but its distance squared (or the zoom's) does not.
    {"DistanceSquaredBeyondTheRange", 1, 800, 600, 1, 1, 0.5f, 1e19f, 5, true},
    {"ZoomSquaredBeyondTheRange", 0, 800, 600, 1, 1, 0.5f, 1e19f, 5, true},
};
class ReframeDegenerateTest : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(ReframeDegenerateTest, NeverProducesNaN) {
  const DegenerateCase& c = GetParam();
  Ryx3DViewpoint vp;  // focus distance 10
  vp.SetProjectionType(c.projection);
  float angle = c.angle;
  vp.SetAngle(angle);
  vp.Reframe(c.width, c.height, c.pixelAspect, c.framingScale,
             Ryx3DBoundingSphere(RyxMathPointf(1, 2, 3), c.radius, c.flags));
  const float distance = vp.GetFocusDistance();
  // The squares are formed in float, so a zoom or distance that is finite itself but too large to
  // be squared fails here as infinity.
  for (const float v :
       {vp.GetOrigin().x, vp.GetOrigin().y, vp.GetOrigin().z, vp.GetTarget().x, vp.GetTarget().y,
        vp.GetTarget().z, vp.GetZoom(), vp.GetZoom() * vp.GetZoom(), distance * distance})
    EXPECT_TRUE(std::isfinite(v)) << v;
  // The target moves to the centre in each of these cases, even where the radius or the flags rule
  // out a new distance.
  EXPECT_EQ(vp.GetTarget().z, 3);
  if (c.keepsDistance) {
    EXPECT_FLOAT_EQ(vp.GetFocusDistance(), 10);
  }
}
INSTANTIATE_TEST_SUITE_P(Reframe, ReframeDegenerateTest, ::testing::ValuesIn(kDegenerateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReframeTest, NullSightAndZeroFocusStillGiveAFiniteCamera) {
  Ryx3DViewpoint vp;
  vp.SetOrigin(RyxMathPointf(0, 0, 0));
  vp.SetTarget(RyxMathPointf(0, 0, 0));
  vp.SetSightDirectionAs(RyxMathDirectionf(0, 0, 0));
  // With radius 0 there is no size to frame and no old distance to keep, so the distance falls
  // back to 1, and the null sight to (1, 0, 0): the eye lands at 5 - 1 = 4.
  vp.Reframe(800, 600, 1, 1, Ryx3DBoundingSphere(RyxMathPointf(5, 0, 0), 0, 5));
  EXPECT_FLOAT_EQ(vp.GetFocusDistance(), 1);
  EXPECT_EQ(vp.GetOrigin().x, 4);  // along (1, 0, 0)
  vp.Reframe(800, 600, 1, 1, Ryx3DBoundingSphere(RyxMathPointf(kNaN, 0, 0), 1, 5));
  EXPECT_EQ(vp.GetTarget().x, 5);  // no centre to look at: unchanged
}

// Framed from 4.2e38 off, the eye lies in the float range at 1.2e38, but the way from
// it to the centre at -3e38 does not; the kept distance, 10, is lost to rounding there.
TEST(ReframeTest, CentreAtTheEndOfTheRangeWhereNoDistanceWorksLeavesTheCamera) {
  Ryx3DViewpoint vp;  // at (0, 0, 10), looking along -z at the origin
  vp.Reframe(800, 600, 1, 1, Ryx3DBoundingSphere(RyxMathPointf(0, 0, -3e38f), 1e38f, 5));
  EXPECT_EQ(vp.GetOrigin().z, 10);
  EXPECT_EQ(vp.GetTarget().z, 0);
  // The framed distance is again about 4.2e38 and out of range, so the old one is tried. Floats
  // near 1e6 are 0.0625 apart, so an offset of 10 survives and the eye lands at -999990.
  vp.Reframe(800, 600, 1, 1, Ryx3DBoundingSphere(RyxMathPointf(0, 0, -1e6f), 1e38f, 5));
  EXPECT_EQ(vp.GetTarget().z, -1e6f);  // here the kept distance works
  EXPECT_FLOAT_EQ(vp.GetFocusDistance(), 10);
}
}  // namespace
