// The starter scenario that `ryx-tour new` prints: small, valid, and commented through
// "//" keys, for a user to edit into a scenario of their own.
#pragma once

#include <string>

namespace ryxtour {

enum class StarterTour { Orbit, Views };

// The starter's JSON text, its tour the orbit tour or the standard-views tour.
std::string StarterScenarioText(StarterTour tour);

}  // namespace ryxtour
