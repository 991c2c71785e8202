#pragma once

// The style sheets and inline styles of one document. The document's loader
// fills it in document order (add_linked_sheet, add_style_block) and tells it
// how to fetch imported sheets and how to read an element's style attribute;
// the CSS tools reach it as a css::CssManipulator.
//
// Lines: a <style> block's rules carry lines of the page (the loader passes
// the line on which the block's text starts); an element's inline style and
// its declarations carry the line of the element's start tag.

#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "halcyne/css/css_manipulator.h"
#include "halcyne/css/css_viewport.h"
#include "halcyne/html/meta_tree.h"

namespace css {

// An element's style attribute as the HTML side reports it.
struct StyleAttribute {
  bool present = false;
  tools::module_wstring text;
  int line = -1;  // zero-based line of the element's start tag
};

// A fetched style sheet: readable is false when the address was refused or
// could not be loaded (the sheet is then listed without rules).
struct FetchedStyleSheet {
  bool readable = false;
  tools::module_wstring text;
  tools::module_wstring charset;  // empty: UTF-8 or the sheet's own @charset
};

// What the page's element says about a sheet besides its text.
struct StyleSheetOptions {
  tools::module_wstring media;  // its media attribute; empty: every medium
  bool takes_part = true;       // false: an alternate or not preferred sheet
  // Where the page's <style> or <link> element that brought the sheet
  // starts (its source offset), or -1: a prelude-less @scope scopes to that
  // element's parent.
  std::int64_t owner_offset = -1;
};

namespace detail {
class StyleEngine;
}

// Made by std::make_shared only: element styles keep the document's CSS side
// alive through it.
class HALCYNE_API CssDocumentStyles : public CssManipulator,
                                      public CssInlineStyleOwner,
                                      public std::enable_shared_from_this<CssDocumentStyles> {
 public:
  using Fetcher = std::function<FetchedStyleSheet(const tools::module_wstring& absolute_uri)>;
  using AttributeReader = std::function<StyleAttribute(const html::HtmlNode* element)>;

  // Imports nest at most this deep; deeper ones, and an import of a sheet
  // that is already on the way down, are listed as unreadable.
  static constexpr int kMaxImportDepth = 16;

  explicit CssDocumentStyles(const tools::module_wstring& document_uri);
  ~CssDocumentStyles() override;

  void set_fetcher(Fetcher fetcher) { fetcher_ = std::move(fetcher); }
  void set_attribute_reader(AttributeReader reader) { reader_ = std::move(reader); }
  // Called after any of the sheets was rebuilt from text ("CSS changed").
  void set_css_changed_callback(std::function<void()> callback) { css_changed_ = std::move(callback); }

  // A <link rel="stylesheet">: href is absolute.
  std::shared_ptr<CssStyleSheet> add_linked_sheet(const tools::module_wstring& href,
                                                  const FetchedStyleSheet& fetched,
                                                  const StyleSheetOptions& options = StyleSheetOptions());
  // The next <style> block of the page; first_line is the page line on which
  // its text starts.
  std::shared_ptr<CssStyleSheet> add_style_block(const tools::module_wstring& text, int first_line,
                                                 const StyleSheetOptions& options = StyleSheetOptions());

  // The trees of the load whose sheets these are (held while the styles
  // live); elements of other loads have no style here.
  void set_trees(const html::MetaTree& universal_tree) { trees_ = universal_tree; }
  const html::MetaTree& trees() const { return trees_; }

  // Counts the creations and removals of inline styles (the sheets count
  // their own edits, see css_entity.h).
  std::uint64_t inline_styles_version() const { return inline_version_; }
  // Whether some element has an inline style that was created without a
  // style attribute (only elements with the attribute have one otherwise).
  bool has_created_inline_styles() const { return !created_.empty(); }
  // The element under which an element's inline style is kept: its node in
  // the universal target's tree where that tree has one (the style attribute
  // is one for every target's tree), else the node itself.
  static const html::HtmlNode* inline_style_key(const html::HtmlNode* element);

  tools::module_wstring document_uri() const override { return document_uri_; }
  CssStyleSheetList get_style_sheets() override;
  CssInlineStyle* get_inline_style(const html::HtmlNode* element, bool create) override;
  std::unique_ptr<CssModelGuard> lock_css_model() override;
  std::shared_ptr<CssElementStyle> get_element_style(const html::HtmlNode* element,
                                                     const tools::module_wstring& media) override;
  bool remove_inline_style(CssInlineStyle* style) override;
  bool held_style_attribute(const html::HtmlNode* element, bool& present,
                            tools::module_wstring& text) override;

  // The edits of every inline style so far (see css_entity.h).
  std::uint64_t inline_styles_edits() const;
  // The viewport the cascade resolves media queries and viewport units
  // against (css_viewport.h); the default one until set. Any thread: the
  // cascade takes a new one at its next refresh, on the user-interface
  // thread. An unusable size is ignored.
  void set_viewport(const CssViewport& viewport);
  CssViewport viewport() const;
  // Whether a node is an element of this load's trees.
  bool owns_element(const html::HtmlNode* element) const;
  // The cascade with its caches, made on first use. User-interface thread.
  detail::StyleEngine& style_engine();

 private:
  std::shared_ptr<CssStyleSheet> make_sheet(const CssStyleSheetAddress& address,
                                            const tools::module_wstring& title,
                                            const FetchedStyleSheet& fetched, int first_line);
  void add_imports(const std::shared_ptr<CssStyleSheet>& sheet, const tools::module_wstring& base, int depth,
                   std::set<tools::module_wstring>& chain);

  tools::module_wstring document_uri_;
  html::MetaTree trees_;
  std::recursive_mutex mutex_;
  std::vector<std::shared_ptr<CssStyleSheet>> sheets_;
  int blocks_ = 0;
  std::map<const html::HtmlNode*, std::shared_ptr<CssInlineStyle>> inline_;
  std::uint64_t inline_version_ = 0;
  std::set<const html::HtmlNode*> removed_;
  std::set<const html::HtmlNode*> created_;  // keys of the styles created empty
  Fetcher fetcher_;
  AttributeReader reader_;
  std::function<void()> css_changed_;
  std::unique_ptr<detail::StyleEngine> engine_;
  // Guards viewport_ alone: taken by the document's owner while it holds
  // its own lock, so nothing else is ever taken under it.
  mutable std::mutex viewport_mutex_;
  CssViewport viewport_;
};

}  // namespace css
