/*
 * Records rep states in order, comparing each only with the last one stored: A, A, B, A gives
 * three states and indices 0, 0, 1, 2.
 */
#include "run/SceneSnapshot.h"

#include <utility>

namespace ryxtour {

SceneSnapshot::SceneSnapshot(const Scene& scene) {
  record_.reserve(static_cast<std::size_t>(scene.RepCount()));
  for (int i = 0; i < scene.RepCount(); ++i) {
    RepState state = scene.State(i);
    if (states_.empty() || state != states_.back()) states_.push_back(std::move(state));
    record_.push_back(static_cast<std::uint32_t>(states_.size() - 1));
  }
}

}  // namespace ryxtour
