#pragma once

// Short arrays of plain values (an item's label bytes, its colour runs)
// kept end to end in blocks and named by place and length, instead of one
// heap block each: a tree of tens of thousands of items stores its labels
// without an allocation per item, and keeps the room for the next build of
// the same size.
//
//   SpanPool<char> texts;
//   SpanPool<char>::Span label = texts.Add("<body>", 6);
//   std::string_view shown(texts.Data(label), texts.Size(label));
//   texts.Release(label);                      // its room is waste now
//   if (texts.WantsCompacting()) texts.Compact([&](auto keep) {
//     for (Span& live : liveSpans) keep(live);  // each moves, waste is gone
//   });
//
// Blocks hold 64 KiB (a longer array gets a block of its own) and never
// move: the values of a span stay where they are until the pool is cleared
// or compacted. A span that no longer lies in the pool (one kept past a
// Clear) reads as empty or as other values of the pool, never outside it.
// One thread at a time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

template <class T>
class SpanPool {
  static_assert(std::is_trivially_copyable_v<T>, "a pool keeps plain values");

 public:
  struct Span {
    std::uint32_t at = 0;  // block << 16 | place in the block
    std::uint32_t count = 0;
  };

  SpanPool() = default;
  SpanPool(const SpanPool&) = delete;
  SpanPool& operator=(const SpanPool&) = delete;

  // The values copied in. Empty when count is 0 or the pool holds 65,536
  // blocks already.
  Span Add(const T* values, std::size_t count) {
    if (current_ < blocks_.size() && count != 0) {
      Block& block = blocks_[current_];
      if (block.room - block.used >= count) return Place(current_, values, count);
    }
    return AddElsewhere(values, count);
  }

  // Null for an empty span or one outside the pool.
  const T* Data(Span span) const {
    const Block* block = BlockOf(span);
    return block != nullptr ? block->values.get() + (span.at & 0xFFFF) : nullptr;
  }
  std::size_t Size(Span span) const { return BlockOf(span) != nullptr ? span.count : 0; }

  // Whether the pointer points into the pool's values.
  bool Holds(const T* values) const {
    const std::less<const T*> before;
    for (const Block& block : blocks_) {
      if (!before(values, block.values.get()) && before(values, block.values.get() + block.used)) return true;
    }
    return false;
  }

  // The span's values are no longer needed; their room counts as waste.
  void Release(Span span) {
    if (BlockOf(span) != nullptr) wasted_ += span.count;
  }

  // Forgets every span, keeping the shared blocks' room.
  void Clear() {
    blocks_.erase(
        std::remove_if(blocks_.begin(), blocks_.end(), [](const Block& block) { return block.own; }),
        blocks_.end());
    for (Block& block : blocks_) block.used = 0;
    current_ = 0;
    size_ = 0;
    wasted_ = 0;
  }

  // Values added since the last Clear or Compact (released ones too).
  std::size_t size() const { return size_; }
  std::size_t wasted() const { return wasted_; }

  // When released values are both many and over half the pool.
  bool WantsCompacting() const { return wasted_ >= kCompactFrom && 2 * wasted_ > size_; }

  // Moves the live spans together: forEachLive(keep) calls keep(span) for
  // every span still in use, which rewrites it in place. Every other span
  // is void afterwards.
  template <class ForEachLive>
  void Compact(ForEachLive&& forEachLive) {
    SpanPool kept;
    forEachLive([&](Span& span) { span = kept.Add(Data(span), Size(span)); });
    blocks_.swap(kept.blocks_);
    current_ = kept.current_;
    size_ = kept.size_;
    wasted_ = kept.wasted_;
  }

 private:
  // 64 KiB of values, no more than a span's 16-bit place can reach.
  static constexpr std::size_t kBlockValues =
      std::min<std::size_t>(std::max<std::size_t>(64 * 1024 / sizeof(T), 1), 0xFFFF);
  static constexpr std::size_t kMaxBlocks = 0x10000;
  static constexpr std::size_t kMaxCount = 0xFFFFFFFFu;
  static constexpr std::size_t kCompactFrom = 4096;

  // Storage only: values are copied in as bytes.
  struct Free {
    void operator()(T* values) const { ::operator delete(values); }
  };
  using Values = std::unique_ptr<T, Free>;
  static Values Allocate(std::size_t count) {
    return Values(static_cast<T*>(::operator new(count * sizeof(T))));
  }

  struct Block {
    Values values;
    std::uint32_t room = 0;
    std::uint32_t used = 0;
    bool own = false;  // one long array's alone
  };

  Span Place(std::size_t block, const T* values, std::size_t count) {
    Block& into = blocks_[block];
    const Span span{static_cast<std::uint32_t>(block << 16 | into.used), static_cast<std::uint32_t>(count)};
    std::memcpy(into.values.get() + into.used, values, count * sizeof(T));
    into.used += static_cast<std::uint32_t>(count);
    size_ += count;
    return span;
  }

  // Add's way when the shared block being filled has no room: the next one
  // with room, a new one, or a block of the values' own.
  Span AddElsewhere(const T* values, std::size_t count) {
    if (count == 0 || count > kMaxCount) return {};
    if (count > kBlockValues) {
      if (blocks_.size() >= kMaxBlocks) return {};
      blocks_.push_back({Allocate(count), static_cast<std::uint32_t>(count), 0, true});
      return Place(blocks_.size() - 1, values, count);
    }
    while (current_ < blocks_.size()) {
      Block& shared = blocks_[current_];
      if (!shared.own) {
        if (shared.room - shared.used >= count) break;
        // The block's tail stays unused.
        wasted_ += shared.room - shared.used;
        size_ += shared.room - shared.used;
        shared.used = shared.room;
      }
      ++current_;
    }
    if (current_ == blocks_.size()) {
      if (blocks_.size() >= kMaxBlocks) return {};
      blocks_.push_back({Allocate(kBlockValues), kBlockValues, 0, false});
    }
    return Place(current_, values, count);
  }

  const Block* BlockOf(Span span) const {
    const std::size_t block = span.at >> 16;
    if (span.count == 0 || block >= blocks_.size()) return nullptr;
    const Block& holder = blocks_[block];
    return (span.at & 0xFFFF) + static_cast<std::size_t>(span.count) <= holder.used ? &holder : nullptr;
  }

  std::vector<Block> blocks_;
  std::size_t current_ = 0;  // the shared block being filled
  std::size_t size_ = 0;
  std::size_t wasted_ = 0;
};
