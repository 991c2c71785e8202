/*
 * Converts text between wxString code points and UTF-16 or UTF-8. UTF-16 is the hub: the UTF-8
 * functions go through ToUtf16 and ToWxString, which hold the surrogate rules. Utf16Length repeats
 * ToUtf16's size rule without building the string, so the two must change together.
 */
#include "app/utl/module_text.h"

#include <vector>

#include "tools/utf_conversion.h"

namespace utl {

namespace {

constexpr wxUniChar::value_type kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

wxString ToWxString(const char16_t* units, std::size_t count) {
  // Converted into a buffer (on the stack for short texts) and made into
  // the string at once: appending character by character costs more than
  // the conversion itself on a large page.
  constexpr std::size_t kShort = 256;
  wchar_t shortBuffer[kShort];
  std::vector<wchar_t> longBuffer;
  wchar_t* out = shortBuffer;
  // count units always suffice: each pass writes one wchar_t and consumes one or two units.
  if (count > kShort) {
    longBuffer.resize(count);
    out = longBuffer.data();
  }
  std::size_t length = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t unit = units[i];
    // The bound check comes before the read of the next unit; a high surrogate at the very end
    // falls through to the replacement.
    if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(units[i + 1])) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      out[length++] = static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      out[length++] = static_cast<wchar_t>(kReplacement);
    } else {
      out[length++] = static_cast<wchar_t>(unit);
    }
  }
  return wxString(out, length);
}

std::u16string ToUtf16(const wxString& text) {
  std::u16string units;
  // Only a lower bound; each code point above U+FFFF adds one more unit.
  units.reserve(text.length());
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    const wxUniChar::value_type point = (*it).GetValue();
    if (point >= 0x10000 && point <= 0x10FFFF) {
      // The reverse split: 0x1F600 leaves 0xF600, whose upper bits 0x3D give D83D and lower ten
      // bits 0x200 give DE00.
      units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
    } else if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      units.push_back(static_cast<char16_t>(kReplacement));
    } else {
      units.push_back(static_cast<char16_t>(point));
    }
  }
  return units;
}

std::size_t Utf16Length(const wxString& text) {
  std::size_t length = 0;
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    const wxUniChar::value_type point = (*it).GetValue();
    // Invalid code points count one, matching the single U+FFFD that ToUtf16 writes.
    length += (point >= 0x10000 && point <= 0x10FFFF) ? 2 : 1;
  }
  return length;
}

std::string ToUtf8(const wxString& text) {
  const std::u16string units = ToUtf16(text);
  return tools::windows::utf16_to_utf8(units.data(), units.size());
}

wxString FromUtf8(const std::string& bytes) {
  const tools::module_wstring units = tools::windows::utf8_to_utf16(bytes.data(), bytes.size());
  return ToWxString(units.data(), units.size());
}

}  // namespace utl
