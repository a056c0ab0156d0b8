// Live-object counts and provoked allocation failures.
#include "RyxHostDiagnostics.h"

#include "RyxHostInternal.h"

// Constant-initialised (null) before any code of the process runs, so that the state can
// be reached from static initialisers of other files too.
std::atomic<RyxHostState*> gRyxHostState{nullptr};

RyxHostState& RyxMakeHostGlobals() {
  // Never deleted: reachable for the whole process, valid during exit and static
  // destruction. Made once, whichever thread asks first.
  static RyxHostState* const state = new RyxHostState;
  gRyxHostState.store(state, std::memory_order_release);
  return *state;
}

namespace {
bool& FailureFlag(RyxAllocKind kind) {
  RyxHostState& s = RyxHostGlobals();
  switch (kind) {
    case RyxAllocKind::Command:
      return s.failCommand;
    case RyxAllocKind::ViewpointCopy:
      return s.failViewpointCopy;
    case RyxAllocKind::CreateRep:
      // Leaves the switch for the return below, which gives every path a valid reference.
      break;
  }
  return s.failCreateRep;
}
}  // namespace

bool RyxTakeAllocationFailure(RyxAllocKind kind) {
  bool& flag = FailureFlag(kind);
  if (!flag) return false;
  flag = false;
  return true;
}

RyxLiveCounts RyxGetLiveCounts() {
  return RyxHostGlobals().live;
}

bool operator==(const RyxLiveCounts& a, const RyxLiveCounts& b) {
  return a.reps == b.reps && a.weakRefs == b.weakRefs && a.materials == b.materials &&
         a.viewpointCopies == b.viewpointCopies && a.paths == b.paths && a.counters == b.counters &&
         a.subscriptions == b.subscriptions && a.timeOuts == b.timeOuts &&
         a.interfaces == b.interfaces && a.commands == b.commands;
}

// Setting a flag twice before it is taken still fails one allocation.
void RyxFailNextAllocation(RyxAllocKind kind) {
  FailureFlag(kind) = true;
}

long RyxRepsDestroyedWhileAttached() {
  return RyxHostGlobals().repsDestroyedWhileAttached;
}
