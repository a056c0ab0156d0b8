// Giving back the scene emphasis's records and references without writing anything
// back to the scene: after a restore, or instead of one when the tour is released.
#include "RyxGraphic.h"
#include "RyxRep.h"
#include "common/AppendUnique.h"
#include "common/Ownership.h"
#include "emphasis/SceneEmphasis.h"

void SceneEmphasis::ReleaseGhosting() {
  // In the order the records were taken. n is the length of the arrays parallel to
  // _ghostedBags.
  const int n = _ghostedBags.Size();
  ReleaseAndEmpty(_ghostedBags);
  delete[] _savedAttributes;
  _savedAttributes = nullptr;
  delete[] _savedInheritance;
  _savedInheritance = nullptr;
  if (_savedMaterials != nullptr) {
    for (int i = 0; i < n; ++i)
      GiveBackAndClear(_savedMaterials[i]);
    delete[] _savedMaterials;
    _savedMaterials = nullptr;
  }
  delete[] _savedMaterialModes;
  _savedMaterialModes = nullptr;
  ReleaseAndEmpty(_forcedBags);
  ReleaseAndEmpty(_styledBags, _styledIndex);
  _ghostVisited.Release();
  std::vector<Ryx3DRep*>().swap(_pendingReps);
  _savedStyles.RemoveAll(1);
  GiveBackAndClear(_ghostMaterial);
}

void SceneEmphasis::Release() {
  ReleaseGhosting();
  DestroyFocusBag();
}

void SceneEmphasis::DestroyFocusBag() {
  // The focused leaf is the scene's: only detached. A bag the host has destroyed
  // already is not touched again.
  if (Ryx3DBagRep* bag = FocusBag()) {
    bag->RemoveChildren();
    bag->DestroyRep();
  }
  ReleaseAndClear(_focusBagRef);
  _focusRep = nullptr;
  ReleaseAndClear(_focusStyledRef);
}
