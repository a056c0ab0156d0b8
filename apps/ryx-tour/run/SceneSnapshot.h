// The state of every rep of a scene at one moment, kept small: reps in the same state
// share one record, wherever they are in the scene (a model's parts and the bags that
// hold them alternate, but most parts look alike and so do most bags), so a scene of a
// million reps costs four bytes a rep and a record per distinct state.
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
  // The state of rep `rep`, equal (RepState::operator==) to what Scene::State gave.
  const RepState& operator[](std::size_t rep) const { return states_[record_[rep]]; }
  // Distinct states held.
  std::size_t StateCount() const { return states_.size(); }

 private:
  std::vector<RepState> states_;       // one per distinct state, in order of first rep
  std::vector<std::uint32_t> record_;  // per rep, its entry in states_
};

}  // namespace ryxtour
