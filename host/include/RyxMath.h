/// @file
/// Host maths: points, vectors and directions in single (…f) and double precision,
/// lines and rotations.
///
/// Conventions
/// - All types are plain values with public components x, y, z.
/// - A direction is meant to be of unit length. Building one *from a vector* makes
///   that vector unit (see RyxMathDirection(const RyxMathVector&)). Building one from
///   three components stores them as given: the caller vouches for them. Narrowing a
///   double direction to a float one converts each component and does not re-normalise.
/// - Angles are radians (64-bit). Rotations follow the right-hand rule: a positive
///   angle turns counterclockwise seen from the tip of the axis looking back.
#pragma once

#include "RyxHostExport.h"

// 64-bit constants.
RYX_HOST_API extern const double RyxPI;     ///< π
RYX_HOST_API extern const double RyxPIBY2;  ///< π / 2
RYX_HOST_API extern const double Ryx2PI;    ///< 2π

struct RyxMathVector;
struct RyxMathDirection;
struct RyxMathVectorf;
struct RyxMathDirectionf;

// ---------------------------------------------------------------- double precision

/// A point in space, double precision.
struct RYX_HOST_API RyxMathPoint {
  /// Cartesian coordinates, in scene units.
  ///@{
  double x = 0, y = 0, z = 0;
  ///@}
  RyxMathPoint() = default;
  /// The point (px, py, pz).
  RyxMathPoint(double px, double py, double pz) : x(px), y(py), z(pz) {}
  /// Component by index: 0 x, 1 y, any other value z (no range check, no throw).
  ///@{
  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  ///@}
};

/// A displacement in space, double precision; of any length, null included.
struct RYX_HOST_API RyxMathVector {
  /// Cartesian components, in scene units.
  ///@{
  double x = 0, y = 0, z = 0;
  ///@}
  RyxMathVector() = default;
  /// The vector (vx, vy, vz).
  RyxMathVector(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}
  /// The direction's components as a vector.
  RyxMathVector(const RyxMathDirection& d);  // NOLINT: implicit on purpose
  /// Component by index: 0 x, 1 y, any other value z (no range check, no throw).
  ///@{
  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  ///@}

  /// Euclidean length.
  double Norm() const;
  /// Unsigned angle to `other` in radians, 0 to π; 0 when either vector is null.
  double AngleTo(const RyxMathVector& other) const;
  /// Non-zero when the two vectors are parallel (same or opposite sense) within the
  /// default tolerance's angle, or when either is null.
  int IsParallel(const RyxMathVector& other) const;
};

/// A direction, double precision: meant to be of unit length (see the file comment).
struct RYX_HOST_API RyxMathDirection {
  /// Cartesian components; (1, 0, 0) by default.
  ///@{
  double x = 1, y = 0, z = 0;
  ///@}
  /// (1, 0, 0).
  RyxMathDirection() = default;
  /// Components as given; the caller vouches for unit length.
  RyxMathDirection(double dx, double dy, double dz) : x(dx), y(dy), z(dz) {}
  /// `v` made unit; a null vector gives (1, 0, 0).
  explicit RyxMathDirection(const RyxMathVector& v);
  /// Component by index: 0 x, 1 y, any other value z (no range check, no throw).
  ///@{
  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  ///@}
};

/// The vector from `b` to `a`.
RYX_HOST_API RyxMathVector operator-(const RyxMathPoint& a, const RyxMathPoint& b);
/// `p` moved by `v`.
RYX_HOST_API RyxMathPoint operator+(const RyxMathPoint& p, const RyxMathVector& v);
/// `p` moved by −`v`.
RYX_HOST_API RyxMathPoint operator-(const RyxMathPoint& p, const RyxMathVector& v);
/// Component-wise sum.
RYX_HOST_API RyxMathVector operator+(const RyxMathVector& a, const RyxMathVector& b);
/// Component-wise difference.
RYX_HOST_API RyxMathVector operator-(const RyxMathVector& a, const RyxMathVector& b);
/// Each component times `s`.
///@{
RYX_HOST_API RyxMathVector operator*(const RyxMathVector& v, double s);
RYX_HOST_API RyxMathVector operator*(double s, const RyxMathVector& v);
///@}
/// Cross product a × b = (a.y·b.z − a.z·b.y, a.z·b.x − a.x·b.z, a.x·b.y − a.y·b.x).
RYX_HOST_API RyxMathVector operator^(const RyxMathVector& a, const RyxMathVector& b);
/// Dot product.
RYX_HOST_API double operator*(const RyxMathVector& a, const RyxMathVector& b);

// ---------------------------------------------------------------- single precision

/// A point in space, single precision.
struct RYX_HOST_API RyxMathPointf {
  /// Cartesian coordinates, in scene units.
  ///@{
  float x = 0, y = 0, z = 0;
  ///@}
  RyxMathPointf() = default;
  /// The point (px, py, pz).
  RyxMathPointf(float px, float py, float pz) : x(px), y(py), z(pz) {}
  /// Widened to double.
  operator RyxMathPoint() const { return RyxMathPoint(x, y, z); }  // NOLINT
  /// Component by index: 0 x, 1 y, any other value z (no range check, no throw).
  ///@{
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  ///@}
};

/// A displacement in space, single precision; of any length, null included.
struct RYX_HOST_API RyxMathVectorf {
  /// Cartesian components, in scene units.
  ///@{
  float x = 0, y = 0, z = 0;
  ///@}
  RyxMathVectorf() = default;
  /// The vector (vx, vy, vz).
  RyxMathVectorf(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
  /// The direction's components.
  explicit RyxMathVectorf(const RyxMathDirectionf& d);
  /// Each component narrowed to float.
  explicit RyxMathVectorf(const RyxMathVector& v);
  /// Component by index: 0 x, 1 y, any other value z (no range check, no throw).
  ///@{
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  ///@}
  /// Euclidean length, in single precision.
  float Norm() const;
};

/// A direction, single precision: meant to be of unit length (see the file comment).
struct RYX_HOST_API RyxMathDirectionf {
  /// Cartesian components; (1, 0, 0) by default.
  ///@{
  float x = 1, y = 0, z = 0;
  ///@}
  /// (1, 0, 0).
  RyxMathDirectionf() = default;
  /// Components as given; not made unit.
  RyxMathDirectionf(float dx, float dy, float dz) : x(dx), y(dy), z(dz) {}
  /// `v` made unit (in single precision); a null vector gives (1, 0, 0).
  explicit RyxMathDirectionf(const RyxMathVectorf& v);
  /// Narrowed component by component; not re-normalised.
  explicit RyxMathDirectionf(const RyxMathDirection& d);
  /// Widens the components into `out`.
  void GetValue(RyxMathDirection& out) const;
  /// Component by index: 0 x, 1 y, any other value z (no range check, no throw).
  ///@{
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  ///@}
};

// All single-precision operations compute in float.
/// The vector from `b` to `a`.
RYX_HOST_API RyxMathVectorf operator-(const RyxMathPointf& a, const RyxMathPointf& b);
/// `p` moved by `v`.
RYX_HOST_API RyxMathPointf operator+(const RyxMathPointf& p, const RyxMathVectorf& v);
/// `p` moved by −`v`.
RYX_HOST_API RyxMathPointf operator-(const RyxMathPointf& p, const RyxMathVectorf& v);
/// The direction scaled by `s` (a vector of length |s| for a unit direction).
///@{
RYX_HOST_API RyxMathVectorf operator*(const RyxMathDirectionf& d, float s);
RYX_HOST_API RyxMathVectorf operator*(float s, const RyxMathDirectionf& d);
///@}
/// Each component times `s`.
///@{
RYX_HOST_API RyxMathVectorf operator*(const RyxMathVectorf& v, float s);
RYX_HOST_API RyxMathVectorf operator*(float s, const RyxMathVectorf& v);
///@}
/// Cross products (formula as for doubles).
///@{
RYX_HOST_API RyxMathVectorf operator^(const RyxMathVectorf& a, const RyxMathVectorf& b);
RYX_HOST_API RyxMathVectorf operator^(const RyxMathDirectionf& a, const RyxMathDirectionf& b);
RYX_HOST_API RyxMathVectorf operator^(const RyxMathDirectionf& a, const RyxMathVectorf& b);
RYX_HOST_API RyxMathVectorf operator^(const RyxMathVectorf& a, const RyxMathDirectionf& b);
///@}
/// Dot product: x·x' + y·y' + z·z', summed in that order, in float.
RYX_HOST_API float operator*(const RyxMathVectorf& a, const RyxMathVectorf& b);

/// The point (0, 0, 0) and the direction (0, 0, 1).
///@{
RYX_HOST_API extern const RyxMathPoint RyxMathO;
RYX_HOST_API extern const RyxMathDirection RyxMathK;
///@}

// ---------------------------------------------------------------- lines and rotations

/// A line: a point and a unit direction. The default line runs through the origin
/// along (0, 0, 1).
struct RYX_HOST_API RyxMathLine {
  /// A point of the line.
  RyxMathPoint origin;
  /// Unit direction of the line.
  RyxMathDirection direction{0, 0, 1};
  RyxMathLine() = default;
  /// The line through `p` along `v` (made unit; a null vector gives (1, 0, 0)).
  RyxMathLine(const RyxMathPoint& p, const RyxMathVector& v);
};

/// The rotation by an angle about a line (right-hand rule). Both argument orders build
/// the same rotation.
class RYX_HOST_API RyxMathTransformation {
 public:
  /// The rotation by `angle` radians about `axis` (right-hand rule).
  ///@{
  RyxMathTransformation(double angle, const RyxMathLine& axis);
  RyxMathTransformation(const RyxMathLine& axis, double angle);
  ///@}
  /// The point rotated about the line.
  RyxMathPoint operator*(const RyxMathPoint& p) const;
  /// The vector rotated (about the line's direction; the line's position plays no part).
  RyxMathVector operator*(const RyxMathVector& v) const;

 private:
  double r_[3][3];  ///< rotation matrix, applied as r · v
  RyxMathPoint pivot_;
};
