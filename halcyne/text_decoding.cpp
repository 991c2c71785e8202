/*
 * Finds the charset of a page's bytes and converts them to UTF-16. choose_charset tries the
 * sources in order and takes the first that yields a known charset; labels pass through
 * canonical_charset, so differing spellings end in one name that can be given to decode_to_utf16.
 * charset_from_content_type extracts the server's label that choose_charset expects. The functions
 * keep no state between calls.
 */
#include "halcyne/text_decoding.h"

#include <unicode/ucnv.h>

#include <limits>

#include "charset/unicode_converter.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

namespace halcyne {
namespace detail {

namespace {

std::string lower_trimmed(std::string text) {
  auto not_space = [](unsigned char c) { return !std::isspace(c); };
  text.erase(text.begin(), std::find_if(text.begin(), text.end(), not_space));
  text.erase(std::find_if(text.rbegin(), text.rend(), not_space).base(), text.end());
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The value after "charset=" in text, as the web reads it from a
// Content-Type: optional quotes, ending at ";", white space or a quote.
std::string charset_parameter(const std::string& text) {
  // The lowered copy has the same length, so positions found in it fit text, and the value keeps
  // its original case.
  std::string lowered = text;
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t at = 0;
  while ((at = lowered.find("charset", at)) != std::string::npos) {
    std::size_t i = at + 7;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i >= text.size() || text[i] != '=') {
      // A "charset" without '=' after it is skipped: in "charsets; charset=koi8-r" the search goes
      // on and finds koi8-r.
      at += 7;
      continue;
    }
    ++i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    char quote = 0;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) quote = text[i++];
    std::size_t start = i;
    // White space ends an unquoted value only; a quote character of either kind ends both.
    while (i < text.size() && text[i] != ';' && text[i] != '"' && text[i] != '\'' &&
           (quote != 0 || !std::isspace(static_cast<unsigned char>(text[i]))))
      ++i;
    return text.substr(start, i - start);
  }
  return std::string();
}

bool valid_utf8(const unsigned char* p, std::size_t length) {
  const unsigned char* end = p + length;
  while (p < end) {
    unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    // C0 and C1 could only start overlong forms and F5 upward lies beyond Unicode, so they count
    // as invalid, as does a stray continuation byte.
    int extra = (c >= 0xC2 && c <= 0xDF)   ? 1
                : (c >= 0xE0 && c <= 0xEF) ? 2
                : (c >= 0xF0 && c <= 0xF4) ? 3
                                           : -1;
    // A sequence cut off at the end is invalid: E2 82 with nothing after it has extra 2 and 2
    // bytes left, where 3 are needed. This also keeps the reads of p[i] in bounds.
    if (extra < 0 || end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    // The second byte is narrowed for four lead bytes: E0 and F0 rule out overlong forms, ED the
    // surrogates U+D800 to U+DFFF, and F4 values above U+10FFFF.
    if (c == 0xE0 && p[1] < 0xA0) return false;
    if (c == 0xED && p[1] > 0x9F) return false;
    if (c == 0xF0 && p[1] < 0x90) return false;
    if (c == 0xF4 && p[1] > 0x8F) return false;
    p += extra + 1;
  }
  return true;
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// Attributes of one tag starting after its name; stops at ">".
struct TagScanner {
  const char* p;
  const char* end;

  // Reads one attribute and returns true, or returns false at '>' or the end, leaving p there. An
  // attribute without '=' gets an empty value. A true result means p has moved, since a name
  // character or '=' was consumed, so loops over next() end.
  bool next(std::string& name, std::string& value) {
    name.clear();
    value.clear();
    while (p < end && (std::isspace(static_cast<unsigned char>(*p)) || *p == '/')) ++p;
    if (p >= end || *p == '>') return false;
    while (p < end && !std::isspace(static_cast<unsigned char>(*p)) && *p != '=' && *p != '>' &&
           !(*p == '/' && name.size() > 0)) {
      name.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
      ++p;
    }
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (p >= end || *p != '=') return true;
    ++p;
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (p < end && (*p == '"' || *p == '\'')) {
      char quote = *p++;
      while (p < end && *p != quote) value.push_back(*p++);
      if (p < end) ++p;
    } else {
      while (p < end && !std::isspace(static_cast<unsigned char>(*p)) && *p != '>') value.push_back(*p++);
    }
    return true;
  }
};

}  // namespace

std::string charset_from_content_type(const std::string& content_type) {
  return charset_parameter(content_type);
}

std::string declared_charset(const char* data, std::size_t length) {
  const char* p = data;
  const char* end = data + std::min<std::size_t>(length, 1024);
  while (p < end) {
    // Comments are skipped whole, so a meta element inside one does not count. An unclosed comment
    // ends the search.
    if (end - p >= 4 && p[0] == '<' && p[1] == '!' && p[2] == '-' && p[3] == '-') {
      const char* close = p + 4;
      while (close + 2 < end && !(close[0] == '-' && close[1] == '-' && close[2] == '>')) ++close;
      p = close + 3;
      continue;
    }
    // The sixth character must be white space or '/', so "<metadata>" is not taken for a meta
    // element.
    if (end - p >= 6 && p[0] == '<' && std::tolower(static_cast<unsigned char>(p[1])) == 'm' &&
        std::tolower(static_cast<unsigned char>(p[2])) == 'e' &&
        std::tolower(static_cast<unsigned char>(p[3])) == 't' &&
        std::tolower(static_cast<unsigned char>(p[4])) == 'a' &&
        (std::isspace(static_cast<unsigned char>(p[5])) || p[5] == '/')) {
      TagScanner scanner{p + 5, end};
      std::string name, value, charset, content;
      bool http_equiv = false;
      while (scanner.next(name, value)) {
        if (name == "charset" && charset.empty()) charset = value;
        if (name == "http-equiv" && lower_trimmed(value) == "content-type") http_equiv = true;
        if (name == "content" && content.empty()) content = value;
      }
      p = scanner.p;
      if (!charset.empty()) {
        std::string found = canonical_charset(charset);
        // The tag was just matched byte by byte as ASCII, which UTF-16 text would not allow, so a
        // UTF-16 label here cannot be right and UTF-8 is used.
        if (!found.empty()) return found == "UTF-16LE" || found == "UTF-16BE" ? "UTF-8" : found;
      }
      // Reached also when the charset attribute held an unknown label; if this gives nothing
      // either, the search goes on with later tags.
      if (http_equiv && !content.empty()) {
        std::string found = canonical_charset(charset_parameter(content));
        if (!found.empty()) return found == "UTF-16LE" || found == "UTF-16BE" ? "UTF-8" : found;
      }
      continue;
    }
    ++p;
  }
  return std::string();
}

std::string canonical_charset(const std::string& label) {
  std::string key = lower_trimmed(label);
  if (key.empty()) return std::string();
  if (key == "utf-8" || key == "utf8" || key == "unicode-1-1-utf-8") return "UTF-8";
  if (key == "iso-8859-1" || key == "iso8859-1" || key == "latin1" || key == "l1" || key == "us-ascii" ||
      key == "ascii" || key == "windows-1252" || key == "cp1252" || key == "x-cp1252" ||
      key == "iso_8859-1" || key == "cp819" || key == "ibm819")
    return "windows-1252";
  if (key == "utf-16" || key == "utf-16le") return "UTF-16LE";
  if (key == "utf-16be") return "UTF-16BE";
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(key.c_str(), &status));
  if (U_FAILURE(status) || !converter) return std::string();
  status = U_ZERO_ERROR;
  const char* name = ucnv_getName(converter.get(), &status);
  if (U_FAILURE(status) || name == nullptr) return std::string();
  // The name the web knows it by, rather than the converter's own.
  for (const char* standard : {"MIME", "IANA"}) {
    // ICU functions do nothing when status already holds an error, so without the reset a failed
    // MIME lookup would block the IANA one.
    status = U_ZERO_ERROR;
    const char* known = ucnv_getStandardName(name, standard, &status);
    if (U_SUCCESS(status) && known != nullptr && known[0] != '\0') return known;
  }
  return name;
}

CharsetChoice choose_charset(const char* data, std::size_t length, const std::string& transport_charset) {
  CharsetChoice choice;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
  if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    choice.charset = "UTF-8";
    choice.bom_length = 3;
    choice.source = CharsetChoice::kByteOrderMark;
    return choice;
  }
  // FF FE means little-endian and FE FF big-endian. bom_length only reports the mark; the bytes
  // stay in data.
  if (length >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    choice.charset = bytes[0] == 0xFF ? "UTF-16LE" : "UTF-16BE";
    choice.bom_length = 2;
    choice.source = CharsetChoice::kByteOrderMark;
    return choice;
  }
  // An unknown server label yields an empty name and is passed over, so the page's declaration
  // still gets its turn.
  std::string transport = canonical_charset(transport_charset);
  if (!transport.empty()) {
    choice.charset = transport;
    choice.source = CharsetChoice::kTransport;
    return choice;
  }
  std::string declared = declared_charset(data, length);
  if (!declared.empty()) {
    choice.charset = declared;
    choice.source = CharsetChoice::kDeclaration;
    return choice;
  }
  // Looks at all the bytes, not just the first 1024. Empty and pure ASCII input is valid UTF-8; a
  // lone E9 byte at the end makes the page windows-1252.
  choice.charset = valid_utf8(bytes, length) ? "UTF-8" : "windows-1252";
  choice.source = CharsetChoice::kDefault;
  return choice;
}

std::u16string decode_to_utf16(const char* data, std::size_t length, const std::string& charset) {
  // The charset library's converter: the UTF-16 forms by its own byte-order
  // rules, everything else through ICU with malformed bytes substituted.
  // An unknown name throws the library's BadCharset.
  tools::UnicodeConverter converter(charset.c_str());
  std::u16string out;
  // Tested after the converter is built, so an unknown charset throws for empty input as well.
  if (length == 0) return out;
  // toUnicode is given the length as an int, and a larger one would not survive the cast.
  if (length > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::runtime_error("The page is too large to decode");
  }
  tools::module_u16string text;
  converter.toUnicode(text, data, static_cast<int>(length));
  out.assign(text.data(), text.size());
  return out;
}

}  // namespace detail
}  // namespace halcyne
