#include "scenario/RepGraph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "RyxMesh.h"
#include "scenario/PathText.h"
#include "scenario/ScenarioError.h"

namespace ryxtour {
namespace {

// A rep goes from unseen to open to done and never back, so one listed by several bags, or twice
// by one, is walked once.
enum : char { kUnseen = 0, kOpen = 1, kDone = 2 };

// Depth-first over every rep, roots in index order. `onCycle(bag, slot)` is called for
// a child reference to a rep that is open (an ancestor); `onDone(rep)` once every child
// of `rep` is done.
template <class OnCycle, class OnDone>
void DepthFirst(const Scenario& scenario, OnCycle onCycle, OnDone onDone) {
  const std::vector<RepDef>& reps = scenario.reps;
  std::vector<char> state(reps.size(), kUnseen);
  std::vector<std::pair<int, std::size_t>> stack;  // (rep, next child slot)
  for (std::size_t root = 0; root < reps.size(); ++root) {
    if (state[root] != kUnseen) continue;
    state[root] = kOpen;
    stack.emplace_back(static_cast<int>(root), 0);
    while (!stack.empty()) {
      auto& [rep, slot] = stack.back();
      const ChildList children = scenario.Children(rep);
      if (slot == children.size()) {
        state[rep] = kDone;
        onDone(rep);
        stack.pop_back();
        continue;
      }
      const int child = children[slot++];
      if (state[child] == kOpen) {
        onCycle(rep, slot - 1);
      } else if (state[child] == kUnseen) {
        state[child] = kOpen;
        stack.emplace_back(child, 0);  // `rep` and `slot` are not used past this point
      }
    }
  }
}

}  // namespace

void PlacementGrowth(const Scenario& scenario, int rep, double& scale, double& shift) {
  scale = 1;
  shift = 0;
  if (!scenario.HasMatrix(rep)) return;
  const std::array<double, 16> m = scenario.Matrix(rep);
  // The linear part A stretches no vector by more than its largest singular value, the
  // root of the largest eigenvalue of S = AᵀA. S's largest absolute row sum bounds that
  // eigenvalue (a disc of Gershgorin's holds it) and is S's own diagonal for a rotation
  // or a scale along the axes: their chains, however deep, keep a reach as it is. The
  // Frobenius norm is a bound too, and the smaller one is kept.
  double s[3][3];
  double squares = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      s[i][j] = 0;
      for (int k = 0; k < 3; ++k) s[i][j] += m[k * 4 + i] * m[k * 4 + j];
      squares += m[i * 4 + j] * m[i * 4 + j];
    }
  double widestRow = 0;
  for (int i = 0; i < 3; ++i)
    widestRow = std::max(widestRow, std::abs(s[i][0]) + std::abs(s[i][1]) + std::abs(s[i][2]));
  scale = std::sqrt(std::min(squares, widestRow));
  shift = std::sqrt(m[12] * m[12] + m[13] * m[13] + m[14] * m[14]);
}

std::vector<double> SphereReaches(const Scenario& scenario) {
  std::vector<double> reach(scenario.reps.size(), 0);
  DepthFirst(
      scenario, [](int, std::size_t) {},
      [&](int index) {
        const RepDef& rep = scenario.reps[index];
        const RepDetails& details = scenario.Details(index);
        if (details.hasSphere || rep.kind == RepKind::Rep) {
          // The host's reps without a sphere of their own have an unusable one, unless
          // they draw a mesh, whose sphere they take.
          Ryx3DBoundingSphere sphere(
              RyxMathPointf(details.center[0], details.center[1], details.center[2]),
              details.radius, details.hasSphere ? details.flags : 0);
          if (const std::shared_ptr<const RyxMesh>& mesh = scenario.Mesh(index))
            sphere = mesh->Bounds();
          if ((sphere.GetFlags() & 5) != 0) {
            const RyxMathPointf& p = sphere.GetCenter();
            const double c[3] = {p.x, p.y, p.z};
            reach[index] = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) + sphere.GetRadius();
          }
          return;
        }
        double widest = 0;
        for (int child : scenario.Children(index))
          widest = std::max(widest, reach[child]);
        double scale, shift;
        PlacementGrowth(scenario, index, scale, shift);
        reach[index] = widest > 0 ? widest * scale + shift : 0;
      });
  return reach;
}

std::string RepPointer(const Scenario& scenario, int rep) {
  std::vector<std::uint32_t> slots;  // in the bags' children, innermost first
  for (; scenario.Details(rep).parent >= 0; rep = scenario.Details(rep).parent)
    slots.push_back(scenario.Details(rep).slot);
  const RepDetails& top = scenario.Details(rep);
  if (top.parent == kInModel) return "/model";
  std::string pointer = PointerIndex(top.parent == kInScene ? "/scene" : "/reps", top.slot);
  for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot)
    pointer = PointerIndex(PointerMember(pointer, "children"), *slot);
  return pointer;
}

std::string ChildPointer(const Scenario& scenario, int bag, std::size_t slot) {
  return PointerIndex(PointerMember(RepPointer(scenario, bag), "children"), slot);
}

void CheckNoCycle(const Scenario& scenario) {
  DepthFirst(
      scenario,
      [&](int bag, std::size_t slot) {
        const int childIndex = scenario.Children(bag)[slot];
        const std::string child = RepName(scenario, childIndex);
        if (childIndex == bag)
          throw ScenarioError(ChildPointer(scenario, bag, slot),
                              Quoted(child) + " is listed as its own child (a cycle)");
        throw ScenarioError(ChildPointer(scenario, bag, slot),
                            "the child " + Quoted(child) +
                                " makes a cycle: " + Quoted(RepName(scenario, bag)) +
                                " already lies below " + Quoted(child));
      },
      [](int) {});
}

}  // namespace ryxtour
