// The host's slot pools (see RyxSlotPool.h).
#include "RyxSlotPool.h"

#include <algorithm>
#include <new>

namespace {
// Chunks of about 64 KiB: small enough for the heap to carve them out of memory it has
// already (a scenario's text and document, freed before its scene is built), large
// enough that a million objects take a few thousand.
constexpr std::size_t kChunkBytes = std::size_t{64} << 10;
// Pooled sizes: up to 256 bytes, in steps of the family's slot alignment.
constexpr std::size_t kLargest = 256;
constexpr std::size_t kSizes = kLargest / alignof(void*);
constexpr std::size_t kFamilies = 5;
}  // namespace

void RyxSlotPool::Grow() {
  const std::size_t count = std::max<std::size_t>(16, kChunkBytes / slotBytes_);
  auto* bytes = static_cast<unsigned char*>(::operator new(count * slotBytes_));
  try {
    chunks_.push_back({bytes, count});
  } catch (...) {
    ::operator delete(bytes);
    throw;
  }
}

RyxSlotPool* RyxPoolOf(RyxPoolFamily family, std::size_t bytes) {
  if (!kRyxPooled || bytes == 0 || bytes > kLargest) return nullptr;
  const std::size_t step = RyxPoolAlignment(family);
  const std::size_t size = (bytes + step - 1) / step;  // in steps
  static RyxSlotPool* pools[kFamilies][kSizes] = {};  // immortal, made on first use
  RyxSlotPool*& pool = pools[static_cast<std::size_t>(family)][size - 1];
  if (pool == nullptr) pool = new RyxSlotPool(size * step);
  return pool;
}

void* RyxPoolAlloc(RyxPoolFamily family, std::size_t bytes) {
  if (RyxSlotPool* pool = RyxPoolOf(family, bytes)) return pool->Take();
  return ::operator new(bytes);
}

void RyxPoolFree(RyxPoolFamily family, void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (RyxSlotPool* pool = RyxPoolOf(family, bytes)) return pool->Give(p);
  ::operator delete(p);
}
