// Listeners that end or replace the tour from inside a notification, tour starts over
// a running tour, and paths handed again.
#include <gtest/gtest.h>

#include "TourFixture.h"

namespace {

// Changes the tour at awkward moments: a listener calls End or Play while the controller is still
// sending the notification, or a second Play arrives while a tour is running. Each test sets its
// reaction in onNotice, lets the application's time run, and then reads the recorded notices, the
// step table and the pending timeouts. A tour that ends sends ReplayDone, while one that is
// replaced does not. The controller deletes the paths it holds, so the lists made here only drop
// their pointers afterwards.
class Mends : public TourFixture {};

TEST_F(Mends, FocusListenerThatEndsTheTourStopsTheStepStart) {
  Listen();
  int focusChanges = 0;
  onNotice = [&](const Notice& n) {
    if (n.name == "FocusChanged" && ++focusChanges == 2) controller->End();
  };
  ASSERT_EQ(Start(3, false, true, 1), S_OK);
  RunToEnd(60000);
  ASSERT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  // With three paths, a third focus change would mean that the tour went on after End.
  EXPECT_EQ(NoticesNamed("FocusChanged").size(), 2u);
  EXPECT_EQ(Probe::stepCount(*controller), 0);
  // Another second of running would reveal a timer that the interrupted step start had set after
  // the tour ended.
  app.RunFor(1000);
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
}

TEST_F(Mends, FocusListenerThatStartsANewTourLeavesItToPlay) {
  Listen();
  int focusChanges = 0;
  // Declared outside the listener because the listener fills it later and the checks below read it
  // after the listener has returned.
  list<RyxRepPath> second;
  onNotice = [&](const Notice& n) {
    if (n.name == "FocusChanged" && ++focusChanges == 2) {
      second.Append(new RyxRepPath({MakePart(50, 0, 0)}));
      ASSERT_EQ(controller->Play(&second, viewer.get(), 0, 1, RyxOrvPlayController::Orbit), S_OK);
    }
  };
  ASSERT_EQ(Start(3, false, true, 1), S_OK);
  app.RunFor(10000);  // path 1 comes into focus at 9.146 s
  // The new tour runs its own first step, on its own table.
  EXPECT_EQ(Probe::stepCount(*controller), 4);
  EXPECT_EQ(Probe::paths(*controller).Size(), 1);
  // The interrupted step start must not go on with the old table; the first step already refers to
  // the new path.
  EXPECT_EQ(Probe::steps(*controller)[0].path, second[0]);
  EXPECT_GE(Probe::currentStep(*controller), 0);
  EXPECT_TRUE(NoticesNamed("ReplayDone").empty());
  RunToEnd();
  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  second.RemoveAll();
}

TEST_F(Mends, PositionListenerThatEndsTheTourStopsTheTick) {
  Listen();
  onNotice = [&](const Notice& n) {
    if (n.name == "PosChanged" && n.pos >= 0.1f) controller->End();
  };
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  app.RunFor(20000);
  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 1u);
  // The listener ends the tour at the first report of 0.1 or more, so a last notice of exactly 0.1
  // shows that none followed.
  EXPECT_EQ(NoticesNamed("PosChanged").back().pos, 0.1f);
  EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
}

TEST_F(Mends, ReplayDoneListenerMayStartTheNextTourAtOnce) {
  Listen();
  list<RyxRepPath> second;
  int done = 0;
  onNotice = [&](const Notice& n) {
    // Only the first ReplayDone starts a tour; without the count, the end of the second tour would
    // start a third.
    if (n.name == "ReplayDone" && ++done == 1) {
      second.Append(new RyxRepPath({MakePart(9, 9, 0)}));
      ASSERT_EQ(controller->Play(&second, viewer.get(), 0, 0, RyxOrvPlayController::Orbit), S_OK);
    }
  };
  ASSERT_EQ(Start(1, false, false, 1), S_OK);
  app.RunFor(13000);
  EXPECT_EQ(Probe::stepCount(*controller), 4);
  EXPECT_GE(Probe::currentStep(*controller), 0);
  app.RunFor(14000);
  EXPECT_EQ(NoticesNamed("ReplayDone").size(), 2u);
  second.RemoveAll();
}

TEST_F(Mends, TourStartOverARunningTourTakesItDownWithoutReplayDone) {
  Listen();
  ASSERT_EQ(Start(2, false, false, 1), S_OK);
  app.RunFor(2000);
  // Taken while the first tour runs. An equal count after the switch means the second tour's
  // counters replaced the first's and were not added to them.
  const long counters = RyxGetLiveCounts().counters;
  RyxVizViewer other(320, 200);
  list<RyxRepPath> second;
  second.Append(new RyxRepPath({MakePart(1, 2, 3)}));
  ASSERT_EQ(controller->Play(&second, &other, 0, 0, RyxOrvPlayController::Orbit), S_OK);
  EXPECT_TRUE(NoticesNamed("ReplayDone").empty());
  // Nothing of the first tour is left on the first viewer.
  EXPECT_EQ(viewer->GetCallbackManager()->SubscriptionCount(), 0);
  EXPECT_EQ(other.GetCallbackManager()->SubscriptionCount(), 2);
  EXPECT_EQ(RyxGetLiveCounts().counters, counters);
  // Destroying the first viewer does not end the tour running on the second.
  viewer.reset();
  EXPECT_TRUE(NoticesNamed("ReplayDone").empty());
  EXPECT_EQ(Probe::viewer(*controller), &other);
  // Ends the tour while `other` still exists, since the controller is using that local viewer.
  ASSERT_EQ(controller->End(), S_OK);
  second.RemoveAll();
}

TEST_F(Mends, PathsHandedAgainAreKeptNotDeleted) {
  AddParts(2);
  ASSERT_EQ(controller->Play(&paths, viewer.get(), 0, 0, RyxOrvPlayController::Orbit), S_OK);
  app.RunFor(1000);
  // "Play again" on the same selection, plus one path fewer.
  list<RyxRepPath> again;
  again.Append(paths[1]);
  ASSERT_EQ(controller->Play(&again, viewer.get(), 0, 0, RyxOrvPlayController::Orbit), S_OK);
  // Of the two paths held before, paths[0] is deleted and paths[1], which is in both tours, is
  // kept.
  EXPECT_EQ(RyxGetLiveCounts().paths, 1);
  EXPECT_EQ(Probe::paths(*controller)[0], paths[1]);
  // Reads through the kept pointer to show that its contents survived the change of tour too.
  EXPECT_EQ((*Probe::paths(*controller)[0])[0], parts[1]);
  RunToEnd();
  EXPECT_EQ(RyxGetLiveCounts().paths, 0);
  again.RemoveAll();
}

}  // namespace
