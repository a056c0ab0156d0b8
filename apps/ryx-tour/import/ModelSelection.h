// Which nodes of a model a tour visits: its elements.
//
// - By default, the parts of the assembly: going down from the root while a node has
//   exactly one child that holds geometry, the children holding geometry of the first
//   node that has two or more; when no node has, the last node of that descent.
// - `depth`: the nodes at that depth (the root's is 0) that hold geometry.
// - `patterns`: for each pattern in turn, the nodes holding geometry whose name or
//   path is the pattern, or matches it as a glob (`*`, `?`, `[...]`; `*` also spans
//   " / "), in file order; a node that an earlier pattern chose is not chosen again.
// Elements come in file order otherwise, and never hold no geometry.
#pragma once

#include <string>
#include <vector>

#include "import/ImportedModel.h"

namespace ryxtour {

struct ModelSelection {
  std::vector<std::string> patterns;  // none: the depth or the default
  int depth = -1;                     // -1: the patterns or the default
};

// A pattern that chooses nothing; `Pattern()` is its index in ModelSelection::patterns.
class SelectionError : public ModelError {
 public:
  SelectionError(int pattern, const std::string& message)
      : ModelError(message), pattern_(pattern) {}
  int Pattern() const { return pattern_; }

 private:
  int pattern_;
};

// The elements chosen in `model`, as node indices. Throws SelectionError when a
// pattern chooses nothing, ModelError when no node at the depth holds geometry, saying
// what there is.
std::vector<int> SelectElements(const ImportedModel& model, const ModelSelection& selection);

// The default elements (see above).
std::vector<int> DefaultElements(const ImportedModel& model);

// Whether `pattern` names node `n` of `model` (see above).
bool NamesNode(const std::string& pattern, const ImportedModel& model, int n);

}  // namespace ryxtour
