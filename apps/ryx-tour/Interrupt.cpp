#include "Interrupt.h"

#include "render/PendingFile.h"

namespace ryxtour {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void OnStopSignal(int signal) {
  int none = 0;
  if (g_signal.compare_exchange_strong(none, signal)) return;
  // The second: no waiting for the tour to end. What the pictures had written so far
  // goes, and the program dies of the signal, as it would have without a handler.
  render::PendingFile::RemoveAllNow();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);  // delivered as the handler returns (the signal is blocked within it)
}

}  // namespace

InterruptScope::InterruptScope() {
  g_signal = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No stop signal interrupts the handling of another one.
  for (int s : kStopSignals)
    sigaddset(&action.sa_mask, s);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i)
    sigaction(kStopSignals[i], &action, &previous_[i]);
}

InterruptScope::~InterruptScope() {
  for (int i = 0; i < 3; ++i)
    sigaction(kStopSignals[i], &previous_[i], nullptr);
}

const std::atomic<int>* InterruptScope::Flag() {
  return &g_signal;
}

int InterruptScope::Signal() {
  return g_signal.load();
}

int SignalExitStatus(int signal) {
  return 128 + signal;
}

std::string SignalAccount(int signal) {
  switch (signal) {
    case SIGINT:
      return "interrupted (SIGINT)";
    case SIGTERM:
      return "terminated (SIGTERM)";
    case SIGHUP:
      return "hung up (SIGHUP)";
    default:
      return "stopped by signal " + std::to_string(signal);
  }
}

}  // namespace ryxtour
