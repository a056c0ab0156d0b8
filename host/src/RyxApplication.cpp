// The host application: clock, event loop and time-outs; counters; exit functions;
// the default tolerance.
#include "RyxApplication.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "RyxHostInternal.h"

namespace {
struct TimeOut {
  RyxCommand* command;
  int ms;
  void* data;
  RyxTimeOutFunction function;
  double due;      // clock ms
  uint64_t order;  // request order, breaks ties of due time
};
}  // namespace

struct RyxApplicationState {
  RyxClockMode mode;
  double virtualNow = 0;  // whole ms
  std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();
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
    if (mode == RyxClockMode::Virtual) return virtualNow;
    const auto elapsed = std::chrono::steady_clock::now() - realStart;
    return std::chrono::duration<double, std::milli>(elapsed).count();
  }

  // Moves the clock to the due time of a time-out about to fire. A virtual clock's due
  // times are whole milliseconds (its time is whole and delays are whole), so it jumps
  // there without rounding; a real clock waits.
  void ReachDue(double due);

  // The earliest pending time-out, or null. Walked by pointer: a tour's tick is
  // usually the only one pending, and this runs twice a tick.
  TimeOut* Earliest() {
    TimeOut* best = pending.data();
    TimeOut* const end = best + pending.size();
    if (best == end) return nullptr;
    for (TimeOut* t = best + 1; t != end; ++t)
      if (t->due < best->due || (t->due == best->due && t->order < best->order)) best = t;
    return best;
  }
  void Erase(TimeOut* t) {
    // The order of the others is kept (ties fire in request order through `order`, not
    // the position, but a short list is cheapest left as it is).
    if (t + 1 == pending.data() + pending.size())
      pending.pop_back();
    else
      pending.erase(pending.begin() + (t - pending.data()));
    --RyxHostGlobals().live.timeOuts;
  }
  TimeOut* Find(int ms, const RyxCommand* command) {
    TimeOut* const end = pending.data() + pending.size();
    for (TimeOut* t = pending.data(); t != end; ++t)
      if (t->command == command && t->ms == ms) return t;
    return nullptr;
  }
};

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
  RyxHostGlobals().live.timeOuts -= static_cast<long>(state_->pending.size());
  state_->pending.clear();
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

int RyxApplication::AddTimeOut(int ms, RyxCommand* command, void* data, RyxTimeOutFunction function,
                               int* out) {
  if (function == nullptr) {  // nothing could be called
    if (out != nullptr) *out = 0;
    return 0;
  }
  ms = ClampDelay(ms);
  RyxApplicationState& state = *state_;
  RyxHostState& host = RyxHostGlobals();
  // With a delay of 1 ms or more the due time is later than the time-out firing now,
  // so a loop never fires it in the same instant. A request for a pending pair takes
  // its place: the time-out is due anew, in the order of this request.
  const TimeOut timeOut{command, ms, data, function, state.Now() + ms, state.nextOrder++};
  if (TimeOut* const existing = state.Find(ms, command)) {
    *existing = timeOut;
  } else {
    state.pending.push_back(timeOut);
    ++host.live.timeOuts;
  }
  const int id = host.nextTimeOutId++;
  if (out != nullptr) *out = id;
  return id;
}

void RyxApplication::RemoveTimeOut(int ms, RyxCommand* command) {
  if (TimeOut* const pending = state_->Find(ClampDelay(ms), command)) state_->Erase(pending);
}

int RyxApplication::PendingTimeOutCount(const RyxCommand* command) const {
  int n = 0;
  for (const TimeOut& t : state_->pending)
    if (command == nullptr || t.command == command) ++n;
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
// Moves the clock to `ms`: a virtual clock jumps (never backwards), a real one waits.
void ReachTime(RyxApplicationState& state, double ms) {
  if (!std::isfinite(ms)) return;
  if (state.mode == RyxClockMode::Virtual) {
    // Not later than now (the loop's end, reached by its last time-out): nothing moves.
    if (!(ms > state.virtualNow)) return;
    const double whole = std::floor(ms);
    if (whole > state.virtualNow) state.virtualNow = whole;
    return;
  }
  const auto due = state.realStart + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::duration<double, std::milli>(ms));
  std::this_thread::sleep_until(due);
}

}  // namespace

inline void RyxApplicationState::ReachDue(double due) {
  if (mode == RyxClockMode::Virtual) {
    if (due > virtualNow) virtualNow = due;
    return;
  }
  ReachTime(*this, due);
}

namespace {
// Fires the earliest pending time-out when it is due by `limit`; false when none is.
// The function may destroy the application: nothing of `state` is read after it here.
inline bool FireNext(RyxApplicationState& state, double limit) {
  TimeOut* const next = state.Earliest();
  if (next == nullptr || next->due > limit) return false;
  // Only what the call needs is kept: the request is erased before the call (the
  // function may ask for the same pair again), and the list may grow while it runs.
  const RyxTimeOutFunction function = next->function;
  RyxCommand* const command = next->command;
  void* const data = next->data;
  state.ReachDue(next->due);
  state.Erase(next);
  function(command, 0, data);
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
}  // namespace

int RyxApplication::RunUntil(double ms) {
  if (std::isnan(ms)) return 0;
  RyxApplicationState* const state = state_;  // `this` may be destroyed by a time-out
  const RunningLoop loop(state);
  int fired = 0;
  for (;;) {
    const bool more = FireNext(*state, ms);
    if (loop.Over()) return fired + 1;
    if (!more) break;
    ++fired;
  }
  ReachTime(*state, ms);
  return fired;
}

int RyxApplication::RunFor(double ms) {
  return RunUntil(state_->Now() + ms);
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
  state_->virtualNow += std::floor(ms);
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
  s.lastCounter = handle;
  s.lastCounterStart = now;
  return handle;
}

int RyxGetTimes(int handle, unsigned int* first, unsigned int* ms) {
  const RyxApplication* const app = RyxApplication::MainApplication();
  if (handle == -1 || app == nullptr) return 1;
  RyxHostState& s = RyxHostGlobals();
  if (handle != s.lastCounter) {
    const auto it = s.counterStarts.find(handle);
    if (it == s.counterStarts.end()) return 1;
    s.lastCounter = handle;
    s.lastCounterStart = it->second;
  }
  const double elapsed = app->NowMs() - s.lastCounterStart;
  // Truncated to whole ms, then kept to 32 bits as the counter wraps. A reading below
  // 2^32 ms (49 days), as every tick's is, converts in one step.
  unsigned int value = 0;
  if (elapsed > 0 && elapsed < 4294967296.0)
    value = static_cast<unsigned int>(static_cast<int64_t>(elapsed));
  else if (elapsed > 0 && std::isfinite(elapsed) && elapsed < 1.8e19)
    value = static_cast<unsigned int>(static_cast<uint64_t>(elapsed) & 0xFFFFFFFFu);
  if (ms != nullptr) *ms = value;
  if (first != nullptr) *first = value / 1000u;
  return 0;
}

void RyxReleaseTimes(int handle) {
  RyxHostState& s = RyxHostGlobals();
  if (s.counterStarts.erase(handle) > 0) --s.live.counters;
  if (handle == s.lastCounter) s.lastCounter = -1;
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
