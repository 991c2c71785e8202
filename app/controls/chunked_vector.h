#pragma once

// A growing array whose elements never move: kept in chunks of 2^kBits
// elements, each allocated (and its elements default-constructed) when the
// array first reaches it. For the tree's per-item tables, which grow one
// item at a time to tens of thousands: growing copies nothing, and each
// allocation stays small enough to come from the heap's free memory rather
// than fresh pages of its own.
//
//   ChunkedVector<Node, 9> nodes;
//   Node& node = nodes.emplace_back();   // default-constructed
//   nodes[0].level = 1;                  // references stay valid
//
// One thread at a time.

#include <cstddef>
#include <memory>
#include <vector>

template <class T, int kBits>
class ChunkedVector {
 public:
  static constexpr std::size_t kChunk = std::size_t{1} << kBits;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return chunks_[i >> kBits][i & (kChunk - 1)]; }
  const T& operator[](std::size_t i) const { return chunks_[i >> kBits][i & (kChunk - 1)]; }

  // The next element, as T() made it.
  T& emplace_back() {
    if ((size_ >> kBits) == chunks_.size()) chunks_.emplace_back(new T[kChunk]());
    return (*this)[size_++];
  }

  // Destroys every element and gives back every chunk.
  void clear() {
    chunks_.clear();
    size_ = 0;
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};
