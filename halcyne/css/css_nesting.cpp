/*
 * Rewrites the selectors of nested and scoped rules into flat ones, and splits a scope prelude
 * into its two selectors. Both entry points tokenize their text first and copy from it by token
 * offsets, so a comma or "&" inside a string is not taken for a separator or a parent reference. A
 * selector list is cut at its outer commas and each part is resolved on its own against the same
 * context.
 */
#include "halcyne/css/css_nesting.h"

#include <vector>

#include "halcyne/css/css_entity.h"
#include "halcyne/css/css_tokenizer.h"

namespace css {
namespace detail {

namespace {

std::vector<CssToken> tokens_of(const std::u16string& text) {
  std::vector<CssToken> out;
  CssTokenizer tokenizer(text.data(), text.data() + text.size());
  for (CssToken t = tokenizer.next(); t.type != CssTokenType::eof; t = tokenizer.next()) out.push_back(t);
  return out;
}

bool opens(CssTokenType type) {
  return type == CssTokenType::function || type == CssTokenType::left_paren ||
         type == CssTokenType::left_bracket || type == CssTokenType::left_brace;
}

bool closes(CssTokenType type) {
  return type == CssTokenType::right_paren || type == CssTokenType::right_bracket ||
         type == CssTokenType::right_brace;
}

bool is_ampersand(const std::u16string& text, const CssToken& t) {
  return t.type == CssTokenType::delim && text[t.start] == u'&';
}

// word must be given in lower case, since only the token's letters are folded. The whole token has
// to match: "scoped" fails against "scope" because t.end is not reached.
bool ascii_equal(const std::u16string& text, const CssToken& t, const char16_t* word) {
  std::size_t n = 0;
  for (; word[n]; ++n) {
    if (t.start + n >= t.end) return false;
    char16_t c = text[t.start + n];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != word[n]) return false;
  }
  return t.start + n == t.end;
}

// One complex selector, tokens [begin, end) of text, resolved.
std::u16string resolve_complex(const std::u16string& text, const std::vector<CssToken>& tokens,
                               std::size_t begin, std::size_t end, const NestContext& context) {
  while (begin < end && tokens[begin].type == CssTokenType::whitespace) ++begin;
  while (end > begin && tokens[end - 1].type == CssTokenType::whitespace) --end;
  // An empty part stays empty instead of turning into the bare parent, so "a,,b" keeps its gap and
  // remains an invalid list.
  if (begin == end) return std::u16string();
  const std::u16string ampersand =
      context.has_parent ? u":is(" + context.parent + u")" : std::u16string(u":scope");
  bool has_ampersand = false, has_scope = false;
  std::u16string out;
  for (std::size_t i = begin; i < end; ++i) {
    const CssToken& t = tokens[i];
    if (is_ampersand(text, t)) {
      has_ampersand = true;
      out += ampersand;
      continue;
    }
    // Looks at every token of the part, so a ":scope" inside a function such as :not(:scope)
    // counts too and keeps the root from being prefixed.
    if (t.type == CssTokenType::colon && i + 1 < end && tokens[i + 1].type == CssTokenType::ident &&
        ascii_equal(text, tokens[i + 1], u"scope"))
      has_scope = true;
    out.append(text, t.start, t.end - t.start);
  }
  if (has_ampersand) return out;
  // A parent takes precedence over the scope: with parent ".card" the selector "> a" becomes
  // ":is(.card) > a".
  if (context.has_parent) return ampersand + u" " + out;
  if (context.scoped && !has_scope) return u":where(:scope) " + out;
  return out;
}

}  // namespace

std::u16string nested_selector(const std::u16string& selector, const NestContext& context) {
  const std::vector<CssToken> tokens = tokens_of(selector);
  std::u16string out;
  int depth = 0;
  std::size_t start = 0;
  // Runs one step past the last token so that the final part, which no comma ends, is resolved by
  // the same code.
  for (std::size_t i = 0; i <= tokens.size(); ++i) {
    if (i < tokens.size()) {
      CssTokenType type = tokens[i].type;
      if (opens(type)) ++depth;
      if (closes(type) && depth > 0) --depth;
      if (!(type == CssTokenType::comma && depth == 0)) continue;
    }
    if (start != 0) out += u", ";
    out += resolve_complex(selector, tokens, start, i, context);
    start = i + 1;
  }
  return out;
}

// A blank prelude gives true with two empty strings. On false, start may already have been filled.
bool parse_scope_prelude(const std::u16string& prelude, std::u16string& start, std::u16string& end) {
  start.clear();
  end.clear();
  const std::vector<CssToken> tokens = tokens_of(prelude);
  std::size_t i = 0;
  auto skip_space = [&] {
    while (i < tokens.size() &&
           (tokens[i].type == CssTokenType::whitespace || tokens[i].type == CssTokenType::comment))
      ++i;
  };
  // The text inside the parenthesised block at i.
  auto block = [&](std::u16string& out) {
    if (i >= tokens.size() || tokens[i].type != CssTokenType::left_paren) return false;
    std::size_t open = i;
    int depth = 0;
    for (; i < tokens.size(); ++i) {
      if (opens(tokens[i].type)) ++depth;
      // The parenthesis at open makes depth 1 first, so zero is reached at its own partner:
      // "(:is(.a))" yields ":is(.a)".
      if (closes(tokens[i].type) && --depth == 0) break;
    }
    if (i == tokens.size()) return false;
    out = trim_css(prelude.substr(tokens[open].end, tokens[i].start - tokens[open].end));
    ++i;
    return true;
  };
  skip_space();
  if (i < tokens.size() && tokens[i].type == CssTokenType::left_paren && !block(start)) return false;
  skip_space();
  if (i < tokens.size() && tokens[i].type == CssTokenType::ident && ascii_equal(prelude, tokens[i], u"to")) {
    ++i;
    skip_space();
    if (!block(end)) return false;
    skip_space();
  }
  return i == tokens.size();
}

}  // namespace detail
}  // namespace css
