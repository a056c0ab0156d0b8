// The operation log, and the crash hooks that print it.
#include "OpLog.h"

#include <execinfo.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
#define RYX_TESTER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define RYX_TESTER_SANITIZED 1
#endif
#endif
#ifdef RYX_TESTER_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

OpLog* OpLog::current = nullptr;

// Clears the lines of the episode before, so numbering starts again at #0. It leaves `current`
// alone: a crash report finds this log only once that pointer is set to it.
void OpLog::Begin(uint64_t seed, std::string replay, bool verbose) {
  seed_ = seed;
  replay_ = std::move(replay);
  verbose_ = verbose;
  lines_.clear();
}

void OpLog::Add(int depth, const std::string& line) {
  // The number is the line's index, taken before the push. The eighth line at depth 2 reads "#7 ",
  // then four spaces, then the text.
  std::string text = "#" + std::to_string(lines_.size()) + " ";
  text.append(static_cast<size_t>(2 * depth), ' ');
  text += line;
  lines_.push_back(text);
  if (verbose_) std::fprintf(stderr, "%s\n", text.c_str());
}

void OpLog::AppendToLast(const std::string& text) {
  if (lines_.empty()) return;
  lines_.back() += text;
  // The line itself was already echoed by Add, so the addition goes out on a line of its own.
  if (verbose_) std::fprintf(stderr, "   %s\n", text.c_str());
}

void OpLog::Report(const std::string& message) const {
  std::fprintf(stderr, "\n==== random_tester: episode seed %llu FAILED\n",
               static_cast<unsigned long long>(seed_));
  std::fprintf(stderr, "---- operation log (%zu lines)\n", lines_.size());
  for (const std::string& line : lines_)
    std::fprintf(stderr, "%s\n", line.c_str());
  std::fprintf(stderr, "---- failure\n%s\n", message.c_str());
  std::fprintf(stderr, "---- replay\n%s\n\n", replay_.c_str());
  std::fflush(stderr);
}

// Not async-signal-safe in the strict sense (it walks the log's strings), which a test
// tool that is dying anyway can afford; it uses write(2) only.
void WriteCrashReport(const char* what) {
  // Set before anything is written, because one death can come here twice: Terminated reports and
  // then aborts, and without a sanitizer that abort raises SIGABRT, whose handler reports too.
  static bool written = false;
  if (written) return;
  written = true;
  auto put = [](const char* s) {
    size_t n = 0;
    while (s[n] != '\0')
      ++n;
    ssize_t ignored = write(2, s, n);
    (void)ignored;
  };
  const OpLog* log = OpLog::current;
  put("\n==== random_tester: ");
  put(what);
  put("\n");
  // A crash while no episode's log is set gets the headline alone.
  if (log == nullptr) return;
  put("---- operation log of the running episode (the last line is the operation under way)\n");
  for (const std::string& line : log->lines_) {
    put(line.c_str());
    put("\n");
  }
  put("---- replay\n");
  put(log->replay_.c_str());
  put("\n\n");
}

namespace {

#ifdef RYX_TESTER_SANITIZED
void SanitizerDeath() {
  WriteCrashReport("the sanitizer stopped the episode (its report is above)");
}
#else
void FatalSignal(int sig) {
  WriteCrashReport(sig == SIGSEGV  ? "crashed: SIGSEGV"
                   : sig == SIGBUS ? "crashed: SIGBUS"
                   : sig == SIGFPE ? "crashed: SIGFPE"
                   : sig == SIGILL ? "crashed: SIGILL"
                                   : "crashed: SIGABRT");
  void* frames[64];
  const int n = backtrace(frames, 64);
  backtrace_symbols_fd(frames, n, 2);
  // With the default action back, the raised signal ends the process, and the parent sees the true
  // cause of death instead of a normal exit.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}
#endif

void Terminated() {
  WriteCrashReport("std::terminate (an exception escaped, or noexcept was broken)");
  // A terminate handler must not return.
  std::abort();
}

}  // namespace

void InstallCrashReport() {
#ifdef RYX_TESTER_SANITIZED
  // The callback leaves the sanitizer's own signal handling in place, so its report comes out as
  // usual.
  __sanitizer_set_death_callback(&SanitizerDeath);
#else
  // SIGABRT is in the list so that a failed assert or a plain abort() prints the log too.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    std::signal(sig, &FatalSignal);
#endif
  std::set_terminate(&Terminated);
}
