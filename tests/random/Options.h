// The tester's command line.
#pragma once

#include <cstdint>
#include <string>

#include "OpClass.h"

struct Options {
  uint64_t seed = 0;       // seed of the first episode; episode k runs on seed + k
  bool seedGiven = false;  // false: a seed is taken from the clock (and printed)
  long episodes = -1;      // episodes to run; -1: as many as the budget allows
  long ops = 100000;       // total budget of operations (log lines), all episodes
  int episodeOps = 120;    // most top-level operations in one episode
  bool verbose = false;    // print every operation as it runs
  bool keepGoing = false;  // go on after a failing episode
  OpClassSet classes;      // the operation classes in use
};

// Parses argv into `options`. Returns 0 to go on, -1 when the help was printed (end
// with exit code 0), 2 for a bad argument (a message went to stderr).
int ParseOptions(int argc, char** argv, Options& options);

// The command line that replays episode `seed` alone, with the options that shape an
// episode (the budget does not: an episode is drawn from its seed alone).
std::string ReplayCommand(const Options& options, uint64_t seed);
