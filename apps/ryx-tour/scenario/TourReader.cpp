// Reads "tour" and "actions".
#include <climits>
#include <cmath>
#include <cstddef>
#include <map>
#include <unordered_map>
#include <vector>

#include "scenario/PathText.h"
#include "scenario/ScenarioError.h"
#include "scenario/ScenarioParts.h"
#include "scenario/RepGraph.h"

namespace ryxtour {
namespace {

// Actions and the time bound lie within one hour of virtual time.
constexpr double kLongestRunSeconds = 3600;

TourDef ReadTour(const Json& value, const std::string& pointer, const JsonDocument& document,
                 const NameTable& names, const Scenario& scenario) {
  RequireObject(value, pointer, {"paths", "loop", "highlight", "mode"});
  TourDef tour;
  tour.pointer = pointer;
  const std::string pathsPointer = PointerMember(pointer, "paths");
  // Without "paths", a scenario that names a model tours the model's elements.
  static const Json kModelPaths = Json::array();
  const bool modelPaths = scenario.hasModel && FindMember(value, "paths") == nullptr;
  if (modelPaths) {
    tour.paths = scenario.modelPaths;
    tour.labels = scenario.modelLabels;
    for (std::size_t i = 0; i < tour.paths.size(); ++i)
      tour.entries.push_back(static_cast<int>(i));
  }
  const Json& paths = modelPaths ? kModelPaths : RequireMember(value, pointer, "paths");
  RequireArray(paths, pathsPointer);
  std::map<std::vector<int>, int> distinct;  // equal name lists: one path object
  document.ForEach(paths, pathsPointer, [&](std::size_t i, const Json& path) {
    if (path.is_null()) {
      tour.entries.push_back(-1);
      return;
    }
    // The pointers are made only for a failure to name.
    if (!path.is_array())
      Fail(PointerIndex(pathsPointer, i),
           std::string("expected a path (an array of rep names, root first) or null, found ") +
               TypeName(path));
    const auto elementPointer = [&](std::size_t j) {
      return PointerIndex(PointerIndex(pathsPointer, i), j);
    };
    std::vector<int> reps;
    reps.reserve(path.size());
    for (std::size_t j = 0; j < path.size(); ++j) {
      const Json& element = path[j];
      if (element.is_null()) {
        reps.push_back(-1);
        continue;
      }
      if (!element.is_string()) ReadString(element, elementPointer(j));  // fails, saying why
      const std::string& name = element.get_ref<const std::string&>();
      auto it = names.find(name);
      if (it == names.end()) Fail(elementPointer(j), "unknown rep name " + Quoted(name));
      reps.push_back(it->second);
    }
    auto [it, added] = distinct.emplace(std::move(reps), static_cast<int>(tour.paths.size()));
    if (added) tour.paths.push_back(it->first);
    tour.entries.push_back(it->second);
  });
  if (const Json* loop = FindMember(value, "loop"))
    tour.loop = ReadFlag(*loop, PointerMember(pointer, "loop"));
  if (const Json* highlight = FindMember(value, "highlight"))
    tour.highlight = ReadFlag(*highlight, PointerMember(pointer, "highlight"));
  if (const Json* mode = FindMember(value, "mode"))
    tour.mode =
        static_cast<int>(ReadInteger(*mode, PointerMember(pointer, "mode"), INT_MIN, INT_MAX));
  return tour;
}

std::int64_t ReadSeconds(const Json& value, const std::string& pointer) {
  const double seconds = ReadNumber(value, pointer);
  RequireRange(seconds, pointer, 0, true, kLongestRunSeconds, true);
  return std::llround(seconds * 1000);
}

// The operation named `name`, by the names OpName gives; false when there is none.
bool FindOp(const std::string& name, Op& op) {
  for (int k = 0; k < kOpCount; ++k) {
    if (name == OpName(static_cast<Op>(k))) {
      op = static_cast<Op>(k);
      return true;
    }
  }
  return false;
}

// "A, B, … or Z": every operation a scenario may name.
std::string OpNames() {
  std::string names;
  for (int k = 0; k < kOpCount; ++k) {
    if (k > 0) names += k + 1 == kOpCount ? " or " : ", ";
    names += OpName(static_cast<Op>(k));
  }
  return names;
}

// `key` is given with the action exactly when `wanted`.
const Json* OperandOf(const Json& action, const std::string& pointer, const char* key, bool wanted,
                      const std::string& op) {
  const Json* operand = FindMember(action, key);
  if (wanted && operand == nullptr) Fail(pointer, Quoted(op) + " needs \"" + key + "\"");
  if (!wanted && operand != nullptr)
    Fail(PointerMember(pointer, key), Quoted(op) + " takes no \"" + key + "\"");
  return operand;
}

ActionDef ReadAction(const Json& value, const std::string& pointer, const JsonDocument& document,
                     Scenario& scenario, const NameTable& names) {
  RequireObject(value, pointer, {"at", "on", "nth", "do", "value", "tour", "rep"});
  ActionDef action;
  action.pointer = pointer;

  const Json* at = FindMember(value, "at");
  const Json* on = FindMember(value, "on");
  if ((at == nullptr) == (on == nullptr))
    Fail(pointer, "an action gives either \"at\" (seconds) or \"on\" (a notification), not " +
                      std::string(at ? "both" : "neither"));
  if (at != nullptr) {
    action.atMs = ReadSeconds(*at, PointerMember(pointer, "at"));
    if (FindMember(value, "nth") != nullptr)
      Fail(PointerMember(pointer, "nth"), "\"nth\" goes with \"on\", not with \"at\"");
  } else {
    action.timed = false;
    const std::string onPointer = PointerMember(pointer, "on");
    const std::string name = ReadString(*on, onPointer);
    bool found = false;
    for (int n = 0; n < kNotificationCount; ++n) {
      if (name == NotificationName(static_cast<Notification>(n))) {
        action.on = static_cast<Notification>(n);
        found = true;
      }
    }
    if (!found)
      Fail(onPointer, "unknown notification " + Quoted(name) +
                          " (expected PosChanged, FocusChanged or ReplayDone)");
    if (const Json* nth = FindMember(value, "nth"))
      action.nth = ReadInteger(*nth, PointerMember(pointer, "nth"), 1, INT64_MAX);
  }

  const std::string doPointer = PointerMember(pointer, "do");
  const std::string op = ReadString(RequireMember(value, pointer, "do"), doPointer);
  if (!FindOp(op, action.op))
    Fail(doPointer, "unknown operation " + Quoted(op) + " (expected " + OpNames() + ")");

  const bool takesValue = action.op == Op::SetPos || action.op == Op::SetFocus;
  if (const Json* v = OperandOf(value, pointer, "value", takesValue, op)) {
    const std::string valuePointer = PointerMember(pointer, "value");
    if (action.op == Op::SetPos)
      action.pos = ReadFloat(*v, valuePointer);
    else
      action.focus = static_cast<int>(ReadInteger(*v, valuePointer, INT_MIN, INT_MAX));
  }
  if (const Json* tour = OperandOf(value, pointer, "tour", action.op == Op::StartTour, op)) {
    action.tour = static_cast<int>(scenario.tours.size());
    scenario.tours.push_back(
        ReadTour(*tour, PointerMember(pointer, "tour"), document, names, scenario));
  }
  if (const Json* rep = OperandOf(value, pointer, "rep", action.op == Op::DestroyRep, op)) {
    const std::string repPointer = PointerMember(pointer, "rep");
    const std::string name = ReadString(*rep, repPointer);
    auto found = names.find(name);
    if (found == names.end()) Fail(repPointer, "unknown rep name " + Quoted(name));
    action.rep = found->second;
  }
  return action;
}

// A rep is destroyed at most once: after its DestroyRep the rep is gone, and a host
// has nothing left to destroy again (any rep may be destroyed at any time, tour paths
// included: the controller holds what it tours through weak references).
void CheckDestroyedOnce(const Scenario& scenario) {
  std::unordered_map<int, const ActionDef*> destroyedBy;
  for (const ActionDef& a : scenario.actions) {
    if (a.op != Op::DestroyRep) continue;
    auto [it, added] = destroyedBy.emplace(a.rep, &a);
    if (!added)
      Fail(PointerMember(a.pointer, "rep"), Quoted(RepName(scenario, a.rep)) +
                                                " is destroyed already by the action at " +
                                                it->second->pointer);
  }
}

// Every sphere a tour could frame stays within kMaxSceneMagnitude once the bags above
// it on its path have placed it (the controller maps a path's sphere by the matrices
// of the bags above the rep that gives it). Each element of each path is bounded, the
// rep that will give the sphere among them.
void CheckPlacedSpheres(const Scenario& scenario) {
  std::vector<double> reach;
  for (const TourDef& tour : scenario.tours) {
    std::vector<char> checked(tour.paths.size(), 0);
    for (std::size_t e = 0; e < tour.entries.size(); ++e) {
      const int path = tour.entries[e];
      if (path < 0 || checked[path]) continue;
      checked[path] = 1;
      if (reach.empty()) reach = SphereReaches(scenario);
      const std::string pointer = PointerIndex(PointerMember(tour.pointer, "paths"), e);
      double scale = 1, shift = 0;  // of the bags above, composed: r -> r * scale + shift
      const std::vector<int>& reps = tour.paths[path];
      for (std::size_t i = 0; i < reps.size(); ++i) {
        if (reps[i] < 0) continue;
        const double placed = reach[reps[i]] > 0 ? reach[reps[i]] * scale + shift : 0;
        if (!(placed <= kMaxSceneMagnitude))
          Fail(PointerIndex(pointer, i),
               "the sphere of " + Quoted(RepName(scenario, reps[i])) + " reaches " + NumberText(placed) +
                   " from the origin once placed by the bags above it on this path; spheres "
                   "lie within 1e18 of it, so that the camera's distances stay finite (scale "
                   "the matrices or the scene down)");
        double bagScale, bagShift;
        PlacementGrowth(scenario, reps[i], bagScale, bagShift);
        shift += scale * bagShift;
        scale *= bagScale;
      }
    }
  }
}

}  // namespace

void ReadTourAndActions(const Json& root, const JsonDocument& document, Scenario& scenario,
                        const NameTable& names) {
  scenario.tours.push_back(
      ReadTour(RequireMember(root, "", "tour"), "/tour", document, names, scenario));
  if (const Json* actions = FindMember(root, "actions")) {
    RequireArray(*actions, "/actions");
    document.ForEach(*actions, "/actions", [&](std::size_t i, const Json& action) {
      scenario.actions.push_back(
          ReadAction(action, PointerIndex("/actions", i), document, scenario, names));
    });
  }
  CheckDestroyedOnce(scenario);
  CheckPlacedSpheres(scenario);
  if (const Json* until = FindMember(root, "until"))
    scenario.untilMs = ReadSeconds(*until, "/until");
}

}  // namespace ryxtour
