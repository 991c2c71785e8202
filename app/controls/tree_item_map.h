#pragma once

// A map from the items of a TreeItemStore to values (the owner-drawn
// tree's drawing records), with the operations of std::unordered_map that
// its owners use and without a node allocation or a hash per entry: an
// entry is found through its handle's slot number.
//
//   TreeItemMap<Record> records;
//   records[item].color = 0x0000FF;             // made from the defaults
//   auto found = records.find(item);
//   if (found != records.end()) Draw(found->second);
//   records.erase(item);                        // when the item goes
//
// Keys are any handle values, live items or not: a handle whose slot's
// place is free takes it; any other (a deleted item's handle whose slot
// holds a newer item's entry, the root stand-ins) goes to a small hash map
// beside it. So the map answers exactly as a hash map keyed by handle.
//
// Costs: find, try_emplace and erase take constant time; try_emplace
// allocates only when the entries fill their storage, 256 more at a time.
// An entry never moves: references and iterators stay valid until their
// own entry is erased or the map cleared. Memory: 4 bytes per slot number
// up to the highest one used, and one value with its handle and a flag per
// entry (an erased entry's place is kept for reuse until clear()). No
// iteration over all entries.
//
// One thread at a time (the tree's: the user-interface thread).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/controls/chunked_vector.h"
#include "app/controls/tree_item_store.h"

template <class T>
class TreeItemMap {
 public:
  using key_type = HTREEITEM;
  using mapped_type = T;
  using value_type = std::pair<const HTREEITEM, T>;
  // An entry, or end() (null).
  using iterator = value_type*;
  using const_iterator = const value_type*;

  TreeItemMap() = default;
  TreeItemMap(const TreeItemMap&) = delete;
  TreeItemMap& operator=(const TreeItemMap&) = delete;

  iterator end() { return nullptr; }
  const_iterator end() const { return nullptr; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  iterator find(HTREEITEM key) { return Find(key); }
  const_iterator find(HTREEITEM key) const { return Find(key); }
  std::size_t count(HTREEITEM key) const { return Find(key) != nullptr ? 1 : 0; }
  T& at(HTREEITEM key) { return Existing(key); }
  const T& at(HTREEITEM key) const { return Existing(key); }
  T& operator[](HTREEITEM key) { return try_emplace(key).first->second; }

  // The key's entry, made from args when it has none (true) or as it was
  // (false, args unused).
  template <class... Args>
  std::pair<iterator, bool> try_emplace(HTREEITEM key, Args&&... args) {
    const std::size_t slot = SlotNumber(key);
    if (slot < bySlot_.size() && bySlot_[slot] != 0) {
      value_type* entry = Entry(bySlot_[slot] - 1);
      if (entry->first == key) return {entry, false};
    }
    if (!others_.empty()) {
      auto found = others_.find(key);
      if (found != others_.end()) return {Entry(found->second), false};
    }
    const std::uint32_t index = Place();
    value_type* entry = &entries_[index].emplace(std::piecewise_construct, std::forward_as_tuple(key),
                                                 std::forward_as_tuple(std::forward<Args>(args)...));
    ++size_;
    if (slot < kMaxSlots) {
      if (slot >= bySlot_.size()) bySlot_.resize(std::max(slot + 1, bySlot_.size() * 2), 0);
      if (bySlot_[slot] == 0) {
        bySlot_[slot] = index + 1;
        return {entry, true};
      }
    }
    others_.emplace(key, index);
    return {entry, true};
  }

  std::size_t erase(HTREEITEM key) {
    const std::size_t slot = SlotNumber(key);
    if (slot < bySlot_.size() && bySlot_[slot] != 0 && Entry(bySlot_[slot] - 1)->first == key) {
      Release(bySlot_[slot] - 1);
      bySlot_[slot] = 0;
      return 1;
    }
    auto found = others_.find(key);
    if (found == others_.end()) return 0;
    Release(found->second);
    others_.erase(found);
    return 1;
  }

  // Removes every entry and gives back all storage.
  void clear() {
    std::vector<std::uint32_t>().swap(bySlot_);
    others_.clear();
    std::vector<std::uint32_t>().swap(free_);
    entries_.clear();
    size_ = 0;
  }

 private:
  // Slot numbers from here on (or handles that are no slot's) go to others_.
  static constexpr std::size_t kMaxSlots = std::size_t{1} << 28;

  static std::size_t SlotNumber(HTREEITEM key) { return TreeItemStore::SlotNumberOf(key); }

  value_type* Entry(std::uint32_t index) const {
    return &*const_cast<std::optional<value_type>&>(entries_[index]);
  }

  // The index of a free place for a new entry.
  std::uint32_t Place() {
    if (!free_.empty()) {
      const std::uint32_t index = free_.back();
      free_.pop_back();
      return index;
    }
    entries_.emplace_back();
    return static_cast<std::uint32_t>(entries_.size() - 1);
  }

  void Release(std::uint32_t index) {
    entries_[index].reset();
    free_.push_back(index);
    --size_;
  }

  value_type* Find(HTREEITEM key) const {
    const std::size_t slot = SlotNumber(key);
    if (slot < bySlot_.size() && bySlot_[slot] != 0) {
      value_type* entry = Entry(bySlot_[slot] - 1);
      if (entry->first == key) return entry;
    }
    if (others_.empty()) return nullptr;
    auto found = others_.find(key);
    return found == others_.end() ? nullptr : Entry(found->second);
  }

  T& Existing(HTREEITEM key) const {
    value_type* entry = Find(key);
    if (entry == nullptr) throw std::out_of_range("TreeItemMap::at");
    return entry->second;
  }

  // Per slot number: 1 + the index of the entry keyed by the handle that
  // holds the slot's place, 0 for none.
  std::vector<std::uint32_t> bySlot_;
  // The other keys' entries.
  std::unordered_map<HTREEITEM, std::uint32_t> others_;
  // The entries (chunks of 256, so none ever moves); an erased one is empty.
  ChunkedVector<std::optional<value_type>, 8> entries_;
  std::vector<std::uint32_t> free_;  // indices of erased entries, for reuse
  std::size_t size_ = 0;
};
