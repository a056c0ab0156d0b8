// Forced materials and rendering styles: for the length of a highlighted tour, every
// bag at or below a ghosted bag stops forcing its material on what is below it, and
// every PLM bag among them shows rendering style 0 in the tour's style slot.
//
// Ownership: each weak reference in _forcedBags and _styledBags holds one reference;
// ReactivateForcedMaterials (or ReleaseGhosting()) gives them back.
#include <algorithm>
#include <cstddef>
#include <new>

#include "RyxObject.h"
#include "RyxRep.h"
#include "common/AppendUnique.h"
#include "emphasis/SceneEmphasis.h"

namespace {

constexpr int kMaterialForced = 2;
constexpr int kMaterialNotForced = 1;
constexpr int kNeutralStyle = 0;
// How far ahead, in reps on the walk's stack or entries of a list being written back,
// their memory is asked for.
constexpr std::size_t kLookAhead = 16;

// What a rep's class is, asked of the host once per class in a walk: whether it is a bag
// (the walk descends into it) and a PLM bag (its style is set). A rep's kind is its
// class's, and a scene holds reps of a handful of classes, so a walk asks by name a few
// times and otherwise compares the class a rep reports with the few already asked.
class KindsSeen {
 public:
  struct Kind {
    bool bag;
    bool plm;
  };

  Kind Of(const Ryx3DRep& rep) {
    const RyxMetaClass* meta = rep.GetMetaObject();
    for (int i = 0; i < _count; ++i)
      if (_classes[i] == meta) return _kinds[i];
    const Kind kind{rep.IsAKindOf("Ryx3DBagRep") != 0, rep.IsAKindOf("Ryx3DPLMBagRep") != 0};
    // Without a class, or once the few places are taken, the host is asked every time.
    if (meta != nullptr && _count < kPlaces) {
      _classes[_count] = meta;
      _kinds[_count] = kind;
      ++_count;
    }
    return kind;
  }

 private:
  static constexpr int kPlaces = 8;
  const RyxMetaClass* _classes[kPlaces] = {};
  Kind _kinds[kPlaces] = {};
  int _count = 0;
};

// The set of bags walked holds each bag as a bit for the memory it starts in.
static_assert(sizeof(Ryx3DBagRep) >= RyxObjectSet::kSpacing,
              "bags too small for the set of bags walked");

}  // namespace

void SceneEmphasis::PrefetchListed(const list<RyxRepWeakRef>& refs, int i) {
  // The weak references lie side by side, the reps they name anywhere: the reference
  // is asked for twice as far ahead as its rep, which is read through it.
  if (const RyxRepWeakRef* far = refs[i + 2 * static_cast<int>(kLookAhead)])
    __builtin_prefetch(far);
  if (const RyxRepWeakRef* near = refs[i + static_cast<int>(kLookAhead)]) {
    if (const Ryx3DRep* rep = near->GetRep()) PrefetchRep(rep);
  }
}

void SceneEmphasis::IndexStyledBags() {
  _styledIndex.Release();
  const int listed = _styledBags.Size();
  if (listed == 0) return;
  if (!_styledIndex.Reserve(static_cast<std::size_t>(listed))) throw std::bad_alloc();
  for (int i = 0; i < listed; ++i)
    if (RyxRepWeakRef* ref = _styledBags[i]) _styledIndex.Insert(ref);  // room reserved
}

void SceneEmphasis::PrefetchRep(const Ryx3DRep* rep) {
  // What the walk and the write-back read of a rep (its class, material and mode), of a
  // bag (its children) and of a PLM bag (its style) lies anywhere in it: as much as a
  // PLM bag holds is asked for, past the end of a smaller rep too, which changes nothing.
  const char* bytes = reinterpret_cast<const char*>(rep);
  for (std::size_t at = 0; at < sizeof(Ryx3DPLMBagRep); at += 64)
    __builtin_prefetch(bytes + at);
  __builtin_prefetch(bytes + sizeof(Ryx3DPLMBagRep) - 1);
}

void SceneEmphasis::DeactivateForcedMaterials(Ryx3DBagRep* bag) {
  if (bag == nullptr) return;
  // Depth first, each bag before its children and children in list order, on a stack
  // of our own: a chain of 100,000 nested bags must not exhaust the call stack. A bag
  // reached again in the same pass (shared by two bags, or top-level and a child) has
  // nothing left to change and is not walked again, so a scene whose bags share
  // children costs time linear in its bags, not in its paths.
  //
  // The reps of a large scene lie scattered in memory: the walk asks for the reps a few
  // places ahead of it on its stack, so that their cache misses overlap instead of
  // coming one after the other. A child's kind is therefore tested when the walk
  // reaches it (the tests ask nothing of the scene but the rep's class), once.
  KindsSeen kinds;
  std::vector<Ryx3DRep*>& pending = _pendingReps;
  pending.clear();
  pending.push_back(bag);
  while (!pending.empty()) {
    Ryx3DRep* const rep = pending.back();
    pending.pop_back();
    if (pending.size() > kLookAhead) PrefetchRep(pending[pending.size() - 1 - kLookAhead]);
    // Children that are not bags are neither changed nor searched.
    const KindsSeen::Kind kind = kinds.Of(*rep);
    if (rep != bag && !kind.bag) continue;
    Ryx3DBagRep* const current = static_cast<Ryx3DBagRep*>(rep);
    if (!InsertMember(_ghostVisited, current)) continue;

    // Walked once per pass, and the pass is the tour's only one: the bag is not listed
    // yet, and no membership set is needed to tell.
    if (current->GetMaterial() != nullptr && current->GetMaterialMode() == kMaterialForced) {
      RyxRepWeakRef* ref = current->GetWeakRef();
      try {
        _forcedBags.Append(ref);
      } catch (...) {
        ref->Release();
        throw;
      }
      current->SetMaterialMode(kMaterialNotForced);
    }

    if (_tour._highlight && _tour._styleSlot >= 0 && kind.plm) {
      Ryx3DPLMBagRep* plm = static_cast<Ryx3DPLMBagRep*>(current);
      // Walked once, so listed once: _savedStyles stays parallel to _styledBags and
      // every style can be written back. The style is saved before the bag is listed:
      // a save cut short by the host's memory running out leaves a value more, never a
      // bag without its value.
      RyxRepWeakRef* ref = plm->GetWeakRef();
      try {
        _savedStyles.Append(plm->GetPLMRenderingStyle(_tour._styleSlot));
        _styledBags.Append(ref);
      } catch (...) {
        ref->Release();
        throw;
      }
      plm->SetPLMRenderingStyle(_tour._styleSlot, kNeutralStyle);
    }

    const list<Ryx3DRep>* children = current->GetChildren();
    if (children == nullptr) continue;
    // The first child is to be walked first, so it goes on the stack last: the list is
    // read from the first (a long list is read ahead by the processor only forwards),
    // then the children pushed are turned round. The first few, walked next, are asked
    // for at once.
    const std::size_t base = pending.size();
    const int count = children->Size();
    for (int k = 0; k < count; ++k)
      if (Ryx3DRep* child = (*children)[k]) pending.push_back(child);
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(base), pending.end());
    for (std::size_t j = pending.size(); j > base && pending.size() - j < kLookAhead;)
      PrefetchRep(pending[--j]);
  }
}

void SceneEmphasis::ReactivateForcedMaterials() {
  // Each bag gets its mode back and its reference goes, in one pass over the list.
  const int forced = _forcedBags.Size();
  for (int i = 0; i < forced; ++i) {
    PrefetchListed(_forcedBags, i);
    RyxRepWeakRef* ref = _forcedBags[i];
    if (ref == nullptr) continue;
    if (Ryx3DRep* bag = ref->GetRep()) bag->SetMaterialMode(kMaterialForced);
    ref->Release();
  }
  _forcedBags.RemoveAll();

  // Only saved values that cover every listed bag, entry for entry from the first, can
  // say which value belongs to which bag (a save cut short leaves one value more at the
  // end); the references go back either way. Each bag gets back the value it read
  // before the ghosting: a bag without a value of its own read 0, and gets 0, which the
  // host draws as it draws no value.
  const int listed = _styledBags.Size();
  const bool writeBack = listed <= _savedStyles.Size();
  for (int i = 0; i < listed; ++i) {
    PrefetchListed(_styledBags, i);
    RyxRepWeakRef* ref = _styledBags[i];
    if (ref == nullptr) continue;
    if (Ryx3DRep* target = ref->GetRep(); target != nullptr && writeBack) {
      static_cast<Ryx3DPLMBagRep*>(target)->SetPLMRenderingStyle(_tour._styleSlot,
                                                                 _savedStyles[i + 1]);
    }
    ref->Release();
  }
  EmptyUnique(_styledBags, _styledIndex);
  _savedStyles.RemoveAll(1);
}
