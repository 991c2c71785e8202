#pragma once

// Conversions between the program's wxString and the UTF-16 and UTF-8 texts
// of the libraries (module strings, std::u16string, file names).
//
//   tools::module_std_wstring folder = tools::windows::module_folder();
//   wxString shown = utl::ToWxString(folder);
//   std::u16string units = utl::ToUtf16(shown);
//   auto name = utl::ToUtf16As<tools::module_u16string>(shown);   // for a call into qvcharset
//
// wxString holds UTF-32 code points on this platform; UTF-16 text becomes
// code points with surrogate pairs joined, and a lone surrogate becomes
// U+FFFD. Code points above U+FFFF become surrogate pairs on the way back.
// All functions are pure and run on any thread.

#include <wx/string.h>

#include <cstddef>
#include <string>

namespace utl {

wxString ToWxString(const char16_t* units, std::size_t count);
template <class Units>
wxString ToWxString(const Units& units) {
  return ToWxString(units.data(), units.size());
}

std::u16string ToUtf16(const wxString& text);
// The UTF-16 form in another string type of 16-bit units (a module string).
template <class Units>
Units ToUtf16As(const wxString& text) {
  const std::u16string units = ToUtf16(text);
  return Units(units.begin(), units.end());
}

// Number of UTF-16 code units the text takes.
std::size_t Utf16Length(const wxString& text);

// UTF-8 bytes of the text; UTF-8 bytes to text, where bytes that form no
// valid sequence become U+FFFD (one per maximal bad subpart).
std::string ToUtf8(const wxString& text);
wxString FromUtf8(const std::string& bytes);

}  // namespace utl
