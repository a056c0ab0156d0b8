#include "render/GlTurns.h"

#include <condition_variable>
#include <mutex>

namespace ryxtour::render {
namespace {

// The process's turns: how many shared ones are held, whether the exclusive one is,
// and how many threads wait for it (shared turns wait while any does).
struct Turns {
  std::mutex mutex;
  std::condition_variable changed;
  int shared = 0;
  bool exclusive = false;
  int waitingExclusive = 0;
};

Turns& TheTurns() {
  static Turns turns;
  return turns;
}

}  // namespace

void GlTurn::Shared() {
  if (held_ == Held::kShared) return;
  Release();
  Turns& t = TheTurns();
  std::unique_lock<std::mutex> lock(t.mutex);
  t.changed.wait(lock, [&] { return !t.exclusive && t.waitingExclusive == 0; });
  ++t.shared;
  held_ = Held::kShared;
}

void GlTurn::Exclusive() {
  if (held_ == Held::kExclusive) return;
  Release();
  Turns& t = TheTurns();
  std::unique_lock<std::mutex> lock(t.mutex);
  ++t.waitingExclusive;
  t.changed.wait(lock, [&] { return !t.exclusive && t.shared == 0; });
  --t.waitingExclusive;
  t.exclusive = true;
  held_ = Held::kExclusive;
}

void GlTurn::Release() {
  if (held_ == Held::kNone) return;
  Turns& t = TheTurns();
  {
    std::lock_guard<std::mutex> lock(t.mutex);
    if (held_ == Held::kShared)
      --t.shared;
    else
      t.exclusive = false;
  }
  held_ = Held::kNone;
  t.changed.notify_all();
}

}  // namespace ryxtour::render
