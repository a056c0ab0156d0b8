// Replacement of the global array new and delete, with provoked failures of the
// controller's own array allocations (see ArrayFailure.h).
#include "ArrayFailure.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

int countdown = 0;            // 0: disarmed; else the allocations still to let through, plus one
bool fired = false;           // an allocation was failed since the arming
long failures = 0;            // allocations failed since the program started
const char* lastCaller = "";  // a name in the library's dynamic symbol table, or ""

// Non-zero when `caller` lies in the tour library: the controller and the tour, its
// scene emphasis and the helpers inlined into them, whose symbols the library keeps to
// itself. `name` is the nearest symbol the library exports, or "the tour library".
bool MadeByController(void* caller, const char*& name) {
  Dl_info info;
  if (dladdr(caller, &info) == 0 || info.dli_fname == nullptr) return false;
  if (std::strstr(info.dli_fname, "libRyxOrvPlayCommands.so") == nullptr) return false;
  name = info.dli_sname != nullptr ? info.dli_sname : "the tour library";
  return true;
}

// True when the allocation asked for from `caller` is to fail.
bool ShouldFail(void* caller) {
  const char* name = "";
  if (countdown == 0 || !MadeByController(caller, name)) return false;
  if (--countdown > 0) return false;
  fired = true;
  lastCaller = name;
  ++failures;
  return true;
}

void* Allocate(std::size_t size) {
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

void ArmControllerArrayFailure(int k) {
  countdown = k < 1 ? 1 : k;
  fired = false;
}

bool DisarmControllerArrayFailure() {
  countdown = 0;
  const bool was = fired;
  fired = false;
  return was;
}

long ControllerArrayFailures() {
  return failures;
}

const char* LastFailedArrayCaller() {
  return lastCaller;
}

void* operator new[](std::size_t size) {
  if (ShouldFail(__builtin_return_address(0))) throw std::bad_alloc();
  void* p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (ShouldFail(__builtin_return_address(0))) return nullptr;
  return Allocate(size);
}

void operator delete[](void* p) noexcept {
  std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
