// The seven standard views: the sight and up directions each index sets.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "CameraExpect.h"

namespace {

// Each row pairs a view index with the exact sight and up that SetStdViewpoint must leave on a
// camera. The parameterized test applies the index to an already placed and zoomed camera, then
// compares it with a snapshot taken just before the call. A separate test checks the geometry of
// view 0 by itself, without the table.
struct StandardViewCase {
  const char* name;
  int index;
  float sight[3];
  float up[3];
};

void PrintTo(const StandardViewCase& view, std::ostream* os) {
  *os << view.name;
}

constexpr float kIso = -0.57735026f;
// Indices outside 0 to 6 are accepted: 7 and -1 both give the directions of view 4.
const StandardViewCase kStandardViewCases[] = {
    {"Isometric", 0, {kIso, kIso, kIso}, {-0.40824831f, -0.40824831f, 0.81649661f}},
    {"StraightDown", 1, {0, 0, -1}, {-1, 0, 0}},
    {"AlongMinusX", 2, {-1, 0, 0}, {0, 0, 1}},
    {"AlongPlusY", 3, {0, 1, 0}, {0, 0, 1}},
    {"AlongPlusX", 4, {1, 0, 0}, {0, 0, 1}},
    {"StraightUp", 5, {0, 0, 1}, {-1, 0, 0}},
    {"AlongMinusY", 6, {0, -1, 0}, {0, 0, 1}},
    {"IndexSevenAsFour", 7, {1, 0, 0}, {0, 0, 1}},
    {"MinusOneAsFour", -1, {1, 0, 0}, {0, 0, 1}},
};

class StandardViews : public ::testing::TestWithParam<StandardViewCase> {};

TEST_P(StandardViews, SetSightAndUpOnlyInOneModification) {
  const StandardViewCase& view = GetParam();
  OwnTour c;
  Ryx3DViewpoint vp;
  PlaceCamera(vp, {3, -7, 2}, {1, 1, 1}, {0, 0, 1});
  float zoom = 4.0f;
  vp.SetZoom(zoom);
  // Taken after the setup, so that the modifications made by placing and zooming don't enter the
  // count below.
  const Ryx3DViewpoint before = vp;

  c->SetStdViewpoint(vp, view.index);

  const RyxMathDirectionf sight = vp.GetSightDirection();
  const RyxMathDirectionf up = vp.GetUpDirection();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(sight[k], view.sight[k]) << "sight " << k;
    EXPECT_EQ(up[k], view.up[k]) << "up " << k;
  }
  EXPECT_EQ(vp.GetModificationCount(), before.GetModificationCount() + 1);
  // Nothing else of the camera is written.
  Ryx3DViewpoint expected = before;
  // The directions, already checked against the table, are copied over, so a mismatch here points
  // to some other camera value.
  expected.SetSightDirectionAs(sight);
  expected.SetUpDirection(up);
  EXPECT_TRUE(SameCamera(vp, expected));
}

INSTANTIATE_TEST_SUITE_P(Table, StandardViews, ::testing::ValuesIn(kStandardViewCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StandardViewsIsometric, UpIsPerpendicularToTheSightAndPointsUp) {
  OwnTour c;
  Ryx3DViewpoint vp;
  c->SetStdViewpoint(vp, 0);
  RyxMathDirection sight, up;
  vp.GetSightDirection().GetValue(sight);
  vp.GetUpDirection().GetValue(up);
  // Rounded components don't cancel exactly: with the table's digits the dot product is about
  // 6e-9, hence a tolerance.
  EXPECT_NEAR(RyxMathVector(sight) * RyxMathVector(up), 0.0, 1e-7);
  EXPECT_NEAR(RyxMathVector(up).Norm(), 1.0, 1e-7);
  EXPECT_GT(up.z, 0.0);
}

}  // namespace
