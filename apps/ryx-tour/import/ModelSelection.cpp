/*
 * Turns a user's choice of nodes into node indices by one of three routes, tried in order: a
 * depth, the default descent, or patterns. Each route either yields at least one node or throws,
 * so SelectElements never returns an empty list, while DefaultElements alone may. Nothing is kept
 * between calls and the model is only read.
 */
#include "import/ModelSelection.h"

#include <fnmatch.h>

#include <algorithm>

#include "import/NearestNames.h"
#include "import/NodeNames.h"

namespace ryxtour {

bool NamesNode(const std::string& pattern, const ImportedModel& model, int n) {
  const std::string& name = model.nodes[n].name;
  // Plain equality comes first because a name may itself hold glob characters: as a glob, "Bolt
  // [6]" matches "Bolt 6" but not itself.
  if (pattern == name || fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
  const std::string path = model.PathOf(n);
  return pattern == path || fnmatch(pattern.c_str(), path.c_str(), 0) == 0;
}

std::vector<int> DefaultElements(const ImportedModel& model) {
  // Past this test the descent starts from a node that holds geometry, so the result has at least
  // one node.
  if (model.nodes.empty() || !model.nodes[0].HoldsGeometry()) return {};
  int node = 0;
  for (;;) {
    std::vector<int> holding;
    for (int child : model.nodes[node].children)
      if (model.nodes[child].HoldsGeometry()) holding.push_back(child);
    if (holding.size() >= 2) return holding;
    if (holding.empty()) return {node};
    node = holding[0];
  }
}

std::vector<int> SelectElements(const ImportedModel& model, const ModelSelection& selection) {
  // A depth of 0 or more wins: patterns given along with it are ignored.
  if (selection.depth >= 0) {
    std::vector<int> chosen;
    int deepest = 0;
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
      const ModelNode& node = model.nodes[n];
      if (!node.HoldsGeometry()) continue;
      deepest = std::max(deepest, node.depth);
      if (node.depth == selection.depth) chosen.push_back(static_cast<int>(n));
    }
    if (chosen.empty())
      throw ModelError("no node at depth " + std::to_string(selection.depth) +
                       " holds geometry (the deepest that does is at depth " +
                       std::to_string(deepest) + ")");
    return chosen;
  }
  if (selection.patterns.empty()) {
    std::vector<int> chosen = DefaultElements(model);
    if (chosen.empty()) throw ModelError("no node holds geometry");
    return chosen;
  }
  std::vector<int> chosen;
  // Indexed by node and shared by all patterns, so with "Wheel*" then "Wheel 1" the node Wheel 1
  // is listed once.
  std::vector<char> taken(model.nodes.size(), 0);
  for (std::size_t k = 0; k < selection.patterns.size(); ++k) {
    const std::string& pattern = selection.patterns[k];
    bool named = false, found = false;
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
      const ModelNode& node = model.nodes[n];
      if (!NamesNode(pattern, model, static_cast<int>(n))) continue;
      named = true;
      if (!node.HoldsGeometry()) continue;
      // Set before the test of `taken`, so a pattern whose nodes were all chosen earlier is not an
      // error.
      found = true;
      if (!taken[n]) chosen.push_back(static_cast<int>(n));
      taken[n] = 1;
    }
    if (!named) {
      std::vector<std::string> names;
      names.reserve(model.nodes.size());
      for (const ModelNode& node : model.nodes)
        names.push_back(node.name);
      // Stays empty when no name is near, and the message then leaves the suggestion out.
      std::string nearest;
      for (const std::string& name : NearestNames(pattern, names))
        nearest += (nearest.empty() ? "; the nearest: " : ", ") + QuotedName(name);
      throw SelectionError(static_cast<int>(k),
                           QuotedName(pattern) + " names no node" + nearest +
                               " (`ryx-tour list MODEL` shows the names and paths)");
    }
    if (!found)
      throw SelectionError(static_cast<int>(k),
                           QuotedName(pattern) +
                               " names only nodes that hold no geometry, which a tour cannot "
                               "frame");
  }
  return chosen;
}

}  // namespace ryxtour
