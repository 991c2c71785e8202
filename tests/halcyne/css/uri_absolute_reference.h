/*
 * Works out the text that the tests expect for a given sheet and base. reference_absolute collects
 * the tokens, walks them by index and copies the source through, putting in a new address where
 * the helpers find that one is needed, escaped for the place it stands in. Resolving is left to
 * the library's own resolve_uri, so a comparison checks which addresses are rewritten and how, not
 * the resolving itself. reference_escape stands apart and handles line breaks and outer white
 * space.
 */
#pragma once

// The sheet-text preparation as it was first written, kept as the oracle
// that the single-pass versions are compared with, byte for byte: every
// relative address made absolute by a pass over the tokenizer's whole token
// list, and the line breaks made spaces and the ends trimmed in copies.

#include <string>
#include <vector>

#include "halcyne/css/css_tokenizer.h"
#include "halcyne/css/uri_absolute.h"

namespace qv_css_test {

namespace reference_detail {

inline bool is_alpha(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A scheme is a letter, then letters, digits, +, - or . up to a colon. data:x has one; a/b:c has
// none, as the slash comes before the colon, and neither has //cdn.test/f.png, which is therefore
// resolved.
inline bool has_scheme(const std::u16string& text) {
  if (text.empty() || !is_alpha(text[0])) return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u':') return true;
    if (!(is_alpha(c) || css::is_css_digit(c) || c == u'+' || c == u'-' || c == u'.')) return false;
  }
  return false;
}

inline bool needs_rewrite(const std::u16string& reference) {
  if (reference.empty() || reference[0] == u'#') return false;
  return !has_scheme(reference);
}

inline std::u16string escape_unquoted(const std::u16string& uri) {
  std::u16string out;
  for (char16_t c : uri) {
    if (c == u'(' || c == u')' || c == u'"' || c == u'\'' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (css::is_css_whitespace(c) || c < 0x20 || c == 0x7F) {
      static const char16_t digits[] = u"0123456789abcdef";
      out += u'\\';
      // One digit below 16, else two: a tab becomes \9 and a space \20, each with a space after
      // it. That space ends the escape, or a following a or 5 would be read as another digit of
      // it.
      if (c >= 16) out += digits[c >> 4];
      out += digits[c & 15];
      out += u' ';
    } else {
      out += c;
    }
  }
  return out;
}

// Only the quote in use needs a backslash, so it's.png stays as it is between double quotes. A raw
// line break would end the string, hence the hex escapes.
inline std::u16string escape_string(const std::u16string& uri, char16_t quote) {
  std::u16string out;
  for (char16_t c : uri) {
    if (c == quote || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (c == u'\n') {
      out += u"\\a ";
    } else if (c == u'\r') {
      out += u"\\d ";
    } else if (c == u'\f') {
      out += u"\\c ";
    } else {
      out += c;
    }
  }
  return out;
}

inline bool is_named(const std::u16string& name, const char16_t* expected) {
  std::size_t n = 0;
  for (; expected[n]; ++n) {
    if (n >= name.size()) return false;
    char16_t c = name[n];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != expected[n]) return false;
  }
  return n == name.size();
}

}  // namespace reference_detail

// Every relative address of the sheet text made absolute against base.
inline std::u16string reference_absolute(const std::u16string& source, const std::u16string& base) {
  using namespace reference_detail;
  css::CssTokenizer tokenizer(source.data(), source.data() + source.size());
  std::vector<css::CssToken> tokens;
  for (css::CssToken t = tokenizer.next();; t = tokenizer.next()) {
    tokens.push_back(t);
    if (t.type == css::CssTokenType::eof) break;
  }
  std::u16string out;
  // The source offset up to which the text is already in out. It must not pass the start of the
  // next token replaced, or the unsigned t.start - copied would wrap.
  std::uint32_t copied = 0;
  auto replace = [&](const css::CssToken& t, const std::u16string& with) {
    out.append(source, copied, t.start - copied);
    out += with;
    copied = t.end;
  };
  auto rewrite_string = [&](const css::CssToken& t) {
    const std::u16string value = css::token_value(source.data(), t);
    if (!needs_rewrite(value)) return;
    const char16_t quote = source[t.start];
    // The closing quote is added even when the text ended inside the string, so "open.png comes
    // out closed.
    replace(t, quote + escape_string(halcyne::resolve_uri(base, value), quote) + quote);
  };
  // Needs no bounds check, as the list ends with the eof token, which stops the loop.
  auto next_significant = [&](std::size_t i) {
    while (tokens[i].type == css::CssTokenType::whitespace || tokens[i].type == css::CssTokenType::comment)
      ++i;
    return i;
  };
  // 0 outside image-set, 1 directly inside, more in nested parentheses. In image-set(x("no.png")
  // "a.png") it goes 1, 2, 1, so only a.png is rewritten.
  int image_set_depth = 0;
  for (std::size_t i = 0; tokens[i].type != css::CssTokenType::eof; ++i) {
    const css::CssToken& t = tokens[i];
    switch (t.type) {
      case css::CssTokenType::url: {
        const std::u16string value = css::token_value(source.data(), t);
        if (!needs_rewrite(value)) break;
        // Keeps the name as the sheet spells it, URL( or u\72l( alike; the spaces around the
        // address are dropped.
        const std::size_t open = source.find(u'(', t.start);
        replace(t, source.substr(t.start, open + 1 - t.start) +
                       escape_unquoted(halcyne::resolve_uri(base, value)) + u")");
        break;
      }
      case css::CssTokenType::function: {
        const std::u16string name = css::token_value(source.data(), t);
        // Raised before the name is looked at, so an image-set inside another is at depth 2 and
        // its strings stay.
        if (image_set_depth) ++image_set_depth;
        if (is_named(name, u"url") || is_named(name, u"src")) {
          const std::size_t k = next_significant(i + 1);
          if (tokens[k].type == css::CssTokenType::string) rewrite_string(tokens[k]);
        } else if (is_named(name, u"image-set") || is_named(name, u"-webkit-image-set")) {
          if (!image_set_depth) image_set_depth = 1;
        }
        break;
      }
      case css::CssTokenType::left_paren:
        if (image_set_depth) ++image_set_depth;
        break;
      case css::CssTokenType::right_paren:
        if (image_set_depth) --image_set_depth;
        break;
      case css::CssTokenType::string:
        // In image-set(@import "a.png") the at-keyword has already rewritten the string, and
        // copied lies at its end; the second test keeps it from being written twice.
        if (image_set_depth == 1 && copied <= t.start) rewrite_string(t);
        break;
      case css::CssTokenType::at_keyword:
        if (is_named(css::token_value(source.data(), t), u"import")) {
          const std::size_t k = next_significant(i + 1);
          if (tokens[k].type == css::CssTokenType::string) rewrite_string(tokens[k]);
        }
        break;
      default:
        break;
    }
  }
  if (copied == 0) return source;
  out.append(source, copied, std::u16string::npos);
  return out;
}

// Line breaks made one space each (CR LF once), then white space trimmed.
inline std::u16string reference_escape(const std::u16string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out.push_back(u' ');
      ++i;
    } else if (c == u'\n' || c == u'\r' || c == 0x0c || c == 0x0b || c == 0x85 || c == 0x2028 ||
               c == 0x2029) {
      out.push_back(u' ');
    } else {
      out.push_back(c);
    }
  }
  // Trimming comes after the breaks have become spaces, so breaks at the ends go too, while a run
  // inside keeps its length: LF a LF LF b gives a and b with two spaces between.
  auto space = [](char16_t c) { return c == u' ' || c == u'\t' || c == 0xa0; };
  std::size_t begin = 0, end = out.size();
  while (begin < end && space(out[begin])) ++begin;
  while (end > begin && space(out[end - 1])) --end;
  return out.substr(begin, end - begin);
}

}  // namespace qv_css_test
