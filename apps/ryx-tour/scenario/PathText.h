// How the scenario's reps and paths of them read, in the trace, the pictures' captions,
// the demo's list and the exported tour.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "scenario/Scenario.h"

namespace ryxtour {

// The whole name of rep `rep`: a model's rep's own part after the names of the reps
// above it (RepDef::nameParent), each followed by kPathSeparator; a file's rep's name.
std::string RepName(const Scenario& scenario, int rep);

// Whole names of many reps (RepName), each made from the name before it where that is
// the name of a rep above it: asked in file order, a model's reps' names cost their own
// bytes only, not their paths' (the reps of an 8,000-level chain, named one by one,
// would each walk the chain).
class RepNames {
 public:
  explicit RepNames(const Scenario& scenario) : scenario_(scenario) {}
  // The whole name of `rep`, valid until the next call.
  const std::string& Of(int rep);

 private:
  const Scenario& scenario_;
  std::string text_;  // the whole name of the rep last asked for
  // The reps whose whole names text_ starts with, from the top, with their lengths: the
  // last rep asked for, the rep it is named after, and so on up.
  std::vector<std::pair<int, std::size_t>> chain_;
};

// The rep names of a path, root first, joined by " / "; a null element is "-". A
// name that is the text so far followed by " / " and more (a model's reps are named
// by their paths) takes the text's place, so a path reads `engine / crankshaft / rod`.
std::string PathText(const Scenario& scenario, const std::vector<int>& path);

}  // namespace ryxtour
