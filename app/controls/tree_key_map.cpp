#include "app/controls/tree_key_map.h"

#include <algorithm>

#include <stdexcept>

namespace {

constexpr std::size_t kFirstPlaces = 16;

}  // namespace

std::size_t TreeKeyMap::Home(std::intptr_t key) const {
  // Keys are addresses: their low bits are mostly zero, their high bits
  // mostly equal. The product's top bits mix all of them.
  return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> shift_);
}

TreeKeyMap::value_type* TreeKeyMap::Find(std::intptr_t key) const {
  if (size_ == 0) return nullptr;
  const std::size_t mask = used_.size() - 1;
  for (std::size_t at = Home(key);; at = (at + 1) & mask) {
    if (!used_[at]) return nullptr;
    if (entries_[at].first == key) return &entries_[at];
  }
}

HTREEITEM& TreeKeyMap::at(std::intptr_t key) {
  value_type* entry = Find(key);
  if (entry == nullptr) throw std::out_of_range("TreeKeyMap::at");
  return entry->second;
}

HTREEITEM TreeKeyMap::at(std::intptr_t key) const {
  const value_type* entry = Find(key);
  if (entry == nullptr) throw std::out_of_range("TreeKeyMap::at");
  return entry->second;
}

std::pair<TreeKeyMap::iterator, bool> TreeKeyMap::try_emplace(std::intptr_t key, HTREEITEM item) {
  // At most three places in four hold an entry: probes stay short (the
  // keys' hash spreads them evenly) and the table small.
  if ((size_ + 1) * 4 > used_.size() * 3) Grow(used_.empty() ? kFirstPlaces : used_.size() * 2);
  const std::size_t mask = used_.size() - 1;
  std::size_t at = Home(key);
  for (; used_[at]; at = (at + 1) & mask) {
    if (entries_[at].first == key) return {&entries_[at], false};
  }
  used_[at] = 1;
  entries_[at] = {key, item};
  ++size_;
  return {&entries_[at], true};
}

std::size_t TreeKeyMap::erase(std::intptr_t key) {
  value_type* entry = Find(key);
  if (entry == nullptr) return 0;
  // Linear probing without markers: the entries after the hole that would
  // no longer be reached from their home move back into it.
  const std::size_t mask = used_.size() - 1;
  std::size_t hole = static_cast<std::size_t>(entry - entries_.get());
  for (std::size_t at = (hole + 1) & mask; used_[at]; at = (at + 1) & mask) {
    const std::size_t home = Home(entries_[at].first);
    // Whether home lies cyclically in (hole, at]: then the entry stays.
    const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
    if (stays) continue;
    entries_[hole] = entries_[at];
    hole = at;
  }
  used_[hole] = 0;
  --size_;
  return 1;
}

void TreeKeyMap::clear() {
  std::fill(used_.begin(), used_.end(), 0);
  size_ = 0;
}

void TreeKeyMap::reserve(std::size_t count) {
  std::size_t places = kFirstPlaces;
  while (places * 3 < count * 4) places *= 2;
  if (places > used_.size()) Grow(places);
}

void TreeKeyMap::Grow(std::size_t places) {
  std::unique_ptr<value_type[]> entries(new value_type[places]);
  std::vector<unsigned char> used(places, 0);
  entries.swap(entries_);
  used.swap(used_);
  int bits = 0;
  while ((std::size_t{1} << bits) < places) ++bits;
  shift_ = 64 - bits;
  const std::size_t mask = places - 1;
  for (std::size_t i = 0; i < used.size(); ++i) {
    if (!used[i]) continue;
    std::size_t at = Home(entries[i].first);
    while (used_[at]) at = (at + 1) & mask;
    used_[at] = 1;
    entries_[at] = entries[i];
  }
}
