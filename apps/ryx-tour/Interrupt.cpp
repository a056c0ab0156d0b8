/*
 * Turns SIGINT into a process-wide flag while an InterruptScope lives, then restores the earlier
 * action.
 */
#include "Interrupt.h"

namespace ryxtour {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) {
  g_interrupted = 1;
}

}  // namespace

InterruptScope::InterruptScope() {
  // Cleared before the handler is installed, so a signal arriving right afterwards is not wiped
  // out.
  g_interrupted = 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, &previous_);
}

InterruptScope::~InterruptScope() {
  sigaction(SIGINT, &previous_, nullptr);
}

const volatile std::sig_atomic_t* InterruptScope::Flag() {
  return &g_interrupted;
}

}  // namespace ryxtour
