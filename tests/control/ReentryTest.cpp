// Listeners that re-enter the controller in ways a host allows: pausing and seeking
// from a notification, running the event loop inside one (as a modal dialog does),
// starting the next tour while the viewer is being destroyed; and a viewer that
// cannot announce the end of a step.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "TourFixture.h"

namespace {

class Reentry : public TourFixture {
 protected:
  // Checks at every redraw that the camera written into the main viewpoint is finite.
  void WatchCameras(RyxVizViewer& v) {
    v.SetRedrawObserver([this](const RyxVizViewer& seen) {
      const Ryx3DViewpoint& camera = seen.GetMain3DViewpoint();
      const RyxMathPointf o = camera.GetOrigin();
      const RyxMathPointf t = camera.GetTarget();
      for (float c : {o.x, o.y, o.z, t.x, t.y, t.z})
        if (!std::isfinite(c)) ++nonFiniteFrames;
    });
  }
  int nonFiniteFrames = 0;
};

TEST_F(Reentry, PauseThenSeekFromAListenerStopsTheTickAndPlayResumesAtTheSeek) {
  for (const char* from : {"PosChanged", "FocusChanged"}) {
    SCOPED_TRACE(from);
    notices.clear();
    Listen();
    bool done = false;
    float sought = -1;
    onNotice = [&](const Notice& n) {
      if (done || n.name != from || (n.name == "PosChanged" && n.pos < 0.05f)) return;
      done = true;
      ASSERT_EQ(controller->Pause(), S_OK);
      ASSERT_EQ(controller->SetPos(0.5f), S_OK);
      sought = Probe::stepElapsed(*controller);
    };
    ASSERT_EQ(Start(3, false, true, 1), S_OK);
    app.RunFor(3000);
    ASSERT_TRUE(done);
    const int redraws = viewer->GetRedrawCount();
    const int step = Probe::currentStep(*controller);
    EXPECT_EQ(step, Probe::FindStepByPos(*controller, 0.5f));
    EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
    app.RunFor(2000);
    EXPECT_EQ(viewer->GetRedrawCount(), redraws);  // nothing ticks, nothing redraws

    ASSERT_EQ(controller->Play(), S_OK);
    EXPECT_EQ(Probe::currentStep(*controller), step);
    EXPECT_EQ(Probe::stepElapsed(*controller), sought);
    app.RunFor(100);
    EXPECT_GT(viewer->GetRedrawCount(), redraws + 1);
    ASSERT_EQ(controller->End(), S_OK);
    Unlisten();
    paths.RemoveAll();  // the controller deleted them
  }
}

TEST_F(Reentry, ListenersThatRunTheEventLoopNeverDrawAFrameOfAStepNotStarted) {
  WatchCameras(*viewer);
  Listen();
  int nested = 0;
  onNotice = [&](const Notice& n) {
    // One nested loop of half a second in the first FocusChanged of each path, and
    // one in a PosChanged; never nested twice.
    if (nested > 0 || n.name == "ReplayDone") return;
    if (n.name == "PosChanged" && n.pos != 0.2f) return;
    ++nested;
    app.RunFor(500);
    --nested;
  };
  ASSERT_EQ(Start(2, false, true, 1), S_OK);
  RunToEnd();
  EXPECT_EQ(nonFiniteFrames, 0);
  ASSERT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  // Step 0 plays its full 3 s after the nested loop of its start, not ending at once:
  // path 1 comes into focus 9.1 s of tour time after path 0, later by the loops.
  const std::vector<Notice> focus = NoticesNamed("FocusChanged");
  ASSERT_EQ(focus.size(), 2u);
  EXPECT_GE(focus[1].ms - focus[0].ms, 9100.0);
  // Positions never go back within the tour.
  float last = 0;
  for (const Notice& n : NoticesNamed("PosChanged")) {
    EXPECT_GE(n.pos, last);
    last = n.pos;
  }
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
}

TEST_F(Reentry, RedrawObserverThatRunsTheEventLoopLeavesThePositionsInOrder) {
  // A redraw while a tick is pending (the first frame of the tour, the frame of a seek)
  // runs the loop for a second, whose frames move the tour on by a few hundredths before
  // the outer frame reports its position.
  int loops = 0;
  bool nested = false;
  viewer->SetRedrawObserver([&](const RyxVizViewer&) {
    if (nested || app.IsTimeOutPending(34, controller) == 0) return;
    nested = true;
    ++loops;
    app.RunFor(1000);
    nested = false;
  });
  Listen();
  ASSERT_EQ(Start(2, false, false, 1), S_OK);
  app.RunFor(2000);
  ASSERT_EQ(controller->SetPos(0.6f), S_OK);
  RunToEnd();
  EXPECT_EQ(loops, 2);
  viewer->SetRedrawObserver(nullptr);
  ASSERT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  const std::vector<Notice> positions = NoticesNamed("PosChanged");
  ASSERT_GT(positions.size(), 20u);
  float last = 0;
  for (const Notice& n : positions) {
    EXPECT_GT(n.pos, last) << "at " << n.ms << " ms";
    last = n.pos;
  }
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
}

TEST_F(Reentry, TourStartedWhileTheViewerIsDestroyedPlaysOnAnotherViewerAndEndsClean) {
  auto second = std::make_unique<RyxVizViewer>(640.0f, 480.0f);
  Ryx3DRep* shownThere = MakePart(0, 0, 0);
  second->GetMain3DViewpoint().AddRep(shownThere);
  list<RyxRepPath> next;
  RyxVizViewer* const first = viewer.get();  // unique_ptr::reset clears it before the delete
  Listen();
  int replayDone = 0;
  long sameViewer = S_OK;
  onNotice = [&](const Notice& n) {
    if (n.name != "ReplayDone" || ++replayDone != 1) return;
    // A tour on the viewer going away is refused, its paths left to the caller; one
    // on another viewer starts.
    list<RyxRepPath> doomed;
    doomed.Append(new RyxRepPath({parts[0]}));
    sameViewer = controller->Play(&doomed, first, 0, 0, RyxOrvPlayController::Orbit);
    delete doomed[0];
    doomed.RemoveAll();
    next.Append(new RyxRepPath({shownThere}));
    ASSERT_EQ(controller->Play(&next, second.get(), 0, 1, RyxOrvPlayController::Orbit), S_OK);
  };
  ASSERT_EQ(Start(1, false, true, 1), S_OK);
  app.RunFor(1000);
  viewer.reset();
  EXPECT_EQ(sameViewer, E_FAIL);
  EXPECT_EQ(Probe::viewer(*controller), second.get());
  EXPECT_EQ(Probe::subscribedViewer(*controller), second.get());

  // The second tour plays to its end and gives its scene back.
  app.RunUntilIdle(3600e3, [&] { return replayDone == 2; });
  EXPECT_EQ(replayDone, 2);
  EXPECT_EQ(shownThere->GetMaterial(), nullptr);
  EXPECT_EQ(Probe::viewerDestroyedCb(*controller), 0);

  // A third tour, on the second viewer, destroyed too; then a fourth start is clean.
  list<RyxRepPath> third;
  third.Append(new RyxRepPath({shownThere}));
  ASSERT_EQ(controller->Play(&third, second.get(), 0, 1, RyxOrvPlayController::Orbit), S_OK);
  app.RunFor(1000);
  second.reset();
  EXPECT_EQ(Probe::subscribedViewer(*controller), nullptr);
  EXPECT_EQ(Probe::viewerDestroyedCb(*controller), 0);
  viewer = std::make_unique<RyxVizViewer>(800.0f, 600.0f);
  paths.RemoveAll();  // the first tour's, deleted with it
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  app.RunUntilIdle(3600e3, [&] { return replayDone == 4; });
  EXPECT_EQ(replayDone, 4);
  next.RemoveAll();
  third.RemoveAll();
}

// Destructions nest: the first viewer's ReplayDone starts a tour on a second viewer,
// whose first FocusChanged destroys that viewer in turn. While both are going, no tour
// may start on either: a tour kept on the first would hold it once it is freed.
TEST_F(Reentry, NestedViewerDestructionsRefuseToursOnEveryViewerGoing) {
  auto second = std::make_unique<RyxVizViewer>(640.0f, 480.0f);
  Ryx3DRep* shownThere = MakePart(0, 0, 0);
  second->GetMain3DViewpoint().AddRep(shownThere);
  RyxVizViewer* const first = viewer.get();
  RyxVizViewer* const secondViewer = second.get();
  list<RyxRepPath> onSecond;
  Listen();
  int replayDone = 0;
  bool secondStarted = false;
  long onFirstWhileBothGo = S_OK, onSecondWhileBothGo = S_OK;
  auto tryTour = [&](RyxVizViewer* v) {
    list<RyxRepPath> doomed;
    doomed.Append(new RyxRepPath({parts[0]}));
    const long r = controller->Play(&doomed, v, 0, 0, RyxOrvPlayController::Orbit);
    if (r != S_OK) delete doomed[0];  // a refused list stays the caller's
    doomed.RemoveAll();
    return r;
  };
  onNotice = [&](const Notice& n) {
    if (n.name == "ReplayDone" && ++replayDone == 1) {
      onSecond.Append(new RyxRepPath({shownThere}));
      secondStarted = true;
      EXPECT_EQ(controller->Play(&onSecond, secondViewer, 0, 1, RyxOrvPlayController::Orbit),
                S_OK);
    } else if (n.name == "ReplayDone" && replayDone == 2) {
      onFirstWhileBothGo = tryTour(first);
      onSecondWhileBothGo = tryTour(secondViewer);
    } else if (n.name == "FocusChanged" && secondStarted && second != nullptr) {
      second.reset();
    }
  };
  ASSERT_EQ(Start(1, false, true, 1), S_OK);
  app.RunFor(1000);
  viewer.reset();
  EXPECT_EQ(replayDone, 2);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(onFirstWhileBothGo, E_FAIL);
  EXPECT_EQ(onSecondWhileBothGo, E_FAIL);
  EXPECT_EQ(Probe::viewer(*controller), nullptr);
  EXPECT_EQ(Probe::subscribedViewer(*controller), nullptr);
  EXPECT_EQ(Probe::viewerDestroyedCb(*controller), 0);
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
  onSecond.RemoveAll();  // deleted with the second tour
  paths.RemoveAll();     // the first tour's, deleted with it
}

TEST_F(Reentry, ViewerThatCannotAnnounceTheStepEndRestsOnTheFinalFrame) {
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  app.RunFor(1000);
  viewer->DetachCallbackManager();
  app.RunFor(5000);  // past the end of step 0
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
  const int redraws = viewer->GetRedrawCount();
  app.RunFor(5000);
  EXPECT_EQ(viewer->GetRedrawCount(), redraws);
  EXPECT_EQ(controller->End(), S_OK);
}

}  // namespace
