/*
 * Builds the addresses of inline page styles and gives all addresses a strict order that agrees
 * with operator==.
 */
#include "halcyne/css/css_style_sheet_address.h"

namespace css {

CssStyleSheetAddress CssStyleSheetAddress::inline_page_style(const tools::module_wstring& page_uri,
                                                             int index) {
  CssStyleSheetAddress address(page_uri);
  address.inline_ = true;
  address.index_ = index;
  return address;
}

bool CssStyleSheetAddress::operator<(const CssStyleSheetAddress& other) const {
  if (inline_ != other.inline_) return !inline_;
  // Linked sheets skip the index, which is -1 for each of them.
  if (inline_ && index_ != other.index_) return index_ < other.index_;
  return uri_ < other.uri_;
}

}  // namespace css
