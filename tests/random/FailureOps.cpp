// Allocation failures: the host's (RyxFailNextAllocation, of each kind) and the
// controller's own arrays (ArrayFailure.h), each armed before one random operation.
#include <cxxabi.h>

#include <cstdlib>

#include "ArrayFailure.h"
#include "Episode.h"
#include "OpFormat.h"
#include "RyxCommand.h"

namespace {

std::string Demangled(const char* mangled) {
  int status = 0;
  char* name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string out = status == 0 && name != nullptr ? name : mangled;
  std::free(name);
  return out;
}

const char* KindName(RyxAllocKind kind) {
  return kind == RyxAllocKind::Command         ? "Command"
         : kind == RyxAllocKind::ViewpointCopy ? "ViewpointCopy"
                                               : "CreateRep";
}

}  // namespace

bool Episode::DrainAllocationFailure(RyxAllocKind kind) {
  switch (kind) {
    case RyxAllocKind::Command: {
      RyxCommand* command = new RyxCommand(nullptr, nullptr);
      delete command;
      return command != nullptr;
    }
    case RyxAllocKind::ViewpointCopy: {
      Ryx3DViewpoint* copy = new Ryx3DViewpoint();
      if (copy != nullptr) copy->Release();
      return copy != nullptr;
    }
    case RyxAllocKind::CreateRep: {
      Ryx3DBagRep* bag = Ryx3DBagRep::CreateRep();
      if (bag != nullptr) bag->DestroyRep();
      return bag != nullptr;
    }
  }
  return true;
}

OpClass Episode::DrawWrappedOp(OpClass preferred) {
  OpClass op = OpClass::Count;
  if (rng_.Percent(60) && options_.classes(preferred)) op = preferred;
  for (int tries = 0; tries < 8 && (op == OpClass::Count || op == OpClass::AllocFailure ||
                                    op == OpClass::ArrayFailure);
       ++tries)
    op = DrawOp(depth_ > 0);
  return op == OpClass::AllocFailure || op == OpClass::ArrayFailure ? OpClass::Count : op;
}

void Episode::OpAllocFailure() {
  static const RyxAllocKind kKinds[] = {RyxAllocKind::Command, RyxAllocKind::ViewpointCopy,
                                        RyxAllocKind::CreateRep};
  static const OpClass kPreferred[] = {OpClass::Start, OpClass::Pause, OpClass::Start};
  const int k = rng_.Below(3);
  OpClass op = DrawWrappedOp(kPreferred[k]);
  if (k == 1 && op == OpClass::Pause && options_.classes(OpClass::SetPos) && rng_.Percent(50))
    op = OpClass::SetPos;
  // Each armed failure explains the refusals made while it is armed; one armed from a
  // listener inside another's operation sets the outer one's aside meanwhile.
  const bool outerArmed = hostFailureArmed_;
  std::string outerRefusal;
  outerRefusal.swap(refusalToExplain_);
  RyxFailNextAllocation(kKinds[k]);
  hostFailureArmed_ = true;
  prefix_ += std::string("[the next ") + KindName(kKinds[k]) + " allocation fails] ";
  if (op == OpClass::Count)
    Log("(nothing)");
  else
    DoOp(op);
  prefix_.clear();
  const bool used = DrainAllocationFailure(kKinds[k]);
  // Not explained by this failure: perhaps by the outer one, which this operation may
  // have used; else the refusal was wrong.
  if (!refusalToExplain_.empty() && !used) {
    if (!outerArmed)
      Fail(refusalToExplain_ + "\n  (the allocation failure armed before it was never used)");
    else if (outerRefusal.empty())
      outerRefusal = refusalToExplain_;
  }
  hostFailureArmed_ = outerArmed;
  refusalToExplain_.swap(outerRefusal);
}

void Episode::OpArrayFailure() {
  const int k = rng_.Between(1, 6);
  const OpClass op = DrawWrappedOp(OpClass::Start);
  ArmControllerArrayFailure(k);
  prefix_ += "[the controller's array allocation #" + std::to_string(k) + " fails] ";
  if (op == OpClass::Count)
    Log("(nothing)");
  else
    DoOp(op);
  prefix_.clear();
  if (DisarmControllerArrayFailure())
    Log(std::string("(an array allocation failed in ") + Demangled(LastFailedArrayCaller()) + ")");
}
