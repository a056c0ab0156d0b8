// Frame time of the viewer's renderer on the machine's GL (Mesa's llvmpipe without a
// GPU), at 640x480 with 4x multisampling: a scene of a few hundred reps (cylinder
// meshes of 512 triangles shared between instances, about 100,000 triangles in all,
// and parts drawn as their spheres) under bags, shaded and with edges, and ghosted as
// a highlighted tour does (everything translucent, sorted back to front); and the
// engine of Debian's test models when they are installed. Measured: the scene walk
// alone, a whole frame up to the pixels read back (also without multisampling, to
// show its cost), and a frame drawn without reading back.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GlContext.h"
#include "ModelImport.h"
#include "ModelSelection.h"
#include "Renderer.h"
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

}  // namespace

BENCHMARK_MAIN();
