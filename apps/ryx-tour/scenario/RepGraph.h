// Walks of the scenario's rep graph (bags and their children). Every walk runs on an
// explicit stack: a chain of 100,000 nested bags costs heap, not call stack.
#pragma once

#include <vector>

#include "scenario/Scenario.h"

namespace ryxtour {

// Refuses (ScenarioError at the child reference) a child reference that makes a cycle.
void CheckNoCycle(const Scenario& scenario);

// For each rep, a bound of how far its bounding sphere, as the host computes it, reaches
// from the origin of its parent's coordinates (|centre| + radius; 0 for a sphere that
// is not usable): a rep's own (its mesh's, for a rep that draws one), or for a bag
// without one, its children's, widened by the bag's matrix (see PlacementGrowth). The
// graph must be free of cycles.
std::vector<double> SphereReaches(const Scenario& scenario);

// How a bag's matrix can widen a reach r: to at most r × `scale` + `shift` (a bound of
// how far its linear part stretches a vector, 1 for a rotation, and the length of its
// translation). 1 and 0 for a bag without a matrix.
void PlacementGrowth(const Scenario& scenario, int rep, double& scale, double& shift);

// The JSON pointer of the definition of rep `rep` ("/scene/0/children/3").
std::string RepPointer(const Scenario& scenario, int rep);

// The JSON pointer of child reference `slot` of rep `bag`.
std::string ChildPointer(const Scenario& scenario, int bag, std::size_t slot);

}  // namespace ryxtour
