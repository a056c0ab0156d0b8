// The two computations the camera code shares: the ease curve that every eased
// camera value follows, and the rule that makes a double-precision direction unit.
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

// The eased value between a (at t = 0) and b (at t = duration):
// ((1 − cos(π·t/duration)) / 2)^1.3 of the way from a to b. It leaves a and reaches b
// with zero slope, and covers 0.4061262 of the way at half time. Equal ends give a
// without computing anything, so a value that does not move stays bit for bit. A
// duration that is not positive (or not a number) has no time to ease over: the value
// is at its end, b, at once, and nothing is divided by it.
inline float EaseCurve(float t, float duration, float a, float b) {
  if (a == b) return a;
  if (!(duration > 0.0f)) return b;
  const float e = EaseShare(t, duration);
  return e * (b - a) + a;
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
