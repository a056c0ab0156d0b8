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
constexpr std::size_t kWideBytes = 13 * sizeof(double);
}  // namespace

RyxGraphicMaterial::RyxGraphicMaterial()
    : narrow_{1, 1, 1, 1, 1, 1, 1, 1, 1, 1.0f, 1.0f, 0.0f, 0.0f},
      references_(0),
      destroyRequested_(0),
      pooled_(0),
      wideValues_(0) {
  ++RyxHostGlobals().live.materials;
}

RyxGraphicMaterial::~RyxGraphicMaterial() {
  if (wideValues_ != 0) RyxPoolFree(RyxPoolFamily::Materials, wide_, kWideBytes);
  --RyxHostGlobals().live.materials;
}

double RyxGraphicMaterial::Value(int index) const {
  return wideValues_ != 0 ? wide_[index] : static_cast<double>(narrow_[index]);
}

void RyxGraphicMaterial::SetValue(int index, double value) {
  if (wideValues_ != 0) {
    wide_[index] = value;
    return;
  }
  const auto narrow = static_cast<float>(value);
  const auto back = static_cast<double>(narrow);
  if (std::memcmp(&back, &value, sizeof value) == 0) {  // the float gives the value back
    narrow_[index] = narrow;
    return;
  }
  auto* wide = static_cast<double*>(RyxPoolAlloc(RyxPoolFamily::Materials, kWideBytes));
  for (int k = 0; k < kValues; ++k)
    wide[k] = static_cast<double>(narrow_[k]);
  wide[index] = value;
  wide_ = wide;
  wideValues_ = 1;
}

static_assert(alignof(RyxGraphicMaterial) <= RyxPoolAlignment(RyxPoolFamily::Materials),
              "the pool's slots are aligned for materials");

RyxGraphicMaterial* RyxGraphicMaterial::Create() {
  void* memory = RyxPoolAlloc(RyxPoolFamily::Materials, sizeof(RyxGraphicMaterial));
  auto* material = new (memory) RyxGraphicMaterial();
  material->pooled_ = 1;
  return material;
}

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

void RyxGraphicMaterial::SubReference() {
  if (references_ == 0) return;  // nothing to give back
  --references_;
}

void RyxGraphicMaterial::DropRepReference() {
  if (references_ == 0) return;
  --references_;
  if (references_ == 0 && destroyRequested_) Free();
}

void RyxGraphicMaterial::Destroy() {
  destroyRequested_ = 1;
  if (references_ == 0) Free();
}

void RyxGraphicMaterial::SetColor(int type, double r, double g, double b) {
  if (type < 0 || type > 2) return;
  SetValue(type * 3, r);
  SetValue(type * 3 + 1, g);
  SetValue(type * 3 + 2, b);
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
  if (type >= 0 && type <= 3) SetValue(kFirstCoefficient + type, value);
}

double RyxGraphicMaterial::GetCoefficient(int type) const {
  return (type >= 0 && type <= 3) ? Value(kFirstCoefficient + type) : 0.0;
}

// ---------------------------------------------------------------- Ryx4x4Matrix

Ryx4x4Matrix::Ryx4x4Matrix() {
  for (int i = 0; i < 16; ++i)
    m_[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

Ryx4x4Matrix::Ryx4x4Matrix(const double values[16]) {
  for (int i = 0; i < 16; ++i)
    m_[i] = values[i];
}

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
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k)
        sum += m_[i * 4 + k] * m_[j * 4 + k];
      a[i][j] = sum;
    }
  const double p1 = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
  double largest;
  if (p1 == 0.0) {
    largest = std::max({a[0][0], a[1][1], a[2][2]});
  } else {
    const double q = (a[0][0] + a[1][1] + a[2][2]) / 3.0;
    const double d0 = a[0][0] - q, d1 = a[1][1] - q, d2 = a[2][2] - q;
    const double p = std::sqrt((d0 * d0 + d1 * d1 + d2 * d2 + 2.0 * p1) / 6.0);
    const double b00 = d0 / p, b11 = d1 / p, b22 = d2 / p;
    const double b01 = a[0][1] / p, b02 = a[0][2] / p, b12 = a[1][2] / p;
    const double det = b00 * (b11 * b22 - b12 * b12) - b01 * (b01 * b22 - b12 * b02) +
                       b02 * (b01 * b12 - b11 * b02);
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
  for (int i = 0; i < 16; ++i)
    if (m_[i] != o.m_[i]) return false;
  return true;
}

// ---------------------------------------------------------------- Ryx3DBoundingSphere

Ryx3DBoundingSphere& Ryx3DBoundingSphere::operator*=(const Ryx4x4Matrix& m) {
  const RyxMathPoint c = m.Transform(RyxMathPoint(center_));
  center_ =
      RyxMathPointf(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z));
  radius_ = static_cast<float>(radius_ * m.MaxScale());
  return *this;
}
