/*
 * Turns style sheet text, or the declarations of one block, into a tree of rules, at-rules and
 * properties. The constructor tokenizes the whole text once; the reading methods then move a token
 * index i, passed by reference, past what they consume. rules() reads sheets and grouping blocks
 * and hands each rule's block to declarations(), which comes back to itself for nested rules and
 * groups. Text that becomes no entity is not dropped: a trivia offset marks where unclaimed text
 * begins, and that text ends up as the next entity's leading text or the container's trailing
 * text.
 */
#include "halcyne/css/css_parser.h"

#include "halcyne/css/css_at_rule.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_rule.h"

namespace css {
namespace detail {

namespace {

// These two strings frame a switched-off declaration kept in the text as a comment. The lengths
// must equal the strings' character counts, 9 and 3, since reading cuts the frame off by length.
const char16_t kOffOpen[] = u"/*qv:off ";
const std::size_t kOffOpenLength = 9;
const char16_t kOffClose[] = u" */";
const std::size_t kOffCloseLength = 3;

bool one_of(const std::u16string& name, std::initializer_list<const char16_t*> names) {
  for (const char16_t* n : names)
    if (name == n) return true;
  return false;
}

bool is_leaf_at_rule(const std::u16string& name) {
  return one_of(name, {u"charset", u"import", u"namespace", u"layer"});
}

// "layer" is also a leaf name: at_rule() decides by what ends the prelude, so the statement form
// ending in ";" becomes a leaf and the form with a block becomes a group.
bool is_grouping_at_rule(const std::u16string& name) {
  return one_of(name, {u"media", u"supports", u"layer", u"document", u"-moz-document", u"container", u"scope",
                       u"starting-style"});
}

bool is_keyframes_at_rule(const std::u16string& name) {
  return one_of(name,
                {u"keyframes", u"-webkit-keyframes", u"-moz-keyframes", u"-o-keyframes", u"-ms-keyframes"});
}

bool is_declaration_at_rule(const std::u16string& name) {
  return one_of(name, {u"font-face", u"page", u"viewport", u"-ms-viewport", u"-webkit-viewport",
                       u"-o-viewport", u"counter-style", u"property", u"font-palette-values"});
}

}  // namespace

// Adds a parsed child without any formatting.
static void adopt(CssEntityContainer& container, const CssEntityPtr& entity) {
  container.push_back(entity, false);
}

CssParser::CssParser(const std::u16string& text, int first_line) : text_(text) {
  CssTokenizer tokenizer(text.data(), text.data() + text.size(),
                         static_cast<std::uint32_t>(first_line < 0 ? 0 : first_line));
  tokens_.reserve(text.size() / 2 + 4);
  for (;;) {
    CssToken t = tokenizer.next();
    // The eof token is stored too. Since skip_to() stops there at the latest, callers may look at
    // tokens_[stop] without a bounds check.
    tokens_.push_back(t);
    if (t.type == CssTokenType::eof) break;
  }
}

bool CssParser::is_custom_name(std::size_t i) const {
  return tokens_[i].type == CssTokenType::ident && tokens_[i].end - tokens_[i].start >= 2 &&
         text_[tokens_[i].start] == u'-' && text_[tokens_[i].start + 1] == u'-';
}

std::u16string CssParser::lower_name(std::size_t i) const {
  std::u16string name = token_value(text_.data(), tokens_[i]);
  for (char16_t& c : name)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return name;
}

// Returns the index of the first wanted stop token outside brackets, or of eof when there is none.
// All bracket kinds share one depth count, so in "a[x;y] ; b" the first ";" is passed over at
// depth 1 and the second is the stop.
std::size_t CssParser::skip_to(std::size_t i, bool stop_semicolon, bool stop_open_brace,
                               bool stop_close_brace) const {
  int depth = 0;
  for (; !at_eof(i); ++i) {
    switch (tokens_[i].type) {
      case CssTokenType::semicolon:
        if (depth == 0 && stop_semicolon) return i;
        break;
      case CssTokenType::left_brace:
        if (depth == 0 && stop_open_brace) return i;
        ++depth;
        break;
      case CssTokenType::right_brace:
        if (depth == 0 && stop_close_brace) return i;
        if (depth > 0) --depth;
        break;
      case CssTokenType::left_paren:
      case CssTokenType::left_bracket:
      case CssTokenType::function:
        ++depth;
        break;
      case CssTokenType::right_paren:
      case CssTokenType::right_bracket:
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return i;
}

// i must be at the "{": stepping over it first makes its partner the one met at depth 0. Returns
// the index after that "}", or eof for a block left open.
std::size_t CssParser::skip_block(std::size_t i) const {
  ++i;
  std::size_t close = skip_to(i, false, false, true);
  return at_eof(close) ? close : close + 1;
}

void CssParser::parse_rules(CssEntityContainer& container) {
  std::size_t i = 0;
  rules(i, container, false, true);
}

void CssParser::parse_declarations(CssEntityContainer& container, bool inline_style) {
  std::size_t i = 0;
  declarations(i, container, inline_style, false);
}

void CssParser::rules(std::size_t& i, CssEntityContainer& container, bool nested, bool top_level) {
  // Start of the text no entity has claimed yet. It moves only when an entity is adopted, so white
  // space, comments and failed rules pile up into the next leading text.
  std::uint32_t trivia = offset(i);
  // Stays true while only leaf at-rules have been read, and each leaf is told whether it stands in
  // that opening run. Any other entity ends the run for good; nested blocks start with false.
  bool heading = top_level;
  while (!at_eof(i)) {
    CssTokenType type = tokens_[i].type;
    if (type == CssTokenType::whitespace || type == CssTokenType::comment || type == CssTokenType::cdo ||
        type == CssTokenType::cdc || type == CssTokenType::semicolon) {
      ++i;
      continue;
    }
    if (type == CssTokenType::right_brace && nested) break;
    // A stray "}" at the top level begins the next rule's selector (which
    // it makes invalid), as the engines read it.
    std::uint32_t start = offset(i);
    int line = static_cast<int>(tokens_[i].line);
    CssEntityPtr entity = type == CssTokenType::at_keyword ? at_rule(i, nested) : qualified_rule(i, nested);
    // qualified_rule() gives null only after moving i to eof or to the enclosing block's closing
    // brace, so the loop still ends.
    if (!entity) continue;
    entity->leading_ = slice(trivia, start);
    entity->set_line(line);
    if (entity->type() == CssEntityType::leaf_at_rule) {
      static_cast<CssAtRule&>(*entity).set_heads_sheet(heading);
    } else {
      heading = false;
    }
    adopt(container, entity);
    trivia = offset(i);
  }
  container.set_trailing_text(slice(trivia, offset(i)));
}

CssEntityPtr CssParser::at_rule(std::size_t& i, bool nested) {
  std::size_t begin = i;
  std::u16string name = lower_name(i);
  // Inside a group a "}" ends the at-rule as well, so an unfinished statement cannot swallow the
  // end of the enclosing block.
  std::size_t stop = skip_to(i + 1, true, true, nested);
  CssTokenType stop_type = tokens_[stop].type;
  if (stop_type != CssTokenType::left_brace) {
    std::size_t end = stop_type == CssTokenType::semicolon ? stop + 1 : stop;
    i = end;
    CssEntityType::E kind =
        is_leaf_at_rule(name) ? CssEntityType::leaf_at_rule : CssEntityType::unknown_at_rule;
    return std::make_shared<CssAtRule>(kind, name, slice(offset(begin), offset(end)));
  }
  if (is_grouping_at_rule(name) || is_keyframes_at_rule(name)) {
    auto group = std::make_shared<CssGroupingRule>(
        is_keyframes_at_rule(name) ? CssEntityType::keyframes_rule : CssEntityType::grouping_rule, name,
        slice(offset(begin), offset(stop)));
    i = stop + 1;
    rules(i, *group, true, false);
    if (tokens_[i].type == CssTokenType::right_brace) {
      ++i;
    } else {
      group->closed_ = false;
    }
    return group;
  }
  if (is_declaration_at_rule(name)) {
    auto rule = std::make_shared<CssRule>();
    std::size_t last = stop;
    while (last > begin && is_trivia(last - 1)) --last;
    rule->selector_.set_raw(slice(offset(begin), offset(last)));
    rule->selector_tail_ = slice(offset(last), offset(stop));
    // rule_block() expects i at the "{". With Nesting::none, at-rules inside, such as the margin
    // boxes of @page, are not turned into entities and stay as text.
    i = stop;
    rule_block(i, *rule, Nesting::none);
    return rule;
  }
  std::size_t end = skip_block(stop);
  i = end;
  return std::make_shared<CssAtRule>(CssEntityType::unknown_at_rule, name, slice(offset(begin), offset(end)));
}

CssEntityPtr CssParser::qualified_rule(std::size_t& i, bool nested) {
  std::size_t begin = i;
  std::size_t stop = skip_to(i, false, true, nested);
  if (tokens_[stop].type != CssTokenType::left_brace) {
    // No block follows: the text stays as trailing text.
    i = stop;
    return nullptr;
  }
  return style_rule(begin, stop, i);
}

CssEntityPtr CssParser::style_rule(std::size_t begin, std::size_t stop, std::size_t& i) {
  auto rule = std::make_shared<CssRule>();
  // Trailing trivia is kept apart from the selector, so ".a {" gives the selector ".a" and a tail
  // of one space.
  std::size_t last = stop;
  while (last > begin && is_trivia(last - 1)) --last;
  rule->selector_.set_raw(slice(offset(begin), offset(last)));
  rule->selector_tail_ = slice(offset(last), offset(stop));
  i = stop;
  rule_block(i, *rule, Nesting::rule);
  return rule;
}

void CssParser::rule_block(std::size_t& i, CssRule& rule, Nesting nesting) {
  ++i;  // "{"
  declarations(i, rule, false, true, nesting);
  if (tokens_[i].type == CssTokenType::right_brace) {
    ++i;
  } else {
    rule.closed_ = false;
  }
  // A rule whose declarations are all switched off reads back switched off.
  bool any = false, any_on = false;
  // Only direct properties count. A rule without properties keeps its state, and so does one with
  // at least one enabled property; nested rules have no say.
  for (const CssEntityPtr& child : rule.children()) {
    if (child->type() != CssEntityType::property) continue;
    any = true;
    any_on = any_on || child->is_enabled();
  }
  if (any && !any_on) rule.set_enabled(false);
}

CssEntityPtr CssParser::nested_rule(std::size_t& i) {
  std::size_t begin = i;
  // Unlike a top-level rule this also stops at ";", so a broken fragment costs only the text up to
  // there and the declarations after it are still read.
  std::size_t stop = skip_to(i, true, true, true);
  if (tokens_[stop].type != CssTokenType::left_brace) {
    i = tokens_[stop].type == CssTokenType::semicolon ? stop + 1 : stop;
    if (i == begin) ++i;
    return nullptr;
  }
  return style_rule(begin, stop, i);
}

// Null leaves i untouched, which lets the caller skip the at-rule from its keyword. That happens
// for names that are not grouping rules and for ones without a block.
CssEntityPtr CssParser::nested_group(std::size_t& i) {
  std::u16string name = lower_name(i);
  if (!is_grouping_at_rule(name)) return nullptr;
  std::size_t stop = skip_to(i + 1, true, true, true);
  if (tokens_[stop].type != CssTokenType::left_brace) return nullptr;
  auto group =
      std::make_shared<CssGroupingRule>(CssEntityType::grouping_rule, name, slice(offset(i), offset(stop)));
  i = stop + 1;
  // Unlike a top-level group, the content is read as declarations, so bare declarations next to
  // nested rules are kept.
  declarations(i, *group, false, true, Nesting::group);
  if (tokens_[i].type == CssTokenType::right_brace) {
    ++i;
  } else {
    group->closed_ = false;
  }
  return group;
}

void CssParser::add_switched_off(const CssToken& comment, const std::u16string& leading,
                                 CssEntityContainer& container, bool inline_style) {
  // The caller has checked both frame ends and the minimum length, so the subtraction cannot wrap.
  // A comment of 22 characters leaves 22 - 9 - 3 = 10, as for "color: red".
  std::u16string inner = text_.substr(comment.start + kOffOpenLength,
                                      comment.end - comment.start - kOffOpenLength - kOffCloseLength);
  // "*\\X" stands for "*X" (X is "/" or a backslash).
  std::u16string decoded;
  decoded.reserve(inner.size());
  for (std::size_t p = 0; p < inner.size(); ++p) {
    decoded += inner[p];
    // Steps over the added backslash only; the next round copies X as it is, even when X is itself
    // a backslash.
    if (inner[p] == u'*' && p + 2 < inner.size() && inner[p + 1] == u'\\' &&
        (inner[p + 2] == u'/' || inner[p + 2] == u'\\'))
      ++p;
  }
  inner.swap(decoded);
  CssRule scratch;
  CssParser sub(inner, static_cast<int>(comment.line));
  sub.parse_declarations(scratch, inline_style);
  bool first = true;
  // A copy of the list, because erase() takes entities out of scratch while they are being walked.
  std::vector<CssEntityPtr> found(scratch.children().begin(), scratch.children().end());
  for (const CssEntityPtr& entity : found) {
    CssEntityPtr kept = scratch.erase(entity.get());
    if (first) kept->leading_ = leading + kept->leading_;
    first = false;
    kept->set_enabled(false);
    adopt(container, kept);
  }
}

void CssParser::declarations(std::size_t& i, CssEntityContainer& container, bool inline_style, bool nested,
                             Nesting nesting) {
  std::uint32_t trivia = offset(i);
  // Inside a nested grouping rule: the bare rule that takes the declarations
  // read since the last rule.
  std::shared_ptr<CssRule> run;
  // Picks where a declaration goes. In a nested group it is a bare "&" rule made on first use;
  // adopt_rule() lets go of it, so declarations after a nested rule open a new one and source
  // order is kept.
  auto declaration_target = [&](int line) -> CssEntityContainer& {
    if (nesting != Nesting::group) return container;
    if (!run) {
      run = std::make_shared<CssRule>();
      run->bare_ = true;
      run->selector_.set_raw(u"&");
      run->set_line(line);
      adopt(container, run);
    }
    return *run;
  };
  // A nested rule or grouping rule read at i, with the text before it.
  auto adopt_rule = [&](const CssEntityPtr& entity, std::uint32_t start, int line) {
    entity->leading_ = slice(trivia, start);
    entity->set_line(line);
    adopt(container, entity);
    run.reset();
    trivia = offset(i);
  };
  while (!at_eof(i)) {
    const CssToken& t = tokens_[i];
    switch (t.type) {
      case CssTokenType::right_brace:
        if (nested) {
          container.set_trailing_text(slice(trivia, offset(i)));
          return;
        }
        ++i;
        continue;
      case CssTokenType::whitespace:
      case CssTokenType::semicolon:
        ++i;
        continue;
      case CssTokenType::comment:
        if (t.end - t.start >= kOffOpenLength + kOffCloseLength &&
            text_.compare(t.start, kOffOpenLength, kOffOpen) == 0 &&
            text_.compare(t.end - kOffCloseLength, kOffCloseLength, kOffClose) == 0) {
          CssEntityContainer& target = declaration_target(static_cast<int>(t.line));
          std::size_t before = target.size();
          add_switched_off(t, slice(trivia, t.start), target, inline_style);
          ++i;
          if (target.size() != before) trivia = t.end;
          continue;
        }
        ++i;
        continue;
      case CssTokenType::at_keyword: {
        if (nesting != Nesting::none) {
          std::uint32_t start = t.start;
          int line = static_cast<int>(t.line);
          if (CssEntityPtr group = nested_group(i)) {
            adopt_rule(group, start, line);
            continue;
          }
        }
        // Other at-rules are stepped over whole, and since trivia is not moved their text is kept.
        std::size_t stop = skip_to(i + 1, true, true, true);
        if (tokens_[stop].type == CssTokenType::left_brace)
          i = skip_block(stop);
        else
          i = tokens_[stop].type == CssTokenType::semicolon ? stop + 1 : stop;
        continue;
      }
      default:
        break;
    }
    // A declaration: an ident, or "*" directly followed by one (an old hack).
    std::size_t name_begin = i;
    // Equal to name_begin means no name was found. The hack needs the "*" to touch the ident, and
    // name_end then covers two tokens.
    std::size_t name_end = i;
    if (t.type == CssTokenType::ident) {
      name_end = i + 1;
    } else if (t.type == CssTokenType::delim && text_[t.start] == u'*' &&
               tokens_[i + 1].type == CssTokenType::ident && tokens_[i + 1].start == t.end) {
      name_end = i + 2;
    }
    std::size_t k = name_end;
    if (name_end != name_begin) {
      while (is_trivia(k)) ++k;
    }
    bool declaration = name_end != name_begin && tokens_[k].type == CssTokenType::colon;
    // Custom properties are exempt because their value may itself hold a block, as in "--x: { a: b
    // }".
    if (declaration && nesting != Nesting::none &&
        !(name_end == name_begin + 1 && is_custom_name(name_begin))) {
      // "a:hover { ... }" reads as a declaration until its value holds a
      // block: then it is a nested rule.
      std::size_t stop = skip_to(k + 1, true, true, true);
      declaration = tokens_[stop].type != CssTokenType::left_brace;
    }
    if (!declaration && nesting != Nesting::none) {
      std::uint32_t start = t.start;
      int line = static_cast<int>(t.line);
      if (CssEntityPtr rule = nested_rule(i)) adopt_rule(rule, start, line);
      continue;
    }
    if (!declaration) {
      // Unreadable: up to ";" or the block's end, or the end of a nested block.
      std::size_t j = i;
      int depth = 0;
      for (; !at_eof(j); ++j) {
        CssTokenType type = tokens_[j].type;
        if (depth == 0 && type == CssTokenType::semicolon) {
          ++j;
          break;
        }
        if (depth == 0 && type == CssTokenType::right_brace) break;
        if (type == CssTokenType::left_brace) {
          j = skip_block(j);
          break;
        }
        if (type == CssTokenType::left_paren || type == CssTokenType::left_bracket ||
            type == CssTokenType::function)
          ++depth;
        if ((type == CssTokenType::right_paren || type == CssTokenType::right_bracket) && depth > 0) --depth;
      }
      i = j > i ? j : i + 1;
      continue;
    }
    ++k;  // ":"
    std::size_t value_begin = k;
    while (is_trivia(value_begin)) ++value_begin;
    // A "{" does not stop the scan here, so semicolons inside a block in the value belong to the
    // value.
    std::size_t stop = skip_to(value_begin, true, false, true);
    std::size_t value_end = stop;
    while (value_end > value_begin && is_trivia(value_end - 1)) --value_end;

    auto property = std::make_shared<CssProperty>(inline_style);
    property->leading_ = slice(trivia, offset(name_begin));
    property->set_line(static_cast<int>(tokens_[name_begin].line));
    property->name_ = slice(offset(name_begin), offset(name_end));
    property->separator_ = slice(offset(name_end), offset(value_begin));
    property->value_ = slice(offset(value_begin), offset(value_end));
    property->terminated_ = tokens_[stop].type == CssTokenType::semicolon;
    for (std::size_t v = value_begin; v < value_end && !property->cut_off_; ++v)
      property->cut_off_ =
          tokens_[v].type == CssTokenType::bad_string || tokens_[v].type == CssTokenType::bad_url;
    if (property->terminated_) {
      // For "color : red ;" the name is "color", the separator " : ", the value "red" and the tail
      // the one space before ";".
      property->tail_ = slice(offset(value_end), offset(stop));
      i = stop + 1;
      trivia = offset(i);
    } else {
      // The white space before the block's end belongs to the block.
      i = stop;
      trivia = offset(value_end);
    }
    adopt(declaration_target(property->line()), property);
  }
  // Reached only at eof, as a nested block returns at its "}"; for a nested call this means the
  // block was left open.
  container.set_trailing_text(slice(trivia, offset(i)));
}

void CssParser::write_switched_off(std::u16string& out, const std::u16string& declaration) {
  // No "*/" may appear inside: a "*" before "/" or a backslash gets a
  // backslash after it, which reading takes away again.
  out += kOffOpen;
  // A declaration ending in "*" needs no backslash, because the closing frame begins with a space.
  for (std::size_t p = 0; p < declaration.size(); ++p) {
    out += declaration[p];
    if (declaration[p] == u'*' && p + 1 < declaration.size() &&
        (declaration[p + 1] == u'/' || declaration[p + 1] == u'\\'))
      out += u'\\';
  }
  out += kOffClose;
}

}  // namespace detail
}  // namespace css
