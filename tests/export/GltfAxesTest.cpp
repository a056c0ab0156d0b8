// The turn from the host's Z-up, row-vector scene to glTF's Y-up, column-vector one:
// a known vertex and known cameras land exactly where glTF readers expect them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "RyxVizViewer.h"
#include "output/GltfAxes.h"
#include "output/TourSampler.h"

namespace ryxtour::gltf {
namespace {

// p (x, y, z) through a glTF matrix (column-major, column vectors).
Vec3 Apply(const std::array<double, 16>& m, const Vec3& p) {
  Vec3 q{};
  for (int r = 0; r < 3; ++r)
    q[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
  return q;
}

TEST(GltfAxesTest, AVertexOfAPlacedRepLandsWhereTheHostDrawsItTurnedToYUp) {
  // A bag's host matrix (row vectors: p × M): a quarter turn about z, then (10, 20, 30).
  const std::array<double, 16> bag = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  const Vec3 vertex{1, 2, 3};
  // In the host: (1, 2, 3) × M = (−2, 1, 3) + (10, 20, 30).
  const Vec3 host{8, 21, 33};
  // glTF reads the same 16 numbers as a column-major matrix for column vectors, under
  // the root's turn.
  const Vec3 placed = Apply(bag, vertex);
  EXPECT_EQ(placed, host);
  const Vec3 world = Apply(kZUpToYUp, placed);
  EXPECT_EQ(world, (Vec3{8, 33, -21}));
  EXPECT_EQ(world, ToYUp(host));
}

struct CameraCase {
  const char* name;
  std::array<float, 3> origin, target, up;
  Vec3 translation;
  std::array<double, 4> rotation;  // x, y, z, w
};

const double kHalf = std::sqrt(0.5);
const CameraCase kCameraCases[] = {
    // Looking along +y with +z up: glTF's own camera, looking down −Z with +Y up.
    {"AlongYZUp", {0, -10, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 10}, {0, 0, 0, 1}},
    // Straight down with +y up: glTF's camera turned −90° about x.
    {"StraightDown", {1, 2, 5}, {1, 2, 0}, {0, 1, 0}, {1, 5, -2}, {-kHalf, 0, 0, kHalf}},
    // Along +x with +z up: turned −90° about y (its −Z onto +x).
    {"AlongX", {-4, 0, 0}, {0, 0, 0}, {0, 0, 1}, {-4, 0, 0}, {0, -kHalf, 0, kHalf}},
};

class CameraPoseTest : public testing::TestWithParam<CameraCase> {};

TEST_P(CameraPoseTest, LooksDownMinusZWithPlusYUp) {
  const CameraCase& c = GetParam();
  RyxVizViewer viewer(800, 600, 1, 1);
  Ryx3DViewpoint& vp = viewer.GetMain3DViewpoint();
  const RyxMathPointf origin(c.origin[0], c.origin[1], c.origin[2]);
  const RyxMathPointf target(c.target[0], c.target[1], c.target[2]);
  vp.SetOrigin(origin);
  vp.SetTarget(target);
  vp.SetSightDirectionAs(RyxMathDirectionf(target - origin));
  vp.SetUpDirection(RyxMathDirectionf(RyxMathVectorf(c.up[0], c.up[1], c.up[2])));
  const CameraPose pose = PoseOf(SampleCamera(viewer, 0));
  EXPECT_EQ(pose.translation, c.translation);
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(pose.rotation[k], c.rotation[k], 1e-12) << k;
}

INSTANTIATE_TEST_SUITE_P(Cameras, CameraPoseTest, testing::ValuesIn(kCameraCases),
                         [](const testing::TestParamInfo<CameraCase>& i) { return i.param.name; });

TEST(GltfAxesTest, TheIdentityCameraIsExact) {
  CameraSample s;
  s.eye = {0, -10, 0};
  s.right = {1, 0, 0};
  s.up = {0, 0, 1};
  s.back = {0, -1, 0};
  const CameraPose pose = PoseOf(s);
  EXPECT_EQ(pose.rotation, (std::array<double, 4>{0, 0, 0, 1}));
  EXPECT_EQ(pose.translation, (Vec3{0, 0, 10}));
}

}  // namespace
}  // namespace ryxtour::gltf
