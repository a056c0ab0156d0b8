// Cost of a CAD import against Open CASCADE alone, on assemblies of 1,000+ instances
// written by Open CASCADE's STEP writer (the test samples): 100 gearboxes (1,301 part
// and assembly instances of 7 distinct shapes) and a plate of 1,000 screws (one shared
// screw); SOT23.stp of freecad-common too when it is installed (74 instances). (Open
// CASCADE's own reading grows faster than the instances: 10,000 screws take it some
// 70 times as long as 1,000.)
//
// - BM_OcctAlone: the floor, Open CASCADE's XCAF reader into a document and its mesher
//   over every distinct shape once, nothing else.
// - BM_Import: ImportModelFile (the same reading and meshing, the node tree, the host
//   meshes, every node's sphere) and the scene of `ryx-tour play` built on the host,
//   in this process (ryx-tour reads in a child process; the fork and the transfer of
//   the model back are not counted here, and cannot be once Open CASCADE's threads
//   run in this process: see CadImport.h).
// - BM_ImportAgainstOcct: both in turn per iteration; the counters give each one's
//   milliseconds and their ratio (ours / Open CASCADE's: 2 means an overhead as large
//   as Open CASCADE's own time). The counter mesh_bytes is what the host meshes hold,
//   which follows the distinct shapes, not the instances.
#include <benchmark/benchmark.h>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "import/ModelImport.h"
#include "import/ModelSelection.h"
#include "RyxApplication.h"
#include "cad/CadSampleModels.h"
#include "run/Scene.h"
#include "scenario/ModelScenario.h"

namespace {

// The tessellation both sides use: a fixed one, so that both mesh alike.
constexpr double kLinear = 0.5;
constexpr double kAngular = 20.0 * M_PI / 180.0;

constexpr const char* kSot23 = "/usr/share/freecad/Mod/Idf/Idflibs/SOT23.stp";

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// A file of this process in the temporary folder.
std::string TempPath(const char* name) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/ryx-bench-" +
         std::to_string(getpid()) + "-" + name;
}

// The sample files, written once per process and removed at its end.
struct Samples {
  Samples() {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
    Write("gearboxes", 100, "bench-gearboxes-100.step");
    Write("screws", 1000, "bench-screws-1000.step");
    files.push_back(Exists(kSot23) ? kSot23 : "");
  }
  ~Samples() {
    for (std::size_t i = 0; i + 1 < files.size(); ++i)
      std::remove(files[i].c_str());
  }
  void Write(const char* what, int count, const char* name) {
    cadsamples::Document d;
    if (std::string(what) == "screws") {
      cadsamples::Screws(d, count);
    } else {
      cadsamples::Gearboxes(d, count);
    }
    files.push_back(TempPath(name));
    if (cadsamples::Write(d, files.back()) != 0) files.back().clear();
    XCAFApp_Application::GetApplication()->Close(d.doc);
  }
  std::vector<std::string> files;  // indexed by the benchmarks' argument
};

const std::string& FileOf(benchmark::State& state) {
  static Samples samples;
  const std::string& file = samples.files[static_cast<std::size_t>(state.range(0))];
  if (file.empty()) state.SkipWithError("sample not written or not installed");
  return file;
}

// Open CASCADE alone: read into an XCAF document, mesh each distinct shape once.
void OcctAlone(const std::string& file) {
  Handle(XCAFApp_Application) application = XCAFApp_Application::GetApplication();
  Handle(TDocStd_Document) document;
  application->NewDocument("MDTV-XCAF", document);
  STEPCAFControl_Reader reader;
  reader.SetColorMode(Standard_True);
  reader.SetNameMode(Standard_True);
  reader.SetLayerMode(Standard_True);
  reader.ReadFile(file.c_str());
  reader.Transfer(document);
  Handle(XCAFDoc_ShapeTool) shapes = XCAFDoc_DocumentTool::ShapeTool(document->Main());
  TDF_LabelSequence labels;
  shapes->GetShapes(labels);
  TopoDS_Compound parts;
  BRep_Builder builder;
  builder.MakeCompound(parts);
  for (TDF_LabelSequence::Iterator it(labels); it.More(); it.Next())
    if (!XCAFDoc_ShapeTool::IsAssembly(it.Value()))
      builder.Add(parts, XCAFDoc_ShapeTool::GetShape(it.Value()));
  IMeshTools_Parameters parameters;
  parameters.Deflection = kLinear;
  parameters.Angle = kAngular;
  parameters.InParallel = Standard_True;
  BRepMesh_IncrementalMesh mesher(parts, parameters);
  application->Close(document);
}

struct Imported {
  std::size_t nodes = 0, meshBytes = 0;
};

// Ours: the import, then the scene that `ryx-tour play` tours, built on the host and
// taken down.
Imported Ours(const std::string& file) {
  ryxtour::ImportOptions options;
  options.linearDeflection = kLinear;
  options.angularDeflection = kAngular;
  const ryxtour::ImportedModel model = ryxtour::ImportModelFile(file, options);
  const ryxtour::Scenario scenario =
      ryxtour::ModelPlayScenario(model, ryxtour::DefaultElements(model), {});
  RyxApplication application;
  RyxApplication::SetMainApplication(&application);
  {
    ryxtour::Scene scene(scenario);
    benchmark::DoNotOptimize(scene.RepCount());
  }
  RyxApplication::SetMainApplication(nullptr);
  Imported imported;
  imported.nodes = model.nodes.size();
  std::set<const RyxMesh*> distinct;
  for (const ryxtour::ModelMesh& mesh : model.meshes)
    if (distinct.insert(mesh.mesh.get()).second)
      imported.meshBytes +=
          sizeof(float) * (mesh.mesh->Positions().size() + mesh.mesh->Normals().size()) +
          sizeof(std::uint32_t) * mesh.mesh->Indices().size();
  return imported;
}

void Label(benchmark::State& state, const std::string& file) {
  state.SetLabel(file.substr(file.find_last_of('/') + 1));
}

void BM_OcctAlone(benchmark::State& state) {
  const std::string& file = FileOf(state);
  if (file.empty()) return;
  for (auto _ : state)
    OcctAlone(file);
  Label(state, file);
}

void BM_Import(benchmark::State& state) {
  const std::string& file = FileOf(state);
  if (file.empty()) return;
  Imported imported;
  for (auto _ : state)
    imported = Ours(file);
  state.counters["nodes"] = static_cast<double>(imported.nodes);
  state.counters["mesh_bytes"] = static_cast<double>(imported.meshBytes);
  Label(state, file);
}

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

void BM_ImportAgainstOcct(benchmark::State& state) {
  const std::string& file = FileOf(state);
  if (file.empty()) return;
  double occt = 0, ours = 0;
  Imported imported;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    OcctAlone(file);
    const auto middle = std::chrono::steady_clock::now();
    imported = Ours(file);
    const auto end = std::chrono::steady_clock::now();
    occt += Milliseconds(middle - start);
    ours += Milliseconds(end - middle);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["occt_ms"] = occt / n;
  state.counters["ours_ms"] = ours / n;
  state.counters["ratio"] = ours / occt;
  state.counters["nodes"] = static_cast<double>(imported.nodes);
  state.counters["mesh_bytes"] = static_cast<double>(imported.meshBytes);
  Label(state, file);
}

// Arguments: 0 the gearboxes, 1 the screws, 2 SOT23.stp.
BENCHMARK(BM_OcctAlone)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportAgainstOcct)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
