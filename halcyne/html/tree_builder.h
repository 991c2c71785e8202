#pragma once

// Internal: builds one element tree from a page's UTF-8 text with the HTML5
// parser.

#include <string>
#include <vector>

#include "halcyne/html/conditional_comments.h"
#include "halcyne/html/tree_set.h"

namespace html {
namespace detail {

class TreeBuilder {
 public:
  // Fills tree (which must be empty) from text. expanded: the tree is for a
  // target that expands conditional comments (a remaining downlevel-hidden
  // block is hidden content, kind 4). map gives the original offsets of an
  // expanded text (null: text is the original). blocks, when given, receives
  // the conditional blocks of the text, sorted by start.
  static void build(const std::string& text, bool expanded, const OffsetMap* map, Tree& tree,
                    std::vector<ConditionalBlock>* blocks);

  // Gives the nodes of tree identities from base on, in document order.
  // Returns the number of nodes.
  static std::uint32_t assign_identities(Tree& tree, std::uint32_t base);
};

// UTF-16 form of UTF-8 text known to be well formed (as the parser hands it
// out); a broken sequence becomes U+FFFD.
void append_utf8(tools::module_wstring& out, const char* text, std::size_t length);

}  // namespace detail
}  // namespace html
