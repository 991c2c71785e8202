#pragma once

// Internal: the element trees built from one load of a page, one per
// distinct way the registered targets evaluate its conditional comments.
// Immutable after publication; shared by the document, MetaTree handles and
// readers on any thread.

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "halcyne/halcyne_export.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_node.h"

namespace html {
namespace detail {

struct TreeSet;

struct Tree {
  const TreeSet* set = nullptr;
  std::deque<HtmlNode> nodes;  // nodes.front() is the document
  // Nodes with markup in the page, by (offset in the original page, kind),
  // sorted by key (the first node of a key wins).
  std::vector<std::pair<std::uint64_t, const HtmlNode*>> by_source;
  // Whether the tree was built with conditional comments expanded.
  bool expanded = false;
  // The parser's document mode for this tree's text.
  DocumentMode mode = DocumentMode::no_quirks;

  const HtmlNode* root() const { return nodes.empty() ? nullptr : &nodes.front(); }
  static std::uint64_t source_key(std::int64_t offset, int kind) {
    return (static_cast<std::uint64_t>(offset) << 4) | static_cast<std::uint64_t>(kind & 0xF);
  }
  HtmlNode& add_node() { return nodes.emplace_back(HtmlNode()); }

  void finish_index() {
    std::stable_sort(by_source.begin(), by_source.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  const HtmlNode* find_source(std::int64_t offset, int kind) const {
    std::uint64_t key = source_key(offset, kind);
    auto it = std::lower_bound(by_source.begin(), by_source.end(), key,
                               [](const auto& entry, std::uint64_t k) { return entry.first < k; });
    return it != by_source.end() && it->first == key ? it->second : nullptr;
  }
};

// Counts the tree sets alive in the process (MetaTree::live_pages).
struct HALCYNE_API LiveTreeSet {
  LiveTreeSet();
  LiveTreeSet(const LiveTreeSet&);
  LiveTreeSet& operator=(const LiveTreeSet&) = default;
  ~LiveTreeSet();
};

struct TreeSet : std::enable_shared_from_this<TreeSet> {
  LiveTreeSet live;
  // The page the trees were built from: its address after redirects, the
  // charset its bytes were read in, and its text (UTF-8; node source offsets
  // count bytes of it).
  std::string address;
  std::string charset;
  std::string source;
  std::vector<std::unique_ptr<Tree>> trees;  // trees.front(): the universal tree
  // Which tree each registered target of the load sees (the handles keep
  // the targets' identities alive).
  std::vector<std::pair<ConditionTarget, const Tree*>> by_target;

  // The universal target's tree for the universal target; null for a target
  // the load did not know, or an invalid one.
  const Tree* tree_for(const ConditionTarget& target) const {
    if (target.is_universal()) return trees.empty() ? nullptr : trees.front().get();
    if (!target.is_valid()) return nullptr;
    for (const auto& entry : by_target)
      if (entry.first == target) return entry.second;
    return nullptr;
  }
};

}  // namespace detail
}  // namespace html
