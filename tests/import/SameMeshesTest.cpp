// Meshes of equal contents share one host mesh, whatever their names and materials;
// any difference in their arrays, to the bit, keeps them apart.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GlbWriter.h"
#include "ImportSupport.h"
#include "import/ModelTransfer.h"

namespace {

struct SameCase {
  const char* name;
  std::function<void(glb::Mesh&)> change;  // made to the second of two equal meshes
  bool shared;
};

// Each change touches one thing, so a failing case names the difference that was missed. The zero
// case needs a comparison by bits: -0.0f == 0.0f holds by value. Swapping two indices keeps the
// same corners but reverses the triangle's winding.
const SameCase kSameCases[] = {
    {"EqualMeshes", [](glb::Mesh&) {}, true},
    {"AnotherNameAndMaterial",
     [](glb::Mesh& m) {
       m.name = "other";
       m.material = 1;
     },
     true},
    {"OnePositionMoved", [](glb::Mesh& m) { m.positions[4] = 0.5f; }, false},
    {"AZeroOfTheOtherSign", [](glb::Mesh& m) { m.positions[2] = -0.0f; }, false},
    {"NoNormals", [](glb::Mesh& m) { m.normals.clear(); }, false},
    {"TrianglesTurned", [](glb::Mesh& m) { std::swap(m.indices[1], m.indices[2]); }, false},
};

class SameMeshes : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameMeshes, ShareOneHostMeshOnlyWhenTheirContentsAreEqual) {
  const SameCase& c = GetParam();
  glb::Model model;
  glb::Mesh first = importtest::Triangle("part");
  // One normal for each of the three vertices, so that the NoNormals case has an array to clear.
  first.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  first.material = 0;
  // Copied only once the normals and material are set, so that the case's change is the sole
  // difference between the two.
  glb::Mesh second = first;
  c.change(second);
  model.meshes = {first, second};
  model.materials = {glb::Material{{1, 0, 0, 1}}, glb::Material{{0, 0, 1, 1}}};
  model.nodes = {glb::MakeNode("root", {1, 2}), glb::MakeNode("a", {}, 0),
                 glb::MakeNode("b", {}, 1).Trs({2, 0, 0}, {}, {})};
  model.roots = {0};
  const ryxtour::ImportedModel imported = importtest::Import(model);
  // Sharing doesn't merge the entries: both stay, each with its own name and material, and only
  // the host mesh they point to may be the same.
  ASSERT_EQ(imported.meshes.size(), 2u);
  EXPECT_EQ(imported.meshes[0].mesh == imported.meshes[1].mesh, c.shared);
  EXPECT_EQ(imported.meshes[1].name, second.name);
  EXPECT_EQ(imported.meshes[1].material, second.material);
  // One triangle for each of the two nodes, counted twice even when the mesh is shared.
  EXPECT_EQ(imported.triangles, 2);
  // Shared across the reader's pipe too.
  std::string bytes;
  ryxtour::WriteModel(imported, [&](const char* data, std::size_t size) { bytes.append(data, size); });
  const ryxtour::ImportedModel back = ryxtour::ReadModel(bytes.data(), bytes.size());
  // Compared within the model read back, whose pointers say nothing about those of the model
  // written.
  EXPECT_EQ(back.meshes[0].mesh == back.meshes[1].mesh, c.shared);
}

INSTANTIATE_TEST_SUITE_P(Meshes, SameMeshes, ::testing::ValuesIn(kSameCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
