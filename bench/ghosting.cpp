// Cost of ghosting a scene and giving it back, per bag, for 1,000 to 1,000,000 bags:
// the ghosting pass of a highlighted tour start, then what End does to the scene (the
// restore pass, the forced materials and styles written back, the release of the
// records). Beside it, two floors: the same pass on an array of plain bag structs (the
// fields saved and written, the same kinds, no host object, no allocation), and a bare
// walk of the host's scene that only finds its bags, with the same host calls for
// children and classes and nothing else. The run ends with ours over each floor at
// every size.
//
// Two scenes: a tree (top-level bags of 100 bags each) and a single chain of nested
// bags, the deepest case for the walk. In the mix, every 4th bag is a PLM bag with a
// style and every 5th forces a shared material; the plain tree has bags only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "FloorRatio.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"
#include "TourHarness.h"

namespace {

enum class Shape { Tree, Chain, PlainTree };

constexpr int kBagsPerTopLevelBag = 100;

struct Scene {
  Scene(int bags, Shape shape) : viewer(1280, 720) {
    T()._viewer = &viewer;
    T()._highlight = 1;
    T()._styleSlot = 0;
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
    c.reset();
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
  // The tour whose scene emphasis ghosts the scene; destroyed before the scene.
  std::unique_ptr<OwnTour> c = std::make_unique<OwnTour>();
  RyxOrvTour& T() { return **c; }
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
    scene.T()._emphasis.GhostScene(main);
    scene.T()._emphasis.RestoreGhostedBags();
    scene.T()._emphasis.ReactivateForcedMaterials();
    scene.T().CleanUp();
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

// ---------------------------------------------------------------- the plain floor

// A bag as plain values: the fields the ghosting reads, saves and writes, and its
// children as a range of an index array.
struct PlainBag {
  bool plm;
  int a, b, red, green, blue, alpha;  // graphic attributes
  unsigned int inheritance;
  const void* material;
  int materialMode;
  int style;  // rendering style in the tour's slot (PLM bags)
  int firstChild, childCount;
};

// The scene of Scene as an array of plain bags, in the order Scene makes them, with the
// same kinds: every 4th a PLM bag with a style, every 5th forcing a shared material.
struct PlainScene {
  PlainScene(int bags, Shape shape) {
    const bool plainBags = shape == Shape::PlainTree;
    for (int i = 0; i < bags; ++i) {
      PlainBag bag{};
      bag.materialMode = 1;
      bag.alpha = 255;
      bag.red = bag.green = bag.blue = 255;
      if (!plainBags && i % 4 == 0) {
        bag.plm = true;
        bag.style = i % 7 + 1;
      }
      if (!plainBags && i % 5 == 0) {
        bag.material = &shared;
        bag.materialMode = 2;
      }
      this->bags.push_back(bag);
    }
    if (shape != Shape::Chain) {
      for (int i = 0; i < bags; i += kBagsPerTopLevelBag) {
        top.push_back(i);
        PlainBag& t = this->bags[static_cast<std::size_t>(i)];
        t.firstChild = static_cast<int>(children.size());
        for (int k = i + 1; k < i + kBagsPerTopLevelBag && k < bags; ++k)
          children.push_back(k);
        t.childCount = static_cast<int>(children.size()) - t.firstChild;
      }
    } else {
      top.push_back(0);
      for (int i = 0; i + 1 < bags; ++i) {
        this->bags[static_cast<std::size_t>(i)].firstChild = static_cast<int>(children.size());
        this->bags[static_cast<std::size_t>(i)].childCount = 1;
        children.push_back(i + 1);
      }
    }
  }
  int shared = 0;
  std::vector<PlainBag> bags;
  std::vector<int> children, top;
};

// The records of a plain pass, reused from pass to pass: no allocation once grown.
struct PlainRecords {
  struct Saved {
    int a, b, red, green, blue, alpha;
    unsigned int inheritance;
    const void* material;
    int materialMode;
  };
  std::vector<Saved> saved;  // per top-level bag
  std::vector<int> forced, styled, styles, pending;
};

// The floor: what the ghosting pass and End do to the scene, on plain bags. Every bag
// below a top-level bag, depth first, stops forcing its material and, for a PLM bag,
// has its style saved and set to 0; each top-level bag has its appearance saved and the
// ghost one written. Then everything is written back. No host call, no weak reference,
// no membership set.
void BM_GhostAndRestoreFloor(benchmark::State& state, Shape shape) {
  const int bags = static_cast<int>(state.range(0));
  PlainScene scene(bags, shape);
  PlainRecords records;
  const int ghost = 1;
  for (auto _ : state) {
    records.saved.clear();
    for (int t : scene.top) {
      records.pending.push_back(t);
      while (!records.pending.empty()) {
        const int i = records.pending.back();
        records.pending.pop_back();
        PlainBag& bag = scene.bags[static_cast<std::size_t>(i)];
        if (bag.material != nullptr && bag.materialMode == 2) {
          records.forced.push_back(i);
          bag.materialMode = 1;
        }
        if (bag.plm) {
          records.styles.push_back(bag.style);
          records.styled.push_back(i);
          bag.style = 0;
        }
        for (int k = bag.childCount - 1; k >= 0; --k)
          records.pending.push_back(scene.children[static_cast<std::size_t>(bag.firstChild + k)]);
      }
      PlainBag& bag = scene.bags[static_cast<std::size_t>(t)];
      records.saved.push_back({bag.a, bag.b, bag.red, bag.green, bag.blue, bag.alpha,
                               bag.inheritance & 0x7FFFFFu, bag.material, bag.materialMode});
      bag.a = 1, bag.b = 255, bag.red = bag.green = bag.blue = 255, bag.alpha = 12;
      bag.inheritance = (bag.inheritance & ~0x7FFFFFu) | 4096u;
      bag.material = &ghost;
      bag.materialMode = 1;
    }
    benchmark::ClobberMemory();
    for (std::size_t k = 0; k < scene.top.size(); ++k) {
      PlainBag& bag = scene.bags[static_cast<std::size_t>(scene.top[k])];
      const PlainRecords::Saved& was = records.saved[k];
      bag.a = was.a, bag.b = was.b, bag.red = was.red, bag.green = was.green;
      bag.blue = was.blue, bag.alpha = was.alpha;
      bag.inheritance = (bag.inheritance & ~0x7FFFFFu) | was.inheritance;
      bag.material = was.material;
      bag.materialMode = was.materialMode;
    }
    for (int i : records.forced)
      scene.bags[static_cast<std::size_t>(i)].materialMode = 2;
    for (std::size_t k = 0; k < records.styled.size(); ++k)
      scene.bags[static_cast<std::size_t>(records.styled[k])].style = records.styles[k];
    records.forced.clear();
    records.styled.clear();
    records.styles.clear();
    benchmark::ClobberMemory();
  }
  ReportPerBag(state, bags);
}

// 1,000 to 1,000,000 bags, fitted to a line.
void PerBagSizes(benchmark::internal::Benchmark* b) {
  b->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
  b->Complexity(benchmark::oN);
}

BENCHMARK_CAPTURE(BM_GhostAndRestore, Tree, Shape::Tree)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_GhostAndRestoreFloor, Tree, Shape::Tree)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_BareTraversal, Tree, Shape::Tree)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_GhostAndRestore, PlainTree, Shape::PlainTree)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_GhostAndRestoreFloor, PlainTree, Shape::PlainTree)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_BareTraversal, PlainTree, Shape::PlainTree)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_GhostAndRestore, Chain, Shape::Chain)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_GhostAndRestoreFloor, Chain, Shape::Chain)->Apply(PerBagSizes);
BENCHMARK_CAPTURE(BM_BareTraversal, Chain, Shape::Chain)->Apply(PerBagSizes);

}  // namespace

int main(int argc, char** argv) {
  return RunWithFloorRatios(argc, argv,
                            {{"BM_GhostAndRestore", "BM_GhostAndRestoreFloor"},
                             {"BM_GhostAndRestore", "BM_BareTraversal"}});
}
