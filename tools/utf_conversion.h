#pragma once

// Conversions between the module strings' UTF-16 and UTF-8, the encoding of
// file names, command lines and the C libraries the runtime calls.
//
//   tools::module_string utf8 = tools::windows::utf16_to_utf8(u"Grüße");
//   std::string path = tools::windows::narrow(folder);       // for open(2), dlopen, ...
//   tools::module_wstring text = tools::windows::utf8_to_utf16(bytes);
//
// Every function may be called on any thread; none throws except for memory.

#include <cstddef>
#include <string>

#include "tools/module_string.h"
#include "tools/tools_export.h"

namespace tools {
namespace windows {

// UTF-8 form of UTF-16 text. Surrogate pairs become 4-byte sequences; a lone
// surrogate becomes U+FFFD. Empty input gives an empty result.
QV_TOOLS_API module_string utf16_to_utf8(const module_wstring& text);
QV_TOOLS_API std::string utf16_to_utf8(const char16_t* text, std::size_t length);

// The same UTF-8 form as a std::string, for interfaces that take one.
inline std::string narrow(const module_wstring& text) {
  return utf16_to_utf8(text.data(), text.size());
}
inline std::string narrow(const std::u16string& text) {
  return utf16_to_utf8(text.data(), text.size());
}
// A zero-terminated text; null gives an empty result.
inline std::string narrow(const char16_t* text) {
  return text == nullptr ? std::string() : utf16_to_utf8(text, std::char_traits<char16_t>::length(text));
}

// UTF-16 form of UTF-8 text. Bytes that do not form a valid sequence become
// U+FFFD, one per maximal bad subpart.
QV_TOOLS_API module_wstring utf8_to_utf16(const char* text, std::size_t length);
inline module_wstring utf8_to_utf16(const std::string& text) {
  return utf8_to_utf16(text.data(), text.size());
}

// True for U+000A, U+000B, U+000C, U+000D, U+0085, U+2028 and U+2029.
constexpr bool is_line_break(char16_t unit) {
  return unit == 0x000A || unit == 0x000B || unit == 0x000C || unit == 0x000D || unit == 0x0085 ||
         unit == 0x2028 || unit == 0x2029;
}

}  // namespace windows
}  // namespace tools
