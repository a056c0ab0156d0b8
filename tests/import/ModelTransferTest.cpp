// The converted model as the reader's child process hands it back: every field comes
// back as it went (a field added to ImportedModel is compared here too), and bytes that
// are not one whole model are refused, never read past.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GlbWriter.h"
#include "ImportSupport.h"
#include "import/ModelTransfer.h"

namespace {

// Two parts under a root, one mesh drawn twice, a material, a warning (a mesh left out).
ryxtour::ImportedModel SmallModel() {
  glb::Model model;
  glb::Mesh part = importtest::Triangle("part");
  part.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  part.material = 0;
  glb::Mesh bad = importtest::PointMesh("bad", std::numeric_limits<float>::infinity(), 0, 0);
  model.meshes = {part, bad};
  model.materials = {glb::Material{{0.25, 0.5, 0.75, 0.5}}};
  model.nodes = {glb::MakeNode("root", {1, 2}), glb::MakeNode("a", {}, 0),
                 glb::MakeNode("b", {}, 0).Trs({1, 2, 3}, {}, {}), glb::MakeNode("c", {}, 1)};
  model.nodes[0].children.push_back(3);
  model.roots = {0};
  ryxtour::ImportedModel imported = importtest::Import(model);
  // Two textured meshes sharing one texture, drawn by the root.
  auto texture = std::make_shared<RyxTexture>();
  texture->width = 2, texture->height = 1;
  texture->rgba = {255, 0, 0, 255, 0, 255, 0, 128};
  for (int k = 0; k < 2; ++k) {
    RyxMeshSurface surface;
    surface.singleSided = k == 0;
    surface.texCoords = {0, 0, 1, 0, 0, 1};
    surface.baseColor = texture;
    ryxtour::ModelMesh mesh;
    mesh.name = "textured" + std::to_string(k);
    mesh.mesh = RyxMesh::Make({0, 0, 0, 1, 0, 0, 0, 1, 0}, {}, {0, 1, 2}, std::move(surface));
    imported.nodes[0].instances.push_back({static_cast<int>(imported.meshes.size()), mesh.name});
    imported.meshes.push_back(std::move(mesh));
  }
  imported.materials[0].singleSided = !imported.materials[0].singleSided;
  // A mesh entry on the same host mesh in another material (a CAD part drawn in two
  // colours), and two nodes that show one product.
  ryxtour::ModelMesh again = imported.meshes.back();
  again.name = "again";
  again.material = 0;
  imported.nodes[1].instances.push_back({static_cast<int>(imported.meshes.size()), again.name});
  imported.meshes.push_back(std::move(again));
  imported.nodes[1].product = 3;
  imported.nodes[2].product = 3;
  imported.nodes[3].product = 0;
  return imported;
}

std::string BytesOf(const ryxtour::ImportedModel& model) {
  std::string bytes;
  ryxtour::WriteModel(model, [&](const char* data, std::size_t size) { bytes.append(data, size); });
  return bytes;
}

void ExpectSphere(const Ryx3DBoundingSphere& a, const Ryx3DBoundingSphere& b) {
  EXPECT_EQ(a.GetCenter().x, b.GetCenter().x);
  EXPECT_EQ(a.GetCenter().y, b.GetCenter().y);
  EXPECT_EQ(a.GetCenter().z, b.GetCenter().z);
  EXPECT_EQ(a.GetRadius(), b.GetRadius());
  EXPECT_EQ(a.GetFlags(), b.GetFlags());
}

TEST(ModelTransferTest, EveryFieldComesBack) {
  const ryxtour::ImportedModel sent = SmallModel();
  ASSERT_FALSE(sent.warnings.empty());
  ASSERT_FALSE(sent.upReason.empty());
  const std::string bytes = BytesOf(sent);
  const ryxtour::ImportedModel got = ryxtour::ReadModel(bytes.data(), bytes.size());

  EXPECT_EQ(got.file, sent.file);
  EXPECT_EQ(got.warnings, sent.warnings);
  EXPECT_EQ(got.triangles, sent.triangles);
  EXPECT_EQ(got.up, sent.up);
  EXPECT_EQ(got.upReason, sent.upReason);
  ASSERT_EQ(got.materials.size(), sent.materials.size());
  for (std::size_t i = 0; i < sent.materials.size(); ++i) {
    EXPECT_EQ(got.materials[i].diffuse, sent.materials[i].diffuse);
    EXPECT_EQ(got.materials[i].opacity, sent.materials[i].opacity);
    EXPECT_EQ(got.materials[i].singleSided, sent.materials[i].singleSided);
  }
  ASSERT_EQ(got.meshes.size(), sent.meshes.size());
  for (std::size_t i = 0; i < sent.meshes.size(); ++i) {
    EXPECT_EQ(got.meshes[i].name, sent.meshes[i].name);
    EXPECT_EQ(got.meshes[i].material, sent.meshes[i].material);
    EXPECT_EQ(got.meshes[i].mesh->Positions(), sent.meshes[i].mesh->Positions());
    EXPECT_EQ(got.meshes[i].mesh->Normals(), sent.meshes[i].mesh->Normals());
    EXPECT_EQ(got.meshes[i].mesh->Indices(), sent.meshes[i].mesh->Indices());
    ExpectSphere(got.meshes[i].mesh->Bounds(), sent.meshes[i].mesh->Bounds());
    EXPECT_EQ(got.meshes[i].mesh->SingleSided(), sent.meshes[i].mesh->SingleSided());
    EXPECT_EQ(got.meshes[i].mesh->TexCoords(), sent.meshes[i].mesh->TexCoords());
    ASSERT_EQ(got.meshes[i].mesh->BaseColor() == nullptr, sent.meshes[i].mesh->BaseColor() == nullptr);
    if (const RyxTexture* texture = sent.meshes[i].mesh->BaseColor().get()) {
      EXPECT_EQ(got.meshes[i].mesh->BaseColor()->width, texture->width);
      EXPECT_EQ(got.meshes[i].mesh->BaseColor()->height, texture->height);
      EXPECT_EQ(got.meshes[i].mesh->BaseColor()->rgba, texture->rgba);
    }
  }
  // The texture the two textured meshes share comes back once, shared, and so does the
  // host mesh of the last two entries.
  const std::size_t last = got.meshes.size() - 1;
  EXPECT_NE(got.meshes[last - 1].mesh->BaseColor(), nullptr);
  EXPECT_EQ(got.meshes[last - 1].mesh->BaseColor(), got.meshes[last - 2].mesh->BaseColor());
  EXPECT_NE(got.meshes[last - 1].mesh, got.meshes[last - 2].mesh);
  EXPECT_EQ(got.meshes[last].mesh, got.meshes[last - 1].mesh);
  ASSERT_EQ(got.nodes.size(), sent.nodes.size());
  for (std::size_t i = 0; i < sent.nodes.size(); ++i) {
    const ryxtour::ModelNode &a = got.nodes[i], &b = sent.nodes[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.parent, b.parent);
    EXPECT_EQ(a.depth, b.depth);
    EXPECT_EQ(a.matrix, b.matrix);
    EXPECT_EQ(a.children, b.children);
    ASSERT_EQ(a.instances.size(), b.instances.size());
    for (std::size_t k = 0; k < b.instances.size(); ++k) {
      EXPECT_EQ(a.instances[k].mesh, b.instances[k].mesh);
      EXPECT_EQ(a.instances[k].name, b.instances[k].name);
    }
    EXPECT_EQ(a.product, b.product);
    EXPECT_EQ(a.triangles, b.triangles);
    ExpectSphere(a.sphere, b.sphere);
  }
}

// What `list` takes from the reader: the tree, its names, counts and spheres, without
// a mesh's geometry or a node's placement.
TEST(ModelTransferTest, AnOutlineComesBackWithoutGeometry) {
  const ryxtour::ImportedModel whole = SmallModel();
  ryxtour::ImportedModel sent = SmallModel();
  sent.Outline();
  const std::string bytes = BytesOf(sent);
  EXPECT_LT(bytes.size(), BytesOf(whole).size());
  const ryxtour::ImportedModel got = ryxtour::ReadModel(bytes.data(), bytes.size());
  EXPECT_TRUE(got.outline);
  EXPECT_EQ(got.warnings, whole.warnings);
  EXPECT_EQ(got.triangles, whole.triangles);
  ASSERT_EQ(got.meshes.size(), whole.meshes.size());
  for (std::size_t i = 0; i < whole.meshes.size(); ++i) {
    EXPECT_EQ(got.meshes[i].name, whole.meshes[i].name);
    EXPECT_EQ(got.meshes[i].mesh, nullptr);
  }
  ASSERT_EQ(got.nodes.size(), whole.nodes.size());
  for (std::size_t i = 0; i < whole.nodes.size(); ++i) {
    const int n = static_cast<int>(i);
    EXPECT_EQ(got.PathOf(n), whole.PathOf(n));
    EXPECT_TRUE(got.nodes[i].matrix.empty());
    EXPECT_EQ(got.nodes[i].instances.size(), whole.nodes[i].instances.size());
    EXPECT_EQ(got.nodes[i].triangles, whole.nodes[i].triangles);
    ExpectSphere(got.nodes[i].sphere, whole.nodes[i].sphere);
  }
  // A whole model that lost a mesh, or an outline that has one, is not what was sent.
  ryxtour::ImportedModel lost = SmallModel();
  lost.meshes[0].mesh = nullptr;
  const std::string without = BytesOf(lost);
  EXPECT_THROW(ryxtour::ReadModel(without.data(), without.size()), ryxtour::ModelError);
  ryxtour::ImportedModel drawn = sent;
  drawn.meshes[0].mesh = whole.meshes[0].mesh;
  const std::string mixed = BytesOf(drawn);
  EXPECT_THROW(ryxtour::ReadModel(mixed.data(), mixed.size()), ryxtour::ModelError);
}

TEST(ModelTransferTest, BytesCutShortOrWithMoreAreRefused) {
  const std::string bytes = BytesOf(SmallModel());
  for (std::size_t size = 0; size < bytes.size(); ++size)
    EXPECT_THROW(ryxtour::ReadModel(bytes.data(), size), ryxtour::ModelError) << size;
  const std::string longer = bytes + '\0';
  EXPECT_THROW(ryxtour::ReadModel(longer.data(), longer.size()), ryxtour::ModelError);
}

// A child whose memory a reader damaged could hand back indices that point nowhere.
TEST(ModelTransferTest, IndicesThatPointNowhereAreRefused) {
  const auto refused = [](ryxtour::ImportedModel model) {
    const std::string bytes = BytesOf(model);
    EXPECT_THROW(ryxtour::ReadModel(bytes.data(), bytes.size()), ryxtour::ModelError);
  };
  ryxtour::ImportedModel model = SmallModel();
  model.nodes[1].instances[0].mesh = static_cast<int>(model.meshes.size());
  refused(model);
  model = SmallModel();
  model.nodes[1].parent = 2;
  refused(model);
  model = SmallModel();
  model.nodes[0].children.push_back(0);
  refused(model);
  model = SmallModel();
  model.meshes[0].material = 5;
  refused(model);
  model = SmallModel();
  model.nodes.clear();
  refused(model);
}

}  // namespace
