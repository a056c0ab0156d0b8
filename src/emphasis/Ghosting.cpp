// Ghosting: the top-level bags of the main viewpoint get ghost attributes and one
// shared white ghost material for the length of a highlighted tour; what they had is
// saved first and written back when the tour ends.
//
// Ownership: each weak reference in _ghostedBags holds one reference, each non-null
// saved material one material reference, _ghostMaterial one reference; ReleaseGhosting() gives
// back whatever the restore pass has not.
#include <new>

#include "RyxGraphic.h"
#include "RyxRep.h"
#include "RyxViewpoint.h"
#include "common/AppendUnique.h"
#include "common/Ownership.h"
#include "emphasis/SceneEmphasis.h"

namespace {

// The ghost appearance.
constexpr int kGhostAttributeA = 1;    // shown ghosted
constexpr int kGhostAttributeB = 255;  // pick-ability
constexpr int kGhostOverlay[4] = {255, 255, 255, 12};
constexpr unsigned int kGhostInheritance = 4096;
constexpr unsigned int kInheritanceModeBits = 0x7FFFFF;  // the host's flags sit above
constexpr int kMaterialNotForced = 1;
constexpr float kGhostTransparency = 0.95f;  // coefficient type 3

// The shared ghost material holding one reference, or null when it cannot be made.
RyxGraphicMaterial* MakeGhostMaterial() {
  RyxGraphicMaterial* material = new (std::nothrow) RyxGraphicMaterial();
  if (material == nullptr) return nullptr;
  material->AddReference();
  for (int type = 0; type < 3; ++type) {
    material->SetCoefficient(type, 1.0);
    material->SetColor(type, 1.0, 1.0, 1.0);
  }
  material->SetCoefficient(3, kGhostTransparency);
  material->SetMaterialPropertiesActivation(1);
  return material;
}

}  // namespace

void SceneEmphasis::GhostScene(Ryx3DViewpoint& main) {
  // Bags reached in an earlier pass are not this pass's business (and may be gone).
  _ghostVisited.Release();

  const list<Ryx3DRep>& reps = main.GetRepList();
  const int repCount = reps.Size();
  // Sized once for the top-level bags.
  RyxPointerSet listed;  // the top-level bags listed so far
  if (!listed.Reserve(static_cast<std::size_t>(repCount))) throw std::bad_alloc();
  for (int r = 0; r < repCount; ++r) {
    Ryx3DRep* rep = reps[r];
    if (rep == nullptr || !rep->IsAKindOf("Ryx3DBagRep")) continue;
    // A bag listed twice is ghosted once.
    AppendUniqueReference(_ghostedBags, listed, rep->GetWeakRef());
  }

  listed.Release();
  const int n = _ghostedBags.Size();
  if (n == 0) return;
  // Everything the pass needs is allocated before the scene is touched. When the memory
  // cannot be had, no array is kept and nothing is changed: the tour start, finding
  // bags listed without saved records, refuses the tour.
  const std::size_t count = static_cast<std::size_t>(n);
  _savedAttributes = new (std::nothrow) RyxGraphicAttributeSet[count];
  _savedInheritance = new (std::nothrow) unsigned int[count]();
  _savedMaterials = new (std::nothrow) RyxGraphicMaterial*[count]();
  _savedMaterialModes = new (std::nothrow) int[count]();
  if (_ghostMaterial == nullptr) _ghostMaterial = MakeGhostMaterial();
  if (_savedAttributes == nullptr || _savedInheritance == nullptr || _savedMaterials == nullptr ||
      _savedMaterialModes == nullptr || _ghostMaterial == nullptr) {
    delete[] _savedAttributes;
    _savedAttributes = nullptr;
    delete[] _savedInheritance;
    _savedInheritance = nullptr;
    delete[] _savedMaterials;
    _savedMaterials = nullptr;
    delete[] _savedMaterialModes;
    _savedMaterialModes = nullptr;
    GiveBackAndClear(_ghostMaterial);
    return;
  }

  for (int i = 0; i < n; ++i) {
    RyxRepWeakRef* ref = _ghostedBags[i];
    Ryx3DRep* target = ref != nullptr ? ref->GetRep() : nullptr;
    if (target == nullptr) continue;
    Ryx3DBagRep* bag = static_cast<Ryx3DBagRep*>(target);

    // The host may run out of memory in the walk below the bag (std::bad_alloc): the
    // bags from this one on are then not ghosted, and leave the list so that the
    // restore pass writes back only what was saved.
    try {
      DeactivateForcedMaterials(bag);
    } catch (...) {
      for (int k = n - 1; k >= i; --k) {
        if (_ghostedBags[k] != nullptr) _ghostedBags[k]->Release();
        _ghostedBags.RemovePosition(k);
      }
      _ghostVisited.Release();
      std::vector<Ryx3DRep*>().swap(_pendingReps);
      throw;
    }
    bag->GetGraphicAttributeSet(_savedAttributes[i]);
    _savedInheritance[i] = bag->GetInheritanceMode() & kInheritanceModeBits;
    bag->SetGraphicAttributeA(kGhostAttributeA);
    bag->SetGraphicAttributeB(kGhostAttributeB);
    bag->SetGraphicAttributeC(kGhostOverlay[0], kGhostOverlay[1], kGhostOverlay[2],
                              kGhostOverlay[3]);
    bag->SetInheritanceMode(kGhostInheritance);
    _savedMaterials[i] = bag->GetMaterial();
    if (_savedMaterials[i] != nullptr) _savedMaterials[i]->AddReference();
    // Read after the bag's own forced material was switched off, so a forcing bag is
    // saved with mode 1; ReactivateForcedMaterials puts its 2 back after the restore.
    _savedMaterialModes[i] = bag->GetMaterialMode();
    bag->SetMaterial(_ghostMaterial);
    bag->SetMaterialMode(kMaterialNotForced);
  }

  _ghostVisited.Release();
  std::vector<Ryx3DRep*>().swap(_pendingReps);
  IndexStyledBags();
}

void SceneEmphasis::RestoreGhostedBags() {
  if (_savedAttributes == nullptr) return;  // nothing was ghosted
  const int n = _ghostedBags.Size();
  for (int i = 0; i < n; ++i) {
    PrefetchListed(_ghostedBags, i);
    RyxRepWeakRef* ref = _ghostedBags[i];
    Ryx3DRep* bag = ref != nullptr ? ref->GetRep() : nullptr;
    // A bag gone during the tour: its saved material keeps its reference until
    // ReleaseGhosting(), which gives it back.
    if (bag == nullptr) continue;
    bag->SetGraphicAttributeSet(_savedAttributes[i]);
    bag->SetInheritanceMode(_savedInheritance[i]);
    bag->SetMaterial(_savedMaterials[i]);  // null too: the bag had no material
    bag->SetMaterialMode(_savedMaterialModes[i]);
    // Cleared, so that ReleaseGhosting() does not give it back a second time.
    GiveBackAndClear(_savedMaterials[i]);
  }
}
