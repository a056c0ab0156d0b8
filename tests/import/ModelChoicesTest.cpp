// What the import chooses for the user, and what ryx-tour says about it: the up axis
// (said in one line), a node's own meshes as an element of their own, a model of one
// node shown in focus rather than ghosted, cameras and lights with a placement the host
// cannot apply left out, the other command suggested for a file given to the wrong one,
// and `play --until` ending the tour cleanly. Models of the package of test models
// where they show it (the tests skip without them), models made in memory otherwise.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "render/DrawList.h"
#include "ImportSupport.h"
#include "import/ModelSelection.h"
#include "ProgramRun.h"
#include "RyxVizViewer.h"
#include "TestFiles.h"
#include "run/TourRunner.h"
#include "scenario/ModelScenario.h"

namespace {

using importtest::RunRyxTour;

std::string PackageFile(const char* file) {
  return std::string(importtest::kTestModels) + file;
}

// ---- the up axis, said in one line

struct UpCase {
  const char* name;
  const char* file;
  const char* says;  // the line after "FILE: "
};
void PrintTo(const UpCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr const char* kOthers = " (--up names another: x, y, z, -x, -y or -z)";

const UpCase kUpCases[] = {
    {"StlByConvention", "STL/Spider_binary.stl",
     "up axis +Z: STL and AMF files are Z up by convention (3D printing)"},
    {"BlendZUp", "BLEND/HUMAN.blend", "up axis +Z: Blender files are Z up"},
    {"FbxSaysZ", "FBX/embedded_ascii/box.FBX", "up axis +Z: as the file's UpAxis says"},
    {"ObjSaysNothing", "OBJ/regr01.obj",
     "up axis +Y: .obj files do not say; Y up is assimp's convention"},
    {"GltfByDefinition", "glTF/CesiumMilkTruck/CesiumMilkTruck.gltf",
     "up axis +Y: glTF files are Y up by the format's definition"},
};

class UpLine : public ::testing::TestWithParam<UpCase> {};

TEST_P(UpLine, ListSaysWhichAxisIsUpAndWhyUnlessUpNamesIt) {
  const UpCase& c = GetParam();
  const std::string path = PackageFile(c.file);
  if (!Exists(path)) GTEST_SKIP() << "the test models are not installed: " << path;
  const importtest::ProgramResult said = RunRyxTour({"list", path});
  ASSERT_EQ(said.status, 0) << said.err;
  int lines = 0;
  for (const std::string& line : said.ErrLines())
    lines += line == path + ": " + c.says + kOthers;
  EXPECT_EQ(lines, 1) << said.err;
  const importtest::ProgramResult named = RunRyxTour({"list", path, "--up", "y"});
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.err.find(": up axis "), std::string::npos) << named.err;
}

INSTANTIATE_TEST_SUITE_P(Import, UpLine, ::testing::ValuesIn(kUpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a node's own meshes, an element of their own

struct OwnMeshesCase {
  const char* name;
  const char* file;
  std::vector<std::string> marked;  // the list lines of the elements, from the depth on
};
void PrintTo(const OwnMeshesCase& c, std::ostream* os) {
  *os << c.name;
}

const OwnMeshesCase kOwnMeshesCases[] = {
    // The body is the mesh of the node whose children are the wheels.
    {"TruckBody",
     "glTF/CesiumMilkTruck/CesiumMilkTruck.gltf",
     {"2       2088", "CesiumMilkTruck / Geometry-mesh002Node / Geometry-mesh002Node",
      "CesiumMilkTruck / Geometry-mesh002Node / Geometry-mesh001Node",
      "CesiumMilkTruck / Geometry-mesh002Node / meshInst962Node"}},
    // 528 of the 564 triangles are the root's own.
    {"HierarchyRootMesh",
     "LWO/LWO2/hierarchy.lwo",
     {"2        528", "Pivot-RootOfHierarchy / RootOfHierarchy / RootOfHierarchy",
      "Pivot-RootOfHierarchy / RootOfHierarchy / Pivot-ChildOfRoot0",
      "Pivot-RootOfHierarchy / RootOfHierarchy / Pivot-ChildOfRoot1"}},
};

class OwnMeshes : public ::testing::TestWithParam<OwnMeshesCase> {};

TEST_P(OwnMeshes, AreAnElementBesideTheNodesChildren) {
  const OwnMeshesCase& c = GetParam();
  const std::string path = PackageFile(c.file);
  if (!Exists(path)) GTEST_SKIP() << "the test models are not installed: " << path;
  const importtest::ProgramResult listed = RunRyxTour({"list", path});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> marked;
  std::string line;
  for (std::size_t at = 0; at < listed.out.size(); at = listed.out.find('\n', at) + 1) {
    line = listed.out.substr(at, listed.out.find('\n', at) - at);
    if (line.rfind("* ", 0) == 0) marked.push_back(line);
    if (listed.out.find('\n', at) == std::string::npos) break;
  }
  ASSERT_EQ(marked.size(), c.marked.size() - 1) << listed.out;
  EXPECT_NE(marked[0].find(c.marked[0]), std::string::npos) << marked[0];
  for (std::size_t k = 0; k < marked.size(); ++k) {
    const std::string& element = c.marked[k + 1];
    EXPECT_EQ(marked[k].compare(marked[k].size() - element.size(), element.size(), element), 0)
        << marked[k];
  }
  const importtest::ProgramResult played = RunRyxTour({"play", path, "--highlight"});
  ASSERT_EQ(played.status, 0) << played.out << played.err;
  const std::string n = std::to_string(marked.size());
  EXPECT_NE(played.out.find("Toured " + n + " of " + n + " elements."), std::string::npos)
      << played.out;
}

INSTANTIATE_TEST_SUITE_P(Import, OwnMeshes, ::testing::ValuesIn(kOwnMeshesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a model of one node, highlighted

// Counts the frames that draw something in the element's own appearance, and those
// that draw anything.
class FocusWatch : public ryxtour::RunObserver {
 public:
  void OnFrame(double, const RyxVizViewer& viewer) override {
    const ryxtour::render::DrawList list =
        ryxtour::render::CollectDrawList(viewer.GetMain3DViewpoint());
    bool focus = false;
    for (const ryxtour::render::DrawItem& item : list.items)
      focus = focus || !item.look.seeThrough;
    frames += !list.items.empty();
    focused += focus;
  }
  int frames = 0, focused = 0;
};

// The element is the node's own meshes below the model's root, never the top-level
// bag that the highlight ghosts with all below it: the focus shows the element as it
// is, on every frame of the tour.
TEST(ModelChoicesTest, AModelOfOneNodeIsDrawnInFocusNotOnlyAsAGhost) {
  glb::Model file;
  file.roots = {0};
  file.meshes.push_back(importtest::Triangle("bull"));
  file.nodes = {glb::MakeNode("bull", {}, 0)};
  const ryxtour::ImportedModel model = importtest::Import(file);
  const std::vector<int> elements = ryxtour::DefaultElements(model);
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(model.PathOf(elements[0]), "bull / bull");
  ryxtour::PlayOptions options;
  options.highlight = true;
  const ryxtour::Scenario scenario = ryxtour::ModelPlayScenario(model, elements, options);
  FocusWatch watch;
  std::string error;
  ASSERT_EQ(ryxtour::RunScenario(scenario, ryxtour::RunOptions(), {&watch}, &error), 0) << error;
  EXPECT_GT(watch.frames, 10);
  EXPECT_EQ(watch.focused, watch.frames);
}

TEST(ModelChoicesTest, TheSingleNodePlyToursHighlighted) {
  const std::string path = PackageFile("PLY/Wuson.ply");
  if (!Exists(path)) GTEST_SKIP() << "the test models are not installed: " << path;
  const importtest::ProgramResult played = RunRyxTour({"play", path, "--highlight"});
  ASSERT_EQ(played.status, 0) << played.out << played.err;
  EXPECT_NE(played.out.find("focus  1/1  Wuson / Wuson"), std::string::npos) << played.out;
}

// ---- lights and cameras whose placement is not affine

TEST(ModelChoicesTest, ALightOrCameraNotAffineIsLeftOutWithAWarning) {
  const std::string path = PackageFile("Q3D/WusonOrange.q3s");
  if (!Exists(path)) GTEST_SKIP() << "the test models are not installed: " << path;
  const importtest::ProgramResult played = RunRyxTour({"play", path, "--highlight"});
  ASSERT_EQ(played.status, 0) << played.out << played.err;
  for (const char* node : {"Q3DLight", "Q3DCamera"})
    EXPECT_NE(played.err.find(path + ": warning: node \"WusonOrange / " + node +
                              "\" has a transform that is not affine (its last row is not 0, 0, "
                              "0, 1); it places no geometry (a camera, a light or an empty "
                              "node), so it is left out"),
              std::string::npos)
        << played.err;
  EXPECT_NE(played.out.find("Host objects: as many live as before the tour."), std::string::npos)
      << played.out;
}

// ---- the wrong command for the file

TEST(ModelChoicesTest, EachCommandSuggestsTheOtherForTheOthersFile) {
  const std::string model = ProcessTempPath("wrong.glb");
  const std::string scenario = ProcessTempPath("wrong.json");
  glb::Model file;
  file.roots = {0};
  file.meshes.push_back(importtest::Triangle("t"));
  file.nodes = {glb::MakeNode("t", {}, 0)};
  WriteFile(model, glb::Bytes(file));
  WriteFile(scenario, R"({"scene": [{"name": "a", "kind": "bag"}], "tour": {"paths": [["a"]]}})");
  const importtest::ProgramResult run = RunRyxTour({"run", model});
  const importtest::ProgramResult check = RunRyxTour({"check", model});
  const importtest::ProgramResult play = RunRyxTour({"play", scenario});
  const importtest::ProgramResult list = RunRyxTour({"list", scenario});
  std::remove(model.c_str());
  std::remove(scenario.c_str());
  for (const importtest::ProgramResult* r : {&run, &check}) {
    EXPECT_EQ(r->status, 2);
    EXPECT_EQ(r->err, model +
                          ": not a scenario (JSON) but, by its name, a model file: `ryx-tour play "
                          "FILE` tours it\n");
  }
  for (const importtest::ProgramResult* r : {&play, &list}) {
    EXPECT_EQ(r->status, 2);
    EXPECT_EQ(r->err, scenario +
                          ": not a model but, by its name, a scenario file: `ryx-tour run FILE` "
                          "plays it\n");
  }
  // A file that is missing says so, whatever its name.
  const importtest::ProgramResult missing = RunRyxTour({"run", model});
  EXPECT_NE(missing.err.find("cannot read the file"), std::string::npos) << missing.err;
}

// ---- play --until

TEST(ModelChoicesTest, PlayUntilEndsTheTourAndGivesEverythingBack) {
  const std::string path = PackageFile("glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb");
  if (!Exists(path)) GTEST_SKIP() << "the test models are not installed: " << path;
  const importtest::ProgramResult played = RunRyxTour({"play", path, "--highlight", "--until", "30"});
  EXPECT_EQ(played.status, 0) << played.out << played.err;
  for (const char* part :
       {"30.0 s  tour ended", "Toured 4 of 13 elements (--until ended the tour).",
        "Scene restored: all 198 reps as before the tour.",
        "Host objects: as many live as before the tour."})
    EXPECT_NE(played.out.find(part), std::string::npos) << part << "\n" << played.out;
  // A tour that ended before --until is not ended again.
  const importtest::ProgramResult longer =
      RunRyxTour({"play", PackageFile("PLY/Wuson.ply"), "--until", "3000"});
  EXPECT_EQ(longer.status, 0) << longer.out << longer.err;
  EXPECT_NE(longer.out.find("Toured 1 of 1 element."), std::string::npos) << longer.out;
}

}  // namespace
