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

// Logs the tag and the clock reading at the moment of firing in two parallel vectors, so a test
// can check order and time separately. `data` must still point to a live Request when the time-out
// fires.
void Record(RyxCommand*, int value, void* data) {
  auto* request = static_cast<Request*>(data);
  EXPECT_EQ(value, 0);
  request->firings->tags.push_back(request->tag);
  request->firings->ms.push_back(request->firings->app->NowMs());
}

class TimeOutTest : public ::testing::Test {
 protected:
  void SetUp() override { firings.app = &app; }
  Request* Tag(int tag) {
    // Each Request has its own heap block, so the pointer handed to the application stays valid
    // when the vector grows.
    requests.push_back(std::make_unique<Request>(Request{&firings, tag}));
    return requests.back().get();
  }
  RyxApplication app;
  Firings firings;
  std::vector<std::unique_ptr<Request>> requests;
  TestCommand a, b;
};

// A pending time-out is identified by delay and command together. The second request is made at 10
// and so comes due at 10 + 34 = 44; tag 1, due at 34, is dropped without firing.
TEST_F(TimeOutTest, RequestingTheSamePairAgainReplacesThePendingOne) {
  app.AddTimeOut(34, &a, Tag(1), Record, nullptr);
  app.RunFor(10);
  app.AddTimeOut(34, &a, Tag(2), Record, nullptr);
  EXPECT_EQ(app.PendingTimeOutCount(&a), 1);
  EXPECT_EQ(app.RunFor(200), 1);
  EXPECT_EQ(firings.tags, (std::vector<int>{2}));
  EXPECT_EQ(firings.ms, (std::vector<double>{44}));  // the new request's due time
}

TEST_F(TimeOutTest, DistinctDelaysOrCommandsArePendingSideBySide) {
  app.AddTimeOut(34, &a, Tag(1), Record, nullptr);
  app.AddTimeOut(20, &a, Tag(2), Record, nullptr);
  app.AddTimeOut(34, &b, Tag(3), Record, nullptr);
  EXPECT_EQ(app.PendingTimeOutCount(), 3);
  EXPECT_EQ(app.PendingTimeOutCount(&a), 2);
  EXPECT_TRUE(app.IsTimeOutPending(20, &a));
  EXPECT_FALSE(app.IsTimeOutPending(20, &b));
  EXPECT_EQ(app.NextDueMs(), 20);
  // Takes out tag 1 but leaves tag 3, which has the same delay on another command.
  app.RemoveTimeOut(34, &a);
  EXPECT_EQ(app.RunFor(100), 2);
  EXPECT_EQ(firings.tags, (std::vector<int>{2, 3}));
  EXPECT_EQ(app.NextDueMs(), -1);
}

TEST_F(TimeOutTest, FiresInDueOrderWithTiesInRequestOrder) {
  TestCommand c;
  app.AddTimeOut(20, &a, Tag(1), Record, nullptr);
  app.AddTimeOut(10, &b, Tag(2), Record, nullptr);
  app.AddTimeOut(10, &c, Tag(3), Record, nullptr);
  app.AddTimeOut(10, &a, Tag(4), Record, nullptr);
  // Fires the three due at 10 and still moves the clock on to 15, though nothing is due then.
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
void Retick(RyxCommand* command, int, void* data) {
  auto* t = static_cast<Ticker*>(data);
  t->at.push_back(t->app->NowMs());
  // Asks for the same delay and command from inside the firing, and stops at three ticks so that a
  // zero delay cannot keep a run going for ever.
  if (t->at.size() < 3) t->app->AddTimeOut(t->delay, command, t, Retick, nullptr);
}

TEST_F(TimeOutTest, RequestDuringFiringWaitsForItsDelay) {
  Ticker t{&app, &a, 34, {}};
  app.AddTimeOut(34, &a, &t, Retick, nullptr);
  EXPECT_EQ(app.RunUntil(34), 1);
  // The limit is a point in time, not a length: the second tick is due at 34 + 34 = 68, and the
  // third, at 102, lies past 100.
  EXPECT_EQ(app.RunUntil(100), 1);
  EXPECT_EQ(t.at, (std::vector<double>{34, 68}));
}

TEST_F(TimeOutTest, ZeroDelayRequestDuringFiringFiresInTheSameRun) {
  Ticker t{&app, &a, 0, {}};
  app.AddTimeOut(5, &a, &t, Retick, nullptr);
  // The two follow-ups come due at 5 as well, which is not past the limit, so the same run takes
  // them in.
  EXPECT_EQ(app.RunUntil(5), 3);
  EXPECT_EQ(t.at, (std::vector<double>{5, 5, 5}));
}

TEST_F(TimeOutTest, LateLoopFiresOverdueTimeOutsWithoutMovingTheClockBack) {
  app.AddTimeOut(34, &a, Tag(1), Record, nullptr);
  app.AdvanceClock(50);
  EXPECT_EQ(app.RunUntil(50), 1);
  EXPECT_EQ(firings.ms, (std::vector<double>{50}));
}

TEST_F(TimeOutTest, RunUntilIdleStopsAtThePredicateOrTheLimit) {
  app.AddTimeOut(10, &a, Tag(1), Record, nullptr);
  app.AddTimeOut(20, &b, Tag(2), Record, nullptr);
  app.AddTimeOut(90, &a, Tag(3), Record, nullptr);
  // The predicate turns true once tag 1 has fired at 10, which leaves tags 2 and 3 pending.
  EXPECT_EQ(app.RunUntilIdle(1000, [&] { return firings.tags.size() == 1; }), 1);
  EXPECT_EQ(app.RunUntilIdle(50), 1);
  EXPECT_EQ(app.NowMs(), 20);  // not moved to the limit
  EXPECT_EQ(app.RunUntilIdle(1000), 1);
  EXPECT_EQ(app.PendingTimeOutCount(), 0);
}

TEST(TimeOutLifetimeTest, DestroyingTheApplicationCancelsItsTimeOuts) {
  const long before = RyxGetLiveCounts().timeOuts;
  TestCommand a;
  {
    RyxApplication app;
    // Would fail the test if the destructor fired what it cancels. Its delay differs from the next
    // request's, since an equal pair would be replaced and the count would rise by one instead of
    // two.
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
  // Holds only if no application from an earlier test in this process is still the main one.
  ASSERT_EQ(RyxApplication::MainApplication(), nullptr);
  {
    RyxApplication first;
    RyxApplication second;
    EXPECT_EQ(RyxApplication::MainApplication(), &first);
    RyxApplication::SetMainApplication(nullptr);
    EXPECT_EQ(RyxApplication::MainApplication(), nullptr);
    RyxApplication::SetMainApplication(&second);
    EXPECT_EQ(RyxApplication::MainApplication(), &second);
  }
  EXPECT_EQ(RyxApplication::MainApplication(), nullptr);
}
}  // namespace
