// `ryx-tour view SCENARIO`: plays the tour live in a window, the keys driving the
// controller's transport (space pause/play, right/left Next/Prev, Home back to the
// start, 1 to 7 SetFocus, Esc End); the title shows the element in focus and the
// position. Closing the window ends the tour (the scene is restored, the host's live
// objects are back to their count before the tour) and ends the run.
#pragma once

#include <functional>
#include <string>

#include "scenario/Scenario.h"

namespace ryxtour {

namespace render {
class LiveWindow;
}

struct ViewOptions {
  int width = 0;  // window size; 0: the viewer's graphic size (at most 1600 x 1000)
  int height = 0;
  bool edges = false;
  // Tests: virtual time (each slice of the loop advances it by kPumpSliceMs), and a
  // script called on every slice with the tour time in ms (to press keys, read the
  // window, close it).
  bool virtualTime = false;
  std::function<void(render::LiveWindow&, double ms)> script;
};

// Returns 0 when the scene was restored and the host objects given back at the end, 1
// otherwise, 2 for bad input (the scenario, no display).
int ViewCommand(const std::string& scenarioPath, const ViewOptions& options);
// The same for a scenario already made (a model's, ModelCommands.h).
int ViewScenario(const Scenario& scenario, const ViewOptions& options);

}  // namespace ryxtour
