// A random scene built on the host layer, what it should look like, and how it
// actually looks.
//
// The scene owns its reps: it makes them, destroys those an episode destroys on
// purpose (Destroy) and the rest at the end (DestroyAll). The look it records before a
// tour is the expectation after it: every field the tour may touch, rep by rep (graphic
// attributes, the whole inheritance field, material and material mode, every PLM style
// slot that has a value, the children) and each viewer's top-level rep list. A rep
// destroyed on purpose leaves the expectation with it (ForgetRep), as it leaves every
// bag and viewpoint that held it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Random.h"
#include "RyxGraphic.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"

enum class NodeKind { Rep, Bag, PLMBag };

struct SceneNode {
  NodeKind kind;
  Ryx3DRep* rep;  // owned by the scene; dangling once !alive
  bool alive;
  std::vector<int> children;  // node ids in the order added; a child may repeat
  std::string name;
};

// What one rep shows, field by field.
struct RepLook {
  RyxGraphicAttributeSet attributes;
  unsigned int inheritance = 0;  // the whole field, host flags included
  RyxGraphicMaterial* material = nullptr;
  int materialMode = 0;
  std::vector<std::pair<int, int>> styles;  // PLM bags: (slot, value), values other than 0
  std::vector<Ryx3DRep*> children;
};

// The scene as seen at one moment.
struct SceneLook {
  std::vector<RepLook> reps;  // by node id
  std::vector<bool> present;  // by node id: false for reps destroyed on purpose
  std::vector<Ryx3DRep*> topLevel[2];
  int styleSlot[2] = {0, 0};
};

class SceneModel {
 public:
  SceneModel() = default;
  SceneModel(const SceneModel&) = delete;
  SceneModel& operator=(const SceneModel&) = delete;

  // Builds a random scene: nested bags and PLM bags with styles in several slots,
  // forced materials, shared sub-graphs, reps with and without model objects and leaf
  // interfaces; and the top-level lists of two viewers (some bags listed twice).
  void Build(Random& rng);
  // Gives a new viewer in `slot` its camera, style slot and top-level reps.
  void Furnish(int slot, RyxVizViewer& viewer, Random& rng);

  // Destroys node `id` (DestroyRep) and drops it from the model and from `expected`.
  void Destroy(int id, SceneLook& expected);
  // Destroys every rep still alive (the end of the episode).
  void DestroyAll();

  SceneLook Capture(RyxVizViewer* const viewers[2]) const;
  // Describes how `actual` differs from `expected` (at most a few differences); empty
  // when they agree.
  std::string Compare(const SceneLook& expected, const SceneLook& actual) const;
  // Describes every material whose reference count differs from the number of live
  // reps that use it (the scene's builder holds none); empty when all agree.
  std::string CheckMaterialReferences() const;
  // Distinct materials used by live reps.
  int DistinctMaterials() const;

  const std::vector<SceneNode>& Nodes() const { return nodes_; }
  const std::vector<int>& TopLevel(int slot) const { return topLevel_[slot]; }
  int AliveCount() const;
  // One line for the log: the reps and each viewer's top-level list and style slot.
  std::string Summary() const;
  // The name of `rep` for the log ("b3", "p4", "r7"; "?" for one the scene did not make).
  std::string NameOf(const Ryx3DRep* rep) const;

 private:
  int Add(NodeKind kind, Random& rng);
  void Decorate(SceneNode& node, Random& rng);
  void GiveMaterial(Ryx3DRep* rep, Random& rng);
  static RepLook LookOf(const Ryx3DRep* rep);
  static void Camera(Ryx3DViewpoint& vp, Random& rng);

  std::vector<SceneNode> nodes_;
  std::vector<int> topLevel_[2];
  int styleSlot_[2] = {0, 0};
  std::vector<RyxGraphicMaterial*> materials_;  // made during Build, for sharing
};
