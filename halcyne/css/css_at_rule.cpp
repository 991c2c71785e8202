/*
 * Reads and writes at-rules that are kept as text. The @import readers run the tokenizer over the
 * stored text again on each call, so comments, strings and nested parentheses are recognised as
 * CSS sees them and nothing parsed has to be kept in step with the text. The other part builds
 * readable preludes: enclosing_block_preludes climbs the parents of an entity and puts the
 * collapsed prelude or selector of each block in front of what it has so far.
 */
#include "halcyne/css/css_at_rule.h"

#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_tokenizer.h"

namespace css {

namespace {

// Text with comments left out and each run of white space one blank, none
// at either end.
std::u16string collapsed(const std::u16string& text) {
  std::u16string out;
  CssTokenizer tokenizer(text.data(), text.data() + text.size());
  bool blank = false;
  for (CssToken t = tokenizer.next(); t.type != CssTokenType::eof; t = tokenizer.next()) {
    if (t.type == CssTokenType::whitespace || t.type == CssTokenType::comment) {
      // Remembers the gap instead of writing it. A gap at the start is dropped here, and one at
      // the end is never written because no token follows it.
      blank = !out.empty();
      continue;
    }
    if (blank) out += u' ';
    blank = false;
    // Copies the token as written, so blanks inside a string survive.
    out.append(text.data() + t.start, text.data() + t.end);
  }
  return out;
}

}  // namespace

std::u16string CssAtRule::import_href() const {
  if (name_ != u"import") return std::u16string();
  CssTokenizer tokenizer(text_.data(), text_.data() + text_.size());
  tokenizer.next();  // @import
  for (CssToken t = tokenizer.next(); t.type != CssTokenType::eof; t = tokenizer.next()) {
    if (t.type == CssTokenType::whitespace || t.type == CssTokenType::comment) continue;
    if (t.type == CssTokenType::string || t.type == CssTokenType::url) return token_value(text_.data(), t);
    // A quoted address in url("a.css") arrives as a function token followed by a string, while
    // url(a.css) is a single url token handled above. Setting bit 0x20 lowers ASCII letters, so
    // URL( matches too.
    if (t.type == CssTokenType::function) {
      std::u16string name = token_value(text_.data(), t);
      if (name.size() == 3 && (name[0] | 0x20) == u'u' && (name[1] | 0x20) == u'r' &&
          (name[2] | 0x20) == u'l') {
        for (CssToken a = tokenizer.next(); a.type != CssTokenType::eof; a = tokenizer.next())
          if (a.type == CssTokenType::string) return token_value(text_.data(), a);
      }
    }
    // The first significant token has to be the address; anything else ends the search with an
    // empty result.
    break;
  }
  return std::u16string();
}

CssAtRule::ImportConditions CssAtRule::import_conditions() const {
  ImportConditions out;
  if (name_ != u"import") return out;
  const char16_t* text = text_.data();
  CssTokenizer tokenizer(text, text + text_.size());
  tokenizer.next();  // @import
  auto next_significant = [&] {
    CssToken t = tokenizer.next();
    while (t.type == CssTokenType::whitespace || t.type == CssTokenType::comment) t = tokenizer.next();
    return t;
  };
  // Skips to the ")" that closes a function or parenthesis just read; returns
  // the offset of that ")" (or of the end).
  auto close_of = [&]() -> std::uint32_t {
    // Starts at 1 for the parenthesis already read. In "supports(not (display: grid))" the depth
    // goes 1, 2, 1, 0, so the inner ")" does not end the condition.
    int depth = 1;
    for (;;) {
      CssToken t = tokenizer.next();
      if (t.type == CssTokenType::eof) return t.start;
      if (t.type == CssTokenType::function || t.type == CssTokenType::left_paren) ++depth;
      if (t.type == CssTokenType::right_paren && --depth == 0) return t.start;
    }
  };
  auto lower_value = [&](const CssToken& t) {
    std::u16string v = token_value(text, t);
    for (char16_t& c : v)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return v;
  };
  CssToken t = next_significant();
  // The address: a string, a url token or url("...").
  if (t.type == CssTokenType::function && lower_value(t) == u"url") {
    close_of();
  } else if (t.type != CssTokenType::string && t.type != CssTokenType::url) {
    // Without an address nothing after it is interpreted, and the conditions stay empty.
    return out;
  }
  // Layer is looked for first, then supports, and the remainder is the media list. '@import
  // "a.css" layer(base) screen;' gives layer "base" and media "screen"; a layer written after
  // supports(...) would land in the media text.
  t = next_significant();
  if (t.type == CssTokenType::ident && lower_value(t) == u"layer") {
    out.has_layer = true;
    t = next_significant();
  } else if (t.type == CssTokenType::function && lower_value(t) == u"layer") {
    // The function token ends after its "(", so the text from here to the closing ")" is the bare
    // name.
    std::uint32_t begin = t.end;
    std::uint32_t end = close_of();
    out.has_layer = true;
    out.layer = trim_css(text_.substr(begin, end - begin));
    t = next_significant();
  }
  if (t.type == CssTokenType::function && lower_value(t) == u"supports") {
    std::uint32_t begin = t.end;
    std::uint32_t end = close_of();
    out.has_supports = true;
    out.supports = trim_css(text_.substr(begin, end - begin));
    t = next_significant();
  }
  if (t.type != CssTokenType::eof && t.type != CssTokenType::semicolon) {
    std::size_t end = text_.size();
    // A closing semicolon belongs to the statement, not to the media list.
    if (end > t.start && text_[end - 1] == u';') --end;
    out.media = trim_css(text_.substr(t.start, end - t.start));
  }
  return out;
}

std::u16string CssGroupingRule::display_prelude() const {
  return collapsed(prelude_);
}

std::u16string enclosing_block_preludes(const CssEntity& entity) {
  std::u16string out;
  // A declaration stands where its rule stands.
  const CssEntity* from = entity.type() == CssEntityType::property ? entity.parent() : &entity;
  if (!from) return out;
  // Goes from the innermost block outwards, which is why each prelude is inserted at the front of
  // out.
  for (const CssEntity* at = from->parent(); at != nullptr && at->type() != CssEntityType::style_sheet;
       at = at->parent()) {
    std::u16string prelude;
    if (at->type() == CssEntityType::rule) {
      // The rule a nested rule's "&" stands for.
      const CssRule* rule = static_cast<const CssRule*>(at);
      if (rule->is_bare()) continue;
      prelude = collapsed(rule->selector().raw());
    } else if (at->type() == CssEntityType::grouping_rule || at->type() == CssEntityType::keyframes_rule) {
      prelude = static_cast<const CssGroupingRule*>(at)->display_prelude();
    } else {
      continue;
    }
    if (prelude.empty()) continue;
    // The blank goes between this prelude and the inner ones already collected, so the innermost
    // gets none after it.
    if (!out.empty()) prelude += u' ';
    out.insert(0, prelude);
  }
  return out;
}

void CssAtRule::write(std::u16string& out, bool) const {
  // The text is written whole; the keep_disabled argument has no effect on such a rule.
  out += text_;
}

void CssGroupingRule::write(std::u16string& out, bool keep_disabled) const {
  out += prelude_;
  out += u'{';
  write_children(out, keep_disabled);
  out += trailing_text();
  if (closed_) out += u'}';
}

}  // namespace css
