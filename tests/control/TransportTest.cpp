// The transport operations in each state of a tour: no tour, playing, paused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TourFixture.h"

namespace {

// Reads the controller's state from outside, so that a test can compare it before and after an
// operation. Focus goes through the public call, the step and the clock through Probe and the
// application's pending timeouts.
class Transport : public TourFixture {
 protected:
  // -1 stands for a refused GetFocus; the value in f is then not used.
  int Focus() {
    int f = -1;
    return controller->GetFocus(f) == S_OK ? f : -1;
  }
  int Step() { return Probe::currentStep(*controller); }
  // Both halves are needed: the controller must be subscribed to the end of the viewer's animation
  // and have its 34 ms tick pending. Pause has to take back both.
  bool Playing() {
    return Probe::animationEndCb(*controller) != 0 && app.IsTimeOutPending(34, controller);
  }
};

TEST_F(Transport, EveryOperationRefusesWithoutATour) {
  float pos = 0;
  // A value no refused call should touch: it must still be 3 after GetFocus fails.
  int focus = 3;
  EXPECT_EQ(controller->GetPos(pos), E_FAIL);
  EXPECT_EQ(controller->Play(), E_FAIL);
  EXPECT_EQ(controller->Pause(), E_FAIL);
  EXPECT_EQ(controller->SetPos(0.0f), E_FAIL);
  EXPECT_EQ(controller->SetFocus(focus), E_FAIL);
  EXPECT_EQ(controller->GetFocus(focus), E_FAIL);
  EXPECT_EQ(focus, 3);
  EXPECT_EQ(controller->Next(), E_FAIL);
  EXPECT_EQ(controller->Prev(), E_FAIL);
  EXPECT_EQ(controller->End(), E_FAIL);
}

TEST_F(Transport, TourStartRefusals) {
  AddParts(1);
  EXPECT_EQ(controller->Play(nullptr, viewer.get(), 0, 0, RyxOrvPlayController::Orbit), E_FAIL);
  EXPECT_EQ(controller->Play(&paths, nullptr, 0, 0, RyxOrvPlayController::Orbit), E_FAIL);
  // A list that isn't empty but holds only a null path is refused like a missing list.
  list<RyxRepPath> nulls;
  nulls.Append(nullptr);
  EXPECT_EQ(controller->Play(&nulls, viewer.get(), 0, 0, RyxOrvPlayController::Orbit), E_FAIL);
  // A refusal must leave no trace: no steps, no viewer kept and no subscription that would call
  // back later.
  EXPECT_EQ(Probe::stepCount(*controller), 0);
  EXPECT_EQ(Probe::viewer(*controller), nullptr);
  EXPECT_EQ(RyxGetLiveCounts().subscriptions, 0);
  // A refused list stays the caller's.
  EXPECT_EQ(RyxGetLiveCounts().paths, 1);
  // The test still owns the path, so it deletes it, then empties the list so that no dangling
  // pointer stays in it.
  delete paths[0];
  paths.RemoveAll();
}

TEST_F(Transport, EndTwiceSendsOneReplayDoneAndKeepsTheLastPosition) {
  Listen();
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  app.RunFor(2000);
  float last = 0;
  ASSERT_EQ(controller->GetPos(last), S_OK);
  EXPECT_EQ(controller->End(), S_OK);
  EXPECT_EQ(controller->End(), E_FAIL);
  // End also drops what Play would resume, so a new tour needs the Play that takes a list and a
  // viewer.
  EXPECT_EQ(controller->Play(), E_FAIL);
  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  float pos = -1;
  // Unlike before the first tour, GetPos succeeds after End and still gives the last position,
  // while GetFocus is refused.
  EXPECT_EQ(controller->GetPos(pos), S_OK);
  EXPECT_EQ(pos, last);
  EXPECT_EQ(Focus(), -1);
  app.RunFor(1000);
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
}

TEST_F(Transport, PauseThenPlayResumesFromLastFrame) {
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  // Step 0 lasts 3 seconds and step 1 lasts 6, so 4 seconds is one second into step 1.
  app.RunFor(4000);  // in the orbit
  ASSERT_EQ(Step(), 1);
  const float elapsed = Probe::stepElapsed(*controller);
  // A copy, not a reference, because the test moves the viewer's own viewpoint below and needs the
  // old origin to compare with.
  const Ryx3DViewpoint shown = viewer->GetMain3DViewpoint();
  ASSERT_EQ(controller->Pause(), S_OK);
  EXPECT_FALSE(Playing());
  EXPECT_EQ(Probe::timerId(*controller), -1);
  app.RunFor(3000);  // nothing moves while paused
  EXPECT_EQ(Probe::stepElapsed(*controller), elapsed);
  // Someone moves the camera meanwhile; resuming puts it back on the frame shown.
  viewer->GetMain3DViewpoint().SetOrigin(RyxMathPointf(100, 100, 100));
  ASSERT_EQ(controller->Play(), S_OK);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Probe::stepElapsed(*controller), elapsed);
  // Resuming uses up the snapshot. If it stayed, a later Play would resume again instead of
  // skipping to the next step.
  EXPECT_EQ(Probe::pausedView(*controller), nullptr);
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(viewer->GetMain3DViewpoint().GetOrigin()[k], shown.GetOrigin()[k]);
  app.RunFor(34);
  EXPECT_GT(Probe::stepElapsed(*controller), elapsed);
}

TEST_F(Transport, PauseWhilePausedReplacesTheSnapshot) {
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  app.RunFor(1000);
  ASSERT_EQ(controller->Pause(), S_OK);
  viewer->GetMain3DViewpoint().SetOrigin(RyxMathPointf(5, 6, 7));
  ASSERT_EQ(controller->Pause(), S_OK);
  // The origin set between the two pauses shows that the second one took a new snapshot; the
  // single live copy shows that the first was released.
  EXPECT_EQ(Probe::pausedView(*controller)->GetOrigin().x, 5.0f);
  EXPECT_EQ(RyxGetLiveCounts().viewpointCopies, 1);
}

// With no snapshot to resume from, Play moves on to the next step from its beginning. Exactly one
// timeout may be pending afterwards, or two clocks would drive the same tour.
TEST_F(Transport, PlayWhilePlayingSkipsToTheNextStep) {
  ASSERT_EQ(Start(2, false, false, 1), S_OK);
  app.RunFor(1000);
  ASSERT_EQ(Step(), 0);
  ASSERT_EQ(controller->Play(), S_OK);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Probe::stepElapsed(*controller), 0.0f);
  EXPECT_EQ(app.PendingTimeOutCount(controller), 1);
}

TEST_F(Transport, SetPosStoresThePositionAndTheFirstFrameReportsItTruncated) {
  Listen();
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  app.RunFor(500);
  // Drops the notices of the first 500 ms, so that the one counted below comes from the seek.
  notices.clear();
  ASSERT_EQ(controller->SetPos(0.505f), S_OK);
  ASSERT_EQ(NoticesNamed("PosChanged").size(), 1u);
  // Positions are reported cut down to hundredths, so 0.505 reads as 0.5 both in the notice and in
  // GetPos.
  EXPECT_EQ(NoticesNamed("PosChanged")[0].pos, 0.5f);
  float pos = 0;
  ASSERT_EQ(controller->GetPos(pos), S_OK);
  EXPECT_EQ(pos, 0.5f);
  EXPECT_EQ(Step(), 1);
  // Playing on from there.
  EXPECT_TRUE(Playing());
  app.RunFor(340);
  // The elapsed time keeps the full position: step 1 starts at 0.2479339, so 0.505 is about 3.11
  // seconds into it. Playing on must go past that.
  EXPECT_GT(Probe::stepElapsed(*controller), (0.505f - 0.2479339f) * 12.1000004f);
}

TEST_F(Transport, SetPosWhilePausedStaysPausedOnTheNewPosition) {
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  app.RunFor(500);
  ASSERT_EQ(controller->Pause(), S_OK);
  ASSERT_EQ(controller->SetPos(0.75f), S_OK);
  // 0.75 lies between 0.7438017 and 0.7520661, the ends of steps 1 and 2. Step 2 lasts only 0.1
  // seconds, so still being in it after a full second proves that the clock stands still.
  EXPECT_EQ(Step(), 2);
  EXPECT_FALSE(Playing());
  app.RunFor(1000);
  EXPECT_EQ(Step(), 2);
  ASSERT_EQ(controller->Play(), S_OK);
  // The seek left a snapshot, so Play resumes step 2 instead of skipping to step 3.
  EXPECT_EQ(Step(), 2);
  EXPECT_TRUE(Playing());
}

// Without a main application Pause cannot cancel the pending tick. Once the application
// is back and a seek has started a new clock, that tick comes: the paused tour must
// stay on the sought frame, send nothing, and resume from there.
TEST_F(Transport, PauseWithoutMainApplicationThenSeekNeverMovesThePausedCamera) {
  Listen();
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  app.RunFor(500);
  // Taken away only around Pause, so that the tick scheduled before it stays pending in app.
  RyxApplication::SetMainApplication(nullptr);
  ASSERT_EQ(controller->Pause(), S_OK);
  RyxApplication::SetMainApplication(&app);
  ASSERT_EQ(controller->SetPos(0.5099f), S_OK);  // 0.01 further is 121 ms away
  const Ryx3DViewpoint shown = viewer->GetMain3DViewpoint();
  const float elapsed = Probe::stepElapsed(*controller);
  const int redraws = viewer->GetRedrawCount();
  // Cleared after the seek, whose own notice is legitimate; from here to Play none may come.
  notices.clear();

  // Long enough for the leftover tick to arrive, and for a running tour to pass many hundredths.
  app.RunFor(3000);
  EXPECT_TRUE(NoticesNamed("PosChanged").empty());
  EXPECT_EQ(viewer->GetRedrawCount(), redraws);
  EXPECT_EQ(Probe::stepElapsed(*controller), elapsed);
  const Ryx3DViewpoint& now = viewer->GetMain3DViewpoint();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(now.GetOrigin()[k], shown.GetOrigin()[k]) << k;
    EXPECT_EQ(now.GetTarget()[k], shown.GetTarget()[k]) << k;
    EXPECT_EQ(now.GetSightDirection()[k], shown.GetSightDirection()[k]) << k;
    EXPECT_EQ(now.GetUpDirection()[k], shown.GetUpDirection()[k]) << k;
  }
  // The leftover tick must not schedule another, or the paused tour would keep a clock running.
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);

  ASSERT_EQ(controller->Play(), S_OK);
  EXPECT_EQ(Probe::stepElapsed(*controller), elapsed);
  app.RunFor(340);
  EXPECT_GT(Probe::stepElapsed(*controller), elapsed);
  EXPECT_EQ(Step(), 1);
}

// A seek leaves a snapshot even while the tour plays, so a Play right after it resumes at the
// sought time. Without the snapshot it would skip to step 2.
TEST_F(Transport, PlayAfterSetPosWhilePlayingGoesOnFromTheSoughtTime) {
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  app.RunFor(500);
  ASSERT_EQ(controller->SetPos(0.5f), S_OK);
  ASSERT_NE(Probe::pausedView(*controller), nullptr);
  const float elapsed = Probe::stepElapsed(*controller);
  ASSERT_EQ(controller->Play(), S_OK);
  EXPECT_EQ(Step(), 1);
  EXPECT_EQ(Probe::stepElapsed(*controller), elapsed);
  EXPECT_EQ(Probe::pausedView(*controller), nullptr);
  EXPECT_TRUE(Playing());
}

TEST_F(Transport, ViewerDestroyedWhilePausedEndsTheTour) {
  Listen();
  ASSERT_EQ(Start(1, false, false, 0), S_OK);
  app.RunFor(1500);
  ASSERT_EQ(controller->Pause(), S_OK);
  // Destroying the viewer ends the tour from inside its destructor. The snapshot must go too, or
  // the Play below would find something to resume.
  viewer.reset();
  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  EXPECT_EQ(Probe::pausedView(*controller), nullptr);
  EXPECT_EQ(controller->Play(), E_FAIL);
}

TEST_F(Transport, SetPosRefusalsChangeNothing) {
  ASSERT_EQ(Start(3, false, false, 1), S_OK);  // last end position 0.99999988
  app.RunFor(700);
  const int step = Step();
  float before = 0;
  controller->GetPos(before);
  // Comparing all live counts shows that a refused seek leaves no viewpoint copy or other counted
  // object behind.
  const RyxLiveCounts counts = RyxGetLiveCounts();
  for (float bad :
       {1.0f, 0.99999988f, 2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    // 0.99999988 is the end of the last step itself. Since a step excludes its end position, it is
    // refused just like 1.0 and 2.0.
    EXPECT_EQ(controller->SetPos(bad), E_FAIL) << bad;
    EXPECT_EQ(Step(), step);
    float pos = 0;
    controller->GetPos(pos);
    EXPECT_EQ(pos, before);
    EXPECT_EQ(Probe::pausedView(*controller), nullptr);
    EXPECT_EQ(RyxGetLiveCounts(), counts);
  }
}

TEST_F(Transport, NegativeSetPosSeeksToTheStartOfStepZero) {
  ASSERT_EQ(Start(3, false, false, 1), S_OK);
  for (float negative : {-0.001f, -0.0f, -1.0f, -std::numeric_limits<float>::infinity()}) {
    // Each round starts in step 0, right after the tour's start or the previous seek, and 4
    // seconds takes it past that step's 3 seconds. Otherwise landing in step 0 would prove
    // nothing.
    app.RunFor(4000);
    ASSERT_NE(Step(), 0);
    EXPECT_EQ(controller->SetPos(negative), S_OK) << negative;
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(Probe::stepElapsed(*controller), 0.0f);
    float pos = -1;
    ASSERT_EQ(controller->GetPos(pos), S_OK);
    EXPECT_EQ(pos, 0.0f);
    // EXPECT_EQ treats -0.0f and 0.0f as equal, so the sign needs its own check: seeking to -0.0f
    // must not report a negative zero.
    EXPECT_FALSE(std::signbit(pos));
  }
}

TEST_F(Transport, SetPosWhoseSnapshotCannotBeMadeRefusesAndChangesNothing) {
  ASSERT_EQ(Start(3, false, false, 1), S_OK);
  app.RunFor(700);
  const int step = Step();
  const float elapsed = Probe::stepElapsed(*controller);
  const RyxLiveCounts counts = RyxGetLiveCounts();
  // Makes the seek's viewpoint copy fail. The copy has to be made before the step, the elapsed
  // time or the clock is touched, so that a failure leaves the tour playing as it was.
  RyxFailNextAllocation(RyxAllocKind::ViewpointCopy);
  EXPECT_EQ(controller->SetPos(0.5f), E_FAIL);
  EXPECT_EQ(Step(), step);
  EXPECT_EQ(Probe::stepElapsed(*controller), elapsed);
  EXPECT_EQ(RyxGetLiveCounts(), counts);
  EXPECT_TRUE(Playing());
}

TEST_F(Transport, SetFocusOutOfRangeChangesNothing) {
  ASSERT_EQ(Start(8, false, false, 1), S_OK);
  app.RunFor(100);
  // With eight paths the table has a step of focus 7, yet SetFocus refuses it: it accepts 0 to 6
  // in an orbit tour as well.
  for (int bad : {7, -1}) {
    EXPECT_EQ(controller->SetFocus(bad), E_FAIL);
    EXPECT_EQ(Step(), 0);
  }
  int two = 2;
  ASSERT_EQ(controller->SetFocus(two), S_OK);
  EXPECT_EQ(Step(), 7);  // the orbit of path 2: its approach skipped
}

// One jump from a known focus: the expected result of Next or Prev, and the step the tour is in
// afterwards.
struct FocusJumpCase {
  const char* name;
  int paths;
  int mode;
  bool loop;
  int fromFocus;  // SetFocus first (-1: stay in the closing step)
  bool next;
  long result;
  int stepAfter;  // -1: unchanged
};

// Next and Prev aim one focus up or down within 0 to 6, and loop joins the two ends. From 0, Prev
// aims at 6, which three paths don't have, so it fails even with loop. A jump lands just after the
// approach: focus 3 of an orbit tour is step 3 * 3 + 1 = 10, view 6 is step 2 * 6 + 1 = 13.
const FocusJumpCase kFocusJumps[] = {
    {"OrbitThreeNextFromLastFails", 3, 1, false, 2, true, E_FAIL, -1},
    {"OrbitThreeNextFromLastFailsWithLoop", 3, 1, true, 2, true, E_FAIL, -1},
    {"OrbitThreePrevFromFirstWithLoopTargetsSixAndFails", 3, 1, true, 0, false, E_FAIL, -1},
    {"OrbitNineNextFromSixWrapsWithLoop", 9, 1, true, 6, true, S_OK, 1},
    {"OrbitNineNextFromSixFailsWithoutLoop", 9, 1, false, 6, true, E_FAIL, -1},
    {"OrbitNinePrevFromFourGoesToThree", 9, 1, false, 4, false, S_OK, 10},
    {"ViewsPrevFromZeroWithLoopGoesToSix", 2, 0, true, 0, false, S_OK, 13},
    {"ViewsNextFromSixFailsWithoutLoop", 2, 0, false, 6, true, E_FAIL, -1},
};

class FocusJump : public Transport, public ::testing::WithParamInterface<FocusJumpCase> {};

TEST_P(FocusJump, NextAndPrev) {
  const FocusJumpCase& tc = GetParam();
  ASSERT_EQ(Start(tc.paths, tc.loop, false, tc.mode), S_OK);
  int from = tc.fromFocus;
  ASSERT_EQ(controller->SetFocus(from), S_OK);
  // Read after SetFocus, which has already moved the tour, so that a refused jump is compared with
  // the step it started from.
  const int before = Step();
  EXPECT_EQ(tc.next ? controller->Next() : controller->Prev(), tc.result);
  EXPECT_EQ(Step(), tc.stepAfter < 0 ? before : tc.stepAfter);
}

INSTANTIATE_TEST_SUITE_P(Tours, FocusJump, ::testing::ValuesIn(kFocusJumps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Transport, OrbitTourFocusReachesOnlyTheFirstSevenPaths) {
  ASSERT_EQ(Start(9, true, false, 1), S_OK);
  // The end of step 24, the approach of path 8, belongs to step 25, its orbit. SetPos can reach
  // this path although SetFocus can't.
  ASSERT_EQ(controller->SetPos(Probe::steps(*controller)[24].endPos), S_OK);  // path 8
  EXPECT_EQ(Focus(), 8);
  // Path 7 exists, but as a target it is outside 0 to 6, and loop doesn't help because 7 is not
  // below the range. Next aims at 9, which is above it and wraps.
  EXPECT_EQ(controller->Prev(), E_FAIL);  // target 7
  ASSERT_EQ(controller->Next(), S_OK);    // target 9 wraps to 0 with loop
  EXPECT_EQ(Step(), 1);
}

TEST_F(Transport, ViewsTourJumpsLandInTheFirstPathsGroup) {
  ASSERT_EQ(Start(2, false, false, 0), S_OK);
  // Step 20 is the second path's 14 + 6. Its exact end would already select step 21, so the seek
  // stops slightly before it.
  ASSERT_EQ(controller->SetPos(Probe::steps(*controller)[14 + 6].endPos - 1e-4f), S_OK);
  ASSERT_EQ(Step(), 20);  // second path, the move to view 3
  ASSERT_EQ(Focus(), 3);
  // The focus holds only the view, not the path, so the search for view 4 finds the first path's
  // group: 2 * 4 + 1 = 9 rather than 23.
  ASSERT_EQ(controller->Next(), S_OK);
  EXPECT_EQ(Step(), 9);  // first path, hold on view 4
}

TEST_F(Transport, ClosingStepHasFocusZero) {
  ASSERT_EQ(Start(2, false, false, 0), S_OK);
  // Two paths fill steps 0 to 27, so the end of step 27 is the start of the closing step 28.
  ASSERT_EQ(controller->SetPos(Probe::steps(*controller)[27].endPos), S_OK);
  ASSERT_EQ(Step(), 28);
  EXPECT_EQ(Focus(), 0);
  // From focus 0 without loop, Prev has no target, while Next aims at view 1 and its hold, 2 * 1 +
  // 1 = 3.
  EXPECT_EQ(controller->Prev(), E_FAIL);
  ASSERT_EQ(controller->Next(), S_OK);
  EXPECT_EQ(Step(), 3);  // hold on view 1 of the first path
}

TEST_F(Transport, ViewerDestroyedMidTourSendsReplayDoneOnce) {
  Listen();
  ASSERT_EQ(Start(2, false, false, 1), S_OK);
  app.RunFor(4000);
  viewer.reset();
  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  EXPECT_EQ(Probe::viewer(*controller), nullptr);
  // The tour has already ended with its viewer, so End has nothing to end and must not send a
  // second ReplayDone.
  EXPECT_EQ(controller->End(), E_FAIL);
  app.RunFor(1000);
  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
  // What remains are the subscriptions the fixture keeps in its own list; the controller's are
  // gone.
  EXPECT_EQ(RyxGetLiveCounts().subscriptions, static_cast<long>(subscriptions.size()));
}

// The viewer's destruction ends the tour whatever publisher its event names: a host
// may report its window, or nothing, as the publisher of VIEWER_DESTROYED.
enum class ReportedPublisher { TheViewer, AnotherObject, Null };
// Who the event names as its publisher, and whether the tour is paused when it comes; the outcome
// must be the same in each case.
struct DestroyedViewerCase {
  const char* name;
  ReportedPublisher publisher;
  bool paused;
};
// A controller that compared the publisher with its viewer would pass the first case and fail the
// other three.
const DestroyedViewerCase kDestroyedViewerCases[] = {
    {"TheViewerWhilePlaying", ReportedPublisher::TheViewer, false},
    {"AnotherObjectWhilePlaying", ReportedPublisher::AnotherObject, false},
    {"AnotherObjectWhilePaused", ReportedPublisher::AnotherObject, true},
    {"NullWhilePlaying", ReportedPublisher::Null, false},
};

class ViewerDestroyed : public Transport,
                        public ::testing::WithParamInterface<DestroyedViewerCase> {};

TEST_P(ViewerDestroyed, EndsTheTourAndLeavesNoSubscription) {
  const DestroyedViewerCase& c = GetParam();
  Listen();
  ASSERT_EQ(Start(2, false, true, 1), S_OK);
  app.RunFor(4000);
  if (c.paused) {
    ASSERT_EQ(controller->Pause(), S_OK);
  }
  // Only its address matters: a valid pointer that is not the viewer.
  int other = 0;
  void* reported = c.publisher == ReportedPublisher::TheViewer ? static_cast<void*>(viewer.get())
                   : c.publisher == ReportedPublisher::AnotherObject ? static_cast<void*>(&other)
                                                                     : nullptr;
  // Must come before the reset, because the event is sent while the viewer is being destroyed.
  viewer->GetCallbackManager()->SetPublisher(reported);
  viewer.reset();
  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  EXPECT_EQ(Probe::viewer(*controller), nullptr);
  // The stored callback id and viewer have to be cleared with the subscription, so that no later
  // cleanup uses a destroyed viewer.
  EXPECT_EQ(Probe::viewerDestroyedCb(*controller), 0);
  EXPECT_EQ(Probe::subscribedViewer(*controller), nullptr);
  EXPECT_EQ(Probe::focusBag(*controller), nullptr);
  EXPECT_EQ(controller->End(), E_FAIL);
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
  EXPECT_EQ(RyxGetLiveCounts().subscriptions, static_cast<long>(subscriptions.size()));
  // Compared with the counts taken before the tour, so a weak reference or material kept past its
  // end shows up here.
  EXPECT_EQ(RyxGetLiveCounts().weakRefs, countsBefore.weakRefs);
  EXPECT_EQ(RyxGetLiveCounts().materials, countsBefore.materials);
}

INSTANTIATE_TEST_SUITE_P(Publishers, ViewerDestroyed, ::testing::ValuesIn(kDestroyedViewerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The controller takes the viewer's end of animation event as the end of its step, whoever sends
// it. One second into the 3 second step 0, the event moves the tour to step 1 at once.
TEST_F(Transport, AnotherPartyEndingTheAnimationCutsTheStepShort) {
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  app.RunFor(1000);
  ASSERT_EQ(Step(), 0);
  viewer->GetCallbackManager()->DispatchCallbacks(RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION(),
                                                  nullptr, nullptr);
  EXPECT_EQ(Step(), 1);
}

}  // namespace
