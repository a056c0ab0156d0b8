// Focus highlight: the focus bag, FocusChanged, the PLM style given back in focus.
#include "EmphasisScene.h"

namespace {

Ryx4x4Matrix Shift(double x) {
  Ryx4x4Matrix m;
  m(3, 0) = x;
  return m;
}

int Occurrences(const list<Ryx3DRep>& reps, const Ryx3DRep* rep) {
  int n = 0;
  for (int i = 0; i < reps.Size(); ++i)
    n += reps[i] == rep ? 1 : 0;
  return n;
}

class FocusHighlight : public EmphasisScene {
 protected:
  void Focus(Ryx3DRep* rep, double shift = 0.0, int style = 0) {
    Ryx4x4Matrix m = Shift(shift);
    E().SetFocusRep(rep, m, style);
  }
  Ryx3DBagRep* FocusBag() { return FocusBagOf(E()); }
  // A PLM bag as the ghosting leaves one: listed, its style in slot 0 set to 0 after
  // `own` was saved.
  Ryx3DPLMBagRep* GhostedPLMBag(int own = 4) {
    Ryx3DPLMBagRep* plm = PLMBag(0);
    RyxRepWeakRef* ref = plm->GetWeakRef();
    E()._styledBags.Append(ref);
    E()._styledIndex.Insert(ref);
    E()._savedStyles.Append(own);
    return plm;
  }
  // The focus bag is in the main viewpoint exactly once and shows `leaf` alone.
  void ExpectShowing(const Ryx3DRep* leaf) {
    ASSERT_NE(FocusBag(), nullptr);
    EXPECT_EQ(Occurrences(Main().GetRepList(), FocusBag()), 1);
    const list<Ryx3DRep>* children = FocusBag()->GetChildren();
    ASSERT_EQ(children->Size(), leaf != nullptr ? 1 : 0);
    if (leaf != nullptr) {
      EXPECT_EQ((*children)[0], leaf);
    }
  }
};

TEST_F(FocusHighlight, EachChangeOfFocusIsAnnouncedOnceWithTheNewFocusComplete) {
  Ryx3DRep* a = Rep();
  Ryx3DRep* b = Rep();
  Ryx3DBagRep* parent = Bag();
  parent->AddChild(a);
  onFocusChanged = [&] { ExpectShowing(E()._focusRep); };

  Focus(a, 4.0);
  EXPECT_EQ(focusChanges, 1);
  EXPECT_EQ(E()._focusRep, a);
  ExpectShowing(a);
  EXPECT_TRUE(*FocusBag()->GetMatrix() == Shift(4.0));

  Focus(a, 9.0);  // the same leaf: nothing changes
  EXPECT_EQ(focusChanges, 1);
  EXPECT_TRUE(*FocusBag()->GetMatrix() == Shift(4.0));

  Ryx3DBagRep* bagOfA = FocusBag();
  Focus(b, 6.0);
  EXPECT_EQ(focusChanges, 2);
  EXPECT_EQ(FocusBag(), bagOfA);  // made once, reused
  ExpectShowing(b);
  EXPECT_TRUE(*FocusBag()->GetMatrix() == Shift(6.0));
  // The leaf that left focus is only detached from the focus bag.
  EXPECT_EQ((*parent->GetChildren())[0], a);
}

TEST_F(FocusHighlight, NullLeafShowsTheEmptyBagOnlyWhenSomethingWasInFocus) {
  Ryx3DRep* a = Rep();
  Focus(nullptr);  // nothing in focus yet: nothing to change
  EXPECT_EQ(focusChanges, 0);
  EXPECT_EQ(FocusBag(), nullptr);

  Focus(a);
  Focus(nullptr);
  EXPECT_EQ(focusChanges, 2);
  EXPECT_EQ(E()._focusRep, nullptr);
  ExpectShowing(nullptr);

  Focus(nullptr);
  EXPECT_EQ(focusChanges, 2);
}

TEST_F(FocusHighlight, ClearFocusTakesTheBagOutAndEmptiesIt) {
  Ryx3DRep* a = Rep();
  Focus(a);
  E().ClearFocusRep();
  EXPECT_EQ(E()._focusRep, nullptr);
  ASSERT_NE(FocusBag(), nullptr);
  EXPECT_EQ(Occurrences(Main().GetRepList(), FocusBag()), 0);
  EXPECT_EQ(FocusBag()->GetChildren()->Size(), 0);
  EXPECT_EQ(focusChanges, 1);  // clearing announces nothing
}

struct QuietCase {
  const char* name;
  bool highlight;
  bool viewer;
};
const QuietCase kQuietCases[] = {{"WithoutHighlight", false, true}, {"WithoutViewer", true, false}};

class QuietFocus : public FocusHighlight, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietFocus, FocusDoesNothingAndSendsNothing) {
  T()._highlight = GetParam().highlight ? 1 : 0;
  if (!GetParam().viewer) T()._viewer = nullptr;
  Ryx3DPLMBagRep* plm = PLMBag(0);
  const int repsBefore = Main().GetRepList().Size();

  Focus(plm, 1.0, 7);
  E().ClearFocusRep();

  EXPECT_EQ(focusChanges, 0);
  EXPECT_EQ(FocusBag(), nullptr);
  EXPECT_EQ(E()._focusRep, nullptr);
  EXPECT_EQ(E()._focusStyledRef, nullptr);
  EXPECT_EQ(plm->GetPLMRenderingStyle(0), 0);
  EXPECT_EQ(Main().GetRepList().Size(), repsBefore);
}

INSTANTIATE_TEST_SUITE_P(Tours, QuietFocus, ::testing::ValuesIn(kQuietCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FocusHighlight, PLMLeafShowsItsOwnStyleInFocusAndZeroAfter) {
  Ryx3DPLMBagRep* plm = GhostedPLMBag();
  plm->SetPLMRenderingStyle(3, 5);
  Ryx3DRep* other = Rep();

  Focus(plm, 0.0, 7);
  EXPECT_EQ(plm->GetPLMRenderingStyle(0), 7);
  EXPECT_EQ(plm->GetPLMRenderingStyle(3), 5);  // other slots are not the tour's
  Focus(other);
  EXPECT_EQ(plm->GetPLMRenderingStyle(0), 0);
  // The reference still names the last PLM leaf in focus.
  ASSERT_NE(E()._focusStyledRef, nullptr);
  EXPECT_EQ(E()._focusStyledRef->GetRep(), plm);
}

TEST_F(FocusHighlight, NegativeSlotLeavesTheStyleUntouched) {
  T()._styleSlot = -1;
  Ryx3DPLMBagRep* plm = PLMBag(3);
  Focus(plm, 0.0, 7);
  EXPECT_EQ(plm->GetPLMRenderingStyle(0), 3);
  Focus(Rep());
  EXPECT_EQ(plm->GetPLMRenderingStyle(0), 3);
  EXPECT_EQ(focusChanges, 2);
}

TEST_F(FocusHighlight, EachPLMLeafInFocusHoldsOneReferenceAndGivesTheEarlierBack) {
  Ryx3DPLMBagRep* first = PLMBag(0);
  Ryx3DPLMBagRep* second = PLMBag(0);
  const long weakBefore = RyxGetLiveCounts().weakRefs;
  const long bagRef = 1;  // the focus bag's, from the first change of focus on

  Focus(first);
  EXPECT_EQ(RyxGetLiveCounts().weakRefs, weakBefore + bagRef + 1);
  Focus(Rep());
  Focus(first);  // the same PLM leaf again: still one reference
  EXPECT_EQ(E()._focusStyledRef->GetReferenceCount(), 1);
  Focus(second);
  EXPECT_EQ(RyxGetLiveCounts().weakRefs, weakBefore + bagRef + 1);  // first's went back
  EXPECT_EQ(E()._focusStyledRef->GetRep(), second);

  E().ClearFocusRep();
  T().CleanUp();
  EXPECT_EQ(RyxGetLiveCounts().weakRefs, weakBefore);
}

TEST_F(FocusHighlight, StyleResetIsSkippedWhenTheLastPLMLeafIsGone) {
  Ryx3DPLMBagRep* plm = PLMBag(0);
  Ryx3DRep* other = Rep();
  Focus(plm, 0.0, 7);
  Focus(other);
  DestroyNow(plm);
  Focus(Rep());  // clears `other`; the reference to the PLM leaf reads null
  EXPECT_EQ(E()._focusStyledRef->GetRep(), nullptr);
  EXPECT_EQ(focusChanges, 3);
}

// The host cannot make the focus bag: the focus moves and is announced all the same,
// nothing extra is shown, and a later change of focus makes the bag.
TEST_F(FocusHighlight, PLMLeafTheGhostingDidNotReachKeepsItsOwnStyle) {
  Ryx3DPLMBagRep* valued = PLMBag(6);
  Ryx3DPLMBagRep* unset = Keep(Ryx3DPLMBagRep::CreateRep());
  for (Ryx3DPLMBagRep* plm : {valued, unset}) {
    const auto before = plm->GetPLMRenderingStyles();
    Focus(plm, 0.0, plm->GetPLMRenderingStyle(0));
    EXPECT_EQ(plm->GetPLMRenderingStyles(), before);
    Focus(Rep());
    EXPECT_EQ(plm->GetPLMRenderingStyles(), before);  // no 0 written, no value added
  }
}

TEST_F(FocusHighlight, FocusChangesWhenTheHostCannotMakeTheFocusBag) {
  Ryx3DPLMBagRep* plm = GhostedPLMBag();
  Ryx3DRep* b = Rep();
  const int repsBefore = Main().GetRepList().Size();

  RyxFailNextAllocation(RyxAllocKind::CreateRep);
  Focus(plm, 0.0, 7);
  EXPECT_EQ(focusChanges, 1);
  EXPECT_EQ(E()._focusRep, plm);
  EXPECT_EQ(FocusBag(), nullptr);
  EXPECT_EQ(Main().GetRepList().Size(), repsBefore);
  EXPECT_EQ(plm->GetPLMRenderingStyle(0), 7);

  Focus(b);
  EXPECT_EQ(focusChanges, 2);
  EXPECT_EQ(plm->GetPLMRenderingStyle(0), 0);  // it left focus
  ExpectShowing(b);

  E().ClearFocusRep();
  EXPECT_EQ(Main().GetRepList().Size(), repsBefore);
}

TEST_F(FocusHighlight, ClearingAFocusHeldWithoutBagLeavesNothingBehind) {
  Ryx3DPLMBagRep* plm = PLMBag(0);
  RyxFailNextAllocation(RyxAllocKind::CreateRep);
  Focus(plm, 0.0, 7);
  E().ClearFocusRep();
  EXPECT_EQ(E()._focusRep, nullptr);
  EXPECT_EQ(plm->GetPLMRenderingStyle(0), 0);
  EXPECT_EQ(FocusBag(), nullptr);
}

}  // namespace
