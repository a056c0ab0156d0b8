// Leaf resolution: which rep of a path stands for the tour element, where the bags
// above it place it, its bounding sphere in root coordinates and its rendering style.
#include "emphasis/LeafResolution.h"
#include "RyxObject.h"
#include "RyxRep.h"

namespace {

// The interfaces by which a model object shows that its rep is a displayed element.
const char* const kLeafInterfaces[] = {"RyxIPLMProducts", "RyxIImmUITreeNode",
                                       "RyxIImmObjectNavigate"};

// A sphere the host has not computed or been given (flags 0 or 2) must not be used.
bool IsUsable(const Ryx3DBoundingSphere& sphere) {
  return (sphere.GetFlags() & 5) != 0;
}

bool IsBagRep(const Ryx3DRep& rep) {
  const RyxMetaClass* meta = rep.GetMetaObject();
  return meta != nullptr && meta->IsAKindOf(Ryx3DBagRep::MetaObject()) != 0;
}

// Non-zero when `rep` qualifies as the leaf: its model object offers one of the leaf
// interfaces, or it is the root and has a model object at all. Every interface the
// queries return is given back, in the order of the queries. The identificator and
// the model object are borrowed.
bool QualifiesAsLeaf(const Ryx3DRep& rep, bool isRoot) {
  const RyxModelIdentificator* id = rep.GetModelIdentificator();
  if (id == nullptr) return false;
  RyxModelObject* model = id->GetId();
  if (model == nullptr) return false;
  // All three are always asked, even once one has answered.
  RyxInterface* offered[3];
  bool any = false;
  for (int q = 0; q < 3; ++q) {
    offered[q] = model->QueryInterface(kLeafInterfaces[q]);
    any = any || offered[q] != nullptr;
  }
  for (RyxInterface* itf : offered) {
    if (itf != nullptr) itf->Release();
  }
  return any || isRoot;
}

}  // namespace

void ResolveLeaf(RyxRepPath* path, Ryx3DRep** leaf, Ryx3DBoundingSphere& sphere,
                 Ryx4x4Matrix& matrix, int& style, int styleSlot) {
  if (path == nullptr || leaf == nullptr) return;
  sphere = Ryx3DBoundingSphere();
  matrix = Ryx4x4Matrix();
  *leaf = nullptr;

  // From the deep end towards the root. Elements below the leaf play no part; from the
  // leaf upwards the first usable sphere is taken, and only the bags above the rep that
  // gave it place it, nearest bag first.
  bool sphereWanted = true;
  for (int i = path->Size() - 1; i >= 0; --i) {
    Ryx3DRep* rep = (*path)[i];
    if (rep == nullptr) continue;
    if (*leaf == nullptr) {
      if (!QualifiesAsLeaf(*rep, i == 0)) continue;
      *leaf = rep;
    }
    const bool isBag = IsBagRep(*rep);
    if (sphereWanted) {
      sphere = rep->GetBoundingElement();
      if (IsUsable(sphere)) sphereWanted = false;
    } else if (isBag) {
      const Ryx4x4Matrix* placement = static_cast<const Ryx3DBagRep*>(rep)->GetMatrix();
      if (placement != nullptr) matrix *= *placement;
    }
  }
  if (IsUsable(sphere)) sphere *= matrix;

  // Read before the ghosting sets every PLM bag's style to 0: the element's own value.
  if (styleSlot >= 0 && *leaf != nullptr && (*leaf)->IsAKindOf("Ryx3DPLMBagRep")) {
    style = static_cast<const Ryx3DPLMBagRep*>(*leaf)->GetPLMRenderingStyle(styleSlot);
  }
}
