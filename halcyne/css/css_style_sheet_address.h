#pragma once

#include "halcyne/halcyne_export.h"
#include "tools/module_string.h"

namespace css {

// Names a style sheet of a page the same way in the document engine and in
// every browser engine: a linked or imported sheet by its absolute address
// (the href the page shows), a <style> block by the page's address and its
// zero-based index among the page's <style> elements in document order.
class HALCYNE_API CssStyleSheetAddress {
 public:
  // No sheet: empty address, not an inline page style, index -1.
  CssStyleSheetAddress() = default;
  // A linked or imported sheet.
  explicit CssStyleSheetAddress(const tools::module_wstring& stylesheet_uri) : uri_(stylesheet_uri) {}
  // The index-th <style> block of the page at page_uri.
  static CssStyleSheetAddress inline_page_style(const tools::module_wstring& page_uri, int index);

  // The absolute address of a linked sheet; the page's address for a block.
  const tools::module_wstring& stylesheet_uri() const { return uri_; }
  bool is_inline_page_style() const { return inline_; }
  // Zero-based index among the page's <style> elements; -1 for linked sheets.
  int inline_page_style_index() const { return index_; }

  // Linked sheets order before blocks; linked sheets by address (unit by
  // unit), blocks by index, then by page address.
  bool operator<(const CssStyleSheetAddress& other) const;
  bool operator==(const CssStyleSheetAddress& other) const {
    return inline_ == other.inline_ && index_ == other.index_ && uri_ == other.uri_;
  }
  bool operator!=(const CssStyleSheetAddress& other) const { return !(*this == other); }

 private:
  tools::module_wstring uri_;
  bool inline_ = false;
  int index_ = -1;
};

}  // namespace css
