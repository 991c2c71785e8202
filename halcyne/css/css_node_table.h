#pragma once

// Internal: something per node of one tree set, found by the node's
// identity. The identities of a tree set's nodes run from its universal
// tree's document node on, so they index a table directly; the table is
// made of pages of 1024 slots that come into being when first used, so a
// few nodes cost a few pages and every node of a large page one slot each.
// Nodes that fall outside (another tree set) go to a map.
//
//   css::detail::NodeTable<int> table;
//   table.put(node) = 5;
//   if (int* found = table.find(node)) ...
//
// Not shared between threads.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "halcyne/html/html_node.h"

namespace css {
namespace detail {

template <class T>
class NodeTable {
 public:
  T* find(const html::HtmlNode* node) {
    std::uint32_t index = 0;
    if (dense_index(node, index)) {
      std::size_t page = index >> kShift;
      if (page >= pages_.size() || !pages_[page]) return nullptr;
      Page& p = *pages_[page];
      return p.ready[index & kMask] ? &p.slots[index & kMask] : nullptr;
    }
    auto it = sparse_.find(node);
    return it == sparse_.end() ? nullptr : &it->second;
  }

  // The slot of a node, made empty (default) when it had none.
  T& put(const html::HtmlNode* node) {
    bool fresh = false;
    return slot(node, fresh);
  }

  // The slot of a node; fresh tells whether it was made now.
  T& slot(const html::HtmlNode* node, bool& fresh) {
    std::uint32_t index = 0;
    if (dense_index(node, index)) {
      std::size_t page = index >> kShift;
      if (page >= pages_.size()) pages_.resize(page + 1);
      if (!pages_[page]) pages_[page].reset(new Page());
      Page& p = *pages_[page];
      fresh = !p.ready[index & kMask];
      if (fresh) {
        p.ready[index & kMask] = 1;
        p.slots[index & kMask] = T();
      }
      return p.slots[index & kMask];
    }
    auto it = sparse_.find(node);
    fresh = it == sparse_.end();
    if (fresh) it = sparse_.emplace(node, T()).first;
    return it->second;
  }

  // Forgets every slot; the pages stay for the next round.
  void clear() {
    for (auto& page : pages_)
      if (page) std::fill(page->ready, page->ready + kPage, std::uint8_t(0));
    sparse_.clear();
  }

  // Forgets the tree set too (the next node sets the base again).
  void reset() {
    pages_.clear();
    sparse_.clear();
    has_base_ = false;
  }

 private:
  static constexpr unsigned kShift = 10;
  static constexpr std::uint32_t kPage = 1u << kShift;
  static constexpr std::uint32_t kMask = kPage - 1;
  struct Page {
    T slots[kPage];
    std::uint8_t ready[kPage] = {};
  };

  bool dense_index(const html::HtmlNode* node, std::uint32_t& index) {
    if (!has_base_) {
      const html::HtmlNode* root = node;
      while (root->parent()) root = root->parent();
      base_ = root->identity();
      has_base_ = true;
    }
    index = node->identity() - base_;
    return index < (1u << 24);
  }

  bool has_base_ = false;
  std::uint32_t base_ = 0;
  std::vector<std::unique_ptr<Page>> pages_;
  std::unordered_map<const html::HtmlNode*, T> sparse_;
};

}  // namespace detail
}  // namespace css
