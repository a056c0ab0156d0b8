// Process-wide bookkeeping of the host layer, shared by its source files.
//
// The state is deliberately immortal: it is made on first use and never destroyed, so
// it stays valid while exit functions run at process exit and while static objects of
// the host application are destroyed (a controller deleted then still removes its
// subscriptions and time-outs through it).
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "RyxApplication.h"
#include "RyxHostDiagnostics.h"

class RyxCallbackManager;
class RyxCommand;
class RyxMetaClass;
class RyxViewpoint;
class Ryx3DBagRep;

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

  // Applications, time-outs and counters.
  RyxApplication* mainApplication = nullptr;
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
};

// The host's state, made on first use and never freed.
RyxHostState& RyxHostGlobals();

// True (and the pending failure consumed) when the next allocation of `kind` must fail.
bool RyxTakeAllocationFailure(RyxAllocKind kind);

// The default tolerance angle, for host code that must not count as a fetch.
constexpr double kRyxAngleTolerance = 1.0e-6;
constexpr double kRyxLengthTolerance = 1.0e-6;

// Links of a rep: the bags and viewpoints that hold it (one entry per occurrence), so
// that its destruction can detach it from all of them.
struct RyxRepLinks {
  std::vector<Ryx3DBagRep*> parents;
  std::vector<RyxViewpoint*> viewpoints;
  bool computing = false;  // on the stack of a bounding-sphere computation
};

// Removes one occurrence (or all, when `all`) of `value` from `v`.
template <class T>
void RyxEraseFrom(std::vector<T>& v, const T& value, bool all) {
  for (auto it = v.begin(); it != v.end();) {
    if (*it == value) {
      it = v.erase(it);
      if (!all) return;
    } else {
      ++it;
    }
  }
}
