// Time-outs of the application's event loop, on the virtual clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HostTestSupport.h"
#include "RyxApplication.h"
#include "RyxHostDiagnostics.h"

namespace {
// Data of a tagged request: where to record, and the tag.
struct Request {
  Firings* firings;
  int tag;
};

// Appends the tag and the clock's reading together, so entry i of `tags` and entry i of `ms`
// describe the same firing. `firings->app` has to be set first, which the fixture's SetUp does.
void Record(RyxCommand*, int value, void* data) {
  auto* request = static_cast<Request*>(data);
  EXPECT_EQ(value, 0);
  request->firings->tags.push_back(request->tag);
  request->firings->ms.push_back(request->firings->app->NowMs());
}

class TimeOutTest : public ::testing::Test {
 protected:
  void SetUp() override { firings.app = &app; }
  // Each Request is allocated on its own because the time-out list is given its bare address:
  // growing `requests` moves the unique_ptrs but not what they point to. The fixture keeps them
  // until the test is over.
  Request* Tag(int tag) {
    requests.push_back(std::make_unique<Request>(Request{&firings, tag}));
    return requests.back().get();
  }
  RyxApplication app;
  Firings firings;
  std::vector<std::unique_ptr<Request>> requests;
  TestCommand a, b;
};

// A request is identified by its delay and its command together. The first is due at 34; the same
// pair asked for again at clock 10 is due at 10 + 34 = 44 and takes the first one's place, so a
// run of 200 ms fires once, with the second request's data.
TEST_F(TimeOutTest, RequestingTheSamePairAgainReplacesThePendingOne) {
  app.AddTimeOut(34, &a, Tag(1), Record, nullptr);
  app.RunFor(10);
  app.AddTimeOut(34, &a, Tag(2), Record, nullptr);
  EXPECT_EQ(app.PendingTimeOutCount(&a), 1);
  EXPECT_EQ(app.RunFor(200), 1);
  EXPECT_EQ(firings.tags, (std::vector<int>{2}));
  EXPECT_EQ(firings.ms, (std::vector<double>{44}));  // the new request's due time
}

// Changing either half of the pair makes a separate request: 34 and 20 on `a`, 34 on `b`. Removing
// 34 on `a` leaves the other two untouched, and they fire at 20 and 34.
TEST_F(TimeOutTest, DistinctDelaysOrCommandsArePendingSideBySide) {
  app.AddTimeOut(34, &a, Tag(1), Record, nullptr);
  app.AddTimeOut(20, &a, Tag(2), Record, nullptr);
  app.AddTimeOut(34, &b, Tag(3), Record, nullptr);
  EXPECT_EQ(app.PendingTimeOutCount(), 3);
  EXPECT_EQ(app.PendingTimeOutCount(&a), 2);
  EXPECT_TRUE(app.IsTimeOutPending(20, &a));
  EXPECT_FALSE(app.IsTimeOutPending(20, &b));
  EXPECT_EQ(app.NextDueMs(), 20);
  app.RemoveTimeOut(34, &a);
  EXPECT_EQ(app.RunFor(100), 2);
  EXPECT_EQ(firings.tags, (std::vector<int>{2, 3}));
  // With nothing pending there is no due time, which is reported as -1.
  EXPECT_EQ(app.NextDueMs(), -1);
}

// The three requests of 10 ms fire in the order they were made (b, c, a), although the 20 ms one
// was requested before them. RunUntil takes a point in time and leaves the clock there: 15, not
// the 10 of the last firing.
TEST_F(TimeOutTest, FiresInDueOrderWithTiesInRequestOrder) {
  TestCommand c;
  app.AddTimeOut(20, &a, Tag(1), Record, nullptr);
  app.AddTimeOut(10, &b, Tag(2), Record, nullptr);
  app.AddTimeOut(10, &c, Tag(3), Record, nullptr);
  app.AddTimeOut(10, &a, Tag(4), Record, nullptr);
  EXPECT_EQ(app.RunUntil(15), 3);
  EXPECT_EQ(app.NowMs(), 15);
  EXPECT_EQ(app.RunUntil(30), 1);
  EXPECT_EQ(firings.tags, (std::vector<int>{2, 3, 4, 1}));
  EXPECT_EQ(firings.ms, (std::vector<double>{10, 10, 10, 20}));
}

// A tick that asks for the next tick, as the controller does.
struct Ticker {
  RyxApplication* app;
  RyxCommand* command;
  int delay;
  std::vector<double> at;
};
// Records the tick before counting, so the third tick is stored and asks for no more. The same
// Ticker is passed on as data and must outlive the runs.
void Retick(RyxCommand* command, int, void* data) {
  auto* t = static_cast<Ticker*>(data);
  t->at.push_back(t->app->NowMs());
  if (t->at.size() < 3) t->app->AddTimeOut(t->delay, command, t, Retick, nullptr);
}

// A request made inside a callback counts its delay from the clock at that moment: the tick at 34
// asks for 68, and the one at 68 asks for 102, which is past the limit of 100 and does not fire.
TEST_F(TimeOutTest, RequestDuringFiringWaitsForItsDelay) {
  Ticker t{&app, &a, 34, {}};
  app.AddTimeOut(34, &a, &t, Retick, nullptr);
  EXPECT_EQ(app.RunUntil(34), 1);
  EXPECT_EQ(app.RunUntil(100), 1);
  EXPECT_EQ(t.at, (std::vector<double>{34, 68}));
}

// With no delay the new request is due at once, at 5, and the running loop picks it up before it
// returns. Only the limit of three ticks in Retick ends this run.
TEST_F(TimeOutTest, ZeroDelayRequestDuringFiringFiresInTheSameRun) {
  Ticker t{&app, &a, 0, {}};
  app.AddTimeOut(5, &a, &t, Retick, nullptr);
  EXPECT_EQ(app.RunUntil(5), 3);
  EXPECT_EQ(t.at, (std::vector<double>{5, 5, 5}));
}

// AdvanceClock moves the time without firing anything, so the time-out due at 34 is already late
// when the loop runs. It fires with the clock at 50, and that is the time its callback sees.
TEST_F(TimeOutTest, LateLoopFiresOverdueTimeOutsWithoutMovingTheClockBack) {
  app.AddTimeOut(34, &a, Tag(1), Record, nullptr);
  app.AdvanceClock(50);
  EXPECT_EQ(app.RunUntil(50), 1);
  EXPECT_EQ(firings.ms, (std::vector<double>{50}));
}

// The first run ends once the predicate holds, after the firing at 10, with two requests still
// pending. The second fires the one due at 20 and stops, as the next is due at 90, beyond its
// limit.
TEST_F(TimeOutTest, RunUntilIdleStopsAtThePredicateOrTheLimit) {
  app.AddTimeOut(10, &a, Tag(1), Record, nullptr);
  app.AddTimeOut(20, &b, Tag(2), Record, nullptr);
  app.AddTimeOut(90, &a, Tag(3), Record, nullptr);
  EXPECT_EQ(app.RunUntilIdle(1000, [&] { return firings.tags.size() == 1; }), 1);
  EXPECT_EQ(app.RunUntilIdle(50), 1);
  EXPECT_EQ(app.NowMs(), 20);  // not moved to the limit
  EXPECT_EQ(app.RunUntilIdle(1000), 1);
  EXPECT_EQ(app.PendingTimeOutCount(), 0);
}

// What a time-out's callback does, on its first firing, with its own request and the
// others: the loop keeps the firing time-out's entry for it, and whatever the callback
// does to the list, the time-out fires again exactly when asked for again, never
// otherwise, and nothing stays behind.
enum class Act { ReArmSelf, RemoveSelf, AddEight, RemoveOther, NestedRun };

struct FiringCase {
  const char* name;
  bool otherFirst;  // the other time-out requested before the firing one
  // Carried out in this order, and only in the first firing.
  std::vector<Act> acts;
  std::vector<int> tags;  // 1 the firing time-out, 2 the other, 10+ those added
  std::vector<double> ms;
};

// Times follow from the first firing at 10: a re-armed request is due at 20, and the eight added
// ones at 15 to 22. Two are then due at 20, tag 15 and the re-armed tag 1, so the order of the
// acts decides which comes first. In the nested run the clock goes from 10 to 35, firing the other
// at 30 on the way, and re-arming at 35 gives 45.
const FiringCase kFiringCases[] = {
    {"NotAskedForAgain", false, {}, {1, 2}, {10, 30}},
    {"AskedForAgain", false, {Act::ReArmSelf}, {1, 1, 2}, {10, 20, 30}},
    {"AskedForAgainThenRemoved", false, {Act::ReArmSelf, Act::RemoveSelf}, {1, 2}, {10, 30}},
    {"RemovedThenAskedForAgain", false, {Act::RemoveSelf, Act::ReArmSelf}, {1, 1, 2}, {10, 20, 30}},
    {"ListGrowsThenAskedForAgain",
     false,
     {Act::AddEight, Act::ReArmSelf},
     {1, 10, 11, 12, 13, 14, 15, 1, 16, 17, 2},
     {10, 15, 16, 17, 18, 19, 20, 20, 21, 22, 30}},
    {"AskedForAgainThenListGrows",
     false,
     {Act::ReArmSelf, Act::AddEight},
     {1, 10, 11, 12, 13, 14, 1, 15, 16, 17, 2},
     {10, 15, 16, 17, 18, 19, 20, 20, 21, 22, 30}},
    {"EarlierEntryRemovedThenAskedForAgain",
     true,
     {Act::RemoveOther, Act::ReArmSelf},
     {1, 1},
     {10, 20}},
    {"AskedForAgainThenEarlierEntryRemoved",
     true,
     {Act::ReArmSelf, Act::RemoveOther},
     {1, 1},
     {10, 20}},
    {"LoopRunInsideThenAskedForAgain",
     false,
     {Act::NestedRun, Act::ReArmSelf},
     {1, 2, 1},
     {10, 30, 45}},
};

class TimeOutFiringTest : public ::testing::TestWithParam<FiringCase> {
 protected:
  static void Fire(RyxCommand*, int, void* data) {
    auto* self = static_cast<TimeOutFiringTest*>(data);
    self->Record(1);
    // The firing has just been recorded, so a size above one means a later firing, which must only
    // be recorded. Without this return a re-arming case would re-arm again each time.
    if (self->firings.tags.size() > 1) return;
    // Its own request is not pending while it fires.
    EXPECT_EQ(self->app.IsTimeOutPending(10, &self->a), 0);
    EXPECT_EQ(self->app.PendingTimeOutCount(), 1);
    // Only the other time-out, due at 30, is counted as live here; the one now firing is already
    // left out.
    EXPECT_EQ(RyxGetLiveCounts().timeOuts, self->liveBefore + 1);
    for (Act act : GetParam().acts) {
      switch (act) {
        case Act::ReArmSelf:
          self->app.AddTimeOut(10, &self->a, self, Fire, nullptr);
          break;
        case Act::RemoveSelf:
          self->app.RemoveTimeOut(10, &self->a);
          break;
        case Act::AddEight:
          for (int i = 0; i < 8; ++i)
            self->app.AddTimeOut(5 + i, &self->added[i], &self->tagged[i], Tagged, nullptr);
          break;
        case Act::RemoveOther:
          self->app.RemoveTimeOut(30, &self->b);
          break;
        case Act::NestedRun:
          self->app.RunFor(25);
          break;
      }
    }
  }
  static void Other(RyxCommand*, int, void* data) {
    static_cast<TimeOutFiringTest*>(data)->Record(2);
  }
  struct Tag {
    TimeOutFiringTest* test;
    int tag;
  };
  static void Tagged(RyxCommand*, int, void* data) {
    const auto* t = static_cast<Tag*>(data);
    t->test->Record(t->tag);
  }
  void Record(int tag) {
    firings.tags.push_back(tag);
    firings.ms.push_back(app.NowMs());
  }

  // Members are initialised in declaration order, so this baseline is read before `app` exists.
  // Keep it first.
  const long liveBefore = RyxGetLiveCounts().timeOuts;
  RyxApplication app;
  Firings firings;
  TestCommand a, b;
  TestCommand added[8];
  Tag tagged[8] = {{this, 10}, {this, 11}, {this, 12}, {this, 13},
                   {this, 14}, {this, 15}, {this, 16}, {this, 17}};
};

TEST_P(TimeOutFiringTest, FiresAgainOnlyWhenAskedForAgainAndLeavesNothingBehind) {
  // The order of the two requests decides whether the other's entry comes before or after the
  // firing one, which matters when the callback removes it.
  if (GetParam().otherFirst) app.AddTimeOut(30, &b, this, Other, nullptr);
  app.AddTimeOut(10, &a, this, Fire, nullptr);
  if (!GetParam().otherFirst) app.AddTimeOut(30, &b, this, Other, nullptr);
  app.RunUntil(100);
  EXPECT_EQ(firings.tags, GetParam().tags);
  EXPECT_EQ(firings.ms, GetParam().ms);
  EXPECT_EQ(app.PendingTimeOutCount(), 0);
  EXPECT_EQ(app.NextDueMs(), -1);
  EXPECT_EQ(RyxGetLiveCounts().timeOuts, liveBefore);
  // Asked for once more after all that, it fires once.
  app.AddTimeOut(10, &a, this, Other, nullptr);
  // Exactly one firing shows that no earlier request for this pair was left to fire as well.
  EXPECT_EQ(app.RunFor(50), 1);
}

INSTANTIATE_TEST_SUITE_P(TimeOuts, TimeOutFiringTest, ::testing::ValuesIn(kFiringCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimeOutLifetimeTest, DestroyingTheApplicationCancelsItsTimeOuts) {
  const long before = RyxGetLiveCounts().timeOuts;
  TestCommand a;
  {
    RyxApplication app;
    // The loop is never run in this test, so this callback would fail it if destroying the
    // application fired its pending time-outs instead of dropping them.
    app.AddTimeOut(
        34, &a, nullptr, [](RyxCommand*, int, void*) { FAIL(); }, nullptr);
    int id = 0;
    EXPECT_NE(app.AddTimeOut(
                  1, &a, nullptr, [](RyxCommand*, int, void*) {}, &id),
              0);
    EXPECT_NE(id, 0);
    EXPECT_EQ(RyxGetLiveCounts().timeOuts, before + 2);
  }
  EXPECT_EQ(RyxGetLiveCounts().timeOuts, before);
}

TEST(MainApplicationTest, FirstApplicationIsMainUntilDestroyedOrUninstalled) {
  // Relies on the tests run before in this process having destroyed their applications.
  ASSERT_EQ(RyxApplication::MainApplication(), nullptr);
  {
    RyxApplication first;
    RyxApplication second;
    EXPECT_EQ(RyxApplication::MainApplication(), &first);
    // Clearing the main application does not promote `second`; it becomes main only when set
    // explicitly.
    RyxApplication::SetMainApplication(nullptr);
    EXPECT_EQ(RyxApplication::MainApplication(), nullptr);
    RyxApplication::SetMainApplication(&second);
    EXPECT_EQ(RyxApplication::MainApplication(), &second);
  }
  // Locals are destroyed in reverse order, so `second` goes first, while it is the main
  // application, and no pointer to it may remain.
  EXPECT_EQ(RyxApplication::MainApplication(), nullptr);
}
}  // namespace
