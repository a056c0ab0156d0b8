/*
 * Updates a viewpoint's camera from pixel drags and wheel steps, working in double precision and
 * narrowing to float just before each store. Orbit turns the whole camera about the pivot, Pan
 * slides camera and pivot together, and Zoom changes either the zoom value or the eye's distance.
 * The caller owns the pivot and should hand the same one to Orbit and Pan, since Pan moves it by
 * the same shift as the camera. Results that fail a finiteness check are dropped before anything
 * is stored.
 */
#include "render/Turntable.h"

#include <algorithm>
#include <cmath>

#include "RyxViewpoint.h"

namespace ryxtour::render {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kClosestToVertical = kPi / 180;  // the sight stays a degree off the pole
constexpr double kNearestDistance = 1e-6;         // of the eye to the target, in scene units

Point3 Of(const RyxMathPointf& p) { return {p.x, p.y, p.z}; }
Point3 Of(const RyxMathDirectionf& d) { return {d.x, d.y, d.z}; }
Point3 Sub(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point3 Add(const Point3& a, const Point3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Point3 Scale(const Point3& a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point3 Cross(const Point3& a, const Point3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Length(const Point3& a) { return std::sqrt(Dot(a, a)); }
// Zero, NaN and infinite lengths all end in `fallback`, so callers can chain a second choice for
// vectors that may vanish, such as the cross product of parallel directions.
Point3 Unit(const Point3& a, const Point3& fallback) {
  const double l = Length(a);
  return l > 0 && std::isfinite(l) ? Scale(a, 1 / l) : fallback;
}

// `v` turned by `angle` about the unit `axis` (Rodrigues' formula, right-hand rule).
Point3 Turn(const Point3& v, const Point3& axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return Add(Add(Scale(v, c), Scale(Cross(axis, v), s)), Scale(axis, Dot(axis, v) * (1 - c)));
}

RyxMathPointf PointF(const Point3& p) {
  return RyxMathPointf(static_cast<float>(p[0]), static_cast<float>(p[1]),
                       static_cast<float>(p[2]));
}
RyxMathDirectionf DirectionF(const Point3& d) {
  return RyxMathDirectionf(static_cast<float>(d[0]), static_cast<float>(d[1]),
                           static_cast<float>(d[2]));
}

// The unit sight: from origin to target, or the stored sight where they meet.
Point3 Sight(const Ryx3DViewpoint& camera) {
  // The stored direction matters only while eye and target coincide; if it has no length either,
  // the sight is -Z.
  const Point3 stored = Unit(Of(camera.GetSightDirection()), {0, 0, -1});
  return Unit(Sub(Of(camera.GetTarget()), Of(camera.GetOrigin())), stored);
}

bool Finite(const Point3& p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

}  // namespace

void Orbit(Ryx3DViewpoint& camera, const Point3& pivot, double dx, double dy) {
  const Point3 vertical{0, 0, 1};
  const Point3 sight = Sight(camera);
  // The turn up or down, bounded so that the sight never passes the vertical.
  const double tilt = std::acos(std::clamp(Dot(sight, vertical), -1.0, 1.0));  // 0: up
  const double wanted = dy * kTurnPerPixel;  // > 0: dragging down tilts the sight up
  // The sight's angle from straight up becomes tilt + pitch, so these bounds hold it between 1 and
  // 179 degrees. From a level sight (90) the pitch may run from -89 to 89: 300 pixels ask for 2.4
  // radians, about 137 degrees, and get 89.
  const double lowest = kClosestToVertical - tilt, highest = kPi - kClosestToVertical - tilt;
  // Zero stays inside the range even when the sight already lies within a degree of the pole;
  // otherwise a drag with no vertical part would make the camera jump to the limit.
  const double pitch = std::clamp(wanted, std::min(0.0, lowest), std::max(0.0, highest));
  const double yaw = -dx * kTurnPerPixel;
  const Point3 across = Unit(Cross(sight, vertical), Unit(Cross(Of(camera.GetUpDirection()),
                                                                 sight), {1, 0, 0}));
  // The tilt must come before the turn about the vertical, because `across` was taken from the
  // sight as it was before either.
  auto turnPoint = [&](const Point3& p) {
    return Add(pivot, Turn(Turn(Sub(p, pivot), across, -pitch), vertical, yaw));
  };
  // Directions have no position, so they turn without the pivot's offset.
  auto turnDirection = [&](const Point3& d) { return Turn(Turn(d, across, -pitch), vertical, yaw); };
  const Point3 origin = turnPoint(Of(camera.GetOrigin()));
  const Point3 target = turnPoint(Of(camera.GetTarget()));
  const Point3 newSight = turnDirection(sight);
  const Point3 up = turnDirection(Of(camera.GetUpDirection()));
  // Checked before the first setter, so a bad pivot or drag leaves the old camera whole.
  if (!Finite(origin) || !Finite(target) || !Finite(newSight) || !Finite(up)) return;
  camera.SetOrigin(PointF(origin));
  camera.SetTarget(PointF(target));
  camera.SetSightDirectionAs(DirectionF(newSight));
  camera.SetUpDirection(DirectionF(up));
  if (camera.IsProjectionDirection() != 0)
    camera.SetProjectionDirectionAs(DirectionF(turnDirection(Of(camera.GetProjectionDirection()))));
}

void Pan(Ryx3DViewpoint& camera, Point3& pivot, double dx, double dy, double viewHeight) {
  // Written as a negation so that NaN is refused along with zero and negative heights.
  if (!(viewHeight > 0)) return;
  const Point3 sight = Sight(camera);
  const Point3 right = Unit(Cross(sight, Of(camera.GetUpDirection())),
                            Unit(Cross(sight, {0, 0, 1}), {1, 0, 0}));
  const Point3 up = Cross(right, sight);
  // With the eye on the target this is 0, and a perspective pan then moves nothing.
  const double distance = Length(Sub(Of(camera.GetTarget()), Of(camera.GetOrigin())));
  // Scene units per pixel at the target's distance.
  const double field = camera.GetProjectionType() == 0
                           ? camera.GetZoom()
                           : 2 * distance * std::tan(camera.GetAngle() / 2);
  // At distance 10 with a 90 degree angle the field is 20 units; over 1000 pixels that is 0.02 per
  // pixel, so dragging 50 pixels right moves the camera 1 unit left.
  const double perPixel = field / viewHeight;
  const Point3 shift = Add(Scale(right, -dx * perPixel), Scale(up, dy * perPixel));
  if (!Finite(shift)) return;
  camera.SetOrigin(PointF(Add(Of(camera.GetOrigin()), shift)));
  camera.SetTarget(PointF(Add(Of(camera.GetTarget()), shift)));
  // Keeps the pivot at the same offset from the eye, so a later Orbit turns about the same spot in
  // the picture.
  pivot = Add(pivot, shift);
}

void Zoom(Ryx3DViewpoint& camera, double steps) {
  // One step takes a distance of 10 to 8.5, one step back to about 11.8.
  const double factor = std::pow(kZoomPerStep, steps);
  // Huge step counts can underflow to 0 or overflow to infinity; both leave the camera alone.
  if (!(factor > 0) || !std::isfinite(factor)) return;
  if (camera.GetProjectionType() == 0) {
    float zoom = static_cast<float>(camera.GetZoom() * factor);
    // Tested after the narrowing, since a valid double can still become 0 or infinity as a float.
    if (zoom > 0 && std::isfinite(zoom)) camera.SetZoom(zoom);
    return;
  }
  const Point3 target = Of(camera.GetTarget());
  const Point3 away = Sub(Of(camera.GetOrigin()), target);
  const double distance = Length(away);
  if (!(distance > 0)) return;
  // The floor keeps the computed distance from falling below kNearestDistance: from 2e-6 away, ten
  // steps would scale by about 0.2, but the floor of 0.5 wins.
  const Point3 origin = Add(target, Scale(away, std::max(factor, kNearestDistance / distance)));
  if (Finite(origin)) camera.SetOrigin(PointF(origin));
}

}  // namespace ryxtour::render
