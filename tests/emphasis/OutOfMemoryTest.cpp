// Memory running out anywhere in a highlighted tour start: the start either succeeds
// or refuses with E_FAIL, never throws, and a refusal leaves the scene as it was and
// gives back everything it took, the paths included.
//
// This file replaces the global allocation functions of the test program, so that a
// test can make the n-th allocation from now fail, wherever it is made (the library,
// the host, the standard containers). Unarmed, they allocate as usual.
//
// They allocate with malloc and free with free, as a pair. Once GCC inlines them at -O3
// it sees a pointer from operator new reach free (or one from malloc reach operator
// delete) and warns of a mismatch that is none: the warning is off for this file.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "EmphasisTourScene.h"
#include "RyxApplication.h"
#include "RyxCommand.h"
#include "RyxHostDiagnostics.h"
#include "common/PointerSet.h"

namespace {
long allocationsBeforeFailure = -1;  // -1: no failure armed
long failures = 0;                   // failed allocations since the program started

bool TakeFailure() {
  if (allocationsBeforeFailure < 0) return false;
  if (allocationsBeforeFailure-- > 0) return false;
  ++failures;
  return true;
}

void* Allocate(std::size_t size) noexcept {
  if (TakeFailure()) return nullptr;
  return std::malloc(size != 0 ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

class OutOfMemory : public EmphasisTour {};

// A pointer the set holds already needs no room: inserting it again at exactly half
// load answers "present" without growing, even when no memory is left.
TEST(OutOfMemorySet, InsertingAHeldPointerNeedsNoRoom) {
  RyxPointerSet set;
  std::vector<int> items(8);  // half of the smallest table
  for (int& item : items)
    ASSERT_EQ(set.Insert(&item), RyxPointerSet::kAdded);
  allocationsBeforeFailure = 0;
  EXPECT_EQ(set.Insert(&items[3]), RyxPointerSet::kPresent);
  allocationsBeforeFailure = -1;
  EXPECT_EQ(set.Size(), items.size());
}

// The set of bags walked: an object in a page it holds already needs no room, and one
// that needs the table to grow when no memory is left is refused, the set unchanged.
TEST(OutOfMemorySet, ObjectSetRefusesCleanlyWhenItCannotGrow) {
  constexpr std::size_t kPage = 4096;
  std::vector<char> block(10 * kPage);  // nine whole pages; eight fill half the smallest table
  char* page = block.data() + (kPage - reinterpret_cast<std::uintptr_t>(block.data()) % kPage);
  RyxObjectSet set;
  for (int i = 0; i < 8; ++i)
    ASSERT_EQ(set.Insert(page + i * kPage), RyxPointerSet::kAdded);
  allocationsBeforeFailure = 0;
  EXPECT_EQ(set.Insert(page + 3 * kPage + 64), RyxPointerSet::kAdded);  // a page held
  EXPECT_EQ(set.Insert(page + 3 * kPage), RyxPointerSet::kPresent);
  EXPECT_EQ(set.Insert(page + 8 * kPage), RyxPointerSet::kNoMemory);  // a ninth page
  allocationsBeforeFailure = -1;
  EXPECT_EQ(set.Size(), 9u);
  EXPECT_FALSE(set.Contains(page + 8 * kPage));
  EXPECT_EQ(set.Insert(page + 8 * kPage), RyxPointerSet::kAdded);
}

// A dispatch to listeners (a tour's position report, on every change of position)
// needs no memory, and a subscription removed during a dispatch when the list cannot be
// copied for the change is gone all the same: not called, not counted, never again.
TEST(OutOfMemoryDispatch, DispatchNeedsNoRoomAndARemovalDuringOneNeedsNone) {
  RyxCallbackManager manager;
  std::vector<int> calls;
  calls.reserve(8);  // the listeners' own records need no room either
  int second = 0;
  manager.Subscribe(
      "E",
      [&](const char*, void*, RyxNotification*, void*, int) {
        calls.push_back(1);
        if (second != 0 && manager.HasSubscription(second) != 0) {
          allocationsBeforeFailure = 0;
          EXPECT_EQ(manager.Unsubscribe(second), 1);
          EXPECT_EQ(allocationsBeforeFailure, -1);  // the copy was refused
        }
      },
      nullptr);
  second = manager.Subscribe(
      "E", [&](const char*, void*, RyxNotification*, void*, int) { calls.push_back(2); }, nullptr);
  manager.Subscribe(
      "F", [&](const char*, void*, RyxNotification*, void*, int) { calls.push_back(3); }, nullptr);

  const long failuresBefore = failures;
  allocationsBeforeFailure = 0;
  EXPECT_EQ(manager.DispatchCallbacks(std::string("F").c_str(), nullptr, nullptr), 1);
  EXPECT_EQ(allocationsBeforeFailure, 0);  // nothing was allocated
  allocationsBeforeFailure = -1;
  EXPECT_EQ(failures, failuresBefore);

  EXPECT_EQ(manager.DispatchCallbacks("E", nullptr, nullptr), 1);
  EXPECT_EQ(failures, failuresBefore + 1);
  EXPECT_EQ(manager.HasSubscription(second), 0);
  EXPECT_EQ(manager.SubscriptionCount("E"), 1);
  EXPECT_EQ(manager.DispatchCallbacks("E", nullptr, nullptr), 1);
  EXPECT_EQ(calls, (std::vector<int>{3, 1, 1}));
}

// The controller is made with its tour: wherever memory runs out on the way,
// GetController() gives no controller (it throws nothing) and leaves nothing behind,
// and a later call makes one that plays.
TEST(OutOfMemoryController, GetControllerGivesNoneWhereverMemoryRunsOut) {
  RyxApplication app(RyxClockMode::Virtual);
  RyxApplication::SetMainApplication(&app);
  const RyxLiveCounts before = RyxGetLiveCounts();
  RyxOrvPlayController* controller = nullptr;
  int refusals = 0;
  for (long n = 0; controller == nullptr; ++n) {
    SCOPED_TRACE(n);
    allocationsBeforeFailure = n;
    controller = RyxOrvPlayController::GetController();
    allocationsBeforeFailure = -1;
    if (controller != nullptr) break;
    ++refusals;
    EXPECT_EQ(RyxGetLiveCounts(), before);
  }
  EXPECT_GT(refusals, 1);  // the command's own allocation, and what it is made with
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(RyxOrvPlayController::GetController(), controller);

  RyxVizViewer viewer(800.0f, 600.0f);
  Ryx3DRep* part = Ryx3DRep::CreateRep();
  viewer.GetMain3DViewpoint().AddRep(part);
  list<RyxRepPath> paths;
  paths.Append(new RyxRepPath({part}));
  EXPECT_EQ(controller->Play(&paths, &viewer, 0, 0, RyxOrvPlayController::Orbit), S_OK);
  int steps = 0;
  float seconds = 0;
  EXPECT_EQ(controller->GetTimeline(steps, seconds), S_OK);
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(controller->End(), S_OK);
  viewer.GetMain3DViewpoint().RemoveRep(part);
  part->DestroyRep();
  RyxRunExitFunctions();  // the host deletes the controller at exit
  RyxApplication::SetMainApplication(nullptr);
}

TEST_F(OutOfMemory, TourStartRefusesCleanlyWhereverMemoryRunsOut) {
  BuildScene(3);
  // Each round hands the controller paths of its own.
  for (int i = 0; i < paths.Size(); ++i)
    delete paths[i];
  paths.RemoveAll();
  countsAtStart = RyxGetLiveCounts();
  // A second tour start over a running one, with a path handed again, exercises the
  // take-down and the paths kept across starts as well.
  int refusals = 0;
  for (long n = 0;; ++n) {
    SCOPED_TRACE(n);
    list<RyxRepPath> tour;
    for (Ryx3DRep* part : shown)
      tour.Append(new RyxRepPath({group, part}));
    tour.Append(nullptr);
    tour.Append(tour[0]);  // a duplicate
    ASSERT_EQ(Play(tour, false, true, 1), S_OK);
    list<RyxRepPath> again;
    again.Append(tour[1]);
    again.Append(new RyxRepPath({group, shown[2]}));

    const long failuresBefore = failures;
    allocationsBeforeFailure = n;
    const long result = Play(again, false, true, n % 2 == 0 ? 1 : 0);
    allocationsBeforeFailure = -1;
    const bool failed = failures > failuresBefore;

    if (result == S_OK) {
      EXPECT_EQ(controller->End(), S_OK);
    } else {
      ++refusals;
      EXPECT_EQ(controller->End(), E_FAIL);  // nothing left running
    }
    ExpectSceneAsBuilt(result == S_OK ? "after End" : "after the refusal");
    EXPECT_EQ(RyxGetLiveCounts().paths, countsAtStart.paths);
    EXPECT_EQ(app.PendingTimeOutCount(controller), 0);
    tour.RemoveAll();
    again.RemoveAll();
    // Once the n-th allocation lies past the whole start, every later n succeeds too.
    if (!failed) break;
  }
  EXPECT_GT(refusals, 0);
}

}  // namespace
