// Highlighted tours played in virtual time through the public operations: when the
// focus changes, and that the scene is given back whole when a tour ends or is
// replaced by a new one.
#include <gtest/gtest.h>

#include <vector>

#include "SceneLook.h"
#include "TourFixture.h"

namespace {

class EmphasisTour : public TourFixture {
 protected:
  // A top-level PLM bag `group` that forces its material, holding `n` displayed parts
  // (the first a PLM bag with a style of its own), and a top-level `backdrop` bag
  // without material whose child forces its own. One path {group, part} per part.
  void BuildScene(int n) {
    group = Keep(Ryx3DPLMBagRep::CreateRep());
    group->SetPLMRenderingStyle(0, 6);
    group->SetPLMRenderingStyle(1, 8);
    group->SetInheritanceField(0x80800000u | 0x2A);
    RyxGraphicAttributeSet set;
    set.b = 3;
    set.alpha = 90;
    group->SetGraphicAttributeSet(set);
    GiveMaterial(group, 2);
    viewer->GetMain3DViewpoint().AddRep(group);
    for (int i = 0; i < n; ++i) {
      Ryx3DRep* part;
      if (i == 0) {
        Ryx3DPLMBagRep* plm = Ryx3DPLMBagRep::CreateRep();
        plm->SetPLMRenderingStyle(0, 9);
        part = plm;
      } else {
        part = Ryx3DRep::CreateRep();
      }
      part->SetModelIdentificator(
          new RyxModelIdentificator(new RyxModelObject({"RyxIPLMProducts"})));
      part->SetBoundingElement(
          Ryx3DBoundingSphere(RyxMathPointf(static_cast<float>(4 * i), 0, 0), 1.0f, 5));
      group->AddChild(Keep(part));
      shown.push_back(part);
      paths.Append(new RyxRepPath({group, part}));
    }
    backdrop = Keep(Ryx3DBagRep::CreateRep());
    Ryx3DBagRep* forcing = Keep(Ryx3DBagRep::CreateRep());
    GiveMaterial(forcing, 2);
    backdrop->AddChild(forcing);
    viewer->GetMain3DViewpoint().AddRep(backdrop);
    for (Ryx3DRep* rep : parts)
      before.push_back(LookOf(rep));
    topLevelBefore = TopLevel();
    countsAtStart = RyxGetLiveCounts();
  }

  long Play(list<RyxRepPath>& tourPaths, bool loop, bool highlight, int mode) {
    return controller->Play(&tourPaths, viewer.get(), loop ? 1 : 0, highlight ? 1 : 0,
                            static_cast<RyxOrvPlayController::NavigationMode>(mode));
  }

  // The scene is as BuildScene left it: every rep's look, the top-level reps, and the
  // host's live reps, weak references and materials. A running tour holds the weak
  // references of its `heldLeaves` leaves.
  void ExpectSceneAsBuilt(const char* when, long heldLeaves = 0) {
    SCOPED_TRACE(when);
    for (size_t i = 0; i < parts.size(); ++i)
      ExpectSameLook(LookOf(parts[i]), before[i], "rep");
    EXPECT_EQ(TopLevel(), topLevelBefore);
    const RyxLiveCounts now = RyxGetLiveCounts();
    EXPECT_EQ(now.reps, countsAtStart.reps);
    EXPECT_EQ(now.weakRefs, countsAtStart.weakRefs + heldLeaves);
    EXPECT_EQ(now.materials, countsAtStart.materials);
  }

  std::vector<Ryx3DRep*> TopLevel() const {
    const list<Ryx3DRep>& reps = viewer->GetMain3DViewpoint().GetRepList();
    std::vector<Ryx3DRep*> out;
    for (int i = 0; i < reps.Size(); ++i)
      out.push_back(reps[i]);
    return out;
  }

  std::vector<int> FocusSteps() const {
    std::vector<int> steps;
    for (const Notice& n : NoticesNamed("FocusChanged"))
      steps.push_back(n.step);
    return steps;
  }

  template <class R>
  R* Keep(R* rep) {
    parts.push_back(rep);
    return rep;
  }
  static void GiveMaterial(RyxRep* rep, int mode) {
    RyxGraphicMaterial* material = new RyxGraphicMaterial();
    rep->SetMaterial(material);
    rep->SetMaterialMode(mode);
    material->Destroy();  // the scene's builder is done with it
  }

  Ryx3DPLMBagRep* group = nullptr;
  Ryx3DBagRep* backdrop = nullptr;
  std::vector<Ryx3DRep*> shown;  // the displayed parts, in path order
  std::vector<Look> before;      // per rep of `parts`
  std::vector<Ryx3DRep*> topLevelBefore;
  RyxLiveCounts countsAtStart;
};

struct ModeCase {
  const char* name;
  int mode;
  int stepsPerPath;
};
const ModeCase kModeCases[] = {{"OrbitTour", 1, 3}, {"StandardViewsTour", 0, 14}};

class EveryTour : public EmphasisTour, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(EveryTour, OneFocusChangedPerPathAndTheSceneRestoredAfterEnd) {
  BuildScene(3);
  Listen();
  ASSERT_EQ(Play(paths, false, true, GetParam().mode), S_OK);
  app.RunFor(1000);
  // During the tour: ghosted, forcing switched off, the PLM leaf in focus in its own
  // style, the focus bag shown beside the scene.
  EXPECT_EQ(LookOf(group).attributes.a, 1);
  EXPECT_EQ(LookOf(group).materialMode, 1);
  EXPECT_EQ(LookOf(group).style0, 0);
  EXPECT_EQ(LookOf(group).style1, 8);
  EXPECT_EQ(LookOf(shown[0]).style0, 9);
  EXPECT_EQ(TopLevel().size(), topLevelBefore.size() + 1);

  RunToEnd();

  const int k = GetParam().stepsPerPath;
  EXPECT_EQ(FocusSteps(), (std::vector<int>{0, k, 2 * k}));
  ExpectSceneAsBuilt("after the tour");
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryTour, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmphasisTour, TourWithoutHighlightLeavesTheSceneAlone) {
  BuildScene(2);
  Listen();
  ASSERT_EQ(Play(paths, false, false, 1), S_OK);
  app.RunFor(4000);
  ExpectSceneAsBuilt("during the tour", static_cast<long>(shown.size()));
  RunToEnd();
  EXPECT_TRUE(NoticesNamed("FocusChanged").empty());
}

TEST_F(EmphasisTour, ConsecutivePathsWithTheSameLeafSendNoFocusChangedBetweenThem) {
  BuildScene(2);
  for (int i = 0; i < paths.Size(); ++i)
    delete paths[i];  // this tour has paths of its own
  paths.RemoveAll();
  list<RyxRepPath> tour;
  tour.Append(new RyxRepPath({group, shown[0]}));
  tour.Append(new RyxRepPath({shown[0]}));  // another path to the same leaf
  tour.Append(new RyxRepPath({group, shown[1]}));
  Listen();
  ASSERT_EQ(Play(tour, false, true, 1), S_OK);
  RunToEnd();
  EXPECT_EQ(FocusSteps(), (std::vector<int>{0, 6}));
  ExpectSceneAsBuilt("after the tour");
  tour.RemoveAll();  // the controller deleted the paths
}

TEST_F(EmphasisTour, ResumingOrSeekingWithinAPathSendsNoFocusChanged) {
  BuildScene(2);
  Listen();
  ASSERT_EQ(Play(paths, false, true, 1), S_OK);
  app.RunFor(1000);
  ASSERT_EQ(FocusSteps().size(), 1u);

  ASSERT_EQ(controller->Pause(), S_OK);
  app.RunFor(500);
  ASSERT_EQ(controller->Play(), S_OK);
  app.RunFor(500);
  float orbitOfPathZero = Probe::steps(*controller)[0].endPos + 0.01f;
  ASSERT_EQ(controller->SetPos(orbitOfPathZero), S_OK);
  int focus = 0;
  ASSERT_EQ(controller->SetFocus(focus), S_OK);
  app.RunFor(500);
  EXPECT_EQ(FocusSteps().size(), 1u);

  focus = 1;
  ASSERT_EQ(controller->SetFocus(focus), S_OK);
  EXPECT_EQ(FocusSteps(), (std::vector<int>{0, 4}));
  ASSERT_EQ(controller->End(), S_OK);
  ExpectSceneAsBuilt("after End");
}

// A looping tour starts over at its first path: the focus moves there from the last
// path's leaf, announced once; with one path the leaf stays and nothing is sent.
struct LoopCase {
  const char* name;
  int paths;
  std::vector<int> focusSteps;  // over the first lap and the start of the second
};
const LoopCase kLoopCases[] = {{"TwoPaths", 2, {0, 3, 0}}, {"OnePath", 1, {0}}};

class LoopingTour : public EmphasisTour, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(LoopingTour, RestartAnnouncesTheMoveBackToTheFirstLeaf) {
  BuildScene(GetParam().paths);
  Listen();
  ASSERT_EQ(Play(paths, true, true, 1), S_OK);
  const double lapMs = (GetParam().paths * 9.1 + 3.0) * 1000.0;
  app.RunFor(lapMs + 1000.0);
  EXPECT_EQ(FocusSteps(), GetParam().focusSteps);
  EXPECT_TRUE(NoticesNamed("ReplayDone").empty());
  EXPECT_EQ(LookOf(shown[0]).style0, 9);  // back in focus
  ASSERT_EQ(controller->End(), S_OK);
  ExpectSceneAsBuilt("after End");
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopingTour, ::testing::ValuesIn(kLoopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EmphasisTour, HighlightedTourReplacedByANewTourStartLosesNothing) {
  BuildScene(2);
  Listen();
  ASSERT_EQ(Play(paths, false, true, 1), S_OK);
  app.RunFor(4000);  // the PLM leaf in focus, in its own style
  ASSERT_EQ(LookOf(shown[0]).style0, 9);

  list<RyxRepPath> next;
  next.Append(new RyxRepPath({group, shown[1]}));
  ASSERT_EQ(Play(next, false, false, 1), S_OK);
  ExpectSceneAsBuilt("right after the new tour start", 1);
  EXPECT_TRUE(NoticesNamed("ReplayDone").empty());

  RunToEnd();
  ExpectSceneAsBuilt("after the new tour");
  next.RemoveAll();
}

}  // namespace
