#include "scenario/ScenarioWarnings.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "scenario/JsonFields.h"
#include "scenario/PathText.h"
#include "scenario/ScenarioError.h"

namespace ryxtour {
namespace {

// The interfaces the controller's leaf resolution asks a rep's model object for: the
// deepest element of a path that offers one of them is the one focused and framed;
// failing that, the root, when it has a model object at all.
const char* const kLeafInterfaces[] = {"RyxIPLMProducts", "RyxIImmUITreeNode",
                                       "RyxIImmObjectNavigate"};
constexpr const char* kLeafInterfaceList =
    "RyxIPLMProducts, RyxIImmUITreeNode or RyxIImmObjectNavigate";

// Bags with more children than this are searched through a sorted copy.
constexpr std::size_t kLinearChildSearch = 16;

// ---- Reads of the definitions, kept here in one place.

bool HasModel(const Scenario& s, int rep) {
  return s.reps[rep].hasModel;
}
bool OffersLeafInterface(const Scenario& s, int rep) {
  for (const std::string& offered : s.Details(rep).interfaces)
    for (const char* wanted : kLeafInterfaces)
      if (offered == wanted) return true;
  return false;
}
ChildList Children(const Scenario& s, int rep) {
  return s.Children(rep);
}
std::size_t PathCount(const TourDef& tour) {
  return tour.paths.size();
}
const std::vector<int>& PathOf(const TourDef& tour, int path) {
  return tour.paths[path];
}
// The paths of an imported model's elements, made by the import rather than written.
bool PathsFromModel(const TourDef& tour) {
  return !tour.labels.empty();
}

// ----

class WarningFinder {
 public:
  explicit WarningFinder(const Scenario& s) : s_(s) {}

  std::vector<ScenarioWarning> Find() {
    if (!s_.tours.empty()) {
      CheckTour(s_.tours[0]);
      CheckLoopEnds(s_.tours[0]);
    }
    for (const ActionDef& a : s_.actions) {
      if (a.op == Op::StartTour && a.tour >= 0) CheckTour(s_.tours[a.tour]);
      if (a.timed && s_.untilMs >= 0 && a.atMs > s_.untilMs)
        Warn(PointerMember(a.pointer, "at"), "the action is at " + Seconds(a.atMs) +
                                                 ", after \"until\" (" + Seconds(s_.untilMs) +
                                                 "): the run ends before it, and drops it");
      if (a.op == Op::SetPos && !(a.pos >= 0 && a.pos < 1))
        Warn(PointerMember(a.pointer, "value"),
             "positions run from 0 (the start of the tour) to 1 (its end); SetPos " +
                 FloatText(a.pos) +
                 (a.pos < 0 ? " seeks to the start, as 0 does"
                            : " is at or past the end, which the controller refuses"));
    }
    return std::move(warnings_);
  }

 private:
  void Warn(std::string pointer, std::string message) {
    warnings_.push_back(ScenarioWarning{std::move(pointer), std::move(message)});
  }

  static std::string Seconds(std::int64_t ms) { return NumberText(ms / 1000.0) + " s"; }

  // A 32-bit value in its shortest decimal text that reads back the same ("-0.05").
  static std::string FloatText(float value) {
    char text[32];
    for (int digits = 6; digits <= 9; ++digits) {
      std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
      if (std::strtof(text, nullptr) == value) break;
    }
    return text;
  }

  void CheckTour(const TourDef& tour) {
    const std::string paths = PointerMember(tour.pointer, "paths");
    std::vector<char> checked(PathCount(tour), 0);  // equal paths share one object
    for (std::size_t e = 0; e < tour.entries.size() && !PathsFromModel(tour); ++e) {
      const int path = tour.entries[e];
      if (path < 0 || checked[path]) continue;
      checked[path] = 1;
      const std::string pointer = PointerIndex(paths, e);
      CheckLeaf(PathOf(tour, path), pointer);
      CheckChain(PathOf(tour, path), pointer);
    }
    if (tour.mode != 0 && tour.mode != 1)
      Warn(PointerMember(tour.pointer, "mode"),
           "mode " + std::to_string(tour.mode) +
               " plays the standard-views tour, as 0 does (1 is the orbit tour); write 0");
  }

  // A path none of whose elements offers a leaf interface shows its element only by
  // the root rule, or not at all.
  void CheckLeaf(const std::vector<int>& path, const std::string& pointer) {
    int deepest = -1;  // index of the deepest non-null element
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (path[i] < 0) continue;
      if (OffersLeafInterface(s_, path[i])) return;
      deepest = static_cast<int>(i);
    }
    if (deepest < 0) {
      Warn(pointer, "the path names no rep: the tour has nothing to focus or frame here");
      return;
    }
    const bool rootIsLeaf = path[0] >= 0 && HasModel(s_, path[0]);
    if (deepest == 0 && rootIsLeaf) return;  // the root, shown as itself
    std::string message = std::string("no element of this path offers ") + kLeafInterfaceList +
                          " in its \"model\", the interfaces by which the tour finds the "
                          "element to show, so " +
                          Quoted(RepName(s_, path[deepest])) +
                          " is never focused or framed as itself: ";
    message += rootIsLeaf
                   ? "the tour shows the root " + Quoted(RepName(s_, path[0])) + " in its place"
                   : "the tour has nothing to focus or frame here";
    Warn(pointer, message);
  }

  // Each element of a path is a child of the one before it (a null element on either
  // side leaves the pair unchecked).
  void CheckChain(const std::vector<int>& path, const std::string& pointer) {
    for (std::size_t i = 1; i < path.size(); ++i) {
      const int parent = path[i - 1], child = path[i];
      if (parent < 0 || child < 0 || IsChild(parent, child)) continue;
      Warn(PointerIndex(pointer, i),
           Quoted(RepName(s_, child)) + " is not a child of " + Quoted(RepName(s_, parent)) +
               ", the element before it on the path: a path runs from a top-level rep down "
               "through a child at each step");
    }
  }

  bool IsChild(int parent, int child) {
    const ChildList children = Children(s_, parent);
    if (children.size() <= kLinearChildSearch)
      return std::find(children.begin(), children.end(), child) != children.end();
    auto [it, added] = sortedChildren_.try_emplace(parent);
    if (added) {
      it->second.assign(children.begin(), children.end());
      std::sort(it->second.begin(), it->second.end());
    }
    return std::binary_search(it->second.begin(), it->second.end(), child);
  }

  // A looped tour ends only when an action ends it; without "until" the run then lasts
  // until its one-hour bound.
  void CheckLoopEnds(const TourDef& tour) {
    if (!tour.loop || s_.untilMs >= 0) return;
    for (const ActionDef& a : s_.actions)
      if (a.op == Op::End || a.op == Op::DestroyViewer) return;
    Warn(PointerMember(tour.pointer, "loop"),
         "the tour loops, so it does not end by itself, and the scenario gives no \"until\": "
         "the run stops at the one-hour cap (3600 s of tour time); give \"until\"");
  }

  const Scenario& s_;
  std::vector<ScenarioWarning> warnings_;
  std::unordered_map<int, std::vector<int>> sortedChildren_;
};

}  // namespace

std::vector<ScenarioWarning> FindScenarioWarnings(const Scenario& scenario) {
  return WarningFinder(scenario).Find();
}

std::string WarningLine(const ScenarioWarning& warning) {
  // The bad-input line without its file name: "POINTER: warning: message".
  const std::string line =
      FormatScenarioError("", ScenarioError(warning.pointer, "warning: " + warning.message));
  return line.substr(2);
}

void AddScenarioWarnings(Scenario& scenario) {
  for (const ScenarioWarning& warning : FindScenarioWarnings(scenario))
    scenario.warnings.push_back(WarningLine(warning));
}

}  // namespace ryxtour
