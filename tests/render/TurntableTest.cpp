// The live window's mouse navigation on a host camera: the turntable keeps the
// distance to its pivot and the vertical, stops short of the pole, the pan carries the
// pivot along at the target's scale, and the zoom never reaches the target.
#include <gtest/gtest.h>

#include <cmath>

#include "RyxViewpoint.h"
#include "render/Turntable.h"

namespace {

using ryxtour::render::Point3;

// Looking along +y at the origin from 10 units away, +z up, 60° of field.
Ryx3DViewpoint Camera() {
  Ryx3DViewpoint camera;
  camera.SetOrigin(RyxMathPointf(0, -10, 0));
  camera.SetTarget(RyxMathPointf(0, 0, 0));
  camera.SetSightDirectionAs(RyxMathDirectionf(0, 1, 0));
  camera.SetUpDirection(RyxMathDirectionf(0, 0, 1));
  float angle = 1.0471976f;
  camera.SetAngle(angle);
  return camera;
}

double DistanceTo(const RyxMathPointf& p, const Point3& c) {
  return std::sqrt((p.x - c[0]) * (p.x - c[0]) + (p.y - c[1]) * (p.y - c[1]) +
                   (p.z - c[2]) * (p.z - c[2]));
}

TEST(Turntable, OrbitKeepsTheDistanceAndStopsShortOfThePole) {
  Ryx3DViewpoint camera = Camera();
  const Point3 pivot{0, 0, 0};
  ryxtour::render::Orbit(camera, pivot, 100, 0);
  EXPECT_NEAR(DistanceTo(camera.GetOrigin(), pivot), 10, 1e-4);
  EXPECT_NEAR(camera.GetOrigin().z, 0, 1e-5);
  // A drag far past the top: the eye ends a degree from straight above, never beyond.
  ryxtour::render::Orbit(camera, pivot, 0, 10000);
  const double fromVertical = std::acos(camera.GetOrigin().z / 10);
  EXPECT_NEAR(fromVertical, 3.14159265358979 / 180, 1e-3);
  EXPECT_NEAR(DistanceTo(camera.GetOrigin(), pivot), 10, 1e-4);
  EXPECT_GT(camera.GetUpDirection().z, 0);  // not upside down
}

TEST(Turntable, PanCarriesThePivotAlongAtTheTargetsScale) {
  Ryx3DViewpoint camera = Camera();
  Point3 pivot{0, 0, 0};
  // 100 pixels of a 200-pixel-high view at 10 units and 60°: half the field, 5.77 units.
  ryxtour::render::Pan(camera, pivot, 100, 0, 200);
  const double half = 10 * std::tan(1.0471976 / 2);
  EXPECT_NEAR(camera.GetOrigin().x, -half, 1e-4);  // the scene follows the cursor right
  EXPECT_NEAR(camera.GetTarget().x, -half, 1e-4);
  EXPECT_NEAR(pivot[0], -half, 1e-4);
  EXPECT_NEAR(camera.GetOrigin().y, -10, 1e-5);
}

TEST(Turntable, ZoomNeverReachesTheTarget) {
  Ryx3DViewpoint camera = Camera();
  ryxtour::render::Zoom(camera, 1);
  EXPECT_NEAR(camera.GetOrigin().y, -10 * ryxtour::render::kZoomPerStep, 1e-4);
  ryxtour::render::Zoom(camera, 1e6);
  EXPECT_LT(camera.GetOrigin().y, 0);
  ryxtour::render::Zoom(camera, -1e6);  // and backwards, no overflow into infinity
  EXPECT_TRUE(std::isfinite(camera.GetOrigin().y));
}

}  // namespace
