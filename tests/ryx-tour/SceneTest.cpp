// The scene a scenario builds on the host: reps with their fields and children, the
// viewer and its camera; taking a rep out and taking everything down; the snapshot of
// its reps' states.
#include <gtest/gtest.h>

#include "RyxHostDiagnostics.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"
#include "run/Scene.h"
#include "run/SceneSnapshot.h"
#include "scenario/ScenarioReader.h"

namespace {

using namespace ryxtour;

// The reps are numbered "top" 0, "part" 1, "side" 2 and "shared" 3. "shared" is held four times:
// once by "top", twice by "side" and once at the top level, which is what the destroy test counts
// on.
const char* const kScene = R"({
  "viewer": { "size": [640, 480], "support": [2.0, 1.5],
              "camera": { "origin": [0, -3, 4], "target": [0, 0, 0], "up": [0, 0, 2],
                          "projection": "parallel", "zoom": 4 },
              "styleSlot": 1 },
  "scene": [
    { "name": "top", "kind": "plmbag", "model": ["RyxIPLMProducts"], "styles": { "1": 3 },
      "matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1],
      "material": { "color": [0.25, 0.5, 1], "mode": 2 },
      "children": [ { "name": "part", "kind": "rep", "sphere": { "center": [1, 2, 3], "radius": 0.5 } },
                    "shared" ] },
    { "name": "side", "kind": "bag", "children": ["shared", "shared"] },
    "shared"
  ],
  "reps": [ { "name": "shared", "kind": "rep", "model": [],
              "sphere": { "center": [0, 0, 0], "radius": 1, "flags": 4 } } ],
  "tour": { "paths": [["top", "part"]] }
})";

// Each test gets a fresh fixture, so the counts are taken after the scenario is read and before
// that test builds its scene. They are the baseline that a scene must return to once it is gone.
class SceneBuild : public ::testing::Test {
 protected:
  Scenario scenario_ = ReadScenarioText(kScene, "scene.json");
  RyxLiveCounts before_ = RyxGetLiveCounts();
  long attachedBefore_ = RyxRepsDestroyedWhileAttached();
};

TEST_F(SceneBuild, RepsCarryTheirFieldsAndChildrenInOrder) {
  Scene scene(scenario_);
  auto* top = static_cast<Ryx3DPLMBagRep*>(scene.Rep(0));
  // Checks the kind before the PLM members are used: the static_cast above verifies nothing at run
  // time.
  ASSERT_TRUE(top->IsAKindOf("Ryx3DPLMBagRep"));
  EXPECT_STREQ(top->GetName(), "top");
  EXPECT_EQ(top->GetPLMRenderingStyle(1), 3);
  ASSERT_NE(top->GetMatrix(), nullptr);
  // The 5 is the thirteenth of the sixteen numbers in the file, index 12, which is row 3, column
  // 0: translations lie in the last row.
  EXPECT_EQ((*top->GetMatrix())(3, 0), 5.0);
  EXPECT_EQ(top->GetMaterialMode(), 2);
  double r, g, b;
  top->GetMaterial()->GetColor(1, r, g, b);
  EXPECT_EQ(g, 0.5);
  RyxInterface* offered = top->GetModelIdentificator()->GetId()->QueryInterface("RyxIPLMProducts");
  ASSERT_NE(offered, nullptr);
  // Gives back the reference obtained from QueryInterface, which this test owns.
  offered->Release();

  const list<Ryx3DRep>& children = *top->GetChildren();
  ASSERT_EQ(children.Size(), 2);
  EXPECT_EQ(children[0], scene.Rep(1));
  // The child given by name is the very object numbered 3, not a copy made for this bag.
  EXPECT_EQ(children[1], scene.Rep(3));
  EXPECT_EQ(scene.Rep(1)->GetBoundingElement().GetRadius(), 0.5f);
  // "part" has no "model" key, so it has no identificator at all.
  EXPECT_EQ(scene.Rep(1)->GetModelIdentificator(), nullptr);
  EXPECT_EQ(scene.Rep(3)->GetBoundingElement().GetFlags(), 4);
  // "side" names "shared" twice and both listings are kept.
  EXPECT_EQ(scene.Rep(2)->GetChildren()->Size(), 2);
}

TEST_F(SceneBuild, ViewerHasTheSizeSupportCameraAndTopLevelReps) {
  Scene scene(scenario_);
  RyxVizViewer* viewer = scene.Viewer();
  float w, h;
  viewer->GetGraphicSize(&w, &h);
  EXPECT_EQ(w, 640.0f);
  EXPECT_EQ(viewer->GetSupport()->GetPixelAspect(), 2.0f);
  EXPECT_EQ(viewer->GetSupport()->GetFramingScale(), 1.5f);
  const Ryx3DViewpoint& main = viewer->GetMain3DViewpoint();
  EXPECT_EQ(main.GetProjectionType(), 0);
  EXPECT_EQ(main.GetZoom(), 4.0f);
  EXPECT_EQ(main.GetStyleSlot(), 1);
  // Sight from origin to target and up, both made unit.
  EXPECT_EQ(main.GetSightDirection().y, 0.6f);
  // From (0, -3, 4) to the origin the sight is (0, 3, -4), of length 5, which gives 0.6 and -0.8.
  // The up vector (0, 0, 2) is divided by its length 2.
  EXPECT_EQ(main.GetSightDirection().z, -0.8f);
  EXPECT_EQ(main.GetUpDirection().z, 1.0f);
  const list<Ryx3DRep>& top = main.GetRepList();
  ASSERT_EQ(top.Size(), 3);
  EXPECT_EQ(top[2], scene.Rep(3));
}

TEST_F(SceneBuild, DestroyRepTakesItOutOfEveryBagAndTheViewpointFirst) {
  Scene scene(scenario_);
  // One call has to remove all four listings: "top" goes from 2 children to 1, "side" from 2 to 0,
  // and the viewpoint from 3 reps to 2.
  scene.DestroyRep(3);
  EXPECT_EQ(scene.Rep(3), nullptr);
  // The index stays valid after the rep is gone: Rep() gives null and State() reports it as
  // destroyed.
  EXPECT_TRUE(scene.State(3).destroyed);
  EXPECT_EQ(scene.Rep(0)->GetChildren()->Size(), 1);
  EXPECT_EQ(scene.Rep(2)->GetChildren()->Size(), 0);
  EXPECT_EQ(scene.Viewer()->GetMain3DViewpoint().GetRepList().Size(), 2);
  EXPECT_EQ(RyxRepsDestroyedWhileAttached(), attachedBefore_);
}

TEST_F(SceneBuild, TakingTheSceneDownGivesBackEveryHostObject) {
  {
    Scene scene(scenario_);
    // The viewer goes first while the reps remain, so the scene's destructor at the end of this
    // block must manage without it. The counts are compared only after that.
    scene.DestroyViewer();
    EXPECT_EQ(scene.Viewer(), nullptr);
  }
  EXPECT_EQ(RyxGetLiveCounts(), before_);
  EXPECT_EQ(RyxRepsDestroyedWhileAttached(), attachedBefore_);
}

TEST_F(SceneBuild, RepThatCannotBeMadeLeavesNothingBehind) {
  // Armed after the fixture has read the scenario, so it strikes while the scene is built. C++
  // runs no destructor for an object whose constructor threw, so the counts match only if
  // construction releases what it had already made.
  RyxFailNextAllocation(RyxAllocKind::CreateRep);
  EXPECT_THROW(Scene scene(scenario_), std::runtime_error);
  EXPECT_EQ(RyxGetLiveCounts(), before_);
}

// Parts under their bags: the kinds alternate rep by rep, and the part "b0" is black
// too, written as -0.
const char* const kParts = R"({
  "scene": [ { "name": "asm", "kind": "bag", "children": [
    { "name": "a", "kind": "plmbag", "children": [
      { "name": "a0", "kind": "rep", "material": { "color": [0, 0, 0] } } ] },
    { "name": "b", "kind": "plmbag", "children": [
      { "name": "b0", "kind": "rep", "material": { "color": [-0.0, 0, 0] } } ] },
    { "name": "c", "kind": "plmbag", "children": [
      { "name": "c0", "kind": "rep", "material": { "color": [1, 0, 0] } } ] } ] } ],
  "tour": { "paths": [["asm", "a"]] }
})";

// Reps are numbered "asm" 0, "a" 1, "a0" 2, "b" 3, "b0" 4, "c" 5 and "c0" 6.
TEST(SceneSnapshot, RepsInEqualStatesShareOneRecordWhereverTheyAre) {
  const Scenario scenario = ReadScenarioText(kParts, "parts.json");
  Scene scene(scenario);
  const SceneSnapshot before(scene);
  ASSERT_EQ(before.size(), 7u);
  // The bags (a PLM bag showing no style looks like any bag), the black parts, the red
  // part.
  EXPECT_EQ(before.StateCount(), 3u);
  for (int i = 0; i < scene.RepCount(); ++i)
    EXPECT_EQ(before[static_cast<std::size_t>(i)], scene.State(i)) << i;
  // Addresses are compared, not values: equal states must be the same stored record, even between
  // a bag and a PLM bag, or between 0 and -0 in a color.
  EXPECT_EQ(&before[0], &before[5]);
  EXPECT_EQ(&before[2], &before[4]);
  EXPECT_NE(&before[4], &before[6]);

  // One part ghosted: it alone differs from the record, the one it shared included.
  RyxGraphicAttributeSet ghosted;
  ghosted.a = 1;
  // Changes the live rep after the snapshot was taken; the snapshot must keep the old state.
  scene.Rep(4)->SetGraphicAttributeSet(ghosted);
  for (int i = 0; i < scene.RepCount(); ++i)
    EXPECT_EQ(scene.State(i) != before[static_cast<std::size_t>(i)], i == 4) << i;
  const SceneSnapshot after(scene);
  // "b0" leaves the record it shared with "a0", so there are now four: bags, black part, ghosted
  // part, red part.
  EXPECT_EQ(after.StateCount(), 4u);
  EXPECT_EQ(after[4], scene.State(4));
  EXPECT_EQ(after[2], before[2]);
}

}  // namespace
