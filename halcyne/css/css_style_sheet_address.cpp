#include "halcyne/css/css_style_sheet_address.h"

namespace css {

CssStyleSheetAddress CssStyleSheetAddress::inline_page_style(const tools::module_wstring& page_uri,
                                                             int index) {
  CssStyleSheetAddress address(page_uri);
  address.m_inline = true;
  address.m_index = index;
  return address;
}

bool CssStyleSheetAddress::operator<(const CssStyleSheetAddress& other) const {
  if (m_inline != other.m_inline) return !m_inline;
  if (m_inline && m_index != other.m_index) return m_index < other.m_index;
  return m_uri < other.m_uri;
}

}  // namespace css
