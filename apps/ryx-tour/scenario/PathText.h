// How the scenario's reps and paths of them read, in the trace, the pictures' captions,
// the demo's list and the exported tour.
#pragma once

#include <string>
#include <vector>

#include "scenario/Scenario.h"

namespace ryxtour {

// The whole name of rep `rep`: a model's rep's own part after the names of the reps
// above it (RepDef::nameParent), each followed by kPathSeparator; a file's rep's name.
std::string RepName(const Scenario& scenario, int rep);

// The rep names of a path, root first, joined by " / "; a null element is "-". A
// name that is the text so far followed by " / " and more (a model's reps are named
// by their paths) takes the text's place, so a path reads `engine / crankshaft / rod`.
std::string PathText(const Scenario& scenario, const std::vector<int>& path);

}  // namespace ryxtour
