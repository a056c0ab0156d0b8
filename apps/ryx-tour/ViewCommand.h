// `ryx-tour view SCENARIO`: plays the tour live in a window, the keys driving the
// controller's transport (space pause/play, right/left Next/Prev, Home back to the
// start, 1 to 7 SetFocus, Esc End, h or ? the key help).
//
// - While the tour is paused, or after it has ended, the mouse moves the camera: a
//   turntable about the centre of the element in focus (render/Turntable.h). Play
//   gives the tour its camera back (the controller resumes from its paused snapshot).
// - A caption over the bottom of the window names the element in focus, its index of
//   the count, the standard view, and shows the position as a bar; the title says the
//   same in short.
// - When the tour ends, or Esc ends it, the camera is the tour's closing camera (the
//   one it started from); space then starts the tour again.
// - Frames follow the display's refresh: the loop wakes once a refresh, a frame is
//   drawn when something changed, and one that would queue behind the frame before is
//   skipped (render/LiveWindow.h).
// Closing the window, Ctrl-C, SIGTERM or SIGHUP ends the tour (the scene is restored,
// the host's live objects are back to their count before the tour) and ends the run.
// The X server going away does too: the account is printed, one line says so, and the
// status is 1.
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
  // script called on every slice with the tour time in ms (to press keys, move the
  // mouse, read the window, close it).
  bool virtualTime = false;
  std::function<void(render::LiveWindow&, double ms)> script;
};

// Returns 0 when the scene was restored and the host objects given back at the end, 1
// otherwise (the X display lost among them), 2 for bad input (the scenario, no
// display).
int ViewCommand(const std::string& scenarioPath, const ViewOptions& options);
// The same for a scenario already made (a model's, ModelCommands.h).
int ViewScenario(const Scenario& scenario, const ViewOptions& options);

}  // namespace ryxtour
