// Frame time of the viewer's renderer on the machine's GL (Mesa's llvmpipe without a
// GPU), at 640x480 with 4x multisampling: a scene of a few hundred reps (cylinder
// meshes of 512 triangles shared between instances, about 100,000 triangles in all,
// and parts drawn as their spheres) under bags, shaded and with edges, and ghosted as
// a highlighted tour does (everything translucent, sorted back to front); and the
// engine of Debian's test models when they are installed. Measured: the scene walk
// alone, a whole frame up to the pixels read back (also without multisampling, to
// show its cost), and a frame drawn without reading back. Then ours against the floor
// (FloorRenderer.h: the same triangles from buffers uploaded once, a plain lit shader,
// the same size, multisampling and read-back) in one run, frame for frame: the engine
// and generated models of 100,000 and 1,000,000 triangles, plain and ghosted as a
// highlighted tour shows them; the counter `ratio` is ours over the floor, and
// `ns_per_triangle` tells whether our cost grows linearly with the triangles;
// `pipelined_ms` is ours as the recorder draws, each frame read back while the next
// is drawn (three frames back to back, the last one waited for). Each measure starts
// with the GL idle, so that no frame pays for the rasterising of the one before.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "FloorRenderer.h"

#include "render/GlContext.h"
#include "import/ModelImport.h"
#include "import/ModelSelection.h"
#include "render/Renderer.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"
#include "run/Scene.h"
#include "scenario/ModelScenario.h"

namespace {

using namespace ryxtour::render;

std::shared_ptr<const RyxMesh> Cylinder(int sides) {
  std::vector<float> p, n;
  std::vector<std::uint32_t> t;
  for (int i = 0; i < sides; ++i) {
    const float a = 6.2831853f * i / sides, c = std::cos(a), s = std::sin(a);
    for (float z : {-1.0f, 1.0f}) {
      p.insert(p.end(), {c * 0.4f, s * 0.4f, z});
      n.insert(n.end(), {c, s, 0});
    }
  }
  for (int i = 0; i < sides; ++i) {
    const auto a = static_cast<std::uint32_t>(2 * i),
               b = static_cast<std::uint32_t>(2 * ((i + 1) % sides));
    t.insert(t.end(), {a, b, a + 1, a + 1, b, b + 1});
  }
  return RyxMesh::Make(p, n, t);
}

struct Scene {
  Scene(int parts, bool ghosted, int sides = 256) : viewer(640, 480) {
    const auto mesh = Cylinder(sides);
    const int side = static_cast<int>(std::ceil(std::sqrt(parts / 10.0)));
    for (int g = 0; g * 10 < parts; ++g) {
      Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
      Ryx4x4Matrix m;
      m(3, 0) = (g % side) * 3.0 - side * 1.5;
      m(3, 1) = (g / side) * 3.0 - side * 1.5;
      bag->SetMatrix(m);
      for (int i = 0; i < 10 && g * 10 + i < parts; ++i) {
        Ryx3DRep* rep = Ryx3DRep::CreateRep();
        if (i % 3 != 2)
          rep->SetMesh(mesh);
        else
          rep->SetBoundingElement(Ryx3DBoundingSphere(RyxMathPointf(0, 0, 0), 0.6f, 5));
        Ryx3DBagRep* place = Ryx3DBagRep::CreateRep();
        Ryx4x4Matrix q;
        q(3, 0) = (i % 4) * 0.8 - 1.2;
        q(3, 1) = (i / 4) * 0.8 - 1.2;
        place->SetMatrix(q);
        place->AddChild(rep);
        bag->AddChild(place);
        reps.push_back(rep);
        reps.push_back(place);
      }
      auto* material = new RyxGraphicMaterial();
      material->SetColor(1, 0.3 + 0.05 * (g % 10), 0.5, 0.7);
      bag->SetMaterial(material);
      material->Destroy();
      if (ghosted) {
        bag->SetGraphicAttributeA(1);
        bag->SetGraphicAttributeC(255, 255, 255, 12);
        bag->SetInheritanceMode(4096);
      }
      Ryx3DPLMBagRep* styled = Ryx3DPLMBagRep::CreateRep();
      styled->SetPLMRenderingStyle(0, ghosted ? 0 : 2);
      styled->AddChild(bag);
      viewer.GetMain3DViewpoint().AddRep(styled);
      reps.push_back(bag);
      reps.push_back(styled);
    }
    Ryx3DViewpoint& c = viewer.GetMain3DViewpoint();
    const float d = side * 4.0f;
    c.SetOrigin(RyxMathPointf(d * 0.6f, -d, d * 0.7f));
    c.SetTarget(RyxMathPointf(0, 0, 0));
    c.SetUpDirection(RyxMathDirectionf(0, 0, 1));
  }
  ~Scene() {
    for (Ryx3DRep* rep : reps)
      if (rep->IsAKindOf("Ryx3DBagRep")) static_cast<Ryx3DBagRep*>(rep)->RemoveChildren();
    for (Ryx3DRep* rep : reps)
      rep->DestroyRep();
  }
  RyxVizViewer viewer;
  std::vector<Ryx3DRep*> reps;
};

struct Gl {
  explicit Gl(int samples) {
    std::string error;
    context = GlContext::Create(&error);
    RenderSettings settings;
    settings.samples = samples;
    if (context != nullptr) renderer = Renderer::Create(settings, &error);
  }
  std::unique_ptr<GlContext> context;
  std::unique_ptr<Renderer> renderer;
};

void BM_SceneWalk(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)), state.range(1) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(CaptureFrame(scene.viewer, 640, 480, RenderSettings()));
  state.counters["reps"] = static_cast<double>(state.range(0));
}

void Frame(benchmark::State& state, bool read) {
  Gl gl(static_cast<int>(state.range(2)));
  if (gl.renderer == nullptr) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  Scene scene(static_cast<int>(state.range(0)), state.range(1) != 0,
              static_cast<int>(state.range(3)));
  std::string error;
  for (auto _ : state) {
    const FrameScene frame = CaptureFrame(scene.viewer, 640, 480, gl.renderer->Settings());
    gl.renderer->Draw(frame, 640, 480, &error);
    if (read)
      benchmark::DoNotOptimize(gl.renderer->Read());
    else
      gl.renderer->Finish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The engine of Debian's test models (121,496 triangles in 115 mesh instances) as
// `ryx-tour play` shows it: the whole model, then ghosted as a highlighted tour does.
constexpr const char* kEngine =
    "/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";

void BM_EngineFrame(benchmark::State& state) {
  Gl gl(4);
  if (gl.renderer == nullptr) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  ryxtour::Scenario scenario;
  try {
    const ryxtour::ImportedModel model = ryxtour::ImportModelFile(kEngine);
    scenario = ryxtour::ModelPlayScenario(
        model, ryxtour::SelectElements(model, ryxtour::ModelSelection()), ryxtour::PlayOptions());
  } catch (const std::exception& e) {
    state.SkipWithError(("the engine model cannot be read: " + std::string(e.what())).c_str());
    return;
  }
  ryxtour::Scene scene(scenario);
  RyxVizViewer& viewer = *scene.Viewer();
  if (state.range(0) != 0) {
    const list<Ryx3DRep>& top = viewer.GetMain3DViewpoint().GetRepList();
    for (int i = 0; i < top.Size(); ++i) {
      top[i]->SetGraphicAttributeA(1);
      top[i]->SetGraphicAttributeC(255, 255, 255, 12);
      top[i]->SetInheritanceMode(4096);
    }
  }
  std::string error;
  for (auto _ : state) {
    const FrameScene frame = CaptureFrame(viewer, 640, 480, gl.renderer->Settings());
    gl.renderer->Draw(frame, 640, 480, &error);
    benchmark::DoNotOptimize(gl.renderer->Read());
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FrameRead(benchmark::State& state) {
  Frame(state, true);
}
void BM_FrameDrawn(benchmark::State& state) {
  Frame(state, false);
}

// A model of `triangles` triangles: 100 spheres of a hundredth each in a 10 × 10 grid,
// each under its bag and a PLM bag of its own colour, filling the frame.
std::shared_ptr<const RyxMesh> Sphere(int slices, int stacks) {
  std::vector<float> p, n;
  std::vector<std::uint32_t> t;
  for (int i = 0; i <= stacks; ++i)
    for (int j = 0; j <= slices; ++j) {
      const double th = 3.14159265358979 * i / stacks, ph = 6.28318530717959 * j / slices;
      const float x = static_cast<float>(std::sin(th) * std::cos(ph)),
                  y = static_cast<float>(std::sin(th) * std::sin(ph)),
                  z = static_cast<float>(std::cos(th));
      p.insert(p.end(), {x, y, z});
      n.insert(n.end(), {x, y, z});
    }
  const auto at = [slices](int i, int j) { return static_cast<std::uint32_t>(i * (slices + 1) + j); };
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j)
      t.insert(t.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1),
                         at(i, j + 1)});
  return RyxMesh::Make(p, n, t);
}

struct SphereGrid {
  explicit SphereGrid(long triangles) : viewer(640, 480) {
    // slices × stacks × 2 triangles per sphere, stacks = slices / 2.
    const int slices = static_cast<int>(std::lround(std::sqrt(triangles / 100.0)));
    const auto mesh = Sphere(slices, std::max(2, slices / 2));
    for (int k = 0; k < 100; ++k) {
      Ryx3DRep* rep = Ryx3DRep::CreateRep();
      rep->SetMesh(mesh);
      Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
      Ryx4x4Matrix m;
      m(3, 0) = (k % 10) * 2.5 - 11.25;
      m(3, 1) = (k / 10) * 2.5 - 11.25;
      bag->SetMatrix(m);
      bag->AddChild(rep);
      auto* material = new RyxGraphicMaterial();
      material->SetColor(1, 0.3 + 0.05 * (k % 10), 0.5, 0.7);
      bag->SetMaterial(material);
      material->Destroy();
      Ryx3DPLMBagRep* part = Ryx3DPLMBagRep::CreateRep();
      part->AddChild(bag);
      viewer.GetMain3DViewpoint().AddRep(part);
      reps.insert(reps.end(), {rep, bag, part});
    }
    Ryx3DViewpoint& c = viewer.GetMain3DViewpoint();
    c.SetOrigin(RyxMathPointf(14, -26, 22));
    c.SetTarget(RyxMathPointf(0, 0, 0));
    c.SetUpDirection(RyxMathDirectionf(0, 0, 1));
  }
  ~SphereGrid() {
    for (Ryx3DRep* rep : reps)
      if (rep->IsAKindOf("Ryx3DBagRep")) static_cast<Ryx3DBagRep*>(rep)->RemoveChildren();
    for (Ryx3DRep* rep : reps)
      rep->DestroyRep();
  }
  RyxVizViewer viewer;
  std::vector<Ryx3DRep*> reps;
};

// Ghosts every top-level rep as a highlighted tour does.
void Ghost(RyxVizViewer& viewer) {
  const list<Ryx3DRep>& top = viewer.GetMain3DViewpoint().GetRepList();
  for (int i = 0; i < top.Size(); ++i) {
    top[i]->SetGraphicAttributeA(1);
    top[i]->SetGraphicAttributeC(255, 255, 255, 12);
    top[i]->SetInheritanceMode(4096);
  }
}

// Frames drawn back to back, read back in a pipeline, per measure of BM_AgainstFloor.
constexpr int kPipelined = 3;

// (model: 0 the engine, else that many triangles; ghosted)
void BM_AgainstFloor(benchmark::State& state) {
  Gl gl(4);
  if (gl.renderer == nullptr) {
    state.SkipWithError("no offscreen GL context");
    return;
  }
  ryxtour::Scenario scenario;  // the scene refers to it
  std::unique_ptr<ryxtour::Scene> engine;
  std::unique_ptr<SphereGrid> grid;
  RyxVizViewer* viewer = nullptr;
  if (state.range(0) == 0) {
    try {
      const ryxtour::ImportedModel model = ryxtour::ImportModelFile(kEngine);
      scenario = ryxtour::ModelPlayScenario(
          model, ryxtour::SelectElements(model, ryxtour::ModelSelection()), ryxtour::PlayOptions());
      engine = std::make_unique<ryxtour::Scene>(scenario);
    } catch (const std::exception& e) {
      state.SkipWithError(("the engine model cannot be read: " + std::string(e.what())).c_str());
      return;
    }
    viewer = engine->Viewer();
  } else {
    grid = std::make_unique<SphereGrid>(state.range(0));
    viewer = &grid->viewer;
  }
  if (state.range(1) != 0) Ghost(*viewer);
  floor_renderer::FloorRenderer floor(640, 480, gl.renderer->Settings().samples);
  const FrameScene first = CaptureFrame(*viewer, 640, 480, gl.renderer->Settings());
  floor.Upload(first.list);
  long triangles = 0;
  for (const DrawItem& item : first.list.items)
    if (item.mesh != nullptr) triangles += static_cast<long>(item.mesh->Indices().size() / 3);
  std::string error;
  // Ours uploads its meshes as it first draws them: a frame before the measures, as
  // the floor's upload is.
  gl.renderer->Draw(first, 640, 480, &error);
  gl.renderer->Finish();
  double ours = 0, least = 0, pipelined = 0;
  using Clock = std::chrono::steady_clock;
  Image read;
  for (auto _ : state) {
    // Each measure starts with the GL idle: llvmpipe rasterises a frame's bins after
    // its draw calls return, so a frame still pending would be paid by the next one.
    const auto t0 = Clock::now();
    const FrameScene frame = CaptureFrame(*viewer, 640, 480, gl.renderer->Settings());
    gl.renderer->Draw(frame, 640, 480, &error);
    benchmark::DoNotOptimize(gl.renderer->Read());
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(floor.Draw(first));
    const auto t2 = Clock::now();
    // Ours as the recorder draws, the read-back pipelined: each frame is read while
    // the next is drawn; kPipelined frames, the last one waited for.
    for (int k = 0; k < kPipelined; ++k) {
      const FrameScene again = CaptureFrame(*viewer, 640, 480, gl.renderer->Settings());
      gl.renderer->Draw(again, 640, 480, &error);
      gl.renderer->StartRead(nullptr);
      while (gl.renderer->PendingReads() > 1) gl.renderer->TakeRead(&read);
    }
    while (gl.renderer->TakeRead(&read)) {
    }
    const auto t3 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    least += std::chrono::duration<double>(t2 - t1).count();
    pipelined += std::chrono::duration<double>(t3 - t2).count() / kPipelined;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = ours * 1000 / n;
  state.counters["floor_ms"] = least * 1000 / n;
  state.counters["pipelined_ms"] = pipelined * 1000 / n;
  state.counters["ratio"] = least > 0 ? ours / least : 0;
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["ns_per_triangle"] = triangles > 0 ? ours * 1e9 / n / triangles : 0;
}

// (reps, ghosted)
BENCHMARK(BM_SceneWalk)->Args({300, 0})->Args({300, 1})->Unit(benchmark::kMicrosecond);
// (reps, ghosted, MSAA samples, cylinder sides): the renderer's 4 samples, and none
// for comparison; cylinders of 512 triangles, and of 32 to show what the triangles
// cost on llvmpipe.
BENCHMARK(BM_FrameRead)
    ->Args({300, 0, 4, 256})
    ->Args({300, 1, 4, 256})
    ->Args({300, 0, 0, 256})
    ->Args({300, 0, 4, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FrameDrawn)
    ->Args({300, 0, 4, 256})
    ->Args({300, 1, 4, 256})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// (ghosted)
BENCHMARK(BM_EngineFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// (model, ghosted): each iteration draws and reads back one frame of ours and one of
// the floor's.
BENCHMARK(BM_AgainstFloor)
    ->ArgsProduct({{0, 100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
