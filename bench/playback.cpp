// Cost of one tick of a running tour, and of a tour start for 1 to 100,000 paths in
// both navigation modes (its complexity fit should be linear).
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
