/*
 * Records a run for export by listening to its events. OnTourStarting must come first, as it
 * indexes the scene's reps and stores their looks; OnStep and OnFrame then translate reps back to
 * indices through that table. Each frame adds or replaces a camera sample and notes a change of
 * focus, and the first frame also captures the ghosted reps. The viewer is only read.
 */
#include "output/TourSampler.h"

#include <cmath>

#include "RyxRep.h"
#include "RyxViewpoint.h"
#include "RyxVizViewer.h"
#include "output/PictureOutput.h"
#include "render/ViewProjection.h"

namespace ryxtour {

CameraSample SampleCamera(const RyxVizViewer& viewer, double ms) {
  render::ViewerShape shape;
  viewer.GetGraphicSize(&shape.width, &shape.height);
  shape.pixelAspect = viewer.GetSupport()->GetPixelAspect();
  const Ryx3DViewpoint& viewpoint = viewer.GetMain3DViewpoint();
  // The size of the image and the depth range do not change the camera's pose, nor
  // its field along the viewer's own axes.
  const render::ViewProjection m =
      render::MakeViewProjection(viewpoint, shape, static_cast<int>(shape.width),
                                 static_cast<int>(shape.height), {0, 0, 0}, 0);
  CameraSample s;
  s.ms = ms;
  s.eye = m.eye;
  // The view matrix's rows are right, up and back (column-major storage).
  for (int k = 0; k < 3; ++k) {
    // Element (row, k) sits at 4 * k + row, so right's y is view[4] and up's y is view[5].
    s.right[k] = m.view[4 * k];
    s.up[k] = m.view[4 * k + 1];
    s.back[k] = m.view[4 * k + 2];
  }
  s.perspective = m.perspective;
  // Turns half the field's tangent into the full angle: 0.5 gives 2 * atan(0.5), about 0.927
  // radians.
  s.angle = 2 * std::atan(m.tanHalfHeight);
  s.zoom = 2 * m.halfHeight;
  return s;
}

void TourSampler::OnTourStarting(const Scene& scene) {
  scene_ = &scene;
  // The index is filled before the draw list is walked, because IndexOf needs it to assign the
  // looks.
  for (int i = 0; i < scene.RepCount(); ++i)
    if (scene.Rep(i) != nullptr) index_.emplace(scene.Rep(i), i);
  if (scene.Viewer() == nullptr) return;
  looks_.assign(static_cast<std::size_t>(scene.RepCount()), {});
  const render::DrawList list = render::CollectDrawList(scene.Viewer()->GetMain3DViewpoint());
  for (const render::DrawItem& item : list.items) {
    const int rep = IndexOf(static_cast<const Ryx3DRep*>(item.rep));
    // A rep drawn twice collects two looks; an item that is not one of the scene's reps is
    // skipped.
    if (rep >= 0) looks_[static_cast<std::size_t>(rep)].push_back(item.look);
  }
  sceneCenter_ = list.center;
  sceneRadius_ = list.radius;
}

const std::vector<render::Look>& TourSampler::LooksOf(int rep) const {
  // A lasting empty list, so that a reference can be returned for an index out of range or when no
  // looks were taken.
  static const std::vector<render::Look> kNone;
  return rep >= 0 && static_cast<std::size_t>(rep) < looks_.size()
             ? looks_[static_cast<std::size_t>(rep)]
             : kNone;
}

int TourSampler::IndexOf(const Ryx3DRep* rep) const {
  const auto found = index_.find(rep);
  return found == index_.end() ? -1 : found->second;
}

void TourSampler::OnStep(double ms, const TourStep& step) {
  steps_.push_back({ms, step});
  render::Sphere sphere;
  // The step is kept in any case. A sphere is stored once per element; if it could not be had at
  // one step, the element's next step tries again.
  if (scene_ != nullptr && step.tour != nullptr && step.element >= 0 &&
      static_cast<std::size_t>(step.element) < step.tour->paths.size() &&
      spheres_.count(step.element) == 0 &&
      ElementSphere(*scene_, step.tour->paths[static_cast<std::size_t>(step.element)], &sphere))
    spheres_.emplace(step.element, sphere);
}

double TourSampler::FrameIntervalMs() const {
  std::map<double, int> counts;  // interval -> pairs of successive samples it parts
  for (std::size_t i = 1; i < cameras_.size(); ++i)
    ++counts[cameras_[i].ms - cameras_[i - 1].ms];
  double interval = 0;
  int most = 0;
  // The map runs from short to long and only a higher count wins, so a tie keeps the shorter.
  // Samples at 0, 40, 80 and 200 give 40 twice and 120 once: the result is 40.
  for (const auto& [ms, count] : counts)
    if (count > most) {
      interval = ms;
      most = count;
    }
  return interval;
}

void TourSampler::OnFrame(double ms, const RyxVizViewer& viewer) {
  if (scene_ == nullptr || scene_->Viewer() != &viewer) return;
  CameraSample sample = SampleCamera(viewer, ms);
  // A second frame at the same time replaces the first, which keeps the intervals above zero while
  // time moves forward.
  if (!cameras_.empty() && cameras_.back().ms == ms)
    cameras_.back() = sample;
  else
    cameras_.push_back(sample);

  // The focus bag is the one top-level rep that is not the scene's; its child is the
  // leaf in focus.
  const Ryx3DViewpoint& viewpoint = viewer.GetMain3DViewpoint();
  const list<Ryx3DRep>& reps = viewpoint.GetRepList();
  int leaf = -1;
  for (int i = 0; i < reps.Size(); ++i) {
    const Ryx3DRep* rep = reps[i];
    if (rep == nullptr || index_.count(rep) != 0) continue;
    const list<Ryx3DRep>* children = rep->GetChildren();
    if (children != nullptr && children->Size() > 0) leaf = IndexOf((*children)[0]);
  }
  // The list starts with the first real leaf; after that, losing the focus is a change too. Leaves
  // -1, 5, 5, -1 over four frames give two entries, 5 and then -1.
  if (focus_.empty() ? leaf >= 0 : focus_.back().rep != leaf) focus_.push_back({ms, leaf});

  // Ghosting is read once, at the first accepted frame; later frames do not alter it.
  if (ghostSeen_) return;
  ghostSeen_ = true;
  for (int i = 0; i < reps.Size(); ++i) {
    const int index = IndexOf(reps[i]);
    if (index >= 0 && scene_->State(index).attributes.a == 1) ghosted_.push_back(index);
  }
  if (ghosted_.empty()) return;
  // The first see-through item stands for all ghosts, as one look is kept for the tour.
  for (const render::DrawItem& item : render::CollectDrawList(viewpoint).items)
    if (item.look.seeThrough) {
      ghostLook_ = item.look;
      break;
    }
}

}  // namespace ryxtour
