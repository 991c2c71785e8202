#pragma once

// Tokenizer of style sheet text after the CSS syntax rules, working on UTF-16
// units in place: every token is a range of the source text, so the source
// can always be rebuilt byte for byte from the tokens (comments included).
//
//   css::CssTokenizer tokenizer(text.data(), text.data() + text.size());
//   for (css::CssToken t = tokenizer.next(); t.type != css::CssTokenType::eof; t = tokenizer.next())
//     use(t.start, t.end, t.line);
//
// Input is taken as it is: a carriage return and line feed pair counts as one
// line break, NUL and lone surrogates count as the replacement character. The
// decoded value of a token (unescaped name, string contents, number) is worked
// out on demand by css::token_value and css::token_number, so a plain pass
// allocates nothing.

#include <cstdint>
#include <string>

#include "halcyne/halcyne_export.h"

namespace css {

enum class CssTokenType : std::uint8_t {
  eof,
  ident,
  function,
  at_keyword,
  hash,
  string,
  bad_string,
  url,
  bad_url,
  delim,
  number,
  percentage,
  dimension,
  whitespace,
  cdo,
  cdc,
  colon,
  semicolon,
  comma,
  left_bracket,
  right_bracket,
  left_paren,
  right_paren,
  left_brace,
  right_brace,
  comment,
};

// Flags of a token.
enum CssTokenFlags : std::uint8_t {
  // hash: the name would start an identifier ("id" hash rather than "unrestricted").
  token_flag_id = 1,
  // number, percentage, dimension: the number has a fraction or exponent.
  token_flag_number = 2,
  // number, percentage, dimension: the text starts with '+' or '-'.
  token_flag_signed = 4,
};

struct CssToken {
  CssTokenType type = CssTokenType::eof;
  std::uint8_t flags = 0;
  // dimension: offset of the unit from start.
  std::uint16_t unit_offset = 0;
  std::uint32_t start = 0;  // first unit of the token
  std::uint32_t end = 0;    // one past its last unit
  std::uint32_t line = 0;   // zero-based line of the first unit
};

class HALCYNE_API CssTokenizer {
 public:
  // The text must outlive the tokenizer. first_line is the line number given to
  // the first unit (a block of an HTML page starts at its own line).
  CssTokenizer(const char16_t* begin, const char16_t* end, std::uint32_t first_line = 0);

  // Returns the next token; eof (with start == end == length) at the end, and
  // on every call after.
  CssToken next();

  std::uint32_t position() const { return static_cast<std::uint32_t>(pos_ - begin_); }
  std::uint32_t line() const { return line_; }

 private:
  bool starts_ident(std::size_t ahead) const;
  bool starts_number(std::size_t ahead) const;
  bool valid_escape(std::size_t ahead) const;
  void consume_newline_aware(std::size_t units);
  void consume_escape();
  void consume_name();
  void consume_string(char16_t quote, CssToken& token);
  void consume_number(CssToken& token);
  void consume_numeric(CssToken& token);
  void consume_ident_like(CssToken& token);
  void consume_url(CssToken& token);
  void consume_bad_url_remnants();
  void consume_whitespace();

  const char16_t* begin_;
  const char16_t* pos_;
  const char16_t* end_;
  std::uint32_t line_;
};

// The decoded value of a token of the given text: the unescaped name of an
// ident, function (without '('), at-keyword (without '@') or hash (without
// '#'); the contents of a string or url; the unit of a dimension; the
// character of a delim. Other tokens give an empty text.
HALCYNE_API std::u16string token_value(const char16_t* text, const CssToken& token);

// The numeric value of a number, percentage or dimension token.
HALCYNE_API double token_number(const char16_t* text, const CssToken& token);

// The name a token type carries in the syntax rules ("ident-token", ...).
HALCYNE_API const char* token_type_name(CssTokenType type);

// Character classes of the syntax rules.
inline bool is_css_newline(char16_t c) {
  return c == u'\n' || c == u'\r' || c == u'\f';
}
inline bool is_css_whitespace(char16_t c) {
  return c == u' ' || c == u'\t' || is_css_newline(c);
}
// Non-ASCII characters that may stand in names. NUL and lone surrogates count
// as the replacement character (which may), and a surrogate pair stands for a
// character beyond U+FFFF (which may too).
inline bool is_css_non_ascii_name(char16_t c) {
  return c == 0xB7 || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || c == 0x203F || c == 0x2040 ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xDFFF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
}
inline bool is_css_name_start(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == 0 ||
         (c >= 0x80 && is_css_non_ascii_name(c));
}
inline bool is_css_digit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
inline bool is_css_name(char16_t c) {
  return is_css_name_start(c) || is_css_digit(c) || c == u'-';
}
inline bool is_css_hex(char16_t c) {
  return is_css_digit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace css
