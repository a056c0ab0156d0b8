// Meshes reach the host with finite triangles only, the vertices they use, and normals
// of unit length; what was left out or mended is said.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "import/MeshConversion.h"

namespace {

using ryxtour::ConvertFaces;

// Checks the mesh conversion from a table: each row gives positions, normals and faces to
// ConvertFaces and states the mesh and the warnings expected back. A row without kept positions
// expects a null mesh. A separate test calls RecomputeNormals directly, on areas chosen to show
// the weighting.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Must stay above the table, which copies it during start-up in order of declaration. It belongs
// in inputs only: NaN is unequal to itself, so an expected NaN would fail the comparison.
const float kNaN = std::nanf("");

// Positions and normals are flat, three floats to a vertex; empty normals mean the mesh has none.
// A face may have one or two indices, which makes it a point or a line.
struct MeshCase {
  const char* name;
  std::vector<float> positions, normals;
  std::vector<std::vector<std::uint32_t>> faces;
  // What the host mesh holds; no positions: no mesh.
  std::vector<float> keptPositions, keptNormals;
  // Indices count the kept vertices, numbered in order of first use: the face {2, 1, 0} becomes 0,
  // 1, 2 and its positions are stored in the order 2, 1, 0.
  std::vector<std::uint32_t> keptIndices;
  std::vector<std::string> warnings;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MeshCase.
void PrintTo(const MeshCase& c, std::ostream* os) {
  *os << c.name;
}

const MeshCase kMeshCases[] = {
    {"TrianglesKeptAsTheyAre",
     {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0},
     {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
     {{0, 1, 2}, {1, 3, 2}},
     {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0},
     {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1},
     {0, 1, 2, 1, 3, 2},
     {}},
    {"PointsAndLinesLeftOut",
     {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5},
     {},
     {{3}, {0, 3}, {0, 1, 2}},
     {0, 0, 0, 1, 0, 0, 0, 1, 0},
     {},
     {0, 1, 2},
     {"m: left out 2 points and lines (only triangles are drawn)"}},
    {"TrianglesOnVerticesNotFiniteLeftOutWithTheirVertices",
     {kInf, 0, 0, 0, 0, 0, 1, 0, 0, 0, kNaN, 0, 0, 1, 0},
     {},
     {{0, 1, 2}, {1, 2, 4}, {3, 2, 4}},
     {0, 0, 0, 1, 0, 0, 0, 1, 0},
     {},
     {0, 1, 2},
     {"m: left out 2 triangles on 2 vertices that are not finite"}},
    {"IndexPastTheLastVertexLeftOut",
     {0, 0, 0, 1, 0, 0, 0, 1, 0},
     {},
     {{0, 1, 7}, {2, 1, 0}},
     {0, 1, 0, 1, 0, 0, 0, 0, 0},
     {},
     {0, 1, 2},
     {"m: left out 1 triangle with a vertex index past the last vertex"}},
    {"NothingLeftIsNoMesh",
     {kInf, 0, 0, 1, 0, 0, 0, 1, 0},
     {},
     {{0, 1, 2}, {1, 2}},
     {},
     {},
     {},
     {"m: no triangle to draw, the mesh is left out: 1 point or line (only triangles are "
      "drawn), 1 triangle on 1 vertex that is not finite"}},
    {"NoFacesIsNoMesh",
     {0, 0, 0},
     {},
     {},
     {},
     {},
     {},
     {"m: no triangle to draw, the mesh is left out: it has no faces"}},
    {"NormalsNotOfUnitLengthMadeUnit",
     {0, 0, 0, 1, 0, 0, 0, 1, 0},
     {0, 0, 2, 0, 0, 1, 0, 3, 4},
     {{0, 1, 2}},
     {0, 0, 0, 1, 0, 0, 0, 1, 0},
     {0, 0, 1, 0, 0, 1, 0, 0.6f, 0.8f},
     {0, 1, 2},
     {"m: 2 of 3 normals not of unit length, made unit"}},
    {"ZeroAndNotFiniteNormalsRecomputed",
     {0, 0, 0, 1, 0, 0, 0, 1, 0},
     {0, 0, 0, kNaN, 0, 1, 0, 0, 1},
     {{0, 1, 2}},
     {0, 0, 0, 1, 0, 0, 0, 1, 0},
     {0, 0, 1, 0, 0, 1, 0, 0, 1},
     {0, 1, 2},
     {"m: 2 of 3 normals zero or not finite, recomputed from the triangles"}},
};

class Conversion : public ::testing::TestWithParam<MeshCase> {};

TEST_P(Conversion, KeepsWhatTheHostCanDrawAndSaysWhatIsLeftOut) {
  const MeshCase& c = GetParam();
  std::vector<std::string> warnings;
  const auto mesh = ConvertFaces(c.positions, c.normals, c.faces, "m", warnings);
  // Compared before the early return, so rows that yield no mesh have their warning checked too.
  EXPECT_EQ(warnings, c.warnings);
  if (c.keptPositions.empty()) {
    EXPECT_EQ(mesh, nullptr);
    return;
  }
  // Stops here on null, since the lines below dereference the mesh.
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->Positions(), c.keptPositions);
  EXPECT_EQ(mesh->Normals(), c.keptNormals);
  EXPECT_EQ(mesh->Indices(), c.keptIndices);
}

// The row names become part of the test names, so they must be unique and use only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Meshes, Conversion, ::testing::ValuesIn(kMeshCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MeshConversionTest, RecomputedNormalsWeighTrianglesByArea) {
  // A vertex shared by a large triangle in z = 0 and a small one in x = 0: its normal
  // leans toward the large one's (0, 0, 1) by the ratio of the areas, 100 to 1.
  ryxtour::TriangleData data;
  // Right triangles with legs 10 and 20, then 1 and 2: areas 100 and 1.
  data.positions = {0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 1, 0, 0, 0, 2};
  data.indices = {0, 1, 2, 0, 3, 4};
  ryxtour::RecomputeNormals(data);
  // The area-weighted sum at vertex 0 is 100 * (0, 0, 1) + 1 * (1, 0, 0) = (1, 0, 100), divided
  // here by its length.
  const double length = std::sqrt(100.0 * 100.0 + 1.0);
  EXPECT_FLOAT_EQ(data.normals[0], static_cast<float>(1 / length));
  EXPECT_FLOAT_EQ(data.normals[1], 0);
  EXPECT_FLOAT_EQ(data.normals[2], static_cast<float>(100 / length));
  // Vertex 1 belongs to the large triangle alone, so its normal has no lean.
  EXPECT_EQ(std::vector<float>(data.normals.begin() + 3, data.normals.begin() + 6),
            (std::vector<float>{0, 0, 1}));
}

}  // namespace
