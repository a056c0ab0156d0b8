// The ryx-tour commands, as main() calls them once the arguments are parsed. Each
// returns the exit status: 0 success, 2 bad input (one line on stderr naming the file,
// the place and what is wrong), 1 any other failure.
#pragma once

#include <string>
#include <vector>

#include "output/PictureOutput.h"
#include "scenario/Scenario.h"

namespace ryxtour {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitBadInput = 2;

// The scenario file name that stands for standard input, and the name messages give it.
constexpr const char* kStandardInput = "-";
constexpr const char* kStandardInputName = "<stdin>";

// Reads the scenario at `path` (kStandardInput: from standard input) and prints its
// warnings on stderr, each after the file's name; on bad input prints the one line
// that says why and returns false.
bool LoadScenario(const std::string& path, Scenario& scenario);

// `ryx-tour run`: the trace goes to `tracePath`, or to stdout when it is empty or
// "-". The file is written only once the run is complete, and not at all on failure.
// `pictures`: the frames drawn to files as well; a request that cannot be carried out
// (a size out of range, an output that cannot be written, no EGL display) is bad input,
// refused before the tour starts.
int RunCommand(const std::string& scenarioPath, const std::string& tracePath, bool frames,
               bool realtime, const PictureRequest& pictures = {});
// `ryx-tour check`: reads and validates only; prints the warnings on stderr and a
// one-line account on stdout. Several files: each is checked, one account line each;
// the status is the worst of theirs.
int CheckCommand(const std::string& scenarioPath);
int CheckCommand(const std::vector<std::string>& scenarioPaths);
// `ryx-tour demo`: plays the bundled example and prints its human summary (and the
// pictures' paths).
int DemoCommand(bool realtime, const PictureRequest& pictures = {});

// "ryx-tour 0.1.0".
std::string VersionText();

}  // namespace ryxtour
