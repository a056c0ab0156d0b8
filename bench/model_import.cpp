// Cost of the model import, per triangle: glTF binaries of 1,000 to 1,000,000 triangles
// (parts of 100 triangles, 100 parts per sub-assembly) read from memory through assimp
// into host meshes and a named node tree, spheres included, in this process and in a
// reader's child process as ryx-tour reads files. Beside it, its parts: the
// mesh conversion alone (finite triangles, used vertices, normals checked), the
// bounding sphere of a mesh per vertex, and the spheres of every node of a model. And
// models of many nodes (10,000 to 1,000,000 parts of two triangles), read as `play`
// reads them and as `list` does (the outline), with the memory the reading process
// takes per node beside the time, against assimp's own reading of the same bytes (what
// the reader's child cannot take less than); and what `play` builds on such a model.
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <assimp/Importer.hpp>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "GlbWriter.h"
#include "import/MeshConversion.h"
#include "import/ModelImport.h"
#include "import/ModelSpheres.h"
#include "import/ModelSelection.h"
#include "import/ReaderGuard.h"
#include "run/Scene.h"
#include "run/SceneSnapshot.h"
#include "scenario/ModelScenario.h"
#include "RyxMesh.h"

namespace {

constexpr int kTrianglesPerPart = 100;
constexpr int kPartsPerGroup = 100;

std::string AssemblyOf(int triangles) {
  const int parts = triangles / kTrianglesPerPart;
  const int groups = parts < kPartsPerGroup ? 1 : parts / kPartsPerGroup;
  return glb::Bytes(glb::Assembly(groups, parts / groups, kTrianglesPerPart));
}

void BM_ImportGlb(benchmark::State& state) {
  const std::string bytes = AssemblyOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ryxtour::ImportedModel model =
        ryxtour::ImportModelMemory(bytes.data(), bytes.size(), "glb", "bench.glb");
    benchmark::DoNotOptimize(model.triangles);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes/triangle"] = static_cast<double>(bytes.size()) / state.range(0);
}
BENCHMARK(BM_ImportGlb)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// The cost of the reader's child, as ryx-tour pays it: one import in a fresh process,
// whose memory is new (the loop above reuses the memory of the iteration before). Each
// iteration forks a process that times its work alone and reports it: the import in
// that process (before the guard), or the import through ReadInChild (after: the
// reader's own child reads and converts, the process makes the model again from the
// pipe). The ratio of the two is the guard's cost; at most 1.10 at 1,000,000 triangles.
double SecondsInFreshProcess(const std::function<void()>& work) {
  int ends[2];
  if (pipe(ends) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (write(ends[1], &seconds, sizeof seconds) != sizeof seconds) _exit(1);
    _exit(0);
  }
  close(ends[1]);
  double seconds = -1;
  if (read(ends[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
  close(ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (seconds < 0) std::abort();
  return seconds;
}

// The kB of /proc/self/status's `field` ("VmRSS", "VmHWM").
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  const std::string key = std::string(field) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return 0;
}

// What one run of `work` in a fresh process cost it: its time, and how far its peak
// resident memory rose above what it held at the start.
struct FreshCost {
  double seconds = -1;
  double peakBytes = 0;
};

FreshCost CostInFreshProcess(const std::function<void()>& work) {
  int ends[2];
  if (pipe(ends) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    // What the heap holds free (earlier runs' memory) goes back to the system first, so
    // that the run's memory shows as pages it makes resident, and the peak inherited
    // from the benchmark's process is reset to what is resident now.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    work();
    FreshCost cost;
    cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cost.peakBytes = 1024.0 * static_cast<double>(StatusKb("VmHWM") - before);
    if (write(ends[1], &cost, sizeof cost) != sizeof cost) _exit(1);
    _exit(0);
  }
  close(ends[1]);
  FreshCost cost;
  if (read(ends[0], &cost, sizeof cost) != sizeof cost) cost.seconds = -1;
  close(ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (cost.seconds < 0) std::abort();
  return cost;
}

// A model of `parts` parts of two triangles each, 1,000 to a group (999 below 1,000):
// at 999,000 parts, the million-node glb (1,000,001 nodes) that ryx-tour's memory per
// node is measured on.
std::string ManyNodesOf(int parts) {
  const int groups = parts < 1000 ? 1 : parts / 999;
  return glb::Bytes(glb::Assembly(groups, parts / groups, 2));
}

// The nodes of ManyNodesOf(parts): its parts, their groups and the root.
double ManyNodesCount(std::int64_t parts) {
  return static_cast<double>(parts + parts / 999 + 1);
}

// The import of a many-node model through the reader's child, in a fresh process, as
// `play` takes it (whole) and as `list` does (its outline): the time per node, and the
// reading process's peak memory per node ("parent bytes/node": the model made from the
// pipe, without the child's).
void BM_ImportManyNodes(benchmark::State& state) {
  const bool outline = state.range(1) != 0;
  const std::string bytes = ManyNodesOf(static_cast<int>(state.range(0)));
  double peak = 0;
  for (auto _ : state) {
    const FreshCost cost = CostInFreshProcess([&] {
      ryxtour::ImportedModel model = ryxtour::ReadInChild(
          [&] {
            ryxtour::ImportedModel read =
                ryxtour::ImportModelMemory(bytes.data(), bytes.size(), "glb", "bench.glb");
            if (outline) read.Outline();
            return read;
          },
          {});
      benchmark::DoNotOptimize(model.triangles);
    });
    state.SetIterationTime(cost.seconds);
    peak += cost.peakBytes;
  }
  const double nodes = ManyNodesCount(state.range(0));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes));
  state.counters["parent bytes/node"] = peak / static_cast<double>(state.iterations()) / nodes;
}
BENCHMARK(BM_ImportManyNodes)
    ->ArgNames({"parts", "outline"})
    ->ArgsProduct({{9990, 99900}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The import as `play` takes it, in a fresh process: the model from the reader's child
// and the play scenario made of it, the model taken apart as its reps are made (as
// `play` does, "apart" 1) or kept whole until the scenario is made ("apart" 0, the
// floor): the reading process's peak memory per node.
void BM_ImportScenarioManyNodes(benchmark::State& state) {
  const bool apart = state.range(1) != 0;
  const std::string bytes = ManyNodesOf(static_cast<int>(state.range(0)));
  double peak = 0;
  for (auto _ : state) {
    const FreshCost cost = CostInFreshProcess([&] {
      ryxtour::ImportedModel model = ryxtour::ReadInChild(
          [&] { return ryxtour::ImportModelMemory(bytes.data(), bytes.size(), "glb", "bench.glb"); },
          {});
      const std::vector<int> elements = ryxtour::DefaultElements(model);
      const ryxtour::Scenario scenario =
          apart ? ryxtour::ModelPlayScenario(std::move(model), elements, {})
                : ryxtour::ModelPlayScenario(model, elements, {});
      benchmark::DoNotOptimize(scenario.reps.data());
    });
    state.SetIterationTime(cost.seconds);
    peak += cost.peakBytes;
  }
  const double nodes = ManyNodesCount(state.range(0));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes));
  state.counters["parent bytes/node"] = peak / static_cast<double>(state.iterations()) / nodes;
}
BENCHMARK(BM_ImportScenarioManyNodes)
    ->ArgNames({"parts", "apart"})
    ->ArgsProduct({{99900}, {0, 1}})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The floor: assimp's reader alone on the same bytes, with the import's steps, in a
// fresh process: its time per node and its peak memory per node ("bytes/node"), which
// is the reader's child's peak (the child adds the converted model, far smaller).
void BM_AssimpManyNodes(benchmark::State& state) {
  const std::string bytes = ManyNodesOf(static_cast<int>(state.range(0)));
  double peak = 0;
  for (auto _ : state) {
    const FreshCost cost = CostInFreshProcess([&] {
      Assimp::Importer importer;
      benchmark::DoNotOptimize(importer.ReadFileFromMemory(
          bytes.data(), bytes.size(),
          aiProcess_RemoveComponent | aiProcess_Triangulate | aiProcess_ValidateDataStructure,
          "glb"));
    });
    state.SetIterationTime(cost.seconds);
    peak += cost.peakBytes;
  }
  const double nodes = ManyNodesCount(state.range(0));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes));
  state.counters["bytes/node"] = peak / static_cast<double>(state.iterations()) / nodes;
}
BENCHMARK(BM_AssimpManyNodes)
    ->ArgName("parts")
    ->Arg(9990)
    ->Arg(99900)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The bytes a scenario holds for its reps: the definitions and their tables.
double DefinitionBytes(const ryxtour::Scenario& s) {
  std::size_t bytes = s.reps.capacity() * sizeof(ryxtour::RepDef) + s.names.capacity() +
                      s.details.capacity() * sizeof(ryxtour::RepDetails) +
                      s.materials.capacity() * sizeof(ryxtour::MaterialDef) +
                      s.meshes.capacity() * sizeof(s.meshes[0]) +
                      s.placements.capacity() * sizeof(double) +
                      s.childLists.capacity() * sizeof(int);
  return static_cast<double>(bytes);
}

// What `play` builds on an imported many-node model, in a fresh process: the scenario's
// rep definitions, the host's scene with its viewer, and the snapshot of the reps'
// states that the tour is compared with. Its peak memory per node ("bytes/node"), the
// model itself left out (it is made before and shared with the benchmark's process),
// and of that the definitions' own ("definitions/node").
void BM_PlaySceneManyNodes(benchmark::State& state) {
  const std::string bytes = ManyNodesOf(static_cast<int>(state.range(0)));
  const ryxtour::ImportedModel model =
      ryxtour::ImportModelMemory(bytes.data(), bytes.size(), "glb", "bench.glb");
  const std::vector<int> elements = ryxtour::DefaultElements(model);
  double peak = 0;
  for (auto _ : state) {
    const FreshCost cost = CostInFreshProcess([&] {
      const ryxtour::Scenario scenario = ryxtour::ModelPlayScenario(model, elements, {});
      const ryxtour::Scene scene(scenario);
      const ryxtour::SceneSnapshot before(scene);
      benchmark::DoNotOptimize(before.StateCount());
    });
    state.SetIterationTime(cost.seconds);
    peak += cost.peakBytes;
  }
  const double nodes = static_cast<double>(model.nodes.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(nodes));
  state.counters["bytes/node"] = peak / static_cast<double>(state.iterations()) / nodes;
  state.counters["definitions/node"] =
      DefinitionBytes(ryxtour::ModelPlayScenario(model, elements, {})) / nodes;
}
BENCHMARK(BM_PlaySceneManyNodes)
    ->ArgName("parts")
    ->Arg(99900)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ImportGlbFresh(benchmark::State& state) {
  const std::string bytes = AssemblyOf(static_cast<int>(state.range(0)));
  for (auto _ : state)
    state.SetIterationTime(SecondsInFreshProcess([&] {
      ryxtour::ImportedModel model =
          ryxtour::ImportModelMemory(bytes.data(), bytes.size(), "glb", "bench.glb");
      benchmark::DoNotOptimize(model.triangles);
    }));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportGlbFresh)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ImportGlbInChild(benchmark::State& state) {
  const std::string bytes = AssemblyOf(static_cast<int>(state.range(0)));
  for (auto _ : state)
    state.SetIterationTime(SecondsInFreshProcess([&] {
      ryxtour::ImportedModel model = ryxtour::ReadInChild(
          [&] {
            return ryxtour::ImportModelMemory(bytes.data(), bytes.size(), "glb", "bench.glb");
          },
          {});
      benchmark::DoNotOptimize(model.triangles);
    }));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ImportGlbInChild)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same two for the engine of Debian's package of test models (the demo's model),
// read from its file as ryx-tour reads it.
constexpr const char* kEngine =
    "/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";

void BM_ImportEngineFresh(benchmark::State& state) {
  if (access(kEngine, R_OK) != 0) return state.SkipWithError("assimp-testmodels not installed");
  for (auto _ : state)
    state.SetIterationTime(SecondsInFreshProcess(
        [] { benchmark::DoNotOptimize(ryxtour::ImportModelFile(kEngine).triangles); }));
}
BENCHMARK(BM_ImportEngineFresh)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ImportEngineInChild(benchmark::State& state) {
  if (access(kEngine, R_OK) != 0) return state.SkipWithError("assimp-testmodels not installed");
  for (auto _ : state)
    state.SetIterationTime(SecondsInFreshProcess([] {
      benchmark::DoNotOptimize(
          ryxtour::ReadInChild([] { return ryxtour::ImportModelFile(kEngine); }, {}).triangles);
    }));
}
BENCHMARK(BM_ImportEngineInChild)->UseManualTime()->Unit(benchmark::kMillisecond);

// One grid mesh of the given triangles, as faces and arrays.
struct GridFaces {
  explicit GridFaces(int triangles) {
    glb::Mesh grid = glb::Grid("grid", triangles / 2, 1, 1.0f, 0, 0);
    positions = grid.positions;
    normals = grid.normals;
    for (std::size_t i = 0; i < grid.indices.size(); i += 3)
      faces.push_back({grid.indices[i], grid.indices[i + 1], grid.indices[i + 2]});
  }
  std::vector<float> positions, normals;
  std::vector<std::vector<std::uint32_t>> faces;
};

void BM_ConvertMesh(benchmark::State& state) {
  const GridFaces grid(static_cast<int>(state.range(0)));
  std::vector<std::string> warnings;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        ryxtour::ConvertFaces(grid.positions, grid.normals, grid.faces, "grid", warnings));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConvertMesh)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

void BM_MeshSphere(benchmark::State& state) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-100, 100);
  std::vector<float> points(3 * static_cast<std::size_t>(state.range(0)));
  for (float& c : points)
    c = coordinate(random);
  for (auto _ : state)
    benchmark::DoNotOptimize(RyxBoundingSphereOf(points.data(), points.size() / 3));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeshSphere)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

// The spheres of every node (the host's bags built, computed, taken down), per node.
void BM_NodeSpheres(benchmark::State& state) {
  const std::string bytes = AssemblyOf(static_cast<int>(state.range(0)) * kTrianglesPerPart);
  ryxtour::ImportedModel model =
      ryxtour::ImportModelMemory(bytes.data(), bytes.size(), "glb", "bench.glb");
  for (auto _ : state) {
    ryxtour::ComputeNodeSpheres(model);
    benchmark::DoNotOptimize(model.nodes[0].sphere);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(model.nodes.size()));
}
BENCHMARK(BM_NodeSpheres)->RangeMultiplier(10)->Range(100, 10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
