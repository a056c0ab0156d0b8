// The STEP, IGES and BREP import on models written by Open CASCADE's own writers: the
// gearbox assembly (tests/import/cad/MakeCadSamples.cpp) read back with its tree,
// names, colours, shared meshes and placements exactly; the surface normals and the
// winding of every triangle; the tessellation's settings.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "import/CadFormat.h"
#include "CadSamples.h"
#include "ImportSupport.h"
#include "import/ModelImport.h"

namespace {

using importtest::NodeAt;
using ryxtour::ImportedModel;
using ryxtour::ModelMaterial;
using ryxtour::ModelNode;

class CadGearbox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    path_ = new std::string(importtest::MakeCadSample({"gearbox"}, "gearbox.step"));
    if (!path_->empty()) model_ = new ImportedModel(ryxtour::ImportModelFile(*path_));
  }
  static void TearDownTestSuite() {
    if (!path_->empty()) std::remove(path_->c_str());
    delete model_;
    delete path_;
    model_ = nullptr;
    path_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(model_, nullptr) << "the gearbox could not be written"; }

  const ModelNode& Node(const std::string& path) const {
    const int n = NodeAt(*model_, path);
    EXPECT_GE(n, 0) << path;
    return model_->nodes[n < 0 ? 0 : n];
  }
  const ModelMaterial& MaterialOf(const ryxtour::MeshInstance& instance) const {
    return model_->materials[model_->meshes[instance.mesh].material];
  }
  const RyxMesh* MeshOf(const ryxtour::MeshInstance& instance) const {
    return model_->meshes[instance.mesh].mesh.get();
  }

  static std::string* path_;
  static ImportedModel* model_;
};
std::string* CadGearbox::path_ = nullptr;
ImportedModel* CadGearbox::model_ = nullptr;

TEST_F(CadGearbox, TheTreeIsTheAssemblyWithItsNames) {
  const std::vector<std::pair<std::string, int>> expected = {
      {"gearbox", 0},
      {"gearbox / housing", 1},
      {"gearbox / input", 1},
      {"gearbox / input / shaft", 2},
      {"gearbox / input / gear", 2},
      {"gearbox / output", 1},
      {"gearbox / output / shaft", 2},
      {"gearbox / output / gear", 2},
      {"gearbox / bolt", 1},
      {"gearbox / bolt#2", 1},
      {"gearbox / bolt#3", 1},
      {"gearbox / bolt#4", 1},
      {"gearbox / cover", 1},
  };
  ASSERT_EQ(model_->nodes.size(), expected.size());
  for (std::size_t n = 0; n < expected.size(); ++n) {
    EXPECT_EQ(model_->PathOf(static_cast<int>(n)), expected[n].first);
    EXPECT_EQ(model_->nodes[n].depth, expected[n].second) << expected[n].first;
    EXPECT_TRUE(model_->nodes[n].HoldsGeometry()) << expected[n].first;
  }
  // Assemblies hold no meshes of their own; each part holds its solid.
  for (const char* assembly : {"gearbox", "gearbox / input", "gearbox / output"})
    EXPECT_TRUE(Node(assembly).instances.empty()) << assembly;
  for (const char* part : {"gearbox / input / shaft", "gearbox / bolt#3", "gearbox / cover"}) {
    ASSERT_EQ(Node(part).instances.size(), 1u) << part;
    EXPECT_EQ(Node(part).instances[0].name, "solid") << part;
  }
  EXPECT_TRUE(model_->warnings.empty()) << model_->warnings.front();
}

TEST_F(CadGearbox, InstancesOfOnePartOrAssemblyShareItsProductAndMeshes) {
  EXPECT_EQ(Node("gearbox / input").product, Node("gearbox / output").product);
  EXPECT_EQ(Node("gearbox / input / shaft").product, Node("gearbox / output / shaft").product);
  EXPECT_EQ(Node("gearbox / bolt").product, Node("gearbox / bolt#4").product);
  std::set<int> products;
  for (const ModelNode& node : model_->nodes)
    products.insert(node.product);
  // gearbox, housing, shaft assembly, shaft, gear, bolt, cover.
  EXPECT_EQ(products.size(), 7u);
  EXPECT_EQ(products.count(-1), 0u);

  EXPECT_EQ(MeshOf(Node("gearbox / input / shaft").instances[0]),
            MeshOf(Node("gearbox / output / shaft").instances[0]));
  EXPECT_EQ(MeshOf(Node("gearbox / input / gear").instances[0]),
            MeshOf(Node("gearbox / output / gear").instances[0]));
  // The red bolt has a mesh entry of its own for its colour, on the same triangles.
  const RyxMesh* bolt = MeshOf(Node("gearbox / bolt").instances[0]);
  for (const char* other : {"gearbox / bolt#2", "gearbox / bolt#3", "gearbox / bolt#4"})
    EXPECT_EQ(MeshOf(Node(other).instances[0]), bolt) << other;
  EXPECT_NE(Node("gearbox / bolt#2").instances[0].mesh, Node("gearbox / bolt").instances[0].mesh);
  EXPECT_EQ(Node("gearbox / bolt#3").instances[0].mesh, Node("gearbox / bolt").instances[0].mesh);
  // housing (two colours), shaft, gear, bolt (two colours), cover; six host meshes.
  EXPECT_EQ(model_->meshes.size(), 7u);
  std::set<const RyxMesh*> distinct;
  for (const ryxtour::ModelMesh& mesh : model_->meshes)
    distinct.insert(mesh.mesh.get());
  EXPECT_EQ(distinct.size(), 6u);
}

TEST_F(CadGearbox, TheNearestColourWins) {
  using Rgb = std::array<float, 3>;
  // The part's own colour, and the face's own on the housing's top face.
  const ModelNode& housing = Node("gearbox / housing");
  ASSERT_EQ(housing.instances.size(), 2u);
  for (const ryxtour::MeshInstance& instance : housing.instances) {
    const ModelMaterial& m = MaterialOf(instance);
    if (MeshOf(instance)->TriangleCount() == 2) {
      EXPECT_EQ(m.diffuse, (Rgb{1.0f, 0.5f, 0.0f})) << "the top face";
    } else {
      EXPECT_EQ(MeshOf(instance)->TriangleCount(), 10);
      EXPECT_EQ(m.diffuse, (Rgb{0.25f, 0.5f, 0.75f}));
    }
    EXPECT_EQ(m.opacity, 1.0f);
  }
  EXPECT_EQ(housing.instances[1].name, "solid#2");
  EXPECT_EQ(MaterialOf(Node("gearbox / output / gear").instances[0]).diffuse,
            (Rgb{0.5f, 0.75f, 0.25f}));
  // No colour anywhere: the neutral grey.
  EXPECT_EQ(MaterialOf(Node("gearbox / input / shaft").instances[0]).diffuse,
            (Rgb{0.7f, 0.7f, 0.72f}));
  EXPECT_EQ(MaterialOf(Node("gearbox / bolt").instances[0]).diffuse, (Rgb{0.7f, 0.7f, 0.72f}));
  // The instance's colour over the part's grey.
  EXPECT_EQ(MaterialOf(Node("gearbox / bolt#2").instances[0]).diffuse, (Rgb{1.0f, 0.0f, 0.0f}));
  // Transparency.
  const ModelMaterial& cover = MaterialOf(Node("gearbox / cover").instances[0]);
  EXPECT_EQ(cover.diffuse, (Rgb{0.75f, 0.75f, 0.75f}));
  EXPECT_EQ(cover.opacity, 0.5f);
}

TEST_F(CadGearbox, ComponentLocationsAreTheNodesMatrices) {
  using Matrix = std::vector<double>;
  const auto moved = [](double x, double y, double z) {
    return Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  };
  EXPECT_EQ(Node("gearbox").matrix, Matrix{});
  EXPECT_EQ(Node("gearbox / housing").matrix, Matrix{});
  EXPECT_EQ(Node("gearbox / input").matrix, moved(20, 30, 40));
  EXPECT_EQ(Node("gearbox / input / shaft").matrix, Matrix{});
  EXPECT_EQ(Node("gearbox / input / gear").matrix, moved(0, 0, 30));
  // Turned 90° about Z, (x, y, z) → (−y, x, z): on the host, p × M, the rows are the
  // images of the axes.
  EXPECT_EQ(Node("gearbox / output").matrix,
            (Matrix{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 70, 30, 40, 1}));
  EXPECT_EQ(Node("gearbox / output / gear").matrix, moved(0, 0, 30));
  EXPECT_EQ(Node("gearbox / bolt").matrix, moved(5, 5, 40));
  EXPECT_EQ(Node("gearbox / bolt#2").matrix, moved(95, 5, 40));
  EXPECT_EQ(Node("gearbox / bolt#3").matrix, moved(5, 55, 40));
  EXPECT_EQ(Node("gearbox / bolt#4").matrix, moved(95, 55, 40));
  EXPECT_EQ(Node("gearbox / cover").matrix, moved(0, 0, 42));
  // The part's vertices stay in its own coordinates: the housing spans its box.
  const std::vector<float>& p = MeshOf(Node("gearbox / housing").instances[0])->Positions();
  float high[3] = {-1e9f, -1e9f, -1e9f}, low[3] = {1e9f, 1e9f, 1e9f};
  for (std::size_t i = 0; i < p.size(); ++i) {
    high[i % 3] = std::max(high[i % 3], p[i]);
    low[i % 3] = std::min(low[i % 3], p[i]);
  }
  EXPECT_EQ(low[0], 0.0f);
  EXPECT_EQ(low[1], 0.0f);
  EXPECT_EQ(low[2], 0.0f);
  EXPECT_EQ(high[0], 100.0f);
  EXPECT_EQ(high[1], 60.0f);
  EXPECT_EQ(high[2], 40.0f);  // the blue faces reach the top edge too
}

// Every part here is convex: a vertex normal from the surface points away from the
// part's centre (the mean of its vertices), is of unit length, and every triangle
// winds counter-clockwise about its vertices' normals (seen from outside).
TEST_F(CadGearbox, NormalsComeFromTheSurfaceAndPointOutwards) {
  for (const char* path : {"gearbox / housing", "gearbox / input / shaft", "gearbox / input / gear",
                           "gearbox / bolt", "gearbox / bolt#2", "gearbox / cover"}) {
    const ModelNode& part = Node(path);
    double centre[3] = {0, 0, 0};
    std::size_t vertices = 0;
    for (const ryxtour::MeshInstance& instance : part.instances) {
      const std::vector<float>& p = MeshOf(instance)->Positions();
      for (std::size_t i = 0; i < p.size(); ++i)
        centre[i % 3] += p[i];
      vertices += p.size() / 3;
    }
    for (double& c : centre)
      c /= static_cast<double>(vertices);
    int radial = 0;
    for (const ryxtour::MeshInstance& instance : part.instances) {
      const RyxMesh& mesh = *MeshOf(instance);
      const std::vector<float>& p = mesh.Positions();
      const std::vector<float>& n = mesh.Normals();
      ASSERT_EQ(n.size(), p.size()) << path;
      for (std::size_t v = 0; v < p.size() / 3; ++v) {
        double length = 0, outward = 0;
        for (int k = 0; k < 3; ++k) {
          length += double{n[3 * v + k]} * n[3 * v + k];
          outward += double{n[3 * v + k]} * (p[3 * v + k] - centre[k]);
        }
        EXPECT_NEAR(length, 1.0, 1e-5) << path << " vertex " << v;
        EXPECT_GT(outward, 0.0) << path << " vertex " << v;
        // A cylinder's side: the surface's normal is radial, with no Z part, where a
        // normal averaged over the facets of the rim would lean toward the cap.
        radial +=
            n[3 * v + 2] == 0.0f && std::fabs(n[3 * v]) > 1e-3f && std::fabs(n[3 * v + 1]) > 1e-3f;
      }
      const std::vector<std::uint32_t>& t = mesh.Indices();
      for (std::size_t i = 0; i < t.size(); i += 3) {
        const float* a = &p[3 * t[i]];
        const float* b = &p[3 * t[i + 1]];
        const float* d = &p[3 * t[i + 2]];
        const double u[3] = {double{b[0]} - a[0], double{b[1]} - a[1], double{b[2]} - a[2]};
        const double w[3] = {double{d[0]} - a[0], double{d[1]} - a[1], double{d[2]} - a[2]};
        const double facet[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                                 u[0] * w[1] - u[1] * w[0]};
        double along = 0;
        for (std::uint32_t vertex : {t[i], t[i + 1], t[i + 2]})
          for (int k = 0; k < 3; ++k)
            along += facet[k] * n[3 * vertex + k];
        EXPECT_GT(along, 0.0) << path << " triangle " << i / 3;
      }
    }
    const bool cylinder = std::string(path).find("housing") == std::string::npos &&
                          std::string(path).find("cover") == std::string::npos;
    if (cylinder) {
      EXPECT_GT(radial, 0) << path;
    }
  }
}

TEST_F(CadGearbox, TheModelIsZUpUnlessTheUserNamesAnotherAxis) {
  EXPECT_EQ(model_->up, ryxtour::UpAxis::PlusZ);
  EXPECT_EQ(model_->upReason, "CAD files (STEP, IGES, BREP) are Z up by convention");
  ryxtour::ImportOptions yUp;
  yUp.up = ryxtour::UpAxis::PlusY;
  const ImportedModel turned = ryxtour::ImportModelFile(*path_, yUp);
  EXPECT_EQ(turned.up, ryxtour::UpAxis::PlusY);
  EXPECT_EQ(turned.upReason, "as --up says");
  // (x, y, z) → (x, −z, y): the rows are the images of the axes.
  EXPECT_EQ(turned.nodes[0].matrix,
            (std::vector<double>{1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(turned.nodes[2].matrix, model_->nodes[2].matrix);
}

TEST_F(CadGearbox, AFinerDeflectionGivesMoreTrianglesOnCurvedFacesOnly) {
  ryxtour::ImportOptions fine;
  fine.linearDeflection = 0.01;
  const ImportedModel finer = ryxtour::ImportModelFile(*path_, fine);
  ryxtour::ImportOptions turned;
  turned.angularDeflection = 5 * M_PI / 180;
  const ImportedModel rounder = ryxtour::ImportModelFile(*path_, turned);
  const int shaft = NodeAt(*model_, "gearbox / input / shaft");
  const int housing = NodeAt(*model_, "gearbox / housing");
  EXPECT_GT(finer.nodes[shaft].triangles, model_->nodes[shaft].triangles);
  EXPECT_GT(rounder.nodes[shaft].triangles, model_->nodes[shaft].triangles);
  EXPECT_EQ(finer.nodes[housing].triangles, 12);
  EXPECT_EQ(rounder.nodes[housing].triangles, 12);
}

// IGES holds no assembly: the gearbox's parts are free shapes under a root named after
// the file, with their names and colours.
TEST(CadImportTest, IgesPartsKeepTheirNamesAndColours) {
  const std::string path = importtest::MakeCadSample({"gearbox"}, "parts.iges");
  ASSERT_FALSE(path.empty());
  const ImportedModel model = ryxtour::ImportModelFile(path);
  std::remove(path.c_str());
  std::vector<std::string> paths;
  for (std::size_t n = 0; n < model.nodes.size(); ++n)
    paths.push_back(model.PathOf(static_cast<int>(n)));
  const std::string root = model.nodes[0].name;
  EXPECT_EQ(paths,
            (std::vector<std::string>{root, root + " / housing", root + " / shaft",
                                      root + " / gear", root + " / bolt", root + " / cover"}));
  const auto colour = [&](const char* name) {
    const ModelNode& node = model.nodes[NodeAt(model, root + " / " + name)];
    return model.materials[model.meshes[node.instances.at(0).mesh].material].diffuse;
  };
  using Rgb = std::array<float, 3>;
  EXPECT_EQ(colour("gear"), (Rgb{0.5f, 0.75f, 0.25f}));
  EXPECT_EQ(colour("shaft"), (Rgb{0.7f, 0.7f, 0.72f}));
}

// The default deflection follows the model's size: the screws' plate grows with their
// number, so the same screw is meshed coarser in a larger model.
TEST(CadImportTest, TheDefaultDeflectionIsRelativeToTheModelsSize) {
  const std::string few = importtest::MakeCadSample({"screws", "2"}, "screws-2.step");
  const std::string many = importtest::MakeCadSample({"screws", "200"}, "screws-200.step");
  ASSERT_FALSE(few.empty());
  ASSERT_FALSE(many.empty());
  // The angle left loose, so that the distance from the surface decides.
  ryxtour::ImportOptions options;
  options.angularDeflection = M_PI / 2;
  const ImportedModel small = ryxtour::ImportModelFile(few, options);
  const ImportedModel large = ryxtour::ImportModelFile(many, options);
  std::remove(few.c_str());
  std::remove(many.c_str());
  const int smallScrew = NodeAt(small, "board / screw");
  const int largeScrew = NodeAt(large, "board / screw");
  ASSERT_GE(smallScrew, 0);
  ASSERT_GE(largeScrew, 0);
  EXPECT_GT(small.nodes[smallScrew].triangles, large.nodes[largeScrew].triangles);
  // 200 screws and the plate: two host meshes.
  EXPECT_EQ(large.nodes.size(), 202u);
  EXPECT_EQ(large.meshes.size(), 2u);
  EXPECT_EQ(large.nodes[NodeAt(large, "board / screw#200")].product,
            large.nodes[largeScrew].product);
}

struct ContentsCase {
  const char* name;
  std::string head;
  ryxtour::CadFormat format;
};
void PrintTo(const ContentsCase& c, std::ostream* os) {
  *os << c.name;
}

const std::string kIgesStart = "IGES written by a test" + std::string(50, ' ') + "S      1\n" +
                               std::string(72, ' ') + "G      1";

const ContentsCase kContentsCases[] = {
    {"Step", "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('AUTOMOTIVE_DESIGN'));",
     ryxtour::CadFormat::Step},
    {"StepAfterByteOrderMarkAndBlankLines", "\xEF\xBB\xBF\r\n\n  ISO-10303-21;",
     ryxtour::CadFormat::Step},
    {"IfcIsForAssimp", "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('IFC2X3'));",
     ryxtour::CadFormat::None},
    {"IfcLowerCase", "ISO-10303-21;\nFILE_SCHEMA ( ( 'ifc4' ) );", ryxtour::CadFormat::None},
    {"Iges", kIgesStart, ryxtour::CadFormat::Iges},
    {"IgesWithZeros", kIgesStart.substr(0, 72) + "S0000001", ryxtour::CadFormat::Iges},
    {"IgesSecondRecordFirst", kIgesStart.substr(0, 72) + "S      2", ryxtour::CadFormat::None},
    {"IgesShortLine", "S      1", ryxtour::CadFormat::None},
    {"Brep", "DBRep_DrawableShape\n\nCASCADE Topology V1", ryxtour::CadFormat::Brep},
    {"BrepWithoutDrawHeader", "CASCADE Topology V3, (c) Open Cascade", ryxtour::CadFormat::Brep},
    {"Png", std::string("\x89PNG\r\n\x1a\n", 8), ryxtour::CadFormat::None},
    {"Empty", "", ryxtour::CadFormat::None},
};

class CadContents : public ::testing::TestWithParam<ContentsCase> {};

TEST_P(CadContents, TellTheFormat) {
  EXPECT_EQ(ryxtour::CadFormatOfContents(GetParam().head), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(Import, CadContents, ::testing::ValuesIn(kContentsCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
