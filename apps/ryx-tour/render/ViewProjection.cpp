#include "render/ViewProjection.h"

#include <algorithm>
#include <cmath>

#include "RyxViewpoint.h"

namespace ryxtour::render {
namespace {

using Vec = std::array<double, 3>;

Vec Sub(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double Dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
Vec Cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
bool Finite(const Vec& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}
// `v` made unit; false when it has no usable length.
bool Normalize(Vec& v) {
  const double n = std::sqrt(Dot(v, v));
  if (!(n > 1e-30) || !std::isfinite(n)) return false;
  for (double& k : v)
    k /= n;
  return true;
}
Vec Of(const RyxMathPointf& p) {
  return {p.x, p.y, p.z};
}
Vec Of(const RyxMathDirectionf& d) {
  return {d.x, d.y, d.z};
}
double Positive(double v, double fallback) {
  return std::isfinite(v) && v > 0 ? v : fallback;
}

// Below this many focus radii from the focus sphere, the near plane stops following
// the distance to it.
constexpr double kCloseToFocus = 1.0;

}  // namespace

ViewProjection MakeViewProjection(const Ryx3DViewpoint& viewpoint, const ViewerShape& viewer,
                                  int imageWidth, int imageHeight, const Vec& center, double radius,
                                  const Sphere* focus) {
  ViewProjection m;
  Vec eye = Of(viewpoint.GetOrigin());
  if (!Finite(eye)) eye = {0, 0, 10};
  Vec f = Sub(Of(viewpoint.GetTarget()), eye);
  if (!Finite(f) || !Normalize(f)) {
    f = Of(viewpoint.GetSightDirection());
    if (!Finite(f) || !Normalize(f)) f = {1, 0, 0};
  }
  Vec up = Of(viewpoint.GetUpDirection());
  Vec s = Cross(f, up);
  if (!Finite(s) || !Normalize(s)) {
    // Up along the sight: take the scene axis least aligned with it.
    const Vec axes[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    const Vec* best = &axes[0];
    for (const Vec& a : axes)
      if (std::fabs(Dot(a, f)) < std::fabs(Dot(*best, f))) best = &a;
    s = Cross(f, *best);
    Normalize(s);
  }
  const Vec u = Cross(s, f);
  m.eye = eye;
  m.forward = f;
  // View: rows s, u, -f.
  m.view = {s[0], u[0], -f[0], 0, s[1],         u[1],         -f[1],       0,
            s[2], u[2], -f[2], 0, -Dot(s, eye), -Dot(u, eye), Dot(f, eye), 1};

  const double viewerAspect = Positive(Positive(viewer.width, 1) / Positive(viewer.height, 1), 1) *
                              Positive(viewer.pixelAspect, 1);
  const double imageAspect =
      static_cast<double>(std::max(imageWidth, 1)) / std::max(imageHeight, 1);
  // The image's vertical field over the camera's: above 1 when the image is narrower.
  const double grow = imageAspect >= viewerAspect ? 1.0 : viewerAspect / imageAspect;

  // Depth range around everything drawn.
  double nearZ = 0.01, farZ = 100;
  if (std::isfinite(radius) && radius > 0 && Finite(center)) {
    const double d = Dot(Sub(center, eye), f);
    nearZ = d - radius * 1.01;
    farZ = d + radius * 1.01;
  }
  m.perspective = viewpoint.GetProjectionType() != RyxParallelProjection;
  std::array<double, 16>& p = m.projection;
  p.fill(0);
  if (m.perspective) {
    double angle = viewpoint.GetAngle();
    if (!std::isfinite(angle)) angle = 0.5235988;
    angle = std::min(std::max(angle, 1e-3), 3.14159265358979 - 1e-3);
    m.tanHalfHeight = std::tan(angle / 2) * grow;
    farZ = std::max(farZ, 1e-3);
    // Ahead of the focus: what the focus sphere allows; otherwise what the depth
    // buffer allows.
    double front = -1;
    if (focus != nullptr && std::isfinite(focus->radius) && focus->radius >= 0 &&
        Finite(focus->center))
      front = Dot(Sub(focus->center, eye), f) - focus->radius;
    const double r = focus != nullptr ? focus->radius : 0;
    if (front >= kCloseToFocus * r && front > farZ * 1e-7)
      nearZ = std::min(std::max(nearZ, 0.5 * front), 0.9 * front);
    else if (front > -2 * r && r > 0)
      // Close to the focus or inside its sphere (flying through or past it): its
      // wall that close before the eye would fill the picture, so the near plane
      // goes from half a radius (where the case above ends) to the focus's centre as
      // the eye reaches the sphere, and stays there inside it (at least half a radius).
      nearZ = std::max(
          front > 0 ? 0.5 * r + (r - front) / r * (front + 0.5 * r) : std::max(0.5 * r, front + r),
          farZ * 1e-4);
    else
      nearZ = std::max(nearZ, farZ * 1e-4);
    const double fy = 1 / m.tanHalfHeight;
    p[0] = fy / imageAspect;
    p[5] = fy;
    p[10] = -(farZ + nearZ) / (farZ - nearZ);
    p[11] = -1;
    p[14] = -2 * farZ * nearZ / (farZ - nearZ);
  } else {
    const double zoom = Positive(viewpoint.GetZoom(), 1);
    m.halfHeight = zoom / 2 * grow;
    if (!(farZ - nearZ > 1e-9)) farZ = nearZ + 1;
    p[0] = 1 / (m.halfHeight * imageAspect);
    p[5] = 1 / m.halfHeight;
    p[10] = -2 / (farZ - nearZ);
    p[14] = -(farZ + nearZ) / (farZ - nearZ);
    p[15] = 1;
  }
  return m;
}

bool ProjectToPixel(const ViewProjection& c, int w, int h, const Vec& p, double* x, double* y) {
  double v[4], q[4];
  for (int r = 0; r < 4; ++r)
    v[r] = c.view[r] * p[0] + c.view[4 + r] * p[1] + c.view[8 + r] * p[2] + c.view[12 + r];
  for (int r = 0; r < 4; ++r)
    q[r] = c.projection[r] * v[0] + c.projection[4 + r] * v[1] + c.projection[8 + r] * v[2] +
           c.projection[12 + r] * v[3];
  if (!(q[3] > 0)) return false;
  *x = (q[0] / q[3] + 1) / 2 * w;
  *y = (1 - q[1] / q[3]) / 2 * h;
  return true;
}

}  // namespace ryxtour::render
