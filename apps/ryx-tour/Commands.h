// The ryx-tour commands, as main() calls them once the arguments are parsed. Each
// returns the exit status: 0 success, 1 failure (a tour start the controller refuses
// among them, standard output or the trace that cannot be written), 2 bad input (one
// line on stderr naming the file, the place and what is wrong), 128 + the signal for a
// run that SIGINT (130), SIGTERM (143) or SIGHUP (129) ended (Interrupt.h: the tour is
// ended through the controller, so the scene is given back, the summary is written and
// the pictures are completed).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "output/PictureOutput.h"
#include "run/TourRunner.h"
#include "scenario/Scenario.h"

namespace ryxtour {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitInterrupted = 130;  // SIGINT's; SignalExitStatus for the others

// Prints "ryx-tour: WHAT" on stderr, the one line of an error; returns `status`.
int Say(const std::string& what, int status);
// Say(what, kExitFailure).
int Failed(const std::string& what);
// The one line of a run that `signal` ended ("terminated (SIGTERM): the tour was
// ended"); returns 128 + signal.
int SignalEnded(int signal);
// "cannot write to standard output: WHY"; returns kExitFailure.
int OutputLost(const std::string& why);
// Flushes standard output; a write error not yet reported (`status` 0: the reader of a
// pipe went away, as in `ryx-tour list … | head -1`) is one line and status 1.
// Otherwise returns `status`.
int FlushStandardOutput(int status);

// Prints `warnings` on stderr, each after "FILE: ": the first kMaxWarningLines of them,
// then how many more there were.
constexpr std::size_t kMaxWarningLines = 10;
void PrintWarnings(const std::string& file, const std::vector<std::string>& warnings);

// `value` in at most six significant digits, as messages and listings give numbers.
std::string Number(double value);

// The scenario file name that stands for standard input, and the name messages give it.
constexpr const char* kStandardInput = "-";
constexpr const char* kStandardInputName = "<stdin>";

// Reads the scenario at `path` (kStandardInput: from standard input) and prints its
// warnings on stderr, each after the file's name; on bad input prints the one line
// that says why and returns false.
bool LoadScenario(const std::string& path, Scenario& scenario);

// How `run`, `play` and `demo` play the tour in time.
struct PlayTiming {
  bool realtime = false;    // on the wall clock instead of virtual time
  bool hasUntil = false;    // untilSeconds replaces the scenario's `until`
  double untilSeconds = 0;  // the end of the run in tour seconds (0 to 3600)
  double speed = 1;         // realtime: tour time runs this many times the wall clock (> 0)
};

// Bad input (false, with `error` set to the one line to print) for a speed that is not
// a positive finite number, given without --realtime, or an end of run outside 0 to
// 3600 s.
bool CheckTiming(const PlayTiming& timing, std::string* error);
// The runner's options for `timing`, Ctrl-C ending the run.
RunOptions TimedRunOptions(const PlayTiming& timing);

struct RunRequest {
  RunRequest() = default;
  explicit RunRequest(std::string tracePath) : trace(std::move(tracePath)) {}

  std::string trace;  // the trace file; empty or "-": standard output
  bool frames = false;
  PlayTiming timing;
  PictureRequest pictures;
};

// `ryx-tour run`: the trace goes to `request.trace`, or to stdout when it is empty or
// "-", line by line as the tour plays. The file is opened before the tour plays: one
// that cannot be written is bad input. A run that fails leaves the lines written so
// far (without the summary) and exits 1; bad input writes nothing. `pictures`: the
// frames drawn to files as well; a request that cannot be carried out (a size out of
// range, an output that cannot be written, no EGL display) is bad input, refused
// before the tour starts. With `--realtime`, a progress line runs on stderr when it is
// a terminal (and no pictures are drawn, which show their own).
int RunCommand(const std::string& scenarioPath, const RunRequest& request);
// `ryx-tour check`: reads and validates only; prints the warnings on stderr and a
// one-line account on stdout. Several files: each is checked, one account line each;
// the status is the worst of theirs.
int CheckCommand(const std::string& scenarioPath);
int CheckCommand(const std::vector<std::string>& scenarioPaths);
// `ryx-tour demo`: plays the bundled example and prints its human summary (and the
// pictures' paths).
int DemoCommand(const PlayTiming& timing, const PictureRequest& pictures = {});

// "ryx-tour 0.1.0".
std::string VersionText();

}  // namespace ryxtour
