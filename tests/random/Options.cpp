// The tester's command line.
#include "Options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// The defaults and class names in this text are written out by hand: a change to Options or
// OpClassName has to be made here too.
const char kHelp[] =
    "random_tester: seeded, replayable random tests of the tour controller.\n"
    "\n"
    "Each episode builds a random scene on the host layer, plays random tours in it\n"
    "and drives them with random transport calls, re-entrant listeners, outside\n"
    "events, viewer and rep destruction and host allocation failures, all in virtual\n"
    "time; then it ends the tour and checks that the scene, the host's live objects\n"
    "and the time-outs are as they were. Episode k runs on seed S + k, drawn from its\n"
    "seed alone, so a failing episode replays with --seed S+k --episodes 1.\n"
    "\n"
    "Options:\n"
    "  --seed S          seed of the first episode (default: taken from the clock)\n"
    "  --episodes N      run N episodes (default: as many as --ops allows)\n"
    "  --ops N           budget of operations over all episodes (default 100000)\n"
    "  --episode-ops N   most top-level operations in one episode (default 120)\n"
    "  --verbose         print every operation as it runs\n"
    "  --keep-going      go on after a failing episode (exit code 1 at the end)\n"
    "  --disable LIST    switch off operation classes (comma-separated)\n"
    "  --help            this text\n"
    "\n"
    "Operation classes: start play pause setpos getpos setfocus getfocus next prev\n"
    "  end run dispatch destroy-viewer destroy-rep alloc-failure array-failure\n"
    "  listeners nested-loop\n"
    "\n"
    "A soak run, by hand (about half a minute per million operations in the plain\n"
    "Debug build, four times that under ASan+UBSan):\n"
    "  build/default/tests/random/random_tester --ops 10000000\n"
    "A failing episode prints its operation log and the command that replays it.\n";

// Accepts a decimal number that fills the whole text and lies in [lo, hi]; otherwise `out` keeps
// its value. A null text, as when the option came last, is refused.
bool ParseWhole(const char* text, long long lo, long long hi, long long& out) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  // "12x" stops at the x and is refused. A number too large for long long comes back from strtoll
  // as the largest one, which is above each `hi` passed in this file, so errno need not be read.
  if (*end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Switches off the named classes one by one. Names before an unknown one have taken effect by the
// time it returns false, which does no harm as ParseOptions then gives up. Spaces count as part of
// a name, so "play, pause" is refused at " pause".
bool Disable(const char* list, OpClassSet& classes) {
  std::stringstream in(list);
  std::string name;
  while (std::getline(in, name, ',')) {
    bool found = false;
    for (int i = 0; i < kOpClassCount; ++i) {
      if (name == OpClassName(static_cast<OpClass>(i))) {
        classes.on[static_cast<size_t>(i)] = false;
        found = true;
      }
    }
    if (!found) {
      std::fprintf(stderr, "random_tester: unknown operation class '%s' (see --help)\n",
                   name.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

// Reads the arguments from left to right and stops at the first bad one, with the earlier ones
// already stored in `options`. A repeated option overrides the one before, except --disable, whose
// lists add up.
int ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // The next argument, or null after the last one. The options that take a value must check it
    // and then step over it with ++i, or it would be read as an option itself.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long long n = 0;
    auto bad = [&](const char* what) {
      std::fprintf(stderr, "random_tester: %s needs %s (see --help)\n", arg, what);
      return 2;
    };
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::fputs(kHelp, stdout);
      // Help ends the parsing at once: arguments after it are not looked at, while a bad one
      // before it has already returned 2.
      return -1;
    } else if (std::strcmp(arg, "--verbose") == 0) {
      options.verbose = true;
    } else if (std::strcmp(arg, "--keep-going") == 0) {
      options.keepGoing = true;
    } else if (std::strcmp(arg, "--seed") == 0) {
      char* end = nullptr;
      // strtoull takes a minus sign and wraps the number, so "-1" would quietly become
      // 18446744073709551615.
      if (value == nullptr || *value == '\0' || *value == '-') return bad("a whole number");
      options.seed = std::strtoull(value, &end, 10);
      if (*end != '\0') return bad("a whole number");
      // Tells an explicit --seed 0 from no seed at all.
      options.seedGiven = true;
      ++i;
    } else if (std::strcmp(arg, "--episodes") == 0) {
      if (!ParseWhole(value, 1, 1000000000000LL, n)) return bad("a count of 1 or more");
      options.episodes = static_cast<long>(n);
      ++i;
    } else if (std::strcmp(arg, "--ops") == 0) {
      if (!ParseWhole(value, 1, 1000000000000LL, n)) return bad("a count of 1 or more");
      options.ops = static_cast<long>(n);
      ++i;
    } else if (std::strcmp(arg, "--episode-ops") == 0) {
      // The limit of a million keeps the cast to int below from losing anything.
      if (!ParseWhole(value, 1, 1000000, n)) return bad("a count from 1 to 1000000");
      options.episodeOps = static_cast<int>(n);
      ++i;
    } else if (std::strcmp(arg, "--disable") == 0) {
      if (value == nullptr) return bad("a list of operation classes");
      if (!Disable(value, options.classes)) return 2;
      ++i;
    } else {
      std::fprintf(stderr, "random_tester: unknown argument '%s' (see --help)\n", arg);
      return 2;
    }
  }
  return 0;
}

// `seed` is that of the episode to replay, not the first seed of the run. Seed 42 with two classes
// off gives "random_tester --seed 42 --episodes 1 --disable pause,next --verbose". An option added
// later that changes what an episode draws has to be written out here as well, or the replay will
// differ.
std::string ReplayCommand(const Options& options, uint64_t seed) {
  std::ostringstream out;
  out << "random_tester --seed " << seed << " --episodes 1";
  // Compared with a fresh Options, so a changed default needs no edit here.
  if (options.episodeOps != Options().episodeOps) out << " --episode-ops " << options.episodeOps;
  const std::string disabled = options.classes.DisabledList();
  if (!disabled.empty()) out << " --disable " << disabled;
  out << " --verbose";
  return out.str();
}
