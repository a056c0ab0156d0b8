/// @file
/// Host diagnostics for tests and tools: live-object counts and provoked allocation
/// failures.
#pragma once

#include "RyxHostExport.h"

/// Live objects of the host, by kind.
struct RyxLiveCounts {
  long reps = 0;             ///< reps of every class
  long weakRefs = 0;         ///< weak-reference objects
  long materials = 0;        ///< materials
  long viewpointCopies = 0;  ///< heap viewpoints (new Ryx3DViewpoint)
  long paths = 0;            ///< rep paths
  long counters = 0;         ///< elapsed-time counters
  long subscriptions = 0;    ///< callback subscriptions
  long timeOuts = 0;         ///< pending time-outs
  long interfaces = 0;       ///< interfaces returned by QueryInterface, not yet released
  long commands = 0;         ///< commands
};

/// The live objects of the host now, by kind.
RYX_HOST_API RyxLiveCounts RyxGetLiveCounts();
/// Equal when every count is equal (a test compares counts before and after a run
/// to find a leak).
RYX_HOST_API bool operator==(const RyxLiveCounts& a, const RyxLiveCounts& b);
/// Not equal when any count differs.
inline bool operator!=(const RyxLiveCounts& a, const RyxLiveCounts& b) {
  return !(a == b);
}

/// Kinds of allocation a test can make fail.
enum class RyxAllocKind {
  Command,        ///< the next RyxCommand operator new returns null
  ViewpointCopy,  ///< the next heap Ryx3DViewpoint returns null
  CreateRep,      ///< the next Ryx3DBagRep::CreateRep / Ryx3DPLMBagRep::CreateRep returns null
};
/// Makes the next allocation of `kind` fail (once).
RYX_HOST_API void RyxFailNextAllocation(RyxAllocKind kind);

/// Number of reps destroyed while a bag or a viewpoint still held them (the host
/// detached them; a careful caller takes a rep out first).
RYX_HOST_API long RyxRepsDestroyedWhileAttached();
