#include "scenario/ModelScenario.h"

#include <malloc.h>

#include <climits>
#include <cmath>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "import/NodeNames.h"
#include "import/ReaderGuard.h"
#include "scenario/PathText.h"
#include "scenario/RepGraph.h"
#include "scenario/ScenarioError.h"

namespace ryxtour {
namespace {

constexpr const char* kProductInterface = "RyxIPLMProducts";

// The folder part of `file`, with its final "/", or "" for a file in the current folder.
std::string FolderOf(const std::string& file) {
  // "scenes/a.json" gives "scenes/", so a relative name can be appended directly.
  const std::size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

// Gives the system back the whole pages of the heap's free blocks: the small blocks
// of a model's nodes, freed as they are converted, would otherwise stay with the
// process while the scenario's tables grow beside them.
void ReturnFreePages() {
  malloc_trim(0);
}

// How many nodes AddReps converts between two ReturnFreePages (every 65,536 left a
// 100,000-node model holding most of its nodes beside the scenario: 507 bytes a node at
// the peak, 430 with this).
constexpr std::size_t kNodesBetweenReturns = std::size_t{1} << 13;

// AddModelReps; with `releasing` (the model itself), what each node held for the scene
// (its placement, children and mesh instances) and the model's meshes are freed as
// they are converted.
std::vector<int> AddReps(const ImportedModel& model, Scenario& scenario,
                         ImportedModel* releasing) {
  // Rep indices first: each node's bag, then its mesh instances, in node order (which
  // is file order, each node before its children).
  // The tables are made at their sizes: a million entries grown by doubling hold up
  // to twice their bytes.
  std::vector<int> nodeReps(model.nodes.size());
  int next = static_cast<int>(scenario.reps.size());
  std::size_t nameBytes = 0, children = 0, matrixValues = 0;
  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    const ModelNode& node = model.nodes[n];
    nodeReps[n] = next;
    next += 1 + static_cast<int>(node.instances.size());
    nameBytes += node.name.size();
    for (const MeshInstance& instance : node.instances)
      nameBytes += instance.name.size();
    children += node.instances.size() + node.children.size();
    if (node.matrix.size() == 16) matrixValues += Scenario::KeptMatrixValues(node.matrix.data());
  }
  if (scenario.names.size() + nameBytes > kMostTableEntries ||
      scenario.childLists.size() + children > kMostTableEntries ||
      scenario.placements.size() + matrixValues > kMostTableEntries)
    throw ModelError("too large to tour: its names, children or placements pass 4 GiB entries");
  scenario.reps.reserve(static_cast<std::size_t>(next));
  scenario.names.reserve(scenario.names.size() + nameBytes);
  scenario.childLists.reserve(scenario.childLists.size() + children);
  scenario.placements.reserve(scenario.placements.size() + matrixValues);
  // The model's host meshes and materials, each once, shared by their instances (the
  // meshes of equal contents share one host mesh: one entry for them all).
  // Each mesh's entry in the scenario's meshes and materials (-1: none).
  std::vector<std::pair<int, int>> meshOf(model.meshes.size());
  const int firstMaterial = static_cast<int>(scenario.materials.size());
  {
    std::unordered_map<const RyxMesh*, int> distinct;
    for (std::size_t m = 0; m < model.meshes.size(); ++m) {
      const auto [it, added] = distinct.try_emplace(model.meshes[m].mesh.get(),
                                                    static_cast<int>(scenario.meshes.size()));
      if (added) scenario.meshes.push_back(model.meshes[m].mesh);
      const int material = model.meshes[m].material;
      meshOf[m] = {it->second, material >= 0 ? firstMaterial + material : -1};
    }
  }
  if (releasing != nullptr) std::vector<ModelMesh>().swap(releasing->meshes);
  for (const ModelMaterial& material : model.materials) {
    MaterialDef def;
    for (int c = 0; c < 3; ++c)
      def.color[c] = material.diffuse[c];
    def.transparency = 1.0 - double{material.opacity};
    scenario.materials.push_back(def);
  }
  // The product bags' details, one for all of them.
  const int products = static_cast<int>(scenario.details.size());
  scenario.details.emplace_back();
  scenario.details.back().interfaces = {kProductInterface};

  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    const ModelNode& node = model.nodes[n];
    RepDef bag;
    scenario.SetOwnName(bag, node.name);
    if (node.parent >= 0) bag.nameParent = nodeReps[node.parent];
    bag.kind = node.HoldsGeometry() ? RepKind::PlmBag : RepKind::Bag;
    if (node.HoldsGeometry()) {
      bag.hasModel = true;
      bag.details = products;
    }
    if (node.matrix.size() == 16) scenario.SetMatrix(bag, node.matrix.data());
    scenario.SetChildCount(bag, node.instances.size() + node.children.size());
    int* slot = scenario.childLists.data() + bag.childrenAt;
    for (std::size_t k = 0; k < node.instances.size(); ++k)
      *slot++ = nodeReps[n] + 1 + static_cast<int>(k);
    for (int child : node.children)
      *slot++ = nodeReps[child];
    scenario.reps.push_back(bag);
    for (const MeshInstance& instance : node.instances) {
      RepDef rep;
      scenario.SetOwnName(rep, instance.name);
      rep.nameParent = nodeReps[n];
      std::tie(rep.mesh, rep.material) = meshOf[static_cast<std::size_t>(instance.mesh)];
      scenario.reps.push_back(rep);
    }
    if (releasing != nullptr) {
      ModelNode& done = releasing->nodes[n];
      std::vector<double>().swap(done.matrix);
      std::vector<int>().swap(done.children);
      std::vector<MeshInstance>().swap(done.instances);
      if ((n + 1) % kNodesBetweenReturns == 0) ReturnFreePages();
    }
  }
  if (releasing != nullptr) ReturnFreePages();
  scenario.scene.push_back(nodeReps[0]);
  return nodeReps;
}

}  // namespace

std::vector<int> AddModelReps(const ImportedModel& model, Scenario& scenario) {
  return AddReps(model, scenario, nullptr);
}

std::vector<int> AddModelRepsReleasing(ImportedModel& model, Scenario& scenario) {
  return AddReps(model, scenario, &model);
}

std::vector<std::vector<int>> ElementPaths(const ImportedModel& model,
                                           const std::vector<int>& nodeReps,
                                           const std::vector<int>& elements) {
  std::vector<std::vector<int>> paths;
  paths.reserve(elements.size());
  for (int element : elements) {
    std::vector<int> path;
    // Climbs until a negative parent, past the root, so the path comes out backwards and is
    // reversed below. For element 4 under node 2 under node 0, the walk visits 4, 2, 0 and the
    // stored path holds the reps of 0, 2, 4.
    for (int n = element; n >= 0; n = model.nodes[n].parent)
      path.push_back(nodeReps[n]);
    paths.emplace_back(path.rbegin(), path.rend());
  }
  return paths;
}

CameraDef CameraOnModel(const ImportedModel& model, float angle) {
  const Ryx3DBoundingSphere& sphere = model.nodes[0].sphere;
  const RyxMathPointf c = sphere.GetCenter();
  double r = sphere.GetRadius();
  // A model without extent would put the eye on the target, leaving no view direction; radius 1
  // keeps them apart.
  if (!(r > 0)) r = 1;
  const double d[3] = {1, -1.6, 0.9};  // from the centre toward the eye
  const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // A sphere touches the edges of the view cone when the eye is r / sin(angle / 2) away; the 1.1
  // leaves a margin. With r = 10 and an angle of 60 degrees (given in radians) the distance is 1.1
  // * 10 / 0.5 = 22. The angle must not be 0.
  const double distance = 1.1 * r / std::sin(angle / 2);
  CameraDef camera;
  camera.angle = angle;
  camera.target = {c.x, c.y, c.z};
  for (int k = 0; k < 3; ++k)
    camera.origin[k] = static_cast<float>(camera.target[k] + distance * d[k] / length);
  camera.up = {0, 0, 1};
  return camera;
}

namespace {

// ModelPlayScenario; with `releasing`, as AddReps.
Scenario PlayScenario(const ImportedModel& model, const std::vector<int>& elements,
                      const PlayOptions& options, ImportedModel* releasing) {
  Scenario scenario;
  scenario.file = model.file;
  scenario.viewer.hasCamera = true;
  scenario.viewer.camera = CameraOnModel(model, scenario.viewer.camera.angle);
  const std::vector<int> nodeReps = AddReps(model, scenario, releasing);
  TourDef tour;
  tour.pointer = "/tour";
  tour.paths = ElementPaths(model, nodeReps, elements);
  for (std::size_t i = 0; i < elements.size(); ++i) {
    tour.entries.push_back(static_cast<int>(i));
    tour.labels.push_back(model.PathOf(elements[i]));
  }
  tour.loop = options.loop;
  tour.highlight = options.highlight;
  tour.mode = options.views ? 0 : 1;
  if (options.loop) {
    ActionDef end;
    end.pointer = "--loop";
    end.atMs = 1000;
    end.rounds = 2;
    end.op = Op::End;
    scenario.actions.push_back(end);
  }
  // The tour is made here: no file's tour reads the model's paths (Scenario::modelPaths).
  scenario.tours.push_back(std::move(tour));
  for (const std::string& warning : model.warnings)
    scenario.warnings.push_back("warning: " + warning);
  return scenario;
}

}  // namespace

Scenario ModelPlayScenario(const ImportedModel& model, const std::vector<int>& elements,
                           const PlayOptions& options) {
  return PlayScenario(model, elements, options, nullptr);
}

Scenario ModelPlayScenario(ImportedModel&& model, const std::vector<int>& elements,
                           const PlayOptions& options) {
  return PlayScenario(model, elements, options, &model);
}

void ReadModel(const Json& value, const std::string& pointer, Scenario& scenario,
               NameTable& names) {
  RequireObject(value, pointer, {"file", "select", "depth", "up"});
  const std::string filePointer = PointerMember(pointer, "file");
  const std::string file = ReadString(RequireMember(value, pointer, "file"), filePointer);
  if (file.empty()) Fail(filePointer, "the model file name must not be empty");
  ModelSelection selection;
  ImportOptions options;
  const Json* select = FindMember(value, "select");
  const Json* depth = FindMember(value, "depth");
  if (select != nullptr && depth != nullptr)
    Fail(pointer, "a model gives \"select\" or \"depth\", not both");
  if (select != nullptr) {
    const std::string selectPointer = PointerMember(pointer, "select");
    RequireArray(*select, selectPointer);
    if (select->empty()) Fail(selectPointer, "expected at least one pattern");
    for (std::size_t i = 0; i < select->size(); ++i)
      selection.patterns.push_back(ReadString((*select)[i], PointerIndex(selectPointer, i)));
  }
  if (depth != nullptr)
    selection.depth =
        static_cast<int>(ReadInteger(*depth, PointerMember(pointer, "depth"), 0, INT_MAX));
  if (const Json* up = FindMember(value, "up")) {
    const std::string axis = ReadString(*up, PointerMember(pointer, "up"));
    if (!ParseUpAxis(axis, &options.up))
      Fail(PointerMember(pointer, "up"), "unknown up axis " + Quoted(axis) + " (expected " +
                                             kUpAxisChoices + ")");
  }

  const std::string path = file[0] == '/' ? file : FolderOf(scenario.file) + file;
  ImportedModel model;
  std::vector<int> elements;
  try {
    model = ReadInChild([&] { return ImportModelFile(path, options); }, ReaderLimits());
  } catch (const ModelError& e) {
    Fail(filePointer, Quoted(path) + ": " + e.what());
  }
  try {
    elements = SelectElements(model, selection);
  } catch (const SelectionError& e) {
    Fail(PointerIndex(PointerMember(pointer, "select"), static_cast<std::size_t>(e.Pattern())),
         e.what());
  } catch (const ModelError& e) {
    Fail(PointerMember(pointer, depth != nullptr ? "depth" : "file"),
         Quoted(path) + ": " + e.what());
  }

  const std::size_t first = scenario.reps.size();
  std::vector<int> nodeReps;
  try {
    nodeReps = AddModelRepsReleasing(model, scenario);
  } catch (const ModelError& e) {
    Fail(filePointer, Quoted(path) + ": " + e.what());
  }
  for (std::size_t i = first; i < scenario.reps.size(); ++i) {
    auto [it, added] = names.emplace(RepName(scenario, static_cast<int>(i)), static_cast<int>(i));
    if (!added)
      Fail(pointer, "the model's " + Quoted(it->first) +
                        " has the name of the rep defined at " + RepPointer(scenario, it->second));
  }
  scenario.hasModel = true;
  scenario.modelPaths = ElementPaths(model, nodeReps, elements);
  for (int element : elements)
    scenario.modelLabels.push_back(model.PathOf(element));
  for (const std::string& warning : model.warnings)
    scenario.warnings.push_back(filePointer + ": " + Quoted(path) + ": warning: " + warning);
  if (!scenario.viewer.hasCamera) {
    scenario.viewer.camera = CameraOnModel(model, scenario.viewer.camera.angle);
    scenario.viewer.hasCamera = true;
  }
}

}  // namespace ryxtour
