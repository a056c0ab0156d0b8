// Walks of the scenario's rep graph (bags and their children). Every walk runs on an
// explicit stack: a chain of 100,000 nested bags costs heap, not call stack.
#pragma once

#include <vector>

#include "Scenario.h"

namespace ryxtour {

// Refuses (ScenarioError at the child reference) a child reference that makes a cycle.
void CheckNoCycle(const Scenario& scenario);

// For each rep, a rep of its subtree (itself included) that is `marked`, or -1 when
// none is. The graph must be free of cycles.
std::vector<int> MarkedInSubtree(const Scenario& scenario, const std::vector<char>& marked);

// The JSON pointer of child reference `slot` of rep `bag`.
std::string ChildPointer(const Scenario& scenario, int bag, std::size_t slot);

}  // namespace ryxtour
