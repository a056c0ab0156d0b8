// The spheres of a model's nodes, as the host computes them.
#pragma once

#include "import/ImportedModel.h"

namespace ryxtour {

// Sets every node's `sphere`: its bag's bounding element (the subtree's sphere in the
// parent's coordinates, the meshes' own spheres combined by the host's bags) placed by
// the matrices of the bags above it, nearest first. This is the sphere that a tour of
// the node frames. It is computed on a scene of host reps built for the purpose and
// taken down again. Throws ModelError when the host cannot make a rep.
void ComputeNodeSpheres(ImportedModel& model);

// Throws ModelError when a node's sphere reaches farther than kMaxModelMagnitude from
// the model's origin (centre distance plus radius), so that the camera's distances
// stay finite.
void CheckModelReach(const ImportedModel& model);

}  // namespace ryxtour
