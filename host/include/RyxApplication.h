/// @file
/// Host application: clock, event loop and time-outs; elapsed-time counters; exit
/// functions; the default tolerance.
///
/// Time is deterministic by default: the application's clock is *virtual* and moves
/// only when the event loop advances it, so the same calls give the same results at
/// the same virtual times. The *real* mode follows the steady wall clock.
#pragma once

#include <cstdint>
#include <functional>

#include "RyxHostExport.h"

class RyxCommand;
struct RyxApplicationState;

/// A time-out function: the requesting command, an integer (always 0 here) and the
/// client data given with the request.
typedef void (*RyxTimeOutFunction)(RyxCommand* command, int value, void* clientData);

/// How an application's clock runs: Virtual moves only when the event loop advances it
/// (deterministic, the default); Real follows the steady wall clock.
enum class RyxClockMode { Virtual, Real };

/// The host application: its clock, its event loop and the pending time-outs.
///
/// One application is the main one (MainApplication); the elapsed-time counters read
/// its clock. Not copyable.
class RYX_HOST_API RyxApplication {
 public:
  /// Creates an application whose clock starts at 0 ms. It becomes the main
  /// application when none is installed.
  explicit RyxApplication(RyxClockMode mode = RyxClockMode::Virtual);
  /// Cancels every pending time-out; uninstalls itself when it is the main one.
  ~RyxApplication();
  RyxApplication(const RyxApplication&) = delete;
  RyxApplication& operator=(const RyxApplication&) = delete;

  /// The installed application, or null when none is.
  static RyxApplication* MainApplication();
  /// Installs `app` (null uninstalls). Tests use it for the "no main application" paths.
  static void SetMainApplication(RyxApplication* app);

  /// The clock mode given at construction.
  RyxClockMode GetClockMode() const;

  // ---- time-outs
  /// Schedules one call of `function(command, 0, data)` at now + `ms` (ms ≥ 0; a
  /// negative delay counts as 0). At most one time-out is pending per (command, ms): a
  /// new request for the same pair replaces the pending one. A time-out is not pending
  /// while its function runs; asked for again from there, it is pending again. Writes an identifier to
  /// `out` when it is not null and returns it (non-zero). A null `function` schedules
  /// nothing: 0 is returned (and written to `out`).
  int AddTimeOut(int ms, RyxCommand* command, void* data, RyxTimeOutFunction function, int* out);
  /// Cancels the pending time-out of (command, ms), if any.
  void RemoveTimeOut(int ms, RyxCommand* command);
  /// Number of pending time-outs (of `command` only, when it is not null).
  int PendingTimeOutCount(const RyxCommand* command = nullptr) const;
  /// Non-zero when a time-out of (command, ms) is pending.
  int IsTimeOutPending(int ms, const RyxCommand* command) const;
  /// Due time of the earliest pending time-out, in clock ms; -1 when none is pending.
  double NextDueMs() const;

  // ---- the clock and the event loop
  /// The clock's current time in milliseconds since the application was made.
  /// Virtual clocks move in whole milliseconds and stop at 2^53 ms.
  double NowMs() const;
  /// Fires due time-outs in due-time order (ties in request order) until the clock
  /// reaches `ms`, then sets the clock to `ms` (virtual) or waits until then (real).
  /// A time-out requested while another fires is not fired in that same instant
  /// unless its delay is 0. Returns the number of time-outs fired.
  int RunUntil(double ms);
  /// RunUntil(NowMs() + ms).
  int RunFor(double ms);
  /// Fires time-outs until none is pending or `predicate` (when given) returns true
  /// (checked before each time-out), but never past the clock time `limitMs`.
  /// Returns the number fired.
  int RunUntilIdle(double limitMs, const std::function<bool()>& predicate = nullptr);
  /// Virtual clocks only: moves the clock forward by `ms` without firing anything
  /// (a late tick, a busy host). No effect on real clocks.
  void AdvanceClock(double ms);

 private:
  // The counters keep the clock they read last, to read it without a call on every tick.
  friend RYX_HOST_API int RyxResetTimes(int handle);
  friend RYX_HOST_API int RyxGetTimes(int handle, unsigned int* first, unsigned int* ms);
  static RyxApplication* main_;  ///< the installed application, not owned; null at load
  RyxApplicationState* state_;
};

// ---- elapsed-time counters, read on the main application's clock

/// Starts a counter and returns its handle (≥ 0) when `handle` is -1; any other
/// argument restarts that counter when it exists and returns it, or returns -1.
/// Returns -1 when no main application is installed.
RYX_HOST_API int RyxResetTimes(int handle);
/// Writes the whole milliseconds elapsed since the counter's start (truncated, unsigned
/// 32-bit) into `*ms` and the same value in seconds into `*first`; returns 0. Returns
/// non-zero, writing nothing, for -1, a released or unknown handle, or when no main
/// application is installed. Either output may be null.
RYX_HOST_API int RyxGetTimes(int handle, unsigned int* first, unsigned int* ms);
/// Frees the counter; unknown handles are ignored.
RYX_HOST_API void RyxReleaseTimes(int handle);

// ---- exit functions

/// An exit function: called with the code given to RyxCallOnExit; its result is ignored.
typedef int (*RyxExitFunction)(int);
/// Registers `function`, called with `code` once when the process exits (or when
/// RyxRunExitFunctions runs). Registrations are kept in order and each is called once.
RYX_HOST_API void RyxCallOnExit(RyxExitFunction function, int code);
/// Runs the registered exit functions now, last registered first, and forgets them.
RYX_HOST_API void RyxRunExitFunctions();
/// Number of registrations not yet run.
RYX_HOST_API int RyxExitFunctionCount();

// ---- tolerance

/// The host's default tolerance values.
class RYX_HOST_API RyxTolerance {
 public:
  /// The angle (radians, > 0; 1e-6 here) at or below which two directions count as the
  /// same.
  double GetAngleTolerance() const { return angle_; }
  /// Length tolerance in scene units (1e-6 here).
  double GetLengthTolerance() const { return length_; }

 private:
  friend RYX_HOST_API const RyxTolerance* RyxGetDefaultTolerance();
  RyxTolerance(double angle, double length) : angle_(angle), length_(length) {}
  double angle_;
  double length_;
};
/// The default tolerance object; valid for the life of the process.
RYX_HOST_API const RyxTolerance* RyxGetDefaultTolerance();
/// How many times RyxGetDefaultTolerance was called (so tests can prove a value is
/// fetched once).
RYX_HOST_API int RyxDefaultToleranceFetchCount();
