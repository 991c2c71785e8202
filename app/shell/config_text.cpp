/*
 * Converts one key or value between text and file bytes, choosing between a plain and an escaped
 * form. NeedsEscape makes that choice for Encode and for Decode alike, which keeps the two
 * directions inverse. Encode goes from code points through UTF-8 to "%" pairs; Decode widens the
 * bytes to code points, tries ReadEscapedBytes and falls back to the plain reading.
 */
#include "app/shell/config_text.h"

#include <cstring>

namespace config_text {

namespace {

// sizeof counts the closing zero of the literal, hence the subtraction; the marker has 8
// characters.
constexpr std::size_t kMarkerLength = sizeof kMarker - 1;
constexpr char32_t kReplacement = 0xFFFD;
constexpr char kHexDigits[] = "0123456789ABCDEF";

std::u32string ToPoints(const wxString& text) {
  std::u32string points;
  points.reserve(text.length());
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    points.push_back(static_cast<char32_t>((*it).GetValue()));
  return points;
}

wxString FromPoints(const std::u32string& points) {
  wxString text;
  text.reserve(points.size());
  for (char32_t point : points) text.Append(wxUniChar(static_cast<wxUniChar::value_type>(point)));
  return text;
}

// A byte that stands for itself inside an escaped text.
bool IsPlainInEscapedForm(unsigned char byte) {
  // "%" starts an escape and "=" ends a key, so neither may stand for itself.
  return byte >= 0x20 && byte <= 0x7E && byte != '%' && byte != '=';
}

// A character that the plain form cannot carry.
bool HasUnwritableCharacter(const std::u32string& text, bool key) {
  for (char32_t c : text) {
    // "=" matters in keys alone, because a line is cut at its first "=" and later ones belong to
    // the value.
    if (c == 0 || c == U'\n' || c == 0x1A || c > 0xFF || (key && c == U'=')) return true;
  }
  return false;
}

bool StartsWithMarker(const std::u32string& text) {
  if (text.size() < kMarkerLength) return false;
  for (std::size_t i = 0; i < kMarkerLength; ++i) {
    if (text[i] != static_cast<unsigned char>(kMarker[i])) return false;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t point) {
  // Surrogates and values above U+10FFFF have no valid UTF-8, and DecodeUtf8 would refuse them on
  // the way back.
  if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) point = kReplacement;
  if (point < 0x80) {
    out.push_back(static_cast<char>(point));
  } else if (point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (point >> 6)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else if (point < 0x10000) {
    // U+7F16 takes this branch and gives 0xE7, 0xBC, 0x96.
    out.push_back(static_cast<char>(0xE0 | (point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (point >> 18)));
    out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
  }
}

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool DecodeUtf8(const std::string& bytes, std::u32string& points) {
  points.clear();
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length;
    char32_t point;
    char32_t least;
    if (lead < 0x80) {
      points.push_back(lead);
      ++i;
      // 0xC0 and 0xC1 could only start overlong forms of values below 0x80, so two-byte leads
      // begin at 0xC2.
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      point = lead & 0x1F;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      point = lead & 0x0F;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      point = lead & 0x07;
      least = 0x10000;
    } else {
      return false;
    }
    // Checked before the inner loop, which reads up to bytes[i + length - 1].
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // The lead byte alone does not rule out every bad form: E0 80 80 gives 0, below least 0x800,
    // and ED A0 80 gives the surrogate 0xD800.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    points.push_back(point);
    i += length;
  }
  return true;
}

int HexValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A') + 10;
  // Lower-case digits are refused as well, because Encode writes only upper-case ones.
  return -1;
}

// The text an escaped form stands for, from the characters after the
// marker; false when they are not exactly what Encode writes for its bytes.
bool ReadEscapedBytes(const std::u32string& text, std::size_t from, std::u32string& decoded) {
  std::string bytes;
  bytes.reserve(text.size() - from);
  for (std::size_t i = from; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'%') {
      // A "%" needs two more characters, so a text cut off after "%E" is no escaped form.
      if (text.size() - i < 3) return false;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      const unsigned char byte = static_cast<unsigned char>(high * 16 + low);
      // "%41" is refused because "A" is written as itself; this leaves each text a single escaped
      // spelling.
      if (IsPlainInEscapedForm(byte)) return false;
      bytes.push_back(static_cast<char>(byte));
      i += 2;
    } else if (c < 0x80 && IsPlainInEscapedForm(static_cast<unsigned char>(c))) {
      bytes.push_back(static_cast<char>(c));
    } else {
      return false;
    }
  }
  return DecodeUtf8(bytes, decoded);
}

// Written out as a loop: an escaped form of an escaped form of ... is
// followed without recursion, each step shorter than the one before.
bool NeedsEscape(const std::u32string& text, bool key) {
  const std::u32string* current = &text;
  std::u32string decoded, next;
  for (;;) {
    // The value "%%UTF-8:%0A" passes this test at first, decodes to a line feed and fails it in
    // the second round, so it must be escaped. "%%UTF-8:abc" decodes to "abc", which needs no
    // escape, and stays plain.
    if (HasUnwritableCharacter(*current, key)) return true;
    if (!StartsWithMarker(*current)) return false;
    if (!ReadEscapedBytes(*current, kMarkerLength, next)) return false;
    // The plain text is an escaped form of next; it must be escaped in turn
    // exactly when next itself would be written escaped.
    decoded.swap(next);
    // The swap lets the next round read from decoded while it writes into next, so source and
    // target stay separate.
    current = &decoded;
  }
}

}  // namespace

bool NeedsEscapedForm(const wxString& text, bool key) {
  return NeedsEscape(ToPoints(text), key);
}

std::string Encode(const wxString& text, bool key) {
  const std::u32string points = ToPoints(text);
  std::string out;
  if (!NeedsEscape(points, key)) {
    out.reserve(points.size());
    // The cast loses nothing: NeedsEscape has already returned true for any character above 0xFF.
    for (char32_t c : points) out.push_back(static_cast<char>(c));
    return out;
  }
  std::string utf8;
  for (char32_t c : points) AppendUtf8(utf8, c);
  out = kMarker;
  // Each UTF-8 byte takes at most three characters, "%" and two digits.
  out.reserve(kMarkerLength + utf8.size() * 3);
  for (char c : utf8) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (IsPlainInEscapedForm(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHexDigits[byte >> 4]);
      out.push_back(kHexDigits[byte & 0x0F]);
    }
  }
  return out;
}

wxString Decode(const std::string& bytes, bool key) {
  std::u32string plain;
  plain.reserve(bytes.size());
  for (char c : bytes) plain.push_back(static_cast<unsigned char>(c));
  if (StartsWithMarker(plain)) {
    std::u32string decoded;
    // Both tests are needed: a well-formed escape of a text that Encode would write plainly, such
    // as "%%UTF-8:abc", is itself the text.
    if (ReadEscapedBytes(plain, kMarkerLength, decoded) && NeedsEscape(decoded, key))
      return FromPoints(decoded);
  }
  return FromPoints(plain);
}

}  // namespace config_text
