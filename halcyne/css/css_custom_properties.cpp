/*
 * Replaces var() references in CSS text and computes an element's custom properties from its own
 * declarations and its parent's. One recursive routine does the replacing: it tokenizes a text,
 * copies ordinary tokens through and asks a lookup callback for each reference. Syntax checking,
 * resolving declarations against each other and filling in a standard property's value differ only
 * in the callback they pass. Resolving goes depth first with a state per declaration to detect
 * cycles, then stores the results as one sorted level linked to the parent's, which later lookups
 * walk from the nearest level outwards.
 */
#include "halcyne/css/css_custom_properties.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "halcyne/css/css_text_units.h"
#include "halcyne/css/css_tokenizer.h"
#include "halcyne/css/css_value.h"

namespace css {
namespace detail {

namespace custom_properties {

// A hostile page can double a value at every step of a chain of
// references; a text beyond this makes the declaration invalid.
constexpr std::size_t kMaxSubstitutedLength = 1 << 20;
// A style whose parent has this many levels above it holds every custom
// property itself.
constexpr int kMaxLevels = 16;
// References nested deeper than this (a chain of custom properties each
// naming the next) count as a cycle rather than exhaust the stack.
constexpr std::size_t kMaxDepth = 512;

// Gives a custom property's value; false when it has none.
using Lookup = std::function<bool(const std::u16string& name, std::u16string& value)>;

// Text of nothing but white space brings begin up to end and gives an empty string. For u" 12px "
// begin stops at 1 and end at 5, which leaves the four units "12px".
std::u16string trimmed(const std::u16string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && is_css_whitespace(text[begin])) ++begin;
  while (end > begin && is_css_whitespace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// A function token includes its "(", so var( is exactly four units in any letter case. A spelling
// with escapes is longer and is not taken for a reference.
bool is_var_function(const std::u16string& text, const CssToken& t) {
  if (t.type != CssTokenType::function || t.end - t.start != 4) return false;
  return lower_unit(text[t.start]) == u'v' && lower_unit(text[t.start + 1]) == u'a' &&
         lower_unit(text[t.start + 2]) == u'r';
}

// Whether a unit ending one token and one starting the next would read as
// one token when written side by side.
bool runs_together(char16_t before, char16_t after) {
  // The two sides differ because "#" and "@" only matter as the start of a token that a name would
  // extend, while "(", "." and "%" only matter after one: "10" followed by "%" would become a
  // percentage. A needless yes costs just an empty comment.
  const bool word_before =
      is_css_name(before) || before >= 0x80 || before == u'#' || before == u'@' || before == u'\\';
  const bool word_after = is_css_name(after) || after >= 0x80 || after == u'(' || after == u'.' ||
                          after == u'%' || after == u'\\';
  return word_before && word_after;
}

void append_joined(std::u16string& out, const std::u16string& piece) {
  if (piece.empty()) return;
  if (!out.empty() && runs_together(out.back(), piece.front())) out += u"/**/";
  out += piece;
}

// Declared ahead because substitute_one() calls it for a fallback, while it calls substitute_one()
// for each reference.
bool substitute(const std::u16string& text, const Lookup& lookup, std::u16string& out, std::size_t depth);

// Reads the arguments of a var() whose function token is tokens[at]; sets
// `next` to the token after its ")" and appends what it stands for.
bool substitute_one(const std::u16string& text, const std::vector<CssToken>& tokens, std::size_t at,
                    std::size_t& next, const Lookup& lookup, std::u16string& out, std::size_t depth) {
  std::size_t i = at + 1;
  // Needs no bounds check: the token list ends with eof, which stops the loop.
  auto skip_trivia = [&] {
    while (tokens[i].type == CssTokenType::whitespace || tokens[i].type == CssTokenType::comment) ++i;
  };
  skip_trivia();
  const CssToken& name_token = tokens[i];
  if (name_token.type != CssTokenType::ident) return false;
  const std::u16string name = token_value(text.data(), name_token);
  // A bare "--" has only two units and is refused; at least one must follow the dashes.
  if (name.size() < 3 || name.compare(0, 2, u"--") != 0) return false;
  ++i;
  skip_trivia();
  bool has_fallback = false;
  std::uint32_t fallback_begin = 0, fallback_end = 0;
  if (tokens[i].type == CssTokenType::comma) {
    // A comma with nothing after it, as in var(--a,), still counts as a fallback: the range is
    // empty, and the reference then stands for no text instead of failing.
    has_fallback = true;
    fallback_begin = tokens[i].end;
    // Counts the parentheses opened inside the fallback. In var(--a, rgb(1, 2, 3)) the rgb( raises
    // it to 1, the first ")" lowers it to 0 and the second finds 0 and ends the scan. Further
    // commas are simply part of the fallback.
    int depth_of_parens = 0;
    for (++i;; ++i) {
      const CssTokenType type = tokens[i].type;
      if (type == CssTokenType::eof) break;
      if (type == CssTokenType::function || type == CssTokenType::left_paren) ++depth_of_parens;
      if (type == CssTokenType::right_paren && depth_of_parens-- == 0) break;
    }
    fallback_end = tokens[i].start;
  }
  // An unclosed var() at the value's end is closed by it, as the syntax
  // rules close every open block there.
  if (tokens[i].type != CssTokenType::right_paren && tokens[i].type != CssTokenType::eof) return false;
  // At eof the index stays on that token, so that the caller's loop ends there rather than reading
  // past the list.
  next = tokens[i].type == CssTokenType::eof ? i : i + 1;
  std::u16string value;
  // A found value goes in as it stands, without another pass, because resolve_custom_properties()
  // has already replaced the references in the values it stores.
  if (lookup(name, value)) {
    append_joined(out, value);
    return true;
  }
  if (!has_fallback) return false;
  std::u16string fallback;
  if (!substitute(trimmed(text.substr(fallback_begin, fallback_end - fallback_begin)), lookup, fallback,
                  depth + 1))
    return false;
  append_joined(out, fallback);
  return true;
}

bool substitute(const std::u16string& text, const Lookup& lookup, std::u16string& out, std::size_t depth) {
  // Here depth counts fallbacks nested in fallbacks. Chains from one custom property to the next
  // start again at 0 for each property and are bounded by the stack in resolve() instead.
  if (depth > kMaxDepth) return false;
  std::vector<CssToken> tokens;
  CssTokenizer tokenizer(text.data(), text.data() + text.size());
  for (CssToken t = tokenizer.next();; t = tokenizer.next()) {
    tokens.push_back(t);
    if (t.type == CssTokenType::eof) break;
  }
  bool after_substitution = false;
  for (std::size_t i = 0; tokens[i].type != CssTokenType::eof;) {
    const CssToken& t = tokens[i];
    if (is_var_function(text, t)) {
      if (!substitute_one(text, tokens, i, i, lookup, out, depth)) return false;
      // Tested after each reference, not once at the end, so the text can't grow far past the
      // limit. Separators aside, a 1,024-unit value doubled at each step still fits after ten
      // steps (1,048,576 units) and fails at the eleventh.
      if (out.size() > kMaxSubstitutedLength) return false;
      after_substitution = true;
      continue;
    }
    const std::u16string piece = text.substr(t.start, t.end - t.start);
    if (after_substitution)
      append_joined(out, piece);
    else
      out += piece;
    after_substitution = false;
    ++i;
  }
  return true;
}

// The value without its comments, as the object model gives a custom
// property's value: a comment between two tokens that would run together
// stays as an empty one.
std::u16string without_comments(const std::u16string& text) {
  if (text.find(u"/*") == std::u16string::npos) return text;
  std::u16string out;
  CssTokenizer tokenizer(text.data(), text.data() + text.size());
  bool dropped = false;
  for (CssToken t = tokenizer.next(); t.type != CssTokenType::eof; t = tokenizer.next()) {
    if (t.type == CssTokenType::comment) {
      dropped = true;
      continue;
    }
    if (dropped && !out.empty() && runs_together(out.back(), text[t.start])) out += u"/**/";
    dropped = false;
    out.append(text, t.start, t.end - t.start);
  }
  return out;
}

}  // namespace custom_properties

CustomDeclared read_custom_declaration(const std::u16string& name, const std::u16string& value) {
  CustomDeclared d;
  d.name = custom_properties::trimmed(name);
  d.value = custom_properties::trimmed(custom_properties::without_comments(value));
  const std::u16string word = ascii_lower(d.value);
  d.wide = word == u"initial"        ? Wide::initial
           : word == u"inherit"      ? Wide::inherit
           : word == u"unset"        ? Wide::unset
           : word == u"revert"       ? Wide::revert
           : word == u"revert-layer" ? Wide::revert_layer
                                     : Wide::none;
  // May be true for text without a real reference, see holds_var(); substitution then just copies
  // the tokens.
  d.references = d.wide == Wide::none && holds_var(d.value);
  return d;
}

// A plain scan without tokenizing, so var( inside a string or at the end of a longer function name
// such as myvar( also gives true.
bool holds_var(const std::u16string& text) {
  for (std::size_t at = text.find(u'('); at != std::u16string::npos; at = text.find(u'(', at + 1))
    if (at >= 3 && lower_unit(text[at - 3]) == u'v' && lower_unit(text[at - 2]) == u'a' &&
        lower_unit(text[at - 1]) == u'r')
      return true;
  return false;
}

bool var_syntax_valid(const std::u16string& text) {
  std::u16string out;
  // The lookup claims to find every name and leaves the value empty, so an undeclared property
  // can't fail the check. The output is discarded.
  return custom_properties::substitute(
      text, [](const std::u16string&, std::u16string&) { return true; }, out, 0);
}

// The nearest level that has the name decides, even if its entry is invalid, so such an entry
// hides an ancestor's usable value. The binary search relies on own_ being sorted by name.
const CustomValue* CustomProperties::entry(const std::u16string& name) const {
  for (const CustomProperties* level = this; level; level = level->parent_) {
    auto it =
        std::lower_bound(level->own_.begin(), level->own_.end(), name,
                         [](const CustomValue& item, const std::u16string& key) { return item.name < key; });
    if (it != level->own_.end() && it->name == name) return &*it;
  }
  return nullptr;
}

const std::u16string* CustomProperties::find(const std::u16string& name) const {
  const CustomValue* found = entry(name);
  return found && !found->invalid ? &found->value : nullptr;
}

// Merges the sorted lists level by level, so the result is sorted as well. With {a:1, c:3}
// gathered so far and {a:9, b:2} on the next level up, it becomes {a:1, b:2, c:3}. Invalid entries
// are kept.
std::vector<CustomValue> CustomProperties::items() const {
  std::vector<CustomValue> out;
  for (const CustomProperties* level = this; level; level = level->parent_) {
    // The nearer level's value of a name wins over its ancestors'.
    std::vector<CustomValue> merged;
    merged.reserve(out.size() + level->own_.size());
    auto a = out.begin();
    for (const CustomValue& value : level->own_) {
      while (a != out.end() && a->name < value.name) merged.push_back(std::move(*a++));
      if (a != out.end() && a->name == value.name)
        merged.push_back(std::move(*a++));
      else
        merged.push_back(value);
    }
    while (a != out.end()) merged.push_back(std::move(*a++));
    out.swap(merged);
  }
  return out;
}

const CustomProperties* resolve_custom_properties(const CustomProperties* parent,
                                                  const CustomDeclared* const* declared, std::size_t count,
                                                  std::deque<CustomProperties>& store) {
  if (count == 0) return parent;
  struct Entry {
    const CustomDeclared* declared;
    int state = 0;  // 0 to do, 1 being resolved, 2 done
    bool cyclic = false;
    bool valid = false;
    std::u16string value;
  };
  // Filled completely before resolve() first runs; growing it later would break the references to
  // its elements that are held across the recursion.
  std::vector<Entry> entries;
  std::unordered_map<std::u16string, std::size_t> by_name;
  for (std::size_t i = 0; i < count; ++i) {
    by_name.emplace(declared[i]->name, entries.size());
    entries.push_back(Entry{declared[i], 0, false, false, std::u16string()});
  }
  // The declarations now being substituted, each one referring to the next.
  std::vector<std::size_t> stack;
  std::function<bool(std::size_t)> resolve = [&](std::size_t i) -> bool {
    Entry& e = entries[i];
    if (e.state == 2) return e.valid;
    // With --a naming --b, --b naming --c and --c naming --b, the stack is a, b, c when b comes
    // round again: b and c are marked, while a is not and may still use its fallback. When the
    // depth limit is hit instead, i is not on the stack and the whole stack is marked.
    if (e.state == 1 || stack.size() >= custom_properties::kMaxDepth) {
      // Every custom property from this one to the reference that came back
      // to it is in the cycle.
      auto from = std::find(stack.begin(), stack.end(), i);
      for (auto it = from == stack.end() ? stack.begin() : from; it != stack.end(); ++it)
        entries[*it].cyclic = true;
      return false;
    }
    const CustomDeclared& d = *e.declared;
    if (d.wide != Wide::none) {
      e.state = 2;
      if (d.wide == Wide::initial) return false;
      // Inheriting from a parent that has none gives the guaranteed-invalid
      // value too.
      const CustomValue* inherited = parent ? parent->entry(d.name) : nullptr;
      e.valid = inherited && !inherited->invalid;
      if (e.valid) e.value = inherited->value;
      return e.valid;
    }
    if (!d.references) {
      e.state = 2;
      e.valid = true;
      e.value = d.value;
      return true;
    }
    // Set before substituting, so that a reference leading back here is recognised as a cycle.
    e.state = 1;
    stack.push_back(i);
    std::u16string out;
    const bool substituted = custom_properties::substitute(
        d.value,
        [&](const std::u16string& name, std::u16string& value) {
          auto own = by_name.find(name);
          // A name declared on this element hides the parent's even when it turns out invalid:
          // --a: var(--a) is a cycle, not a way to read the inherited --a.
          if (own != by_name.end()) {
            if (!resolve(own->second)) return false;
            value = entries[own->second].value;
            return true;
          }
          const std::u16string* inherited = parent ? parent->find(name) : nullptr;
          if (inherited) value = *inherited;
          return inherited != nullptr;
        },
        out, 0);
    stack.pop_back();
    Entry& done = entries[i];
    done.state = 2;
    // The cyclic mark can be set during the substitution, so it is read afterwards. For --a:
    // var(--a, 1px) the fallback makes the substitution succeed, and the mark still makes the
    // property invalid.
    done.valid = substituted && !done.cyclic;
    if (done.valid) done.value = custom_properties::trimmed(out);
    return done.valid;
  };
  for (std::size_t i = 0; i < entries.size(); ++i) resolve(i);

  CustomProperties result;
  result.parent_ = parent;
  bool changes = false;
  for (Entry& e : entries) {
    CustomValue value{e.declared->name, e.valid ? std::move(e.value) : std::u16string(), !e.valid};
    const CustomValue* before = parent ? parent->entry(value.name) : nullptr;
    // An invalid result counts as a change when the parent has no entry of that name, since the
    // element must still list the property.
    changes = changes || !before || !(*before == value);
    result.own_.push_back(std::move(value));
  }
  if (!changes) return parent;
  std::sort(result.own_.begin(), result.own_.end(),
            [](const CustomValue& a, const CustomValue& b) { return a.name < b.name; });
  // The root level has depth 0. A parent at depth 14 gets a child at 15; a child of that one would
  // be at 16, so it takes a full copy and starts again at 0. A lookup thus visits at most 16
  // levels.
  if (parent && parent->depth_ + 1 >= custom_properties::kMaxLevels) {
    // items() walks through parent_, so the link may be cleared only after this.
    result.own_ = result.items();
    result.parent_ = nullptr;
  } else {
    result.depth_ = parent ? parent->depth_ + 1 : 0;
  }
  // A deque's push_back leaves existing elements in place, which keeps the parent_ pointers and
  // the returned address good.
  store.push_back(std::move(result));
  return &store.back();
}

bool substitute_var(const std::u16string& text, const CustomProperties* customs, std::u16string& out) {
  // text and out must be different strings, as this would empty the input. After a false return
  // out may hold part of the result. With customs null, each reference depends on its fallback.
  out.clear();
  return custom_properties::substitute(
      text,
      [customs](const std::u16string& name, std::u16string& value) {
        const std::u16string* found = customs ? customs->find(name) : nullptr;
        if (found) value = *found;
        return found != nullptr;
      },
      out, 0);
}

}  // namespace detail
}  // namespace css
