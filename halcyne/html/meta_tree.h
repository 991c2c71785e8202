#pragma once

// A copyable handle that keeps one published element tree alive, together
// with the trees of the same page for the other condition targets.
//
//   html::MetaTree keep = node->meta_tree();   // node stays valid while keep lives
//   ...
//   keep.clear();
//
// Handles are compared by the tree they hold. Copies may be used and released
// on any thread.

#include <cstddef>
#include <memory>

#include "halcyne/halcyne_export.h"

namespace html {

class HtmlNode;

namespace detail {
struct Tree;
struct TreeSet;
}  // namespace detail

class HALCYNE_API MetaTree {
 public:
  MetaTree() = default;
  MetaTree(std::shared_ptr<const detail::TreeSet> set, const detail::Tree* tree);

  bool valid() const { return tree_ != nullptr; }
  bool operator==(const MetaTree& other) const { return tree_ == other.tree_; }
  bool operator!=(const MetaTree& other) const { return tree_ != other.tree_; }
  // True when both handles hold trees of one load of a page (the trees of
  // its condition targets).
  bool same_page(const MetaTree& other) const { return set_ != nullptr && set_ == other.set_; }
  // Releases the tree; the handle becomes not valid.
  void clear();

  // The document node of the tree, or null when not valid.
  const HtmlNode* root() const;

  // How many pages' trees (those of one load each) are alive in the
  // process: the documents' current ones, those replaced within the last
  // second, and those that handles or a document's style sheets hold.
  static std::size_t live_pages();

 private:
  std::shared_ptr<const detail::TreeSet> set_;
  const detail::Tree* tree_ = nullptr;
};

}  // namespace html
