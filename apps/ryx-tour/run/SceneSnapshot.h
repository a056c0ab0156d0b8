// The state of every rep of a scene at one moment, kept small: reps in a row that are
// in the same state share one record (the parts of a bag mostly are), so a scene of a
// million reps costs four bytes a rep and a record per run of equal reps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/Scene.h"

namespace ryxtour {

class SceneSnapshot {
 public:
  SceneSnapshot() = default;
  // Takes the state of every rep of `scene`, in file order.
  explicit SceneSnapshot(const Scene& scene);

  std::size_t size() const { return record_.size(); }
  const RepState& operator[](std::size_t rep) const { return states_[record_[rep]]; }

 private:
  std::vector<RepState> states_;       // one per run of equal reps
  std::vector<std::uint32_t> record_;  // per rep, its entry in states_
};

}  // namespace ryxtour
