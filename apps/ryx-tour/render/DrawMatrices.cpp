/*
 * Double-precision matrix work for one drawn item: the transform for its normals, and the
 * placement of a unit circle as a sphere's outline. FrameDraw::Surface passes the first a
 * model-view matrix and takes from the determinant's sign whether the winding flips;
 * FrameDraw::Lines multiplies the second by the view before drawing.
 */
#include "render/DrawMatrices.h"

#include <cmath>

namespace ryxtour::render {

std::array<float, 9> NormalMatrix(const Mat4& m, double* determinant) {
  const double a = m[0], b = m[4], c = m[8];
  const double d = m[1], e = m[5], f = m[9];
  const double g = m[2], h = m[6], i = m[10];
  const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const double D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
  const double G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
  const double det = a * A + b * B + c * C;
  *determinant = det;
  // A flattened matrix (determinant near 0) gives all-zero normals rather than a division by zero;
  // the caller still gets the raw determinant. Scaling x by 2 gives det 2, s 0.5 and the diagonal
  // 0.5, 1, 1.
  const double s = (std::fabs(det) > 1e-300 && std::isfinite(det)) ? 1 / det : 0;
  // The inverse is the transposed cofactor matrix over det, so its transpose is the
  // cofactor matrix (rows A B C, D E F, G H I) over det; stored here column by column.
  return {static_cast<float>(A * s), static_cast<float>(D * s), static_cast<float>(G * s),
          static_cast<float>(B * s), static_cast<float>(E * s), static_cast<float>(H * s),
          static_cast<float>(C * s), static_cast<float>(F * s), static_cast<float>(I * s)};
}

Mat4 SilhouetteModel(const DrawItem& item, const ViewProjection& camera) {
  std::array<double, 3> c = item.center;
  double r = item.radius;
  std::array<double, 3> n;
  if (camera.perspective) {
    std::array<double, 3> toEye{camera.eye[0] - c[0], camera.eye[1] - c[1], camera.eye[2] - c[2]};
    const double d2 = toEye[0] * toEye[0] + toEye[1] * toEye[1] + toEye[2] * toEye[2];
    const double d = std::sqrt(d2);
    // In perspective the outline is where sight lines touch the sphere: nearer the eye than the
    // centre, and smaller. With r 3 and d 5 it moves 9/5 = 1.8 towards the eye and its radius
    // becomes 3 * 0.8 = 2.4. The shift needs the full r, so r shrinks only after the loop.
    if (d > r && d > 0) {
      for (int k = 0; k < 3; ++k) {
        c[k] += toEye[k] * (r * r / d2);
        n[k] = toEye[k] / d;
      }
      r *= std::sqrt(1 - r * r / d2);
    } else {
      // From inside or on the sphere no sight line touches it, so the full-size circle faces
      // against the sight.
      n = {-camera.forward[0], -camera.forward[1], -camera.forward[2]};
    }
  } else {
    n = {-camera.forward[0], -camera.forward[1], -camera.forward[2]};
  }
  // Two unit axes perpendicular to n.
  std::array<double, 3> helper =
      std::fabs(n[2]) < 0.9 ? std::array<double, 3>{0, 0, 1} : std::array<double, 3>{1, 0, 0};
  // The helper is never nearly parallel to a unit n, so this cross product keeps a length of at
  // least about 0.43 and can be divided by it.
  std::array<double, 3> a{n[1] * helper[2] - n[2] * helper[1], n[2] * helper[0] - n[0] * helper[2],
                          n[0] * helper[1] - n[1] * helper[0]};
  const double an = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  for (double& k : a)
    k /= an;
  const std::array<double, 3> b{n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2],
                                n[0] * a[1] - n[1] * a[0]};
  // Only the in-plane axes carry the radius; the circle has z 0, so n can stay unscaled.
  return {a[0] * r, a[1] * r, a[2] * r, 0, b[0] * r, b[1] * r, b[2] * r, 0,
          n[0],     n[1],     n[2],     0, c[0],     c[1],     c[2],     1};
}

}  // namespace ryxtour::render
