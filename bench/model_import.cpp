// Cost of the model import, per triangle: glTF binaries of 1,000 to 1,000,000 triangles
// (parts of 100 triangles, 100 parts per sub-assembly) read from memory through assimp
// into host meshes and a named node tree, spheres included, in this process and in a
// reader's child process as ryx-tour reads files. Beside it, its parts: the
// mesh conversion alone (finite triangles, used vertices, normals checked), the
// bounding sphere of a mesh per vertex, and the spheres of every node of a model.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "GlbWriter.h"
#include "import/MeshConversion.h"
#include "import/ModelImport.h"
#include "import/ModelSpheres.h"
#include "import/ReaderGuard.h"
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
