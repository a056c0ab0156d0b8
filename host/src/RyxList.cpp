// The host's integer collection, indexed from 1.
#include "RyxList.h"

#include <cstddef>

// Keeps integers in a growing array that is read from index 1, where an index out of range reads
// as 0. The initial size only reserves room.
RyxRawCollint::RyxRawCollint(int initialSize) {
  if (initialSize > 0) {
    values_ = new int[static_cast<std::size_t>(initialSize)];
    capacity_ = initialSize;
  }
}

RyxRawCollint::~RyxRawCollint() {
  delete[] values_;
}

int RyxRawCollint::Append(int value) {
  if (count_ == capacity_) {
    // Capacity doubles, from 0 to 4, 8, 16, so appending stays cheap on average.
    const int capacity = capacity_ == 0 ? 4 : capacity_ * 2;
    int* block = new int[static_cast<std::size_t>(capacity)];
    for (int k = 0; k < count_; ++k)
      block[k] = values_[k];
    delete[] values_;
    values_ = block;
    capacity_ = capacity;
  }
  values_[count_++] = value;
  // The new count is also the index of the value just added.
  return count_;
}

int RyxRawCollint::operator[](int index) const {
  return (index >= 1 && index <= count_) ? values_[index - 1] : 0;
}

void RyxRawCollint::RemoveAll(int memoryHandling) {
  count_ = 0;
  // Any other value keeps the block for reuse.
  if (memoryHandling == 1) {
    delete[] values_;
    values_ = nullptr;
    capacity_ = 0;
  }
}
