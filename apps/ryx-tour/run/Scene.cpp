#include "run/Scene.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "RyxMesh.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"
#include "scenario/PathText.h"
#include "scenario/ScenarioError.h"

namespace ryxtour {

// Colours are compared exactly. Without a material State leaves the colour at zero, so it cannot
// tell two such reps apart.
bool RepState::operator==(const RepState& o) const {
  return destroyed == o.destroyed && attributes == o.attributes && inheritance == o.inheritance &&
         hasMaterial == o.hasMaterial && color == o.color && materialMode == o.materialMode &&
         styles == o.styles;
}

namespace {

// A kind outside the enumeration gives null, which Build reports like a rep the host could not
// make.
Ryx3DRep* CreateRep(RepKind kind) {
  switch (kind) {
    case RepKind::Rep:
      return Ryx3DRep::CreateRep();
    case RepKind::Bag:
      return Ryx3DBagRep::CreateRep();
    case RepKind::PlmBag:
      return Ryx3DPLMBagRep::CreateRep();
  }
  return nullptr;
}

RyxMathVectorf Vector(const std::array<float, 3>& v) {
  return RyxMathVectorf(v[0], v[1], v[2]);
}
RyxMathPointf Point(const std::array<float, 3>& v) {
  return RyxMathPointf(v[0], v[1], v[2]);
}

// The interface list of the model object made last, which the next one shares when it
// offers the same interfaces (a model's parts all offer the same one).
class SharedInterfaces {
 public:
  RyxInterfaceNames For(const CompactList<std::string>& interfaces) {
    if (last_ == nullptr ||
        !std::equal(last_->begin(), last_->end(), interfaces.begin(), interfaces.end()))
      last_ = std::make_shared<const std::vector<std::string>>(interfaces.begin(), interfaces.end());
    return last_;
  }

 private:
  RyxInterfaceNames last_;
};

void SetUp(Ryx3DRep& rep, const Scenario& scenario, int index, const std::string& name,
           SharedInterfaces& interfaces) {
  const RepDef& def = scenario.reps[static_cast<std::size_t>(index)];
  const RepDetails& details = scenario.Details(index);
  rep.SetName(name.c_str());
  if (def.hasModel)
    rep.SetModelIdentificator(
        new RyxModelIdentificator(new RyxModelObject(interfaces.For(details.interfaces))));
  if (details.hasSphere)
    rep.SetBoundingElement(
        Ryx3DBoundingSphere(Point(details.center), details.radius, details.flags));
  if (const std::shared_ptr<const RyxMesh>& mesh = scenario.Mesh(index)) rep.SetMesh(mesh);
  if (const MaterialDef* look = scenario.Material(index)) {
    RyxGraphicMaterial* material = RyxGraphicMaterial::Create();
    for (int type = 0; type < 3; ++type)
      material->SetColor(type, look->color[0], look->color[1], look->color[2]);
    if (look->transparency != 0) material->SetCoefficient(3, look->transparency);
    rep.SetMaterial(material);
    material->Destroy();  // the rep's reference keeps it alive
    rep.SetMaterialMode(def.materialMode);
  }
  if (def.kind == RepKind::Rep) return;
  auto& bag = static_cast<Ryx3DBagRep&>(rep);
  if (scenario.HasMatrix(index)) bag.SetMatrix(Ryx4x4Matrix(scenario.Matrix(index).data()));
  if (def.kind == RepKind::PlmBag)
    for (const auto& [slot, value] : details.styles)
      static_cast<Ryx3DPLMBagRep&>(bag).SetPLMRenderingStyle(slot, value);
}

void SetCamera(Ryx3DViewpoint& viewpoint, const CameraDef& camera) {
  const RyxMathPointf origin = Point(camera.origin);
  const RyxMathPointf target = Point(camera.target);
  viewpoint.SetOrigin(origin);
  viewpoint.SetTarget(target);
  // The direction is derived from the two points, so the camera looks at its target whatever the
  // scenario gives.
  viewpoint.SetSightDirectionAs(RyxMathDirectionf(target - origin));
  viewpoint.SetUpDirection(RyxMathDirectionf(Vector(camera.up)));
  viewpoint.SetProjectionType(camera.projection);
  float angle = camera.angle;
  float zoom = camera.zoom;
  viewpoint.SetAngle(angle);
  viewpoint.SetZoom(zoom);
  if (camera.hasProjectionDirection)
    viewpoint.SetProjectionDirectionAs(RyxMathDirectionf(Vector(camera.projectionDirection)));
}

}  // namespace

// Keeps a reference to the scenario, which must outlive the scene. A constructor that throws gets
// no destructor call, so what Build had made is taken down here before the exception goes on.
Scene::Scene(const Scenario& scenario) : scenario_(scenario) {
  try {
    Build();
  } catch (...) {
    TearDown();
    throw;
  }
}

Scene::~Scene() {
  TearDown();
}

void Scene::Build() {
  reps_.assign(scenario_.reps.size(), nullptr);
  SharedInterfaces interfaces;
  // Each host rep is named by its own part of the name, as its file names it: the
  // whole names of a model's reps are their paths, which the host would hold once per
  // level of the tree. Whoever prints a rep takes its whole name from the scenario.
  std::string name;
  for (std::size_t i = 0; i < reps_.size(); ++i) {
    reps_[i] = CreateRep(scenario_.reps[i].kind);
    if (reps_[i] == nullptr)
      throw std::runtime_error("the host could not make the rep " +
                               Quoted(RepName(scenario_, static_cast<int>(i))));
    name.assign(scenario_.OwnName(static_cast<int>(i)));
    SetUp(*reps_[i], scenario_, static_cast<int>(i), name, interfaces);
  }
  for (std::size_t i = 0; i < reps_.size(); ++i)
    for (int child : scenario_.Children(static_cast<int>(i)))
      static_cast<Ryx3DBagRep*>(reps_[i])->AddChild(reps_[child]);

  const ViewerDef& v = scenario_.viewer;
  viewer_ = new RyxVizViewer(v.width, v.height, v.pixelAspect, v.framingScale);
  Ryx3DViewpoint& main = viewer_->GetMain3DViewpoint();
  if (v.hasCamera) SetCamera(main, v.camera);
  main.SetStyleSlot(v.styleSlot);
  for (int rep : scenario_.scene)
    main.AddRep(reps_[rep]);
}

// Works on a half-built scene as well, and leaves only null entries and no viewer.
void Scene::TearDown() {
  DestroyViewer();
  // Children first, so that no rep is destroyed while a bag still holds it.
  for (std::size_t i = 0; i < reps_.size(); ++i)
    if (reps_[i] != nullptr && scenario_.reps[i].kind != RepKind::Rep)
      static_cast<Ryx3DBagRep*>(reps_[i])->RemoveChildren();
  for (Ryx3DRep*& rep : reps_) {
    if (rep != nullptr) rep->DestroyRep();
    rep = nullptr;
  }
}

void Scene::DestroyViewer() {
  if (viewer_ == nullptr) return;
  RyxVizViewer* viewer = viewer_;
  // Read while the viewer still exists, so that RedrawCount can go on answering after it.
  redrawsOfDestroyedViewer_ = viewer->GetRedrawCount();
  viewer_ = nullptr;  // listeners of VIEWER_DESTROYED find it gone from the scene
  delete viewer;
}

int Scene::RedrawCount() const {
  return viewer_ != nullptr ? viewer_->GetRedrawCount() : redrawsOfDestroyedViewer_;
}

// Destroying a rep twice does nothing the second time. `index` is not checked and must be within
// the scenario's reps.
void Scene::DestroyRep(int index) {
  Ryx3DRep* rep = reps_[index];
  if (rep == nullptr) return;
  // The host knows the rep's holders: nothing here walks the scene, so destroying many
  // reps one by one stays linear.
  rep->DetachFromScene();
  // Children are released, not destroyed: they keep their own entries in reps_.
  if (scenario_.reps[index].kind != RepKind::Rep) static_cast<Ryx3DBagRep*>(rep)->RemoveChildren();
  rep->DestroyRep();
  reps_[index] = nullptr;
}

RepState Scene::State(int index) const {
  RepState state;
  const Ryx3DRep* rep = reps_[index];
  if (rep == nullptr) {
    state.destroyed = true;
    return state;
  }
  rep->GetGraphicAttributeSet(state.attributes);
  state.inheritance = rep->GetInheritanceMode();
  if (const RyxGraphicMaterial* material = rep->GetMaterial()) {
    state.hasMaterial = true;
    material->GetColor(1, state.color[0], state.color[1], state.color[2]);
  }
  state.materialMode = rep->GetMaterialMode();
  if (scenario_.reps[index].kind == RepKind::PlmBag)
    state.styles = static_cast<const Ryx3DPLMBagRep*>(rep)->GetNonZeroPLMRenderingStyles();
  return state;
}

}  // namespace ryxtour
