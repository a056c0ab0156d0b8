// Comparison of viewpoint cameras for the camera tests, field by field and bit for
// bit (floats compared with ==).
#pragma once

#include <gtest/gtest.h>

#include <array>

#include "RyxViewpoint.h"
#include "TourHarness.h"

// Every camera value a viewpoint copy carries.
inline ::testing::AssertionResult SameCamera(const Ryx3DViewpoint& a, const Ryx3DViewpoint& b) {
  // Arrays let one `!=` compare all three components with float ==, so 0.0 matches -0.0 and a NaN
  // component differs even from itself.
  const auto point = [](const RyxMathPointf& p) { return std::array<float, 3>{p.x, p.y, p.z}; };
  const auto direction = [](const RyxMathDirectionf& d) {
    return std::array<float, 3>{d.x, d.y, d.z};
  };
  // Prints the values of `a` first, then those of `b`; the first field that differs ends the
  // comparison, so later differences go unreported.
  const auto describe = [&](const char* what, std::array<float, 3> x, std::array<float, 3> y) {
    return ::testing::AssertionFailure()
           << what << " differs: (" << x[0] << ", " << x[1] << ", " << x[2] << ") vs (" << y[0]
           << ", " << y[1] << ", " << y[2] << ")";
  };
  if (point(a.GetOrigin()) != point(b.GetOrigin()))
    return describe("origin", point(a.GetOrigin()), point(b.GetOrigin()));
  if (point(a.GetTarget()) != point(b.GetTarget()))
    return describe("target", point(a.GetTarget()), point(b.GetTarget()));
  if (direction(a.GetSightDirection()) != direction(b.GetSightDirection()))
    return describe("sight", direction(a.GetSightDirection()), direction(b.GetSightDirection()));
  if (direction(a.GetUpDirection()) != direction(b.GetUpDirection()))
    return describe("up", direction(a.GetUpDirection()), direction(b.GetUpDirection()));
  // Compared even when neither viewpoint has a projection direction of its own; the flag gets its
  // own check below.
  if (direction(a.GetProjectionDirection()) != direction(b.GetProjectionDirection()))
    return describe("projection direction", direction(a.GetProjectionDirection()),
                    direction(b.GetProjectionDirection()));
  if (a.IsProjectionDirection() != b.IsProjectionDirection())
    return ::testing::AssertionFailure() << "own projection direction differs";
  if (a.GetProjectionType() != b.GetProjectionType())
    return ::testing::AssertionFailure() << "projection type differs";
  // Both are compared whatever the projection type, so a change to the one not in use also counts
  // as a difference.
  if (a.GetZoom() != b.GetZoom() || a.GetAngle() != b.GetAngle())
    return ::testing::AssertionFailure() << "zoom or angle differs";
  // Modification counts are not compared; a test that cares checks them itself.
  return ::testing::AssertionSuccess();
}

// A camera at `origin` looking at `target` along the unit direction between them.
inline void PlaceCamera(Ryx3DViewpoint& vp, RyxMathPointf origin, RyxMathPointf target,
                        RyxMathVectorf up) {
  // Zoom, angle and projection settings keep the values the viewpoint already had.
  vp.SetOrigin(origin);
  vp.SetTarget(target);
  // From (3, -7, 2) to (1, 1, 1) the difference is (-2, 8, -1).
  vp.SetSightDirectionAs(RyxMathDirectionf(target - origin));
  vp.SetUpDirection(RyxMathDirectionf(up));
}
