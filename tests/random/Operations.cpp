// The episode's operations: drawing the next one, running it, and checking the result
// codes of the calls against what the tour as expected allows. The operations
// themselves are in TourStartOp.cpp, TransportOps.cpp, WorldOps.cpp and FailureOps.cpp.
#include <sstream>

#include "Episode.h"
#include "OpFormat.h"

std::string ResultName(long r) {
  return r == S_OK                ? "S_OK"
         : r == E_FAIL            ? "E_FAIL"
         : r == Episode::kEscaped ? "(threw)"
                                  : "(other " + std::to_string(r) + ")";
}

std::string Num(double v) {
  // Nine significant digits are enough to tell any two floats apart.
  std::ostringstream out;
  out.precision(9);
  out << v;
  return out.str();
}

// Runs one controller call. An exception is reported here, and kEscaped then takes the place of a
// result, which Expect lets pass so that one fault is not reported twice.
long Episode::Call(const char* what, const std::function<long()>& f) {
  try {
    return f();
  } catch (const std::exception& e) {
    Fail(std::string("an exception escaped from ") + what + ": " + e.what());
  } catch (...) {
    Fail(std::string("an exception of unknown type escaped from ") + what);
  }
  return kEscaped;
}

void Episode::Expect(const char* what, long result, long expected) {
  if (result == kEscaped || result == expected) return;
  // A call may refuse for want of memory (a snapshot, a bag that cannot be made).
  if (result == E_FAIL && hostFailureArmed_) {
    // Held back, not failed: OpAllocFailure finds out after the operation whether the armed
    // failure was used, and fails the episode if nothing explains the refusal. The first refusal
    // is kept, later ones are dropped.
    if (refusalToExplain_.empty())
      refusalToExplain_ = std::string(what) + " returned E_FAIL, expected S_OK" + TourState();
    return;
  }
  Fail(std::string(what) + " returned " + ResultName(result) + ", expected " +
       ResultName(expected) + TourState());
}

// `before` is the line count taken once the operation was logged. If it is unchanged, the last
// line is still the operation's own and takes the result; if listeners logged lines during the
// call, the result gets a separate "<-" line.
void Episode::Result(long before, const char* what, long result) {
  if (log_.Count() == before)
    log_.AppendToLast(std::string(" -> ") + ResultName(result));
  else
    Log(std::string("<- ") + what + " " + ResultName(result));
}

OpClass Episode::DrawOp(bool reaction) {
  // Both tables follow the order of OpClass, so a new class needs an entry at the same place in
  // each. Listeners weighs 0 in both, as it is no operation to run. Run is for the top level and
  // NestedLoop for reactions.
  static const int kTopLevel[kOpClassCount] = {8, 7,  7, 9, 3, 5, 3, 5, 5,
                                               3, 25, 4, 2, 4, 5, 3, 0, 0};
  static const int kReaction[kOpClassCount] = {10, 7, 10, 8, 2, 4, 2, 3, 3,
                                               12, 0, 4,  3, 4, 3, 2, 0, 12};
  const int* table = reaction ? kReaction : kTopLevel;
  // This comes on top of the weight in the table: with every class on and no tour active, a start
  // is drawn in about 54 of 100 cases (50, plus 8/98 of the other 50).
  if (!reaction && !tourActive_ && options_.classes(OpClass::Start) && rng_.Percent(50))
    return OpClass::Start;
  std::vector<int> weights(kOpClassCount);
  int total = 0;
  for (int i = 0; i < kOpClassCount; ++i) {
    weights[static_cast<size_t>(i)] = options_.classes(static_cast<OpClass>(i)) ? table[i] : 0;
    total += weights[static_cast<size_t>(i)];
  }
  // Weighted needs a positive total. With only `listeners` enabled, for example, all weights are
  // 0, and DoOp logs the Count returned here as a line of its own.
  if (total == 0) return OpClass::Count;
  return static_cast<OpClass>(rng_.Weighted(weights));
}

void Episode::TopLevelOp() {
  DoOp(DrawOp(false));
}

void Episode::DoOp(OpClass op) {
  switch (op) {
    case OpClass::Start:
      return OpStart();
    case OpClass::Play:
      return OpPlay();
    case OpClass::Pause:
      return OpPause();
    case OpClass::SetPos:
      return OpSetPos();
    case OpClass::GetPos:
      return OpGetPos();
    case OpClass::SetFocus:
      return OpSetFocus();
    case OpClass::GetFocus:
      return OpGetFocus();
    case OpClass::Next:
      return OpNextPrev(true);
    case OpClass::Prev:
      return OpNextPrev(false);
    case OpClass::End:
      return OpEnd();
    case OpClass::Run:
      return OpRun(false);
    case OpClass::NestedLoop:
      return OpRun(true);
    case OpClass::Dispatch:
      return OpDispatch();
    case OpClass::DestroyViewer:
      return OpDestroyViewer();
    case OpClass::DestroyRep:
      return OpDestroyRep();
    case OpClass::AllocFailure:
      return OpAllocFailure();
    case OpClass::ArrayFailure:
      return OpArrayFailure();
    case OpClass::Listeners:
    case OpClass::Count:
      Log("(no operation class is enabled)");
      return;
  }
}
