// The computations the camera code shares: the ease curve that every eased camera
// value follows, the rule that makes a double-precision direction unit, and the turn
// about an axis that the frames apply. All on plain values, inline: they run on every
// frame.
#pragma once

#include <cmath>

#include "RyxMath.h"

// The share of the way the ease curve has come at `t` of a positive `duration`:
// ((1 − cos(π·t/duration)) / 2)^1.3, the phase in double and the rest in single
// precision.
inline float EaseShare(float t, float duration) {
  // The phase in double, widened from float, in this order.
  const double x = static_cast<double>(t) * RyxPI / static_cast<double>(duration) - RyxPIBY2;
  // The rest in single precision.
  const float s = std::sin(static_cast<float>(x));
  return std::pow((s + 1.0f) * 0.5f, 1.3f);
}

// The ease curve at one time of one duration, for many pairs of ends: each value is
// EaseCurve(t, duration, a, b) bit for bit, but the share is computed once, on the
// first pair whose ends differ. A camera frame eases up to nine values at one time.
class EaseAtTime {
 public:
  EaseAtTime(float t, float duration) : t_(t), duration_(duration) {}

  float operator()(float a, float b) {
    if (a == b) return a;
    if (!(duration_ > 0.0f)) return b;
    if (!shareKnown_) {
      share_ = EaseShare(t_, duration_);
      shareKnown_ = true;
    }
    return share_ * (b - a) + a;
  }

 private:
  float t_;
  float duration_;
  float share_ = 0.0f;
  bool shareKnown_ = false;
};

// The eased value between a (at t = 0) and b (at t = duration):
// ((1 − cos(π·t/duration)) / 2)^1.3 of the way from a to b. It leaves a and reaches b
// with zero slope, and covers 0.4061262 of the way at half time. Equal ends give a
// without computing anything, so a value that does not move stays bit for bit. A
// duration that is not positive (or not a number) has no time to ease over: the value
// is at its end, b, at once, and nothing is divided by it.
inline float EaseCurve(float t, float duration, float a, float b) {
  return EaseAtTime(t, duration)(a, b);
}

// (x, y, z) made unit: left as it is when its squared norm is exactly 1, (1, 0, 0)
// when it is exactly 0, otherwise scaled by 1 / sqrt(squared norm). The components are
// stored as computed (the direction's component constructor does not normalise again).
inline RyxMathDirection NormalisedDirection(double x, double y, double z) {
  const double squaredNorm = x * x + y * y + z * z;
  if (squaredNorm == 1.0) return RyxMathDirection(x, y, z);
  if (squaredNorm == 0.0) return RyxMathDirection(1.0, 0.0, 0.0);
  const double scale = 1.0 / std::sqrt(squaredNorm);
  return RyxMathDirection(x * scale, y * scale, z * scale);
}

inline RyxMathDirection NormalisedDirection(const RyxMathVector& v) {
  return NormalisedDirection(v.x, v.y, v.z);
}

// Three double components: a point, a vector or a direction on its way to becoming
// one, as the per-frame maths passes them along.
struct Triple {
  double x, y, z;
};

inline RyxMathDirection NormalisedDirection(const Triple& v) {
  return NormalisedDirection(v.x, v.y, v.z);
}

// `axis` with its direction made unit once more, as the host's rotation makes it before
// it turns anything (a norm that is not positive and finite gives (1, 0, 0)): the form
// in which AxisTurn takes its axis. A step's axis is made so once, not on every frame.
inline RyxMathLine UnitAxis(const RyxMathLine& axis) {
  const RyxMathDirection& d = axis.direction;
  const double n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  RyxMathLine unit;
  unit.origin = axis.origin;
  unit.direction = RyxMathDirection(1.0, 0.0, 0.0);
  if (n > 0.0 && std::isfinite(n)) unit.direction = RyxMathDirection(d.x / n, d.y / n, d.z / n);
  return unit;
}

// The offset of the point (x, y, z) from the point of `line`, as AxisTurn::Point takes
// it before turning it.
inline RyxMathVector OffsetFromLine(const RyxMathLine& line, double x, double y, double z) {
  return RyxMathVector(x - line.origin.x, y - line.origin.y, z - line.origin.z);
}

// The turn by an angle about a line (right-hand rule), as plain values: Rodrigues'
// matrix R = cI + s[k]x + (1 - c)kk^T of the line's unit direction k, applied as R·v to
// vectors and about the line's point to points. Each term is computed in the order the
// host's rotation computes it, so that a value turned here about UnitAxis(line) is the
// host's rotation about `line` to the bit.
class AxisTurn {
 public:
  // The turn by `angle` radians about `unitAxis`, a line made by UnitAxis.
  AxisTurn(const RyxMathLine& unitAxis, double angle)
      : pivot_{unitAxis.origin.x, unitAxis.origin.y, unitAxis.origin.z} {
    const double kx = unitAxis.direction.x;
    const double ky = unitAxis.direction.y;
    const double kz = unitAxis.direction.z;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double t = 1.0 - c;
    r_[0][0] = c + t * kx * kx;
    r_[0][1] = t * kx * ky - s * kz;
    r_[0][2] = t * kx * kz + s * ky;
    r_[1][0] = t * ky * kx + s * kz;
    r_[1][1] = c + t * ky * ky;
    r_[1][2] = t * ky * kz - s * kx;
    r_[2][0] = t * kz * kx - s * ky;
    r_[2][1] = t * kz * ky + s * kx;
    r_[2][2] = c + t * kz * kz;
  }

  // The vector (x, y, z) turned; the line's point plays no part.
  Triple Vector(double x, double y, double z) const {
    return {r_[0][0] * x + r_[0][1] * y + r_[0][2] * z, r_[1][0] * x + r_[1][1] * y + r_[1][2] * z,
            r_[2][0] * x + r_[2][1] * y + r_[2][2] * z};
  }
  Triple Vector(const RyxMathDirection& v) const { return Vector(v.x, v.y, v.z); }

  // The point (x, y, z) turned about the line: its offset from the line's point turned,
  // added back to that point.
  Triple Point(double x, double y, double z) const {
    return PointAtOffset(RyxMathVector(x - pivot_.x, y - pivot_.y, z - pivot_.z));
  }

  // The point whose offset from the line's point is `offset` (OffsetFromLine), turned:
  // a point that turns on many frames has its offset worked out once.
  Triple PointAtOffset(const RyxMathVector& offset) const {
    const Triple turned = Vector(offset.x, offset.y, offset.z);
    return {pivot_.x + turned.x, pivot_.y + turned.y, pivot_.z + turned.z};
  }

 private:
  double r_[3][3];
  Triple pivot_;
};
