/*
 * Reads the style sheets of a loaded page and publishes them on its document. install registers
 * read_styles as the step that DocumentCore runs after the trees; it walks the first tree in
 * document order, fetches and decodes linked sheets, adds style blocks with their page lines, and
 * hands the finished CssDocumentStyles over at the end. styles_of then returns what was published,
 * or an empty set. The attribute reader and the change callback stay on the published object and
 * so own what they need or hold it weakly, while the fetcher borrows locals of the read and is
 * removed first.
 */
#include "halcyne/css/document_css.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "halcyne/css/css_tokenizer.h"
#include "halcyne/css/uri_absolute.h"
#include "halcyne/document.h"
#include "halcyne/halcyne_browser.h"
#include "halcyne/html/html_node.h"
#include "halcyne/html/tree_set.h"
#include "halcyne/resource_loader.h"
#include "halcyne/text_decoding.h"
#include "tools/utf_conversion.h"

namespace halcyne {
namespace css_side {

namespace {

tools::module_wstring wide(const std::string& text) {
  return tools::windows::utf8_to_utf16(text);
}

std::string narrow(const tools::module_wstring& text) {
  return tools::windows::utf16_to_utf8(text.data(), text.size());
}

std::u16string plain(const tools::module_wstring& text) {
  return std::u16string(text.data(), text.size());
}

// Offsets of the line breaks of a text, for line lookups.
struct LineTable {
  // Ascending, one entry per break; the CR of a CR LF pair is skipped, so the pair counts once, at
  // its LF.
  std::vector<std::int64_t> breaks;
  explicit LineTable(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
        breaks.push_back(static_cast<std::int64_t>(i));
    }
  }
  int line(std::int64_t offset) const {
    if (offset < 0) return -1;
    return static_cast<int>(std::lower_bound(breaks.begin(), breaks.end(), offset) - breaks.begin());
  }
};

// Only a is folded, so b must be given in lower case; the final size check rejects a name that
// merely starts with b.
bool same_ascii(const tools::module_wstring& a, const char* b) {
  std::size_t n = 0;
  for (; b[n]; ++n) {
    if (n >= a.size()) return false;
    char16_t c = a[n];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != static_cast<unsigned char>(b[n])) return false;
  }
  return n == a.size();
}

// Matches whole words only: "alternate stylesheet" has the word "stylesheet", "stylesheets" has
// not.
bool has_word(const tools::module_wstring& list, const char* word) {
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && css::is_css_whitespace(list[i])) ++i;
    std::size_t start = i;
    while (i < list.size() && !css::is_css_whitespace(list[i])) ++i;
    if (i > start && same_ascii(list.substr(start, i - start), word)) return true;
  }
  return false;
}

tools::module_wstring trimmed(const tools::module_wstring& text) {
  std::u16string t = css::trim_css(plain(text));
  return tools::module_wstring(t.data(), t.size());
}

// The charset of a sheet's bytes and the length of its byte-order mark.
std::pair<std::string, std::size_t> sheet_charset(const std::string& bytes, const std::string& content_type,
                                                  const std::string& page_charset) {
  // A byte-order mark outranks the header, and its length is returned so that the caller can skip
  // it before decoding.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return {"UTF-8", 3};
  if (bytes.compare(0, 2, "\xFE\xFF") == 0) return {"UTF-16BE", 2};
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) return {"UTF-16LE", 2};
  std::string transport = detail::charset_from_content_type(content_type);
  if (!transport.empty()) {
    std::string label = detail::canonical_charset(transport);
    // A label that canonical_charset gives nothing for is passed on as sent; once the header names
    // a charset, neither @charset nor the page's charset is consulted.
    return {label.empty() ? transport : label, 0};
  }
  const std::string open = "@charset \"";
  if (bytes.compare(0, open.size(), open) == 0) {
    std::size_t close = bytes.find('"', open.size());
    // The label may be at most 63 bytes long, and one that canonical_charset gives nothing for
    // falls through to the page's charset.
    if (close != std::string::npos && close - open.size() < 64) {
      std::string label = detail::canonical_charset(bytes.substr(open.size(), close - open.size()));
      if (!label.empty()) return {label, 0};
    }
  }
  return {page_charset.empty() ? std::string("UTF-8") : page_charset, 0};
}

void read_styles(const std::shared_ptr<detail::DocumentCore>& document, std::uint64_t load,
                 const std::shared_ptr<const html::detail::TreeSet>& trees, detail::FetchCancel& cancel) {
  if (!trees || trees->trees.empty()) return;
  const html::HtmlNode* root = trees->trees.front()->root();
  if (!root) return;
  auto lines = std::make_shared<LineTable>(trees->source);
  const tools::module_wstring page = wide(trees->address);
  const std::string page_charset = trees->charset;
  auto styles = std::make_shared<css::CssDocumentStyles>(page);

  // A failed fetch or a decoding exception returns a sheet without readable being set rather than
  // throwing, so one bad address does not end the walk.
  auto fetch = [&](const tools::module_wstring& uri) {
    css::FetchedStyleSheet sheet;
    if (cancel.cancelled()) return sheet;
    detail::FetchLimits limits;
    detail::FetchResult result = detail::fetch_resource(narrow(uri), trees->address, limits, cancel);
    if (!result.ok) return sheet;
    auto charset = sheet_charset(result.bytes, result.content_type, page_charset);
    try {
      std::u16string text = detail::decode_to_utf16(result.bytes.data() + charset.second,
                                                    result.bytes.size() - charset.second, charset.first);
      sheet.text.assign(text.data(), text.size());
      sheet.charset = wide(charset.first);
      sheet.readable = true;
    } catch (const std::exception&) {
    }
    return sheet;
  };
  styles->set_fetcher(fetch);
  // Keeps the trees (and the page text) of this load while the styles live.
  std::shared_ptr<const html::detail::TreeSet> kept_trees = trees;
  styles->set_attribute_reader([kept_trees, lines](const html::HtmlNode* element) {
    css::StyleAttribute attribute;
    if (!element) return attribute;
    if (const tools::module_wstring* value = element->attribute(u"style")) {
      attribute.present = true;
      attribute.text = *value;
      attribute.line = lines->line(element->source_offset());
    } else {
      attribute.line = lines->line(element->source_offset());
    }
    return attribute;
  });
  // The document keeps the published styles, so a strong pointer here would make a cycle that
  // frees neither.
  std::weak_ptr<detail::DocumentCore> weak = document;
  styles->set_css_changed_callback([weak] {
    if (auto d = weak.lock()) d->notify_css_changed();
  });

  std::u16string base = plain(page);
  bool base_seen = false;
  // The first titled sheet names the preferred set; sheets of another title
  // take no part.
  bool preferred_seen = false;
  tools::module_wstring preferred;
  auto options_of = [&](const html::HtmlNode* element, bool alternate) {
    css::StyleSheetOptions options;
    options.owner_offset = element->source_offset();
    if (const tools::module_wstring* media = element->attribute(u"media")) options.media = trimmed(*media);
    const tools::module_wstring* title = element->attribute(u"title");
    tools::module_wstring name = title ? trimmed(*title) : tools::module_wstring();
    // Alternates are settled first so that their title cannot become the preferred one; an
    // untitled sheet that is no alternate keeps the default takes_part.
    if (alternate) {
      options.takes_part = false;
    } else if (!name.empty()) {
      if (!preferred_seen) {
        preferred_seen = true;
        preferred = name;
      }
      options.takes_part = name == preferred;
    }
    return options;
  };
  std::vector<const html::HtmlNode*> stack{root};
  while (!stack.empty()) {
    // Leaving by exception skips publish_css_side, so a load stopped here does not publish a
    // partly read set.
    if (cancel.cancelled()) throw std::runtime_error("Stopped");
    const html::HtmlNode* node = stack.back();
    stack.pop_back();
    // Children are pushed last to first so that the first is popped next, which keeps document
    // order; the preferred title and the choice of base depend on it.
    for (auto it = node->children().rbegin(); it != node->children().rend(); ++it) stack.push_back(*it);
    if (node->kind() != html::node_kind::element) continue;
    const tools::module_wstring& name = node->name();
    if (same_ascii(name, "base") && !base_seen) {
      if (const tools::module_wstring* href = node->attribute(u"href")) {
        // The base is itself resolved against the page's address, and a base without href leaves
        // the place open for a later one.
        base = halcyne::resolve_uri(plain(page), plain(trimmed(*href)));
        base_seen = true;
      }
    } else if (same_ascii(name, "link")) {
      const tools::module_wstring* rel = node->attribute(u"rel");
      const tools::module_wstring* href = node->attribute(u"href");
      if (!rel || !href || !has_word(*rel, "stylesheet")) continue;
      tools::module_wstring target = trimmed(*href);
      if (target.empty()) continue;
      std::u16string absolute = halcyne::resolve_uri(base, plain(target));
      tools::module_wstring uri(absolute.data(), absolute.size());
      styles->add_linked_sheet(uri, fetch(uri), options_of(node, has_word(*rel, "alternate")));
    } else if (same_ascii(name, "style")) {
      tools::module_wstring text;
      std::int64_t offset = -1;
      for (const html::HtmlNode* child : node->children()) {
        if (child->kind() == html::node_kind::multiline_text || child->kind() == html::node_kind::text) {
          if (offset < 0) offset = child->source_offset();
          text += child->text();
        }
      }
      // An empty block has no text child to give a position, so the place just past the first '>'
      // from the start of its tag is used.
      if (offset < 0 && node->source_offset() >= 0) {
        std::size_t close = trees->source.find('>', static_cast<std::size_t>(node->source_offset()));
        if (close != std::string::npos) offset = static_cast<std::int64_t>(close + 1);
      }
      styles->add_style_block(text, offset < 0 ? 0 : lines->line(offset), options_of(node, false));
    }
  }
  // The fetcher refers to cancel and other locals of this call, so it must be gone before the
  // styles outlive them.
  styles->set_fetcher(nullptr);
  styles->set_trees(html::MetaTree(trees, trees->trees.front().get()));
  document->publish_css_side(load, std::move(styles));
}

}  // namespace

int line_at(const std::string& text, std::int64_t offset) {
  // Scans the whole text on each call; for repeated lookups in one text, keep a LineTable as
  // read_styles does.
  return LineTable(text).line(offset);
}

void install() {
  static std::once_flag once;
  std::call_once(once, [] { detail::DocumentCore::set_after_trees_step(&read_styles); });
}

std::shared_ptr<css::CssManipulator> styles_of(const std::shared_ptr<detail::DocumentCore>& document) {
  if (document) {
    // A null document also ends in empty styles, with an empty address, so callers need not test
    // for a null result.
    if (std::shared_ptr<css::CssDocumentStyles> styles = document->css_side()) return styles;
  }
  return std::make_shared<css::CssDocumentStyles>(document ? document->uri() : tools::module_wstring());
}

}  // namespace css_side

std::shared_ptr<css::CssManipulator> HalcyneBrowser::get_css_manipulator() const {
  return css_side::styles_of(core());
}

}  // namespace halcyne
