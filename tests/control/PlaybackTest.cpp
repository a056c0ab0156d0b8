// A whole tour played in virtual time, from the tour start to ReplayDone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TourFixture.h"

namespace {

// Virtual milliseconds a step of `seconds` lasts: its time is up at the first 34 ms
// tick at or past its duration.
double StepMs(float seconds) {
  int ticks = 0;
  while (static_cast<float>(ticks * 34 / 1000.0) < seconds)
    ++ticks;
  return ticks * 34.0;
}

class Playback : public TourFixture {
 protected:
  // Records the virtual time of every end-of-animation event on the viewer.
  void WatchStepEnds() {
    viewer->GetCallbackManager()->Subscribe(
        RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION(),
        [this](const char*, void*, RyxNotification*, void*, int) {
          stepEnds.push_back(app.NowMs());
        },
        nullptr);
  }
  std::vector<double> stepEnds;
};

TEST_F(Playback, OneOrbitPathPlaysFromStartToReplayDone) {
  Listen();
  WatchStepEnds();
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  RunToEnd();

  // The steps change at 3 s, 9 s, 9.1 s and 12.1 s of step time, each on the tick
  // that finds its time up.
  const float durations[] = {3.0f, 6.0f, 0.1f, 3.0f};
  std::vector<double> expected = {0.0};
  for (float d : durations)
    expected.push_back(expected.back() + StepMs(d));
  EXPECT_EQ(stepEnds, expected);

  const std::vector<Notice> pos = NoticesNamed("PosChanged");
  ASSERT_FALSE(pos.empty());
  // The first report comes at the first frame past 1 % of the tour; positions are
  // truncated to two decimals and only sent when they change.
  EXPECT_EQ(pos.front().ms, 136.0);
  EXPECT_EQ(pos.front().pos, 0.01f);
  for (size_t i = 1; i < pos.size(); ++i) {
    EXPECT_GT(pos[i].pos, pos[i - 1].pos);
    EXPECT_GT(pos[i].ms, pos[i - 1].ms);
    EXPECT_EQ(pos[i].pos, static_cast<float>(std::floor(pos[i].pos * 100.0 + 0.5) / 100.0));
  }
  EXPECT_EQ(pos.back().pos, 1.0f);
  EXPECT_EQ(pos.back().ms, expected.back());

  const std::vector<Notice> done = NoticesNamed("ReplayDone");
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].ms, expected.back());
  EXPECT_EQ(done[0].pos, 1.0f);
  EXPECT_EQ(done[0].focus, -1);
  EXPECT_TRUE(NoticesNamed("FocusChanged").empty());

  // The closing step flew the camera back to where it was at the tour start.
  const Ryx3DViewpoint& camera = viewer->GetMain3DViewpoint();
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(camera.GetOrigin()[k], startCamera.GetOrigin()[k], 1e-4) << k;
    EXPECT_NEAR(camera.GetTarget()[k], startCamera.GetTarget()[k], 1e-4) << k;
    EXPECT_NEAR(camera.GetUpDirection()[k], startCamera.GetUpDirection()[k], 1e-5) << k;
  }
  EXPECT_EQ(camera.GetAngle(), startCamera.GetAngle());
}

struct LastReportCase {
  const char* name;
  int paths;
  int mode;
  float last;
};

const LastReportCase kLastReports[] = {
    {"OrbitOnePath", 1, 1, 1.0f},
    {"OrbitThreePaths", 3, 1, 0.99f},
    {"ViewsOnePath", 1, 0, 0.99f},
};

class LastReport : public Playback, public ::testing::WithParamInterface<LastReportCase> {};

TEST_P(LastReport, TruncatedPositionAtTheEnd) {
  Listen();
  ASSERT_EQ(Start(GetParam().paths, false, false, GetParam().mode), S_OK);
  RunToEnd();
  const std::vector<Notice> pos = NoticesNamed("PosChanged");
  ASSERT_FALSE(pos.empty());
  EXPECT_EQ(pos.back().pos, GetParam().last);
  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Tours, LastReport, ::testing::ValuesIn(kLastReports),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Playback, ThreePathsWithoutHighlightSendNoFocusChanged) {
  Listen();
  ASSERT_EQ(Start(3, false, false, 1), S_OK);
  RunToEnd();
  EXPECT_TRUE(NoticesNamed("FocusChanged").empty());
  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 1u);
}

TEST_F(Playback, OneTickPendingThroughoutAndNoneAfterTheEnd) {
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  while (Probe::viewer(*controller) != nullptr) {
    ASSERT_EQ(app.PendingTimeOutCount(controller), 1) << app.NowMs();
    app.RunFor(34);
  }
  // The tick that ended the tour armed one more, which stops at its first check.
  app.RunFor(1000);
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
}

TEST_F(Playback, LoopRestartsAtZeroWithoutNotification) {
  Listen();
  ASSERT_EQ(Start(1, true, false, 1), S_OK);
  const double firstEnd = StepMs(3.0f) * 2 + StepMs(6.0f) + StepMs(0.1f);
  app.RunUntil(firstEnd);
  EXPECT_EQ(Probe::currentStep(*controller), 0);
  EXPECT_EQ(Probe::currentPos(*controller), 0.0f);
  const std::vector<Notice> before = NoticesNamed("PosChanged");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.back().pos, 1.0f);
  app.RunUntil(firstEnd + 136);
  const std::vector<Notice> after = NoticesNamed("PosChanged");
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after.back().pos, 0.01f);
  EXPECT_TRUE(NoticesNamed("ReplayDone").empty());
  // A second lap, still one tick chain.
  for (int i = 0; i < 400; ++i) {
    ASSERT_EQ(app.PendingTimeOutCount(controller), 1);
    app.RunFor(34);
  }
}

TEST_F(Playback, EndGivesBackEverythingTheTourTook) {
  AddParts(3);
  const RyxLiveCounts before = RyxGetLiveCounts();
  ASSERT_EQ(controller->Play(&paths, viewer.get(), 0, 0, RyxOrvPlayController::Orbit), S_OK);
  app.RunFor(5000);
  ASSERT_EQ(controller->Pause(), S_OK);
  ASSERT_EQ(controller->End(), S_OK);
  app.RunFor(1000);
  RyxLiveCounts after = RyxGetLiveCounts();
  EXPECT_EQ(after.paths, before.paths - 3);  // the controller deleted the tour's paths
  after.paths = before.paths;
  EXPECT_EQ(after, before);
}

}  // namespace
