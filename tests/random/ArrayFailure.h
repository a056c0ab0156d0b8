// Provoked failures of the controller's own array allocations.
//
// The host can make its own allocations fail (RyxFailNextAllocation); the arrays the
// controller allocates with new[] (its step table, its ghosting records) come from the
// C++ runtime instead. This program replaces the global array new and delete, and
// when armed makes the k-th array allocation that the tour library's code makes
// directly fail as the runtime's would: the throwing form throws std::bad_alloc, the
// nothrow form returns null. Allocations of the host, of the standard library and of
// this program are never failed.
#pragma once

// Arms the failure of the `k`-th (k ≥ 1) controller array allocation from now on.
void ArmControllerArrayFailure(int k);
// Disarms; true when an allocation was failed since the arming.
bool DisarmControllerArrayFailure();
// How many allocations were failed since the program started (so that a caller can
// tell whether one failed during a call).
long ControllerArrayFailures();
// The mangled name of the library's exported function nearest to the allocation that
// failed last: the function itself when it is the controller's, else one before it in
// the library ("" when none has failed; "the tour library" when none is found).
const char* LastFailedArrayCaller();
