#include "scenario/StarterScenario.h"

namespace ryxtour {
namespace {

// @MODE@ is replaced by the tour's mode line.
const char kStarter[] = R"({
  "//": "A ryx-tour scenario. Keys named // are comments. Check it with: ryx-tour check FILE; play it with: ryx-tour run FILE (a trace) or ryx-tour view FILE (a window).",
  "viewer": {
    "//": "The window in pixels, and the camera the tour starts from and comes back to.",
    "size": [800, 600],
    "camera": {"origin": [0, -30, 12], "target": [0, 0, 0], "up": [0, 0, 1]}
  },
  "scene": [
    {
      "//": "A bag groups reps. \"model\" lists the interfaces of the object behind a rep; the tour focuses an element that offers one of them.",
      "name": "gearbox", "kind": "bag", "model": ["RyxIImmUITreeNode"],
      "children": [
        {
          "//": "A rep the camera frames by its bounding sphere.",
          "name": "housing", "kind": "rep", "model": ["RyxIImmUITreeNode"],
          "material": {"color": [0.6, 0.6, 0.65]},
          "sphere": {"center": [0, 0, 0], "radius": 3}
        },
        {
          "//": "A bag's matrix places its children: row-major, the translation in elements 12 to 14.",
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
      "//": "A rep defined apart and named in a bag's children.",
      "name": "handle", "kind": "rep", "model": ["RyxIImmUITreeNode"],
      "sphere": {"center": [0, 0, 0.5], "radius": 1}
    }
  ],
  "tour": {
    "//": "Each path runs from a top-level rep down to the element shown, root first. @MODECOMMENT@",
    "paths": [["gearbox", "housing"], ["gearbox", "lid", "handle"]],
    "highlight": true,
    "loop": false,
    "mode": @MODE@
  },
  "actions": [
    {"//": "At 5 s of tour time, pause the tour...", "at": 5, "do": "Pause"},
    {"//": "...and play on at 7 s. Without \"until\", the run ends 1 s after the tour.", "at": 7, "do": "Play"}
  ]
}
)";

void Replace(std::string& text, const std::string& key, const std::string& value) {
  text.replace(text.find(key), key.size(), value);
}

}  // namespace

std::string StarterScenarioText(StarterTour tour) {
  std::string text = kStarter;
  const bool orbit = tour == StarterTour::Orbit;
  Replace(text, "@MODECOMMENT@",
          orbit ? "Mode 1, the orbit tour: a move to each element, an orbit around it, a hold "
                  "(0: seven standard views of each)."
                : "Mode 0, the standard-views tour: each element from seven fixed directions "
                  "(1: an orbit around each).");
  Replace(text, "@MODE@", orbit ? "1" : "0");
  return text;
}

}  // namespace ryxtour
