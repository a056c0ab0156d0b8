// The scene of a run, built on the host layer: the reps of the scenario and the
// viewer that shows them.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "RyxGraphic.h"
#include "scenario/Scenario.h"

class Ryx3DRep;
class RyxVizViewer;

namespace ryxtour {

// What a run reports of one rep of the file.
struct RepState {
  bool destroyed = false;
  RyxGraphicAttributeSet attributes;
  unsigned int inheritance = 0;  // the whole field, host flags included
  bool hasMaterial = false;
  std::array<double, 3> color{};  // diffuse colour of the material
  int materialMode = 1;
  std::vector<std::pair<int, int>> styles;  // PLM bags: (slot, value) of the values other
                                            // than 0 (what the bag shows), ascending slots
  bool operator==(const RepState& o) const;
  bool operator!=(const RepState& o) const { return !(*this == o); }
};

class Scene {
 public:
  // Builds the reps (children attached in order), the viewer with its camera and
  // style slot, and lists the top-level reps in the main viewpoint. Throws
  // std::runtime_error, leaving nothing behind, when the host cannot make a rep.
  explicit Scene(const Scenario& scenario);
  // Destroys the viewer (a tour still running in it ends), then every rep.
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The viewer; null once destroyed. Owned by the scene.
  RyxVizViewer* Viewer() const { return viewer_; }
  // Destroys the viewer, which dispatches VIEWER_DESTROYED first.
  void DestroyViewer();
  // Redraw requests of the viewer, also after its destruction.
  int RedrawCount() const;

  // Rep `index` of the scenario; null once destroyed. Owned by the scene. Its host
  // name is the rep's own name (Scenario::OwnName): a model's rep's is its node's or
  // mesh instance's own, not its path (RepName, PathText.h, gives that).
  Ryx3DRep* Rep(int index) const { return reps_[index]; }
  // Takes rep `index` out of every bag and of the main viewpoint, detaches its
  // children, then destroys it. Costs time in the rep's holders and children, not in
  // the size of the scene.
  void DestroyRep(int index);
  RepState State(int index) const;
  int RepCount() const { return static_cast<int>(reps_.size()); }

 private:
  void Build();
  void TearDown();

  const Scenario& scenario_;
  std::vector<Ryx3DRep*> reps_;
  RyxVizViewer* viewer_ = nullptr;
  int redrawsOfDestroyedViewer_ = 0;
};

}  // namespace ryxtour
