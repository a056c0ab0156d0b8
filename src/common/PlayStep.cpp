// The step record's own reading of its leaf, and the step table's storage.
#include "common/PlayStep.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdint>

#include "RyxRep.h"
#include "common/Ownership.h"

Ryx3DRep* PlayStep::Leaf() const {
  return leafRef != nullptr ? leafRef->GetRep() : nullptr;
}

void AdviseLargeStepTable(void* storage, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  // Only the whole huge pages inside the table can be backed by one; a table smaller
  // than a few of them gains nothing.
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (bytes < 4 * kHugePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(storage);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  // Advice only: a system that declines it gives the table ordinary pages.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)storage;
  (void)bytes;
#endif
}

void DestroyStepTable(PlayStep* steps, int count) {
  if (steps == nullptr) return;
  for (int i = 0; i < count; ++i) {
    ReleaseAndClear(steps[i].leafRef);
    steps[i].~PlayStep();
  }
  delete[] reinterpret_cast<unsigned char*>(steps);
}
