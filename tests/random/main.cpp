// random_tester: seeded, replayable random tests of the tour controller (see --help).
#include <chrono>
#include <cstdio>

#include "Episode.h"
#include "OpLog.h"
#include "Options.h"

// Runs random episodes one after another until a limit is reached or one fails, and prints a
// summary at the end. Episode k gets the first seed plus k, so a failing episode can be replayed
// alone from its own seed. A single log is restarted for each episode, and its count feeds the
// operation budget. The exit code is 0 when nothing failed, 1 after a failure, or the code from
// parsing.
int main(int argc, char** argv) {
  Options options;
  const int parsed = ParseOptions(argc, argv, options);
  if (parsed == -1) return 0;
  if (parsed != 0) return parsed;
  if (!options.seedGiven)
    options.seed = static_cast<uint64_t>(
        std::chrono::system_clock::now().time_since_epoch().count() % 1000000000);
  const bool budgetGiven = options.episodes < 0 || options.ops != Options().ops;
  std::printf("random_tester: first seed %llu, %s\n", static_cast<unsigned long long>(options.seed),
              options.episodes > 0 ? (std::to_string(options.episodes) + " episode(s)").c_str()
                                   : (std::to_string(options.ops) + " operations").c_str());
  const std::string disabled = options.classes.DisabledList();
  if (!disabled.empty())
    std::printf("random_tester: operation classes off: %s\n", disabled.c_str());
  // Buffered output would be lost in a crash, so the line with the first seed goes out before any
  // episode runs.
  std::fflush(stdout);

  InstallCrashReport();
  OpLog log;
  OpLog::current = &log;
  long used = 0;
  long episodes = 0;
  long failures = 0;
  const auto start = std::chrono::steady_clock::now();
  for (long k = 0;; ++k) {
    if (options.episodes > 0 && k >= options.episodes) break;
    // Tested between episodes only, so the last one runs to its end and the total may exceed the
    // budget.
    if (budgetGiven && used >= options.ops) break;
    const uint64_t seed = options.seed + static_cast<uint64_t>(k);
    log.Begin(seed, ReplayCommand(options, seed), options.verbose);
    if (options.verbose)
      std::fprintf(stderr, "== episode seed %llu\n", static_cast<unsigned long long>(seed));
    Episode episode(seed, options, log);
    const bool passed = episode.Run();
    used += log.Count();
    ++episodes;
    if (!passed) {
      ++failures;
      if (!options.keepGoing) break;
    }
  }
  // The log is a local of this function, so the global pointer to it is cleared before it goes
  // away.
  OpLog::current = nullptr;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "random_tester: %ld episodes, %ld operations in %.1f s (%.0f operations/s), %ld failed\n",
      episodes, used, seconds, seconds > 0 ? used / seconds : 0.0, failures);
  return failures == 0 ? 0 : 1;
}
