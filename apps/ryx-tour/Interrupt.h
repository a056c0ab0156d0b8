// Ctrl-C during `run`, `play` and `demo`: SIGINT only sets a flag, which the runner
// reads between slices of its event loop (RunOptions::interrupt) to end the tour
// through the controller.
#pragma once

#include <csignal>

namespace ryxtour {

// Catches SIGINT while it lives. The first one sets the flag and gives SIGINT back its
// default action, so that a second Ctrl-C ends the process at once.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();  // the previous action back
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // The flag, for RunOptions::interrupt: non-zero once SIGINT came.
  static const volatile std::sig_atomic_t* Flag();

 private:
  struct sigaction previous_ {};
};

}  // namespace ryxtour
