// A model in the host's scene graph: bags per node (PLM bags offering the product
// interface where they hold geometry), mesh reps with shared meshes and their
// materials, every rep named by its path; and models named by scenario files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "ImportSupport.h"
#include "RyxRep.h"
#include "TestFiles.h"
#include "run/Scene.h"
#include "scenario/ModelScenario.h"
#include "scenario/PathText.h"
#include "scenario/ScenarioError.h"
#include "scenario/ScenarioReader.h"

namespace {

using namespace ryxtour;

// crank: its own shaft and two arms sharing one mesh; a pin (no geometry) below the
// first arm; an unnamed empty node. The shaft, the root's own mesh, goes to a node of
// its own, "crank / crank"; it is the arm's triangle facing the other way (meshes of
// equal contents would share one host mesh).
glb::Model Crank() {
  glb::Model model;
  model.roots = {0};
  model.materials = {glb::Material{{0.5, 0.25, 1, 0.25}}};
  model.meshes = {importtest::Triangle("shaft"), importtest::Triangle("arm")};
  model.meshes[0].indices = {0, 2, 1};
  model.meshes[1].material = 0;
  model.nodes = {glb::MakeNode("crank", {1, 3, 4}, 0), glb::MakeNode("arm", {2}, 1),
                 glb::MakeNode("pin"), glb::MakeNode("arm", {}, 1).Trs({0, 0, 5}, {}, {}),
                 glb::MakeNode("")};
  return model;
}

// A folder of this process's own: tests run side by side.
std::string TempPath(const std::string& name) {
  const std::string folder = ProcessTempPath("import");
  // not used
  mkdir(folder.c_str(), 0755);
  return folder + "/" + name;
}

TEST(ModelScenarioTest, NodesBecomeBagsAndMeshInstancesReps) {
  const ImportedModel model = importtest::Import(Crank());
  Scenario scenario;
  const std::vector<int> nodeReps = AddModelReps(model, scenario);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < scenario.reps.size(); ++i)
    names.push_back(RepName(scenario, static_cast<int>(i)));
  EXPECT_EQ(names,
            (std::vector<std::string>{"crank", "crank / crank", "crank / crank / shaft",
                                      "crank / arm", "crank / arm / arm", "crank / arm / pin",
                                      "crank / arm#2", "crank / arm#2 / arm", "crank / nodes[4]"}));
  // Made one after the other, in file order and backwards, they read the same.
  RepNames inOrder(scenario), backwards(scenario);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(inOrder.Of(static_cast<int>(i)), names[i]);
    const std::size_t back = names.size() - 1 - i;
    EXPECT_EQ(backwards.Of(static_cast<int>(back)), names[back]);
  }
  EXPECT_EQ(nodeReps, (std::vector<int>{0, 1, 3, 5, 6, 8}));
  EXPECT_EQ(scenario.scene, (std::vector<int>{0}));

  const RepDef& crank = scenario.reps[0];
  EXPECT_EQ(crank.kind, RepKind::PlmBag);
  EXPECT_TRUE(crank.hasModel);
  EXPECT_EQ(scenario.Details(0).interfaces, (std::vector<std::string>{"RyxIPLMProducts"}));
  // its meshes' node first
  EXPECT_EQ(std::vector<int>(scenario.Children(0)), (std::vector<int>{1, 3, 6, 8}));
  EXPECT_EQ(crank.matrixValues, 16);  // turned to Z up
  const RepDef& own = scenario.reps[1];
  EXPECT_EQ(own.kind, RepKind::PlmBag);
  EXPECT_FALSE(scenario.HasMatrix(1));  // where the root is
  EXPECT_EQ(std::vector<int>(scenario.Children(1)), (std::vector<int>{2}));
  for (int empty : {5, 8}) {
    EXPECT_EQ(scenario.reps[empty].kind, RepKind::Bag) << RepName(scenario, empty);
    EXPECT_FALSE(scenario.reps[empty].hasModel);
  }
  EXPECT_EQ(scenario.reps[6].matrixValues, 3);  // a translation: three numbers kept
  EXPECT_EQ(scenario.Matrix(6),
            (std::array<double, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}));

  const RepDef& arm = scenario.reps[4];
  EXPECT_EQ(arm.kind, RepKind::Rep);
  EXPECT_FALSE(arm.hasModel);
  EXPECT_EQ(scenario.Mesh(4), scenario.Mesh(7));  // one mesh, two instances
  EXPECT_NE(scenario.Mesh(4), scenario.Mesh(2));
  ASSERT_NE(scenario.Material(4), nullptr);
  EXPECT_EQ(scenario.Material(4)->color, (std::array<double, 3>{0.5, 0.25, 1}));
  EXPECT_EQ(scenario.Material(4)->transparency, 0.75);
  EXPECT_EQ(arm.materialMode, 1);
}

// A deep chain of nodes: each rep keeps its own name only, in the scenario and in the
// host, and the whole names and the paths are made from the links (whole paths held
// per rep would be 2,000 names of about 1,000 links each).
TEST(ModelScenarioTest, ADeepChainHoldsEachNameOnce) {
  constexpr int kDepth = 2000;
  glb::Model chain;
  chain.roots = {0};
  chain.meshes = {importtest::Triangle("leaf")};
  for (int i = 0; i < kDepth; ++i)
    chain.nodes.push_back(glb::MakeNode("link-" + std::to_string(i),
                                        i + 1 < kDepth ? std::vector<int>{i + 1} : std::vector<int>{},
                                        i + 1 < kDepth ? -1 : 0));
  const ImportedModel model = importtest::Import(chain);
  ASSERT_EQ(model.nodes.size(), static_cast<std::size_t>(kDepth));
  Scenario scenario;
  const std::vector<int> nodeReps = AddModelReps(model, scenario);
  ASSERT_EQ(scenario.reps.size(), static_cast<std::size_t>(kDepth + 1));
  std::size_t own = 0;
  for (const ModelNode& node : model.nodes) {
    own += node.name.size();
    for (const MeshInstance& instance : node.instances)
      own += instance.name.size();
  }
  EXPECT_EQ(scenario.names.size(), own);

  const int last = kDepth - 1;
  const std::string path = model.PathOf(last);
  const std::string instance = path + " / " + model.nodes[last].instances[0].name;
  EXPECT_EQ(RepName(scenario, nodeReps[last]), path);
  EXPECT_EQ(RepName(scenario, kDepth), instance);
  RepNames names(scenario);
  for (int rep = 0; rep < kDepth; ++rep)
    ASSERT_EQ(names.Of(rep), model.PathOf(rep));
  EXPECT_EQ(names.Of(kDepth), instance);
  EXPECT_EQ(names.Of(0), model.PathOf(0));
  std::vector<int> down = ElementPaths(model, nodeReps, {last})[0];
  EXPECT_EQ(PathText(scenario, down), path);
  down.push_back(kDepth);
  EXPECT_EQ(PathText(scenario, down), instance);
  // The host's reps hold their own parts only: the deepest bag is named as its node,
  // its mesh rep as its instance.
  Scene scene(scenario);
  EXPECT_EQ(std::string(scene.Rep(nodeReps[last])->GetName()), model.nodes[last].name);
  EXPECT_EQ(std::string(scene.Rep(kDepth)->GetName()), model.nodes[last].instances[0].name);
  EXPECT_EQ(std::string(scene.Rep(0)->GetName()), model.nodes[0].name);
}

// A model taken apart as its reps are made gives the scenario that the whole model
// gives, and keeps what is read of it afterwards (names, parents, spheres).
TEST(ModelScenarioTest, AModelTakenApartGivesTheSameScenario) {
  const ImportedModel model = importtest::Import(Crank());
  const std::vector<int> elements = {1, 3};
  PlayOptions options;
  options.highlight = true;
  const Scenario whole = ModelPlayScenario(model, elements, options);
  ImportedModel parts = model;
  const Scenario apart = ModelPlayScenario(std::move(parts), elements, options);

  ASSERT_EQ(apart.reps.size(), whole.reps.size());
  for (int i = 0; i < static_cast<int>(whole.reps.size()); ++i) {
    const RepDef& a = apart.reps[static_cast<std::size_t>(i)];
    const RepDef& w = whole.reps[static_cast<std::size_t>(i)];
    EXPECT_EQ(RepName(apart, i), RepName(whole, i));
    EXPECT_EQ(a.kind, w.kind) << i;
    EXPECT_EQ(a.hasModel, w.hasModel) << i;
    EXPECT_EQ(a.materialMode, w.materialMode) << i;
    EXPECT_EQ(apart.Details(i).interfaces, whole.Details(i).interfaces) << i;
    EXPECT_EQ(apart.Mesh(i), whole.Mesh(i)) << i;
    ASSERT_EQ(apart.Material(i) == nullptr, whole.Material(i) == nullptr) << i;
    if (whole.Material(i) != nullptr) {
      EXPECT_EQ(apart.Material(i)->color, whole.Material(i)->color) << i;
      EXPECT_EQ(apart.Material(i)->transparency, whole.Material(i)->transparency) << i;
    }
    EXPECT_EQ(apart.HasMatrix(i), whole.HasMatrix(i)) << i;
    EXPECT_EQ(apart.Matrix(i), whole.Matrix(i)) << i;
    EXPECT_EQ(std::vector<int>(apart.Children(i)), std::vector<int>(whole.Children(i))) << i;
  }
  EXPECT_EQ(apart.scene, whole.scene);
  ASSERT_EQ(apart.tours.size(), 1u);
  EXPECT_EQ(apart.tours[0].paths, whole.tours[0].paths);
  EXPECT_EQ(apart.tours[0].labels, whole.tours[0].labels);
  EXPECT_EQ(apart.viewer.camera.origin, whole.viewer.camera.origin);

  // What the scene needed is gone from the model; what names and frames it is kept.
  EXPECT_TRUE(parts.meshes.empty());
  ASSERT_EQ(parts.nodes.size(), model.nodes.size());
  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    EXPECT_TRUE(parts.nodes[n].matrix.empty() && parts.nodes[n].children.empty() &&
                parts.nodes[n].instances.empty())
        << n;
    EXPECT_EQ(parts.PathOf(static_cast<int>(n)), model.PathOf(static_cast<int>(n)));
    EXPECT_EQ(parts.nodes[n].depth, model.nodes[n].depth);
    EXPECT_EQ(parts.nodes[n].triangles, model.nodes[n].triangles);
    EXPECT_EQ(parts.nodes[n].sphere.GetRadius(), model.nodes[n].sphere.GetRadius());
  }
}

TEST(ModelScenarioTest, TheSceneDrawsTheMeshesAndTheBagsOfferTheProductInterface) {
  const ImportedModel model = importtest::Import(Crank());
  Scenario scenario;
  AddModelReps(model, scenario);
  Scene scene(scenario);
  Ryx3DRep* crank = scene.Rep(0);
  ASSERT_TRUE(crank->IsAKindOf("Ryx3DPLMBagRep"));
  RyxInterface* products =
      crank->GetModelIdentificator()->GetId()->QueryInterface("RyxIPLMProducts");
  ASSERT_NE(products, nullptr);
  products->Release();
  EXPECT_FALSE(scene.Rep(5)->IsAKindOf("Ryx3DPLMBagRep"));
  EXPECT_TRUE(scene.Rep(5)->IsAKindOf("Ryx3DBagRep"));
  EXPECT_EQ(scene.Rep(4)->GetMesh(), model.meshes[model.nodes[2].instances[0].mesh].mesh);
  EXPECT_EQ(scene.Rep(4)->GetMaterial()->GetCoefficient(3), 0.75);
  // The root's sphere, as a tour of it frames it, is the one the import computed.
  const Ryx3DBoundingSphere& sphere = crank->GetBoundingElement();
  EXPECT_EQ(sphere.GetCenter().x, model.nodes[0].sphere.GetCenter().x);
  EXPECT_EQ(sphere.GetCenter().y, model.nodes[0].sphere.GetCenter().y);
  EXPECT_EQ(sphere.GetCenter().z, model.nodes[0].sphere.GetCenter().z);
  EXPECT_EQ(sphere.GetRadius(), model.nodes[0].sphere.GetRadius());
}

class ScenarioWithModel : public ::testing::Test {
 protected:
  // Each test gets a fresh model file, since TearDown removes it together with the folder.
  void SetUp() override { WriteFile(TempPath("crank.glb"), glb::Bytes(Crank())); }
  void TearDown() override {
    // The order matters: a folder can be removed only when empty, so it comes last. Most tests
    // write no s.json; failing to remove it is ignored.
    for (const char* file : {"crank.glb", "s.json", ""})
      std::remove(TempPath(file).c_str());  // "": the folder, empty by then
  }
  // The text is read from memory, and s.json need not exist: its path serves to find "crank.glb"
  // in the same folder.
  Scenario Read(const std::string& text) { return ReadScenarioText(text, TempPath("s.json")); }
};

TEST_F(ScenarioWithModel, ATourWithoutPathsToursTheModelsElements) {
  const Scenario scenario = Read(R"({
    "scene": [{"name": "marker", "kind": "bag"}],
    "model": {"file": "crank.glb", "select": ["arm*"]},
    "tour": {"highlight": true},
    "actions": [{"at": 1, "do": "StartTour",
                 "tour": {"paths": [["crank", "crank / arm#2"]]}}]})");
  EXPECT_EQ(scenario.scene, (std::vector<int>{0, 1}));  // the model after the hand-written
  const TourDef& tour = scenario.tours[0];
  EXPECT_EQ(tour.paths, (std::vector<std::vector<int>>{{1, 4}, {1, 7}}));
  EXPECT_EQ(tour.entries, (std::vector<int>{0, 1}));
  EXPECT_EQ(tour.labels, (std::vector<std::string>{"crank / arm", "crank / arm#2"}));
  EXPECT_EQ(scenario.tours[1].paths, (std::vector<std::vector<int>>{{1, 7}}));
  // A camera that shows the whole model, at the centre of its sphere.
  const RyxMathPointf centre = importtest::Import(Crank()).nodes[0].sphere.GetCenter();
  EXPECT_TRUE(scenario.viewer.hasCamera);
  EXPECT_EQ(scenario.viewer.camera.target, (std::array<float, 3>{centre.x, centre.y, centre.z}));
}

struct BadModelCase {
  const char* name;
  const char* model;  // the "model" member
  // The JSON pointer to the member at fault, compared whole; a fault of the object as a whole
  // points at "/model".
  const char* pointer;
  const char* message;  // a part of the message
};
void PrintTo(const BadModelCase& c, std::ostream* os) {
  *os << c.name;
}

const BadModelCase kBadModelCases[] = {
    {"MissingFile", R"({"file": "none.glb"})", "/model/file",
     "none.glb\": cannot read the file: No such file or directory"},
    {"NotAModel", R"({"file": "s.json"})", "/model/file", "not a model that assimp can read"},
    {"EmptyName", R"({"file": ""})", "/model/file", "must not be empty"},
    {"NoFile", R"({"select": ["arm"]})", "/model", "\"file\" is missing"},
    {"UnknownKey", R"({"file": "crank.glb", "slect": []})", "/model/slect", "unknown key"},
    {"PatternChoosingNothing", R"({"file": "crank.glb", "select": ["arm", "gear"]})",
     "/model/select/1", "\"gear\" names no node"},
    {"PatternOfEmptyNodes", R"({"file": "crank.glb", "select": ["pin"]})", "/model/select/0",
     "names only nodes that hold no geometry"},
    {"NoPatterns", R"({"file": "crank.glb", "select": []})", "/model/select",
     "at least one pattern"},
    {"SelectAndDepth", R"({"file": "crank.glb", "select": ["arm"], "depth": 1})", "/model",
     "\"select\" or \"depth\", not both"},
    {"DepthWithoutGeometry", R"({"file": "crank.glb", "depth": 3})", "/model/depth",
     "no node at depth 3 holds geometry"},
    {"NegativeDepth", R"({"file": "crank.glb", "depth": -1})", "/model/depth",
     "expected an integer from 0 to 2147483647, found -1"},
    {"UnknownAxis", R"({"file": "crank.glb", "up": "w"})", "/model/up", "unknown up axis \"w\""},
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class BadModel : public ScenarioWithModel, public ::testing::WithParamInterface<BadModelCase> {};

TEST_P(BadModel, IsRefusedAtItsPlace) {
  const BadModelCase& c = GetParam();
  // Needed by the case that names s.json as its model: the file must exist, so that it is refused
  // for its content and not as missing.
  WriteFile(TempPath("s.json"), "{}");
  try {
    Read(std::string(R"({"model": )") + c.model + R"(, "tour": {}})");
    // Reached only when nothing was thrown, so a text that is accepted fails the test.
    FAIL() << "read";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(e.Pointer(), c.pointer);
    // Only a part is looked for, because a message may also hold the folder's path, which differs
    // from process to process.
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, BadModel, ::testing::ValuesIn(kBadModelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScenarioWithModel, ANameOfTheModelTakenByTheSceneIsRefused) {
  try {
    // The bag's name equals the path of the model's first arm. The error points at the model and
    // names the place of the hand-written rep in its text.
    Read(R"({"scene": [{"name": "crank / arm", "kind": "bag"}],
             "model": {"file": "crank.glb"}, "tour": {}})");
    FAIL() << "read";
  } catch (const ScenarioError& e) {
    EXPECT_EQ(e.Pointer(), "/model");
    EXPECT_STREQ(e.what(),
                 "the model's \"crank / arm\" has the name of the rep defined at /scene/0");
  }
}

TEST_F(ScenarioWithModel, AModelPlacedBeyondWhatTheCameraCanSquareIsRefused) {
  // The meshes' spheres count in the bound on what a tour path places.
  try {
    // The scale of 1e18 is on the hand-written bag. The model alone is in range; it gets too large
    // only when the path places its meshes below that bag.
    Read(R"({"scene": [{"name": "huge", "kind": "bag",
                        "matrix": [1e18,0,0,0, 0,1e18,0,0, 0,0,1e18,0, 0,0,0,1]}],
             "model": {"file": "crank.glb"},
             "tour": {"paths": [["huge", "crank", "crank / arm"]]}})");
    FAIL() << "read";
  } catch (const ScenarioError& e) {
    // A search backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves open which step of the path is blamed.
    EXPECT_EQ(e.Pointer().rfind("/tour/paths/0/", 0), 0u) << e.Pointer();
    EXPECT_NE(std::string(e.what()).find("once placed by the bags above it"), std::string::npos)
        << e.what();
  }
}

TEST_F(ScenarioWithModel, WithoutAModelTheSceneAndThePathsAreNeeded) {
  // The first text has neither a scene nor a model; the second has a scene but no paths, and no
  // model whose elements could stand in for them.
  EXPECT_THROW(Read(R"({"tour": {"paths": []}})"), ScenarioError);
  EXPECT_THROW(Read(R"({"scene": [], "tour": {}})"), ScenarioError);
}

}  // namespace
