// The host application: clock, event loop and time-outs; counters; exit functions;
// the default tolerance.
#include "RyxApplication.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "RyxHostInternal.h"

namespace {
// A requested time-out. While it fires it stays in the list as a *firing slot*: not
// pending (no function, due never), so that a request for its own pair from its
// callback re-arms it where it is, without a removal and an insertion per tick.
struct TimeOut {
  RyxCommand* command;
  int ms;
  void* data;
  RyxTimeOutFunction function;  // null in a firing slot
  double due;                   // clock ms; +infinity in a firing slot
  int64_t dueMs;                // on a virtual clock, `due` as whole ms
  uint64_t order;               // request order, breaks ties of due time

  bool Pending() const { return function != nullptr; }
};

constexpr double kNever = std::numeric_limits<double>::infinity();
// A virtual clock stops at 2^53 ms (285,000 years): up to there a double holds its
// every millisecond.
constexpr int64_t kVirtualEndMs = int64_t{1} << 53;
}  // namespace

struct RyxApplicationState {
  RyxClockMode mode;
  // A virtual clock's time in whole ms. Kept as an integer: the tick's clock reading is
  // on the way to its frame's first computation, and integer steps are the shortest.
  int64_t virtualMs = 0;
  std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();
  // Pending time-outs, at most one per (command, ms), and the slots of time-outs firing
  // now that their callbacks have not asked for again. The order of the entries means
  // nothing: ties of due time fire in request order through `order`.
  std::vector<TimeOut> pending;
  uint64_t nextOrder = 0;
  // Event loops of this application running now (a time-out may run the loop again).
  // An application destroyed from inside one of them leaves its state to the outermost
  // loop, which stops touching it and frees it: no loop reads freed memory, and a tick
  // pays no reference counting for it.
  int running = 0;
  bool destroyed = false;

  // The clock's time in ms (see RyxApplication::NowMs), read without a call through the
  // library's interface: the event loop and the counters read it on every tick.
  double Now() const {
    if (mode == RyxClockMode::Virtual) return static_cast<double>(virtualMs);
    return RealNow();
  }
  double RealNow() const {
    const auto elapsed = std::chrono::steady_clock::now() - realStart;
    return std::chrono::duration<double, std::milli>(elapsed).count();
  }

  // Moves the clock to the due time of a time-out about to fire. A virtual clock's due
  // times are whole milliseconds (its time is whole and delays are whole), so it jumps
  // there without rounding; a real clock waits.
  void ReachDue(const TimeOut& t);
  // Moves a virtual clock forward to the whole ms at or below `ms`, never back and never
  // past its end; nothing moves for a time that is not a number.
  void MoveVirtualClockTo(double ms) {
    if (!(ms > static_cast<double>(virtualMs))) return;
    const int64_t whole =
        ms < static_cast<double>(kVirtualEndMs) ? static_cast<int64_t>(ms) : kVirtualEndMs;
    if (whole > virtualMs) virtualMs = whole;
  }

  // The earliest pending time-out, or null. Walked by pointer: a tour's tick is
  // usually the only one pending, and this runs twice a tick. A firing slot is never
  // earlier than a pending time-out (it is due never).
  TimeOut* Earliest() {
    TimeOut* best = pending.data();
    TimeOut* const end = best + pending.size();
    if (best == end) return nullptr;
    for (TimeOut* t = best + 1; t != end; ++t)
      if (t->due < best->due || (t->due == best->due && t->order < best->order)) best = t;
    return best->Pending() ? best : nullptr;
  }
  // The entry of (command, ms), pending or firing, or null. There is at most one.
  TimeOut* Slot(int ms, const RyxCommand* command) {
    TimeOut* const end = pending.data() + pending.size();
    for (TimeOut* t = pending.data(); t != end; ++t)
      if (t->command == command && t->ms == ms) return t;
    return nullptr;
  }
  // The pending time-out of (command, ms), or null.
  TimeOut* Find(int ms, const RyxCommand* command) {
    TimeOut* const t = Slot(ms, command);
    return t != nullptr && t->Pending() ? t : nullptr;
  }
  // Takes a pending time-out out of the list.
  void Erase(TimeOut* t) {
    if (t + 1 == pending.data() + pending.size())
      pending.pop_back();
    else
      pending.erase(pending.begin() + (t - pending.data()));
    --RyxHostGlobals().live.timeOuts;
  }
  // Takes out every firing slot that its callback did not ask for again (a time-out
  // that fired for the last time, or a slot left by a loop inside a callback).
  __attribute__((noinline)) void DropFiringSlots() {
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [](const TimeOut& t) { return !t.Pending(); }),
                  pending.end());
  }
  // The request for (command, ms) appended: the list grows (rarely: a tour's tick
  // re-arms its own slot).
  TimeOut* Append(int ms, RyxCommand* command);
};

TimeOut* RyxApplicationState::Append(int ms, RyxCommand* command) {
  pending.push_back(TimeOut{command, ms, nullptr, nullptr, kNever, 0, 0});
  return &pending.back();
}

namespace {
// The counter started or read last, which a running tour reads on every tick, so that
// the tick does not search the counters: its handle (-1 for none) and start, in clock
// ms, the application whose clock read it last and, when that clock is virtual and the
// start whole (a counter started on a virtual clock), the clock's time itself and the
// start in whole ms, for a reading in integer steps with no lookup on the way.
struct LastCounter {
  int handle = -1;
  double start = 0;
  const RyxApplication* app = nullptr;
  const int64_t* virtualMs = nullptr;  // null when the reading takes the whole way
  int64_t startMs = 0;

  void Remember(int counter, double at, const RyxApplication* reader,
                const RyxApplicationState& clock) {
    handle = counter;
    start = at;
    app = reader;
    const bool whole = at >= 0 && at < static_cast<double>(kVirtualEndMs) &&
                       at == static_cast<double>(static_cast<int64_t>(at));
    virtualMs = whole && clock.mode == RyxClockMode::Virtual ? &clock.virtualMs : nullptr;
    startMs = whole ? static_cast<int64_t>(at) : 0;
  }
  // An application going away takes its clock with it.
  void Forget(const RyxApplication* gone) {
    if (app != gone) return;
    app = nullptr;
    virtualMs = nullptr;
  }
};
LastCounter gLastCounter;
}  // namespace

namespace {
int ClampDelay(int ms) {
  return ms < 0 ? 0 : ms;
}
}  // namespace

RyxApplication* RyxApplication::main_ = nullptr;

RyxApplication::RyxApplication(RyxClockMode mode) : state_(new RyxApplicationState) {
  state_->mode = mode;
  if (main_ == nullptr) main_ = this;
}

RyxApplication::~RyxApplication() {
  long pendingNow = 0;
  for (const TimeOut& t : state_->pending)
    if (t.Pending()) ++pendingNow;
  RyxHostGlobals().live.timeOuts -= pendingNow;
  state_->pending.clear();
  gLastCounter.Forget(this);
  if (main_ == this) main_ = nullptr;
  if (state_->running > 0)
    state_->destroyed = true;  // the running loops see it; the outermost frees the state
  else
    delete state_;
}

RyxApplication* RyxApplication::MainApplication() {
  return main_;
}

void RyxApplication::SetMainApplication(RyxApplication* app) {
  main_ = app;
}

RyxClockMode RyxApplication::GetClockMode() const {
  return state_->mode;
}

namespace {
// Arms `slot`, the entry of (command, ms): due `ms` from now, in the order of this
// request. A firing slot becomes pending again.
inline int Arm(RyxApplicationState& state, RyxHostState& host, TimeOut* slot, int ms, void* data,
               RyxTimeOutFunction function, int* out) {
  if (!slot->Pending()) ++host.live.timeOuts;
  slot->data = data;
  slot->function = function;
  if (state.mode == RyxClockMode::Virtual) {
    // Never past the clock's end (a virtual clock's time and delays are far below the
    // integer's range).
    slot->dueMs = state.virtualMs < kVirtualEndMs - ms ? state.virtualMs + ms : kVirtualEndMs;
    slot->due = static_cast<double>(slot->dueMs);
  } else {
    slot->due = state.RealNow() + ms;
  }
  slot->order = state.nextOrder++;
  const int id = host.nextTimeOutId++;
  if (out != nullptr) *out = id;
  return id;
}

// RyxApplication::AddTimeOut in full.
__attribute__((noinline)) int RequestTimeOut(RyxApplicationState& state, int ms,
                                             RyxCommand* command, void* data,
                                             RyxTimeOutFunction function, int* out) {
  if (function == nullptr) {  // nothing could be called
    if (out != nullptr) *out = 0;
    return 0;
  }
  ms = ClampDelay(ms);
  RyxHostState& host = RyxHostGlobals();
  // A request for a pending pair takes its place, and one from a time-out's own callback
  // takes its firing slot: either way the time-out is due anew, in the order of this
  // request. With a delay of 1 ms or more the due time is later than the time-out
  // firing now, so a loop never fires it in the same instant.
  TimeOut* slot = state.Slot(ms, command);
  if (slot == nullptr) slot = state.Append(ms, command);
  return Arm(state, host, slot, ms, data, function, out);
}
}  // namespace

int RyxApplication::AddTimeOut(int ms, RyxCommand* command, void* data, RyxTimeOutFunction function,
                               int* out) {
  // A tick asking for itself again from its callback, on a virtual clock, finds its
  // firing slot and arms it with no call; anything else takes the whole way.
  RyxApplicationState& state = *state_;
  RyxHostState* const host = gRyxHostState.load(std::memory_order_acquire);
  TimeOut* const slot =
      function != nullptr && ms >= 0 && host != nullptr && state.mode == RyxClockMode::Virtual
          ? state.Slot(ms, command)
          : nullptr;
  if (slot == nullptr) return RequestTimeOut(state, ms, command, data, function, out);
  return Arm(state, *host, slot, ms, data, function, out);
}

void RyxApplication::RemoveTimeOut(int ms, RyxCommand* command) {
  if (TimeOut* const pending = state_->Find(ClampDelay(ms), command)) state_->Erase(pending);
}

int RyxApplication::PendingTimeOutCount(const RyxCommand* command) const {
  int n = 0;
  for (const TimeOut& t : state_->pending)
    if (t.Pending() && (command == nullptr || t.command == command)) ++n;
  return n;
}

int RyxApplication::IsTimeOutPending(int ms, const RyxCommand* command) const {
  return state_->Find(ClampDelay(ms), command) != nullptr ? 1 : 0;
}

double RyxApplication::NextDueMs() const {
  const TimeOut* const next = state_->Earliest();
  return next == nullptr ? -1.0 : next->due;
}

double RyxApplication::NowMs() const {
  return state_->Now();
}

namespace {
// Moves the clock to `ms`: a virtual clock jumps (never backwards) to the whole ms at or
// below it, a real one waits.
void ReachTime(RyxApplicationState& state, double ms) {
  if (state.mode == RyxClockMode::Virtual) {
    // Not later than now (the loop's end, reached by its last time-out): nothing moves.
    state.MoveVirtualClockTo(ms);
    return;
  }
  if (!std::isfinite(ms)) return;
  const auto due = state.realStart + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::duration<double, std::milli>(ms));
  std::this_thread::sleep_until(due);
}

}  // namespace

inline void RyxApplicationState::ReachDue(const TimeOut& t) {
  if (mode == RyxClockMode::Virtual) {
    if (t.dueMs > virtualMs) virtualMs = t.dueMs;
    return;
  }
  ReachTime(*this, t.due);
}

namespace {
// Fires the earliest pending time-out when it is due by `limit`; false when none is.
// The function may destroy the application: nothing of `state` but its `destroyed`
// flag is read after it then.
inline bool FireNext(RyxApplicationState& state, double limit) {
  TimeOut* const next = state.Earliest();
  if (next == nullptr || next->due > limit) return false;
  // Only what the call needs is kept. The entry becomes the time-out's firing slot: not
  // pending while its function runs (which may ask for the same pair again, and re-arm
  // the slot, or add others, and move the list).
  const RyxTimeOutFunction function = next->function;
  RyxCommand* const command = next->command;
  void* const data = next->data;
  const int ms = next->ms;
  const TimeOut* const list = state.pending.data();
  state.ReachDue(*next);
  next->function = nullptr;
  next->due = kNever;
  --RyxHostGlobals().live.timeOuts;
  function(command, 0, data);
  if (state.destroyed) return true;
  // Re-armed where it was, as a tour's tick is: nothing more to do. Otherwise (the list
  // moved, or the slot is no longer armed for this pair) the slots of the time-outs that
  // are over go.
  if (state.pending.data() != list || next >= list + state.pending.size() || !next->Pending() ||
      next->command != command || next->ms != ms)
    state.DropFiringSlots();
  return true;
}

// Marks an event loop of `state`'s application as running, for as long as it lives.
class RunningLoop {
 public:
  explicit RunningLoop(RyxApplicationState* state) : state_(state) { ++state_->running; }
  ~RunningLoop() {
    // The outermost loop of an application destroyed meanwhile frees its state.
    if (--state_->running == 0 && state_->destroyed) delete state_;
  }
  RunningLoop(const RunningLoop&) = delete;
  RunningLoop& operator=(const RunningLoop&) = delete;
  // True once the application was destroyed: the loop must stop at once.
  bool Over() const { return state_->destroyed; }

 private:
  RyxApplicationState* state_;
};

// RyxApplication::RunUntil on the application's state, which a time-out may destroy.
inline int RunLoopUntil(RyxApplicationState* state, double ms) {
  if (std::isnan(ms)) return 0;
  const RunningLoop loop(state);
  int fired = 0;
  for (;;) {
    const bool more = FireNext(*state, ms);
    if (loop.Over()) return fired + 1;
    if (!more) break;
    ++fired;
  }
  if (state->mode == RyxClockMode::Virtual)
    state->MoveVirtualClockTo(ms);
  else
    ReachTime(*state, ms);
  return fired;
}
}  // namespace

int RyxApplication::RunUntil(double ms) {
  return RunLoopUntil(state_, ms);
}

int RyxApplication::RunFor(double ms) {
  return RunLoopUntil(state_, state_->Now() + ms);
}

int RyxApplication::RunUntilIdle(double limitMs, const std::function<bool()>& predicate) {
  if (std::isnan(limitMs)) return 0;
  RyxApplicationState* const state = state_;  // `this` may be destroyed by a time-out
  const RunningLoop loop(state);
  int fired = 0;
  for (;;) {
    if (predicate && predicate()) break;
    if (loop.Over()) break;
    const bool more = FireNext(*state, limitMs);
    if (loop.Over()) return fired + 1;
    if (!more) break;
    ++fired;
  }
  return fired;
}

void RyxApplication::AdvanceClock(double ms) {
  if (state_->mode != RyxClockMode::Virtual || !(ms > 0) || !std::isfinite(ms)) return;
  state_->MoveVirtualClockTo(static_cast<double>(state_->virtualMs) + std::floor(ms));
}

// ---------------------------------------------------------------- counters

int RyxResetTimes(int handle) {
  const RyxApplication* const app = RyxApplication::MainApplication();
  if (app == nullptr) return -1;
  RyxHostState& s = RyxHostGlobals();
  const double now = app->NowMs();
  if (handle == -1) {
    handle = s.nextCounter++;
    s.counterStarts[handle] = now;
    ++s.live.counters;
  } else {
    const auto it = s.counterStarts.find(handle);
    if (it == s.counterStarts.end()) return -1;
    it->second = now;
  }
  gLastCounter.Remember(handle, now, app, *app->state_);
  return handle;
}

namespace {
// RyxGetTimes in full: any handle, any clock, any reading; `app` is the main
// application and `clock` its state.
__attribute__((noinline)) int ReadCounter(int handle, unsigned int* first, unsigned int* ms,
                                          const RyxApplication* app,
                                          const RyxApplicationState* clock) {
  if (handle == -1 || app == nullptr) return 1;
  if (handle != gLastCounter.handle || app != gLastCounter.app) {
    RyxHostState& s = RyxHostGlobals();
    const auto it = s.counterStarts.find(handle);
    if (it == s.counterStarts.end()) return 1;
    gLastCounter.Remember(handle, it->second, app, *clock);
  }
  const double elapsed = clock->Now() - gLastCounter.start;
  // Truncated to whole ms, then kept to 32 bits as the counter wraps.
  unsigned int value = 0;
  if (elapsed > 0 && elapsed < 4294967296.0)
    value = static_cast<unsigned int>(static_cast<int64_t>(elapsed));
  else if (elapsed > 0 && std::isfinite(elapsed) && elapsed < 1.8e19)
    value = static_cast<unsigned int>(static_cast<uint64_t>(elapsed) & 0xFFFFFFFFu);
  if (ms != nullptr) *ms = value;
  if (first != nullptr) *first = value / 1000u;
  return 0;
}
}  // namespace

int RyxGetTimes(int handle, unsigned int* first, unsigned int* ms) {
  // A running tour's tick reads the counter it read last, on the same virtual clock,
  // less than 2^32 ms (49 days) after its start: that reading is an integer difference
  // of the clock's time, with no call and no lookup on the way to it.
  const RyxApplication* const app = RyxApplication::main_;
  const LastCounter& last = gLastCounter;
  if (handle != last.handle || handle == -1 || last.virtualMs == nullptr || app != last.app ||
      app == nullptr)
    return ReadCounter(handle, first, ms, app, app != nullptr ? app->state_ : nullptr);
  const int64_t elapsed = *last.virtualMs - last.startMs;
  if (static_cast<uint64_t>(elapsed) >= (uint64_t{1} << 32))
    return ReadCounter(handle, first, ms, app, app->state_);
  const auto value = static_cast<unsigned int>(elapsed);
  if (ms != nullptr) *ms = value;
  if (first != nullptr) *first = value / 1000u;
  return 0;
}

void RyxReleaseTimes(int handle) {
  RyxHostState& s = RyxHostGlobals();
  if (s.counterStarts.erase(handle) > 0) --s.live.counters;
  if (handle == gLastCounter.handle) gLastCounter.handle = -1;
}

// ---------------------------------------------------------------- exit functions

namespace {
void RunExitFunctionsAtExit() {
  RyxRunExitFunctions();
}
}  // namespace

void RyxCallOnExit(RyxExitFunction function, int code) {
  RyxHostState& s = RyxHostGlobals();
  if (function == nullptr) return;
  s.exitFunctions.emplace_back(function, code);
  if (!s.exitHookInstalled) {
    s.exitHookInstalled = true;
    std::atexit(RunExitFunctionsAtExit);
  }
}

void RyxRunExitFunctions() {
  auto& functions = RyxHostGlobals().exitFunctions;
  // One at a time from the back: a function may register another, which then runs too.
  while (!functions.empty()) {
    const auto entry = functions.back();
    functions.pop_back();
    entry.first(entry.second);
  }
}

int RyxExitFunctionCount() {
  return static_cast<int>(RyxHostGlobals().exitFunctions.size());
}

// ---------------------------------------------------------------- tolerance

const RyxTolerance* RyxGetDefaultTolerance() {
  static const RyxTolerance* const tolerance =
      new RyxTolerance(kRyxAngleTolerance, kRyxLengthTolerance);
  ++RyxHostGlobals().toleranceFetches;
  return tolerance;
}

int RyxDefaultToleranceFetchCount() {
  return RyxHostGlobals().toleranceFetches;
}
