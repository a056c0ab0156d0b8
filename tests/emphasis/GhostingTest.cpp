// Ghosting and forced materials: what a highlighted tour changes in the scene, and
// that the end of the tour writes every change back and returns every reference.
#include "EmphasisScene.h"
#include "SceneLook.h"

namespace {

// Builds small scenes in the main viewpoint, ghosts them and checks the scene both during the tour
// and after its end. A test records looks and live counts once its scene stands, so a difference
// found after EndTour comes from the tour itself. Between the two steps the tests read the saved
// lists directly; entry i of the saved attributes, inheritance, materials and modes belongs to
// ghosted bag i. Bags of several kinds, shared, repeated, destroyed or nested, run through the
// same Ghost and EndTour pair.
class Ghosting : public EmphasisScene {
 protected:
  // A bag with an appearance of its own: attributes, inheritance with host flags.
  template <class B>
  B* Styled(B* bag, int seed) {
    // The seed spreads over the fields so that a value written back to the wrong bag or field
    // shows up. Seed 10 gives b 10, red 11, green 12 and blue 13, while a 0 and alpha 200 differ
    // from the ghost's 1 and 12.
    RyxGraphicAttributeSet set;
    set.a = 0;
    set.b = seed;
    set.red = seed + 1;
    set.green = seed + 2;
    set.blue = seed + 3;
    set.alpha = 200;
    bag->SetGraphicAttributeSet(set);
    // The low 23 bits are the part the ghosting saves and replaces; the bits above them belong to
    // the host. Seed 10 gives 0xA580010A, of which 0x10A is the replaceable part.
    bag->SetInheritanceField(0xA5800000u | static_cast<unsigned int>(0x100 + seed));
    return bag;
  }
  Ryx3DBagRep* TopBag(int seed) {
    Ryx3DBagRep* bag = Styled(Bag(), seed);
    Main().AddRep(bag);
    return bag;
  }

  void Ghost() { E().GhostScene(Main()); }
  // What End does after the focus bag is gone, then the release of the tour.
  void EndTour() {
    // The order matters: restoring writes back the saved mode, which is 1 for a bag whose forcing
    // was switched off, and the reactivation then raises it to 2. The other way round, the saved 1
    // would overwrite the 2.
    E().RestoreGhostedBags();
    E().ReactivateForcedMaterials();
    T().CleanUp();
  }
  RyxGraphicMaterial* GhostMaterial() { return E()._ghostMaterial; }
};

TEST_F(Ghosting, TopLevelBagsGetTheGhostAppearanceAndOneSharedWhiteMaterial) {
  Ryx3DBagRep* first = TopBag(10);
  RyxGraphicMaterial* own = Material(first, 1);
  Ryx3DBagRep* second = TopBag(20);
  const Look before = LookOf(first);
  // Counted after the first bag's own material exists, so the one extra material found later is
  // the ghost's.
  const long materialsBefore = RyxGetLiveCounts().materials;

  Ghost();

  RyxGraphicMaterial* ghost = GhostMaterial();
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(RyxGetLiveCounts().materials, materialsBefore + 1);  // made once
  for (Ryx3DBagRep* bag : {first, second}) {
    const Look l = LookOf(bag);
    EXPECT_EQ(l.attributes.a, 1);
    EXPECT_EQ(l.attributes.b, 255);
    EXPECT_EQ(l.attributes.red, 255);
    EXPECT_EQ(l.attributes.green, 255);
    EXPECT_EQ(l.attributes.blue, 255);
    EXPECT_EQ(l.attributes.alpha, 12);
    EXPECT_EQ(l.inheritance & 0x7FFFFFu, 4096u);
    EXPECT_EQ(l.inheritance & ~0x7FFFFFu, 0xA5800000u);  // the host's flags stay
    EXPECT_EQ(l.material, ghost);
    EXPECT_EQ(l.materialMode, 1);
  }
  for (int type = 0; type < 3; ++type) {
    double r, g, b;
    ghost->GetColor(type, r, g, b);
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(g, 1.0);
    EXPECT_EQ(b, 1.0);
    EXPECT_EQ(ghost->GetCoefficient(type), 1.0);
  }
  // Compared through float because 0.95f widened to double is not equal to the double 0.95.
  EXPECT_EQ(ghost->GetCoefficient(3), static_cast<double>(0.95f));
  EXPECT_EQ(ghost->GetMaterialPropertiesActivation(), 1);
  EXPECT_EQ(ghost->GetReferenceCount(), 3);  // ours and the two bags'

  // What was saved for the first bag.
  EXPECT_TRUE(E()._savedAttributes[0] == before.attributes);
  // Saved without the host's flags: 0x10A for seed 10.
  EXPECT_EQ(E()._savedInheritance[0], before.inheritance & 0x7FFFFFu);
  EXPECT_EQ(E()._savedMaterials[0], own);
  EXPECT_EQ(E()._savedMaterialModes[0], 1);
  // The second bag has no material but still takes an entry, which keeps the saved lists parallel
  // to the ghosted bags.
  EXPECT_EQ(E()._savedMaterials[1], nullptr);
  EndTour();
}

TEST_F(Ghosting, EndWritesEveryFieldBackAndReturnsEveryReference) {
  Ryx3DBagRep* forcing = TopBag(10);
  Material(forcing, 2);
  Ryx3DBagRep* bare = TopBag(20);  // no material
  Ryx3DPLMBagRep* plmTop = Styled(PLMBag(6), 30);
  plmTop->SetPLMRenderingStyle(1, 8);
  Main().AddRep(plmTop);
  // The child sits below the top level with a forced material, and a PLM bag sits one level
  // deeper, so the pass has to descend to reach both.
  Ryx3DBagRep* child = Styled(Bag(), 40);
  Material(child, 2);
  Ryx3DPLMBagRep* plmChild = PLMBag(5);
  forcing->AddChild(child);
  child->AddChild(plmChild);
  child->AddChild(Rep());
  Ryx3DRep* plainTop = Rep();  // not a bag: neither ghosted nor searched
  Main().AddRep(plainTop);
  std::vector<Ryx3DRep*> all = {forcing, bare, plmTop, child, plmChild, plainTop};
  std::vector<Look> before;
  for (Ryx3DRep* rep : all)
    before.push_back(LookOf(rep));
  const RyxLiveCounts countsBefore = RyxGetLiveCounts();

  Ghost();
  // The three are forcing, bare and plmTop.
  EXPECT_EQ(E()._ghostedBags.Size(), 3);
  // Forcing is switched off below the top level too, from 2 to 1, though the child keeps its own
  // material.
  EXPECT_EQ(LookOf(child).materialMode, 1);
  EXPECT_EQ(LookOf(child).material, before[3].material);  // only top-level bags are ghosted
  EXPECT_EQ(LookOf(plmChild).style0, 0);
  EXPECT_EQ(LookOf(plmTop).style0, 0);
  EXPECT_EQ(LookOf(plmTop).style1, 8);  // only the tour's slot
  ExpectSameLook(LookOf(plainTop), before[5], "plain top-level rep during the tour");

  EndTour();

  const char* names[] = {"forcing", "bare", "plmTop", "child", "plmChild", "plainTop"};
  for (size_t i = 0; i < all.size(); ++i)
    ExpectSameLook(LookOf(all[i]), before[i], names[i]);
  const RyxLiveCounts after = RyxGetLiveCounts();
  EXPECT_EQ(after.weakRefs, countsBefore.weakRefs);
  EXPECT_EQ(after.materials, countsBefore.materials);
  EXPECT_EQ(after.reps, countsBefore.reps);
}

TEST_F(Ghosting, ForcedMaterialModeGoesFromTwoToOneAndBack) {
  Ryx3DBagRep* bag = TopBag(1);
  RyxGraphicMaterial* own = Material(bag, 2);

  Ghost();
  EXPECT_EQ(bag->GetMaterial(), GhostMaterial());
  EXPECT_EQ(bag->GetMaterialMode(), 1);
  ASSERT_EQ(E()._forcedBags.Size(), 1);
  EXPECT_EQ(E()._forcedBags[0]->GetRep(), bag);
  // Saved after its own forced material was switched off.
  EXPECT_EQ(E()._savedMaterialModes[0], 1);

  // Restoring alone brings back the bag's own material in mode 1; the step back to 2 belongs to
  // the reactivation, which also empties the forced list.
  E().RestoreGhostedBags();
  EXPECT_EQ(bag->GetMaterial(), own);
  EXPECT_EQ(bag->GetMaterialMode(), 1);
  E().ReactivateForcedMaterials();
  EXPECT_EQ(bag->GetMaterialMode(), 2);
  EXPECT_EQ(E()._forcedBags.Size(), 0);
  T().CleanUp();
}

TEST_F(Ghosting, ForcingModeWithoutMaterialIsLeftAlone) {
  Ryx3DBagRep* top = TopBag(1);
  Ryx3DBagRep* child = Bag();
  // Mode 2 with a null material forces nothing, so the pass neither lowers the mode nor lists the
  // bag.
  child->SetMaterialMode(2);
  top->AddChild(child);
  Ghost();
  EXPECT_EQ(child->GetMaterialMode(), 2);
  EXPECT_EQ(E()._forcedBags.Size(), 0);
  EndTour();
}

TEST_F(Ghosting, TopLevelBagListedTwiceIsGhostedOnce) {
  Ryx3DBagRep* bag = TopBag(3);
  Material(bag, 2);
  // Ghosting the bag again for its second entry would save the ghost look as if it were the bag's
  // own.
  Main().AddRep(bag);
  const Look before = LookOf(bag);
  const long weakBefore = RyxGetLiveCounts().weakRefs;

  Ghost();
  ASSERT_EQ(E()._ghostedBags.Size(), 1);
  // Both lists share one weak reference object for the bag and each adds a count to it.
  EXPECT_EQ(E()._ghostedBags[0]->GetReferenceCount(), 2);  // ghosted + forced lists

  EndTour();
  ExpectSameLook(LookOf(bag), before, "bag listed twice");
  EXPECT_EQ(RyxGetLiveCounts().weakRefs, weakBefore);
}

TEST_F(Ghosting, SceneWithoutTopLevelBagsAllocatesNothing) {
  Ryx3DRep* plain = Rep();
  Main().AddRep(plain);
  Main().AddRep(nullptr);
  const RyxLiveCounts before = RyxGetLiveCounts();
  Ghost();
  EXPECT_EQ(E()._ghostedBags.Size(), 0);
  EXPECT_EQ(GhostMaterial(), nullptr);
  EXPECT_EQ(E()._savedAttributes, nullptr);
  EXPECT_EQ(E()._savedMaterials, nullptr);
  // Compared before EndTour, so even an allocation that the release would give back is caught.
  EXPECT_TRUE(RyxGetLiveCounts() == before);
  EndTour();
}

TEST_F(Ghosting, NegativeSlotTouchesNoStyle) {
  // With slot -1 the PLM bag is neither set to 0 nor listed, so its 6 holds during the tour as
  // well as after it.
  T()._styleSlot = -1;
  Ryx3DPLMBagRep* plm = PLMBag(6);
  Main().AddRep(plm);
  Ghost();
  EXPECT_EQ(plm->GetPLMRenderingStyle(0), 6);
  EXPECT_EQ(E()._styledBags.Size(), 0);
  EXPECT_EQ(E()._savedStyles.Size(), 0);
  EndTour();
  EXPECT_EQ(plm->GetPLMRenderingStyle(0), 6);
}

// A bag destroyed during the tour: its material is either still used by another rep,
// or was the bag's alone, so that the controller's saved reference is its last.
struct DestroyedCase {
  const char* name;
  bool materialUsedElsewhere;
};
const DestroyedCase kDestroyedCases[] = {{"MaterialUsedElsewhere", true},
                                         {"MaterialOfTheBagAlone", false}};

class DestroyedBag : public Ghosting, public ::testing::WithParamInterface<DestroyedCase> {};

TEST_P(DestroyedBag, IsSkippedAndItsReferencesReturned) {
  // A top-level PLM bag with a forced material lands in the ghosted, styled and forced lists at
  // once, so its destruction is met by all the steps of the end.
  Ryx3DPLMBagRep* doomed = Styled(PLMBag(4), 1);
  RyxGraphicMaterial* own = Material(doomed, 2);
  Main().AddRep(doomed);
  Ryx3DBagRep* kept = TopBag(2);
  Material(kept, 1);
  Ryx3DRep* user = Rep();
  if (GetParam().materialUsedElsewhere) user->SetMaterial(own);
  const Look keptBefore = LookOf(kept);
  const RyxLiveCounts before = RyxGetLiveCounts();

  Ghost();
  // The bag now wears the ghost material, and its own one is held by the saved list. The end has
  // no bag to write to but must still release that saved reference.
  DestroyNow(doomed);
  EndTour();

  ExpectSameLook(LookOf(kept), keptBefore, "surviving bag");
  const RyxLiveCounts after = RyxGetLiveCounts();
  EXPECT_EQ(after.weakRefs, before.weakRefs);
  EXPECT_EQ(after.reps, before.reps - 1);
  // The bag's own material lives on only while another rep uses it.
  EXPECT_EQ(after.materials, before.materials - (GetParam().materialUsedElsewhere ? 0 : 1));
  // The count may be read just in this case, since otherwise the material is already deleted. The
  // one reference left is the user's.
  if (GetParam().materialUsedElsewhere) {
    EXPECT_EQ(own->GetReferenceCount(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Materials, DestroyedBag, ::testing::ValuesIn(kDestroyedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A PLM bag reached twice by one ghosting keeps the lists parallel and gets its style
// back at the end.
enum class Sharing { ChildOfTwoTopBags, TopBagAlsoChildOfAnEarlierOne, TopBagAlsoChildOfALaterOne };
struct SharingCase {
  const char* name;
  Sharing sharing;
};
const SharingCase kSharingCases[] = {
    {"ChildOfTwoTopBags", Sharing::ChildOfTwoTopBags},
    {"TopBagAlsoChildOfAnEarlierOne", Sharing::TopBagAlsoChildOfAnEarlierOne},
    {"TopBagAlsoChildOfALaterOne", Sharing::TopBagAlsoChildOfALaterOne},
};

class SharedPLMBag : public Ghosting, public ::testing::WithParamInterface<SharingCase> {};

// A second save of the shared bag would record the 0 already written by the first visit in place
// of its 5.
TEST_P(SharedPLMBag, GetsItsStyleBackAtTheEnd) {
  Ryx3DPLMBagRep* shared = PLMBag(5);
  Material(shared, 2);
  Ryx3DPLMBagRep* other = PLMBag(3);
  Ryx3DBagRep* a = Bag();
  Ryx3DBagRep* b = Bag();
  a->AddChild(other);
  switch (GetParam().sharing) {
    case Sharing::ChildOfTwoTopBags:
      a->AddChild(shared);
      b->AddChild(shared);
      Main().AddRep(a);
      Main().AddRep(b);
      break;
    // The walk below a reaches the shared bag before its own top-level turn, so its forcing is
    // already off when its material mode is saved.
    case Sharing::TopBagAlsoChildOfAnEarlierOne:
      a->AddChild(shared);
      Main().AddRep(a);
      Main().AddRep(shared);
      break;
    // Here the top-level turn comes first, and the later visit through a finds the style at 0 and
    // the mode at 1.
    case Sharing::TopBagAlsoChildOfALaterOne:
      a->AddChild(shared);
      Main().AddRep(shared);
      Main().AddRep(a);
      break;
  }
  const long weakBefore = RyxGetLiveCounts().weakRefs;

  Ghost();
  EXPECT_EQ(shared->GetPLMRenderingStyle(0), 0);
  // The entries are other and shared; a and b are plain bags without styles. A repeated visit that
  // was listed again would make it 3.
  EXPECT_EQ(E()._styledBags.Size(), 2);
  EXPECT_EQ(E()._savedStyles.Size(), E()._styledBags.Size());

  EndTour();
  EXPECT_EQ(shared->GetPLMRenderingStyle(0), 5);
  EXPECT_EQ(other->GetPLMRenderingStyle(0), 3);
  EXPECT_EQ(shared->GetMaterialMode(), 2);
  EXPECT_EQ(RyxGetLiveCounts().weakRefs, weakBefore);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SharedPLMBag, ::testing::ValuesIn(kSharingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
