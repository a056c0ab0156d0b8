// Callback managers and command subscriptions: order, changes during a dispatch,
// destruction during a dispatch, and ownership by commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "RyxCommand.h"
#include "RyxHostDiagnostics.h"
#include "RyxVizViewer.h"

namespace {
// The cast lets a TestCommand method pass as the general callback type, so it may be called only
// on an object that has that method.
constexpr RyxCallbackMethod kHeard = static_cast<RyxCallbackMethod>(&TestCommand::Heard);

class DispatchTest : public ::testing::Test {
 protected:
  // Subscribes a function that records `tag` and then runs `then`.
  int Add(const char* event, int tag, std::function<void()> then = nullptr) {
    // The function refers to the fixture through `this` but holds its own copies of `tag` and
    // `then`, as it outlives this call.
    return manager.Subscribe(
        event,
        [this, tag, then](const char*, void*, RyxNotification*, void*, int) {
          // Recorded before `then` runs, so `then` already sees its own call in `calls`; the test
          // that adds a subscriber counts on that.
          calls.push_back(tag);
          if (then) then();
        },
        nullptr);
  }
  RyxCallbackManager manager;
  std::vector<int> calls;
};

TEST_F(DispatchTest, CallsSubscribersOfTheEventInSubscriptionOrder) {
  Add("Moved", 1);
  Add("Other", 2);
  Add("Moved", 3);
  const std::string sameName = "Moved";  // compared by content, not by address
  // Dispatching returns how many subscribers were called.
  EXPECT_EQ(manager.DispatchCallbacks(sameName.c_str(), nullptr, nullptr), 2);
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  EXPECT_EQ(manager.SubscriptionCount("Moved"), 2);
  EXPECT_EQ(manager.SubscriptionCount(), 3);
}

TEST_F(DispatchTest, TheTextGivenAtSubscriptionMayChangeAfterwards) {
  char name[] = "Moved";
  Add(name, 1);
  // sizeof counts the terminator, so six characters are copied; both names have five letters.
  std::copy_n("Other", sizeof name, name);  // the caller's buffer now holds another name
  // The buffer now reads "Other", which nobody subscribed to; the manager kept its own copy of
  // "Moved".
  EXPECT_EQ(manager.DispatchCallbacks(name, nullptr, nullptr), 0);
  EXPECT_EQ(manager.DispatchCallbacks("Moved", nullptr, nullptr), 1);
  EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST_F(DispatchTest, PassesPublisherClientDataOrDispatchDataAndId) {
  int publisher = 0, own = 0, passed = 0;
  manager.SetPublisher(&publisher);
  std::vector<void*> seen;
  std::vector<int> ids;
  auto record = [&](const char* event, void* pub, RyxNotification*, void* data, int id) {
    EXPECT_STREQ(event, "E");
    EXPECT_EQ(pub, &publisher);
    seen.push_back(data);
    ids.push_back(id);
  };
  const int withData = manager.Subscribe("E", record, &own);
  const int without = manager.Subscribe("E", record, nullptr);
  manager.DispatchCallbacks("E", nullptr, &passed);
  // Client data given at subscription wins; a subscriber that gave null gets the data of the
  // dispatch.
  EXPECT_EQ(seen, (std::vector<void*>{&own, &passed}));
  EXPECT_EQ(ids, (std::vector<int>{withData, without}));
}

TEST_F(DispatchTest, RemovingTheRunningSubscriptionIsSafe) {
  int self = 0;
  // Too long for a string's internal buffer in the usual libraries, so the copy in the closure
  // lives on the heap.
  const std::string captured(100, 'x');  // freed too early, ASan would see its use
  self = manager.Subscribe(
      "E",
      [&, captured](const char*, void*, RyxNotification*, void*, int id) {
        EXPECT_EQ(manager.Unsubscribe(id), 1);
        // Reads the captured string after the subscription is gone: the manager must keep the
        // function alive until it returns.
        calls.push_back(static_cast<int>(captured.size()));
      },
      nullptr);
  Add("E", 2);
  EXPECT_EQ(manager.DispatchCallbacks("E", nullptr, nullptr), 2);
  EXPECT_EQ(manager.DispatchCallbacks("E", nullptr, nullptr), 1);
  // The first dispatch gives 100 and 2, the second only 2.
  EXPECT_EQ(calls, (std::vector<int>{100, 2, 2}));
  EXPECT_FALSE(manager.HasSubscription(self));
}

TEST_F(DispatchTest, SubscriberRemovedByAnEarlierOneIsNotCalled) {
  // Declared ahead of the lambda, which captures it by reference; the real id is filled in below,
  // before the dispatch.
  int later = 0;
  int earlier = Add("E", 1);
  Add("E", 2, [&] {
    manager.Unsubscribe(later);
    manager.Unsubscribe(earlier);  // already called: nothing to undo
  });
  later = Add("E", 3);
  // Counts the subscribers really called, not those present when the dispatch began.
  EXPECT_EQ(manager.DispatchCallbacks("E", nullptr, nullptr), 2);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_EQ(manager.SubscriptionCount(), 1);
}

TEST_F(DispatchTest, SubscriberAddedDuringADispatchWaitsForTheNext) {
  Add("E", 1, [&] {
    // True only in the first dispatch, when `calls` holds a single entry; otherwise the second
    // would add yet another subscriber.
    if (calls.size() == 1) Add("E", 9);
  });
  EXPECT_EQ(manager.DispatchCallbacks("E", nullptr, nullptr), 1);
  EXPECT_EQ(manager.DispatchCallbacks("E", nullptr, nullptr), 2);
  EXPECT_EQ(calls, (std::vector<int>{1, 1, 9}));
}

TEST(DispatchDestroyTest, ViewerDestroyedByASubscriberEndsTheDispatch) {
  const long before = RyxGetLiveCounts().subscriptions;
  // On the heap because the first subscriber deletes it. Neither the viewer nor its manager may be
  // used once the dispatch has returned.
  auto* viewer = new RyxVizViewer(100, 100);
  RyxCallbackManager* manager = viewer->GetCallbackManager();
  std::vector<std::string> calls;
  const char* end = RyxVizViewer::VIEWER_END_VIEWPOINT_ANIMATION();
  manager->Subscribe(
      end,
      [&](const char*, void* publisher, RyxNotification*, void*, int) {
        calls.push_back("first");
        // The viewer's destructor announces VIEWER_DESTROYED, a dispatch nested in the running
        // one, so "destroyed" is recorded before this function returns.
        delete static_cast<RyxVizViewer*>(publisher);
      },
      nullptr);
  manager->Subscribe(
      end, [&](const char*, void*, RyxNotification*, void*, int) { calls.push_back("second"); },
      nullptr);
  manager->Subscribe(
      RyxVizViewer::VIEWER_DESTROYED(),
      [&](const char*, void* publisher, RyxNotification*, void*, int) {
        EXPECT_EQ(publisher, viewer);
        calls.push_back("destroyed");
      },
      nullptr);
  // Only "first" counts: the nested dispatch is not added, and "second" is never reached. The
  // return value must not be read from the manager, which is gone by now.
  EXPECT_EQ(manager->DispatchCallbacks(end, nullptr, nullptr), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "destroyed"}));
  EXPECT_EQ(RyxGetLiveCounts().subscriptions, before);
}

TEST(DispatchDestroyTest, DetachingTheManagerDuringItsDispatchEndsIt) {
  RyxEventPublisher publisher;
  int calls = 0;
  auto detach = [&](const char*, void*, RyxNotification*, void*, int) {
    ++calls;
    publisher.DetachCallbackManager();
  };
  publisher.GetCallbackManager()->Subscribe("E", detach, nullptr);
  publisher.GetCallbackManager()->Subscribe("E", detach, nullptr);
  // The second subscriber would detach again, but the dispatch ends after the first.
  EXPECT_EQ(publisher.GetCallbackManager()->DispatchCallbacks("E", nullptr, nullptr), 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(publisher.GetCallbackManager(), nullptr);
  TestCommand command;
  // 0 is no subscription's id; it is the answer when the publisher has no manager, and for a null
  // publisher as well.
  EXPECT_EQ(command.AddCallback(&publisher, "E", kHeard, nullptr), 0);
}

TEST(CommandCallbackTest, MethodIsCalledWithItsIdAndIdsAreNeverReused) {
  RyxEventPublisher publisher, other;
  TestCommand command;
  std::set<int> ids;
  for (int round = 0; round < 3; ++round) {
    const int id = command.AddCallback(&publisher, "E", kHeard, nullptr);
    const int id2 = command.AddCallback(&other, "E", kHeard, nullptr);
    EXPECT_NE(id, 0);
    // insert says false for an id seen before, so this covers earlier rounds as well as the other
    // publisher: ids are unique across managers, not just within one.
    EXPECT_TRUE(ids.insert(id).second);
    EXPECT_TRUE(ids.insert(id2).second);
    publisher.GetCallbackManager()->DispatchCallbacks("E", nullptr, nullptr);
    EXPECT_EQ(command.lastId, id);
    command.RemoveCallback(&publisher, id);
    command.RemoveCallback(&other, id2);
  }
  // One call per round; `other` is subscribed to but never dispatches.
  EXPECT_EQ(command.calls, 3);
  EXPECT_EQ(command.AddCallback(nullptr, "E", kHeard, nullptr), 0);
}

TEST(CommandCallbackTest, RemoveCallbackTouchesOnlyTheCommandsOwnSubscriptionThere) {
  RyxEventPublisher publisher, other;
  TestCommand command, stranger;
  const int id = command.AddCallback(&publisher, "E", kHeard, nullptr);
  const int theirs = stranger.AddCallback(&publisher, "E", kHeard, nullptr);
  // Both removals do nothing and report nothing: the id, the publisher and the command must all
  // match.
  command.RemoveCallback(&other, id);          // wrong publisher
  command.RemoveCallback(&publisher, theirs);  // another command's
  EXPECT_TRUE(publisher.GetCallbackManager()->HasSubscription(id));
  EXPECT_TRUE(publisher.GetCallbackManager()->HasSubscription(theirs));
  command.RemoveCallback(&publisher, id);
  EXPECT_FALSE(publisher.GetCallbackManager()->HasSubscription(id));
}

TEST(CommandCallbackTest, CommandRemovingItselfDuringDispatchIsSafe) {
  struct SelfRemover : TestCommand {
    RyxEventPublisher* publisher = nullptr;
    void Once(const char*, void*, RyxNotification*, void*, int id) {
      ++calls;
      // Removes the subscription whose method is still running; the second dispatch then finds
      // nobody, so the count stays at 1.
      RemoveCallback(publisher, id);
    }
  };
  RyxEventPublisher publisher;
  SelfRemover command;
  command.publisher = &publisher;
  command.AddCallback(&publisher, "E", static_cast<RyxCallbackMethod>(&SelfRemover::Once), nullptr);
  publisher.GetCallbackManager()->DispatchCallbacks("E", nullptr, nullptr);
  publisher.GetCallbackManager()->DispatchCallbacks("E", nullptr, nullptr);
  EXPECT_EQ(command.calls, 1);
}

TEST(CommandCallbackTest, DestroyedCommandDropsEverySubscriptionItHolds) {
  const long before = RyxGetLiveCounts().subscriptions;
  RyxEventPublisher first, second;
  auto* command = new TestCommand;
  command->AddCallback(&first, "E", kHeard, nullptr);
  command->AddCallback(&first, "F", kHeard, nullptr);
  command->AddCallback(&second, "E", kHeard, nullptr);
  // A command is a publisher too. Here its destruction has to end a subscription it holds and
  // publishes at once.
  command->AddCallback(command, "E", kHeard, nullptr);  // on itself
  first.GetCallbackManager()->Subscribe(
      "E", [](auto...) {}, nullptr);  // nobody's
  // The command's four and the plain function's one.
  EXPECT_EQ(RyxGetLiveCounts().subscriptions, before + 5);
  delete command;
  EXPECT_EQ(RyxGetLiveCounts().subscriptions, before + 1);
  // The plain function on `first` is untouched by the command's end and still gets called.
  EXPECT_EQ(first.GetCallbackManager()->DispatchCallbacks("E", nullptr, nullptr), 1);
  EXPECT_EQ(second.GetCallbackManager()->SubscriptionCount(), 0);
}

TEST(CommandCallbackTest, CommandOutlivingItsPublisherIsDestroyedSafely) {
  const long before = RyxGetLiveCounts().subscriptions;
  auto* command = new TestCommand;
  {
    // The inner block destroys the viewer while the command lives on, the reverse of the test
    // above.
    RyxVizViewer viewer(10, 10);
    command->AddCallback(&viewer, RyxVizViewer::VIEWER_DESTROYED(), kHeard, nullptr);
  }
  EXPECT_EQ(command->calls, 1);  // told of the viewer's destruction
  EXPECT_EQ(RyxGetLiveCounts().subscriptions, before);
  // The command's subscription ended with the viewer. Deleting the command must not reach for the
  // dead manager or count the subscription down a second time.
  delete command;
  EXPECT_EQ(RyxGetLiveCounts().subscriptions, before);
}
}  // namespace
