#pragma once

// One set of live CSS changes for a page: for each style sheet, inline page
// style block or element style attribute that changed, its whole new CSS
// text. Packages are values that share their entries until one of them
// changes (copy on write).
//
//   css::css_package package(css::CssStyleSheetAddress(u"http://a.test/site.css"),
//                            css::escape_css_text(u"body {\r\n color: red }"));
//   package += css::css_package(css::CssStyleSheetAddress::inline_page_style(page, 0), u"p { margin: 0 }");
//   browser.UpdateCss(package);          // one page-script call per entry, in this order
//
// Texts in a package have their line breaks made spaces and are trimmed
// (escape_css_text); the statements that carry them into a page escape them
// as script strings (page_script.h), so a package's text can never run as
// script in the page.
//
// Threads: one at a time; copies share their entries without a lock. The
// style-sheet builders keep, per thread, buffers as large as the largest
// sheet text they prepared, reused by the next change.

#include <memory>
#include <utility>

#include "engine/engine_export.h"
#include "halcyne/css/css_style_sheet_address.h"
#include "halcyne/html/meta_tree.h"
#include "tools/module_string.h"

namespace html {
class HtmlNode;
}

namespace css {

class CssEntity;
class CssRule;

// Line breaks (CR LF, LF, CR, FF, VT, NEL, U+2028, U+2029) become one space
// each, then white space is trimmed from both ends. Quotes and backslashes
// are kept: the statement that carries the text escapes it.
QVENGINE_API tools::module_wstring escape_css_text(const tools::module_wstring& text);

struct QVENGINE_API css_package {
  struct address {
    CssStyleSheetAddress sheet;
    const html::HtmlNode* node = nullptr;
    bool operator<(const address& other) const;
    bool operator==(const address& other) const { return !(*this < other) && !(other < *this); }
  };
  using entry = std::pair<address, tools::module_wstring>;
  struct impl;

  css_package();
  css_package(CssStyleSheetAddress sheet, const tools::module_wstring& text);
  // The same, the text taken over.
  css_package(CssStyleSheetAddress sheet, tools::module_wstring&& text);
  css_package(html::MetaTree tree, const html::HtmlNode* node, const tools::module_wstring& text);

  css_package& operator+=(const css_package& other);
  void insert(const css_package& other);
  void insert(const address& where, const tools::module_wstring& text);
  void insert(const address& where, tools::module_wstring&& text);
  bool empty() const;
  unsigned size() const;
  const entry& operator[](unsigned i) const;
  void clear();
  const html::MetaTree& tree() const;

  std::shared_ptr<impl> pimpl;

 private:
  void detach();
};

QVENGINE_API bool operator==(const css_package& a, const css_package& b);
inline bool operator!=(const css_package& a, const css_package& b) {
  return !(a == b);
}

// One style-sheet entry: every relative address in text made absolute
// against the sheet's address (an inline page style's address is its page),
// then prepared by escape_css_text.
QVENGINE_API css_package prepare_update_css(const CssStyleSheetAddress& sheet,
                                            const tools::module_wstring& text);
// One element entry with the text prepared by escape_css_text.
QVENGINE_API css_package prepare_update_inline_style(const html::HtmlNode* element,
                                                     const tools::module_wstring& text);

// Builders from the document engine's CSS object model. Texts are what the
// engines receive (content_as_string(false): switched-off declarations left
// out).
//
//   css::css_package p = css::prepare_update_css(property);   // its whole sheet
//   browser.UpdateCss(p);
//
// The package that replaces the whole text of the style sheet, or of the
// element's inline style, that holds entity: a property counts as its rule,
// an inline style gives its element's entry, anything else climbs to its
// sheet. Empty for null and for an entity that no sheet holds.
QVENGINE_API css_package prepare_update_css(CssEntity* entity);
// The element entry of an inline style with its current text; a switched-off
// style gives an empty text (the element then has no style of its own).
// Empty for null, for a rule that is not an inline style and for a style
// without an element.
QVENGINE_API css_package prepare_update_inline_style(CssRule* rule);
// The element entry as it would read with rule switched off; rule's own
// on/off state is the same afterwards. Empty where
// prepare_update_inline_style is.
QVENGINE_API css_package prepare_remove_inline_style(CssRule* rule);

}  // namespace css
