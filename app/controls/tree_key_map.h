#pragma once

// The owner-drawn tree's map from an owner's key (as a rule the address of
// the thing an item shows) to its item, with the operations of
// std::unordered_map that the owners use, kept in one open-addressed table:
// no allocation per key.
//
//   TreeKeyMap keys;
//   keys.try_emplace(reinterpret_cast<std::intptr_t>(node), item);
//   auto found = keys.find(reinterpret_cast<std::intptr_t>(node));
//   if (found != keys.end()) Show(found->second);
//
// Costs: find, try_emplace and erase take constant time on average; the
// table doubles when three places in four are taken. Memory: 17 bytes
// per place, 1.3 to 2.7 places per key. Unlike std::unordered_map, inserting or erasing may
// move the other entries: an iterator or reference is good only until the
// next change. No iteration over all entries.
//
// One thread at a time (the tree's: the user-interface thread).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/controls/tree_item_store.h"

class TreeKeyMap {
 public:
  using key_type = std::intptr_t;
  using mapped_type = HTREEITEM;
  // An entry: first the key, second its item.
  struct value_type {
    std::intptr_t first;
    HTREEITEM second;
  };
  // An entry, or end() (null).
  using iterator = value_type*;
  using const_iterator = const value_type*;

  iterator end() { return nullptr; }
  const_iterator end() const { return nullptr; }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  iterator find(std::intptr_t key) { return Find(key); }
  const_iterator find(std::intptr_t key) const { return Find(key); }
  std::size_t count(std::intptr_t key) const { return Find(key) != nullptr ? 1 : 0; }
  // Throws std::out_of_range for a key without entry.
  HTREEITEM& at(std::intptr_t key);
  HTREEITEM at(std::intptr_t key) const;
  HTREEITEM& operator[](std::intptr_t key) { return try_emplace(key).first->second; }

  // The key's entry, made with item when it has none (true), else as it was
  // (false).
  std::pair<iterator, bool> try_emplace(std::intptr_t key, HTREEITEM item = nullptr);
  std::size_t erase(std::intptr_t key);
  // Removes every entry, keeping the table's room (the owners refill
  // their trees with about as many keys).
  void clear();
  // Makes room for count keys without growing again.
  void reserve(std::size_t count);

 private:
  std::size_t Home(std::intptr_t key) const;
  value_type* Find(std::intptr_t key) const;
  void Grow(std::size_t places);

  // Places (a power of two, or none), and which of them hold an entry
  // (the entries of the others are left unset).
  std::unique_ptr<value_type[]> entries_;
  std::vector<unsigned char> used_;
  std::size_t size_ = 0;
  int shift_ = 64;  // 64 - log2(places)
};
