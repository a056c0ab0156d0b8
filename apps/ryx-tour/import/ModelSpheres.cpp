#include "import/ModelSpheres.h"

#include <vector>

#include <cmath>
#include <cstdio>
#include <string>

#include "import/ModelImport.h"
#include "import/NodeNames.h"
#include "RyxRep.h"

namespace ryxtour {
namespace {

// A scene of plain bags and mesh reps mirroring the model; destroyed with the object.
// A constructor that throws never runs the destructor, so a failure part way through
// takes down the reps made until then before it goes on.
class SphereScene {
 public:
  explicit SphereScene(const ImportedModel& model) {
    try {
      Build(model);
    } catch (...) {
      TakeDown();
      throw;
    }
  }
  ~SphereScene() { TakeDown(); }
  SphereScene(const SphereScene&) = delete;
  SphereScene& operator=(const SphereScene&) = delete;

  const Ryx3DBagRep& Bag(int node) const { return *bags_[node]; }

 private:
  void Build(const ImportedModel& model) {
    std::size_t instances = 0;
    for (const ModelNode& node : model.nodes)
      instances += node.instances.size();
    bags_.reserve(model.nodes.size());
    reps_.reserve(instances);
    for (const ModelNode& node : model.nodes) {
      Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
      if (bag == nullptr)
        throw ModelError("the host could not make a rep for node " +
                         QuotedName(model.PathOf(static_cast<int>(bags_.size()))));
      bags_.push_back(bag);
      if (!node.matrix.empty()) bag->SetMatrix(Ryx4x4Matrix(node.matrix.data()));
      for (const MeshInstance& instance : node.instances) {
        Ryx3DRep* rep = Ryx3DRep::CreateRep();
        reps_.push_back(rep);
        rep->SetMesh(model.meshes[instance.mesh].mesh);
        bag->AddChild(rep);
      }
      if (node.parent >= 0) bags_[node.parent]->AddChild(bag);
    }
  }

  // Unlinks every bag before destroying any, so that no rep ends while a bag holds it.
  void TakeDown() {
    for (Ryx3DBagRep* bag : bags_)
      bag->RemoveChildren();
    for (Ryx3DBagRep* bag : bags_)
      bag->DestroyRep();
    for (Ryx3DRep* rep : reps_)
      rep->DestroyRep();
    bags_.clear();
    reps_.clear();
  }

  std::vector<Ryx3DBagRep*> bags_;
  std::vector<Ryx3DRep*> reps_;
};

}  // namespace

void ComputeNodeSpheres(ImportedModel& model) {
  SphereScene scene(model);
  // above[n]: the matrices of the bags above node n, nearest first (p × M_parent × … ×
  // M_root), as leaf resolution accumulates them.
  std::vector<Ryx4x4Matrix> above(model.nodes.size());
  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    ModelNode& node = model.nodes[n];
    if (node.parent >= 0) {
      const ModelNode& parent = model.nodes[node.parent];
      Ryx4x4Matrix m;
      if (!parent.matrix.empty()) m = Ryx4x4Matrix(parent.matrix.data());
      m *= above[node.parent];
      above[n] = m;
    }
    node.sphere = Ryx3DBoundingSphere();
    if (!node.HoldsGeometry()) continue;
    node.sphere = scene.Bag(static_cast<int>(n)).GetBoundingElement();
    if ((node.sphere.GetFlags() & 5) != 0) node.sphere *= above[n];
  }
}

void CheckModelReach(const ImportedModel& model) {
  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    const ModelNode& node = model.nodes[n];
    if (!node.HoldsGeometry()) continue;
    const RyxMathPointf c = node.sphere.GetCenter();
    const double reach = std::sqrt(double{c.x} * c.x + double{c.y} * c.y + double{c.z} * c.z) +
                         node.sphere.GetRadius();
    if (!(reach <= kMaxModelMagnitude)) {
      char text[32];
      std::snprintf(text, sizeof text, "%.9g", reach);
      throw ModelError("node " + QuotedName(model.PathOf(static_cast<int>(n))) + " reaches " + text +
                       " from the model's origin; a model lies within 1e18 of it, so that "
                       "the camera's distances stay finite");
    }
  }
}

}  // namespace ryxtour
