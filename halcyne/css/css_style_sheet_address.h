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
  explicit CssStyleSheetAddress(const tools::module_wstring& stylesheet_uri) : m_uri(stylesheet_uri) {}
  // The index-th <style> block of the page at page_uri.
  static CssStyleSheetAddress inline_page_style(const tools::module_wstring& page_uri, int index);

  // The absolute address of a linked sheet; the page's address for a block.
  const tools::module_wstring& stylesheet_uri() const { return m_uri; }
  bool is_inline_page_style() const { return m_inline; }
  // Zero-based index among the page's <style> elements; -1 for linked sheets.
  int inline_page_style_index() const { return m_index; }

  // Linked sheets order before blocks; linked sheets by address (unit by
  // unit), blocks by index, then by page address.
  bool operator<(const CssStyleSheetAddress& other) const;
  bool operator==(const CssStyleSheetAddress& other) const {
    return m_inline == other.m_inline && m_index == other.m_index && m_uri == other.m_uri;
  }
  bool operator!=(const CssStyleSheetAddress& other) const { return !(*this == other); }

 private:
  tools::module_wstring m_uri;
  bool m_inline = false;
  int m_index = -1;
};

}  // namespace css
