// The host's own memory for the objects a scene has by the million: reps, weak
// references, the reps' side blocks and names, bag matrices, model objects and
// materials. Each is a slot of a pool of one slot size, instead of a heap block of its
// own with the heap's bookkeeping beside it.
//
// Objects of one family (the reps, the reps' side blocks and names, ...) and one size
// lie side by side in the order they are made, so that a walk of a scene in the order it
// was built reads memory in order; families are kept apart, so that the cold side of a
// rep does not lie between the reps a walk reads. The pools' memory stays with the
// process and is reused. Builds with AddressSanitizer take each object from the heap
// instead, so that the sanitizer sees every use of a freed one.
//
// Only the user-interface thread makes and frees these objects.
#pragma once

#include <cstddef>
#include <vector>

// GCC says it builds with AddressSanitizer by a macro, clang by a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RYX_HOST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(RYX_HOST_ADDRESS_SANITIZER)
constexpr bool kRyxPooled = false;  // the sanitizer sees each object on the heap
#else
constexpr bool kRyxPooled = true;
#endif

// Slots of one size in chunks that are kept for reuse. Slots are handed out in address
// order from the chunks, and a slot given back goes on a free list for the next
// request; once every slot is free again (a scene taken down, a tour's references given
// back) the free list is forgotten and the slots are handed out in address order anew.
// Taking and giving back a slot is a few instructions. Immortal, like the host's state.
class RyxSlotPool {
 public:
  // Slots of `bytes` bytes, a multiple of the alignment the pool's objects need (at most
  // that of std::max_align_t, which the chunks have).
  explicit RyxSlotPool(std::size_t bytes) : slotBytes_(bytes) {}
  std::size_t SlotBytes() const { return slotBytes_; }

  void* Take() {
    ++live_;
    if (free_ != nullptr) {
      FreeSlot* slot = free_;
      free_ = slot->next;
      return slot;
    }
    if (chunk_ == chunks_.size()) Grow();
    const Chunk& chunk = chunks_[chunk_];
    void* slot = chunk.bytes + next_ * slotBytes_;
    if (++next_ == chunk.slots) {
      ++chunk_;
      next_ = 0;
    }
    return slot;
  }
  void Give(void* p) noexcept {
    if (--live_ == 0) {
      free_ = nullptr;
      chunk_ = 0;
      next_ = 0;
      return;
    }
    FreeSlot* slot = static_cast<FreeSlot*>(p);
    slot->next = free_;
    free_ = slot;
  }

 private:
  struct FreeSlot {
    FreeSlot* next;
  };
  struct Chunk {
    unsigned char* bytes;
    std::size_t slots;
  };
  void Grow();  // one chunk more

  std::size_t slotBytes_;
  std::size_t live_ = 0;              // slots handed out and not given back
  FreeSlot* free_ = nullptr;          // slots given back while others are live
  std::vector<Chunk> chunks_;         // kept for the life of the process
  std::size_t chunk_ = 0, next_ = 0;  // the next slot never handed out since the reset
};

// Families of pooled objects: objects of different families never share a pool.
enum class RyxPoolFamily {
  Reps,       // reps of every class, weak references
  Sides,      // reps' side blocks and names
  Matrices,   // bags' matrices
  Models,     // model identificators and model objects
  Materials,  // materials
};

// The alignment of the slots of `family`. Every pooled object is made of pointers,
// integers, floats, doubles and characters, which need 8 bytes at most: a 24-byte model
// object takes 24 bytes, a 104-byte rep 104 (the users check their classes against it).
constexpr std::size_t RyxPoolAlignment(RyxPoolFamily /*family*/) {
  return alignof(void*);
}

// The pool of `family` for objects of `bytes` bytes, or null for objects larger than
// the pools take (those come from the heap) and in sanitizer builds.
RyxSlotPool* RyxPoolOf(RyxPoolFamily family, std::size_t bytes);

// Memory for an object of `bytes` bytes of `family`: a pool's slot, or the heap's when
// no pool takes that size. Give it back with RyxPoolFree and the same family and size.
void* RyxPoolAlloc(RyxPoolFamily family, std::size_t bytes);
void RyxPoolFree(RyxPoolFamily family, void* p, std::size_t bytes) noexcept;
