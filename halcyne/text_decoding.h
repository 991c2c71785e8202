#pragma once

// Internal: turning a downloaded page's bytes into text, the way browsers do:
// a byte-order mark first, then the charset the server named, then the
// page's own declaration (a meta element within its first 1024 bytes), and
// without any of them UTF-8 when the bytes are valid UTF-8, else
// windows-1252.

#include <string>

namespace halcyne {
namespace detail {

struct CharsetChoice {
  std::string charset;  // a name decode_to_utf16 understands
  std::size_t bom_length = 0;
  enum Source { kByteOrderMark, kTransport, kDeclaration, kDefault } source = kDefault;
};

// The charset named by a Content-Type value ("text/html; charset=utf-8"), or
// empty.
std::string charset_from_content_type(const std::string& content_type);
// The charset declared by a meta element in the first 1024 bytes, or empty.
std::string declared_charset(const char* data, std::size_t length);
// The charset a label stands for, or empty for an unknown label. Labels the
// web treats as windows-1252 (ISO-8859-1, US-ASCII, ...) become
// windows-1252.
std::string canonical_charset(const std::string& label);

CharsetChoice choose_charset(const char* data, std::size_t length, const std::string& transport_charset);

// The UTF-16 text of bytes in charset; unmappable bytes become U+FFFD.
// Throws (the charset library's BadCharset) for a charset it cannot convert from. This is
// the only place where bytes become text.
std::u16string decode_to_utf16(const char* data, std::size_t length, const std::string& charset);

}  // namespace detail
}  // namespace halcyne
