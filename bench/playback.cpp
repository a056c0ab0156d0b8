// Cost of one tick of a running tour, called directly and through the host's event
// loop (its time-out and the step's clock), and of an orbit tick beside its plain floor;
// and of a tour start for 1 to 100,000 paths
// in both navigation modes, beside a floor: the same number of plain records written
// in one pass into a fresh array. Both starts should scale like the floor: linearly,
// 10 times the paths in about 10 times the time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ControllerProbe.h"
#include "FloorRatio.h"
#include "RyxApplication.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"

namespace {

struct World {
  explicit World(int parts) : viewer(1280, 720) {
    Ryx3DViewpoint& camera = viewer.GetMain3DViewpoint();
    camera.SetOrigin(RyxMathPointf(0, -30, 10));
    camera.SetSightDirectionAs(RyxMathDirectionf(RyxMathVectorf(0, 30, -10)));
    camera.SetUpDirection(RyxMathDirectionf(RyxMathVectorf(0, 10, 30)));
    for (int i = 0; i < parts; ++i) {
      Ryx3DRep* rep = Ryx3DRep::CreateRep();
      rep->SetModelIdentificator(
          new RyxModelIdentificator(new RyxModelObject({"RyxIPLMProducts"})));
      rep->SetBoundingElement(
          Ryx3DBoundingSphere(RyxMathPointf(static_cast<float>(i % 100) * 3.0f,
                                            static_cast<float>(i / 100) * 3.0f, 0.0f),
                              1.0f, 5));
      reps.push_back(rep);
    }
  }
  ~World() {
    for (Ryx3DRep* rep : reps)
      rep->DestroyRep();
  }
  void HandPaths(list<RyxRepPath>& paths) {
    for (Ryx3DRep* rep : reps)
      paths.Append(new RyxRepPath({rep}));
  }
  RyxApplication app;
  RyxVizViewer viewer;
  std::vector<Ryx3DRep*> reps;
};

void BM_TickOfARunningTour(benchmark::State& state) {
  World world(3);
  RyxOrvPlayController* c = Probe::Make();
  list<RyxRepPath> paths;
  world.HandPaths(paths);
  c->Play(&paths, &world.viewer, 1, 0,
          static_cast<RyxOrvPlayController::NavigationMode>(state.range(0)));
  for (auto _ : state) {
    world.app.AdvanceClock(34);
    Probe::Tick(*c);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("ns per frame");
  c->End();
  Probe::Destroy(c);
}
BENCHMARK(BM_TickOfARunningTour)->Arg(1)->Arg(0);

// The same tick as the host's event loop delivers it: the loop finds the tour's
// time-out due, fires it, and the tick reads the step's clock and arms the next one.
// The gap to BM_TickOfARunningTour is what the loop and the clock cost per frame.
void BM_TickThroughTheEventLoop(benchmark::State& state) {
  World world(3);
  RyxOrvPlayController* c = Probe::Make();
  list<RyxRepPath> paths;
  world.HandPaths(paths);
  c->Play(&paths, &world.viewer, 1, 0,
          static_cast<RyxOrvPlayController::NavigationMode>(state.range(0)));
  for (auto _ : state)
    world.app.RunFor(34);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("ns per frame");
  c->End();
  Probe::Destroy(c);
}
BENCHMARK(BM_TickThroughTheEventLoop)->Arg(1)->Arg(0);

// One tick of a tour in its orbit step, as the host's event loop delivers it: the loop
// finds the tour's time-out due and fires it, the tick reads the step's clock, draws the
// orbit frame on the main viewpoint, asks for the redraw, reports the position and arms
// the next tick. The tour is sought back to the orbit's start before the orbit ends
// (outside the timing), so that every tick timed is an orbit tick. With `heard`, a
// listener counts the position reports (one tick in four sends one), as a host's
// position slider does.
void OrbitTicks(benchmark::State& state, bool heard) {
  World world(1);
  RyxOrvPlayController* c = Probe::Make();
  int reports = 0;
  if (heard)
    c->GetCallbackManager()->Subscribe(
        RyxOrvPlayController::PosChanged(),
        [&reports](const char*, void*, RyxNotification*, void*, int) { ++reports; }, nullptr);
  list<RyxRepPath> paths;
  world.HandPaths(paths);
  c->Play(&paths, &world.viewer, 1, 0, RyxOrvPlayController::Orbit);
  const float orbitStart = Probe::steps(*c)[0].endPos;  // the 3 s approach, then the orbit
  c->SetPos(orbitStart);
  if (Probe::currentStep(*c) != 1 || Probe::isOrbit(*c) == 0) state.SkipWithError("not orbiting");
  constexpr int kTicksPerRound = 170;  // 5.78 s of the orbit's 6
  int ticks = 0;
  for (auto _ : state) {
    world.app.RunFor(34);
    if (++ticks == kTicksPerRound) {
      c->SetPos(orbitStart);  // timed: a pause would cost two clock reads, ~6 ns a tick
      ticks = 0;
    }
  }
  if (Probe::currentStep(*c) != 1) state.SkipWithError("the orbit ended");
  if (heard && reports == 0) state.SkipWithError("no position heard");
  state.SetItemsProcessed(state.iterations());
  c->End();
  Probe::Destroy(c);
}

void BM_OrbitTick(benchmark::State& state) {
  OrbitTicks(state, false);
}
BENCHMARK(BM_OrbitTick);

// The same, heard by a listener of the position.
void BM_OrbitTickHeard(benchmark::State& state) {
  OrbitTicks(state, true);
}
BENCHMARK(BM_OrbitTickHeard);

// The same orbit tick as the time-out calls it, without the event loop: the clock moves
// 34 ms and the tick runs (it still reads the step's clock and arms the next time-out).
void BM_OrbitTickDirect(benchmark::State& state) {
  World world(1);
  RyxOrvPlayController* c = Probe::Make();
  list<RyxRepPath> paths;
  world.HandPaths(paths);
  c->Play(&paths, &world.viewer, 1, 0, RyxOrvPlayController::Orbit);
  const float orbitStart = Probe::steps(*c)[0].endPos;
  c->SetPos(orbitStart);
  if (Probe::currentStep(*c) != 1 || Probe::isOrbit(*c) == 0) state.SkipWithError("not orbiting");
  constexpr int kTicksPerRound = 170;
  int ticks = 0;
  for (auto _ : state) {
    world.app.AdvanceClock(34);
    Probe::Tick(*c);
    if (++ticks == kTicksPerRound) {
      c->SetPos(orbitStart);  // timed: a pause would cost two clock reads, ~6 ns a tick
      ticks = 0;
    }
  }
  if (Probe::currentStep(*c) != 1) state.SkipWithError("the orbit ended");
  state.SetItemsProcessed(state.iterations());
  c->End();
  Probe::Destroy(c);
}
BENCHMARK(BM_OrbitTickDirect);

void BM_TourStart(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto mode = static_cast<RyxOrvPlayController::NavigationMode>(state.range(1));
  World world(n);
  RyxOrvPlayController* c = Probe::Make();
  for (auto _ : state) {
    state.PauseTiming();
    list<RyxRepPath> paths;
    world.HandPaths(paths);
    state.ResumeTiming();
    c->Play(&paths, &world.viewer, 0, 0, mode);
    state.PauseTiming();
    c->End();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
  Probe::Destroy(c);
}
BENCHMARK(BM_TourStart)
    ->ArgsProduct({benchmark::CreateRange(1, 100000, 10), {1}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TourStart)
    ->ArgsProduct({benchmark::CreateRange(1, 100000, 10), {0}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the floor

// A record of plain values standing for a step: kind, focus, times, the element, its
// sphere and two cameras of 21 floats each.
struct PlainStep {
  int kind, focus;
  float duration, endPos;
  const void* path;
  float sphere[4];
  float from[21], to[21];
  double angle;
};

// The floor of a tour start: the records of the tour (three per path in the orbit
// tour, fourteen in the standard views, and the closing one) written in one pass into
// a fresh array, from each path's sphere, and the array given back.
void BM_TourStartFloor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int perPath = state.range(1) == 1 ? 3 : 14;
  World world(n);
  const auto count = static_cast<std::size_t>(n) * static_cast<std::size_t>(perPath) + 1;
  for (auto _ : state) {
    std::unique_ptr<PlainStep[]> steps(new PlainStep[count]);
    std::size_t s = 0;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
      const Ryx3DBoundingSphere& sphere =
          world.reps[static_cast<std::size_t>(i)]->GetBoundingElement();
      for (int k = 0; k < perPath; ++k, ++s) {
        PlainStep& step = steps[s];
        step.kind = k % 3;
        step.focus = i;
        step.duration = 3.0f;
        sum += 0.001f;
        step.endPos = sum;
        step.path = world.reps[static_cast<std::size_t>(i)];
        step.sphere[0] = sphere.GetCenter().x;
        step.sphere[1] = sphere.GetCenter().y;
        step.sphere[2] = sphere.GetCenter().z;
        step.sphere[3] = sphere.GetRadius();
        for (int v = 0; v < 21; ++v)
          step.from[v] = step.to[v] = step.sphere[v % 4];
        step.angle = 0.0;
      }
    }
    steps[s] = steps[0];
    benchmark::DoNotOptimize(steps.get());
    benchmark::ClobberMemory();
  }
  state.SetComplexityN(n);
}
BENCHMARK(BM_TourStartFloor)
    ->ArgsProduct({benchmark::CreateRange(1, 100000, 10), {1}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TourStartFloor)
    ->ArgsProduct({benchmark::CreateRange(1, 100000, 10), {0}})
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The floor of an orbit tick: the same operations as the tick of BM_OrbitTick, in the
// same order, on plain floats and doubles in one struct, with no host object, no
// allocation and no event loop. The clock is a count of milliseconds that moves 34 at
// every tick; the frame turns the eye and the up direction about the vertical line
// through the element, the sight follows the eye, every value is checked finite and
// written to the camera; then the position is reported when its two decimals change.
struct PlainCamera {
  float origin[3], target[3], sight[3], up[3];
  int projectionType;
  float zoom, angle;
  int modifications, redraws;
};

struct PlainOrbit {
  float origin[3], target[3];  // the step's start camera
  double up[3];
  int projectionType;
  float angleOfView;
  double pivot[3], axis[3];  // the axis line, its direction unit
  double turn;               // radians over the step
  float duration;            // seconds
  float startPos, total;     // the step's start position and the tour's length
};

bool Finite3(const float v[3]) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}
bool Finite3(const double v[3]) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// v made unit as the camera code does: kept when its squared norm is 1, (1, 0, 0) when
// it is 0, else scaled by 1 / sqrt.
void Unit(double v[3]) {
  const double q = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (q == 1.0) return;
  if (q == 0.0) {
    v[0] = 1, v[1] = 0, v[2] = 0;
    return;
  }
  const double k = 1.0 / std::sqrt(q);
  v[0] *= k, v[1] *= k, v[2] *= k;
}

void BM_OrbitTickFloor(benchmark::State& state) {
  PlainOrbit o{{4, -12, 5}, {1, 1, 0}, {0, 0, 1}, 1, 0.5235988f, {1, 1, 0},
               {0, 0, 1}, 2 * 3.14159265358979323846, 6.0f, 0.2479339f, 12.1000004f};
  PlainCamera camera{};
  float position = 0.0f;
  int notifications = 0;
  unsigned int ms = 0;
  benchmark::DoNotOptimize(o);
  for (auto _ : state) {
    ms += 34;
    // The step's time from the clock, clamped to the step.
    const float t = static_cast<float>(static_cast<double>(ms) / 1000.0);
    const float e = t < o.duration ? t : o.duration;
    // The turn's matrix.
    const double theta = static_cast<double>(e) * o.turn / static_cast<double>(o.duration);
    const double c = std::cos(theta), s = std::sin(theta), v = 1.0 - c;
    const double kx = o.axis[0], ky = o.axis[1], kz = o.axis[2];
    const double r[3][3] = {{c + v * kx * kx, v * kx * ky - s * kz, v * kx * kz + s * ky},
                            {v * ky * kx + s * kz, c + v * ky * ky, v * ky * kz - s * kx},
                            {v * kz * kx - s * ky, v * kz * ky + s * kx, c + v * kz * kz}};
    // The eye turned about the line, the target kept, the sight between them.
    const double d[3] = {o.origin[0] - o.pivot[0], o.origin[1] - o.pivot[1],
                         o.origin[2] - o.pivot[2]};
    float eye[3];
    for (int i = 0; i < 3; ++i)
      eye[i] = static_cast<float>(o.pivot[i] + (r[i][0] * d[0] + r[i][1] * d[1] + r[i][2] * d[2]));
    double sight[3] = {o.target[0] - eye[0], o.target[1] - eye[1], o.target[2] - eye[2]};
    Unit(sight);
    double up[3];
    for (int i = 0; i < 3; ++i)
      up[i] = r[i][0] * o.up[0] + r[i][1] * o.up[1] + r[i][2] * o.up[2];
    Unit(up);
    // Written only when every value is finite, as one modification.
    if (Finite3(eye) && Finite3(o.target) && Finite3(sight) && Finite3(up) &&
        std::isfinite(o.angleOfView)) {
      for (int i = 0; i < 3; ++i) {
        camera.origin[i] = eye[i];
        camera.sight[i] = static_cast<float>(sight[i]);
        camera.target[i] = o.target[i];
        camera.up[i] = static_cast<float>(up[i]);
      }
      camera.projectionType = o.projectionType;
      if (o.projectionType == 0)
        camera.zoom = o.angleOfView;
      else
        camera.angle = o.angleOfView;
      ++camera.modifications;
    }
    ++camera.redraws;
    // The position, truncated to two decimals, reported when it changes.
    const float rpos = (o.total * o.startPos + e) / o.total;
    const float p = static_cast<float>(
        static_cast<double>(static_cast<int>(static_cast<double>(rpos) * 100.0)) / 100.0);
    if (p != position) {
      position = p;
      ++notifications;
    }
    if (ms >= 5780) ms = 0;  // back to the orbit's start, as BM_OrbitTick
    benchmark::DoNotOptimize(camera);
    benchmark::DoNotOptimize(notifications);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OrbitTickFloor);

}  // namespace

int main(int argc, char** argv) {
  return RunWithFloorRatios(argc, argv,
                            {{"BM_OrbitTick", "BM_OrbitTickFloor"},
                             {"BM_OrbitTickDirect", "BM_OrbitTickFloor"},
                             {"BM_TourStart", "BM_TourStartFloor"}});
}
