/// @file
/// Host containers: the ordered pointer list `list<T>` and the integer collection
/// `RyxRawCollint`.
#pragma once

#include <cstddef>

#include "RyxHostExport.h"

/// An ordered list of pointers to T, indexed from 0. The list never owns, deletes or
/// releases what its elements point to.
///
/// Storage: a list of one element keeps it in the list itself (most bags of a large
/// scene hold one rep). Past one, the elements are in one block of pointer slots with
/// spare slots after the last element; when none is left the block is reallocated with
/// as many spare slots as there are elements, the elements are copied over and the old
/// block freed.
template <class T>
class list {
 public:
  list() = default;
  ~list() { FreeBlock(); }
  list(const list&) = delete;
  list& operator=(const list&) = delete;

  /// Number of elements.
  int Size() const { return count_; }
  /// Element `i` (0 ≤ i < Size()); null for an index outside the list.
  T* operator[](int i) const { return (i >= 0 && i < count_) ? slots_[i] : nullptr; }

  /// Appends `p` (null included) at the end.
  void Append(T* p) {
    if (count_ == capacity_) Grow();
    slots_[count_++] = p;
  }
  /// Removes the element at `i` (0 ≤ i < Size()), keeping the order of the others.
  void RemovePosition(int i) {
    if (i < 0 || i >= count_) return;
    for (int k = i + 1; k < count_; ++k)
      slots_[k - 1] = slots_[k];
    --count_;
  }
  /// Removes every element equal to `p`; returns how many were removed.
  int RemoveValue(T* p) {
    return RemoveIf([p](T* element) { return element == p; });
  }
  /// Removes every element for which `drop(element)` is true, in one pass keeping the
  /// order of the others; returns how many were removed.
  template <class Drop>
  int RemoveIf(Drop drop) {
    int kept = 0;
    for (int k = 0; k < count_; ++k)
      if (!drop(slots_[k])) slots_[kept++] = slots_[k];
    const int removed = count_ - kept;
    count_ = kept;
    return removed;
  }
  /// Frees the storage; the count becomes 0.
  void RemoveAll() {
    FreeBlock();
    slots_ = &one_;
    count_ = 0;
    capacity_ = 1;
  }

 private:
  void Grow() {
    const int spare = count_;  // at least one: the list's own slot is full
    T** block = new T*[static_cast<std::size_t>(count_ + spare)];
    for (int k = 0; k < count_; ++k)
      block[k] = slots_[k];
    FreeBlock();
    slots_ = block;
    capacity_ = count_ + spare;
  }
  void FreeBlock() {
    if (slots_ != &one_) delete[] slots_;
  }

  T** slots_ = &one_;  ///< the elements: `one_` or a block
  int count_ = 0;
  int capacity_ = 1;
  T* one_ = nullptr;  ///< the slot of a list of one element
};

/// The host's collection of integers, indexed from 1.
class RYX_HOST_API RyxRawCollint {
 public:
  /// `initialSize` slots are reserved; the collection starts empty.
  explicit RyxRawCollint(int initialSize = 0);
  ~RyxRawCollint();
  RyxRawCollint(const RyxRawCollint&) = delete;
  RyxRawCollint& operator=(const RyxRawCollint&) = delete;

  /// Appends `value`; returns the new size.
  int Append(int value);
  /// Value at `index`, 1 ≤ index ≤ Size(); 0 outside that range.
  int operator[](int index) const;
  /// Number of values.
  int Size() const { return count_; }
  /// Empties the collection. `memoryHandling` 1 also frees the storage; 0 keeps it.
  void RemoveAll(int memoryHandling);

 private:
  int* values_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
};
