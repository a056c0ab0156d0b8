// A scene that changes under a highlighted tour, and reps the ghosting never reaches:
// the tour must not touch a rep the scene has destroyed, and must give back every
// other rep exactly as it was, down to the style slots that had no value.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EmphasisTourScene.h"

namespace {

class SceneChangedDuringTour : public EmphasisTour {
 protected:
  // Destroys one of the scene's reps now, as the host may at any time.
  void DestroyNow(Ryx3DRep* rep) {
    destroyed = std::find(parts.begin(), parts.end(), rep) - parts.begin();
    parts[static_cast<size_t>(destroyed)] = nullptr;
    rep->DestroyRep();
  }
  // Every rep but the destroyed one looks as it did before the tour.
  void ExpectOthersAsBuilt() {
    for (size_t i = 0; i < parts.size(); ++i)
      if (parts[i] != nullptr) ExpectSameLook(LookOf(parts[i]), before[i], "rep");
  }
  void TearDown() override {
    parts.erase(std::remove(parts.begin(), parts.end(), nullptr), parts.end());
    TourFixture::TearDown();
  }

  std::ptrdiff_t destroyed = -1;  // index in `parts` of the rep destroyed, or -1
};

enum class Victim { NextLeaf, LeafInFocus, GhostedBagAboveTheLeaves };
struct DestroyCase {
  const char* name;
  Victim victim;
  std::vector<int> focusSteps;  // steps at which FocusChanged comes
};
// A leaf destroyed in focus leaves the focus at the path's next step.
const DestroyCase kDestroyCases[] = {
    {"NextLeaf", Victim::NextLeaf, {0, 3, 6}},
    {"LeafInFocus", Victim::LeafInFocus, {0, 2, 3, 6}},
    {"GhostedBagAboveTheLeaves", Victim::GhostedBagAboveTheLeaves, {0, 3, 6}}};

class RepDestroyedDuringTour : public SceneChangedDuringTour,
                               public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(RepDestroyedDuringTour, IsNeverFocusedAgainAndTheRestIsGivenBack) {
  BuildScene(3);
  Listen();
  std::vector<Ryx3DRep*> focused;
  onNotice = [&](const Notice& n) {
    if (n.name == "FocusChanged") focused.push_back(Probe::focusRep(*controller));
  };
  ASSERT_EQ(Play(paths, false, true, 1), S_OK);
  app.RunFor(4000);  // path 0 in focus, path 1 comes at 9.1 s
  ASSERT_EQ(focused, (std::vector<Ryx3DRep*>{shown[0]}));

  Ryx3DRep* victim = GetParam().victim == Victim::NextLeaf      ? shown[1]
                     : GetParam().victim == Victim::LeafInFocus ? shown[0]
                                                                : group;
  const bool hadMaterial = victim->GetMaterial() != nullptr;
  DestroyNow(victim);
  RunToEnd();

  // Every path's steps still play; a destroyed leaf counts as no leaf.
  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  EXPECT_EQ(FocusSteps(), GetParam().focusSteps);
  EXPECT_EQ(std::count(focused.begin() + 1, focused.end(), victim), 0);
  if (GetParam().victim == Victim::NextLeaf) {
    EXPECT_EQ(focused[1], nullptr);
  }

  ExpectOthersAsBuilt();
  const RyxLiveCounts now = RyxGetLiveCounts();
  EXPECT_EQ(now.reps, countsAtStart.reps - 1);
  EXPECT_EQ(now.weakRefs, countsAtStart.weakRefs);
  EXPECT_EQ(now.materials, countsAtStart.materials - (hadMaterial ? 1 : 0));
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
}

INSTANTIATE_TEST_SUITE_P(Victims, RepDestroyedDuringTour, ::testing::ValuesIn(kDestroyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A host that closes its document destroys every rep its viewpoint lists, the focus bag
// among them. The next change of focus shows the new leaf in a bag made anew, nothing
// destroyed is touched again, and End gives back everything else.
TEST_F(SceneChangedDuringTour, HostDestroyingEveryRepOfTheViewpointLosesNothing) {
  BuildScene(2);
  Listen();
  long repsAtSecondFocus = 0;
  std::vector<Ryx3DRep*> topLevelAtSecondFocus;
  std::vector<Ryx3DRep*> focusBagChildren;
  onNotice = [&](const Notice& n) {
    if (n.name != "FocusChanged" || n.step != 3) return;
    repsAtSecondFocus = RyxGetLiveCounts().reps;
    topLevelAtSecondFocus = TopLevel();
    if (topLevelAtSecondFocus.size() != 1) return;
    const list<Ryx3DRep>* children = topLevelAtSecondFocus[0]->GetChildren();
    for (int i = 0; children != nullptr && i < children->Size(); ++i)
      focusBagChildren.push_back((*children)[i]);
  };
  ASSERT_EQ(Play(paths, false, true, 1), S_OK);
  app.RunFor(4000);  // the orbit around the first part
  ASSERT_EQ(Probe::currentStep(*controller), 1);

  const std::vector<Ryx3DRep*> top = TopLevel();  // the group, the backdrop, the focus bag
  ASSERT_EQ(top.size(), 3u);
  const long ownDestroyed = 2;
  for (Ryx3DRep* rep : top) {
    std::replace(parts.begin(), parts.end(), rep, static_cast<Ryx3DRep*>(nullptr));
    rep->DestroyRep();
  }
  RunToEnd();

  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  EXPECT_EQ(FocusSteps(), (std::vector<int>{0, 3}));
  // The second part shows in a focus bag of its own, made anew.
  EXPECT_EQ(repsAtSecondFocus, countsAtStart.reps - ownDestroyed + 1);
  EXPECT_EQ(focusBagChildren, (std::vector<Ryx3DRep*>{shown[1]}));
  EXPECT_TRUE(TopLevel().empty());
  ExpectOthersAsBuilt();
  const RyxLiveCounts now = RyxGetLiveCounts();
  EXPECT_EQ(now.reps, countsAtStart.reps - ownDestroyed);
  EXPECT_EQ(now.weakRefs, countsAtStart.weakRefs);
  EXPECT_EQ(now.materials, countsAtStart.materials - 1);  // the group's own material
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
}

// A PLM bag that the tour sets to style 0 while it had no value of its own in the slot
// reads 0 there again afterwards (the value it read before, written back), its other
// slots untouched; a PLM leaf outside every ghosted bag is never written, not even with
// its own value.
TEST_F(SceneChangedDuringTour, StyleSlotsAreGivenBackAsTheyWere) {
  BuildScene(2);
  // Under the ghosted backdrop: a PLM bag with a value in slot 1 only.
  Ryx3DPLMBagRep* unstyled = Keep(Ryx3DPLMBagRep::CreateRep());
  unstyled->SetPLMRenderingStyle(1, 2);
  backdrop->AddChild(unstyled);
  // Toured but in no bag of the viewpoint: PLM leaves with and without a value.
  std::vector<Ryx3DPLMBagRep*> loose;
  for (int style : {5, -1}) {
    Ryx3DPLMBagRep* leaf = Keep(Ryx3DPLMBagRep::CreateRep());
    if (style >= 0) leaf->SetPLMRenderingStyle(0, style);
    leaf->SetModelIdentificator(
        new RyxModelIdentificator(new RyxModelObject({"RyxIPLMProducts"})));
    leaf->SetBoundingElement(Ryx3DBoundingSphere(RyxMathPointf(0, 8, 0), 1.0f, 5));
    paths.Append(new RyxRepPath({leaf}));
    loose.push_back(leaf);
  }
  before.clear();
  for (Ryx3DRep* rep : parts)
    before.push_back(LookOf(rep));
  countsAtStart = RyxGetLiveCounts();

  Listen();
  std::vector<std::vector<std::pair<int, int>>> looseInFocus;
  onNotice = [&](const Notice& n) {
    if (n.name != "FocusChanged") return;
    for (Ryx3DPLMBagRep* leaf : loose)
      if (Probe::focusRep(*controller) == leaf) looseInFocus.push_back(leaf->GetPLMRenderingStyles());
  };
  ASSERT_EQ(Play(paths, false, true, 1), S_OK);
  app.RunFor(1000);
  EXPECT_EQ(unstyled->GetPLMRenderingStyle(0), 0);
  RunToEnd();

  EXPECT_EQ(looseInFocus, (std::vector<std::vector<std::pair<int, int>>>{{{0, 5}}, {}}));
  ExpectSceneAsBuilt("after the tour");
  EXPECT_EQ(unstyled->GetPLMRenderingStyle(0), 0);
  EXPECT_EQ(unstyled->GetNonZeroPLMRenderingStyles(), (std::vector<std::pair<int, int>>{{1, 2}}));
  EXPECT_EQ(loose[0]->GetPLMRenderingStyles(), (std::vector<std::pair<int, int>>{{0, 5}}));
  EXPECT_EQ(loose[1]->GetPLMRenderingStyles(), (std::vector<std::pair<int, int>>{}));
}

}  // namespace
