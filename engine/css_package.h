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
// Threads: one at a time; copies share their entries without a lock.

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
  css_package(html::MetaTree tree, const html::HtmlNode* node, const tools::module_wstring& text);

  css_package& operator+=(const css_package& other);
  void insert(const css_package& other);
  void insert(const address& where, const tools::module_wstring& text);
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
inline bool operator!=(const css_package& a, const css_package& b) { return !(a == b); }

// One style-sheet entry with the text prepared by escape_css_text.
QVENGINE_API css_package prepare_update_css(const CssStyleSheetAddress& sheet, const tools::module_wstring& text);
// One element entry with the text prepared by escape_css_text.
QVENGINE_API css_package prepare_update_inline_style(const html::HtmlNode* element,
                                                     const tools::module_wstring& text);

}  // namespace css
