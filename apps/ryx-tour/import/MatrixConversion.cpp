/*
 * Builds the host's matrices from assimp's and chains them, with an empty vector standing for the
 * identity throughout. HostMatrixOf and ThenApply clear a result that comes out as the identity,
 * and ThenApply hands back the other operand when one is empty.
 */
#include "import/MatrixConversion.h"

#include <cmath>

#include "import/ImportedModel.h"
#include "RyxGraphic.h"

namespace ryxtour {
namespace {

// Compares exactly, so a matrix off by rounding is kept; `m` must hold 16 elements.
bool IsIdentity(const std::vector<double>& m) {
  for (int i = 0; i < 16; ++i)
    if (m[i] != (i % 5 == 0 ? 1.0 : 0.0)) return false;
  return true;
}

}  // namespace

std::vector<double> HostMatrixOf(const float a[16], const std::function<std::string()>& what) {
  // Comes before the affine test, which would report a NaN in the last row as not affine.
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(a[i]))
      throw ModelError(what() + " has a transform that is not finite (row " +
                       std::to_string(i / 4 + 1) + ", column " + std::to_string(i % 4 + 1) + ")");
  if (a[12] != 0 || a[13] != 0 || a[14] != 0 || a[15] != 1)
    throw ModelError(what() + " has a transform that is not affine (its last row is not 0, 0, 0, 1)");
  // Transposes: the translation in a[3], a[7], a[11] lands in h[12], h[13], h[14].
  std::vector<double> h(16);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      h[r * 4 + c] = a[c * 4 + r];
  if (IsIdentity(h)) h.clear();
  return h;
}

std::vector<double> YUpToZUp() {
  // Rows are the images of the axes: x → x, y → z, z → −y.
  return {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
}

std::vector<double> TurnToZUp(UpAxis up) {
  // Rows are the images of the axes x, y, z; each turn maps `up` to (0, 0, 1).
  switch (up) {
    // z goes to −x to keep the determinant +1; +x would mirror the model.
    case UpAxis::PlusX: return {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    case UpAxis::MinusX: return {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    case UpAxis::PlusY: return YUpToZUp();
    case UpAxis::MinusY: return {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    case UpAxis::MinusZ: return {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    case UpAxis::PlusZ:
    case UpAxis::FromFile: break;
  }
  return {};
}

std::vector<double> ThenApply(const std::vector<double>& first, const std::vector<double>& second) {
  if (first.empty()) return second;
  if (second.empty()) return first;
  Ryx4x4Matrix product(first.data());
  product *= Ryx4x4Matrix(second.data());
  std::vector<double> out(product.Data(), product.Data() + 16);
  // Opposite turns cancel: YUpToZUp then the MinusY turn takes y to z and back to y.
  if (IsIdentity(out)) out.clear();
  return out;
}

}  // namespace ryxtour
