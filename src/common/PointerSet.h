// Sets of non-null pointers with open addressing (linear probing in one array). The
// controller keeps the membership of its pointer lists in a RyxPointerSet, and the bags a
// ghosting pass has walked in a RyxObjectSet; they need nothing but the standard library.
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

/// The addresses of distinct objects of at least kSpacing bytes each, so that no two lie
/// in the same kSpacing bytes of memory: one bit per kSpacing bytes, 64 bits per 4 KiB
/// page, in a table of the pages that hold one. Objects that lie side by side (a scene's
/// reps, which the host makes in order) share a page: a million of them take a few
/// megabytes instead of sixteen, growing the table moves a page's worth at a time, and
/// inserting them in address order finds the page of the one before and probes nothing.
/// Every allocation is nothrow, as in RyxPointerSet.
class RyxObjectSet {
 public:
  /// The least size of the objects held, in bytes (and the memory one bit stands for).
  static constexpr std::size_t kSpacing = 64;
  using InsertResult = RyxPointerSet::InsertResult;

  RyxObjectSet() noexcept = default;
  ~RyxObjectSet() { delete[] _slots; }
  RyxObjectSet(const RyxObjectSet&) = delete;
  RyxObjectSet& operator=(const RyxObjectSet&) = delete;

  /// The number of addresses held.
  std::size_t Size() const noexcept { return _size; }
  /// True when no address is held.
  bool Empty() const noexcept { return _size == 0; }

  /// Adds `p`, which must not be null.
  InsertResult Insert(const void* p) noexcept {
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    const std::uint64_t bit = Bit(a);
    const std::uintptr_t key = Key(a);
    Slot* slot = _recent[0];
    if (slot == nullptr || slot->key != key) {
      Slot* other = _recent[1];
      if (other == nullptr || other->key != key) {
        // Looked up, which may move every slot and forget both: `slot` is stale then.
        other = Claim(key);
        if (other == nullptr) return RyxPointerSet::kNoMemory;
      }
      _recent[1] = _recent[0];
      _recent[0] = slot = other;
    }
    if ((slot->bits & bit) != 0) return RyxPointerSet::kPresent;
    slot->bits |= bit;
    ++_size;
    return RyxPointerSet::kAdded;
  }

  /// True when `p` is held; false for null.
  bool Contains(const void* p) const noexcept {
    if (_size == 0 || p == nullptr) return false;
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
    const Slot* slot = Find(Key(a));
    return slot != nullptr && (slot->bits & Bit(a)) != 0;
  }

  /// Empties the set and gives its memory back.
  void Release() noexcept {
    delete[] _slots;
    _slots = nullptr;
    ForgetRecent();
    _capacity = 0;
    _pages = 0;
    _size = 0;
  }

 private:
  struct Slot {
    std::uintptr_t key;  // the page number plus one; 0 for an empty slot
    std::uint64_t bits;  // bit k: the address at k * kSpacing bytes into the page is held
  };
  static constexpr std::size_t kMinCapacity = 16;
  static constexpr unsigned kPageShift = 12;

  void ForgetRecent() noexcept { _recent[0] = _recent[1] = nullptr; }

  static std::uintptr_t Key(std::uintptr_t a) noexcept { return (a >> kPageShift) + 1; }
  static std::uint64_t Bit(std::uintptr_t a) noexcept {
    return std::uint64_t{1} << ((a / kSpacing) & 63u);
  }

  // The home slot of a page: a place drawn for its run of 16 pages (Fibonacci hashing),
  // plus its place in the run, so that pages side by side have homes side by side.
  std::size_t Home(std::uintptr_t key) const noexcept {
    const std::uint64_t k = static_cast<std::uint64_t>(key);
    const std::uint64_t run = (k >> 4) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(((run >> 32) << 4) + (k & 15u)) & (_capacity - 1);
  }

  const Slot* Find(std::uintptr_t key) const noexcept {
    if (_capacity == 0) return nullptr;
    for (std::size_t i = Home(key); _slots[i].key != 0; i = (i + 1) & (_capacity - 1))
      if (_slots[i].key == key) return &_slots[i];
    return nullptr;
  }

  // The slot of `key`, taken when the page has none yet; null when the table had to
  // grow and could not.
  Slot* Claim(std::uintptr_t key) noexcept {
    if ((_pages + 1) * 2 > _capacity) {
      if (const Slot* held = Find(key)) return const_cast<Slot*>(held);
      if (_capacity > (static_cast<std::size_t>(-1) / sizeof(Slot)) / 4) return nullptr;
      if (!Rehash(_capacity == 0 ? kMinCapacity : _capacity * 2)) return nullptr;
    }
    std::size_t i = Home(key);
    while (_slots[i].key != 0) {
      if (_slots[i].key == key) return &_slots[i];
      i = (i + 1) & (_capacity - 1);
    }
    _slots[i] = Slot{key, 0};
    ++_pages;
    return &_slots[i];
  }

  // Moves every page into a new table of `capacity` slots (a power of two).
  bool Rehash(std::size_t capacity) noexcept {
    Slot* slots = new (std::nothrow) Slot[capacity]();
    if (slots == nullptr) return false;
    Slot* old = _slots;
    const std::size_t oldCapacity = _capacity;
    _slots = slots;
    _capacity = capacity;
    ForgetRecent();
    for (std::size_t i = 0; i < oldCapacity; ++i) {
      if (old[i].key == 0) continue;
      std::size_t k = Home(old[i].key);
      while (_slots[k].key != 0)
        k = (k + 1) & (_capacity - 1);
      _slots[k] = old[i];
    }
    delete[] old;
    return true;
  }

  Slot* _slots = nullptr;
  // The slots of the two pages last inserted into, the last first, or null: a scene's
  // reps of each class lie side by side, the classes apart, and a walk goes from a bag
  // to a PLM bag and back.
  Slot* _recent[2] = {};
  std::size_t _capacity = 0;  // zero or a power of two
  std::size_t _pages = 0;     // slots taken
  std::size_t _size = 0;      // addresses held
};
