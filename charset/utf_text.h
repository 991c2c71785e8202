#pragma once

// UTF-8 <-> UTF-16 conversions for the library's own use (file paths, file
// contents, ICU's names). Malformed input never fails: each bad sequence
// becomes U+FFFD (to UTF-16) and each lone surrogate becomes EF BF BD (to
// UTF-8). No byte-order mark is added or removed.

#include <cstddef>
#include <string>

#include "tools/module_string.h"

namespace tools {
namespace detail {

module_u16string utf8ToUtf16(const char* text, std::size_t length);
inline module_u16string utf8ToUtf16(const std::string& text) {
  return utf8ToUtf16(text.data(), text.size());
}

std::string utf16ToUtf8(const char16_t* text, std::size_t length);
inline std::string utf16ToUtf8(const module_u16string& text) {
  return utf16ToUtf8(text.data(), text.size());
}

}  // namespace detail
}  // namespace tools
