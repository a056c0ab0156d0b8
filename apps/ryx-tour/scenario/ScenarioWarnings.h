// What a scenario allows but most likely does not mean: a tour element that can never
// be focused as itself, a path that skips a generation, a mode that is neither of the
// two, an action the run drops, a tour that only the one-hour cap ends, a position
// outside the tour. Such a scenario still runs (tests feed the controller odd input on
// purpose); the warnings go to stderr, one line each, beside the bad-input messages.
#pragma once

#include <string>
#include <vector>

#include "scenario/Scenario.h"

namespace ryxtour {

struct ScenarioWarning {
  std::string pointer;  // JSON pointer of the place
  std::string message;  // what looks wrong, and what the run does with it
};

// The warnings for `scenario`, in the order of the places in the file (tours, then
// actions).
std::vector<ScenarioWarning> FindScenarioWarnings(const Scenario& scenario);

// "POINTER: warning: message", with the pointer's control characters escaped: the line
// that follows "FILE: " on stderr.
std::string WarningLine(const ScenarioWarning& warning);

// Adds the warnings of `scenario` to scenario.warnings (the lines printed after the
// file name).
void AddScenarioWarnings(Scenario& scenario);

}  // namespace ryxtour
