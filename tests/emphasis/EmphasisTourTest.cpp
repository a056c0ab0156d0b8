// Highlighted tours played in virtual time through the public operations: when the
// focus changes, and that the scene is given back whole when a tour ends or is
// replaced by a new one.
#include <gtest/gtest.h>

#include <vector>

#include "EmphasisTourScene.h"

namespace {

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
