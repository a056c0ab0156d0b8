// Turns in the GL (render/GlTurns.h): no turn is held beside an exclusive one, whatever
// the threads and however they change kinds; shared turns are held at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "render/GlTurns.h"

namespace {

using ryxtour::render::GlTurn;

TEST(GlTurns, NoTurnIsHeldBesideAnExclusiveOne) {
  constexpr int kThreads = 6;
  constexpr int kSteps = 3000;
  std::atomic<int> shared{0}, exclusive{0}, overlaps{0}, exclusiveTurns{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      GlTurn turn;  // changed from kind to kind, as a frame's passes change it
      enum { kNone, kShared, kExclusive } held = kNone;
      const auto leave = [&] {
        if (held == kShared) --shared;
        if (held == kExclusive) --exclusive;
        held = kNone;
      };
      for (int i = 0; i < kSteps; ++i) {
        const int step = (i * 7 + t * 3 + i / 5) % 4;
        if (step == 0 || step == 1) {
          if (held == kShared) continue;
          leave();
          turn.Shared();
          held = kShared;
          ++shared;
          if (exclusive.load() != 0) ++overlaps;
        } else if (step == 2) {
          if (held == kExclusive) continue;
          leave();
          turn.Exclusive();
          held = kExclusive;
          ++exclusiveTurns;
          if (exclusive.fetch_add(1) != 0 || shared.load() != 0) ++overlaps;
        } else {
          leave();
          turn.Release();
        }
      }
      leave();
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_GT(exclusiveTurns.load(), kThreads * kSteps / 8) << "exclusive turns were taken";
  GlTurn after;  // every turn was given back
  after.Exclusive();
}

TEST(GlTurns, SharedTurnsAreHeldAtOnce) {
  std::mutex mutex;
  std::condition_variable met;
  int holding = 0;
  std::atomic<int> sawBoth{0};
  const auto hold = [&] {
    GlTurn turn;
    turn.Shared();
    std::unique_lock<std::mutex> lock(mutex);
    ++holding;
    met.notify_all();
    // Bounded only so that a fault fails the test rather than hanging it.
    if (met.wait_for(lock, std::chrono::seconds(60), [&] { return holding == 2; })) ++sawBoth;
  };
  std::thread first(hold), second(hold);
  first.join();
  second.join();
  EXPECT_EQ(sawBoth.load(), 2);
}

}  // namespace
