// The controller object: the singleton and its exit function, the notification names,
// the release of one tour's resources, the marker.
#include <gtest/gtest.h>

#include <cstring>

#include "ControllerProbe.h"
#include "RyxApplication.h"
#include "RyxHostDiagnostics.h"
#include "RyxObject.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"
#include "TourHarness.h"

namespace {

// Follows the controller from creation to deletion: one shared object made on demand, removed by
// an exit function and made again on the next request. The tests judge this by counts of live
// objects, exit registrations and class registrations, so they depend on each test leaving no
// shared controller behind. Two further tests build their own controller through the probe and
// destroy it themselves, to look at its initial values and at what a clean-up frees or keeps.
class Lifecycle : public ::testing::Test {
 protected:
  // The shared controller outlives a test body. Deleting it here lets the next test expect exactly
  // one live command.
  void TearDown() override { RyxRunExitFunctions(); }
};

TEST_F(Lifecycle, GetControllerTwiceGivesOneObjectAndOneExitRegistration) {
  const int before = RyxExitFunctionCount();
  RyxOrvPlayController* first = RyxOrvPlayController::GetController();
  RyxOrvPlayController* second = RyxOrvPlayController::GetController();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(RyxExitFunctionCount(), before + 1);
  EXPECT_EQ(RyxGetLiveCounts().commands, 1);
}

TEST_F(Lifecycle, ExitFunctionDeletesTheControllerAndALaterCallMakesANewOne) {
  ASSERT_NE(RyxOrvPlayController::GetController(), nullptr);
  RyxRunExitFunctions();
  EXPECT_EQ(Probe::Singleton(), nullptr);
  EXPECT_EQ(RyxGetLiveCounts().commands, 0);
  ASSERT_NE(RyxOrvPlayController::GetController(), nullptr);
  // The count is one and not two because running the exit functions also uses up their
  // registrations, so the new controller has to register again.
  EXPECT_EQ(RyxExitFunctionCount(), 1);
}

TEST_F(Lifecycle, FailedAllocationGivesNullAndALaterCallTriesAgain) {
  // Only the next allocation fails, which is why the last call of this test can succeed without
  // any reset.
  RyxFailNextAllocation(RyxAllocKind::Command);
  EXPECT_EQ(RyxOrvPlayController::GetController(), nullptr);
  EXPECT_EQ(Probe::Singleton(), nullptr);
  // The exit function then finds no controller and does nothing.
  EXPECT_EQ(Probe::ExitFunction(0), 0);
  EXPECT_NE(RyxOrvPlayController::GetController(), nullptr);
}

TEST_F(Lifecycle, NotificationNamesAreStableAndRegisteredOnce) {
  struct Name {
    const char* (*accessor)();
    const char* className;
  };
  const Name names[] = {
      {&RyxOrvPlayController::FocusChanged, "RyxOrvPlayControllerFocusChangedEvt"},
      {&RyxOrvPlayController::PosChanged, "RyxOrvPlayControllerPosChangedEvt"},
      {&RyxOrvPlayController::ReplayDone, "RyxOrvPlayControllerReplayDoneEvt"},
  };
  for (const Name& n : names) {
    const char* first = n.accessor();
    EXPECT_STREQ(first, n.className);
    // Compares addresses, not text: repeated calls must hand out the same pointer, and the class
    // found by name below must carry that pointer too.
    EXPECT_EQ(n.accessor(), first);
    EXPECT_EQ(RyxMetaClassRegistrationCount(n.className), 1) << n.className;
    const RyxMetaClass* cls =
        fct_RetrieveMetaObject(n.className, 1, RyxNotification::MetaObject(), "", "", 0);
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->IsAKindOf(RyxNotification::MetaObject()));
    EXPECT_EQ(cls->GetName(), first);
  }
}

// What a host finds in a controller no tour has run on: no position, no focus, no
// timeline, the transport refused with nothing written; its first tour starts at
// position 0 on the first element, and its timeline is there from the start.
TEST_F(Lifecycle, AFreshControllerHasNoTourUntilTheFirstStart) {
  RyxOrvPlayController* c = Probe::Make();
  float pos = 5;
  int focus = 5;
  int steps = 5;
  float total = 5;
  EXPECT_EQ(c->GetPos(pos), E_FAIL);
  EXPECT_EQ(c->GetFocus(focus), E_FAIL);
  EXPECT_EQ(c->GetTimeline(steps, total), E_FAIL);
  EXPECT_EQ(c->Play(), E_FAIL);
  EXPECT_EQ(c->Pause(), E_FAIL);
  EXPECT_EQ(c->End(), E_FAIL);
  EXPECT_EQ(pos, 5.0f);
  EXPECT_EQ(focus, 5);
  EXPECT_EQ(steps, 5);
  RyxApplication app;
  RyxVizViewer viewer(640, 480);
  list<RyxRepPath> given;
  given.Append(new RyxRepPath());
  ASSERT_EQ(c->Play(&given, &viewer, 0, 0, RyxOrvPlayController::Orbit), S_OK);
  ASSERT_EQ(c->GetPos(pos), S_OK);
  EXPECT_EQ(pos, 0.0f);
  ASSERT_EQ(c->GetFocus(focus), S_OK);
  EXPECT_EQ(focus, 0);
  ASSERT_EQ(c->GetTimeline(steps, total), S_OK);
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(c->End(), S_OK);
  Probe::Destroy(c);
}

TEST_F(Lifecycle, CleanUpReleasesTheTourAndKeepsThePosition) {
  const RyxLiveCounts before = RyxGetLiveCounts();
  OwnTour c;
  RyxRepPath* twice = new RyxRepPath();
  list<RyxRepPath> given;
  given.Append(twice);
  given.Append(nullptr);
  given.Append(new RyxRepPath());
  given.Append(twice);
  RyxApplication app;
  RyxVizViewer viewer(640, 480);
  // A path given twice is stored, and so deleted, once.
  ASSERT_EQ(c->Play(&given, &viewer, 0, 0, RyxOrvPlayController::Orbit), S_OK);
  EXPECT_EQ(c->_paths.Size(), 2);
  EXPECT_EQ(c->_stepCount, 7);
  c->_currentPos = 0.25f;
  c->CleanUp();
  EXPECT_EQ(c->_stepCount, 0);
  EXPECT_EQ(c->_steps, nullptr);
  EXPECT_EQ(c->_viewer, nullptr);
  EXPECT_EQ(FocusBagOf(c->_emphasis), nullptr);
  EXPECT_EQ(c->_emphasis._focusRep, nullptr);
  EXPECT_EQ(c->_pausedView, nullptr);
  EXPECT_EQ(c->_currentPos, 0.25f);
  EXPECT_EQ(c->_totalDuration, 21.2000008f);
  EXPECT_EQ(RyxGetLiveCounts().paths, before.paths);
  // A second clean-up changes nothing.
  c->CleanUp();
  EXPECT_EQ(RyxGetLiveCounts().paths, before.paths);
}

TEST_F(Lifecycle, MarkerReturnsOne) {
  EXPECT_EQ(VELDRAN_ZUB2_INTERNAL_RyxOrvPlayCommands(), 1);
}

}  // namespace
