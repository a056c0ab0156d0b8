// Cost of one tick of a running tour, called directly and through the host's event
// loop (its time-out and the step's clock); and of a tour start for 1 to 100,000 paths
// in both navigation modes, beside a floor: the same number of plain records written
// in one pass into a fresh array. Both starts should scale like the floor: linearly,
// 10 times the paths in about 10 times the time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ControllerProbe.h"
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

}  // namespace

BENCHMARK_MAIN();
