#pragma once

// Text helpers of the tests: UTF-8 from UTF-16 for comparisons and messages,
// UTF-16 from UTF-8 for inputs, and how googletest prints module strings.
//
//   EXPECT_EQ(qv_test::narrow(provider->browser_name()), "Test Engine");
//   loader.load(qv_test::wide(path.string()));
//   EXPECT_EQ(name, u"Test Engine");     // a failure prints the text as UTF-8

#include <ostream>
#include <string>

#include "tools/module_string.h"
#include "tools/utf_conversion.h"

namespace qv_test {

// UTF-8 of a module string, a std::u16string or a zero-terminated text (a
// lone surrogate gives U+FFFD), the one conversion every test uses to
// compare and print UTF-16 text.
using tools::windows::narrow;
// The same for the standard-string module string of the charset library.
inline std::string narrow(const tools::module_u16string& text) {
  return tools::windows::utf16_to_utf8(text.data(), text.size());
}

inline tools::module_wstring wide(const std::string& text) {
  return tools::windows::utf8_to_utf16(text);
}

}  // namespace qv_test

namespace tools {

// googletest prints a module string in a failure message as its UTF-8 text
// in quotes, in place of its code units (found through the allocator's
// namespace).
inline void PrintTo(const module_wstring& text, std::ostream* out) {
  *out << '"' << windows::narrow(text) << '"';
}

}  // namespace tools
