#pragma once

// One node of a published element tree. Trees are immutable once published
// and shared between threads; a node lives as long as its tree (hold an
// html::MetaTree to keep it alive, or rely on the document for a while, see
// halcyne::HalcyneBrowser::get_html_tree).
//
// Node kinds (kind()):
//   1 element: name is the tag name (lower case for HTML; SVG and MathML
//     names in their own case), attributes in source order, children.
//   2 text: text is the character data. The only kind whose is_text() holds.
//     Text of white space only is left out, except inside pre, textarea and
//     listing.
//   3 comment: text is the comment's content without "<!--" and "-->". For a
//     target without conditional-comment support this includes the
//     downlevel-hidden blocks "[if ...]>...<![endif]".
//   4 conditional content this target does not see: a conditional block whose
//     condition is false for a target that expands conditional comments.
//     name is "![if <condition>]", text the hidden markup where the page had
//     it inside the comment, no children.
//   5 multi-line text: the text of a script or style element (shown as
//     numbered source lines, never inline).
//   6 document type: name is the declaration without "<" and ">", such as
//     "!DOCTYPE html".
//   7 conditional-comment marker: name is "![if <condition>]" for an opening
//     marker and "![endif]" for a closing one, so "<" name ">" reads as the
//     page's marker.
//   8 document: the root; name "#document".
//   9 processing instruction: name is "?" and its target (such as "?xml"),
//     attributes its pseudo-attributes, text the rest as written.

#include <cstdint>

#include "halcyne/halcyne_export.h"
#include "halcyne/html/meta_tree.h"
#include "tools/module_string.h"

namespace html {

class ConditionTarget;
class HtmlNode;

namespace detail {
struct Tree;
class TreeBuilder;
class TreeBuilderImpl;
}  // namespace detail

// The namespace of an element (element_namespace()).
namespace element_namespace {
enum E : std::uint8_t { html = 0, svg = 1, mathml = 2 };
}

// How the HTML parser read the page: its document type decides the mode,
// which the style side needs (class and id selectors ignore letter case in
// quirks mode).
enum class DocumentMode : std::uint8_t { no_quirks = 0, quirks = 1, limited_quirks = 2 };

namespace node_kind {
enum E : int {
  element = 1,
  text = 2,
  comment = 3,
  hidden_conditional = 4,
  multiline_text = 5,
  doctype = 6,
  conditional_marker = 7,
  document = 8,
  processing_instruction = 9
};
}

struct HtmlAttribute {
  tools::module_wstring name;
  tools::module_wstring value;
};
using HtmlAttributes = tools::module_vector<HtmlAttribute>;
using HtmlNodes = tools::module_vector<const HtmlNode*>;

class HALCYNE_API HtmlNode {
 public:
  HtmlNode(const HtmlNode&) = delete;
  HtmlNode& operator=(const HtmlNode&) = delete;
  HtmlNode(HtmlNode&&) = default;

  int kind() const { return kind_; }
  // True for text nodes (kind 2) only.
  bool is_text() const { return kind_ == node_kind::text; }
  const tools::module_wstring& name() const { return name_; }
  const tools::module_wstring& text() const { return text_; }
  const HtmlNodes& children() const { return children_; }
  const HtmlAttributes& attributes() const { return attributes_; }
  // The value of the first attribute of that name (compared exactly), or null.
  const tools::module_wstring* attribute(const tools::module_wstring& name) const;
  // The same for a name given as a null-terminated text (no copy made).
  const tools::module_wstring* attribute(const char16_t* name) const;

  // Null for the document.
  const HtmlNode* parent() const { return parent_; }
  // Position among the parent's children.
  std::uint32_t index() const { return index_; }
  // Position among the parent's element children; -1 for other kinds.
  std::int32_t element_index() const { return element_index_; }
  // Offset of the node's markup in the page's text (UTF-8 bytes of the
  // decoded page); -1 for nodes the parser made up.
  std::int64_t source_offset() const { return source_offset_; }

  // The namespace of an element (html for every other kind).
  element_namespace::E element_namespace() const { return namespace_; }
  // True when the page had white space directly inside this element that
  // the tree leaves out (see the text kind above): the element is then not
  // empty for the page, although it has no text child here.
  bool had_white_space() const { return had_white_space_; }
  // The mode in which the parser read the page this node's tree was built
  // from.
  DocumentMode document_mode() const;

  // Unique among the nodes of the process's trees until 2^32 nodes were
  // built, and increasing in document order within one tree.
  std::uint32_t identity() const { return identity_; }

  // A handle that keeps this node's tree (and the trees of the same page for
  // the other targets) alive.
  MetaTree meta_tree() const;

  // The node that stands for this one in the tree of the same page that
  // target sees, or null when that target's tree has none (its content is
  // hidden from the target) or the page has no tree for the target. Nodes
  // are matched by the place of their markup in the page, nodes the parser
  // made up by their route.
  const HtmlNode* counterpart(const ConditionTarget& target) const;

 private:
  friend class detail::TreeBuilder;
  friend class detail::TreeBuilderImpl;
  friend struct detail::Tree;
  HtmlNode() = default;

  const detail::Tree* tree_ = nullptr;
  const HtmlNode* parent_ = nullptr;
  int kind_ = 0;
  element_namespace::E namespace_ = element_namespace::html;
  bool had_white_space_ = false;
  std::uint32_t index_ = 0;
  std::int32_t element_index_ = -1;
  std::uint32_t identity_ = 0;
  std::int64_t source_offset_ = -1;
  tools::module_wstring name_;
  tools::module_wstring text_;
  HtmlAttributes attributes_;
  HtmlNodes children_;
};

}  // namespace html
