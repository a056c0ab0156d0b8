// Node transforms, from assimp's matrix convention to the host's.
//
// assimp (aiMatrix4x4) stores a matrix row-major and applies it to column vectors:
// p' = A · p, the translation in the last column (a4, b4, c4), the last row 0, 0, 0, 1.
// The host (Ryx4x4Matrix) stores a matrix row-major too but applies it to row
// vectors: p' = p × H, the translation in the last row (elements 12, 13, 14), the last
// column 0, 0, 0, 1. The same mapping is therefore the transpose: H(r, c) = A(c, r),
// and a chain of placements that assimp writes parent · child reads child × parent on
// the host, which is the order in which the host's bags apply their matrices (a bag's
// matrix maps its children into its parent).
//
// The host's scenes have Z up (the standard views and the orbit turn about the Z
// axis), so the model's root is turned from the file's up axis to +Z (UpAxis.h says
// which axis a file has). From Y up (glTF; COLLADA and IFC, which assimp turns to Y up)
// the turn is +90° about X: (x, y, z) → (x, −z, y), the front of a glTF model (+Z)
// facing −Y.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "import/UpAxis.h"

namespace ryxtour {

// The host matrix (16 values, row-major, row-vector convention) of the assimp matrix
// whose elements a1, a2, …, d4 are `a[0]` to `a[15]`. Empty when it is the identity.
// Throws ModelError when an element is not finite or the matrix is not affine (its
// last row is not 0, 0, 0, 1); `what` names the node in the message (called only then).
std::vector<double> HostMatrixOf(const float a[16], const std::function<std::string()>& what);

// The host matrix of the turn from assimp's Y-up axes to the host's Z-up ones.
std::vector<double> YUpToZUp();

// The host matrix of the turn that brings `up` to +Z: a rotation (no mirror), empty for
// +Z. From ±Y about X, from ±X about Y, from −Z half a turn about X.
std::vector<double> TurnToZUp(UpAxis up);

// `first` then `second` (either may be empty, the identity), on the host: p × first ×
// second. Empty when the product is the identity.
std::vector<double> ThenApply(const std::vector<double>& first, const std::vector<double>& second);

}  // namespace ryxtour
