// Triangle meshes: what makes a mesh, and the bounding sphere of its vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "RyxMesh.h"
#include "RyxRep.h"

namespace {

// Every point lies inside the sphere, in 32-bit floats.
void ExpectHoldsEveryPoint(const Ryx3DBoundingSphere& s, const std::vector<float>& xyz) {
  const RyxMathPointf c = s.GetCenter();
  // Points are packed as x, y, z, so the length must be a multiple of three or the last step reads
  // past the end. An empty vector checks nothing.
  for (std::size_t i = 0; i < xyz.size(); i += 3) {
    const float dx = xyz[i] - c.x, dy = xyz[i + 1] - c.y, dz = xyz[i + 2] - c.z;
    // No tolerance is given: the radius must reach the distance as floats compute it, so one
    // rounded down by a single bit fails here.
    EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), s.GetRadius()) << "point " << i / 3;
  }
}

struct SphereCase {
  const char* name;
  std::vector<float> points;
  float centerX, centerY, centerZ, radius;  // the smallest enclosing sphere
};
// In FlatTriangle the third point is 0.2 from the midpoint of the long edge, so the sphere on that
// edge, radius 1, already holds it; a sphere through all three corners would need radius 2.6. Near
// 1e6 floats are 0.0625 apart, so the last case shows up rounding in the centre.
const SphereCase kSphereCases[] = {
    {"OnePoint", {1, 2, 3}, 1, 2, 3, 0},
    {"CoincidentPoints", {4, 4, 4, 4, 4, 4, 4, 4, 4}, 4, 4, 4, 0},
    {"TwoPoints", {-1, 0, 0, 3, 0, 0}, 1, 0, 0, 2},
    {"UnitCubeCorners",
     {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1},
     0.5f,
     0.5f,
     0.5f,
     0.8660254f},
    {"FlatTriangle", {0, 0, 0, 2, 0, 0, 1, 0.2f, 0}, 1, 0, 0, 1},
    {"FarFromTheOrigin", {1e6f, 1e6f, 1e6f, 1e6f + 2, 1e6f, 1e6f}, 1e6f + 1, 1e6f, 1e6f, 1},
};

class BoundingSphere : public ::testing::TestWithParam<SphereCase> {};

TEST_P(BoundingSphere, HoldsEveryPointAndIsNearlyTheSmallest) {
  const SphereCase& c = GetParam();
  const Ryx3DBoundingSphere s = RyxBoundingSphereOf(c.points.data(), c.points.size() / 3);
  // A radius of 0 is still a usable sphere: one point reads the same flags as a cube, while no
  // points read 0.
  EXPECT_EQ(s.GetFlags(), 5);
  ExpectHoldsEveryPoint(s, c.points);
  // The relative slack vanishes at radius 0, so the absolute 1e-6 keeps the single-point cases
  // passable. For radius 2 the limit is 2.000201.
  EXPECT_LE(s.GetRadius(), c.radius * 1.0001f + 1e-6f);
  EXPECT_NEAR(s.GetCenter().x, c.centerX, c.radius * 1e-3 + 1e-6);
  EXPECT_NEAR(s.GetCenter().y, c.centerY, c.radius * 1e-3 + 1e-6);
  EXPECT_NEAR(s.GetCenter().z, c.centerZ, c.radius * 1e-3 + 1e-6);
}

// The case name becomes part of the test's name, so it must be unique in the table and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Points, BoundingSphere, ::testing::ValuesIn(kSphereCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoundingSphereOfRandomClouds, HoldsEveryPointWithinAFewPercentOfTheBestRadius) {
  std::mt19937 random(7);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  for (int cloud = 0; cloud < 50; ++cloud) {
    // Points on a sphere of radius 2 around (5, -3, 1): the smallest radius is 2.
    std::vector<float> xyz;
    for (int i = 0; i < 200; ++i) {
      // Three independent normal draws divided by their length give a direction uniform over the
      // sphere, without bunching at the poles.
      const float x = normal(random), y = normal(random), z = normal(random);
      const float n = std::sqrt(x * x + y * y + z * z);
      xyz.insert(xyz.end(), {5 + 2 * x / n, -3 + 2 * y / n, 1 + 2 * z / n});
    }
    const Ryx3DBoundingSphere s = RyxBoundingSphereOf(xyz.data(), xyz.size() / 3);
    ExpectHoldsEveryPoint(s, xyz);
    // The limit is 2.1, far looser than for the fixed cases, which allow about 0.01 percent.
    EXPECT_LE(s.GetRadius(), 2.0f * 1.05f);
  }
}

TEST(BoundingSphereOfNothing, IsUnusable) {
  EXPECT_EQ(RyxBoundingSphereOf(nullptr, 0).GetFlags(), 0);
  // Empty arrays are accepted as a mesh: Make must return non-null here, since the result is
  // dereferenced at once.
  EXPECT_EQ(RyxMesh::Make({}, {}, {})->Bounds().GetFlags(), 0);
}

struct BadMeshCase {
  const char* name;
  std::vector<float> positions;
  std::vector<float> normals;
  std::vector<std::uint32_t> indices;
  const char* error;
};
// Counts in the messages are vertices, not floats: six position floats are 2 vertices and three
// normal floats are 1. Likewise the infinity at float 3 is reported as vertex 1.
const BadMeshCase kBadMeshCases[] = {
    {"PositionsNotByThree", {0, 0}, {}, {}, "positions are not three per vertex"},
    {"IndicesNotByThree", {0, 0, 0}, {}, {0, 0}, "indices are not three per triangle"},
    {"NormalsForOtherVertices",
     {0, 0, 0, 1, 1, 1},
     {0, 0, 1},
     {},
     "normals are given for 1 of 2 vertices"},
    {"IndexPastTheEnd", {0, 0, 0}, {}, {0, 0, 1}, "index 1 is past the last vertex (1 vertices)"},
    {"InfiniteVertex", {0, 0, 0, INFINITY, 0, 0}, {}, {}, "vertex 1 is not finite"},
    {"NaNVertex", {NAN, 0, 0}, {}, {}, "vertex 0 is not finite"},
};

class BadMesh : public ::testing::TestWithParam<BadMeshCase> {};

TEST_P(BadMesh, IsRefusedWithItsReason) {
  const BadMeshCase& c = GetParam();
  std::string error;
  EXPECT_EQ(RyxMesh::Make(c.positions, c.normals, c.indices, &error), nullptr);
  // The whole text is compared, so rewording a message in Make means changing the table too.
  EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Data, BadMesh, ::testing::ValuesIn(kBadMeshCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RepMesh, GivesTheRepItsSphereAndIsSharedBetweenInstances) {
  std::shared_ptr<const RyxMesh> mesh =
      RyxMesh::Make({-1, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2});
  ASSERT_NE(mesh, nullptr);
  Ryx3DRep* a = Ryx3DRep::CreateRep();
  Ryx3DRep* b = Ryx3DRep::CreateRep();
  a->SetMesh(mesh);
  b->SetMesh(mesh);
  // The three owners are the local pointer and the two reps; a copy of the mesh per rep would
  // leave this at 1.
  EXPECT_EQ(mesh.use_count(), 3);
  EXPECT_EQ(a->GetMesh().get(), b->GetMesh().get());
  EXPECT_EQ(a->GetBoundingElement().GetRadius(), mesh->Bounds().GetRadius());

  // A bag above an instance places its sphere.
  Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
  Ryx4x4Matrix shift;
  shift(3, 0) = 10;
  bag->SetMatrix(shift);
  bag->AddChild(a);
  EXPECT_NEAR(bag->GetBoundingElement().GetCenter().x, mesh->Bounds().GetCenter().x + 10, 1e-5);

  // The bag goes first, so its child is already detached when it is destroyed in turn.
  bag->DestroyRep();
  a->DestroyRep();
  b->DestroyRep();
  EXPECT_EQ(mesh.use_count(), 1);
}

// Every rep class holds the mesh it is given, whether it keeps it in itself (a rep made
// by Ryx3DRep::CreateRep) or not (bags, which draw none), and lets it go when given
// another, null, or destroyed.
struct MeshHolderCase {
  const char* name;
  Ryx3DRep* (*make)();
};
// The casts are needed because a lambda converts to a function pointer only when its return type
// matches exactly; a derived pointer type would not do.
const MeshHolderCase kMeshHolderCases[] = {
    {"Rep", [] { return Ryx3DRep::CreateRep(); }},
    {"Bag", [] { return static_cast<Ryx3DRep*>(Ryx3DBagRep::CreateRep()); }},
    {"PlmBag", [] { return static_cast<Ryx3DRep*>(Ryx3DPLMBagRep::CreateRep()); }},
};
class MeshHolder : public ::testing::TestWithParam<MeshHolderCase> {};

TEST_P(MeshHolder, HoldsTheMeshGivenUntilGivenAnotherOrNullOrDestroyed) {
  const std::shared_ptr<const RyxMesh> first =
      RyxMesh::Make({-1, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2});
  // This triangle's smallest sphere has a radius of about 2.83 against 1 for the first, so the
  // radius checks can tell whose sphere a rep carries.
  const std::shared_ptr<const RyxMesh> second =
      RyxMesh::Make({0, 0, 0, 4, 0, 0, 0, 4, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  Ryx3DRep* holder = GetParam().make();
  Ryx3DRep* other = GetParam().make();  // holds nothing, whatever `holder` holds
  EXPECT_EQ(holder->GetMesh(), nullptr);
  holder->SetMesh(first);
  EXPECT_EQ(holder->GetMesh(), first);
  EXPECT_EQ(other->GetMesh(), nullptr);
  EXPECT_EQ(holder->GetBoundingElement().GetRadius(), first->Bounds().GetRadius());
  holder->SetMesh(second);
  EXPECT_EQ(holder->GetMesh(), second);
  // Back to the local pointer alone: replacing the mesh must drop the old reference at once, not
  // at destruction.
  EXPECT_EQ(first.use_count(), 1);
  holder->SetMesh(nullptr);
  EXPECT_EQ(holder->GetMesh(), nullptr);
  EXPECT_EQ(second.use_count(), 1);
  EXPECT_EQ(holder->GetBoundingElement().GetRadius(), second->Bounds().GetRadius());  // kept
  // Both reps hold a mesh again, so that destruction itself has to release it, and destroying one
  // must leave the other's alone.
  holder->SetMesh(first);
  other->SetMesh(second);
  holder->DestroyRep();
  EXPECT_EQ(first.use_count(), 1);
  EXPECT_EQ(other->GetMesh(), second);
  other->DestroyRep();
  EXPECT_EQ(second.use_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(RepClasses, MeshHolder, ::testing::ValuesIn(kMeshHolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
