// Materials, 4x4 matrices and bounding spheres.
#include "RyxGraphic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "RyxHostInternal.h"
#include "RyxSlotPool.h"

// ---------------------------------------------------------------- RyxGraphicMaterial

namespace {
// The first coefficient's index among a material's values.
constexpr int kFirstCoefficient = 9;
// Thirteen values make up a material: three colours of three channels, then four coefficients. A
// block must go back to the pool with the same size it was taken with, so both calls use these
// constants.
constexpr std::size_t kNarrowBytes = 13 * sizeof(float);
constexpr std::size_t kWideBytes = 13 * sizeof(double);

// Compares bits rather than values: 0.0 and -0.0 count as different, and a NaN equals itself when
// its bits match. Compact storage is therefore chosen only when it loses nothing.
bool SameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}
// True when the float nearest `value` gives it back to the bit.
bool IsFloat(double value) {
  // 0.5 passes; 0.1 fails, since its nearest float widens to about 0.10000000149.
  return SameBits(static_cast<double>(static_cast<float>(value)), value);
}
}  // namespace

// The uniform form holds seven floats: one colour shared by all three types, here white, then the
// four coefficients, here 1, 1, 0, 0. It needs no pool block.
RyxGraphicMaterial::RyxGraphicMaterial()
    : uniform_{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f},
      references_(0),
      destroyRequested_(0),
      pooled_(0),
      form_(kUniform) {
  ++RyxHostGlobals().live.materials;
}

RyxGraphicMaterial::~RyxGraphicMaterial() {
  FreeValues();
  --RyxHostGlobals().live.materials;
}

// Only the narrow and wide forms own a block. Resetting form_ makes a second call free nothing,
// but uniform_ is not filled in here, so a caller that goes on using the material must store
// values afterwards.
void RyxGraphicMaterial::FreeValues() {
  if (form_ == kNarrow) RyxPoolFree(RyxPoolFamily::Materials, narrow_, kNarrowBytes);
  if (form_ == kWide) RyxPoolFree(RyxPoolFamily::Materials, wide_, kWideBytes);
  form_ = kUniform;
}

double RyxGraphicMaterial::Value(int index) const {
  switch (form_) {
    case kNarrow:
      return static_cast<double>(narrow_[index]);
    case kWide:
      return wide_[index];
    default:
      // All three colours read the same three floats: index 7, the second channel of colour 2,
      // reads uniform_[1]. Index 10, the second coefficient, reads uniform_[4].
      if (index < kFirstCoefficient) return static_cast<double>(uniform_[index % 3]);
      return static_cast<double>(uniform_[3 + index - kFirstCoefficient]);
  }
}

void RyxGraphicMaterial::ReadValues(double out[kValues]) const {
  for (int k = 0; k < kValues; ++k)
    out[k] = Value(k);
}

// Picks the smallest form that gives all 13 values back bit for bit. One value such as 0.1 is
// enough to make the whole material wide; a later write can bring it back to a smaller form.
void RyxGraphicMaterial::WriteValues(const double values[kValues]) {
  bool floats = true;
  for (int k = 0; k < kValues; ++k)
    floats = floats && IsFloat(values[k]);
  bool uniform = floats;
  // Compares colours 1 and 2 with colour 0, channel by channel: value 5 against value 2, for
  // example.
  for (int k = 3; k < kFirstCoefficient; ++k)
    uniform = uniform && SameBits(values[k], values[k % 3]);
  const unsigned int form = uniform ? kUniform : floats ? kNarrow : kWide;
  // The new form's block is made before the old one is freed: the old form stays whole
  // when it cannot be made.
  if (form == kWide) {
    // A material that is already wide is overwritten in place, without a new block.
    double* wide = form_ == kWide ? wide_
                                  : static_cast<double*>(
                                        RyxPoolAlloc(RyxPoolFamily::Materials, kWideBytes));
    for (int k = 0; k < kValues; ++k)
      wide[k] = values[k];
    // The old block is released while form_ still tells which kind it is, and before the new
    // pointer is stored.
    if (form_ != kWide) FreeValues();
    wide_ = wide;
  } else if (form == kNarrow) {
    float* narrow = form_ == kNarrow ? narrow_
                                     : static_cast<float*>(
                                           RyxPoolAlloc(RyxPoolFamily::Materials, kNarrowBytes));
    for (int k = 0; k < kValues; ++k)
      narrow[k] = static_cast<float>(values[k]);
    if (form_ != kNarrow) FreeValues();
    narrow_ = narrow;
  } else {
    // Nothing is allocated on this path and the values are in the caller's array, so the old block
    // can go first.
    FreeValues();
    for (int k = 0; k < 3; ++k)
      uniform_[k] = static_cast<float>(values[k]);
    for (int k = 0; k < 4; ++k)
      uniform_[3 + k] = static_cast<float>(values[kFirstCoefficient + k]);
  }
  // Set last, because FreeValues resets form_ to kUniform.
  form_ = form;
}

static_assert(alignof(RyxGraphicMaterial) <= RyxPoolAlignment(RyxPoolFamily::Materials),
              "the pool's slots are aligned for materials");

// The constructor clears pooled_, so it is set only afterwards. Free relies on it to choose
// between the pool and delete.
RyxGraphicMaterial* RyxGraphicMaterial::Create() {
  void* memory = RyxPoolAlloc(RyxPoolFamily::Materials, sizeof(RyxGraphicMaterial));
  auto* material = new (memory) RyxGraphicMaterial();
  material->pooled_ = 1;
  return material;
}

// The destructor gives back the value block and lowers the live count; the material's own slot
// follows. Nothing may touch the object after this call.
void RyxGraphicMaterial::Free() {
  if (pooled_ == 0) {
    delete this;
    return;
  }
  this->~RyxGraphicMaterial();
  RyxPoolFree(RyxPoolFamily::Materials, this, sizeof(RyxGraphicMaterial));
}

void RyxGraphicMaterial::AddReference() {
  ++references_;
}

// Never frees the material, even when destruction was requested and the count reaches zero;
// DropRepReference does that.
void RyxGraphicMaterial::SubReference() {
  if (references_ == 0) return;  // nothing to give back
  --references_;
}

// With two references and Destroy already called, the first drop leaves one and the second frees
// the material, so the pointer may be dead on return.
void RyxGraphicMaterial::DropRepReference() {
  if (references_ == 0) return;
  --references_;
  if (references_ == 0 && destroyRequested_) Free();
}

// Frees at once when nothing refers to the material; otherwise the request is remembered for
// DropRepReference.
void RyxGraphicMaterial::Destroy() {
  destroyRequested_ = 1;
  if (references_ == 0) Free();
}

// All values are read, patched and written back because one change can alter the storage form:
// giving type 1 its own colour ends the uniform form. A type outside 0 to 2 changes nothing.
void RyxGraphicMaterial::SetColor(int type, double r, double g, double b) {
  if (type < 0 || type > 2) return;
  double values[kValues];
  ReadValues(values);
  values[type * 3] = r;
  values[type * 3 + 1] = g;
  values[type * 3 + 2] = b;
  WriteValues(values);
}

void RyxGraphicMaterial::GetColor(int type, double& r, double& g, double& b) const {
  if (type < 0 || type > 2) {
    r = g = b = 0.0;
    return;
  }
  r = Value(type * 3);
  g = Value(type * 3 + 1);
  b = Value(type * 3 + 2);
}

void RyxGraphicMaterial::SetCoefficient(int type, double value) {
  if (type < 0 || type > 3) return;
  double values[kValues];
  ReadValues(values);
  values[kFirstCoefficient + type] = value;
  WriteValues(values);
}

double RyxGraphicMaterial::GetCoefficient(int type) const {
  return (type >= 0 && type <= 3) ? Value(kFirstCoefficient + type) : 0.0;
}

// ---------------------------------------------------------------- Ryx4x4Matrix

Ryx4x4Matrix::Ryx4x4Matrix() {
  // The diagonal entries are 0, 5, 10 and 15.
  for (int i = 0; i < 16; ++i)
    m_[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

Ryx4x4Matrix::Ryx4x4Matrix(const double values[16]) {
  for (int i = 0; i < 16; ++i)
    m_[i] = values[i];
}

// Points are row vectors, so for affine matrices the product applies this matrix first and `other`
// second. The result is gathered in r because m_ is still being read, also through `other` in `m
// *= m`.
Ryx4x4Matrix& Ryx4x4Matrix::operator*=(const Ryx4x4Matrix& other) {
  double r[16];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 4; ++k)
        sum += m_[i * 4 + k] * other.m_[k * 4 + j];
      r[i * 4 + j] = sum;
    }
  for (int i = 0; i < 16; ++i)
    m_[i] = r[i];
  return *this;
}

// The translation sits in entries 12 to 14, and out[3] is w. The point is returned undivided when
// w is 1, 0 or not finite.
RyxMathPoint Ryx4x4Matrix::Transform(const RyxMathPoint& p) const {
  double out[4];
  for (int j = 0; j < 4; ++j)
    out[j] = p.x * m_[j] + p.y * m_[4 + j] + p.z * m_[8 + j] + m_[12 + j];
  // Affine matrices keep w at 1; a projective one is divided through.
  if (out[3] != 1.0 && out[3] != 0.0 && std::isfinite(out[3]))
    return RyxMathPoint(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
  return RyxMathPoint(out[0], out[1], out[2]);
}

double Ryx4x4Matrix::MaxScale() const {
  // The largest singular value of the linear part L: the square root of the largest
  // eigenvalue of the symmetric A = L Lt (closed form for symmetric 3x3 matrices).
  double a[3][3];
  // Entry (i, j) is the dot product of rows i and j of the linear part; the translation plays no
  // role.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k)
        sum += m_[i * 4 + k] * m_[j * 4 + k];
      a[i][j] = sum;
    }
  // Zero means A is already diagonal, so its eigenvalues can be read off: scales 2, 3, 1 give 4,
  // 9, 1 and a result of 3. This branch also takes the case of three equal eigenvalues, where p
  // below would be 0.
  const double p1 = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
  double largest;
  if (p1 == 0.0) {
    largest = std::max({a[0][0], a[1][1], a[2][2]});
  } else {
    const double q = (a[0][0] + a[1][1] + a[2][2]) / 3.0;
    const double d0 = a[0][0] - q, d1 = a[1][1] - q, d2 = a[2][2] - q;
    // A is shifted by its mean eigenvalue q and divided by p, so that the angle follows from the
    // determinant. For rows (2,1,0), (1,2,0), (0,0,2): q is 2, p about 0.577, det 0, and the
    // largest eigenvalue 2 + 2 * 0.577 * cos(30°) = 3.
    const double p = std::sqrt((d0 * d0 + d1 * d1 + d2 * d2 + 2.0 * p1) / 6.0);
    const double b00 = d0 / p, b11 = d1 / p, b22 = d2 / p;
    const double b01 = a[0][1] / p, b02 = a[0][2] / p, b12 = a[1][2] / p;
    const double det = b00 * (b11 * b22 - b12 * b12) - b01 * (b01 * b22 - b12 * b02) +
                       b02 * (b01 * b12 - b11 * b02);
    // Rounding can push det / 2 slightly outside [-1, 1], where acos would give NaN.
    const double r = std::min(1.0, std::max(-1.0, det / 2.0));
    largest = q + 2.0 * p * std::cos(std::acos(r) / 3.0);
  }
  if (!std::isfinite(largest)) return largest;  // an infinite or NaN matrix
  return largest > 0.0 ? std::sqrt(largest) : 0.0;
}

bool Ryx4x4Matrix::IsIdentity() const {
  return *this == Ryx4x4Matrix();
}

bool Ryx4x4Matrix::operator==(const Ryx4x4Matrix& o) const {
  // Exact comparison without tolerance: 0.0 equals -0.0, and a matrix holding a NaN does not even
  // equal itself.
  for (int i = 0; i < 16; ++i)
    if (m_[i] != o.m_[i]) return false;
  return true;
}

// ---------------------------------------------------------------- Ryx3DBoundingSphere

Ryx3DBoundingSphere& Ryx3DBoundingSphere::operator*=(const Ryx4x4Matrix& m) {
  const RyxMathPoint c = m.Transform(RyxMathPoint(center_));
  center_ =
      RyxMathPointf(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z));
  // Uses the largest stretch in any direction, so an affine image of the sphere still fits: scales
  // 2, 3, 1 turn radius 1 into 3.
  radius_ = static_cast<float>(radius_ * m.MaxScale());
  return *this;
}
