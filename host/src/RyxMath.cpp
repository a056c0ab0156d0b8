// Host maths: vector operations, directions, lines and rotations.
#include "RyxMath.h"

#include <cmath>

#include "RyxHostInternal.h"

// Provides the vector algebra of the host in double and single precision, with rotations about a
// line in double only. Points, vectors and directions are separate types: subtracting points gives
// a vector, and building a direction from a vector normalises it. The operators build on each
// other, so angles use the cross and dot products, and rotating a point goes through rotating a
// vector.
const double RyxPI = 3.14159265358979323846;
const double RyxPIBY2 = RyxPI / 2.0;
const double Ryx2PI = RyxPI * 2.0;

const RyxMathPoint RyxMathO(0.0, 0.0, 0.0);
const RyxMathDirection RyxMathK(0.0, 0.0, 1.0);

// ---------------------------------------------------------------- double precision

RyxMathVector::RyxMathVector(const RyxMathDirection& d) : x(d.x), y(d.y), z(d.z) {}

double RyxMathVector::Norm() const {
  return std::sqrt(x * x + y * y + z * z);
}

// The result lies between 0 and π and has no sign, so swapping the two vectors changes nothing.
double RyxMathVector::AngleTo(const RyxMathVector& other) const {
  // atan2 of |a × b| and a · b stays accurate near 0 and π, where acos of the
  // cosine loses every digit.
  const double cross = (*this ^ other).Norm();
  const double dot = *this * other;
  if (cross == 0.0 && dot == 0.0) return 0.0;  // a null vector
  const double angle = std::atan2(cross, dot);
  // NaN components make the angle NaN, which is reported as 0.
  return std::isfinite(angle) ? angle : 0.0;
}

// Opposite vectors count as parallel too, and a null vector is parallel to everything. The
// tolerance is 1e-6 radians at either end.
int RyxMathVector::IsParallel(const RyxMathVector& other) const {
  if (Norm() == 0.0 || other.Norm() == 0.0) return 1;
  const double angle = AngleTo(other);
  return (angle <= kRyxAngleTolerance || angle >= RyxPI - kRyxAngleTolerance) ? 1 : 0;
}

// Divides by the length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). A null or non-finite
// length skips the division and leaves the components at their default initialisation.
RyxMathDirection::RyxMathDirection(const RyxMathVector& v) {
  const double n = v.Norm();
  if (n > 0.0 && std::isfinite(n)) {
    x = v.x / n;
    y = v.y / n;
    z = v.z / n;
  }
}

RyxMathVector operator-(const RyxMathPoint& a, const RyxMathPoint& b) {
  return RyxMathVector(a.x - b.x, a.y - b.y, a.z - b.z);
}
RyxMathPoint operator+(const RyxMathPoint& p, const RyxMathVector& v) {
  return RyxMathPoint(p.x + v.x, p.y + v.y, p.z + v.z);
}
RyxMathPoint operator-(const RyxMathPoint& p, const RyxMathVector& v) {
  return RyxMathPoint(p.x - v.x, p.y - v.y, p.z - v.z);
}
RyxMathVector operator+(const RyxMathVector& a, const RyxMathVector& b) {
  return RyxMathVector(a.x + b.x, a.y + b.y, a.z + b.z);
}
RyxMathVector operator-(const RyxMathVector& a, const RyxMathVector& b) {
  return RyxMathVector(a.x - b.x, a.y - b.y, a.z - b.z);
}
RyxMathVector operator*(const RyxMathVector& v, double s) {
  return RyxMathVector(v.x * s, v.y * s, v.z * s);
}
RyxMathVector operator*(double s, const RyxMathVector& v) {
  return v * s;
}
// Cross product, right-handed: (1, 0, 0) ^ (0, 1, 0) is (0, 0, 1). In C++ ^ binds more loosely
// than *, + and ==, so expressions that mix them need parentheses.
RyxMathVector operator^(const RyxMathVector& a, const RyxMathVector& b) {
  return RyxMathVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// Dot product; the type of the right operand separates it from scaling by a number.
double operator*(const RyxMathVector& a, const RyxMathVector& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// ---------------------------------------------------------------- single precision

RyxMathVectorf::RyxMathVectorf(const RyxMathDirectionf& d) : x(d.x), y(d.y), z(d.z) {}
// Narrowing rounds each component to float, so large coordinates lose their fine digits.
RyxMathVectorf::RyxMathVectorf(const RyxMathVector& v)
    : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}

float RyxMathVectorf::Norm() const {
  return std::sqrt(x * x + y * y + z * z);
}

// The length is computed in float, so squares of very large components can overflow to infinity;
// the division is then skipped, as for a null vector.
RyxMathDirectionf::RyxMathDirectionf(const RyxMathVectorf& v) {
  const float n = v.Norm();
  if (n > 0.0f && std::isfinite(n)) {
    x = v.x / n;
    y = v.y / n;
    z = v.z / n;
  }
}
// Copies the rounded components without normalising again, so the length is 1 only to float
// precision.
RyxMathDirectionf::RyxMathDirectionf(const RyxMathDirection& d)
    : x(static_cast<float>(d.x)), y(static_cast<float>(d.y)), z(static_cast<float>(d.z)) {}

void RyxMathDirectionf::GetValue(RyxMathDirection& out) const {
  out = RyxMathDirection(x, y, z);
}

RyxMathVectorf operator-(const RyxMathPointf& a, const RyxMathPointf& b) {
  return RyxMathVectorf(a.x - b.x, a.y - b.y, a.z - b.z);
}
RyxMathPointf operator+(const RyxMathPointf& p, const RyxMathVectorf& v) {
  return RyxMathPointf(p.x + v.x, p.y + v.y, p.z + v.z);
}
RyxMathPointf operator-(const RyxMathPointf& p, const RyxMathVectorf& v) {
  return RyxMathPointf(p.x - v.x, p.y - v.y, p.z - v.z);
}
// Gives a vector, since a scaled direction no longer has unit length.
RyxMathVectorf operator*(const RyxMathDirectionf& d, float s) {
  return RyxMathVectorf(d.x * s, d.y * s, d.z * s);
}
RyxMathVectorf operator*(float s, const RyxMathDirectionf& d) {
  return d * s;
}
RyxMathVectorf operator*(const RyxMathVectorf& v, float s) {
  return RyxMathVectorf(v.x * s, v.y * s, v.z * s);
}
RyxMathVectorf operator*(float s, const RyxMathVectorf& v) {
  return v * s;
}
RyxMathVectorf operator^(const RyxMathVectorf& a, const RyxMathVectorf& b) {
  return RyxMathVectorf(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
// For unit directions the length of the result is the sine of the angle between them, hence a
// vector and not a direction.
RyxMathVectorf operator^(const RyxMathDirectionf& a, const RyxMathDirectionf& b) {
  return RyxMathVectorf(a) ^ RyxMathVectorf(b);
}
RyxMathVectorf operator^(const RyxMathDirectionf& a, const RyxMathVectorf& b) {
  return RyxMathVectorf(a) ^ b;
}
RyxMathVectorf operator^(const RyxMathVectorf& a, const RyxMathDirectionf& b) {
  return a ^ RyxMathVectorf(b);
}
float operator*(const RyxMathVectorf& a, const RyxMathVectorf& b) {
  // The terms are added one at a time, with each partial sum held in a float.
  float sum = a.x * b.x;
  sum += a.y * b.y;
  sum += a.z * b.z;
  return sum;
}

// ---------------------------------------------------------------- lines and rotations

RyxMathLine::RyxMathLine(const RyxMathPoint& p, const RyxMathVector& v) : origin(p), direction(v) {}

// Stores the rotation and a point of the axis separately, because points need both and vectors
// only the rotation.
RyxMathTransformation::RyxMathTransformation(double angle, const RyxMathLine& axis)
    : pivot_(axis.origin) {
  // Rodrigues' rotation matrix about the unit axis k: R = cI + s[k]x + (1 - c)kk^T.
  // The line's direction is made unit again, since its components are public.
  const RyxMathDirection k(RyxMathVector(axis.direction));
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double t = 1.0 - c;
  // A quarter turn about z has c = 0, s = 1 and t = 1, up to rounding. The rows become (0, -1, 0),
  // (1, 0, 0) and (0, 0, 1), which turn x into y: a positive angle is counter-clockwise seen from
  // the tip of the axis.
  r_[0][0] = c + t * k.x * k.x;
  r_[0][1] = t * k.x * k.y - s * k.z;
  r_[0][2] = t * k.x * k.z + s * k.y;
  r_[1][0] = t * k.y * k.x + s * k.z;
  r_[1][1] = c + t * k.y * k.y;
  r_[1][2] = t * k.y * k.z - s * k.x;
  r_[2][0] = t * k.z * k.x - s * k.y;
  r_[2][1] = t * k.z * k.y + s * k.x;
  r_[2][2] = c + t * k.z * k.z;
}

// Same rotation with the arguments in the other order.
RyxMathTransformation::RyxMathTransformation(const RyxMathLine& axis, double angle)
    : RyxMathTransformation(angle, axis) {}

// The pivot plays no part here, as a vector has no position.
RyxMathVector RyxMathTransformation::operator*(const RyxMathVector& v) const {
  return RyxMathVector(r_[0][0] * v.x + r_[0][1] * v.y + r_[0][2] * v.z,
                       r_[1][0] * v.x + r_[1][1] * v.y + r_[1][2] * v.z,
                       r_[2][0] * v.x + r_[2][1] * v.y + r_[2][2] * v.z);
}

RyxMathPoint RyxMathTransformation::operator*(const RyxMathPoint& p) const {
  // Works on the offset from the pivot, then moves back. With a quarter turn about the z-parallel
  // axis through (1, 0, 0), the point (2, 0, 0) has offset (1, 0, 0), which turns into (0, 1, 0)
  // and lands on (1, 1, 0).
  return pivot_ + (*this * (p - pivot_));
}
