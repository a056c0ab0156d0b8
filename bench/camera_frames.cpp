// Cost of one animation frame on the viewer's main viewpoint (UpdateViewpoint, with
// its redraw request and position report), for a tween and for an orbit, beside a
// floor: the same formulas in plain maths on local values, without the host's types,
// viewpoint writes or the report. The gap between the two is what the host calls and
// the bookkeeping of a frame cost.
#include <benchmark/benchmark.h>

#include <cmath>

#include "RyxVizViewer.h"
#include "TourHarness.h"

namespace {

constexpr float kFrame = 0.034f;  // seconds between ticks
constexpr double kPi = 3.14159265358979323846;

Ryx3DViewpoint Camera(RyxMathPointf origin, RyxMathPointf target, RyxMathVectorf up) {
  Ryx3DViewpoint vp;
  vp.SetOrigin(origin);
  vp.SetTarget(target);
  vp.SetSightDirectionAs(RyxMathDirectionf(target - origin));
  vp.SetUpDirection(RyxMathDirectionf(up));
  return vp;
}

// A tour animating the main viewpoint of its own viewer.
struct Animated {
  Animated() : viewer(1280, 720) {
    c->_viewer = &viewer;
    c->_totalDuration = 12.1f;
  }
  RyxVizViewer viewer;
  OwnTour c;
};

// The next frame time of a step of `duration` seconds, wrapping to its start.
float NextTime(float t, float duration) {
  return t + kFrame < duration ? t + kFrame : 0.0f;
}

// Draws the running animation's frames one tick apart, starting over at the end of
// its step of `duration` seconds.
void DrawFrames(benchmark::State& state, RyxOrvTour& tour, float duration) {
  float t = 0.0f;
  for (auto _ : state) {
    t = NextTime(t, duration);
    tour.UpdateViewpoint(t);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_TweenFrame(benchmark::State& state) {
  Animated a;
  // Eye, target, up, projection direction and angle all move, so every part of the
  // tween rule runs.
  Ryx3DViewpoint from = Camera({0, -30, 10}, {0, 0, 0}, {0, 0.3f, 1});
  from.SetProjectionDirectionAs(RyxMathDirectionf(RyxMathVectorf(0, 1, -0.2f)));
  Ryx3DViewpoint to = Camera({12, -8, 4}, {6, 2, 1}, {0.2f, 0, 1});
  float angle = 0.7f;
  to.SetAngle(angle);
  a.c->AnimateViewpoint(from, to, 3.0f, 0.0f);
  DrawFrames(state, *a.c, 3.0f);
}
BENCHMARK(BM_TweenFrame);

void BM_OrbitFrame(benchmark::State& state) {
  Animated a;
  const Ryx3DViewpoint start = Camera({4, -12, 5}, {1, 1, 0}, {0, 0, 1});
  RyxMathLine axis(RyxMathPoint(1, 1, 0), RyxMathVector(0, 0, 1));
  a.c->RotateViewpoint(start, Ryx2PI, axis, 6.0f, 0.0f);
  DrawFrames(state, *a.c, 6.0f);
}
BENCHMARK(BM_OrbitFrame);

// ---------------------------------------------------------------- the floor

float Ease(float t, float duration, float a, float b) {
  if (a == b) return a;
  const double x = static_cast<double>(t) * kPi / static_cast<double>(duration) - kPi / 2;
  const float s = std::sin(static_cast<float>(x));
  return std::pow((s + 1.0f) * 0.5f, 1.3f) * (b - a) + a;
}

void Normalise(double v[3]) {
  const double q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (q == 1.0) return;
  if (q == 0.0) {
    v[0] = 1, v[1] = 0, v[2] = 0;
    return;
  }
  const double k = 1.0 / std::sqrt(q);
  for (int i = 0; i < 3; ++i)
    v[i] *= k;
}

// v turned by `angle` about the unit axis k (right-hand rule), into out.
void Rotate(const double k[3], double angle, const double v[3], double out[3]) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double kv = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
  const double cross[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2],
                           k[0] * v[1] - k[1] * v[0]};
  for (int i = 0; i < 3; ++i)
    out[i] = v[i] * c + cross[i] * s + k[i] * kv * (1 - c);
}

void BM_TweenFrameFloor(benchmark::State& state) {
  float fromEye[3] = {0, -30, 10}, toEye[3] = {12, -8, 4};
  float fromTarget[3] = {0, 0, 0}, toTarget[3] = {6, 2, 1};
  double up[3] = {0, 0.28734789, 0.95782629}, upAxis[3] = {1, 0, 0};
  double proj[3] = {0, 0.98058068, -0.19611614}, projAxis[3] = {0, 0, 1};
  const float upAngle = 0.5f, projAngle = 0.4f, fromAngle = 0.52f, toAngle = 0.7f;
  benchmark::DoNotOptimize(fromEye);
  float t = 0.0f;
  for (auto _ : state) {
    t = NextTime(t, 3.0f);
    float eye[3], target[3];
    for (int i = 0; i < 3; ++i)
      eye[i] = Ease(t, 3.0f, fromEye[i], toEye[i]);
    for (int i = 0; i < 3; ++i)
      target[i] = Ease(t, 3.0f, fromTarget[i], toTarget[i]);
    double sight[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    Normalise(sight);
    double newUp[3], newProj[3];
    Rotate(upAxis, Ease(t, 3.0f, 0.0f, upAngle), up, newUp);
    Normalise(newUp);
    Rotate(projAxis, Ease(t, 3.0f, 0.0f, projAngle), proj, newProj);
    Normalise(newProj);
    float written[10] = {static_cast<float>(sight[0]),   static_cast<float>(sight[1]),
                         static_cast<float>(sight[2]),   static_cast<float>(newUp[0]),
                         static_cast<float>(newUp[1]),   static_cast<float>(newUp[2]),
                         static_cast<float>(newProj[0]), static_cast<float>(newProj[1]),
                         static_cast<float>(newProj[2]), Ease(t, 3.0f, fromAngle, toAngle)};
    benchmark::DoNotOptimize(eye);
    benchmark::DoNotOptimize(target);
    benchmark::DoNotOptimize(written);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TweenFrameFloor);

void BM_OrbitFrameFloor(benchmark::State& state) {
  const double pivot[3] = {1, 1, 0}, axis[3] = {0, 0, 1};
  const float fromEye[3] = {4, -12, 5}, target[3] = {1, 1, 0};
  const double up[3] = {0, 0, 1};
  double angle = 2 * kPi;
  benchmark::DoNotOptimize(angle);
  float t = 0.0f;
  for (auto _ : state) {
    t = NextTime(t, 6.0f);
    const double theta = static_cast<double>(t) * angle / 6.0;
    const double offset[3] = {fromEye[0] - pivot[0], fromEye[1] - pivot[1], fromEye[2] - pivot[2]};
    double turned[3];
    Rotate(axis, theta, offset, turned);
    float eye[3];
    for (int i = 0; i < 3; ++i)
      eye[i] = static_cast<float>(pivot[i] + turned[i]);
    double sight[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    Normalise(sight);
    double newUp[3];
    Rotate(axis, theta, up, newUp);
    Normalise(newUp);
    benchmark::DoNotOptimize(eye);
    benchmark::DoNotOptimize(sight);
    benchmark::DoNotOptimize(newUp);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrbitFrameFloor);

}  // namespace

BENCHMARK_MAIN();
