#pragma once

// Bytes of files for the tests of the shell's per-user files.

#include <wx/string.h>

#include <sstream>
#include <string>

#include "tests/support/file_bytes.h"

namespace qv_test {

// Hex of bytes, two digits a byte separated by blanks, for readable failures.
inline std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ' ';
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// A wxString of code points (wxString from a char32_t literal).
inline wxString points(const std::u32string& text) {
  wxString out;
  for (char32_t c : text) out.Append(wxUniChar(static_cast<wxUniChar::value_type>(c)));
  return out;
}

// Code points of a wxString, for exact comparisons in failure messages.
inline std::u32string points_of(const wxString& text) {
  std::u32string out;
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    out.push_back(static_cast<char32_t>((*it).GetValue()));
  return out;
}

// UTF-16LE bytes of a text (each unit, low byte first).
inline std::string utf16le(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
  return out;
}

}  // namespace qv_test
