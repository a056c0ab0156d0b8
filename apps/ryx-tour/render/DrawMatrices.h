// The matrices of one drawn item: model-view products, the normal matrix, the model
// of a sphere's silhouette circle, and depths along the sight. Column-major 4 × 4
// matrices for column vectors, as in DrawList.h and ViewProjection.h; worked out in
// double and handed to the GL as float.
#pragma once

#include <array>

#include "render/DrawList.h"
#include "render/ViewProjection.h"

namespace ryxtour::render {

using Mat4 = std::array<double, 16>;

inline Mat4 Multiply(const Mat4& a, const Mat4& b) {
  Mat4 r{};
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      double s = 0;
      for (int k = 0; k < 4; ++k)
        s += a[k * 4 + row] * b[c * 4 + k];
      r[c * 4 + row] = s;
    }
  return r;
}

inline std::array<float, 16> ToFloat(const Mat4& m) {
  std::array<float, 16> f{};
  for (int i = 0; i < 16; ++i)
    f[i] = static_cast<float>(m[i]);
  return f;
}

// The inverse transpose of the upper 3x3 of `m` (column-major), and its determinant.
std::array<float, 9> NormalMatrix(const Mat4& m, double* determinant);

// The model matrix of the unit circle in the xy plane drawn as `item`'s silhouette.
Mat4 SilhouetteModel(const DrawItem& item, const ViewProjection& camera);

// How far ahead of the eye `p` lies along the sight.
inline double ViewDepth(const ViewProjection& camera, const std::array<double, 3>& p) {
  return (p[0] - camera.eye[0]) * camera.forward[0] + (p[1] - camera.eye[1]) * camera.forward[1] +
         (p[2] - camera.eye[2]) * camera.forward[2];
}

}  // namespace ryxtour::render
