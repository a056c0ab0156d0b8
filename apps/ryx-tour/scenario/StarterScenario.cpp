/*
 * Builds the sample scenario from one JSON template and the chosen kind of tour.
 * StarterScenarioText copies the template, and Replace then fills two placeholders: the mode
 * number, and the sentence beside it that explains this mode and mentions the other. The template
 * is not valid JSON until the number is in, because its placeholder stands unquoted.
 */
#include "scenario/StarterScenario.h"

namespace ryxtour {
namespace {

// @MODE@ is replaced by the tour's mode line.
const char kStarter[] = R"({
  "//": "A ryx-tour scenario; keys named // are comments. ryx-tour check FILE, then run or view.",
  "viewer": {
    "//": "The window in pixels, and the camera the tour starts from and comes back to.",
    "size": [800, 600],
    "camera": {"origin": [0, -30, 12], "target": [0, 0, 0], "up": [0, 0, 1]}
  },
  "scene": [
    {
      "//": "A bag holds reps. model: the interfaces the tour looks for, to focus the rep.",
      "name": "gearbox", "kind": "bag", "model": ["RyxIImmUITreeNode"],
      "children": [
        {
          "//": "A rep, framed by its bounding sphere.",
          "name": "housing", "kind": "rep", "model": ["RyxIImmUITreeNode"],
          "material": {"color": [0.6, 0.6, 0.65]},
          "sphere": {"center": [0, 0, 0], "radius": 3}
        },
        {
          "//": "A bag's matrix places its children (row-major, translation in 12 to 14).",
          "name": "lid", "kind": "bag",
          "matrix": [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 3.5, 1],
          "material": {"color": [0.9, 0.5, 0.1]},
          "children": ["handle"]
        }
      ]
    }
  ],
  "reps": [
    {
      "//": "A rep defined apart, named in the lid's children.",
      "name": "handle", "kind": "rep", "model": ["RyxIImmUITreeNode"],
      "sphere": {"center": [0, 0, 0.5], "radius": 1}
    }
  ],
  "tour": {
    "//": "Each path runs from a top-level rep down to the element shown. @MODECOMMENT@",
    "paths": [["gearbox", "housing"], ["gearbox", "lid", "handle"]],
    "highlight": true,
    "loop": false,
    "mode": @MODE@
  },
  "actions": [
    {"//": "Pause at 5 s of tour time...", "at": 5, "do": "Pause"},
    {"//": "...play on at 7 s. The run ends 1 s after the tour.", "at": 7, "do": "Play"}
  ]
}
)";

// Changes the first occurrence. The key must be present: otherwise find returns npos and
// std::string::replace throws std::out_of_range.
void Replace(std::string& text, const std::string& key, const std::string& value) {
  text.replace(text.find(key), key.size(), value);
}

}  // namespace

std::string StarterScenarioText(StarterTour tour) {
  std::string text = kStarter;
  const bool orbit = tour == StarterTour::Orbit;
  // The closing @ keeps the two keys apart: "@MODE@" does not match inside "@MODECOMMENT@", so
  // neither call can damage the other's placeholder.
  Replace(text, "@MODECOMMENT@",
          orbit ? "Mode 1 orbits each (0: seven standard views)."
                : "Mode 0 shows each from seven views (1: an orbit).");
  // Put in without quotes, as the tour reader expects an integer: Orbit gives "mode": 1.
  Replace(text, "@MODE@", orbit ? "1" : "0");
  return text;
}

}  // namespace ryxtour
