/*
 * Walks the rep graph depth first through one template, DepthFirst, to which the cycle check and
 * the search for marked reps pass their own callbacks. A rep is reported done after its children,
 * so an answer for a bag can be put together from answers already stored for them. MarkedInSubtree
 * relies on that order and so needs a graph that CheckNoCycle accepts.
 */
#include "SceneGraph.h"

#include <cstddef>
#include <utility>

#include "ScenarioError.h"

namespace ryxtour {
namespace {

enum : char { kUnseen = 0, kOpen = 1, kDone = 2 };

// Depth-first over every rep, roots in index order. `onCycle(bag, slot)` is called for
// a child reference to a rep that is open (an ancestor); `onDone(rep)` once every child
// of `rep` is done.
template <class OnCycle, class OnDone>
void DepthFirst(const Scenario& scenario, OnCycle onCycle, OnDone onDone) {
  const std::vector<RepDef>& reps = scenario.reps;
  // A child that is already done is neither a cycle nor walked again, so two bags may share a rep
  // and its subtree is still walked once.
  std::vector<char> state(reps.size(), kUnseen);
  std::vector<std::pair<int, std::size_t>> stack;  // (rep, next child slot)
  for (std::size_t root = 0; root < reps.size(); ++root) {
    if (state[root] != kUnseen) continue;
    state[root] = kOpen;
    stack.emplace_back(static_cast<int>(root), 0);
    while (!stack.empty()) {
      auto& [rep, slot] = stack.back();
      const std::vector<int>& children = reps[rep].children;
      if (slot == children.size()) {
        state[rep] = kDone;
        onDone(rep);
        stack.pop_back();
        continue;
      }
      // The slot moves on before the descent, so the bag resumes at its next child when it is on
      // top again; the cycle callback therefore gets slot - 1.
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

std::string ChildPointer(const Scenario& scenario, int bag, std::size_t slot) {
  return PointerIndex(PointerMember(scenario.reps[bag].pointer, "children"), slot);
}

void CheckNoCycle(const Scenario& scenario) {
  DepthFirst(
      scenario,
      [&](int bag, std::size_t slot) {
        // With rep 0 holding 1 and rep 1 holding 0, the walk opens 0, then 1, and finds 0 open:
        // bag is 1, slot is 0, and the throw ends the walk.
        const int childIndex = scenario.reps[bag].children[slot];
        const std::string& child = scenario.reps[childIndex].name;
        if (childIndex == bag)
          throw ScenarioError(ChildPointer(scenario, bag, slot),
                              Quoted(child) + " is listed as its own child (a cycle)");
        throw ScenarioError(ChildPointer(scenario, bag, slot),
                            "the child " + Quoted(child) +
                                " makes a cycle: " + Quoted(scenario.reps[bag].name) +
                                " already lies below " + Quoted(child));
      },
      [](int) {});
}

std::vector<int> MarkedInSubtree(const Scenario& scenario, const std::vector<char>& marked) {
  std::vector<int> found(scenario.reps.size(), -1);
  DepthFirst(
      scenario, [](int, std::size_t) {},
      [&](int rep) {
        if (marked[rep]) {
          found[rep] = rep;
          return;
        }
        // The children's entries are final here, and the first child with a hit decides, in child
        // order.
        for (int child : scenario.reps[rep].children) {
          if (found[child] >= 0) {
            found[rep] = found[child];
            return;
          }
        }
      });
  return found;
}

}  // namespace ryxtour
