#pragma once

#include <memory>
#include <mutex>

#include "halcyne/css/css_element_style.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"

namespace css {

// Held while a caller rebuilds style sheets of a document: the document's
// loader does not publish new sheets meanwhile. Released by destruction.
class HALCYNE_API CssModelGuard {
 public:
  explicit CssModelGuard(std::recursive_mutex& mutex) : lock_(mutex) {}
  CssModelGuard(const CssModelGuard&) = delete;
  CssModelGuard& operator=(const CssModelGuard&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> lock_;
};

using CssStyleSheetList = tools::module_vector<std::shared_ptr<CssStyleSheet>>;

// The CSS side of one document, as its handle hands it out
// (get_css_manipulator). Used on the user-interface thread.
class HALCYNE_API CssManipulator {
 public:
  // 1: the address of the document.
  virtual tools::module_wstring document_uri() const = 0;
  // 2: the document's style sheets in document order: linked sheets and
  // <style> blocks as the page names them, each followed by the sheets it
  // imports (depth first). Style attributes are not listed.
  virtual CssStyleSheetList get_style_sheets() = 0;
  // 3: the inline style of an element's style attribute; with create, an
  // element without one gets an empty one. Null when it has none. An element
  // has one inline style for every condition target's tree: the nodes of one
  // element in two targets' trees give the same style, whose element() is
  // the element's node in the universal target's tree where it has one.
  virtual CssInlineStyle* get_inline_style(const html::HtmlNode* element, bool create) = 0;
  // 4: the access guard of the CSS model.
  virtual std::unique_ptr<CssModelGuard> lock_css_model() = 0;
  // 5: the style of an element of the document's current trees (any
  // condition target's) for a medium ("screen", "print", ..., "all"; see
  // css_element_style.h); null for a node that is no such element, such as
  // a node of a load the document has replaced.
  virtual std::shared_ptr<CssElementStyle> get_element_style(const html::HtmlNode* element,
                                                             const tools::module_wstring& media) = 0;
  // 6: the element's style attribute as it now is, where this side holds
  // it: true once the element's inline style is held here (read, created or
  // edited) or was removed. present then tells whether the element has the
  // attribute, text what it holds: the inline style's text as the engines
  // receive it (switched-off declarations left out; empty while the style
  // itself is switched off). False, with present and text left alone, while
  // the attribute is only the page's (the node's own attribute tells it).
  virtual bool held_style_attribute(const html::HtmlNode* element, bool& present,
                                    tools::module_wstring& text) = 0;
  virtual ~CssManipulator();
};

}  // namespace css
