// How a path of the scenario's reps reads, in the trace, the pictures' captions, the
// demo's list and the exported tour.
#pragma once

#include <string>
#include <vector>

#include "scenario/Scenario.h"

namespace ryxtour {

// The rep names of a path, root first, joined by " / "; a null element is "-". A
// name that is the text so far followed by " / " and more (a model's reps are named
// by their paths) takes the text's place, so a path reads `engine / crankshaft / rod`.
std::string PathText(const Scenario& scenario, const std::vector<int>& path);

}  // namespace ryxtour
