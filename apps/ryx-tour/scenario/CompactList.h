// A list for the fields of a definition held a million times over: one pointer wide
// (a std::vector is three), nothing allocated while empty, which most of them are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <utility>
#include <vector>

namespace ryxtour {

// The elements live in one block of the heap after its size and capacity; they move
// to a block twice as large when it is full, as a std::vector's do.
template <typename T>
class CompactList {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  CompactList() = default;
  // Made from a std::vector where one is given; turned into one only when asked
  // (explicitly), so that no reference binds to a copy unseen.
  CompactList(std::initializer_list<T> values) { Append(values.begin(), values.end()); }
  CompactList(const std::vector<T>& values) { Append(values.begin(), values.end()); }
  CompactList(const CompactList& other) { Append(other.begin(), other.end()); }
  CompactList(CompactList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  CompactList& operator=(CompactList other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~CompactList() { Release(); }

  std::size_t size() const { return block_ == nullptr ? 0 : block_->size; }
  bool empty() const { return size() == 0; }
  T* data() { return block_ == nullptr ? nullptr : Elements(block_); }
  const T* data() const { return block_ == nullptr ? nullptr : Elements(block_); }
  T* begin() { return data(); }
  T* end() { return data() + size(); }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T& back() { return data()[size() - 1]; }
  const T& back() const { return data()[size() - 1]; }

  template <typename... Args>
  void emplace_back(Args&&... args) {
    if (size() == Capacity()) Grow(size() == 0 ? 1 : 2 * size());
    new (Elements(block_) + block_->size) T(std::forward<Args>(args)...);
    ++block_->size;
  }
  void push_back(T value) { emplace_back(std::move(value)); }
  // `count` copies of `value`, in place of what the list held.
  void assign(std::size_t count, const T& value) {
    CompactList list;
    list.Grow(count);
    for (std::size_t i = 0; i < count; ++i)
      list.emplace_back(value);
    *this = std::move(list);
  }

  explicit operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

 private:
  struct Block {
    std::uint32_t size;
    std::uint32_t capacity;
  };
  // Where the elements start in a block: after the header, aligned for T.
  static constexpr std::size_t kOffset = (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);
  static_assert(alignof(T) <= alignof(std::max_align_t), "the block is aligned for any T");

  static T* Elements(Block* block) {
    return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(block) + kOffset));
  }
  static const T* Elements(const Block* block) {
    return std::launder(reinterpret_cast<const T*>(reinterpret_cast<const char*>(block) + kOffset));
  }
  std::size_t Capacity() const { return block_ == nullptr ? 0 : block_->capacity; }

  // Moves the elements to a block of `capacity` (at least their count).
  void Grow(std::size_t capacity) {
    if (capacity == 0) return;
    auto* block = static_cast<Block*>(::operator new(kOffset + capacity * sizeof(T)));
    block->size = static_cast<std::uint32_t>(size());
    block->capacity = static_cast<std::uint32_t>(capacity);
    for (std::size_t i = 0; i < size(); ++i)
      new (Elements(block) + i) T(std::move(Elements(block_)[i]));
    Release();
    block_ = block;
  }
  template <typename It>
  void Append(It first, It last) {
    Grow(static_cast<std::size_t>(last - first));
    for (; first != last; ++first)
      emplace_back(*first);
  }
  void Release() {
    if (block_ == nullptr) return;
    for (std::size_t i = 0; i < block_->size; ++i)
      Elements(block_)[i].~T();
    ::operator delete(block_);
    block_ = nullptr;
  }

  Block* block_ = nullptr;
};

template <typename T>
bool operator==(const CompactList<T>& a, const CompactList<T>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}
template <typename T>
bool operator==(const CompactList<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}
template <typename T>
bool operator==(const std::vector<T>& a, const CompactList<T>& b) {
  return b == a;
}

}  // namespace ryxtour
