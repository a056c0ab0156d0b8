// The classes of operation the tester draws from. Each can be switched off on the
// command line (--disable), so that the tester can make progress past a fault that is
// still open; every class is on by default.
#pragma once

#include <array>
#include <string>

enum class OpClass {
  Start,          // a tour start: new paths, the same paths, another viewer, refusals
  Play,           // Play() without arguments
  Pause,          // at times with no main application (then often a seek)
  SetPos,         // in range, at step ends, past the end, negative, NaN, infinite
  GetPos,         //
  SetFocus,       // -3 … 10 and the int extremes
  GetFocus,       //
  Next,           //
  Prev,           //
  End,            //
  Run,            // the event loop for a random virtual duration (and late ticks)
  Dispatch,       // VIEWER_END_VIEWPOINT_ANIMATION sent on a viewer by someone else
  DestroyViewer,  // a viewer destroyed (and a new one put in its place)
  DestroyRep,     // a rep destroyed: leaves, bags above them, ghosted top-level bags, or
                  // every rep of a viewpoint (the focus bag among them)
  AllocFailure,   // RyxFailNextAllocation of each kind before a random call
  ArrayFailure,   // one of the controller's own array allocations fails in a call
  Listeners,      // listeners that call back into the controller from notifications
  NestedLoop,     // listeners that run the event loop themselves (a modal dialog)
  Count
};

constexpr int kOpClassCount = static_cast<int>(OpClass::Count);

inline const char* OpClassName(OpClass c) {
  static const char* const names[kOpClassCount] = {
      "start",         "play",      "pause",          "setpos",      "getpos",
      "setfocus",      "getfocus",  "next",           "prev",        "end",
      "run",           "dispatch",  "destroy-viewer", "destroy-rep", "alloc-failure",
      "array-failure", "listeners", "nested-loop"};
  return names[static_cast<int>(c)];
}

// Which classes are on.
struct OpClassSet {
  std::array<bool, kOpClassCount> on;
  OpClassSet() { on.fill(true); }
  bool operator()(OpClass c) const { return on[static_cast<size_t>(c)]; }
  // The classes that are off, comma-separated ("" when all are on).
  std::string DisabledList() const {
    std::string out;
    for (int i = 0; i < kOpClassCount; ++i) {
      if (on[static_cast<size_t>(i)]) continue;
      if (!out.empty()) out += ',';
      out += OpClassName(static_cast<OpClass>(i));
    }
    return out;
  }
};
