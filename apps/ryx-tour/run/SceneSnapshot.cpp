#include "run/SceneSnapshot.h"

#include <functional>
#include <unordered_set>
#include <utility>

namespace ryxtour {
namespace {

void Mix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// A hash agreeing with RepState::operator== (equal states hash alike: 0.0 and -0.0
// compare equal, so zero colour components hash as one).
std::size_t HashOf(const RepState& s) {
  std::size_t seed = s.destroyed;
  const RyxGraphicAttributeSet& a = s.attributes;
  for (int v : {a.a, a.b, a.red, a.green, a.blue, a.alpha, s.materialMode})
    Mix(seed, std::hash<int>()(v));
  Mix(seed, std::hash<unsigned int>()(s.inheritance));
  Mix(seed, s.hasMaterial);
  for (double c : s.color)
    Mix(seed, c == 0 ? 0 : std::hash<double>()(c));
  for (const auto& [slot, value] : s.styles) {
    Mix(seed, std::hash<int>()(slot));
    Mix(seed, std::hash<int>()(value));
  }
  return seed;
}

// The distinct states found so far, as indices into the snapshot's list.
struct IndexHash {
  const std::vector<RepState>* states;
  std::size_t operator()(std::uint32_t i) const { return HashOf((*states)[i]); }
};
struct IndexEqual {
  const std::vector<RepState>* states;
  bool operator()(std::uint32_t i, std::uint32_t j) const { return (*states)[i] == (*states)[j]; }
};

}  // namespace

SceneSnapshot::SceneSnapshot(const Scene& scene) {
  record_.reserve(static_cast<std::size_t>(scene.RepCount()));
  std::unordered_set<std::uint32_t, IndexHash, IndexEqual> distinct(16, IndexHash{&states_},
                                                                    IndexEqual{&states_});
  for (int i = 0; i < scene.RepCount(); ++i) {
    // The state goes in as a candidate, and out again when an equal one is held.
    states_.push_back(scene.State(i));
    const auto [it, added] = distinct.insert(static_cast<std::uint32_t>(states_.size() - 1));
    if (!added) states_.pop_back();
    record_.push_back(*it);
  }
  states_.shrink_to_fit();
}

}  // namespace ryxtour
