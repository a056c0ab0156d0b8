#include "output/GltfAxes.h"

#include <cmath>

namespace ryxtour::gltf {

CameraPose PoseOf(const CameraSample& camera) {
  CameraPose pose;
  pose.translation = ToYUp(camera.eye);
  // The rotation's columns: the node's x, y and z axes in glTF's scene.
  const Vec3 x = ToYUp(camera.right), y = ToYUp(camera.up), z = ToYUp(camera.back);
  const double m00 = x[0], m10 = x[1], m20 = x[2];
  const double m01 = y[0], m11 = y[1], m21 = y[2];
  const double m02 = z[0], m12 = z[1], m22 = z[2];
  // The quaternion of a rotation matrix, from its largest diagonal term for accuracy.
  double qx, qy, qz, qw;
  const double trace = m00 + m11 + m22;
  if (trace > 0) {
    const double s = 2 * std::sqrt(trace + 1);
    qw = s / 4;
    qx = (m21 - m12) / s;
    qy = (m02 - m20) / s;
    qz = (m10 - m01) / s;
  } else if (m00 > m11 && m00 > m22) {
    const double s = 2 * std::sqrt(1 + m00 - m11 - m22);
    qw = (m21 - m12) / s;
    qx = s / 4;
    qy = (m01 + m10) / s;
    qz = (m02 + m20) / s;
  } else if (m11 > m22) {
    const double s = 2 * std::sqrt(1 + m11 - m00 - m22);
    qw = (m02 - m20) / s;
    qx = (m01 + m10) / s;
    qy = s / 4;
    qz = (m12 + m21) / s;
  } else {
    const double s = 2 * std::sqrt(1 + m22 - m00 - m11);
    qw = (m10 - m01) / s;
    qx = (m02 + m20) / s;
    qy = (m12 + m21) / s;
    qz = s / 4;
  }
  const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  pose.rotation = {qx / n, qy / n, qz / n, qw / n};
  return pose;
}

}  // namespace ryxtour::gltf
