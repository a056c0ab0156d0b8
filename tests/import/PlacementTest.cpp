// Node transforms reach the host in its convention: a known node chain places a known
// vertex where it belongs, through the nodes' host matrices and in the sphere a tour
// of the node frames.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ImportSupport.h"
#include "RyxGraphic.h"

namespace {

using importtest::Import;
using importtest::NodeAt;

struct PlacementCase {
  const char* name;
  bool trs;       // translation/rotation/scale instead of matrices
  bool zUp;       // the file's Z is up: no turn of the root
  float x, y, z;  // where the vertex (1, 0, 0) of the tip lies in the host's scene
};

// base: a translation by (10, 0, 0); arm: scale 2, a quarter turn about Y (x → −z, z →
// x), then a translation by (0, 2, 0); tip: a translation by (0, 0, 3). In the file's
// axes the vertex goes (1, 0, 0) → (1, 0, 3) → (6, 2, −2) → (16, 2, −2); turned to Z up
// (x, y, z) → (x, −z, y) it is (16, 2, 2).
const PlacementCase kPlacementCases[] = {
    {"Matrices", false, false, 16, 2, 2},
    {"TranslationRotationScale", true, false, 16, 2, 2},
    {"MatricesOfAZUpFile", false, true, 16, 2, -2},
};

glb::Model Chain(bool trs) {
  glb::Model model;
  model.roots = {0};
  model.meshes.push_back(importtest::PointMesh("point", 1, 0, 0));
  if (trs) {
    const double half = std::sqrt(0.5);
    model.nodes = {glb::MakeNode("base", {1}).Trs({10, 0, 0}, {}, {}),
                   glb::MakeNode("arm", {2}).Trs({0, 2, 0}, {0, half, 0, half}, {2, 2, 2}),
                   glb::MakeNode("tip", {}, 0).Trs({0, 0, 3}, {}, {})};
  } else {
    // glTF writes matrices column by column.
    model.nodes = {
        glb::MakeNode("base", {1}).Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1}),
        glb::MakeNode("arm", {2}).Matrix({0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1}),
        glb::MakeNode("tip", {}, 0).Matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3, 1})};
  }
  return model;
}

void PrintTo(const PlacementCase& c, std::ostream* os) {
  *os << c.name;
}

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, PlacesTheVertexOfAKnownNode) {
  const PlacementCase& c = GetParam();
  const ryxtour::ImportedModel model = Import(Chain(c.trs), c.zUp);
  const int tip = NodeAt(model, "base / arm / tip");
  ASSERT_GE(tip, 0);
  const float tolerance = c.trs ? 1e-5f : 0;

  // The vertex mapped by the tip's matrix, then by each bag above it: p × M_tip × M_arm
  // × M_base, as the host's bags place their children.
  const std::vector<float>& v =
      model.meshes[model.nodes[tip].instances.at(0).mesh].mesh->Positions();
  RyxMathPoint p(v[0], v[1], v[2]);
  for (int n = tip; n >= 0; n = model.nodes[n].parent)
    if (!model.nodes[n].matrix.empty()) p = Ryx4x4Matrix(model.nodes[n].matrix.data()).Transform(p);
  EXPECT_NEAR(p.x, c.x, tolerance);
  EXPECT_NEAR(p.y, c.y, tolerance);
  EXPECT_NEAR(p.z, c.z, tolerance);

  // The sphere a tour of the tip frames: that point, radius 0.
  const Ryx3DBoundingSphere& s = model.nodes[tip].sphere;
  EXPECT_EQ(s.GetFlags() & 5, 5);
  EXPECT_NEAR(s.GetCenter().x, c.x, tolerance);
  EXPECT_NEAR(s.GetCenter().y, c.y, tolerance);
  EXPECT_NEAR(s.GetCenter().z, c.z, tolerance);
  EXPECT_NEAR(s.GetRadius(), 0, tolerance);
}

INSTANTIATE_TEST_SUITE_P(Import, Placement, ::testing::ValuesIn(kPlacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlacementTest, HostMatricesAreTheTransposeWithTranslationInTheLastRow) {
  const ryxtour::ImportedModel model = Import(Chain(false), true);
  const std::vector<double>& arm = model.nodes[NodeAt(model, "base / arm")].matrix;
  // Rows are the images of the axes: x → (0, 0, −2), y → (0, 2, 0), z → (2, 0, 0).
  const std::vector<double> expected = {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1};
  EXPECT_EQ(arm, expected);
  EXPECT_TRUE(model.nodes[NodeAt(model, "base / arm / tip")].matrix.size() == 16);
}

TEST(PlacementTest, TheRootIsTurnedToZUpAndAnIdentityNodeHasNoMatrix) {
  glb::Model file;
  file.roots = {0};
  file.meshes.push_back(importtest::Triangle("t"));
  file.nodes = {glb::MakeNode("root", {1}), glb::MakeNode("part", {}, 0)};
  const ryxtour::ImportedModel model = Import(file);
  EXPECT_EQ(model.nodes[0].matrix,
            (std::vector<double>{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}));
  EXPECT_TRUE(model.nodes[1].matrix.empty());
  EXPECT_TRUE(Import(file, true).nodes[0].matrix.empty());
}

struct RefusedCase {
  const char* name;
  std::vector<double> matrix;  // of the node "bent", column by column
  const char* message;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

const RefusedCase kRefusedCases[] = {
    {"NotAffine",
     {1, 0, 0, 0.5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
     "node \"root / bent\" has a transform that is not affine (its last row is not 0, 0, 0, "
     "1)"},
    // 1e39 is no 32-bit float: assimp reads it as infinity.
    {"NotFinite",
     {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1e39, 0, 0, 1},
     "node \"root / bent\" has a transform that is not finite (row 1, column 4)"},
};

class RefusedTransform : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTransform, IsRefusedNamingTheNode) {
  glb::Model file;
  file.roots = {0};
  file.meshes.push_back(importtest::Triangle("t"));
  file.nodes = {glb::MakeNode("root", {1}), glb::MakeNode("bent", {}, 0).Matrix(GetParam().matrix)};
  try {
    Import(file);
    FAIL() << "imported";
  } catch (const ryxtour::ModelError& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(Import, RefusedTransform, ::testing::ValuesIn(kRefusedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A node that places no geometry (a camera, a light) needs no placement the host can
// apply: it is left out with a warning, its subtree with it, and the rest imports.
TEST_P(RefusedTransform, OnANodeWithoutGeometryLeavesItOutWithAWarning) {
  glb::Model file;
  file.roots = {0};
  file.meshes.push_back(importtest::Triangle("t"));
  file.nodes = {glb::MakeNode("root", {1, 2}), glb::MakeNode("part", {}, 0),
                glb::MakeNode("bent", {3}).Matrix(GetParam().matrix), glb::MakeNode("below")};
  const ryxtour::ImportedModel model = Import(file);
  ASSERT_EQ(model.nodes.size(), 2u);
  EXPECT_EQ(model.PathOf(1), "root / part");
  EXPECT_EQ(model.nodes[0].children, (std::vector<int>{1}));
  ASSERT_EQ(model.warnings.size(), 1u);
  EXPECT_EQ(model.warnings[0], std::string(GetParam().message) +
                                   "; it places no geometry (a camera, a light or an empty "
                                   "node), so it is left out");
}

}  // namespace
