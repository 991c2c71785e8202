#include "halcyne/html/html_node.h"

#include <algorithm>
#include <atomic>

#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_utils.h"
#include "halcyne/html/meta_tree.h"
#include "halcyne/html/tree_set.h"

namespace html {

const tools::module_wstring* HtmlNode::attribute(const tools::module_wstring& name) const {
  for (const auto& attribute : attributes_)
    if (attribute.name == name) return &attribute.value;
  return nullptr;
}

const tools::module_wstring* HtmlNode::attribute(const char16_t* name) const {
  std::size_t length = 0;
  while (name[length]) ++length;
  for (const auto& attribute : attributes_)
    if (attribute.name.size() == length && std::equal(attribute.name.begin(), attribute.name.end(), name))
      return &attribute.value;
  return nullptr;
}

DocumentMode HtmlNode::document_mode() const {
  return tree_ != nullptr ? tree_->mode : DocumentMode::no_quirks;
}

MetaTree HtmlNode::meta_tree() const {
  if (tree_ == nullptr || tree_->set == nullptr) return MetaTree();
  return MetaTree(tree_->set->shared_from_this(), tree_);
}

const HtmlNode* HtmlNode::counterpart(const ConditionTarget& target) const {
  if (tree_ == nullptr || tree_->set == nullptr) return nullptr;
  const detail::Tree* other = tree_->set->tree_for(target);
  if (other == nullptr) return nullptr;
  if (other == tree_) return this;
  if (source_offset_ >= 0) {
    if (const HtmlNode* found = other->find_source(source_offset_, kind_)) return found;
  }
  // No node of the other tree comes from this node's markup. Content that
  // only one of the targets sees has no counterpart; but a node the parser
  // made up, and the document's html, head and body elements (of which
  // either tree has one, possibly each from a different conditional block),
  // match the node at the same route with the same kind and name.
  bool singleton = kind_ == node_kind::element && (name_ == u"html" || name_ == u"head" || name_ == u"body");
  if (source_offset_ >= 0 && !singleton) return nullptr;
  const HtmlNode* node = utils::get_node_from_path(other->root(), utils::get_text_route(this, false), false);
  if (node == nullptr || node->kind() != kind_ || node->name() != name_) return nullptr;
  return node;
}

namespace {

std::atomic<std::size_t> g_live_tree_sets{0};

}  // namespace

detail::LiveTreeSet::LiveTreeSet() {
  ++g_live_tree_sets;
}

detail::LiveTreeSet::LiveTreeSet(const LiveTreeSet&) {
  ++g_live_tree_sets;
}

detail::LiveTreeSet::~LiveTreeSet() {
  --g_live_tree_sets;
}

std::size_t MetaTree::live_pages() {
  return g_live_tree_sets.load();
}

MetaTree::MetaTree(std::shared_ptr<const detail::TreeSet> set, const detail::Tree* tree)
    : set_(tree != nullptr ? std::move(set) : nullptr), tree_(set_ ? tree : nullptr) {}

void MetaTree::clear() {
  set_.reset();
  tree_ = nullptr;
}

const HtmlNode* MetaTree::root() const {
  return tree_ != nullptr ? tree_->root() : nullptr;
}

}  // namespace html
