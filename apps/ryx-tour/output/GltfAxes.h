// From the host's conventions to glTF's.
//
// The host's scene is Z up, and its matrices are row-major for row vectors (a point p
// maps to p × M, translation in elements 12 to 14). glTF's scene is Y up, its matrices
// column-major for column vectors (M × p, translation in elements 12 to 14 too): the
// same 16 numbers in the same order, so a bag's matrix is written as it is stored. The
// axes turn by −90° about x: (x, y, z) → (x, z, −y), exactly, with no rounding; the
// export's root node carries that turn, so that the nodes below it keep the host's
// coordinates and matrices. The camera node stands outside it, in glTF's axes: it sits
// at the eye and turns so that its −Z looks along the sight and its +Y is the camera's
// up (made perpendicular to the sight), as glTF's cameras look.
#pragma once

#include <array>

#include "output/TourSampler.h"

namespace ryxtour::gltf {

using Vec3 = std::array<double, 3>;

// (x, y, z) of the host → (x, z, −y) of glTF.
constexpr Vec3 ToYUp(const Vec3& v) {
  return {v[0], v[2], -v[1]};
}

// The root node's matrix (column-major): the turn above.
constexpr std::array<double, 16> kZUpToYUp = {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};

// A camera node's translation and rotation (quaternion x, y, z, w, unit) in glTF's
// axes.
struct CameraPose {
  Vec3 translation{};
  std::array<double, 4> rotation{0, 0, 0, 1};
};

CameraPose PoseOf(const CameraSample& camera);

}  // namespace ryxtour::gltf
