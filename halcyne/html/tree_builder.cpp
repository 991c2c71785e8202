/*
 * Parses page text with Gumbo and copies the result into a Tree of HtmlNode objects, so nothing in
 * the finished tree points into the parser's memory. The run method walks the parser's tree and
 * passes each node to convert, which attaches the new node to its parent and indexes it by source
 * offset. The doctype is placed after the walk, then the index is sorted, and last the conditional
 * comment markers met on the way are paired into blocks. A separate pass numbers the nodes once
 * the tree is complete.
 */
#include "halcyne/html/tree_builder.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace html {
namespace detail {

// Works on one lead byte at a time. A byte that does not begin a whole, well-formed sequence
// yields one U+FFFD and only that byte is skipped, so C3 41 becomes U+FFFD followed by "A".
void append_utf8(tools::module_wstring& out, const char* text, std::size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + length;
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      ++p;
      continue;
    }
    // Number of continuation bytes the lead byte announces; -1 marks a byte from 80 to BF, which
    // cannot begin a sequence.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    // The length test comes before any p[i] is read, so a sequence cut off by the end of the text
    // is not read past it.
    if (extra < 0 || end - p <= extra) {
      out.push_back(u'\xFFFD');
      ++p;
      continue;
    }
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. E2 82 AC
    // gives 2, then 82 hex, then U+20AC.
    std::uint32_t code = c & (0x3F >> extra);
    bool ok = true;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) ok = false;
      code = (code << 6) | (p[i] & 0x3F);
    }
    if (!ok || code > 0x10FFFF) {
      out.push_back(u'\xFFFD');
      ++p;
      continue;
    }
    p += extra + 1;
    // Code points above U+FFFF need a surrogate pair: U+1F600 leaves F600 after the subtraction,
    // which splits into D83D and DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
}

namespace {

tools::module_wstring utf16(const char* text, std::size_t length) {
  tools::module_wstring out;
  // One unit per input byte is enough: no sequence yields more UTF-16 units than it has bytes, so
  // the string does not grow again.
  out.reserve(length);
  append_utf8(out, text, length);
  return out;
}
tools::module_wstring utf16(const std::string& text) {
  return utf16(text.data(), text.size());
}

// The parser's own allocations for one parse come from blocks that are
// released together when the tree is built: the parser frees nothing one by
// one, which halves the cost of a parse. Each thread keeps its blocks (up to
// kKeptBlocks of them) for its next parse.
class ParseArena {
 public:
  static constexpr std::size_t kBlockSize = 1u << 20;
  static constexpr std::size_t kKeptBlocks = 64;

  // The parser's allocator callbacks are plain functions, so the arena comes back to them through
  // the userdata pointer.
  static void* allocate(void* arena, size_t size) { return static_cast<ParseArena*>(arena)->take(size); }
  static void release(void*, void*) {}

  // Makes every block free again, keeping the first kKeptBlocks full-size ones.
  void reset() {
    // Blocks larger than kBlockSize are freed here. The survivors are all of one size, which take
    // relies on when it reuses a block without comparing its size with the request.
    std::vector<std::unique_ptr<char[]>> kept;
    for (std::size_t i = 0; i < blocks_.size(); ++i)
      if (sizes_[i] == kBlockSize && kept.size() < kKeptBlocks) kept.push_back(std::move(blocks_[i]));
    blocks_ = std::move(kept);
    sizes_.assign(blocks_.size(), kBlockSize);
    // With left_ at zero, the next non-empty request has to pick a block again, beginning with the
    // first kept one.
    used_ = 0;
    next_ = nullptr;
    left_ = 0;
  }

 private:
  // Bumps a pointer through the current block. When the request does not fit, the rest of that
  // block is abandoned and the next kept block or a new one becomes current.
  void* take(std::size_t size) {
    // Rounds up to a multiple of 16 so that the next piece stays aligned: 20 becomes 32, and 32
    // stays 32.
    size = (size + 15) & ~static_cast<std::size_t>(15);
    if (size > left_) {
      if (size <= kBlockSize && used_ < blocks_.size()) {
        next_ = blocks_[used_].get();
        left_ = sizes_[used_];
      } else {
        // A request above kBlockSize gets a block of exactly its own size, which leaves left_ at
        // zero afterwards.
        std::size_t block = std::max<std::size_t>(size, kBlockSize);
        // Inserted at used_ rather than appended, so kept blocks not yet used move up by one and
        // are still found by later requests. The size list is changed the same way to stay
        // parallel.
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(used_),
                       std::unique_ptr<char[]>(new char[block]));
        sizes_.insert(sizes_.begin() + static_cast<std::ptrdiff_t>(used_), block);
        next_ = blocks_[used_].get();
        left_ = block;
      }
      ++used_;
    }
    void* result = next_;
    next_ += size;
    left_ -= size;
    return result;
  }

  std::vector<std::unique_ptr<char[]>> blocks_;
  std::vector<std::size_t> sizes_;
  // Blocks below this index hold data of the current parse; those from it on are free.
  std::size_t used_ = 0;  // blocks handed out from, in order
  char* next_ = nullptr;
  std::size_t left_ = 0;
};

// Returns the thread's arena to its blocks when a parse is done with it.
struct ArenaLease {
  // The reset happens on a normal return and on an exception alike. Parser output must not be read
  // after the lease ends, because the next parse on the thread writes over it.
  ParseArena& arena;
  ~ArenaLease() { arena.reset(); }
};

// The whole name has to match: neither a prefix of the literal nor a longer name that begins with
// it is equal.
bool equals(const tools::module_wstring& name, const char16_t* literal) {
  std::size_t i = 0;
  for (; literal[i] != 0; ++i)
    if (i >= name.size() || name[i] != literal[i]) return false;
  return i == name.size();
}

// Tags the parser knows get their name from its table; others are cut out of the original markup,
// so "<My-Tag a=1>" gives "my-tag". With no original text the name of an unknown tag is empty.
std::string element_name(const GumboElement& element) {
  std::string name;
  if (element.tag != GUMBO_TAG_UNKNOWN) {
    name = gumbo_normalized_tagname(element.tag);
  } else {
    GumboStringPiece piece = element.original_tag;
    if (piece.data != nullptr && piece.length > 0) {
      gumbo_tag_from_original_text(&piece);
      name.assign(piece.data, piece.length);
    }
    // The tokenizer lower-cases tag names in every namespace; SVG's mixed
    // case names are restored below.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Runs last because it replaces the lower-cased form, as in "lineargradient" to
  // "linearGradient". A null result means that the name needs no change.
  if (element.tag_namespace == GUMBO_NAMESPACE_SVG) {
    GumboStringPiece piece{name.data(), name.size()};
    if (const char* fixed = gumbo_normalize_svg_tagname(&piece)) name = fixed;
  }
  return name;
}

// Decides whether a text node of white space alone becomes a node under this parent or is only
// noted on it.
bool keeps_white_space(const HtmlNode* parent) {
  const auto& name = parent->name();
  return parent->kind() == node_kind::element &&
         (equals(name, u"pre") || equals(name, u"textarea") || equals(name, u"listing") ||
          equals(name, u"script") || equals(name, u"style"));
}

// Text directly inside these elements gets the multiline_text kind instead of text.
bool holds_source_text(const HtmlNode* parent) {
  return parent->kind() == node_kind::element &&
         (equals(parent->name(), u"script") || equals(parent->name(), u"style"));
}

// Pseudo-attributes of a processing instruction: name="value" or name='value'.
void parse_processing_instruction(const std::string& body, HtmlNode& node, tools::module_wstring& name,
                                  tools::module_wstring& rest, HtmlAttributes& attributes) {
  (void)node;
  // For the body xml version="1.0" the name becomes "?xml", the rest is version="1.0", and one
  // attribute, version with value 1.0, is added.
  std::size_t i = 0;
  while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i]))) ++i;
  name = utf16("?" + body.substr(0, i));
  std::size_t start = i;
  while (start < body.size() && std::isspace(static_cast<unsigned char>(body[start]))) ++start;
  rest = utf16(body.substr(start));
  i = start;
  while (i < body.size()) {
    while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    std::size_t name_start = i;
    while (i < body.size() && body[i] != '=' && !std::isspace(static_cast<unsigned char>(body[i]))) ++i;
    // The first piece that is not name="value" ends the scan; attributes read before it are kept.
    // White space before the equals sign or an unquoted value counts as such a piece, and so does
    // a value whose quote is not closed.
    if (i == name_start || i >= body.size() || body[i] != '=') break;
    std::string attribute_name = body.substr(name_start, i - name_start);
    ++i;
    if (i >= body.size() || (body[i] != '"' && body[i] != '\'')) break;
    char quote = body[i++];
    std::size_t value_start = i;
    while (i < body.size() && body[i] != quote) ++i;
    if (i >= body.size()) break;
    attributes.push_back(
        HtmlAttribute{utf16(attribute_name), utf16(body.substr(value_start, i - value_start))});
    ++i;
  }
}

}  // namespace

class TreeBuilderImpl {
 public:
  TreeBuilderImpl(const std::string& text, bool expanded, const OffsetMap* map, Tree& tree,
                  std::vector<ConditionalBlock>* blocks)
      : text_(text), expanded_(expanded), map_(map), tree_(tree), blocks_(blocks) {}

  void run() {
    // One arena per thread, so take needs no lock.
    thread_local ParseArena thread_arena;
    ParseArena& arena = thread_arena;
    // Declared before the parse, so the parser's nodes stay readable until this method returns and
    // the arena is also reset if something below throws.
    ArenaLease lease{arena};
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &ParseArena::allocate;
    options.deallocator = &ParseArena::release;
    options.userdata = &arena;
    // Released with the arena, never through the parser.
    GumboOutput* output = gumbo_parse_with_options(&options, text_.data(), text_.size());
    if (output == nullptr) throw std::runtime_error("The HTML parser failed");
    tree_.expanded = expanded_;
    switch (output->document->v.document.doc_type_quirks_mode) {
      case GUMBO_DOCTYPE_QUIRKS:
        tree_.mode = DocumentMode::quirks;
        break;
      case GUMBO_DOCTYPE_LIMITED_QUIRKS:
        tree_.mode = DocumentMode::limited_quirks;
        break;
      default:
        tree_.mode = DocumentMode::no_quirks;
        break;
    }
    // This node must come first, since Tree::root returns nodes.front(). References to nodes stay
    // valid as more are added, because a deque does not move its elements when it grows at the
    // end.
    HtmlNode& document = tree_.add_node();
    document.tree_ = &tree_;
    document.kind_ = node_kind::document;
    document.name_ = u"#document";
    document.source_offset_ = -1;
    // Entry 0 belongs to the document. Every later attach adds one entry, which keeps this list
    // parallel to tree_.nodes during the walk.
    element_counts_.push_back(0);

    // Depth-first in document order with an explicit stack: pages may nest
    // deeper than a thread's stack allows recursion.
    struct Item {
      const GumboNode* node;
      HtmlNode* parent;
      std::uint32_t parent_ordinal;
    };
    std::vector<Item> stack;
    const GumboVector& top = output->document->v.document.children;
    // Pushed in reverse so that the first child is popped first.
    for (unsigned i = top.length; i > 0; --i)
      stack.push_back({static_cast<const GumboNode*>(top.data[i - 1]), &document, 0});
    while (!stack.empty()) {
      Item item = stack.back();
      stack.pop_back();
      HtmlNode* node = convert(*item.node, item.parent, item.parent_ordinal);
      // Null stands for input that gets no node of its own, such as dropped white space.
      if (node == nullptr) continue;
      if (item.node->type == GUMBO_NODE_ELEMENT || item.node->type == GUMBO_NODE_TEMPLATE) {
        const GumboVector& children = item.node->v.element.children;
        node->children_.reserve(children.length);
        // convert has just added this node as the last in tree_.nodes, so its ordinal has to be
        // taken before another node is converted.
        std::uint32_t ordinal = static_cast<std::uint32_t>(tree_.nodes.size() - 1);
        for (unsigned i = children.length; i > 0; --i)
          stack.push_back({static_cast<const GumboNode*>(children.data[i - 1]), node, ordinal});
      }
    }
    // Has to follow the walk: the doctype is placed among finished children, and its node has no
    // entry in element_counts_. It has to precede finish_index because it adds an entry to
    // by_source.
    add_doctype(*output->document);
    tree_.finish_index();
    if (blocks_ != nullptr) pair_markers();
  }

 private:
  // Positions are byte offsets in the parsed text, not offsets mapped back to the original page.
  struct Marker {
    std::size_t start, end;
    CommentClass kind;
  };

  // Turns a pointer into text_ into an offset in the original page. Null or a pointer outside the
  // text gives -1, which marks a node without a place in the markup.
  std::int64_t original(const char* data) const {
    if (data == nullptr || data < text_.data() || data > text_.data() + text_.size()) return -1;
    std::size_t pre = static_cast<std::size_t>(data - text_.data());
    return map_ != nullptr ? map_->original(pre) : static_cast<std::int64_t>(pre);
  }

  // Adds a node as the parent's last child. parent_ordinal must be the parent's position in
  // tree_.nodes, as it selects the parent's counter of element children.
  HtmlNode& attach(HtmlNode* parent, std::uint32_t parent_ordinal, int kind) {
    HtmlNode& node = tree_.add_node();
    node.tree_ = &tree_;
    node.parent_ = parent;
    node.kind_ = kind;
    // index_ counts all siblings and element_index_ only elements: in text, p, text, b the b gets
    // 3 and 1.
    node.index_ = static_cast<std::uint32_t>(parent->children_.size());
    if (kind == node_kind::element) node.element_index_ = element_counts_[parent_ordinal]++;
    element_counts_.push_back(0);
    parent->children_.push_back(&node);
    return node;
  }

  void index_source(HtmlNode& node) {
    // Nodes at -1 stay out of the index, because source_key turns the offset into an unsigned
    // number.
    if (node.source_offset_ >= 0)
      tree_.by_source.push_back({Tree::source_key(node.source_offset_, node.kind_), &node});
  }

  HtmlNode* convert(const GumboNode& source, HtmlNode* parent, std::uint32_t parent_ordinal) {
    switch (source.type) {
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& element = source.v.element;
        HtmlNode& node = attach(parent, parent_ordinal, node_kind::element);
        node.name_ = utf16(element_name(element));
        node.namespace_ = element.tag_namespace == GUMBO_NAMESPACE_SVG      ? element_namespace::svg
                          : element.tag_namespace == GUMBO_NAMESPACE_MATHML ? element_namespace::mathml
                                                                            : element_namespace::html;
        // Elements the parser put in itself, such as a tbody missing from the markup, have no
        // source place of their own.
        bool implied =
            element.original_tag.length == 0 || (source.parse_flags & GUMBO_INSERTION_BY_PARSER) != 0;
        node.source_offset_ = implied ? -1 : original(element.original_tag.data);
        node.attributes_.reserve(element.attributes.length);
        for (unsigned i = 0; i < element.attributes.length; ++i) {
          const GumboAttribute* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
          node.attributes_.push_back(HtmlAttribute{utf16(attribute->name, std::strlen(attribute->name)),
                                                   utf16(attribute->value, std::strlen(attribute->value))});
        }
        index_source(node);
        return &node;
      }
      case GUMBO_NODE_WHITESPACE:
        if (!keeps_white_space(parent)) {
          // The parent remembers that white space was there although no node is made for it.
          parent->had_white_space_ = true;
          return nullptr;
        }
        // fall through
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA: {
        const GumboText& text = source.v.text;
        // White space that its parent keeps arrives here too and is treated as ordinary text.
        HtmlNode& node = attach(parent, parent_ordinal,
                                holds_source_text(parent) ? node_kind::multiline_text : node_kind::text);
        node.text_ = utf16(text.text, std::strlen(text.text));
        node.source_offset_ = original(text.original_text.data);
        index_source(node);
        return &node;
      }
      case GUMBO_NODE_COMMENT:
        return convert_comment(source, parent, parent_ordinal);
      case GUMBO_NODE_DOCUMENT:
        return nullptr;
    }
    return nullptr;
  }

  HtmlNode* convert_comment(const GumboNode& source, HtmlNode* parent, std::uint32_t parent_ordinal) {
    const GumboText& text = source.v.text;
    std::size_t length = std::strlen(text.text);
    const GumboStringPiece& raw = text.original_text;
    // The HTML5 tokenizer also reports markup such as "<![if IE]>" and "<?xml ...>" as comments.
    // Only the original text shows whether the comment began with "<!--".
    bool bogus = !(raw.length >= 4 && std::memcmp(raw.data, "<!--", 4) == 0);
    CommentClass kind = classify_comment(text.text, length, bogus);
    std::int64_t offset = original(raw.data);
    // Markers are gathered only when the caller asked for blocks. Plain comments and processing
    // instructions take no part in pairing.
    if (blocks_ != nullptr && raw.data != nullptr && kind.kind != CommentClass::kPlain &&
        kind.kind != CommentClass::kProcessingInstruction) {
      std::size_t start = static_cast<std::size_t>(raw.data - text_.data());
      markers_.push_back({start, start + raw.length, kind});
    }
    HtmlNode* node = nullptr;
    switch (kind.kind) {
      case CommentClass::kPlain:
        node = &attach(parent, parent_ordinal, node_kind::comment);
        node->text_ = utf16(text.text, length);
        break;
      case CommentClass::kProcessingInstruction: {
        node = &attach(parent, parent_ordinal, node_kind::processing_instruction);
        // Takes off the first character and a trailing question mark; parse_processing_instruction
        // puts the leading one back into the name.
        std::string body(text.text + 1, length - 1);
        if (!body.empty() && body.back() == '?') body.pop_back();
        parse_processing_instruction(body, *node, node->name_, node->text_, node->attributes_);
        break;
      }
      case CommentClass::kHiddenBlock:
        // In an expanded tree the node holds only the block's content, with its condition in the
        // name, such as "![if IE 6]". Otherwise the whole block remains one comment with its full
        // text.
        if (expanded_) {
          node = &attach(parent, parent_ordinal, node_kind::hidden_conditional);
          node->name_ = utf16("![if " + kind.condition + "]");
          node->text_ = utf16(text.text + kind.content_offset, kind.content_length);
        } else {
          node = &attach(parent, parent_ordinal, node_kind::comment);
          node->text_ = utf16(text.text, length);
        }
        break;
      // A marker becomes a node without text; the content between an opening and a closing marker
      // is parsed as ordinary nodes.
      case CommentClass::kRevealedOpen:
        node = &attach(parent, parent_ordinal, node_kind::conditional_marker);
        node->name_ = utf16("![if " + kind.condition + "]");
        break;
      case CommentClass::kRevealedClose:
        node = &attach(parent, parent_ordinal, node_kind::conditional_marker);
        node->name_ = u"![endif]";
        break;
    }
    node->source_offset_ = offset;
    index_source(*node);
    return node;
  }

  // Rebuilds the declaration from the parser's fields, since they hold no position. A system
  // identifier follows a public one directly and is introduced by SYSTEM when it stands alone.
  void add_doctype(const GumboNode& document_node) {
    const GumboDocument& document = document_node.v.document;
    if (!document.has_doctype) return;
    std::string name = "!DOCTYPE";
    if (document.name != nullptr && document.name[0] != '\0') name += std::string(" ") + document.name;
    bool has_public = document.public_identifier != nullptr && document.public_identifier[0] != '\0';
    bool has_system = document.system_identifier != nullptr && document.system_identifier[0] != '\0';
    if (has_public) name += std::string(" PUBLIC \"") + document.public_identifier + "\"";
    if (has_system)
      name += std::string(has_public ? " \"" : " SYSTEM \"") + document.system_identifier + "\"";
    // The declaration's place: the first "<!doctype" of the text.
    std::int64_t offset = -1;
    // Nine is the length of "<!doctype"; the bound keeps the comparison inside the text. Letter
    // case is ignored, and without a match the offset stays -1.
    for (std::size_t i = 0; i + 9 <= text_.size(); ++i) {
      if (text_[i] == '<' && text_[i + 1] == '!' &&
          std::equal(text_.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                     text_.begin() + static_cast<std::ptrdiff_t>(i) + 9, "doctype",
                     [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
        offset = map_ != nullptr ? map_->original(i) : static_cast<std::int64_t>(i);
        break;
      }
    }
    HtmlNode& root = tree_.nodes.front();
    HtmlNode& node = tree_.add_node();
    node.tree_ = &tree_;
    node.parent_ = &root;
    node.kind_ = node_kind::doctype;
    node.name_ = utf16(name);
    node.source_offset_ = offset;
    // Before the first child whose markup comes after it.
    std::size_t at = 0;
    // The search also stops at the first element and at a child without a source offset, so the
    // doctype precedes the root element. With a comment at 0 and the doctype at 20 it becomes
    // child 1; without an offset it becomes child 0.
    if (offset >= 0)
      while (at < root.children_.size() && root.children_[at]->source_offset_ >= 0 &&
             root.children_[at]->source_offset_ < offset && root.children_[at]->kind_ != node_kind::element)
        ++at;
    root.children_.insert(root.children_.begin() + static_cast<std::ptrdiff_t>(at), &node);
    // The insertion moved the later children, so all are renumbered. Element indexes stay right
    // because a doctype is not an element.
    for (std::size_t i = 0; i < root.children_.size(); ++i)
      const_cast<HtmlNode*>(root.children_[i])->index_ = static_cast<std::uint32_t>(i);
    index_source(node);
  }

  // Turns the markers into blocks: each opening marker of the revealed forms
  // with the next closing marker of the same form.
  void pair_markers() {
    // Markers were gathered in tree order, which differs from source order where the parser moved
    // nodes. Pairing needs source order, and the blocks come out sorted by start because of it.
    std::sort(markers_.begin(), markers_.end(),
              [](const Marker& a, const Marker& b) { return a.start < b.start; });
    for (std::size_t i = 0; i < markers_.size(); ++i) {
      const Marker& marker = markers_[i];
      ConditionalBlock block;
      block.condition = marker.kind.condition;
      if (marker.kind.kind == CommentClass::kHiddenBlock) {
        block.form = ConditionalBlock::kHidden;
        block.start = marker.start;
        block.end = marker.end;
        // The comment's text starts after "<!--".
        block.content_start = marker.start + 4 + marker.kind.content_offset;
        // For a comment at 100 with content_offset 8 and content_length 2, the content runs from
        // 112 up to 114.
        block.content_end = block.content_start + marker.kind.content_length;
      } else if (marker.kind.kind == CommentClass::kRevealedOpen) {
        std::size_t j = i + 1;
        // Comment-style and bogus markers are paired separately: an opening "<![if IE]>" passes
        // over a closing marker written as a real comment.
        while (j < markers_.size() && !(markers_[j].kind.kind == CommentClass::kRevealedClose &&
                                        markers_[j].kind.bogus == marker.kind.bogus))
          ++j;
        // An opening marker with no matching close gives no block.
        if (j == markers_.size()) continue;
        block.form = ConditionalBlock::kRevealed;
        block.start = marker.start;
        block.end = markers_[j].end;
        // The content lies strictly between the markers, while start and end take in both of them.
        block.content_start = marker.end;
        block.content_end = markers_[j].start;
      } else {
        continue;
      }
      // Built once per block from the condition text, before the block is moved away, so that each
      // target can be evaluated against the same expression.
      block.expression = std::make_shared<ConditionExpression>(block.condition);
      blocks_->push_back(std::move(block));
    }
  }

  // Held by reference: the parser's original-text pointers point into this string, and offsets
  // come from subtracting its start.
  const std::string& text_;
  bool expanded_;
  const OffsetMap* map_;
  Tree& tree_;
  std::vector<ConditionalBlock>* blocks_;
  // Element children seen so far for each node, the source of element_index_.
  std::vector<std::int32_t> element_counts_;  // by node ordinal
  std::vector<Marker> markers_;
};

void TreeBuilder::build(const std::string& text, bool expanded, const OffsetMap* map, Tree& tree,
                        std::vector<ConditionalBlock>* blocks) {
  TreeBuilderImpl(text, expanded, map, tree, blocks).run();
}

// Numbers nodes by walking children from the root rather than in storage order, because the
// doctype is stored last but stands near the front. With base 100 and five nodes, the identities
// are 100 to 104 and the result is 5.
std::uint32_t TreeBuilder::assign_identities(Tree& tree, std::uint32_t base) {
  if (tree.nodes.empty()) return 0;
  std::uint32_t next = base;
  std::vector<HtmlNode*> stack{&tree.nodes.front()};
  while (!stack.empty()) {
    HtmlNode* node = stack.back();
    stack.pop_back();
    node->identity_ = next++;
    // Reversed so that the first child is numbered before its siblings.
    for (auto it = node->children_.rbegin(); it != node->children_.rend(); ++it)
      stack.push_back(const_cast<HtmlNode*>(*it));
  }
  return next - base;
}

}  // namespace detail
}  // namespace html
