// A set of non-null pointers with open addressing (linear probing in one array). The
// controller keeps the membership of its pointer lists and the bags a ghosting pass has
// walked in sets of this kind; it needs nothing but the standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

/// Non-null pointers kept in one array: an insertion costs no allocation of its own,
/// only the array grows (by doubling, at half load), and Reserve() sizes it once for a
/// known count. Every allocation is nothrow: a set that cannot grow says so (kNoMemory)
/// and stays as it was, so that the caller can refuse cleanly when memory runs out.
class RyxPointerSet {
 public:
  /// What Insert() did.
  enum InsertResult {
    kAdded,    ///< the pointer is now in the set
    kPresent,  ///< the pointer was in the set already
    kNoMemory  ///< the array had to grow and could not; the set is as it was
  };

  RyxPointerSet() noexcept = default;
  ~RyxPointerSet() { delete[] _slots; }
  RyxPointerSet(const RyxPointerSet&) = delete;
  RyxPointerSet& operator=(const RyxPointerSet&) = delete;

  /// The number of pointers held.
  std::size_t Size() const noexcept { return _size; }
  /// True when no pointer is held.
  bool Empty() const noexcept { return _size == 0; }

  /// Makes room for `count` pointers in all, so that inserting up to that many needs no
  /// allocation. False when the memory cannot be had; the set is then as it was.
  bool Reserve(std::size_t count) noexcept {
    std::size_t capacity = kMinCapacity;
    while (capacity / 2 < count) {
      if (capacity > (static_cast<std::size_t>(-1) / sizeof(const void*)) / 4) return false;
      capacity *= 2;
    }
    return capacity <= _capacity || Rehash(capacity);
  }

  /// Adds `p`, which must not be null.
  InsertResult Insert(const void* p) noexcept {
    if ((_size + 1) * 2 > _capacity) {
      if (Contains(p)) return kPresent;
      if (!Rehash(_capacity == 0 ? kMinCapacity : _capacity * 2)) return kNoMemory;
    }
    std::size_t i = Home(p);
    while (_slots[i] != nullptr) {
      if (_slots[i] == p) return kPresent;
      i = (i + 1) & (_capacity - 1);
    }
    _slots[i] = p;
    ++_size;
    return kAdded;
  }

  /// True when `p` is held; false for null.
  bool Contains(const void* p) const noexcept {
    if (_size == 0 || p == nullptr) return false;
    for (std::size_t i = Home(p); _slots[i] != nullptr; i = (i + 1) & (_capacity - 1))
      if (_slots[i] == p) return true;
    return false;
  }

  /// Asks the processor to fetch the slot where a search for `p` starts, ahead of an
  /// Insert or Contains of `p`; changes nothing.
  void Prefetch(const void* p) const noexcept {
    if (_capacity != 0) __builtin_prefetch(&_slots[Home(p)]);
  }

  /// Removes `p`; false when it was not there.
  bool Erase(const void* p) noexcept {
    if (_size == 0 || p == nullptr) return false;
    // The pointers after it in its run are shifted back, so no slot is ever marked as
    // deleted.
    const std::size_t mask = _capacity - 1;
    std::size_t i = Home(p);
    while (_slots[i] != p) {
      if (_slots[i] == nullptr) return false;
      i = (i + 1) & mask;
    }
    for (std::size_t j = (i + 1) & mask; _slots[j] != nullptr; j = (j + 1) & mask) {
      // The pointer at j may fill the hole at i when its home is not in (i, j].
      const std::size_t home = Home(_slots[j]);
      if (((j - home) & mask) >= ((j - i) & mask)) {
        _slots[i] = _slots[j];
        i = j;
      }
    }
    _slots[i] = nullptr;
    --_size;
    return true;
  }

  /// Empties the set and gives its memory back: a set that once held a million pointers
  /// must not keep their memory for the rest of the process.
  void Release() noexcept {
    delete[] _slots;
    _slots = nullptr;
    _capacity = 0;
    _size = 0;
  }

 private:
  static constexpr std::size_t kMinCapacity = 16;

  // The home slot of an address: a slot drawn for its 4 KiB page (Fibonacci hashing of
  // the page number), plus its place in the page in 8-byte steps (the low bits of an
  // aligned pointer carry nothing). Every home is as likely as any other, and objects
  // that lie side by side (a scene's reps, made in order) have homes side by side:
  // inserting a million of them in address order reads the table in order instead of
  // missing the cache at every one.
  std::size_t Home(const void* p) const noexcept {
    const std::uint64_t a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    const std::uint64_t page = (a >> 12) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>((page >> 32) + ((a >> 3) & 511u)) & (_capacity - 1);
  }

  // Moves every pointer into a new array of `capacity` slots (a power of two).
  bool Rehash(std::size_t capacity) noexcept {
    const void** slots = new (std::nothrow) const void*[capacity]();
    if (slots == nullptr) return false;
    const void** old = _slots;
    const std::size_t oldCapacity = _capacity;
    _slots = slots;
    _capacity = capacity;
    for (std::size_t i = 0; i < oldCapacity; ++i) {
      if (old[i] == nullptr) continue;
      std::size_t k = Home(old[i]);
      while (_slots[k] != nullptr)
        k = (k + 1) & (_capacity - 1);
      _slots[k] = old[i];
    }
    delete[] old;
    return true;
  }

  const void** _slots = nullptr;
  std::size_t _capacity = 0;  // zero or a power of two
  std::size_t _size = 0;
};
