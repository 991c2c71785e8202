/*
 * Splits CSS text into tokens that hold only offsets, flags and a line, and decodes their values
 * on demand. CssTokenizer::next looks at the first unit, picks a consume function and moves pos_
 * past the token; white space and comments come out as tokens too. The free functions token_value
 * and token_number later read the same text again through the offsets, so they need the pointer
 * the tokenizer was given as begin. Scanning and decoding are written separately and must agree on
 * where names and escapes end: a change to one side needs the same change on the other.
 */
#include "halcyne/css/css_tokenizer.h"

#include <cstdlib>

namespace css {

namespace {

// Negative, so that no UTF-16 unit, not even NUL, can be taken for the end.
constexpr int kEof = -1;

bool newline(int c) {
  return c == '\n' || c == '\r' || c == '\f';
}
bool whitespace(int c) {
  return c == ' ' || c == '\t' || newline(c);
}
// The sign test keeps kEof out: cast to char16_t, -1 would become the unit 0xFFFF.
bool name_char(int c) {
  return c >= 0 && is_css_name(static_cast<char16_t>(c));
}
bool hex(int c) {
  return c >= 0 && is_css_hex(static_cast<char16_t>(c));
}
// NUL is not in these ranges: it may stand in a url and is decoded to U+FFFD. Tab and the line
// breaks are left out as well, since they count as white space.
bool non_printable(int c) {
  return (c >= 1 && c <= 8) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

// The unit must already be known as a hex digit; anything else gives a meaningless number.
int hex_value(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return c - u'A' + 10;
}

// Reads text as code points with the replacement rules of the syntax.
struct Reader {
  const char16_t* pos;
  const char16_t* end;
  int peek(std::size_t k = 0) const { return pos + k < end ? pos[k] : kEof; }
  // A backslash that is the last unit counts as valid, since kEof is no newline; decode_escape
  // turns it into U+FFFD. CssTokenizer::valid_escape keeps the same rule.
  bool valid_escape(std::size_t k = 0) const { return peek(k) == '\\' && !newline(peek(k + 1)); }
};

void append_code_point(std::u16string& out, std::uint32_t cp) {
  // Zero, surrogates and values above the Unicode range can be written as hex escapes but are no
  // usable characters.
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp >= 0x10000) {
    // Splits the code point into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
    // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Appends one unit of plain text, with NUL and lone surrogates replaced.
void append_unit(std::u16string& out, Reader& r) {
  // Reads without a bounds test, so the caller must make sure that a unit is left. A proper
  // surrogate pair is taken whole, which moves the reader by two.
  char16_t c = *r.pos;
  if (c == 0) {
    out.push_back(0xFFFD);
    ++r.pos;
  } else if (c >= 0xD800 && c <= 0xDBFF && r.pos + 1 < r.end && r.pos[1] >= 0xDC00 && r.pos[1] <= 0xDFFF) {
    out.push_back(c);
    out.push_back(r.pos[1]);
    r.pos += 2;
  } else if (c >= 0xD800 && c <= 0xDFFF) {
    out.push_back(0xFFFD);
    ++r.pos;
  } else {
    out.push_back(c);
    ++r.pos;
  }
}

// The reader stands on a backslash that starts a valid escape.
void decode_escape(Reader& r, std::u16string& out) {
  ++r.pos;
  if (r.pos >= r.end) {
    out.push_back(0xFFFD);
    return;
  }
  if (hex(r.peek())) {
    std::uint32_t cp = 0;
    int n = 0;
    // Six digits at most, so cp stays below 0x1000000 and cannot overflow.
    while (n < 6 && hex(r.peek())) {
      cp = cp * 16 + hex_value(*r.pos);
      ++r.pos;
      ++n;
    }
    // One white space after the digits belongs to the escape and ends it, with CR LF as one: \26 B
    // decodes to &B, without the space.
    if (r.peek() == '\r' && r.peek(1) == '\n')
      r.pos += 2;
    else if (whitespace(r.peek()))
      ++r.pos;
    append_code_point(out, cp);
    return;
  }
  // A backslash before anything but a hex digit just makes the next character stand for itself.
  append_unit(out, r);
}

// Leaves the reader on the first unit that is not part of the name; token_value relies on this to
// find the parenthesis after a url name.
void decode_name(Reader& r, std::u16string& out) {
  for (;;) {
    int c = r.peek();
    if (name_char(c)) {
      append_unit(out, r);
    } else if (r.valid_escape()) {
      decode_escape(r, out);
    } else {
      return;
    }
  }
}

}  // namespace

// The text is not copied: it must outlive the tokenizer, and token offsets count from begin.
CssTokenizer::CssTokenizer(const char16_t* begin, const char16_t* end, std::uint32_t first_line)
    : begin_(begin), pos_(begin), end_(end), line_(first_line) {}

// Looks ahead units past pos_ without moving. A backslash as the last unit is valid, one before a
// line break is not.
bool CssTokenizer::valid_escape(std::size_t ahead) const {
  return pos_ + ahead < end_ && pos_[ahead] == u'\\' &&
         !(pos_ + ahead + 1 < end_ && is_css_newline(pos_[ahead + 1]));
}

// A leading hyphen needs a name start, a second hyphen or an escape after it: -a and --x start a
// name, -5 and a single hyphen at the end do not.
bool CssTokenizer::starts_ident(std::size_t ahead) const {
  if (pos_ + ahead >= end_) return false;
  char16_t c = pos_[ahead];
  if (c == u'-') {
    if (pos_ + ahead + 1 >= end_) return false;
    char16_t d = pos_[ahead + 1];
    return is_css_name_start(d) || d == u'-' || valid_escape(ahead + 1);
  }
  if (is_css_name_start(c)) return true;
  if (c == u'\\') return valid_escape(ahead);
  return false;
}

// Accepts a sign or a point only when a digit follows in the right place: 5, .5 and -.5 start a
// number, while +a and -. do not.
bool CssTokenizer::starts_number(std::size_t ahead) const {
  if (pos_ + ahead >= end_) return false;
  char16_t c = pos_[ahead];
  auto dig = [this](std::size_t k) { return pos_ + k < end_ && is_css_digit(pos_[k]); };
  if (c == u'+' || c == u'-') {
    if (dig(ahead + 1)) return true;
    return pos_ + ahead + 1 < end_ && pos_[ahead + 1] == u'.' && dig(ahead + 2);
  }
  if (c == u'.') return dig(ahead + 1);
  return is_css_digit(c);
}

// Call only where valid_escape holds. It must pass over exactly the units that decode_escape
// reads, or the token's end and its decoded value drift apart.
void CssTokenizer::consume_escape() {
  ++pos_;  // the backslash
  if (pos_ >= end_) return;
  if (is_css_hex(*pos_)) {
    int n = 0;
    while (n < 6 && pos_ < end_ && is_css_hex(*pos_)) {
      ++pos_;
      ++n;
    }
    // CR LF is tested first; otherwise the escape would end between the two units and leave the LF
    // behind.
    if (pos_ + 1 < end_ && pos_[0] == u'\r' && pos_[1] == u'\n')
      pos_ += 2;
    else if (pos_ < end_ && is_css_whitespace(*pos_))
      ++pos_;
    return;
  }
  // Takes both halves of a surrogate pair, so that no token ends in the middle of a character.
  if (*pos_ >= 0xD800 && *pos_ <= 0xDBFF && pos_ + 1 < end_ && pos_[1] >= 0xDC00 && pos_[1] <= 0xDFFF)
    pos_ += 2;
  else
    ++pos_;
}

// May consume nothing; callers that need a name test for its start beforehand.
void CssTokenizer::consume_name() {
  for (;;) {
    if (pos_ < end_ && is_css_name(*pos_))
      ++pos_;
    else if (valid_escape(0))
      consume_escape();
    else
      return;
  }
}

void CssTokenizer::consume_whitespace() {
  while (pos_ < end_ && is_css_whitespace(*pos_)) ++pos_;
}

void CssTokenizer::consume_string(char16_t quote, CssToken& token) {
  ++pos_;
  for (;;) {
    // A string cut off by the end of the text is still a string token, just without its closing
    // quote.
    if (pos_ >= end_) {
      token.type = CssTokenType::string;
      return;
    }
    char16_t c = *pos_;
    if (c == quote) {
      ++pos_;
      token.type = CssTokenType::string;
      return;
    }
    // The line break is not consumed, so next gives it out as white space and scanning goes on
    // from there.
    if (is_css_newline(c)) {
      token.type = CssTokenType::bad_string;
      return;
    }
    if (c == u'\\') {
      if (pos_ + 1 >= end_) {
        ++pos_;
      } else if (is_css_newline(pos_[1])) {
        // A backslash before a line break continues the string on the next line; 3 units cover the
        // backslash with CR LF, 2 the backslash with a single break.
        pos_ += (pos_[1] == u'\r' && pos_ + 2 < end_ && pos_[2] == u'\n') ? 3 : 2;
      } else {
        consume_escape();
      }
      continue;
    }
    ++pos_;
  }
}

// Expects starts_number(0) to hold, as the first unit is read unchecked. token_flag_number is set
// only by a fraction or an exponent: 12 leaves it clear, 1.0 and 1e3 set it.
void CssTokenizer::consume_number(CssToken& token) {
  if (*pos_ == u'+' || *pos_ == u'-') {
    token.flags |= token_flag_signed;
    ++pos_;
  }
  while (pos_ < end_ && is_css_digit(*pos_)) ++pos_;
  // The point needs a digit behind it; in 5. the point is left for the next token.
  if (pos_ + 1 < end_ && *pos_ == u'.' && is_css_digit(pos_[1])) {
    token.flags |= token_flag_number;
    pos_ += 2;
    while (pos_ < end_ && is_css_digit(*pos_)) ++pos_;
  }
  // The e is part of the number only if digits follow, after a sign or not. So 1e3 is one number,
  // but in 1em the e stays for consume_name as the start of the unit.
  if (pos_ + 1 < end_ && (*pos_ == u'e' || *pos_ == u'E')) {
    std::size_t k = 1;
    if (pos_[1] == u'+' || pos_[1] == u'-') k = 2;
    if (pos_ + k < end_ && is_css_digit(pos_[k])) {
      token.flags |= token_flag_number;
      pos_ += k;
      while (pos_ < end_ && is_css_digit(*pos_)) ++pos_;
    }
  }
}

void CssTokenizer::consume_numeric(CssToken& token) {
  consume_number(token);
  if (starts_ident(0)) {
    token.type = CssTokenType::dimension;
    // The offset separates number and unit for later reading: 12px gets 2. The field has 16 bits,
    // so larger offsets are held at 0xFFFF instead of wrapping round.
    std::size_t offset = (pos_ - begin_) - token.start;
    token.unit_offset = static_cast<std::uint16_t>(offset > 0xFFFF ? 0xFFFF : offset);
    consume_name();
  } else if (pos_ < end_ && *pos_ == u'%') {
    ++pos_;
    token.type = CssTokenType::percentage;
  } else {
    token.type = CssTokenType::number;
  }
}

void CssTokenizer::consume_bad_url_remnants() {
  for (;;) {
    if (pos_ >= end_) return;
    if (*pos_ == u')') {
      ++pos_;
      return;
    }
    // Skipping escapes whole keeps an escaped right parenthesis from ending the bad url.
    if (valid_escape(0))
      consume_escape();
    else
      ++pos_;
  }
}

// Starts just behind the opening parenthesis. The end of the text closes the url as a parenthesis
// would; each bad_url exit first skips the remnants, so that scanning resumes behind the whole
// construct.
void CssTokenizer::consume_url(CssToken& token) {
  consume_whitespace();
  for (;;) {
    if (pos_ >= end_) {
      token.type = CssTokenType::url;
      return;
    }
    char16_t c = *pos_;
    if (c == u')') {
      ++pos_;
      token.type = CssTokenType::url;
      return;
    }
    if (is_css_whitespace(c)) {
      consume_whitespace();
      // White space may only stand before the closing parenthesis: url(a b) is a bad url.
      if (pos_ >= end_ || *pos_ == u')') {
        if (pos_ < end_) ++pos_;
        token.type = CssTokenType::url;
        return;
      }
      consume_bad_url_remnants();
      token.type = CssTokenType::bad_url;
      return;
    }
    if (c == u'"' || c == u'\'' || c == u'(' || non_printable(c)) {
      consume_bad_url_remnants();
      token.type = CssTokenType::bad_url;
      return;
    }
    if (c == u'\\') {
      // Here a backslash fails the test only when a line break follows it.
      if (valid_escape(0)) {
        consume_escape();
      } else {
        consume_bad_url_remnants();
        token.type = CssTokenType::bad_url;
        return;
      }
      continue;
    }
    ++pos_;
  }
}

void CssTokenizer::consume_ident_like(CssToken& token) {
  const char16_t* name_begin = pos_;
  consume_name();
  bool is_url = false;
  std::size_t length = pos_ - name_begin;
  // A name of three units can be compared as it stands: with an escape in it, it would decode to
  // fewer than three characters. Setting bit 0x20 folds the case of the ASCII letters.
  if (length == 3) {
    is_url =
        (name_begin[0] | 0x20) == u'u' && (name_begin[1] | 0x20) == u'r' && (name_begin[2] | 0x20) == u'l';
  } else if (length > 3) {
    bool escaped = false;
    for (const char16_t* p = name_begin; p < pos_; ++p) escaped = escaped || *p == u'\\';
    // A longer name can spell url only through escapes, as \75rl does, so decoding is done just
    // for names that hold a backslash.
    if (escaped) {
      Reader r{name_begin, pos_};
      std::u16string value;
      decode_name(r, value);
      is_url = value.size() == 3 && (value[0] | 0x20) == u'u' && (value[1] | 0x20) == u'r' &&
               (value[2] | 0x20) == u'l';
    }
  }
  if (pos_ < end_ && *pos_ == u'(') {
    ++pos_;
    if (is_url) {
      // url( followed by a quoted string is a function; the white space before
      // the string stays a token of its own.
      const char16_t* p = pos_;
      while (p < end_ && is_css_whitespace(*p)) ++p;
      // pos_ stays behind the parenthesis while p looks ahead, so the token ends there and the
      // string follows as its own token.
      if (p < end_ && (*p == u'"' || *p == u'\'')) {
        token.type = CssTokenType::function;
        return;
      }
      consume_url(token);
      return;
    }
    token.type = CssTokenType::function;
    return;
  }
  token.type = CssTokenType::ident;
}

// Each call moves past one token. At the end of the text it returns an empty range and leaves pos_
// alone, so further calls give the same result.
CssToken CssTokenizer::next() {
  CssToken token;
  token.start = static_cast<std::uint32_t>(pos_ - begin_);
  // Taken before line_ advances: a token carries the line on which it starts.
  token.line = line_;
  if (pos_ >= end_) {
    token.end = token.start;
    return token;
  }
  char16_t c = *pos_;
  switch (c) {
    case u'/':
      if (pos_ + 1 < end_ && pos_[1] == u'*') {
        pos_ += 2;
        while (pos_ < end_ && !(pos_[0] == u'*' && pos_ + 1 < end_ && pos_[1] == u'/')) ++pos_;
        // The loop stops before end_ only on a closing mark; an unclosed comment runs to the end
        // of the text.
        pos_ = pos_ < end_ ? pos_ + 2 : end_;
        token.type = CssTokenType::comment;
      } else {
        ++pos_;
        token.type = CssTokenType::delim;
      }
      break;
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'\f':
      consume_whitespace();
      token.type = CssTokenType::whitespace;
      break;
    case u'"':
    case u'\'':
      consume_string(c, token);
      break;
    case u'#':
      if ((pos_ + 1 < end_ && is_css_name(pos_[1])) || valid_escape(1)) {
        // The flag tells hashes that could be an identifier from the others: #a1 gets it, #1a is a
        // hash without it.
        if (starts_ident(1)) token.flags |= token_flag_id;
        ++pos_;
        consume_name();
        token.type = CssTokenType::hash;
      } else {
        ++pos_;
        token.type = CssTokenType::delim;
      }
      break;
    case u'(':
      ++pos_;
      token.type = CssTokenType::left_paren;
      break;
    case u')':
      ++pos_;
      token.type = CssTokenType::right_paren;
      break;
    case u'[':
      ++pos_;
      token.type = CssTokenType::left_bracket;
      break;
    case u']':
      ++pos_;
      token.type = CssTokenType::right_bracket;
      break;
    case u'{':
      ++pos_;
      token.type = CssTokenType::left_brace;
      break;
    case u'}':
      ++pos_;
      token.type = CssTokenType::right_brace;
      break;
    case u',':
      ++pos_;
      token.type = CssTokenType::comma;
      break;
    case u':':
      ++pos_;
      token.type = CssTokenType::colon;
      break;
    case u';':
      ++pos_;
      token.type = CssTokenType::semicolon;
      break;
    case u'+':
    case u'.':
      if (starts_number(0)) {
        consume_numeric(token);
      } else {
        ++pos_;
        token.type = CssTokenType::delim;
      }
      break;
    case u'-':
      if (starts_number(0)) {
        consume_numeric(token);
      } else if (pos_ + 2 < end_ && pos_[1] == u'-' && pos_[2] == u'>') {
        pos_ += 3;
        token.type = CssTokenType::cdc;
      } else if (starts_ident(0)) {
        consume_ident_like(token);
      } else {
        ++pos_;
        token.type = CssTokenType::delim;
      }
      break;
    case u'<':
      if (pos_ + 3 < end_ && pos_[1] == u'!' && pos_[2] == u'-' && pos_[3] == u'-') {
        pos_ += 4;
        token.type = CssTokenType::cdo;
      } else {
        ++pos_;
        token.type = CssTokenType::delim;
      }
      break;
    case u'@':
      // starts_ident looks past the at sign; without a name behind it the sign is a delim.
      if (starts_ident(1)) {
        ++pos_;
        consume_name();
        token.type = CssTokenType::at_keyword;
      } else {
        ++pos_;
        token.type = CssTokenType::delim;
      }
      break;
    case u'\\':
      if (valid_escape(0)) {
        consume_ident_like(token);
      } else {
        ++pos_;
        token.type = CssTokenType::delim;
      }
      break;
    default:
      if (is_css_digit(c)) {
        consume_numeric(token);
      } else if (is_css_name_start(c)) {
        consume_ident_like(token);
      } else {
        ++pos_;
        token.type = CssTokenType::delim;
      }
      break;
  }
  // The branches above take one unit for a delim. If that was a high surrogate, its low half is
  // added here, before the end offset is computed.
  if (token.type == CssTokenType::delim && c >= 0xD800 && c <= 0xDBFF && pos_ < end_ && *pos_ >= 0xDC00 &&
      *pos_ <= 0xDFFF)
    ++pos_;
  token.end = static_cast<std::uint32_t>(pos_ - begin_);
  // Line breaks inside the token; a CR LF pair counts once (at its LF).
  if (token.type != CssTokenType::delim) {
    for (const char16_t* p = begin_ + token.start; p < pos_; ++p) {
      char16_t u = *p;
      if (u == u'\n' || u == u'\f' || (u == u'\r' && !(p + 1 < end_ && p[1] == u'\n'))) ++line_;
    }
  }
  return token;
}

// Whether a run of text can stand for itself as a decoded name (no escape,
// no NUL, no surrogate).
static bool plain_name(const char16_t* begin, const char16_t* end) {
  // An empty range counts as plain. Surrogates go the slow way because only append_unit can tell a
  // pair from a lone half.
  for (const char16_t* p = begin; p < end; ++p)
    if (*p == u'\\' || *p == 0 || (*p >= 0xD800 && *p <= 0xDFFF)) return false;
  return true;
}

// Gives the decoded name, string or url content, and the unit alone for a dimension: 12px gives
// px. Types without a case, such as numbers, comments and bad strings, give an empty string.
std::u16string token_value(const char16_t* text, const CssToken& token) {
  std::u16string out;
  Reader r{text + token.start, text + token.end};
  // Names without escapes are their own text.
  if (token.type == CssTokenType::ident || token.type == CssTokenType::at_keyword ||
      token.type == CssTokenType::hash || token.type == CssTokenType::function) {
    const char16_t* begin =
        r.pos + (token.type == CssTokenType::ident || token.type == CssTokenType::function ? 0 : 1);
    const char16_t* end = r.end - (token.type == CssTokenType::function ? 1 : 0);
    // The range leaves out the leading mark of a hash or at-keyword and the parenthesis of a
    // function; a name that is not plain is decoded below.
    if (begin <= end && plain_name(begin, end)) return std::u16string(begin, end);
  }
  switch (token.type) {
    case CssTokenType::ident:
      decode_name(r, out);
      break;
    case CssTokenType::function:
      decode_name(r, out);
      break;
    case CssTokenType::at_keyword:
    case CssTokenType::hash:
      ++r.pos;
      decode_name(r, out);
      break;
    case CssTokenType::dimension:
      r.pos += token.unit_offset;
      decode_name(r, out);
      break;
    case CssTokenType::delim:
      while (r.pos < r.end) append_unit(out, r);
      break;
    case CssTokenType::string: {
      char16_t quote = *r.pos++;
      while (r.pos < r.end) {
        int c = r.peek();
        // The closing quote may be missing, so the loop is also bounded by the token's end.
        if (c == quote) break;
        if (c == '\\') {
          // A backslash at the end of the text adds nothing to a string, unlike in a name, where
          // it decodes to U+FFFD.
          if (r.pos + 1 >= r.end) {
            ++r.pos;
          } else if (newline(r.peek(1))) {
            // An escaped line break vanishes from the value, with CR LF as one.
            r.pos += (r.peek(1) == '\r' && r.peek(2) == '\n') ? 3 : 2;
          } else {
            decode_escape(r, out);
          }
          continue;
        }
        append_unit(out, r);
      }
      break;
    }
    case CssTokenType::url: {
      // Skip "url(" (possibly escaped) and the white space after it.
      std::u16string name;
      decode_name(r, name);
      ++r.pos;
      while (r.pos < r.end && whitespace(r.peek())) ++r.pos;
      const char16_t* stop = r.end;
      if (stop > r.pos && stop[-1] == u')') --stop;
      while (stop > r.pos && whitespace(stop[-1])) --stop;
      Reader inner{r.pos, stop};
      while (inner.pos < inner.end) {
        // No test for a valid escape is needed: consume_url has already made a url with any other
        // backslash a bad_url.
        if (inner.peek() == '\\')
          decode_escape(inner, out);
        else
          append_unit(out, inner);
      }
      break;
    }
    default:
      break;
  }
  return out;
}

// Meant for number, percentage and dimension tokens. A percentage gives the written figure, so 50%
// is 50, and -1.5e2px with its unit_offset of 6 gives -150.
double token_number(const char16_t* text, const CssToken& token) {
  std::uint32_t end = token.end;
  if (token.type == CssTokenType::dimension)
    end = token.start + token.unit_offset;
  else if (token.type == CssTokenType::percentage)
    end = token.end - 1;
  std::string ascii;
  ascii.reserve(end - token.start);
  // The digits, signs, points and exponent letters of a number are ASCII, so the narrowing loses
  // nothing.
  for (std::uint32_t i = token.start; i < end; ++i) ascii.push_back(static_cast<char>(text[i]));
  return std::strtod(ascii.c_str(), nullptr);
}

// Returns string literals, which the caller must not free.
const char* token_type_name(CssTokenType type) {
  switch (type) {
    case CssTokenType::eof:
      return "EOF-token";
    case CssTokenType::ident:
      return "ident-token";
    case CssTokenType::function:
      return "function-token";
    case CssTokenType::at_keyword:
      return "at-keyword-token";
    case CssTokenType::hash:
      return "hash-token";
    case CssTokenType::string:
      return "string-token";
    case CssTokenType::bad_string:
      return "bad-string-token";
    case CssTokenType::url:
      return "url-token";
    case CssTokenType::bad_url:
      return "bad-url-token";
    case CssTokenType::delim:
      return "delim-token";
    case CssTokenType::number:
      return "number-token";
    case CssTokenType::percentage:
      return "percentage-token";
    case CssTokenType::dimension:
      return "dimension-token";
    case CssTokenType::whitespace:
      return "whitespace-token";
    case CssTokenType::cdo:
      return "CDO-token";
    case CssTokenType::cdc:
      return "CDC-token";
    case CssTokenType::colon:
      return "colon-token";
    case CssTokenType::semicolon:
      return "semicolon-token";
    case CssTokenType::comma:
      return "comma-token";
    case CssTokenType::left_bracket:
      return "[-token";
    case CssTokenType::right_bracket:
      return "]-token";
    case CssTokenType::left_paren:
      return "(-token";
    case CssTokenType::right_paren:
      return ")-token";
    case CssTokenType::left_brace:
      return "{-token";
    case CssTokenType::right_brace:
      return "}-token";
    case CssTokenType::comment:
      return "comment";
  }
  // Reached only by a value that is none of the cases above, so callers get an empty string and
  // never null.
  return "";
}

}  // namespace css
