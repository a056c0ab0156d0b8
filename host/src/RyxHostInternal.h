// Process-wide bookkeeping of the host layer, shared by its source files.
//
// The state is deliberately immortal: it is made on first use and never destroyed, so
// it stays valid while exit functions run at process exit and while static objects of
// the host application are destroyed (a controller deleted then still removes its
// subscriptions and time-outs through it).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "RyxApplication.h"
#include "RyxHostDiagnostics.h"
#include "RyxList.h"

class RyxCallbackManager;
class RyxCommand;
class RyxMetaClass;
class RyxRep;
class RyxViewpoint;
class Ryx3DRep;
class Ryx3DBagRep;
class RyxMesh;

// How many times each holder holds a rep: a bag that lists a rep k times counts k.
// Adding, removing one occurrence and removing every occurrence take constant time on
// average however many holders there are (past a few, an open-addressing index of the
// entries is kept, in one flat block), so taking down a bag that lists one part
// 800,000 times, or 400,000 bags that share one part, is linear. Entries() lists each
// holder once, in an order that depends only on the calls made.
template <class T>
class RyxHolderCounts {
 public:
  bool Empty() const { return entries_.empty(); }
  // (holder, occurrences), each holder once.
  const std::vector<std::pair<T*, int>>& Entries() const { return entries_; }

  void Add(T* holder) {
    // The holder added last is the likeliest (a bag listing a part many times).
    if (!entries_.empty() && entries_.back().first == holder) {
      ++entries_.back().second;
      return;
    }
    const std::size_t i = Find(holder);
    if (i != kAbsent) {
      ++entries_[i].second;
      return;
    }
    entries_.emplace_back(holder, 1);
    if (slots_ != nullptr && entries_.size() * 2 <= slots_->size())
      Place(entries_.size() - 1);
    else if (entries_.size() > kUnindexed)
      Reindex();
  }
  // Removes one occurrence; false when `holder` holds none.
  bool RemoveOne(T* holder) {
    const std::size_t i = Find(holder);
    if (i == kAbsent) return false;
    if (--entries_[i].second == 0) Erase(i);
    return true;
  }
  // Removes every occurrence; returns how many there were.
  int RemoveAll(T* holder) {
    const std::size_t i = Find(holder);
    if (i == kAbsent) return 0;
    const int count = entries_[i].second;
    Erase(i);
    return count;
  }
  void Clear() {
    std::vector<std::pair<T*, int>>().swap(entries_);
    slots_.reset();
  }

 private:
  static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
  static constexpr std::size_t kUnindexed = 8;  // searched in place up to this many

  // The index: a power-of-two number of slots, at least twice the entries; a slot
  // holds 0 (free) or an entry's position plus 1. Linear probing from the holder's
  // home slot.
  std::size_t Home(const T* holder) const {
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(holder));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & (slots_->size() - 1);
  }
  std::size_t Next(std::size_t slot) const { return (slot + 1) & (slots_->size() - 1); }
  // The slot that holds entry `i`.
  std::size_t SlotOf(std::size_t i) const {
    std::size_t slot = Home(entries_[i].first);
    while ((*slots_)[slot] != i + 1)
      slot = Next(slot);
    return slot;
  }
  void Place(std::size_t i) {
    std::size_t slot = Home(entries_[i].first);
    while ((*slots_)[slot] != 0)
      slot = Next(slot);
    (*slots_)[slot] = i + 1;
  }
  void Reindex() {
    std::size_t size = 16;
    while (size < entries_.size() * 4)
      size *= 2;
    if (slots_ == nullptr) slots_ = std::make_unique<std::vector<std::size_t>>();
    slots_->assign(size, 0);
    for (std::size_t i = 0; i < entries_.size(); ++i)
      Place(i);
  }

  std::size_t Find(const T* holder) const {
    if (slots_ == nullptr) {
      for (std::size_t k = 0; k < entries_.size(); ++k)
        if (entries_[k].first == holder) return k;
      return kAbsent;
    }
    const std::vector<std::size_t>& slots = *slots_;
    for (std::size_t slot = Home(holder); slots[slot] != 0; slot = Next(slot))
      if (entries_[slots[slot] - 1].first == holder) return slots[slot] - 1;
    return kAbsent;
  }

  // Frees the slot of entry `i`, moving later entries of the same probe run back so
  // that every entry stays reachable from its home slot; then the last entry takes
  // the place of entry `i`.
  void Erase(std::size_t i) {
    if (slots_ != nullptr) {
      std::vector<std::size_t>& slots = *slots_;
      std::size_t hole = SlotOf(i);
      for (std::size_t slot = Next(hole); slots[slot] != 0; slot = Next(slot)) {
        const std::size_t home = Home(entries_[slots[slot] - 1].first);
        // Movable into the hole when its home does not lie in (hole, slot].
        const bool between =
            hole <= slot ? (home > hole && home <= slot) : (home > hole || home <= slot);
        if (between) continue;
        slots[hole] = slots[slot];
        hole = slot;
      }
      slots[hole] = 0;
    }
    const std::size_t last = entries_.size() - 1;
    if (i != last) {
      if (slots_ != nullptr) (*slots_)[SlotOf(last)] = i + 1;
      entries_[i] = entries_[last];
    }
    entries_.pop_back();
  }

  std::vector<std::pair<T*, int>> entries_;
  // Null while the entries are few: a rep's links (two of these) stay small.
  std::unique_ptr<std::vector<std::size_t>> slots_;
};

// The holders of one kind (bags or viewpoints) of a rep, in one word: none; a sole
// holder that holds the rep once, which is what almost every rep of a large scene has
// (its one bag), without a block of its own; or, past that, a RyxHolderCounts block.
template <class T>
class RyxRepHolders {
 public:
  RyxRepHolders() = default;
  ~RyxRepHolders() { Clear(); }
  RyxRepHolders(const RyxRepHolders&) = delete;
  RyxRepHolders& operator=(const RyxRepHolders&) = delete;

  bool Empty() const { return word_ == 0; }
  void Add(T* holder) {
    if (word_ == 0) {
      word_ = reinterpret_cast<std::uintptr_t>(holder);
      return;
    }
    if (IsSole()) {
      auto counts = std::make_unique<RyxHolderCounts<T>>();
      counts->Add(Sole());
      counts->Add(holder);
      word_ = reinterpret_cast<std::uintptr_t>(counts.release()) | kCounts;
      return;
    }
    Counts()->Add(holder);
  }
  // Removes one occurrence; false when `holder` holds none.
  bool RemoveOne(T* holder) {
    if (IsSole()) {
      if (Sole() != holder) return false;
      word_ = 0;
      return true;
    }
    if (word_ == 0 || !Counts()->RemoveOne(holder)) return false;
    if (Counts()->Empty()) Clear();
    return true;
  }
  // Removes every occurrence; returns how many there were.
  int RemoveAll(T* holder) {
    if (IsSole()) {
      if (Sole() != holder) return 0;
      word_ = 0;
      return 1;
    }
    if (word_ == 0) return 0;
    const int count = Counts()->RemoveAll(holder);
    if (Counts()->Empty()) Clear();
    return count;
  }
  // Calls `f(holder, occurrences)` for each holder once.
  template <class F>
  void ForEach(F f) const {
    if (IsSole()) {
      f(Sole(), 1);
    } else if (word_ != 0) {
      for (const auto& [holder, count] : Counts()->Entries())
        f(holder, count);
    }
  }
  void Clear() {
    if (word_ != 0 && !IsSole()) delete Counts();
    word_ = 0;
  }
  // Takes the holders of `other`, which is left without any.
  void TakeFrom(RyxRepHolders& other) {
    Clear();
    word_ = other.word_;
    other.word_ = 0;
  }

 private:
  // Holders are aligned objects: the low bit of the word marks a block of counts.
  static constexpr std::uintptr_t kCounts = 1;
  bool IsSole() const { return word_ != 0 && (word_ & kCounts) == 0; }
  T* Sole() const { return reinterpret_cast<T*>(word_); }
  RyxHolderCounts<T>* Counts() const {
    return reinterpret_cast<RyxHolderCounts<T>*>(word_ & ~kCounts);
  }
  std::uintptr_t word_ = 0;
};

struct RyxHostState {
  RyxLiveCounts live;
  long repsDestroyedWhileAttached = 0;
  int toleranceFetches = 0;

  // Provoked allocation failures, one pending failure per kind.
  bool failCommand = false;
  bool failViewpointCopy = false;
  bool failCreateRep = false;

  // Subscriptions: which manager holds each live id, and the ids each command owns.
  int nextCallbackId = 1;
  std::unordered_map<int, RyxCallbackManager*> managerOfSubscription;
  std::unordered_map<const RyxCommand*, std::set<int>> subscriptionsOfOwner;

  // Time-outs and counters.
  int nextTimeOutId = 1;
  int nextCounter = 0;
  std::map<int, double> counterStarts;  // handle -> start, in main-clock ms

  // Exit functions, in registration order.
  std::vector<std::pair<RyxExitFunction, int>> exitFunctions;
  bool exitHookInstalled = false;

  // Meta-classes by name; never destroyed.
  struct MetaEntry {
    RyxMetaClass* meta = nullptr;
    int registrations = 0;
    int lookups = 0;
  };
  std::map<std::string, MetaEntry> metaClasses;

  // What few reps have, kept here rather than in every rep (see RyxRep.h): the meshes
  // of reps that have no room for one (bags), and the children that left a bag and
  // are still in its list.
  std::unordered_map<const Ryx3DRep*, std::shared_ptr<const RyxMesh>> meshesOfBags;
  std::unordered_map<const Ryx3DBagRep*, std::vector<const Ryx3DRep*>> departedChildren;
  // The viewpoints that hold a rep, for the reps that any holds (the top of a scene).
  std::unordered_map<const RyxRep*, RyxRepHolders<RyxViewpoint>> viewpointsOfReps;
};

// The host's state once made (null before), and the call that makes it. Made on first
// use and never freed.
extern std::atomic<RyxHostState*> gRyxHostState;
RyxHostState& RyxMakeHostGlobals();

// The host's state, made on first use and never freed. Inline: the event loop, the
// counters and every rep reach it on their hot paths, and once made it is one load.
inline RyxHostState& RyxHostGlobals() {
  RyxHostState* const state = gRyxHostState.load(std::memory_order_acquire);
  return state != nullptr ? *state : RyxMakeHostGlobals();
}

// True (and the pending failure consumed) when the next allocation of `kind` must fail.
bool RyxTakeAllocationFailure(RyxAllocKind kind);

// The default tolerance angle, for host code that must not count as a fetch.
constexpr double kRyxAngleTolerance = 1.0e-6;
constexpr double kRyxLengthTolerance = 1.0e-6;

class RyxModelIdentificator;

// What a rep keeps beside it rather than in it, since a walk of the scene reads none of
// it: the bags that hold it (so that its destruction can detach it from all of them;
// the few reps that viewpoints hold have those in the host's state), its model
// identificator and its name, whose characters follow the block in the same slot of
// the host's pools (RyxSlotPool.h). Owned by the rep.
struct RyxRepSide {
  RyxRepHolders<Ryx3DBagRep> parents;
  RyxModelIdentificator* modelId = nullptr;  ///< owned; may be null

  // The name, "" when none was set; valid as long as the block.
  const char* Name() const { return reinterpret_cast<const char*>(this + 1); }
  // A block without holders of the name `name` (null: none).
  static RyxRepSide* Make(const char* name);
  // The block of `side` named `name` (null: none): `side` itself, or a new block that
  // took its holders and model identificator, `side` then freed. `name` may be the
  // block's own.
  static RyxRepSide* Renamed(RyxRepSide* side, const char* name);
  static void Free(RyxRepSide* side) noexcept;

 private:
  RyxRepSide() = default;
  ~RyxRepSide() = default;
};

// Drops from `reps` every element listed in `departed`, in one pass keeping the order
// of the others, and empties `departed`.
void RyxDropDeparted(list<Ryx3DRep>& reps, std::vector<const Ryx3DRep*>& departed);
