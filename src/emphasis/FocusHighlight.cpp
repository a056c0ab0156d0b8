// Focus highlight: the element in focus is shown a second time, in its own appearance,
// as the only child of the controller's focus bag in the main viewpoint.
//
// SetFocusRep sends FocusChanged on the controller's callback manager, once per change
// of focus and as the very last thing it does, so listeners (which may call any
// transport operation) see the new focus complete. ClearFocusRep sends nothing.
#include <new>

#include "RyxCommand.h"
#include "RyxOrvPlayController.h"
#include "RyxRep.h"
#include "RyxVizViewer.h"
#include "common/Ownership.h"
#include "emphasis/SceneEmphasis.h"

namespace {

bool IsPLMBagRep(const Ryx3DRep* rep) {
  return rep != nullptr && rep->IsAKindOf("Ryx3DPLMBagRep") != 0;
}

}  // namespace

void SceneEmphasis::SetFocusRep(Ryx3DRep* rep, Ryx4x4Matrix& matrix, const int& style) {
  // Every step of a path carries the same leaf: only the first one changes the focus.
  if (_tour._viewer == nullptr || !_tour._highlight || rep == _focusRep) return;
  ClearFocusRep();
  _focusRep = rep;

  // The ghosting set every PLM bag it reached to style 0; while in focus the leaf gets
  // its own value back. A PLM leaf the ghosting did not reach shows its own value
  // already and is left alone (writing it would add a value it may not have had).
  if (IsPLMBagRep(rep)) {
    Ryx3DPLMBagRep* plm = static_cast<Ryx3DPLMBagRep*>(rep);
    // Take the new reference before giving back the old: both may be the same object.
    RyxRepWeakRef* ref = plm->GetWeakRef();
    ReleaseAndClear(_focusStyledRef);
    _focusStyledRef = ref;
    if (_tour._styleSlot >= 0 && _styledIndex.Contains(ref))
      plm->SetPLMRenderingStyle(_tour._styleSlot, style);
  }

  Ryx3DViewpoint& main = _tour._viewer->GetMain3DViewpoint();
  // One bag per tour, made anew when the host has destroyed it. A host that cannot make
  // the bag, or its reference, shows nothing extra this time; the focus has changed all
  // the same, and the next change of focus tries to make the bag again.
  Ryx3DBagRep* bag = FocusBag();
  if (bag == nullptr) bag = MakeFocusBag();
  if (bag != nullptr) {
    bag->RemoveChildren();
    bag->SetMatrix(matrix);
    if (rep != nullptr) bag->AddChild(rep);
    main.AddRep(bag);
  }

  if (RyxCallbackManager* manager = _owner.GetCallbackManager()) {
    manager->DispatchCallbacks(RyxOrvPlayController::FocusChanged(), nullptr, nullptr);
  }
}

void SceneEmphasis::ClearFocusRep() {
  if (!_tour._highlight || _tour._viewer == nullptr) return;
  // Without a focus bag there is nothing to take out of the viewpoint; the leaf in
  // focus (set while the host could not make the bag) still leaves it.
  Ryx3DBagRep* bag = FocusBag();
  if (bag == nullptr && _focusRep == nullptr) return;
  if (bag != nullptr) _tour._viewer->GetMain3DViewpoint().RemoveRep(bag);

  // Back to the ghosting's 0. The reference names the last PLM leaf in focus: the one
  // leaving now, or an earlier one whose style is 0 already. A leaf the ghosting did
  // not reach kept its own value and keeps it.
  if (_tour._styleSlot >= 0 && _focusRep != nullptr && _focusStyledRef != nullptr &&
      _styledIndex.Contains(_focusStyledRef)) {
    if (Ryx3DRep* target = _focusStyledRef->GetRep()) {
      static_cast<Ryx3DPLMBagRep*>(target)->SetPLMRenderingStyle(_tour._styleSlot, 0);
    }
  }

  // Detached, not destroyed: the leaf stays where it stands in the scene.
  if (bag != nullptr) bag->RemoveChildren();
  _focusRep = nullptr;
}

Ryx3DBagRep* SceneEmphasis::MakeFocusBag() {
  Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
  if (bag == nullptr) return nullptr;
  try {
    _focusBagRef = bag->GetWeakRef();
  } catch (const std::bad_alloc&) {
    bag->DestroyRep();  // never held, so never left behind
    return nullptr;
  }
  return bag;
}

Ryx3DBagRep* SceneEmphasis::FocusBag() {
  if (_focusBagRef == nullptr) return nullptr;
  if (Ryx3DRep* target = _focusBagRef->GetRep()) return static_cast<Ryx3DBagRep*>(target);
  // Destroyed by the host (it left the viewpoint and its leaf with it): none is held.
  ReleaseAndClear(_focusBagRef);
  return nullptr;
}
