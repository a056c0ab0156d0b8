// Random rep paths, and which of them the controller holds.
//
// A path handed to a tour start passes to the controller, which deletes it when the
// tour is released; so the paths the tester can hand again are exactly those the
// controller holds (read through the probe), and only while every rep on them is alive.
#include <algorithm>

#include "ControllerProbe.h"
#include "Episode.h"

RyxRepPath* Episode::NewPath(int slot) {
  const std::vector<SceneNode>& nodes = scene_.Nodes();
  std::vector<int> alive;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].alive) alive.push_back(static_cast<int>(i));
  std::vector<int> ids;
  const int shape = rng_.Weighted({60, 22, 10, 4});
  if (!alive.empty() && shape == 0) {
    // Root first down a chain of bags, from one of the viewer's top-level reps.
    std::vector<int> tops;
    for (int id : scene_.TopLevel(slot))
      if (nodes[static_cast<size_t>(id)].alive) tops.push_back(id);
    int at = tops.empty() ? rng_.Pick(alive) : rng_.Pick(tops);
    ids.push_back(at);
    while (!nodes[static_cast<size_t>(at)].children.empty() && rng_.Percent(80)) {
      at = rng_.Pick(nodes[static_cast<size_t>(at)].children);
      ids.push_back(at);
    }
    if (ids.size() > 1 && rng_.Percent(10)) ids.erase(ids.begin());  // no root
  } else if (!alive.empty() && shape == 1) {
    // Not a parent-child chain at all.
    for (int k = rng_.Between(1, 4); k > 0; --k)
      ids.push_back(rng_.Pick(alive));
  } else if (!alive.empty() && shape == 2) {
    ids.push_back(rng_.Pick(alive));
  }
  RyxRepPath* path = new RyxRepPath();
  for (int id : ids) {
    if (rng_.Percent(10)) path->Push(nullptr);
    path->Push(nodes[static_cast<size_t>(id)].rep);
  }
  if (rng_.Percent(8)) path->Push(nullptr);
  pathReps_[path] = ids;
  pathNumbers_[path] = ++nextPathNumber_;
  return path;
}

std::vector<RyxRepPath*> Episode::HeldPaths() const {
  std::vector<RyxRepPath*> held;
  if (controller_ == nullptr) return held;
  const list<RyxRepPath>& paths = Probe::paths(*controller_);
  for (int i = 0; i < paths.Size(); ++i)
    held.push_back(paths[i]);
  return held;
}

std::vector<RyxRepPath*> Episode::HeldUsablePaths() const {
  std::vector<RyxRepPath*> usable;
  const std::vector<SceneNode>& nodes = scene_.Nodes();
  for (RyxRepPath* path : HeldPaths()) {
    const auto it = pathReps_.find(path);
    if (it == pathReps_.end()) continue;
    const bool alive = std::all_of(it->second.begin(), it->second.end(),
                                   [&](int id) { return nodes[static_cast<size_t>(id)].alive; });
    if (alive) usable.push_back(path);
  }
  return usable;
}

void Episode::ForgetDeletedPaths() {
  const std::vector<RyxRepPath*> held = HeldPaths();
  for (auto it = pathReps_.begin(); it != pathReps_.end();) {
    if (std::find(held.begin(), held.end(), it->first) == held.end()) {
      pathNumbers_.erase(it->first);
      it = pathReps_.erase(it);
    } else {
      ++it;
    }
  }
}

std::string Episode::PathName(const RyxRepPath* path) const {
  if (path == nullptr) return "null";
  const auto number = pathNumbers_.find(path);
  std::string name = "P" + (number != pathNumbers_.end() ? std::to_string(number->second) : "?");
  name += "{";
  for (int i = 0; i < path->Size(); ++i)
    name += (i ? " " : "") + scene_.NameOf((*path)[i]);
  return name + "}";
}
