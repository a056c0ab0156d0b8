// Cost of the model import, per triangle: glTF binaries of 1,000 to 1,000,000 triangles
// (parts of 100 triangles, 100 parts per sub-assembly) read from memory through assimp
// into host meshes and a named node tree, spheres included. Beside it, its parts: the
// mesh conversion alone (finite triangles, used vertices, normals checked), the
// bounding sphere of a mesh per vertex, and the spheres of every node of a model.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "GlbWriter.h"
#include "MeshConversion.h"
#include "ModelImport.h"
#include "ModelSpheres.h"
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
