/*
 * Parses media query lists and matches them against a medium and a viewport, and evaluates
 * @supports conditions. MediaQueryList::parse splits the value items at commas, and read_query
 * turns each part into a Query whose Condition tree QueryReader builds; matches() later walks
 * those trees, so one parsed list can be tried against many viewports. SupportsReader builds no
 * tree but works out its answer while it reads. Both sides use the three-valued Tri and turn it
 * into a bool at the very end, where unknown does not count as a match.
 */
#include "halcyne/css/css_media_query.h"

#include <cmath>
#include <limits>

#include "halcyne/css/css_grammar.h"
#include "halcyne/css/css_property_table.h"
#include "halcyne/css/css_selector_list.h"
#include "halcyne/css/css_text_units.h"
#include "halcyne/css/css_tokenizer.h"
#include "halcyne/css/css_value.h"

namespace css {
namespace detail {

namespace {

// Font-relative units in a query are taken from this size and not from an element's style, as a
// query has no element.
constexpr double kDefaultFontSize = 16;
// Each nested pair of parentheses uses up two of these, one in condition() and one in in_parens().
constexpr int kMaxMediaDepth = 64;

// A three-valued result: unknown parts of a condition count as false at the
// end, but "not" of an unknown stays unknown.
enum class Tri { no, yes, unknown };

Tri tri(bool b) {
  return b ? Tri::yes : Tri::no;
}
Tri negate(Tri t) {
  return t == Tri::unknown ? Tri::unknown : t == Tri::yes ? Tri::no : Tri::yes;
}

// A condition node.
struct Condition {
  // A not_ node has exactly one child and an and_ or or_ node has two or more; evaluate() relies
  // on the first. The default is unknown, so a node nobody filled in cannot match.
  enum Kind { feature, not_, and_, or_, unknown } kind = unknown;
  std::vector<Condition> children;
  // feature: name (lower case, without min-/max-), comparisons.
  std::u16string name;
  // False for the bare form such as (color), which asks whether the feature is there or not zero.
  bool has_value = false;
  // Up to two comparisons of the feature with values: the feature is
  // compared as "feature op value".
  struct Comparison {
    char op;  // '<', 'l' (<=), '>', 'g' (>=), '='
    ValueList value;
  };
  // These have to hold together: (400px <= width <= 700px) is stored as width >= 400px and width
  // <= 700px.
  std::vector<Comparison> comparisons;
};

// A query that could not be read keeps valid false and matches nothing, whatever the other fields
// hold by then.
struct Query {
  bool valid = false;
  bool negated = false;
  std::u16string type;  // lower case; empty: all
  bool has_condition = false;
  Condition condition;
};

}  // namespace

// Shared by the copies of a list, so it must not change once parse() has filled it. everything is
// true for an empty list, which has no queries to try.
struct MediaQueryList::Data {
  std::vector<Query> queries;
  bool everything = true;
};

namespace {

bool is_reserved(const std::u16string& word) {
  return word == u"and" || word == u"or" || word == u"not" || word == u"only" || word == u"layer";
}

// Turns an operator round for swapped operands: 400px <= width becomes width >= 400px, so 'l'
// gives 'g'. Equality stays as it is.
char flip(char op) {
  switch (op) {
    case '<':
      return '>';
    case 'l':
      return 'g';
    case '>':
      return '<';
    case 'g':
      return 'l';
  }
  return op;
}

// Reads a condition from left to right, with pos_ at the next unread item. It refers to the item
// list, which has to outlive it. pos_ is open to read_query, which sets it past the media type.
class QueryReader {
 public:
  explicit QueryReader(const ValueList& items) : items_(items) {}

  // Stops at the first item it cannot use, so the caller must also ask at_end() before it accepts
  // the condition. allow_or is false after a media type, where "or" may not stand at the top
  // level.
  bool condition(Condition& out, bool allow_or, int depth) {
    if (depth > kMaxMediaDepth) return false;
    if (at_ident(u"not")) {
      ++pos_;
      Condition inner;
      // "not" takes one operand; an "and" after it stays unread and makes the caller's at_end()
      // check fail.
      if (!in_parens(inner, depth + 1)) return false;
      out.kind = Condition::not_;
      out.children.push_back(std::move(inner));
      return true;
    }
    Condition first;
    if (!in_parens(first, depth + 1)) return false;
    if (at_ident(u"and") || (allow_or && at_ident(u"or"))) {
      bool is_and = at_ident(u"and");
      out.kind = is_and ? Condition::and_ : Condition::or_;
      out.children.push_back(std::move(first));
      while (at_ident(is_and ? u"and" : u"or")) {
        ++pos_;
        Condition next;
        if (!in_parens(next, depth + 1)) return false;
        out.children.push_back(std::move(next));
      }
      // "and" and "or" may not be mixed at one level without parentheses: (a) and (b) or (c) is
      // refused.
      if (at_ident(is_and ? u"or" : u"and")) return false;
      return true;
    }
    out = std::move(first);
    return true;
  }

  bool at_end() const { return pos_ >= items_.size(); }
  bool at_ident(const char16_t* word) const { return pos_ < items_.size() && items_[pos_].is_ident(word); }
  std::size_t pos_ = 0;

 private:
  // False means that no parenthesised item or function stands here, which spoils the whole query.
  // Contents that cannot be read just give an unknown node, so that the rest of the query and the
  // list still count.
  bool in_parens(Condition& out, int depth) {
    if (pos_ >= items_.size()) return false;
    const ComponentValue& item = items_[pos_];
    if (item.kind == ComponentValue::function) {
      // general-enclosed: parses, evaluates unknown.
      ++pos_;
      out.kind = Condition::unknown;
      return true;
    }
    if (item.kind != ComponentValue::block || item.text != u"(") return false;
    ++pos_;
    const ValueList& inner = item.children;
    // A nested condition?
    if (!inner.empty() && (inner[0].kind == ComponentValue::block || inner[0].is_ident(u"not"))) {
      // The contents get a reader of their own that starts at 0. "or" is allowed here even where
      // the outer level forbids it.
      QueryReader sub(inner);
      Condition nested;
      if (sub.condition(nested, true, depth + 1) && sub.at_end()) {
        out = std::move(nested);
        return true;
      }
      out.kind = Condition::unknown;
      return true;
    }
    if (feature(inner, out)) return true;
    // A failed feature() may have left a name or comparisons in out; with kind set to unknown,
    // evaluate() does not look at them.
    out.kind = Condition::unknown;
    return true;
  }

  // Reads the operator at i. <= and >= arrive as two delimiter items, so width tells the caller
  // how many items to step over.
  static bool is_op(const ValueList& l, std::size_t i, char& op, std::size_t& width) {
    if (i >= l.size() || l[i].kind != ComponentValue::delim) return false;
    char16_t c = l[i].text.empty() ? 0 : l[i].text[0];
    bool eq_next = i + 1 < l.size() && l[i + 1].is_delim(u'=');
    if (c == u'<') {
      op = eq_next ? 'l' : '<';
      width = eq_next ? 2 : 1;
      return true;
    }
    if (c == u'>') {
      op = eq_next ? 'g' : '>';
      width = eq_next ? 2 : 1;
      return true;
    }
    if (c == u'=') {
      op = '=';
      width = 1;
      return true;
    }
    return false;
  }

  // A value: a number, dimension, ident or a ratio "a / b".
  static bool value_at(const ValueList& l, std::size_t& i, ValueList& out) {
    if (i >= l.size()) return false;
    const ComponentValue& v = l[i];
    // Tried before the single value, or 16 / 9 would be taken as 16 and leave the slash behind as
    // an error.
    if (v.kind == ComponentValue::number && i + 2 < l.size() && l[i + 1].is_delim(u'/') &&
        l[i + 2].kind == ComponentValue::number) {
      out.assign(l.begin() + static_cast<std::ptrdiff_t>(i), l.begin() + static_cast<std::ptrdiff_t>(i + 3));
      i += 3;
      return true;
    }
    if (v.kind == ComponentValue::number || v.kind == ComponentValue::dimension ||
        v.kind == ComponentValue::ident || v.kind == ComponentValue::function) {
      // A function such as calc() passes as a value here, but the readers of numeric and keyword
      // features do not take it, so the feature comes out unknown.
      out.assign(1, v);
      ++i;
      return true;
    }
    return false;
  }

  // Tries the bare name, then name and colon, then the range forms. False means that the contents
  // are no feature in any of these forms.
  static bool feature(const ValueList& l, Condition& out) {
    out.kind = Condition::feature;
    if (l.empty()) return false;
    // (name) and (name: value)
    if (l[0].kind == ComponentValue::ident) {
      std::u16string name = l[0].lower();
      if (l.size() == 1) {
        out.name = name;
        return true;
      }
    }
    // The tokenizer gives ":" as a colon token, which the value reader keeps
    // as "other": find it.
    for (std::size_t c = 0; c < l.size(); ++c) {
      if (l[c].kind == ComponentValue::other && l[c].text == u":") {
        // The colon has to be the second item, right after the name.
        if (c != 1 || l[0].kind != ComponentValue::ident) return false;
        std::u16string name = l[0].lower();
        char op = '=';
        // The prefix becomes an operator: (min-width: 600px) is stored as width with 'g' and
        // 600px, the same as (width >= 600px).
        if (name.compare(0, 4, u"min-") == 0) {
          op = 'g';
          name.erase(0, 4);
        } else if (name.compare(0, 4, u"max-") == 0) {
          op = 'l';
          name.erase(0, 4);
        } else if (name.compare(0, 12, u"-webkit-min-") == 0) {
          op = 'g';
          // The vendor prefix is put back after the cut: -webkit-min-device-pixel-ratio becomes
          // -webkit-device-pixel-ratio with 'g'.
          name = u"-webkit-" + name.substr(12);
        } else if (name.compare(0, 12, u"-webkit-max-") == 0) {
          op = 'l';
          name = u"-webkit-" + name.substr(12);
        }
        std::size_t i = c + 1;
        ValueList value;
        // Requires that the value ends the list, so left-over items after it are an error.
        if (!value_at(l, i, value) || i != l.size()) return false;
        out.name = name;
        out.has_value = true;
        out.comparisons.push_back({op, value});
        return true;
      }
    }
    // Ranges: name op value | value op name | value op name op value.
    std::size_t i = 0;
    if (l[0].kind == ComponentValue::ident && l.size() >= 3) {
      char op;
      std::size_t width;
      // When no operator follows the first ident, reading goes on below, where an ident may also
      // be the value in front of the operator.
      if (is_op(l, 1, op, width)) {
        std::size_t j = 1 + width;
        ValueList value;
        if (!value_at(l, j, value) || j != l.size()) return false;
        out.name = l[0].lower();
        out.has_value = true;
        out.comparisons.push_back({op, value});
        return true;
      }
    }
    ValueList first;
    if (!value_at(l, i, first)) return false;
    char op1;
    std::size_t width;
    if (!is_op(l, i, op1, width)) return false;
    i += width;
    if (i >= l.size() || l[i].kind != ComponentValue::ident) return false;
    out.name = l[i].lower();
    ++i;
    out.has_value = true;
    // Stored as "feature op value", so the operator is turned round when the value stood first.
    out.comparisons.push_back({flip(op1), first});
    if (i == l.size()) return true;
    char op2;
    if (!is_op(l, i, op2, width)) return false;
    i += width;
    ValueList second;
    if (!value_at(l, i, second) || i != l.size()) return false;
    // Both sides point the same way.
    bool first_less = op1 == '<' || op1 == 'l';
    bool second_less = op2 == '<' || op2 == 'l';
    // Both operators have to point the same way: 400px < width < 700px passes, 400px < width >
    // 300px does not, and = may not stand in a double range.
    if (op1 == '=' || op2 == '=' || first_less != second_less) return false;
    out.comparisons.push_back({op2, second});
    return true;
  }

  const ValueList& items_;
};

bool length_px(const ValueList& v, const CssViewport& viewport, double& px) {
  if (v.size() != 1) return false;
  const ComponentValue& item = v[0];
  // Zero is the one length that may stand without a unit.
  if (item.kind == ComponentValue::number && item.value == 0) {
    px = 0;
    return true;
  }
  if (item.kind != ComponentValue::dimension) return false;
  std::u16string unit = item.lower();
  double factor = 0;
  if (absolute_length_factor(unit, factor)) {
    px = item.value * factor;
    return true;
  }
  // For example 40em is 40 * 16 = 640px, and 50vw in a viewport 800 wide is 50 * 8 = 400px. A unit
  // missing from this chain makes the feature unknown.
  if (unit == u"em" || unit == u"rem")
    factor = kDefaultFontSize;
  else if (unit == u"ex")
    factor = kDefaultFontSize / 2;
  else if (unit == u"ch")
    factor = kDefaultFontSize / 2;
  else if (unit == u"vw" || unit == u"svw" || unit == u"lvw" || unit == u"dvw")
    factor = viewport.width / 100;
  else if (unit == u"vh" || unit == u"svh" || unit == u"lvh" || unit == u"dvh")
    factor = viewport.height / 100;
  else if (unit == u"vmin")
    factor = std::min(viewport.width, viewport.height) / 100;
  else if (unit == u"vmax")
    factor = std::max(viewport.width, viewport.height) / 100;
  else
    return false;
  px = item.value * factor;
  return true;
}

// A single number stands for itself over 1, and 16 / 9 gives about 1.78. Negative parts and a zero
// divisor are refused.
bool ratio(const ValueList& v, double& out) {
  if (v.size() == 1 && v[0].kind == ComponentValue::number && v[0].value >= 0) {
    out = v[0].value;
    return true;
  }
  if (v.size() == 3 && v[0].kind == ComponentValue::number && v[2].kind == ComponentValue::number &&
      v[0].value >= 0 && v[2].value > 0) {
    out = v[0].value / v[2].value;
    return true;
  }
  return false;
}

bool resolution_dppx(const ValueList& v, double& out) {
  if (v.size() != 1 || v[0].kind != ComponentValue::dimension) return false;
  std::u16string unit = v[0].lower();
  // All units are brought to dots per px, with 96 px to the inch: 192dpi is 192 / 96 = 2, and a
  // dpcm value is first multiplied by 2.54 to get dpi.
  if (unit == u"dppx" || unit == u"x")
    out = v[0].value;
  else if (unit == u"dpi")
    out = v[0].value / 96;
  else if (unit == u"dpcm")
    out = v[0].value * 2.54 / 96;
  else
    return false;
  return true;
}

bool number_of(const ValueList& v, double& out) {
  if (v.size() != 1 || v[0].kind != ComponentValue::number) return false;
  out = v[0].value;
  return true;
}

// The small tolerance lets values that differ just by rounding count as equal, so a width computed
// from em or a ratio like 16 / 9 still meets its own limit. The strict operators need a difference
// greater than it.
bool compare(double actual, char op, double value) {
  const double eps = 1e-9;
  switch (op) {
    case '<':
      return actual < value - eps;
    case 'l':
      return actual <= value + eps;
    case '>':
      return actual > value + eps;
    case 'g':
      return actual >= value - eps;
    case '=':
      return std::fabs(actual - value) <= eps;
  }
  return false;
}

// A numeric feature: kind picks how values read.
enum class Kind { length, ratio, resolution, integer };

// boolean_true is the answer for the bare form. Comparisons are tried in order and the first that
// fails or cannot be read decides, so the result is yes when all of them hold.
Tri numeric(const Condition& c, const CssViewport& viewport, Kind kind, double actual, bool boolean_true) {
  if (!c.has_value) return tri(boolean_true);
  for (const auto& cmp : c.comparisons) {
    double value = 0;
    bool ok = kind == Kind::length       ? length_px(cmp.value, viewport, value)
              : kind == Kind::ratio      ? ratio(cmp.value, value)
              : kind == Kind::resolution ? resolution_dppx(cmp.value, value)
                                         : number_of(cmp.value, value);
    if (!ok) return Tri::unknown;
    if (!compare(actual, cmp.op, value)) return Tri::no;
  }
  return Tri::yes;
}

Tri discrete(const Condition& c, std::initializer_list<const char16_t*> values, const char16_t* actual,
             bool boolean_true) {
  if (!c.has_value) return tri(boolean_true);
  // A keyword can be tested for equality alone; (min-orientation: portrait) arrives with 'g' and
  // is unknown.
  if (c.comparisons.size() != 1 || c.comparisons[0].op != '=' || c.comparisons[0].value.size() != 1 ||
      c.comparisons[0].value[0].kind != ComponentValue::ident)
    return Tri::unknown;
  std::u16string v = c.comparisons[0].value[0].lower();
  bool known = false;
  // A keyword outside the feature's list is unknown and not "no"; otherwise "not (hover:
  // sometimes)" would come out true.
  for (const char16_t* k : values) known = known || v == k;
  if (!known) return Tri::unknown;
  return tri(v == actual);
}

// The ratio of a width to a height; a viewport without height is as wide
// as it can be.
double aspect_of(double width, double height) {
  // Infinity passes any minimum and fails any maximum, and it avoids a division by zero.
  return height > 0 ? width / height : std::numeric_limits<double>::infinity();
}

// Apart from the viewport features, the answers are fixed and describe one device: 1 dppx, 8 bits
// per colour, a fine pointer that can hover, and a light scheme. The medium is not passed in, so
// print gets the same answers as screen. A name that is not listed is unknown.
Tri feature_value(const Condition& c, const CssViewport& viewport) {
  const std::u16string& n = c.name;
  const auto number = [&](Kind kind, double actual, bool boolean_true) {
    return numeric(c, viewport, kind, actual, boolean_true);
  };
  // The bare (width) is true for a viewport wider than 0.
  if (n == u"width") return number(Kind::length, viewport.width, viewport.width > 0);
  if (n == u"height") return number(Kind::length, viewport.height, viewport.height > 0);
  if (n == u"aspect-ratio") return number(Kind::ratio, aspect_of(viewport.width, viewport.height), true);
  if (n == u"device-width") return number(Kind::length, kScreenWidth, true);
  if (n == u"device-height") return number(Kind::length, kScreenHeight, true);
  if (n == u"device-aspect-ratio") return number(Kind::ratio, aspect_of(kScreenWidth, kScreenHeight), true);
  if (n == u"resolution") return number(Kind::resolution, 1, true);
  // Kind::integer reads a plain number and does not refuse fractions, so a limit of 1.5 can be
  // compared with the ratio.
  if (n == u"-webkit-device-pixel-ratio") return number(Kind::integer, 1, true);
  if (n == u"color") return number(Kind::integer, 8, true);
  // The actual value 0 makes the bare form false, but (min-monochrome: 0) still holds.
  if (n == u"color-index" || n == u"monochrome") return number(Kind::integer, 0, false);
  if (n == u"grid") return number(Kind::integer, 0, false);
  // Portrait when the viewport is at least as high as it is wide.
  if (n == u"orientation")
    return discrete(c, {u"portrait", u"landscape"},
                    viewport.height >= viewport.width ? u"portrait" : u"landscape", true);
  if (n == u"hover" || n == u"any-hover") return discrete(c, {u"none", u"hover"}, u"hover", true);
  if (n == u"pointer" || n == u"any-pointer")
    return discrete(c, {u"none", u"coarse", u"fine"}, u"fine", true);
  if (n == u"prefers-color-scheme") return discrete(c, {u"light", u"dark"}, u"light", true);
  // The actual value no-preference counts as false in the bare form, so (prefers-reduced-motion)
  // fails while (prefers-reduced-motion: no-preference) holds.
  if (n == u"prefers-reduced-motion")
    return discrete(c, {u"no-preference", u"reduce"}, u"no-preference", false);
  if (n == u"prefers-reduced-transparency")
    return discrete(c, {u"no-preference", u"reduce"}, u"no-preference", false);
  if (n == u"prefers-contrast")
    return discrete(c, {u"no-preference", u"more", u"less", u"custom"}, u"no-preference", false);
  if (n == u"forced-colors") return discrete(c, {u"none", u"active"}, u"none", false);
  if (n == u"inverted-colors") return discrete(c, {u"none", u"inverted"}, u"none", false);
  if (n == u"scripting") return discrete(c, {u"none", u"initial-only", u"enabled"}, u"enabled", true);
  if (n == u"update") return discrete(c, {u"none", u"slow", u"fast"}, u"fast", true);
  if (n == u"overflow-block") return discrete(c, {u"none", u"scroll", u"paged"}, u"scroll", true);
  if (n == u"overflow-inline") return discrete(c, {u"none", u"scroll"}, u"scroll", true);
  if (n == u"color-gamut") return discrete(c, {u"srgb", u"p3", u"rec2020"}, u"srgb", true);
  if (n == u"dynamic-range") return discrete(c, {u"standard", u"high"}, u"standard", true);
  if (n == u"display-mode")
    return discrete(c, {u"fullscreen", u"standalone", u"minimal-ui", u"browser", u"picture-in-picture"},
                    u"browser", true);
  if (n == u"scan") return discrete(c, {u"interlace", u"progressive"}, u"", false);
  return Tri::unknown;
}

Tri evaluate(const Condition& c, const CssViewport& viewport) {
  switch (c.kind) {
    case Condition::feature:
      return feature_value(c, viewport);
    case Condition::not_:
      return negate(evaluate(c.children[0], viewport));
    case Condition::and_: {
      Tri result = Tri::yes;
      for (const Condition& child : c.children) {
        Tri t = evaluate(child, viewport);
        if (t == Tri::no) return Tri::no;
        // An unknown child does not end the loop, because a later "no" still settles the result:
        // unknown and no is no. The or_ branch does the same with yes.
        if (t == Tri::unknown) result = Tri::unknown;
      }
      return result;
    }
    case Condition::or_: {
      Tri result = Tri::no;
      for (const Condition& child : c.children) {
        Tri t = evaluate(child, viewport);
        if (t == Tri::yes) return Tri::yes;
        if (t == Tri::unknown) result = Tri::unknown;
      }
      return result;
    }
    case Condition::unknown:
      return Tri::unknown;
  }
  return Tri::unknown;
}

// Starts with an invalid query and sets valid as the last step, so the early returns in between
// all give a query that matches nothing.
Query read_query(const ValueList& items) {
  Query q;
  QueryReader reader(items);
  if (items.empty()) return q;
  if (items[0].kind == ComponentValue::ident && !items[0].is_ident(u"not")) {
    // [ only ]? type [ and condition ]?
    std::size_t i = 0;
    if (items[0].is_ident(u"only")) ++i;
    if (i >= items.size() || items[i].kind != ComponentValue::ident) return q;
    std::u16string type = items[i].lower();
    // Keeps a misplaced keyword from passing as a media type, as in "only and (color)".
    if (is_reserved(type)) return q;
    q.type = type;
    reader.pos_ = i + 1;
    if (!reader.at_end()) {
      if (!reader.at_ident(u"and")) return q;
      ++reader.pos_;
      // After a type, "or" is refused at the top level: "screen and (a) or (b)" makes the query
      // invalid.
      if (!reader.condition(q.condition, false, 0) || !reader.at_end()) return q;
      q.has_condition = true;
    }
    q.valid = true;
    return q;
  }
  // "not" in front of a type negates the type and its condition together. "not (color)" has no
  // ident in second place and goes on to the plain condition below, where "not" becomes a not_
  // node.
  if (items[0].is_ident(u"not") && items.size() >= 2 && items[1].kind == ComponentValue::ident) {
    std::u16string type = items[1].lower();
    if (is_reserved(type)) return q;
    q.negated = true;
    q.type = type;
    reader.pos_ = 2;
    if (!reader.at_end()) {
      if (!reader.at_ident(u"and")) return q;
      ++reader.pos_;
      if (!reader.condition(q.condition, false, 0) || !reader.at_end()) return q;
      q.has_condition = true;
    }
    q.valid = true;
    return q;
  }
  // No media type: the whole query is a condition, type stays empty and so fits any medium.
  if (!reader.condition(q.condition, true, 0) || !reader.at_end()) return q;
  q.has_condition = true;
  q.valid = true;
  return q;
}

// The media that matches() tries one after another when it is asked about "all".
const char16_t* const kConcreteMedia[] = {u"screen", u"print",   u"projection", u"handheld", u"tv",
                                          u"aural",  u"braille", u"embossed",   u"tty",      u"speech"};

bool type_matches(const std::u16string& type, const std::u16string& medium) {
  if (type.empty() || type == u"all") return true;
  return type == medium;
}

bool query_matches(const Query& q, const std::u16string& medium, const CssViewport& viewport) {
  // Has to come before the negation, or an invalid query with negated set would match everywhere.
  if (!q.valid) return false;
  bool result = type_matches(q.type, medium);
  if (result && q.has_condition) result = evaluate(q.condition, viewport) == Tri::yes;
  // For "not print" and the medium screen, the type does not match, result is false and the query
  // matches.
  return q.negated ? !result : result;
}

// ---- @supports -----------------------------------------------------------------

// The texts of a condition's selector() functions as written: their items
// serialised again would put blanks inside compounds (":has(a)" as
// ": has(a)").
using SelectorTexts = std::vector<std::pair<std::u16string, std::u16string>>;  // serialised, written

// Finds the selector( functions in the source text and pairs what stands between their parentheses
// with its serialised form, by which SupportsReader looks it up.
SelectorTexts selector_texts(const std::u16string& text) {
  SelectorTexts out;
  CssTokenizer tokenizer(text.data(), text.data() + text.size());
  std::vector<CssToken> tokens;
  for (CssToken t = tokenizer.next(); t.type != CssTokenType::eof; t = tokenizer.next()) tokens.push_back(t);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].type != CssTokenType::function ||
        ascii_lower(token_value(text.data(), tokens[i])) != u"selector")
      continue;
    int depth = 1;
    std::size_t k = i + 1;
    for (; k < tokens.size(); ++k) {
      const CssTokenType type = tokens[k].type;
      // Counts the parentheses to find the matching one: in selector(:is(a)) the depth goes 1, 2
      // at :is(, 1 at the first closing one and 0 at the last.
      if (type == CssTokenType::function || type == CssTokenType::left_paren) ++depth;
      if (type == CssTokenType::right_paren && --depth == 0) break;
    }
    const std::uint32_t begin = tokens[i].end;
    // Without a closing parenthesis the selector runs to the end of the text.
    const std::uint32_t end = k < tokens.size() ? tokens[k].start : static_cast<std::uint32_t>(text.size());
    std::u16string written = text.substr(begin, end - begin);
    // Parsed and serialised the same way as the item's children in the reader, so that the two
    // texts can be compared.
    out.emplace_back(serialize_values(parse_value(written)), written);
  }
  return out;
}

// Works out the condition in one pass. A grammar error sets failed_ and still returns some Tri, so
// a result counts only when done() is true.
class SupportsReader {
 public:
  explicit SupportsReader(const ValueList& items, const SelectorTexts* selectors = nullptr)
      : items_(items), selectors_(selectors) {}

  Tri condition(int depth) {
    if (depth > kMaxMediaDepth) return Tri::unknown;
    if (pos_ < items_.size() && items_[pos_].is_ident(u"not")) {
      ++pos_;
      return negate(in_parens(depth + 1));
    }
    Tri result = in_parens(depth + 1);
    if (pos_ < items_.size() && (items_[pos_].is_ident(u"and") || items_[pos_].is_ident(u"or"))) {
      bool is_and = items_[pos_].is_ident(u"and");
      // Each operand is read even when the result is already settled, as reading moves pos_ on and
      // shows grammar errors in the rest.
      while (pos_ < items_.size() && items_[pos_].is_ident(is_and ? u"and" : u"or")) {
        ++pos_;
        Tri next = in_parens(depth + 1);
        if (is_and)
          result = (result == Tri::no || next == Tri::no)             ? Tri::no
                   : (result == Tri::unknown || next == Tri::unknown) ? Tri::unknown
                                                                      : Tri::yes;
        else
          result = (result == Tri::yes || next == Tri::yes)           ? Tri::yes
                   : (result == Tri::unknown || next == Tri::unknown) ? Tri::unknown
                                                                      : Tri::no;
      }
      if (pos_ < items_.size() && (items_[pos_].is_ident(u"and") || items_[pos_].is_ident(u"or"))) {
        // An "and" after an "or" chain, or the other way round, needs parentheses.
        failed_ = true;
      }
    }
    return result;
  }

  bool done() const { return pos_ == items_.size() && !failed_; }

 private:
  Tri in_parens(int depth) {
    if (pos_ >= items_.size()) {
      failed_ = true;
      return Tri::no;
    }
    const ComponentValue& item = items_[pos_++];
    if (item.kind == ComponentValue::function) {
      if (item.is_function(u"selector")) {
        std::u16string serialised = serialize_values(item.children);
        // The text as written is checked where it is known; the serialised one, with its added
        // blanks, is the fallback.
        if (selectors_)
          for (const auto& written : *selectors_)
            if (written.first == serialised) return tri(is_valid_selector(written.second));
        return tri(is_valid_selector(serialised));
      }
      return Tri::unknown;
    }
    if (item.kind != ComponentValue::block || item.text != u"(") {
      failed_ = true;
      return Tri::no;
    }
    const ValueList& inner = item.children;
    if (!inner.empty() && (inner[0].kind == ComponentValue::block || inner[0].is_ident(u"not") ||
                           inner[0].kind == ComponentValue::function)) {
      SupportsReader sub(inner, selectors_);
      Tri t = sub.condition(depth + 1);
      // An error inside the parentheses makes this one operand unknown and does not fail the outer
      // condition.
      return sub.done() ? t : Tri::unknown;
    }
    // A declaration: ident ":" value.
    if (inner.size() >= 2 && inner[0].kind == ComponentValue::ident &&
        inner[1].kind == ComponentValue::other && inner[1].text == u":") {
      // A custom property takes any value.
      if (inner[0].text.compare(0, 2, u"--") == 0) return Tri::yes;
      const PropertyInfo* property = find_property(inner[0].text);
      // An unknown property is a plain "no", so "not (no-such-property: 1)" is true. This differs
      // from an unknown media feature, which stays unknown under "not".
      if (!property) return Tri::no;
      ValueList value(inner.begin() + 2, inner.end());
      std::u16string text = serialize_values(value);
      // Taken off first, so that the value is checked without its priority.
      strip_important(text);
      return tri(expand_declaration(*property, text).valid);
    }
    return Tri::unknown;
  }

  const ValueList& items_;
  const SelectorTexts* selectors_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace

MediaQueryList::MediaQueryList() : data_(std::make_shared<Data>()) {}
MediaQueryList::~MediaQueryList() = default;
MediaQueryList::MediaQueryList(const MediaQueryList&) = default;
MediaQueryList& MediaQueryList::operator=(const MediaQueryList&) = default;

// Builds a new Data and hands it to the list at the end. Commas inside parentheses belong to the
// children of an item and do not split here.
MediaQueryList MediaQueryList::parse(const std::u16string& text) {
  MediaQueryList out;
  auto data = std::make_shared<Data>();
  ValueList items = parse_value(text);
  // An empty text means no restriction, so everything stays true.
  if (items.empty()) {
    out.data_ = data;
    return out;
  }
  data->everything = false;
  ValueList current;
  for (std::size_t i = 0; i <= items.size(); ++i) {
    if (i == items.size() || items[i].kind == ComponentValue::comma) {
      // The step past the last item closes the final query. An empty part, as in "screen,,print",
      // gives an invalid query, and the others still work.
      data->queries.push_back(read_query(current));
      current.clear();
    } else {
      current.push_back(items[i]);
    }
  }
  out.data_ = data;
  return out;
}

bool MediaQueryList::matches_everything() const {
  return data_->everything;
}

bool MediaQueryList::matches(const std::u16string& medium_text, const CssViewport& viewport) const {
  if (data_->everything) return true;
  // The medium is compared in lower case, as the query types were stored, and trailing blanks are
  // cut.
  std::u16string medium = ascii_lower(medium_text);
  while (!medium.empty() && medium.back() == u' ') medium.pop_back();
  auto any = [&](const std::u16string& m) {
    for (const Query& q : data_->queries)
      if (query_matches(q, m, viewport)) return true;
    return false;
  };
  // Here "all" asks whether the list matches for every concrete medium, which need not be through
  // the same query. "screen, print" fails at projection, and "not print" fails at print.
  if (medium == u"all") {
    for (const char16_t* m : kConcreteMedia)
      if (!any(m)) return false;
    return true;
  }
  return any(medium);
}

const std::vector<std::u16string>& known_media() {
  static const std::vector<std::u16string> media = {u"screen", u"print", u"projection", u"handheld",
                                                    u"tv",     u"aural", u"braille",    u"embossed",
                                                    u"tty",    u"all"};
  return media;
}

bool supports_condition(const std::u16string& text, bool bare_declaration) {
  ValueList items = parse_value(text);
  if (items.empty()) return false;
  // "supports(display: flex)" of an @import holds a bare declaration.
  if (bare_declaration && items.size() >= 2 && items[0].kind == ComponentValue::ident &&
      items[1].kind == ComponentValue::other && items[1].text == u":") {
    // Wraps the declaration in the parentheses it lacks, so that the reader sees the same item as
    // for "(display: flex)".
    ComponentValue block;
    block.kind = ComponentValue::block;
    block.text = u"(";
    block.children = items;
    items = ValueList{block};
  }
  // Taken from the source text, since the items no longer tell where blanks stood. The reader
  // keeps a pointer to it, so it has to live as long as the reader.
  const SelectorTexts selectors = selector_texts(text);
  SupportsReader reader(items, &selectors);
  Tri t = reader.condition(0);
  // Left-over items, a grammar error and an unknown result all count as not supported.
  return reader.done() && t == Tri::yes;
}

}  // namespace detail
}  // namespace css
