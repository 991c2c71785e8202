/*
 * Converts text between UTF-16 and UTF-8 and puts U+FFFD in place of malformed input instead of
 * failing. Towards UTF-8, surrogate pairs are first combined into one code point, which
 * append_utf8() then encodes. Towards UTF-16, the lead byte fixes the sequence length and the
 * range of the next byte before the code point is assembled and, above U+FFFF, split into a pair.
 */
#include "tools/utf_conversion.h"

#include <string>

namespace tools {
namespace windows {

namespace {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string utf16_to_utf8(const char16_t* text, std::size_t length) {
  std::string out;
  out.reserve(length * 3 / 2 + 1);
  for (std::size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600, which append_utf8() writes as F0 9F 98 80.
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    append_utf8(out, c);
  }
  return out;
}

module_string utf16_to_utf8(const module_wstring& text) {
  const std::string bytes = utf16_to_utf8(text.data(), text.size());
  return module_string(bytes.data(), bytes.data() + bytes.size());
}

module_wstring utf8_to_utf16(const char* text, std::size_t length) {
  module_wstring out;
  // Enough for the whole result: no byte yields more than one unit, and a 4-byte sequence yields
  // two.
  out.reserve(length);
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  while (i < length) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    std::size_t need = 0;
    char32_t c = 0;
    // Range of the next continuation byte. Only the byte after the lead may be narrowed: E0 and F0
    // raise lo to refuse overlong forms, ED lowers hi to refuse surrogates, F4 lowers it to stop
    // at U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
      c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      c = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      c = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= need && i + j < length; ++j) {
      const unsigned char t = s[i + j];
      if (t < lo || t > hi) break;
      lo = 0x80;
      hi = 0xBF;
      c = (c << 6) | (t & 0x3F);
    }
    // A complete sequence leaves j at need + 1. Otherwise the j bytes accepted so far become one
    // U+FFFD and the offending byte is read afresh: E2 82 41 gives U+FFFD and then "A".
    if (j <= need) {
      out.push_back(0xFFFD);
      i += j;
      continue;
    }
    i += j;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace windows
}  // namespace tools
