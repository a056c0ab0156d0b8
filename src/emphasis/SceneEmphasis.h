// The scene emphasis of a highlighted tour: the element in focus shown a second time in
// a focus bag of its own, and the rest of the scene ghosted (the top-level bags of the
// main viewpoint, forced materials switched off, PLM bags at style 0), with what each
// change overwrote saved and written back when the tour ends.
//
// It reads the tour's settings (viewer, highlight flag, style slot) and sends
// FocusChanged on the callback manager of `owner`, the controller.
#pragma once

#include <vector>

#include "RyxList.h"
#include "common/PointerSet.h"
#include "common/TourSettings.h"

class RyxCommand;
class Ryx3DRep;
class Ryx3DBagRep;
class Ryx3DViewpoint;
class Ryx4x4Matrix;
class RyxGraphicMaterial;
class RyxRepWeakRef;
struct RyxGraphicAttributeSet;

class SceneEmphasis {
 public:
  SceneEmphasis(const TourSettings& tour, RyxCommand& owner) : _tour(tour), _owner(owner) {}
  ~SceneEmphasis() { Release(); }
  SceneEmphasis(const SceneEmphasis&) = delete;
  SceneEmphasis& operator=(const SceneEmphasis&) = delete;

  // ---- focus highlight (emphasis/FocusHighlight.cpp)
  // Shows `rep` placed by `matrix` in the focus bag, gives a PLM leaf its own `style`
  // back, and sends FocusChanged; nothing for the leaf in focus already.
  void SetFocusRep(Ryx3DRep* rep, Ryx4x4Matrix& matrix, const int& style);
  void ClearFocusRep();
  // The focus bag while it exists; null when none was made or the host has destroyed
  // it (its reference is then given back, and the next change of focus makes a new one).
  Ryx3DBagRep* FocusBag();
  // A new focus bag held through its reference; null when the host cannot make either.
  Ryx3DBagRep* MakeFocusBag();
  // Destroys the focus bag (its leaf only detached) and forgets the leaf in focus.
  void DestroyFocusBag();

  // ---- ghosting (emphasis/Ghosting.cpp, emphasis/ForcedMaterials.cpp)
  void GhostScene(Ryx3DViewpoint& main);
  // Fills _styledIndex with the weak references of _styledBags (the walk lists them
  // without it); throws std::bad_alloc, the index then empty, when it cannot be had.
  void IndexStyledBags();
  void DeactivateForcedMaterials(Ryx3DBagRep* bag);
  void RestoreGhostedBags();
  void ReactivateForcedMaterials();
  // Asks for the memory of `rep` (not null) ahead of reading it; changes nothing.
  static void PrefetchRep(const Ryx3DRep* rep);
  // Ahead of a pass over `refs` that has reached entry `i`: asks for the references and
  // the reps that the pass reads a few entries later; changes nothing.
  static void PrefetchListed(const list<RyxRepWeakRef>& refs, int i);
  // Gives back the ghosting's records and references without writing anything back to
  // the scene; safe to call twice.
  void ReleaseGhosting();
  // ReleaseGhosting(), then the focus bag goes.
  void Release();

  const TourSettings& _tour;
  RyxCommand& _owner;

  // The focus bag, which shows the focused leaf a second time, held through its weak
  // reference: the host may destroy it with the rest of the viewpoint's reps, and a
  // bag gone counts as none. The bag is owned (made and destroyed here), and so is the
  // one reference.
  RyxRepWeakRef* _focusBagRef = nullptr;
  Ryx3DRep* _focusRep = nullptr;     // leaf in focus; not owned
  list<RyxRepWeakRef> _ghostedBags;  // ghosted top-level bags; each reference owned
  RyxGraphicAttributeSet* _savedAttributes = nullptr;  // per ghosted bag; owned
  unsigned int* _savedInheritance = nullptr;           // per ghosted bag; owned
  RyxGraphicMaterial** _savedMaterials =
      nullptr;                                   // per ghosted bag, each holding a reference; owned
  int* _savedMaterialModes = nullptr;            // per ghosted bag; owned
  RyxGraphicMaterial* _ghostMaterial = nullptr;  // shared ghost material, holding a reference
  list<RyxRepWeakRef> _forcedBags;  // bags whose forced material was switched off; owned refs
  list<RyxRepWeakRef> _styledBags;  // PLM bags whose rendering style was set to 0; owned refs
  RyxRawCollint _savedStyles{0};    // saved style values, parallel to _styledBags
  RyxRepWeakRef* _focusStyledRef = nullptr;  // last PLM bag leaf in focus; holds a reference

  // Membership of the styled list, for the focus to tell a PLM leaf that the ghosting
  // set to 0 without scanning the list. Built in one pass when the ghosting pass ends:
  // the walk needs none, since it reaches each bag once and so lists each once (nor
  // does the forced list; the ghosted list is made unique with a set of the pass's own).
  RyxPointerSet _styledIndex;
  // Bags the running ghosting pass has already walked: a bag reached twice (shared,
  // or both top-level and a child) is walked once. Empty outside the pass.
  RyxObjectSet _ghostVisited;
  // The reps the running walk has still to reach, kept from one top-level bag's walk to
  // the next so that each does not allocate its own. Empty outside the pass.
  std::vector<Ryx3DRep*> _pendingReps;
};
