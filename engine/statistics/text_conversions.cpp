/*
 * Converts standard strings between UTF-16 and UTF-8 through the shared converters, answering an
 * empty input without calling them.
 */
#include "engine/statistics/text_conversions.h"

#include "tools/utf_conversion.h"

namespace qvengine {

std::string std_wstring_to_utf8(const std::u16string& text) {
  if (text.empty()) return std::string();
  return tools::windows::utf16_to_utf8(text.data(), text.size());
}

std::u16string utf8_to_std_wstring(const std::string& text) {
  if (text.empty()) return std::u16string();
  const tools::module_wstring wide = tools::windows::utf8_to_utf16(text.data(), text.size());
  // The converter yields a module_wstring, so its units are copied into a standard string.
  return std::u16string(wide.begin(), wide.end());
}

}  // namespace qvengine
