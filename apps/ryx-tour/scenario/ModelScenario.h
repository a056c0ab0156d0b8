// Imported models as scenario reps: the mapping of a model onto the host's scene
// graph, the tour of its elements, and the "model" member of a scenario file.
//
// The mapping (file order throughout, so that a model always gives the same scene):
// - every node becomes a bag with the node's matrix (ImportedModel.h gives it in the
//   host's convention, the root turned to Z up); the nodes that hold geometry, the
//   parts and sub-assemblies, are PLM bags whose model offers "RyxIPLMProducts", so
//   that leaf resolution stops at them and the highlight shows them; the others (empty
//   nodes, cameras, lights) are plain bags without a model;
// - every mesh instance becomes a rep under its node's bag, before the node's child
//   bags: no model, the shared host mesh (its sphere is the mesh's), and a material of
//   the mesh's diffuse colour and opacity (mode 1, not forced);
// - rep names are the printable paths ("engine / crankshaft / rod#2", a mesh instance
//   "engine / crankshaft / rod#2 / rod-0"), unique in the model;
// - the model's root bag is a top-level rep of the viewpoint, after those written by
//   hand.
#pragma once

#include <string>
#include <vector>

#include "import/ImportedModel.h"
#include "import/ModelImport.h"
#include "import/ModelSelection.h"
#include "scenario/Scenario.h"
#include "scenario/ScenarioParts.h"

namespace ryxtour {

// Appends the reps of `model` to `scenario.reps` and its root to `scenario.scene`;
// returns the rep index of each node. Throws ModelError, adding nothing, for a model
// whose names, children or placements pass what the scenario's tables hold
// (kMostTableEntries).
std::vector<int> AddModelReps(const ImportedModel& model, Scenario& scenario);
// AddModelReps, freeing what the model held only for the scene as it goes: each node's
// placement, children and mesh instances, and the model's meshes. The nodes keep their
// names, parents, depths, spheres and counts (PathOf, ElementPaths and CameraOnModel
// read them as before). A large model's blocks go back to the system as they are
// freed, so that the model and the scenario are not held whole at once.
std::vector<int> AddModelRepsReleasing(ImportedModel& model, Scenario& scenario);

// The path of each element: the reps of the nodes from the root down to it.
std::vector<std::vector<int>> ElementPaths(const ImportedModel& model,
                                           const std::vector<int>& nodeReps,
                                           const std::vector<int>& elements);

// A camera that shows the whole model: looking at the centre of the root's sphere from
// the front, to the right and above (along (-1, 1.6, -0.9)), Z up, far enough for the
// sphere to fill the view angle `angle`.
CameraDef CameraOnModel(const ImportedModel& model, float angle);

// How `ryx-tour play` tours a model.
struct PlayOptions {
  bool views = false;  // the standard-views tour instead of the orbit tour
  bool highlight = false;
  bool loop = false;  // loops, and ends the tour after its second round
};

// The scenario of `ryx-tour play`: the model alone in a viewer whose camera shows it
// whole, the elements toured from virtual ms 0.
Scenario ModelPlayScenario(const ImportedModel& model, const std::vector<int>& elements,
                           const PlayOptions& options);
// The same, taking the model apart as its reps are made (AddModelRepsReleasing).
Scenario ModelPlayScenario(ImportedModel&& model, const std::vector<int>& elements,
                           const PlayOptions& options);

// Reads the "model" member of a scenario file (at `pointer`): {"file", "select" (a list
// of patterns), "depth", "up" (kUpAxisChoices; by default the file's, UpAxis.h)}. The file is read relative to the folder
// of the scenario file (`scenario.file`). Adds the model's reps, registers their names,
// sets the scenario's model paths, and gives the viewer a camera on the model when the
// file gives none.
void ReadModel(const Json& value, const std::string& pointer, Scenario& scenario, NameTable& names);

}  // namespace ryxtour
