// The signals that ask a run to stop: SIGINT (Ctrl-C), SIGTERM (kill, timeout, a service
// manager) and SIGHUP (the terminal went away). During `run`, `play` and `demo` each only
// records which came; the runner reads that between slices of its event loop
// (RunOptions::interrupt) and ends the tour through the controller, the summary is
// written and the pictures completed, and the program exits with 128 + the signal.
#pragma once

#include <atomic>
#include <csignal>
#include <string>

namespace ryxtour {

// Catches SIGINT, SIGTERM and SIGHUP while it lives. The first of them is recorded; a
// second (of any of the three) ends the program at once, by that signal, after removing
// the temporary files of the pictures being written (render/PendingFile.h), so that
// nothing half-written is left, neither under the name asked for nor beside it.
class InterruptScope {
 public:
  InterruptScope();
  ~InterruptScope();  // the previous actions back
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

  // The flag, for RunOptions::interrupt: the number of the first signal that came, 0
  // before one comes.
  static const std::atomic<int>* Flag();
  // The first signal that came, 0 for none.
  static int Signal();

 private:
  struct sigaction previous_[3] = {};  // SIGINT's, SIGTERM's and SIGHUP's
};

// The exit status of a run ended by `signal`: 128 + its number (130 for SIGINT).
int SignalExitStatus(int signal);
// How the one line of an ended run names `signal`: "interrupted (SIGINT)",
// "terminated (SIGTERM)", "hung up (SIGHUP)".
std::string SignalAccount(int signal);

}  // namespace ryxtour
