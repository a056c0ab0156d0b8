// Cost of ghosting a scene and giving it back, per bag, for 1,000 to 1,000,000 bags:
// the ghosting pass of a highlighted tour start, then what End does to the scene (the
// restore pass, the forced materials and styles written back, the release of the
// records). Beside it, the floor: a bare walk of the same scene that only finds its
// bags, with the same host calls for children and classes and nothing else. The gap
// is the bookkeeping (weak references, membership sets, saved values) and the writes.
//
// Two scenes: a tree (top-level bags of 100 bags each) and a single chain of nested
// bags, the deepest case for the walk. In the mix, every 4th bag is a PLM bag with a
// style and every 5th forces a shared material; the plain tree has bags only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "ControllerProbe.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"

namespace {

enum class Shape { Tree, Chain, PlainTree };

constexpr int kBagsPerTopLevelBag = 100;

struct Scene {
  Scene(int bags, Shape shape) : viewer(1280, 720), c(Probe::Make()) {
    Probe::viewer(*c) = &viewer;
    Probe::highlight(*c) = 1;
    Probe::styleSlot(*c) = 0;
    shared = new RyxGraphicMaterial();
    plain = shape == Shape::PlainTree;
    if (shape != Shape::Chain) {
      Ryx3DBagRep* top = nullptr;
      for (int i = 0; i < bags; ++i) {
        Ryx3DBagRep* bag = Make(i);
        if (i % kBagsPerTopLevelBag == 0) {
          viewer.GetMain3DViewpoint().AddRep(bag);
          top = bag;
        } else {
          top->AddChild(bag);
        }
      }
    } else {
      // From the deepest up, so that no bag is added below a parent.
      Ryx3DBagRep* below = nullptr;
      for (int i = bags - 1; i >= 0; --i) {
        Ryx3DBagRep* bag = Make(i);
        if (below != nullptr) bag->AddChild(below);
        below = bag;
      }
      std::reverse(made.begin(), made.end());  // top first
      viewer.GetMain3DViewpoint().AddRep(below);
    }
    shared->Destroy();  // freed with the last bag that uses it
  }

  ~Scene() {
    Probe::Destroy(c);
    // Parents first: each destruction then detaches a handful of children at most.
    for (Ryx3DRep* rep : made)
      rep->DestroyRep();
  }

  Ryx3DBagRep* Make(int i) {
    Ryx3DBagRep* bag;
    if (plain) {
      bag = Ryx3DBagRep::CreateRep();
    } else if (i % 4 == 0) {
      Ryx3DPLMBagRep* plm = Ryx3DPLMBagRep::CreateRep();
      plm->SetPLMRenderingStyle(0, i % 7 + 1);
      bag = plm;
    } else {
      bag = Ryx3DBagRep::CreateRep();
    }
    if (!plain && i % 5 == 0) {
      bag->SetMaterial(shared);
      bag->SetMaterialMode(2);
    }
    made.push_back(bag);
    return bag;
  }

  RyxVizViewer viewer;
  RyxOrvPlayController* c;
  RyxGraphicMaterial* shared;
  bool plain = false;
  std::vector<Ryx3DRep*> made;
};

void ReportPerBag(benchmark::State& state, int bags) {
  state.SetComplexityN(bags);
  state.SetItemsProcessed(state.iterations() * bags);
  state.counters["per_bag"] = benchmark::Counter(
      bags, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_GhostAndRestore(benchmark::State& state, Shape shape) {
  const int bags = static_cast<int>(state.range(0));
  Scene scene(bags, shape);
  Ryx3DViewpoint& main = scene.viewer.GetMain3DViewpoint();
  for (auto _ : state) {
    Probe::GhostScene(*scene.c, main);
    Probe::RestoreGhostedBags(*scene.c);
    Probe::ReactivateForcedMaterials(*scene.c);
    Probe::CleanUp(*scene.c);
  }
  ReportPerBag(state, bags);
}

// Finds every bag of the scene, each bag before its children, on a stack of its own.
void BM_BareTraversal(benchmark::State& state, Shape shape) {
  const int bags = static_cast<int>(state.range(0));
  Scene scene(bags, shape);
  const list<Ryx3DRep>& top = scene.viewer.GetMain3DViewpoint().GetRepList();
  std::vector<const Ryx3DRep*> pending;
  for (auto _ : state) {
    long found = 0;
    for (int i = top.Size() - 1; i >= 0; --i)
      pending.push_back(top[i]);
    while (!pending.empty()) {
      const Ryx3DRep* rep = pending.back();
      pending.pop_back();
      if (rep == nullptr || !rep->IsAKindOf("Ryx3DBagRep")) continue;
      ++found;
      const list<Ryx3DRep>* children = rep->GetChildren();
      if (children == nullptr) continue;
      for (int k = children->Size() - 1; k >= 0; --k)
        pending.push_back((*children)[k]);
    }
    benchmark::DoNotOptimize(found);
  }
  ReportPerBag(state, bags);
}

// 1,000 to 1,000,000 bags, fitted to a line.
void PerBagSizes(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
  b->Complexity(benchmark::oN);
}

BENCHMARK_CAPTURE(BM_GhostAndRestore, Tree, Shape::Tree)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_BareTraversal, Tree, Shape::Tree)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_GhostAndRestore, PlainTree, Shape::PlainTree)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_BareTraversal, PlainTree, Shape::PlainTree)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_GhostAndRestore, Chain, Shape::Chain)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_BareTraversal, Chain, Shape::Chain)->Apply(PerBagSizes);

}  // namespace

BENCHMARK_MAIN();
