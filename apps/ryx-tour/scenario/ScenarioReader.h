// Reading and checking a scenario file.
#pragma once

#include <string>

#include "scenario/Scenario.h"

namespace ryxtour {

// Reads the scenario in `text`; `file` names it in messages. Throws ScenarioError for
// bad input (anything the file format does not allow), leaving nothing half read.
Scenario ReadScenarioText(const std::string& text, const std::string& file);

// Reads the file at `path` (ScenarioError also when it cannot be read).
Scenario ReadScenarioFile(const std::string& path);

}  // namespace ryxtour
