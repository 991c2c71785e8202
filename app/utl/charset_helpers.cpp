#include "app/utl/charset_helpers.h"

#include <algorithm>
#include <climits>

#include "app/utl/module_text.h"
#include "charset/charset_detector.h"
#include "charset/facets.h"
#include "charset/single_byte_encoder.h"
#include "charset/unicode_converter.h"
#include "tools/module_string.h"
#include "tools/utf_conversion.h"

namespace utl {

namespace {

tools::module_u16string ModuleName(const std::u16string& charset) {
  return tools::module_u16string(charset.begin(), charset.end());
}

bool IsWideForm(const tools::module_u16string& name) {
  return name.compare(0, 6, u"UTF-16") == 0 || name.compare(0, 6, u"UTF-32") == 0;
}

// Whether the bytes could be UTF-16 or UTF-32 text at all: such text starts
// with a byte-order mark or, for markup and Latin text, holds zero bytes.
bool CouldBeWide(const std::string& bytes) {
  if (bytes.size() >= 2 &&
      ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
    return true;
  return bytes.find('\0') != std::string::npos;
}

// Runs the detection of a page on detector and returns its charset. For a
// short text the detector may offer only the UTF-16 forms, which bytes
// without a byte-order mark or a zero byte cannot be: the best other
// candidate is taken then, else the user's country's first charset, else
// UTF-8.
std::u16string Detect(tools::CharsetDetector& detector, const std::string& bytes) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) throw std::length_error("page too large to detect");
  tools::module_u16string name = detector.analyzeHtml(bytes.data(), static_cast<int>(bytes.size()), 5);
  if (IsWideForm(name) && !CouldBeWide(bytes)) {
    name.clear();
    for (const auto& candidate : detector.getAllDetectedEncodings()) {
      if (!IsWideForm(candidate)) {
        name = candidate;
        break;
      }
    }
    if (name.empty() && tools::hasFacet<tools::CountryCharsets>(tools::Locale::global)) {
      const auto& country = tools::useFacet<tools::CountryCharsets>(tools::Locale::global);
      if (country.count() > 0) name = country.xat(0);
    }
    if (name.empty()) name = u"UTF-8";
  }
  return std::u16string(name.begin(), name.end());
}

}  // namespace

wxString DecodeText(const std::string& bytes, const std::u16string& charset) {
  try {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return wxString();
    const tools::UnicodeConverter converter(ModuleName(charset));
    tools::module_u16string text;
    converter.toUnicode(text, bytes.data(), static_cast<int>(bytes.size()));
    const std::size_t end = text.find(u'\0');
    return ToWxString(text.data(), end == tools::module_u16string::npos ? text.size() : end);
  } catch (...) {
    return wxString();
  }
}

std::string EncodeText(const wxString& text, const std::u16string& charset) {
  try {
    const tools::UnicodeConverter converter(ModuleName(charset));
    const std::u16string units = ToUtf16(text);
    tools::module_std_string bytes;
    converter.fromUnicode(bytes, units.c_str(), -1);
    return std::string(bytes.begin(), bytes.end());
  } catch (...) {
    return std::string();
  }
}

std::u16string DetectPageCharset(const std::string& bytes) {
  tools::CharsetDetector detector;
  return Detect(detector, bytes);
}

wxString DecodePageText(const std::string& bytes) {
  return DecodeText(bytes, DetectPageCharset(bytes));
}

std::string ConvertPageToUtf8(const std::string& bytes) {
  const std::u16string charset = DetectPageCharset(bytes);
  if (charset == u"UTF-8") return bytes;
  return EncodeText(DecodeText(bytes, charset), u"UTF-8");
}

bool DecodeWholeText(const std::string& bytes, const std::u16string& charset, std::string& utf8) {
  try {
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
    const tools::UnicodeConverter converter(ModuleName(charset));
    tools::module_u16string text;
    if (!bytes.empty()) converter.toUnicode(text, bytes.data(), static_cast<int>(bytes.size()));
    utf8 = tools::windows::utf16_to_utf8(text.data(), text.size());
    return true;
  } catch (...) {
    return false;
  }
}

bool EncodeWholeText(const std::string& utf8, const std::u16string& charset, std::string& bytes) {
  try {
    const tools::UnicodeConverter converter(ModuleName(charset));
    const tools::module_wstring units = tools::windows::utf8_to_utf16(utf8.data(), utf8.size());
    if (units.size() > static_cast<std::size_t>(INT_MAX)) return false;
    tools::module_std_string encoded;
    if (!units.empty()) converter.fromUnicode(encoded, units.data(), static_cast<int>(units.size()));
    if (encoded.empty() && !units.empty()) return false;
    bytes.assign(encoded.begin(), encoded.end());
    return true;
  } catch (...) {
    return false;
  }
}

bool EncodeWholeTextExactly(const std::string& utf8, const std::u16string& charset, std::string& bytes) {
  const bool unicode = charset == u"UTF-8" || charset.compare(0, 6, u"UTF-16") == 0;
  if (unicode) return EncodeWholeText(utf8, charset, bytes);
  try {
    // A charset of one byte per character takes the text straight from
    // UTF-8 through its table, whose bytes read back as their characters by
    // construction; a text the table cannot take whole is left to the
    // converters and the read-back below.
    const tools::SingleByteEncoder table(ModuleName(charset));
    std::string direct;
    if (table.encodeUtf8(utf8.data(), utf8.size(), direct)) {
      bytes.swap(direct);
      return true;
    }
    const tools::UnicodeConverter converter(ModuleName(charset));
    const tools::module_wstring units = tools::windows::utf8_to_utf16(utf8.data(), utf8.size());
    if (units.size() > static_cast<std::size_t>(INT_MAX)) return false;
    tools::module_std_string encoded;
    if (!units.empty()) converter.fromUnicode(encoded, units.data(), static_cast<int>(units.size()));
    if (encoded.empty() && !units.empty()) return false;
    if (encoded.size() > static_cast<std::size_t>(INT_MAX)) return false;
    tools::module_u16string back;
    if (!encoded.empty()) converter.toUnicode(back, encoded.data(), static_cast<int>(encoded.size()));
    if (back.size() != units.size() || !std::equal(back.begin(), back.end(), units.begin())) return false;
    bytes.assign(encoded.begin(), encoded.end());
    return true;
  } catch (...) {
    return false;
  }
}

bool IsConvertibleCharset(const std::u16string& charset) {
  std::string bytes;
  std::string utf8;
  return !charset.empty() && EncodeWholeText("a", charset, bytes) && DecodeWholeText(bytes, charset, utf8);
}

void ListDetectedCharsets(const std::string& bytes, std::vector<std::u16string>& names) {
  tools::CharsetDetector detector;
  Detect(detector, bytes);
  names.clear();
  for (const auto& name : detector.getAllDetectedEncodings()) names.emplace_back(name.begin(), name.end());
}

}  // namespace utl
