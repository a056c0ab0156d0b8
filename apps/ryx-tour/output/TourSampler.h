// What an exported tour holds of a run: the camera at every frame the tour draws, the
// steps as they start, the element in focus and, in a highlighted tour, how the scene
// looks ghosted. A run observer (run/TourRunner.h) that only reads the viewer.
#pragma once

#include <array>
#include <map>
#include <unordered_map>
#include <vector>

#include "render/DrawList.h"
#include "render/ViewProjection.h"
#include "run/TourRunner.h"
#include "run/TourSteps.h"

class Ryx3DRep;

namespace ryxtour {

// The viewer's camera at one frame, in the host's axes (Z up).
struct CameraSample {
  double ms = 0;                  // tour time
  std::array<double, 3> eye{};    // the camera's origin
  std::array<double, 3> right{};  // unit; right, up and back make a right-handed frame
  std::array<double, 3> up{};     // unit, perpendicular to the sight
  std::array<double, 3> back{};   // unit, opposite to the sight
  bool perspective = true;
  double angle = 0;  // perspective: full vertical field, radians
  double zoom = 0;   // parallel: height of the field, scene units
};

struct StepSample {
  double ms = 0;  // when the step started
  TourStep step;
};

// The leaf the highlight shows from `ms` on (the focus bag's child), or none (-1).
struct FocusSample {
  double ms = 0;
  int rep = -1;  // index into Scenario::reps
};

class TourSampler : public RunObserver {
 public:
  void OnTourStarting(const Scene& scene) override;
  void OnStep(double ms, const TourStep& step) override;
  void OnFrame(double ms, const RyxVizViewer& viewer) override;

  // One sample per tour time at which frames were drawn (the last frame of that time),
  // in time order.
  const std::vector<CameraSample>& Cameras() const { return cameras_; }
  // The time between the tour's frames, in ms: the controller's tick as the run drew
  // it, the interval that parts the most pairs of successive samples (the shorter of a
  // tie: a seek or a pause parts a few otherwise). 0 with fewer than two samples.
  double FrameIntervalMs() const;
  const std::vector<StepSample>& Steps() const { return steps_; }
  // Each change of the leaf in focus, in time order.
  const std::vector<FocusSample>& Focus() const { return focus_; }
  // The top-level reps the tour ghosted (indices into Scenario::reps), in scene order,
  // with the look of a ghost (render/Renderer.h); empty when the tour did not ghost.
  const std::vector<int>& Ghosted() const { return ghosted_; }
  const render::Look& GhostLook() const { return ghostLook_; }
  // The scene as drawn before the tour started: the looks of rep `rep` (an index into
  // Scenario::reps), one per time it is drawn, in the order of the scene walk
  // (render/DrawList.h); empty for a rep that is not drawn.
  const std::vector<render::Look>& LooksOf(int rep) const;
  // The sphere around everything drawn then, in the host's axes (radius 0: nothing).
  const std::array<double, 3>& SceneCenter() const { return sceneCenter_; }
  double SceneRadius() const { return sceneRadius_; }
  // The sphere of each element shown, by element index, taken when its first step
  // starts (the renderer's focus: render/ViewProjection.h), in the host's axes.
  const std::map<int, render::Sphere>& ElementSpheres() const { return spheres_; }

 private:
  int IndexOf(const Ryx3DRep* rep) const;  // -1: not a rep of the scene (the focus bag)

  // Valid during the run only (the keys are the scene's reps).
  const Scene* scene_ = nullptr;
  std::unordered_map<const Ryx3DRep*, int> index_;
  std::vector<std::vector<render::Look>> looks_;  // per rep index
  std::array<double, 3> sceneCenter_{};
  double sceneRadius_ = 0;
  std::vector<CameraSample> cameras_;
  std::vector<StepSample> steps_;
  std::map<int, render::Sphere> spheres_;
  std::vector<FocusSample> focus_;
  std::vector<int> ghosted_;
  render::Look ghostLook_;
  bool ghostSeen_ = false;
};

// The sample of `viewer`'s main camera as the renderer shows it (render/ViewProjection.h).
CameraSample SampleCamera(const RyxVizViewer& viewer, double ms);

}  // namespace ryxtour
