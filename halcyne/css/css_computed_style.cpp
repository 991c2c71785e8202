/*
 * Turns the declarations that won the cascade for one element into computed values, kept as texts
 * in groups of properties that styles share. compute_style() runs a Computation, which starts from
 * the parent's inherited groups and the initial ones, computes the fonts and the colour, then the
 * other winners, and last the adjustments between properties. Later steps read what earlier ones
 * left in the ComputedStyle, so their order matters, and a parent has to be complete before its
 * children. A text that needs nothing of the element stays with its SpecifiedValue; other texts
 * and copied groups belong to the ComputeCache, so they end with its clear().
 */
#include "halcyne/css/css_computed_style.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>

#include "halcyne/css/css_logical_properties.h"
#include "halcyne/css/css_math.h"
#include "halcyne/css/css_style_engine.h"
#include "halcyne/css/css_text_units.h"
#include "halcyne/css/css_zoom.h"
#include "halcyne/css/uri_absolute.h"

namespace css {
namespace detail {

namespace {

constexpr double kMediumSize = 16;
// Takes the place of kMediumSize when font_fixed holds, that is, when the family list is the
// single generic monospace.
constexpr double kMonospaceSize = 13;

// The engines' font size keywords for a medium size of 16 (proportional
// fonts) and 13 (the monospace family, whose sizes differ in quirks mode):
// xx-small to xxx-large.
const int kKeywordSizes16[8] = {9, 10, 13, 16, 18, 24, 32, 48};
const int kKeywordSizes13[8] = {9, 10, 12, 13, 16, 20, 26, 39};
// Differs from the table above at three places: x-small is 9 for 10, small is 10 for 12 and
// xxx-large is 40 for 39.
const int kKeywordSizes13Quirks[8] = {9, 9, 10, 13, 16, 20, 26, 40};

// The keyword counts from 1, so medium is 4: 16 for proportional fonts and 13 for monospace. A
// keyword outside 1 to 8, such as the 0 of a size that is no keyword, falls back to the medium
// size and keeps the table lookup within bounds.
double keyword_size(int keyword, bool fixed, bool quirks) {
  if (keyword < 1 || keyword > 8) return fixed ? kMonospaceSize : kMediumSize;
  if (!fixed) return kKeywordSizes16[keyword - 1];
  return quirks ? kKeywordSizes13Quirks[keyword - 1] : kKeywordSizes13[keyword - 1];
}

// Gives the place of the word counted from 1, as keyword_size() expects it, and 0 for a word that
// names no fixed size. compute_font_size() relies on the 0 to go on and test for larger and
// smaller.
int keyword_index(const std::u16string& word) {
  static const char16_t* const kWords[] = {u"xx-small", u"x-small", u"small",    u"medium",
                                           u"large",    u"x-large", u"xx-large", u"xxx-large"};
  for (int i = 0; i < 8; ++i)
    if (word == kWords[i]) return i + 1;
  if (word == u"-webkit-xxx-large") return 8;
  return 0;
}

// Properties computed by code of their own.
enum class Special {
  // The text is then the items' own texts joined by list_text().
  none,
  font_family,
  font_size,
  font_weight,
  font_stretch,
  font_style,
  line_height,
  color,
  display,
  float_,
  position,
  border_width,
  outline_width,
  column_rule_width,
  current_color,  // a colour that may be currentcolor
  caret_color,
  shadow_box,
  shadow_text,
  position_x,
  position_y,
  background_size,
  background_repeat,
  image,
  radius,
  border_spacing,
  min_size,
  letter_spacing,
  word_spacing,
  transform,
  origin,
  overflow,
  clip,
  time_list,
  text_align,
  opacity,
  counter_reset,
  counter_increment,
  text_decoration_line,
  writing_mode,
  transition_property,
  filter,
  font_feature_settings,
  grid_line,
  text_emphasis_style,
};

struct SpecialRow {
  const char16_t* name;
  Special special;
};

// Each name has to be in the property table: indexes() follows the pointer that find_property()
// gives without testing it. A property without a row here gets Special::none, and of two rows for
// one name the later one would count.
const SpecialRow kSpecials[] = {
    {u"font-family", Special::font_family},
    {u"font-size", Special::font_size},
    {u"font-weight", Special::font_weight},
    {u"font-stretch", Special::font_stretch},
    {u"font-style", Special::font_style},
    {u"line-height", Special::line_height},
    {u"color", Special::color},
    {u"display", Special::display},
    {u"float", Special::float_},
    {u"position", Special::position},
    {u"border-top-width", Special::border_width},
    {u"border-right-width", Special::border_width},
    {u"border-bottom-width", Special::border_width},
    {u"border-left-width", Special::border_width},
    {u"border-block-start-width", Special::border_width},
    {u"border-block-end-width", Special::border_width},
    {u"border-inline-start-width", Special::border_width},
    {u"border-inline-end-width", Special::border_width},
    {u"border-block-start-color", Special::current_color},
    {u"border-block-end-color", Special::current_color},
    {u"border-inline-start-color", Special::current_color},
    {u"border-inline-end-color", Special::current_color},
    {u"outline-width", Special::outline_width},
    {u"column-rule-width", Special::column_rule_width},
    {u"border-top-color", Special::current_color},
    {u"border-right-color", Special::current_color},
    {u"border-bottom-color", Special::current_color},
    {u"border-left-color", Special::current_color},
    {u"outline-color", Special::current_color},
    {u"column-rule-color", Special::current_color},
    {u"text-decoration-color", Special::current_color},
    {u"text-emphasis-color", Special::current_color},
    {u"background-color", Special::current_color},
    {u"caret-color", Special::caret_color},
    {u"box-shadow", Special::shadow_box},
    {u"text-shadow", Special::shadow_text},
    {u"background-position-x", Special::position_x},
    {u"background-position-y", Special::position_y},
    {u"background-size", Special::background_size},
    {u"background-repeat", Special::background_repeat},
    {u"background-image", Special::image},
    {u"list-style-image", Special::image},
    {u"border-image-source", Special::image},
    {u"border-top-left-radius", Special::radius},
    {u"border-top-right-radius", Special::radius},
    {u"border-bottom-right-radius", Special::radius},
    {u"border-bottom-left-radius", Special::radius},
    {u"border-spacing", Special::border_spacing},
    {u"min-width", Special::min_size},
    {u"min-height", Special::min_size},
    {u"letter-spacing", Special::letter_spacing},
    {u"word-spacing", Special::word_spacing},
    {u"transform", Special::transform},
    {u"transform-origin", Special::origin},
    {u"perspective-origin", Special::origin},
    {u"object-position", Special::origin},
    {u"overflow-x", Special::overflow},
    {u"overflow-y", Special::overflow},
    {u"clip", Special::clip},
    {u"transition-duration", Special::time_list},
    {u"transition-delay", Special::time_list},
    {u"animation-duration", Special::time_list},
    {u"animation-delay", Special::time_list},
    {u"text-align", Special::text_align},
    {u"opacity", Special::opacity},
    {u"counter-reset", Special::counter_reset},
    {u"counter-set", Special::counter_reset},
    {u"counter-increment", Special::counter_increment},
    {u"text-decoration-line", Special::text_decoration_line},
    {u"writing-mode", Special::writing_mode},
    {u"transition-property", Special::transition_property},
    {u"filter", Special::filter},
    {u"font-feature-settings", Special::font_feature_settings},
    {u"grid-row-start", Special::grid_line},
    {u"grid-row-end", Special::grid_line},
    {u"grid-column-start", Special::grid_line},
    {u"grid-column-end", Special::grid_line},
    {u"text-emphasis-style", Special::text_emphasis_style},
};

// Positions in property_table() of the properties that the steps of Computation name directly,
// together with flags held by the same index. Looking them up once spares a search by name for
// each element.
struct PropertyIndexes {
  std::vector<Special> special;
  int font_family, font_size, font_weight, line_height, color, display, float_, position, border_style[4],
      border_width[4], outline_style, outline_width, column_rule_style, column_rule_width, overflow_x,
      overflow_y, direction, writing_mode, text_align, transform, min_width, min_height;
  std::vector<bool> inherited;       // by index
  std::vector<bool> priority;        // computed before the others: the fonts and the colour
  std::vector<bool> listed;          // a list that belongs to others (backgrounds, transitions, animations)
  std::vector<int> color_followers;  // the properties that can be currentcolor
};

const PropertyIndexes& indexes() {
  // Built at the first call and constant afterwards. The table's size is checked against
  // kMaxProperties because the bitsets of the styles are indexed by property.
  static const PropertyIndexes p = [] {
    PropertyIndexes p;
    const auto& table = property_table();
    p.special.assign(table.size(), Special::none);
    for (const SpecialRow& row : kSpecials) p.special[find_property(row.name)->index] = row.special;
    auto at = [](const char16_t* n) { return find_property(n)->index; };
    if (table.size() > kMaxProperties) throw std::logic_error("the property table outgrew kMaxProperties");
    p.font_family = at(u"font-family");
    p.font_size = at(u"font-size");
    p.line_height = at(u"line-height");
    p.color = at(u"color");
    p.display = at(u"display");
    p.float_ = at(u"float");
    p.position = at(u"position");
    p.border_style[0] = at(u"border-top-style");
    p.border_style[1] = at(u"border-right-style");
    p.border_style[2] = at(u"border-bottom-style");
    p.border_style[3] = at(u"border-left-style");
    p.outline_style = at(u"outline-style");
    p.column_rule_style = at(u"column-rule-style");
    p.overflow_x = at(u"overflow-x");
    p.overflow_y = at(u"overflow-y");
    p.direction = at(u"direction");
    p.writing_mode = at(u"writing-mode");
    p.text_align = at(u"text-align");
    p.font_weight = at(u"font-weight");
    for (int side = 0; side < 4; ++side)
      p.border_width[side] = at((std::u16string(u"border-") +
                                 (side == 0   ? u"top"
                                  : side == 1 ? u"right"
                                  : side == 2 ? u"bottom"
                                              : u"left") +
                                 u"-width")
                                    .c_str());
    p.outline_width = at(u"outline-width");
    p.column_rule_width = at(u"column-rule-width");
    p.transform = at(u"transform");
    p.min_width = at(u"min-width");
    p.min_height = at(u"min-height");
    p.inherited.assign(table.size(), false);
    p.priority.assign(table.size(), false);
    p.listed.assign(table.size(), false);
    for (const PropertyInfo& info : table) {
      p.inherited[info.index] = info.inherited;
      // These two kinds are the ones whose text can be the element's own colour, so run() visits
      // just them when it puts the final colour in place.
      if (p.special[info.index] == Special::current_color || p.special[info.index] == Special::caret_color)
        p.color_followers.push_back(info.index);
      const std::u16string& n = info.name;
      if (n.compare(0, 11, u"background-") == 0 || n.compare(0, 11, u"transition-") == 0 ||
          n.compare(0, 10, u"animation-") == 0)
        p.listed[info.index] = true;
    }
    // run() computes these five before the others and skips them in its loop over the winners. A
    // property added here also needs a step of its own in run(), or its declarations would have no
    // effect.
    for (int i : {p.font_family, p.font_size, p.font_weight, p.line_height, p.color}) p.priority[i] = true;
    return p;
  }();
  return p;
}

bool is_absolute_length_item(const ComponentValue& v) {
  // A bare 0 counts as a length unless the grammar typed it as a number: the 0 of a margin is one,
  // the 0 of a property that takes plain numbers is not.
  if (v.kind == ComponentValue::number) return v.value == 0 && v.type != ValueType::number;
  if (v.kind != ComponentValue::dimension) return false;
  double factor = 0;
  return absolute_length_factor(v.lower(), factor);
}

std::u16string px(double value) {
  // Goes through single precision first, so that two doubles that round to the same float give the
  // same text.
  return format_float(static_cast<float>(value)) + u"px";
}

// What computing a value needs of the element.
struct Context {
  // The functions below build this struct with a braced list in the order of its fields, so a
  // field added or moved here changes what those lists mean.
  const html::HtmlNode* element = nullptr;
  const ComputedStyle* parent = nullptr;
  const ComputedStyle* root = nullptr;
  ComputedStyle* self = nullptr;
  const std::u16string* base = nullptr;
  const CssViewport* viewport = nullptr;
  bool used_context = false;  // set when a value needed any of these
  // rem in a font size follows the size the root asked for, not the one
  // its zoom bounded.
  bool font_size_rem = false;

  double font_size() {
    used_context = true;
    return self->font_size;
  }
  double root_font_size() {
    used_context = true;
    // Without a root style the element's own size is taken, which is the case while the root
    // itself is computed.
    if (!root) return self->font_size;
    return font_size_rem ? root->font_specified : root->font_size;
  }
  Rgba color() {
    used_context = true;
    return self->color;
  }
  // The document's: a value that needs it is computed again for each
  // element, never kept with its specified value, which outlives a change
  // of the viewport (and serves the user-agent sheet of every document).
  const CssViewport& view() {
    used_context = true;
    return *viewport;
  }
};

// A length item in px; false for anything else.
bool length_px(const ComponentValue& v, Context& ctx, double& out, double em_base = -1) {
  // A number without a unit is a length when it is zero; any other number is refused and left to
  // the caller.
  if (v.kind == ComponentValue::number) {
    if (v.value != 0) return false;
    out = 0;
    return true;
  }
  if (v.kind != ComponentValue::dimension) return false;
  std::u16string unit = v.lower();
  double factor = 0;
  // Absolute units return before anything is read from ctx. A value such as 2in therefore leaves
  // used_context unset, and its text can be kept with the specified value.
  if (absolute_length_factor(unit, factor)) {
    out = v.value * factor;
    return true;
  }
  // A base of 0 or more replaces the element's font size. compute_font_size() passes the parent's
  // size this way, because the element's own is not known yet and em there means the parent's.
  double em = em_base >= 0 ? em_base : -1;
  auto font = [&] { return em >= 0 ? em : ctx.font_size(); };
  if (unit == u"em") {
    out = v.value * font();
  } else if (unit == u"rem") {
    out = v.value * ctx.root_font_size();
  } else if (unit == u"ex" || unit == u"cap") {
    // Half the font size stands for these units: 2ex with a 16px font is 16px.
    out = v.value * font() * 0.5;
  } else if (unit == u"ch" || unit == u"ic") {
    out = v.value * font() * 0.5;
  } else if (unit == u"lh" || unit == u"rlh") {
    out = v.value * font() * 1.2;
  } else if (unit == u"vw" || unit == u"svw" || unit == u"lvw" || unit == u"dvw") {
    out = v.value * ctx.view().width / 100;
  } else if (unit == u"vh" || unit == u"svh" || unit == u"lvh" || unit == u"dvh") {
    out = v.value * ctx.view().height / 100;
  } else if (unit == u"vmin") {
    out = v.value * std::min(ctx.view().width, ctx.view().height) / 100;
  } else if (unit == u"vmax") {
    out = v.value * std::max(ctx.view().width, ctx.view().height) / 100;
  } else {
    return false;
  }
  return true;
}

// A math function's value: px and % parts, or a plain number.
// percent_term, when given, tells whether the sum has a percentage.
bool math_parts(const ComponentValue& v, Context& ctx, double& px_part, double& percent, double& number,
                double em_base = -1, bool* percent_term = nullptr) {
  // Lengths relative to the font and the viewport are known here: min(),
  // max() and clamp() mixing them with px resolve.
  const LengthResolver resolve = [&](const std::u16string& unit, double& px_per_unit) {
    // Asks length_px() for the worth of one unit. With a 20px font 1em gives 20, so max(1em, 15px)
    // can be settled as 20px. The font and viewport are read through ctx, which marks the context
    // as used.
    ComponentValue one;
    one.kind = ComponentValue::dimension;
    one.value = 1;
    one.text = unit;
    return length_px(one, ctx, px_per_unit, em_base);
  };
  MathSum sum;
  // A sum that cannot be split into terms returns false here, before the results are touched. The
  // false return further down comes after some of them may have been added up, so callers use the
  // results only on true.
  if (!evaluate_math(v, sum, resolve) || sum.opaque) return false;
  px_part = percent = number = 0;
  for (const auto& term : sum.terms) {
    if (term.first.empty()) {
      number += term.second;
    } else if (term.first == u"%") {
      percent += term.second;
      // The flag records that a percentage term exists even when its sum is 0, which the number
      // alone could not tell.
      if (percent_term) *percent_term = true;
    } else if (term.first == u"deg" || term.first == u"s") {
      // Angles and times share the plain number's place; the caller tells them apart by the type
      // of the value it passed.
      number += term.second;
    } else {
      // What is left is taken as a length unit and goes through length_px(). A unit that it does
      // not know makes the whole expression fail.
      ComponentValue unit;
      unit.kind = ComponentValue::dimension;
      unit.value = term.second;
      unit.text = term.first;
      double p = 0;
      if (!length_px(unit, ctx, p, em_base)) return false;
      px_part += p;
    }
  }
  return true;
}

// Writes the shortest form of a percentage and a length: 50 and 0 give 50%, 0 and 10 give 10px, 50
// and -10 give calc(50% - 10px). When both are 0 the result is 0%, so a caller that wants 0px has
// to decide that before.
std::u16string calc_text(double percent, double px_part) {
  if (px_part == 0) return format_number(percent) + u"%";
  if (percent == 0) return px(px_part);
  std::u16string out = u"calc(" + format_number(percent) + u"%";
  out += px_part < 0 ? u" - " : u" + ";
  out += px(std::fabs(px_part));
  out += u")";
  return out;
}

std::u16string time_text(const ComponentValue& v) {
  if (v.kind == ComponentValue::dimension) {
    std::u16string unit = v.lower();
    // Times are written in seconds, so 250ms becomes 0.25s.
    if (unit == u"ms") return format_number(v.value / 1000) + u"s";
    if (unit == u"s") return format_number(v.value) + u"s";
  }
  return serialize_value(v);
}

std::u16string resolve_url(const std::u16string& reference, const std::u16string* base) {
  // Without a base the reference stays as it was written.
  if (!base || base->empty()) return reference;
  return halcyne::resolve_uri(*base, reference);
}

std::u16string url_text(const ComponentValue& v, Context& ctx) {
  // The address is the token's own text for a url token and the first argument for the function
  // form; a function without arguments gives an empty address.
  std::u16string address = v.kind == ComponentValue::url ? v.text
                           : v.children.empty()          ? u""
                                                         : v.children[0].text;
  return u"url(" + quote_string(resolve_url(address, ctx.base)) + u")";
}

// Declared ahead because item_text() and list_text() call each other for the arguments of
// functions.
std::u16string item_text(const ComponentValue& v, Context& ctx);

std::u16string list_text(const ValueList& items, Context& ctx) {
  std::u16string out;
  for (const ComponentValue& v : items) {
    if (v.kind == ComponentValue::comma) {
      out += u", ";
      continue;
    }
    // The test on the last character keeps a comma's own space from being doubled. After a slash
    // there is no space yet, so the next item adds one and the result reads a / b.
    if (!out.empty() && out.back() != u' ') out.push_back(u' ');
    if (v.is_delim(u'/')) {
      out += u"/";
      continue;
    }
    out += item_text(v, ctx);
  }
  return out;
}

std::u16string color_text(const ComponentValue& v, Context& ctx) {
  // Reading ctx.color() marks the context as used, so such a text is not kept for other elements.
  // A color-mix() reads it in every case, whether or not it names currentcolor, while a plain
  // colour avoids it and stays shareable.
  if (is_current_color(v)) return serialize_color(ctx.color());
  Rgba c;
  // A mix may name currentcolor: it then mixes the element's colour.
  if (v.is_function(u"color-mix") ? parse_color(v, c, ctx.color()) : parse_color(v, c))
    return serialize_color(c);
  return serialize_value(v);
}

// A gradient as the engines write it back: colours and lengths computed,
// the default direction and positions dropped.
std::u16string gradient_text(const ComponentValue& v, Context& ctx) {
  std::u16string name = v.lower();
  bool prefixed = name.compare(0, 8, u"-webkit-") == 0;
  // The old -webkit-gradient() syntax has arguments of another shape, so it is written back
  // without computing its parts.
  if (name == u"-webkit-gradient") return serialize_value(v);
  // Starts with one empty list so that back() is valid for the first item; each comma opens the
  // next.
  std::vector<ValueList> args(1);
  for (const ComponentValue& a : v.children) {
    if (a.kind == ComponentValue::comma)
      args.emplace_back();
    else
      args.back().push_back(a);
  }
  std::u16string out = name + u"(";
  bool first = true;
  std::size_t start = 0;
  bool linear = name.find(u"linear") != std::u16string::npos;
  if (!args.empty() && !args[0].empty()) {
    const ValueList& a0 = args[0];
    Rgba probe;
    // The first argument is a direction or shape unless it begins with a colour. In
    // linear-gradient(red, blue) it is already a stop, and start stays 0.
    bool starts_with_color = parse_color(a0[0], probe) || is_current_color(a0[0]);
    if (!starts_with_color) {
      start = 1;
      std::u16string direction;
      if (linear) {
        if (prefixed) {
          // -webkit-linear-gradient(top, ...): the side it starts from.
          direction = list_text(a0, ctx);
          // The unprefixed form names the side the gradient goes to and the prefixed one the side
          // it comes from, so top here and to bottom below are the same default. An omitted
          // direction leaves first set, which keeps a comma from opening the argument list.
          if (direction == u"top") direction = u"";
        } else {
          direction = list_text(a0, ctx);
          if (direction == u"to bottom" || direction == u"180deg") direction = u"";
        }
      } else {
        direction = list_text(a0, ctx);
      }
      if (!direction.empty()) {
        out += direction;
        first = false;
      }
    }
  }
  for (std::size_t i = start; i < args.size(); ++i) {
    if (!first) out += u", ";
    first = false;
    std::u16string stop;
    for (const ComponentValue& item : args[i]) {
      if (!stop.empty()) stop.push_back(u' ');
      Rgba c;
      if (parse_color(item, c) || is_current_color(item)) {
        stop += color_text(item, ctx);
      } else {
        double p = 0;
        // A bare zero is a position here and gets its unit: red 0 is written with 0px after the
        // colour.
        if (item.kind == ComponentValue::number && item.value == 0)
          stop += u"0px";
        else if (length_px(item, ctx, p))
          stop += px(p);
        else
          stop += serialize_value(item);
      }
    }
    out += stop;
  }
  out += u")";
  return out;
}

std::u16string image_text(const ComponentValue& v, Context& ctx) {
  // The url() function is tested before functions in general, which would otherwise be written as
  // gradients.
  if (v.kind == ComponentValue::url || v.is_function(u"url")) return url_text(v, ctx);
  if (v.kind == ComponentValue::function) return gradient_text(v, ctx);
  return item_text(v, ctx);
}

std::u16string number_text(const ComponentValue& v, Context& ctx) {
  switch (v.kind) {
    case ComponentValue::number:
      // A bare number that the grammar took as a length is a zero without its unit, so the unit is
      // added.
      if (v.type == ValueType::length || v.type == ValueType::length_percentage) return u"0px";
      return format_float(static_cast<float>(v.value));
    case ComponentValue::percentage:
      return format_number(v.value) + u"%";
    case ComponentValue::dimension: {
      double p = 0;
      // The type is tested too, so a dimension that is no length, such as an angle, keeps its own
      // unit. When length_px() does not know the unit, the number and the unit in lower case are
      // written.
      if ((v.type == ValueType::length || v.type == ValueType::length_percentage) && length_px(v, ctx, p))
        return px(p);
      if (v.type == ValueType::time) return time_text(v);
      return format_number(v.value) + v.lower();
    }
    case ComponentValue::function: {
      double px_part = 0, percent = 0, number = 0;
      bool percent_term = false;
      if (math_parts(v, ctx, px_part, percent, number, -1, &percent_term)) {
        // math_parts() puts plain numbers, seconds and degrees into the same result, so the type
        // decides the unit to write.
        if (v.type == ValueType::number || v.type == ValueType::integer) return format_number(number);
        if (v.type == ValueType::time) return format_number(number) + u"s";
        if (v.type == ValueType::angle) return format_number(number) + u"deg";
        // Without a percentage it is a length in px, zero too (calc(0 * 1px)).
        if (!percent_term) return px(px_part);
        // Reached with a percentage term in the sum: calc(0% + 5px) gives 5px and calc(0%) gives
        // 0%.
        return calc_text(percent, px_part);
      }
      return serialize_value(v);
    }
    default:
      return serialize_value(v);
  }
}

std::u16string item_text(const ComponentValue& v, Context& ctx) {
  switch (v.type) {
    case ValueType::keyword:
      return v.lower();
    case ValueType::length:
    case ValueType::length_percentage:
    case ValueType::percentage:
    case ValueType::number:
    case ValueType::integer:
    case ValueType::angle:
    case ValueType::time:
    case ValueType::resolution:
    case ValueType::flex:
      return number_text(v, ctx);
    case ValueType::color:
      return color_text(v, ctx);
    case ValueType::url:
      return url_text(v, ctx);
    case ValueType::string:
      return quote_string(v.text);
    case ValueType::custom_ident:
      return v.text;
    case ValueType::image:
      return image_text(v, ctx);
    case ValueType::transform_function:
    case ValueType::easing_function: {
      if (v.kind == ComponentValue::ident) return v.lower();
      // The comma is a child of its own, so steps(4, end) has three children. As end is the
      // default it is left out, which gives steps(4).
      if (v.is_function(u"steps") && v.children.size() == 3 &&
          (v.children[2].is_ident(u"end") || v.children[2].is_ident(u"jump-end")))
        return u"steps(" + format_number(v.children[0].value) + u")";
      std::u16string out = v.lower() + u"(";
      bool first = true;
      for (const ComponentValue& a : v.children) {
        if (a.kind == ComponentValue::comma) {
          out += u", ";
          first = true;
          continue;
        }
        if (!first) out.push_back(u' ');
        first = false;
        out += a.kind == ComponentValue::number ? format_number(a.value) : serialize_value(a);
      }
      return out + u")";
    }
    case ValueType::none:
    case ValueType::any:
      // An item without a more exact type keeps the case it was written in, unlike a keyword,
      // which is put in lower case above.
      if (v.kind == ComponentValue::ident) return v.text;
      if (v.kind == ComponentValue::function) {
        std::u16string out = v.lower() + u"(";
        out += list_text(v.children, ctx);
        return out + u")";
      }
      if (v.kind == ComponentValue::number || v.kind == ComponentValue::dimension ||
          v.kind == ComponentValue::percentage)
        return number_text(v, ctx);
      return serialize_value(v);
  }
  return serialize_value(v);
}

// ---- Special values ------------------------------------------------------------

bool is_identifier(const std::u16string& text) {
  // Decides whether a family name may be written without quotes. An empty text and a lone hyphen
  // are refused; after one leading hyphen the next character has to be able to start a name.
  if (text.empty()) return false;
  std::size_t i = 0;
  if (text[0] == u'-') {
    if (text.size() == 1) return false;
    i = 1;
    if (text[1] == u'-') return text.size() > 2;
  }
  if (!is_css_name_start(text[i])) return false;
  for (; i < text.size(); ++i)
    if (!is_css_name(text[i])) return false;
  return true;
}

std::u16string font_family_text(const ValueList& items, bool& fixed) {
  std::vector<std::u16string> families;
  std::u16string current;
  bool generic = false;
  int generics_monospace = 0;
  // Ends one family of the list. A generic name is written bare; any other goes in quotes unless
  // it is an identifier, so the name typed as Times New Roman, which has spaces, is quoted. Both
  // current and generic are reset for the next family.
  auto flush = [&] {
    if (current.empty()) return;
    if (generic) {
      families.push_back(current);
      if (current == u"monospace") ++generics_monospace;
    } else {
      families.push_back(is_identifier(current) ? current : quote_string(current));
    }
    current.clear();
    generic = false;
  };
  for (const ComponentValue& v : items) {
    if (v.kind == ComponentValue::comma) {
      flush();
      continue;
    }
    if (v.type == ValueType::keyword) {
      current = v.lower();
      generic = true;
    } else if (v.kind == ComponentValue::string) {
      current = v.text;
    } else {
      // The words of an unquoted name arrive as separate items and are joined by one space.
      if (!current.empty()) current.push_back(u' ');
      current += v.text;
    }
  }
  flush();
  // Holds just when the list is monospace alone. With monospace, monospace there are two families
  // and the text keeps both, but fixed is false, so the size stays on the scale of proportional
  // fonts.
  fixed = families.size() == 1 && generics_monospace == 1;
  std::u16string out;
  for (const std::u16string& f : families) {
    if (!out.empty()) out += u", ";
    out += f;
  }
  return out;
}

// Numbers are brought into the range 1 to 1000 and rounded. bolder and lighter step from the
// parent's weight: bolder on 400 gives 700, lighter on 700 gives 400. A word not listed gives 400,
// as normal does.
int weight_of(const ComponentValue& v, int parent) {
  if (v.kind == ComponentValue::number)
    return static_cast<int>(std::lround(std::clamp(v.value, 1.0, 1000.0)));
  std::u16string w = v.lower();
  if (w == u"bold") return 700;
  if (w == u"bolder") return parent < 350 ? 400 : parent < 550 ? 700 : 900;
  if (w == u"lighter") return parent < 550 ? 100 : parent < 750 ? 400 : 700;
  return 400;
}

std::u16string stretch_text(const ComponentValue& v) {
  static const std::pair<const char16_t*, const char16_t*> kStretch[] = {
      {u"ultra-condensed", u"50%"},  {u"extra-condensed", u"62.5%"}, {u"condensed", u"75%"},
      {u"semi-condensed", u"87.5%"}, {u"normal", u"100%"},           {u"semi-expanded", u"112.5%"},
      {u"expanded", u"125%"},        {u"extra-expanded", u"150%"},   {u"ultra-expanded", u"200%"}};
  if (v.kind == ComponentValue::percentage) return format_number(v.value) + u"%";
  // Keywords are written as the percentage they stand for, so condensed and 75% give the same
  // text.
  std::u16string word = v.lower();
  for (const auto& s : kStretch)
    if (word == s.first) return s.second;
  return word;
}

// The block-level form of a display value, applied by finish() to the root, to floated and
// out-of-flow boxes and to the children of flex and grid containers. The parts of a table become
// block, the inline containers lose their inline side, and other values pass unchanged.
std::u16string blockified(const std::u16string& display) {
  if (display == u"inline" || display == u"inline-block" || display == u"run-in" ||
      display == u"table-row-group" || display == u"table-column" || display == u"table-column-group" ||
      display == u"table-header-group" || display == u"table-footer-group" || display == u"table-row" ||
      display == u"table-cell" || display == u"table-caption" || display == u"ruby" ||
      display == u"ruby-text")
    return u"block";
  if (display == u"inline-table") return u"table";
  if (display == u"inline-flex") return u"flex";
  if (display == u"inline-grid") return u"grid";
  if (display == u"-webkit-inline-box") return u"-webkit-box";
  if (display == u"inline list-item") return u"list-item";
  return display;
}

std::u16string display_text(const ValueList& items) {
  // The words are joined first, so that the two-word forms can be compared as one text: inline
  // flow-root becomes inline-block. A text without a shorter form is returned as it was joined.
  std::u16string d;
  for (const ComponentValue& v : items) {
    if (!d.empty()) d.push_back(u' ');
    d += v.lower();
  }
  if (d == u"-webkit-flex") return u"flex";
  if (d == u"-webkit-inline-flex") return u"inline-flex";
  if (d == u"block flow") return u"block";
  if (d == u"inline flow") return u"inline";
  if (d == u"block flow-root") return u"flow-root";
  if (d == u"inline flow-root") return u"inline-block";
  if (d == u"block flex") return u"flex";
  if (d == u"inline flex") return u"inline-flex";
  if (d == u"block grid") return u"grid";
  if (d == u"inline grid") return u"inline-grid";
  if (d == u"block table") return u"table";
  if (d == u"inline table") return u"inline-table";
  return d;
}

// Widths below one device pixel show as one; wider ones by whole device
// pixels. The keywords name device pixels.
double line_width_px(const ComponentValue& v, Context& ctx) {
  // Reading the zoom through ctx.view() marks the context as used; a width kept with the specified
  // value would be wrong after a change of zoom.
  const double zoom = ctx.view().zoom;
  std::u16string w = v.kind == ComponentValue::ident ? v.lower() : u"";
  if (w == u"thin") return zoomed_line_width_keyword(1, zoom);
  if (w == u"medium") return zoomed_line_width_keyword(3, zoom);
  if (w == u"thick") return zoomed_line_width_keyword(5, zoom);
  double p = 0;
  if (length_px(v, ctx, p)) return zoomed_line_width(p, zoom);
  double px_part = 0, percent = 0, number = 0;
  if (math_parts(v, ctx, px_part, percent, number)) return zoomed_line_width(px_part, zoom);
  // A width that is neither a keyword nor computable counts as 0.
  return 0;
}

std::u16string shadow_text(const ValueList& items, Context& ctx, bool box) {
  if (items.size() == 1 && items[0].is_ident(u"none")) return u"none";
  std::u16string out;
  // One list per shadow, split at the commas, starting with an empty one for the first.
  std::vector<ValueList> layers(1);
  for (const ComponentValue& v : items) {
    if (v.kind == ComponentValue::comma)
      layers.emplace_back();
    else
      layers.back().push_back(v);
  }
  for (const ValueList& layer : layers) {
    // Lengths are collected in their order and the colour apart from them, since the colour may
    // stand before or after them but is written first. inset goes last.
    std::vector<double> lengths;
    std::u16string color;
    bool inset = false;
    for (const ComponentValue& v : layer) {
      if (v.is_ident(u"inset")) {
        inset = true;
        continue;
      }
      double p = 0;
      if (v.type == ValueType::length && length_px(v, ctx, p)) {
        lengths.push_back(p);
        continue;
      }
      double px_part = 0, percent = 0, number = 0;
      if (v.type == ValueType::length && math_parts(v, ctx, px_part, percent, number)) {
        lengths.push_back(px_part);
        continue;
      }
      color = color_text(v, ctx);
    }
    // A shadow without a colour takes the element's, and reading it marks the context as used. The
    // lengths are then filled up with zeros, to four for a box and three for a text: a box shadow
    // of 2px 2px ends up as 2px 2px 0px 0px after its colour.
    if (color.empty()) color = serialize_color(ctx.color());
    while (lengths.size() < (box ? 4u : 3u)) lengths.push_back(0);
    if (!out.empty()) out += u", ";
    out += color;
    for (double l : lengths) out += u" " + px(l);
    if (inset) out += u" inset";
  }
  return out;
}

// Computes one axis of background-position for each layer. An offset measured from the right or
// bottom edge is turned into one from the left or top: right 10px becomes calc(100% - 10px), and
// right 20% becomes 80%.
std::u16string position_axis_text(const ValueList& items, Context& ctx, bool horizontal) {
  std::u16string out;
  std::vector<ValueList> layers(1);
  for (const ComponentValue& v : items) {
    if (v.kind == ComponentValue::comma)
      layers.emplace_back();
    else
      layers.back().push_back(v);
  }
  for (const ValueList& layer : layers) {
    if (!out.empty()) out += u", ";
    if (layer.empty()) continue;
    const ComponentValue& first = layer[0];
    double start_percent = 0;
    bool from_end = false;
    const ComponentValue* offset = nullptr;
    if (first.kind == ComponentValue::ident) {
      std::u16string w = first.lower();
      // With no offset after it, the keyword alone gives the percentage: 50 for center, 100 for
      // the far edge and 0 for the near one.
      if (w == u"center") start_percent = 50;
      if (w == (horizontal ? u"right" : u"bottom")) {
        start_percent = 100;
        from_end = true;
      }
      if (layer.size() > 1) offset = &layer[1];
      if (!offset) {
        out += format_number(start_percent) + u"%";
        continue;
      }
    } else {
      offset = &first;
    }
    double px_part = 0, percent = 0, number = 0;
    bool is_percent = offset->kind == ComponentValue::percentage;
    // A percentage is taken directly, a plain length through length_px() and a math function
    // through math_parts(). What none of them can compute is written back as it stands.
    if (is_percent) {
      percent = offset->value;
    } else if (!length_px(*offset, ctx, px_part) && !math_parts(*offset, ctx, px_part, percent, number)) {
      out += serialize_value(*offset);
      continue;
    }
    if (from_end) {
      // 10px from the far edge is 100% less 10px, so the percentage is taken from 100 and the
      // length changes its sign.
      percent = 100 - percent;
      px_part = -px_part;
    }
    // The first branch writes a bare percentage, the second a bare length. The second also keeps a
    // plain zero length as 0px, which calc_text() would write as 0%.
    if (px_part == 0 && (is_percent || from_end))
      out += format_number(percent) + u"%";
    else if (percent == 0 && !is_percent && !from_end && offset->kind != ComponentValue::function)
      out += px(px_part);
    else
      out += calc_text(percent, px_part);
  }
  return out;
}

std::u16string per_layer(const ValueList& items, Context& ctx,
                         std::u16string (*one)(const ValueList& layer, Context& ctx)) {
  std::u16string out;
  ValueList layer;
  // Runs one step past the end, so that the last layer, which no comma closes, is written too.
  for (std::size_t i = 0; i <= items.size(); ++i) {
    if (i == items.size() || items[i].kind == ComponentValue::comma) {
      if (!out.empty()) out += u", ";
      out += one(layer, ctx);
      layer.clear();
    } else {
      layer.push_back(items[i]);
    }
  }
  return out;
}

std::u16string background_size_layer(const ValueList& layer, Context& ctx) {
  // Two auto values say the same as one. Other pairs keep both parts.
  if (layer.size() == 2 && layer[1].is_ident(u"auto") && layer[0].is_ident(u"auto")) return u"auto";
  return list_text(layer, ctx);
}

std::u16string repeat_layer(const ValueList& layer, Context& ctx) {
  if (layer.size() != 2) return list_text(layer, ctx);
  std::u16string a = layer[0].lower(), b = layer[1].lower();
  // Two equal words become one, and the mixed pairs get their short names: repeat no-repeat is
  // repeat-x, no-repeat repeat is repeat-y. Pairs without a short name keep both words.
  if (a == b) return a;
  if (a == u"repeat" && b == u"no-repeat") return u"repeat-x";
  if (a == u"no-repeat" && b == u"repeat") return u"repeat-y";
  return a + u" " + b;
}

std::u16string pair_text(const ValueList& items, Context& ctx) {
  if (items.size() == 2) {
    // The computed texts are compared, not the specified items, so with a 16px font 1em 16px
    // shrinks to 16px.
    std::u16string a = item_text(items[0], ctx), b = item_text(items[1], ctx);
    return a == b ? a : a + u" " + b;
  }
  return list_text(items, ctx);
}

// 2D and 3D transforms as the matrix they make.
struct Matrix {
  // Starts as the identity. Column c and row r are at c * 4 + r, so a translation is in 12, 13 and
  // 14.
  double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
  // The matrix on the right acts on a point first. For scale(2) translate(10px) element 12 becomes
  // 2 * 10 = 20; the other way round it stays 10.
  Matrix operator*(const Matrix& o) const {
    Matrix r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        double s = 0;
        for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
        r.m[c * 4 + row] = s;
      }
    return r;
  }
  // True when the third row, the third column and the last row are those of the identity, so that
  // the six numbers of matrix() say everything.
  bool is_2d() const {
    return m[2] == 0 && m[3] == 0 && m[6] == 0 && m[7] == 0 && m[8] == 0 && m[9] == 0 && m[10] == 1 &&
           m[11] == 0 && m[14] == 0 && m[15] == 1;
  }
};

bool angle_deg(const ComponentValue& v, double& out) {
  // Zero is an angle without a unit as well. Other angles are turned into degrees: 0.5turn gives
  // 180.
  if (v.kind == ComponentValue::number && v.value == 0) {
    out = 0;
    return true;
  }
  if (v.kind != ComponentValue::dimension) return false;
  std::u16string unit = v.lower();
  if (unit == u"deg")
    out = v.value;
  else if (unit == u"rad")
    out = v.value * 180 / M_PI;
  else if (unit == u"grad")
    out = v.value * 0.9;
  else if (unit == u"turn")
    out = v.value * 360;
  else
    return false;
  return true;
}

// Multiplies the functions from left to right into result. Returns false for a function or
// argument it cannot turn into numbers, such as a percentage in translate(), which depends on the
// size of the box. By then result may hold the functions before it, so the caller drops it.
bool transform_matrix(const ValueList& items, Context& ctx, Matrix& result) {
  for (const ComponentValue& f : items) {
    std::vector<const ComponentValue*> args;
    for (const ComponentValue& a : f.children)
      if (a.kind != ComponentValue::comma) args.push_back(&a);
    std::u16string name = f.lower();
    Matrix t;
    // Takes plain lengths only. A calc() argument is refused, and the transform is then written as
    // a list of functions.
    auto len = [&](std::size_t i, double& out) { return i < args.size() && length_px(*args[i], ctx, out); };
    auto num = [&](std::size_t i, double& out) {
      if (i >= args.size()) return false;
      if (args[i]->kind == ComponentValue::number) {
        out = args[i]->value;
        return true;
      }
      // A percentage counts as its fraction, so scale(50%) is scale(0.5).
      if (args[i]->kind == ComponentValue::percentage) {
        out = args[i]->value / 100;
        return true;
      }
      return false;
    };
    double a = 0, b = 0;
    if (name == u"matrix" && args.size() == 6) {
      double v[6];
      for (int i = 0; i < 6; ++i)
        if (!num(i, v[i])) return false;
      t.m[0] = v[0], t.m[1] = v[1], t.m[4] = v[2], t.m[5] = v[3], t.m[12] = v[4], t.m[13] = v[5];
    } else if (name == u"translate" || name == u"translatex") {
      if (!len(0, a)) return false;
      if (args.size() > 1 && !len(1, b)) return false;
      t.m[12] = a, t.m[13] = b;
    } else if (name == u"translatey") {
      if (!len(0, b)) return false;
      t.m[13] = b;
    } else if (name == u"translatez") {
      if (!len(0, a)) return false;
      t.m[14] = a;
    } else if (name == u"translate3d") {
      double c = 0;
      if (!len(0, a) || !len(1, b) || !len(2, c)) return false;
      t.m[12] = a, t.m[13] = b, t.m[14] = c;
    } else if (name == u"scale" || name == u"scalex" || name == u"scaley") {
      if (!num(0, a)) return false;
      // One argument scales both axes. scalex() then puts the vertical factor back to 1, and
      // scaley() moves its argument to the vertical one.
      b = a;
      if (args.size() > 1 && !num(1, b)) return false;
      if (name == u"scalex") b = 1;
      if (name == u"scaley") {
        b = a;
        a = 1;
      }
      t.m[0] = a, t.m[5] = b;
    } else if (name == u"rotate" || name == u"rotatez") {
      if (args.empty() || !angle_deg(*args[0], a)) return false;
      double r = a * M_PI / 180;
      // The first column is the cosine and sine, the second the negative sine and cosine: the
      // usual rotation matrix stored by columns.
      t.m[0] = std::cos(r), t.m[1] = std::sin(r), t.m[4] = -std::sin(r), t.m[5] = std::cos(r);
    } else if (name == u"skew" || name == u"skewx" || name == u"skewy") {
      double ax = 0, ay = 0;
      if (args.empty()) return false;
      if (name == u"skewy") {
        if (!angle_deg(*args[0], ay)) return false;
      } else {
        if (!angle_deg(*args[0], ax)) return false;
        if (args.size() > 1 && !angle_deg(*args[1], ay)) return false;
      }
      t.m[4] = std::tan(ax * M_PI / 180);
      t.m[1] = std::tan(ay * M_PI / 180);
    } else {
      return false;
    }
    // The new function goes on the right, so the last one in the list is the first to act on a
    // point, as CSS orders them.
    result = result * t;
  }
  return true;
}

std::u16string transform_text(const ValueList& items, Context& ctx) {
  if (items.size() == 1 && items[0].is_ident(u"none")) return u"none";
  Matrix m;
  // The fallback keeps the functions with their lengths computed. finish() tells the two results
  // apart by the leading word matrix, so the texts made below have to begin with it.
  if (!transform_matrix(items, ctx, m)) return list_text(items, ctx);
  auto f = [](double v) { return format_float(static_cast<float>(v)); };
  if (m.is_2d())
    return u"matrix(" + f(m.m[0]) + u", " + f(m.m[1]) + u", " + f(m.m[4]) + u", " + f(m.m[5]) + u", " +
           f(m.m[12]) + u", " + f(m.m[13]) + u")";
  std::u16string out = u"matrix3d(";
  for (int i = 0; i < 16; ++i) {
    if (i) out += u", ";
    out += f(m.m[i]);
  }
  return out + u")";
}

std::u16string origin_text(const ValueList& items, Context& ctx) {
  // Keywords to percentages; horizontal first.
  ValueList x, y;
  std::vector<const ComponentValue*> parts;
  for (const ComponentValue& v : items) parts.push_back(&v);
  auto pct = [](const ComponentValue& v) -> std::u16string {
    std::u16string w = v.lower();
    if (w == u"left" || w == u"top") return u"0%";
    if (w == u"center") return u"50%";
    if (w == u"right" || w == u"bottom") return u"100%";
    return u"";
  };
  std::u16string first, second, third;
  if (parts.empty()) return u"";
  const ComponentValue* a = parts[0];
  const ComponentValue* b = parts.size() > 1 ? parts[1] : nullptr;
  // Keywords may come with the vertical one first, while the result is horizontal first. top left
  // is swapped to left top and gives 0% 0%; center left is swapped as well and gives 0% 50%.
  if (b && (a->is_ident(u"top") || a->is_ident(u"bottom") || b->is_ident(u"left") || b->is_ident(u"right")))
    std::swap(a, b);
  // A single vertical keyword leaves the horizontal axis at its centre: top gives 50% 0%. Another
  // single value is horizontal, and the vertical axis becomes 50%.
  if (!b && (a->is_ident(u"top") || a->is_ident(u"bottom"))) {
    first = u"50%";
    second = pct(*a);
  } else {
    first = a->kind == ComponentValue::ident ? pct(*a) : item_text(*a, ctx);
    second = b ? (b->kind == ComponentValue::ident ? pct(*b) : item_text(*b, ctx)) : u"50%";
  }
  std::u16string out = first + u" " + second;
  if (parts.size() > 2) {
    std::u16string z = item_text(*parts[2], ctx);
    // A depth of zero is the default and is left out.
    if (z != u"0px") out += u" " + z;
  }
  return out;
}

std::u16string clip_text(const ValueList& items, Context& ctx) {
  if (items.size() == 1 && items[0].is_ident(u"auto")) return u"auto";
  const ComponentValue& rect = items[0];
  std::u16string out = u"rect(";
  bool first = true;
  for (const ComponentValue& a : rect.children) {
    // The commas are skipped and written anew, so rect() with its sides separated by spaces gives
    // the same text.
    if (a.kind == ComponentValue::comma) continue;
    if (!first) out += u", ";
    first = false;
    double p = 0;
    if (a.is_ident(u"auto"))
      out += u"auto";
    else if (length_px(a, ctx, p))
      out += px(p);
    else
      out += serialize_value(a);
  }
  return out + u")";
}

// Writes a number after each counter, the default when none is given: a 2 b becomes a 2 b 1 for
// counter-increment and a 2 b 0 for counter-reset. The names keep their case.
std::u16string counter_text(const ValueList& items, int default_value) {
  if (items.size() == 1 && items[0].is_ident(u"none")) return u"none";
  std::u16string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != ComponentValue::ident) continue;
    if (!out.empty()) out += u" ";
    out += items[i].text + u" ";
    if (i + 1 < items.size() && items[i + 1].kind == ComponentValue::number) {
      out += format_number(items[i + 1].value);
      // Steps over the number just written.
      ++i;
    } else {
      out += format_number(default_value);
    }
  }
  return out;
}

// Filter functions: amounts as numbers, shadows with their colour first.
std::u16string filter_text(const ValueList& items, Context& ctx) {
  if (items.size() == 1 && items[0].is_ident(u"none")) return u"none";
  std::u16string out;
  for (const ComponentValue& f : items) {
    if (!out.empty()) out.push_back(u' ');
    if (f.kind != ComponentValue::function) {
      out += item_text(f, ctx);
      continue;
    }
    std::u16string name = f.lower();
    out += name + u"(";
    if (name == u"drop-shadow") {
      // A copy, since the types set below must not reach the specified value that other elements
      // use.
      ValueList shadow = f.children;
      // The shadow's items are not typed by the filter grammar: type them here.
      for (ComponentValue& v : shadow) {
        Rgba c;
        if (parse_color(v, c) || is_current_color(v))
          v.type = ValueType::color;
        else
          v.type = ValueType::length;
      }
      std::u16string text = shadow_text(shadow, ctx, false);
      out += text;
    } else if (!f.children.empty()) {
      const ComponentValue& a = f.children[0];
      // An amount given as a percentage becomes its fraction, so brightness(50%) and
      // brightness(0.5) are written alike.
      if (a.kind == ComponentValue::percentage && name != u"blur" && name != u"hue-rotate") {
        out += format_number(a.value / 100);
      } else {
        double p = 0;
        if (name == u"blur" && length_px(a, ctx, p))
          out += px(p);
        else
          out += a.kind == ComponentValue::number ? format_number(a.value) : serialize_value(a);
      }
    }
    out += u")";
  }
  return out;
}

// Feature settings in tag order, with the default value 1 left out.
std::u16string feature_text(const ValueList& items) {
  if (items.size() == 1 && items[0].is_ident(u"normal")) return u"normal";
  std::vector<std::pair<std::u16string, std::u16string>> features;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind != ComponentValue::string) continue;
    std::u16string tag = items[i].text;
    std::u16string value;
    if (i + 1 < items.size() && items[i + 1].kind != ComponentValue::comma) {
      // The increment takes the setting along with its tag. on and 1 leave value empty, so nothing
      // is written after the tag; off becomes 0.
      const ComponentValue& v = items[++i];
      if (v.is_ident(u"off"))
        value = u"0";
      else if (!v.is_ident(u"on") && !(v.kind == ComponentValue::number && v.value == 1))
        value = format_number(v.value);
    }
    features.emplace_back(tag, value);
  }
  // Sorting by tag makes the text independent of the order in the declaration: "liga" on, "kern"
  // off gives "kern" 0, "liga".
  std::sort(features.begin(), features.end());
  std::u16string out;
  for (const auto& f : features) {
    if (!out.empty()) out += u", ";
    out += quote_string(f.first);
    if (!f.second.empty()) out += u" " + f.second;
  }
  return out;
}

std::u16string grid_line_text(const ValueList& items) {
  // Gathers the parts whatever their order and writes span, then the number, then the name: foo 2
  // span becomes span 2 foo.
  bool span = false;
  std::u16string number, name;
  for (const ComponentValue& v : items) {
    if (v.is_ident(u"span"))
      span = true;
    else if (v.kind == ComponentValue::number)
      number = format_number(v.value);
    else
      name = v.kind == ComponentValue::ident && v.is_ident(u"auto") ? u"auto" : v.text;
  }
  std::u16string out;
  if (span) out = u"span";
  for (const std::u16string* part : {&number, &name}) {
    if (part->empty()) continue;
    if (!out.empty()) out.push_back(u' ');
    out += *part;
  }
  return out;
}

// Texts that computed values share, compared by content.
const std::u16string kNone = u"none";
const std::u16string kZeroPx = u"0px";
const std::u16string kMediumPx = u"3px";
const std::u16string kNormal = u"normal";
const std::u16string kSticky = u"sticky";
const std::u16string kBlock = u"block";
const std::u16string kAuto = u"auto";
const std::u16string kHidden = u"hidden";
const std::u16string kVisible = u"visible";
const std::u16string kClip = u"clip";
const std::u16string kContents = u"contents";
const std::u16string kAbsolute = u"absolute";
const std::u16string kFixed = u"fixed";
const std::u16string kWebkitSticky = u"-webkit-sticky";
const std::u16string kRtl = u"rtl";

// The initial computed values, for an element without a context (no
// adjustments between properties).
struct InitialValues {
  // These are pointers into storage that lasts as long as the program. A style takes them over
  // without a copy, and Computation::writable() replaces a group before the first write to it.
  const StyleGroup* groups[kMaxGroups] = {};
  std::size_t group_count = 0;
  bool inherited_group[kMaxGroups] = {};
  // The properties whose initial value is currentcolor, or auto for the caret; start() hands these
  // bits to the properties that are not inherited.
  std::bitset<kMaxProperties> follows_color;
  std::bitset<kMaxProperties> inherited;
};

// The groups: one per Computed tab title and inheritance, split where more
// than kGroupSize properties share one.
struct Slots {
  // Indexed by property: the group that holds its value and the place within that group.
  std::vector<PropertySlot> slots;
  std::size_t group_count = 0;
  bool inherited_group[kMaxGroups] = {};
};

const Slots& slots() {
  static const Slots s = [] {
    Slots s;
    const auto& table = property_table();
    s.slots.assign(table.size(), PropertySlot());
    // For each key the group that still has room, and how many of its places are taken.
    std::map<std::pair<std::u16string, bool>, std::pair<int, int>> open;  // key -> group, used
    for (const PropertyInfo& info : table) {
      if (info.is_shorthand()) continue;
      // Inheritance is part of the key because start() takes whole groups either from the parent
      // or from the initial style. A group that mixed both kinds would give an element values of
      // its parent that it should not inherit.
      auto key = std::make_pair(info.group, info.inherited);
      auto it = open.find(key);
      // A full group is replaced in the map by a new one under the same key; the places given out
      // in it stay as they are.
      if (it == open.end() || it->second.second == static_cast<int>(kGroupSize)) {
        // More groups would run past the fixed arrays of the styles. ComputedStyle::owned also has
        // one bit for each group in 64 bits, so kMaxGroups cannot grow beyond 64 without changing
        // it.
        if (s.group_count == kMaxGroups) throw std::logic_error("too many style groups");
        s.inherited_group[s.group_count] = info.inherited;
        it = open.insert_or_assign(key, std::make_pair(static_cast<int>(s.group_count++), 0)).first;
      }
      s.slots[info.index].group = static_cast<std::uint8_t>(it->second.first);
      s.slots[info.index].slot = static_cast<std::uint8_t>(it->second.second++);
    }
    return s;
  }();
  return s;
}

const InitialValues& initial_values();

struct Computation {
  // Written step by step. Its fields, such as font_size and color, are inputs to the later steps.
  ComputedStyle& out;
  const html::HtmlNode* element;
  const ComputedStyle* parent;
  const ComputedStyle* root;
  const ElementCascade* cascade;
  // One entry for each property index, null where the property was not declared. The entry may
  // hold a wide keyword, which decider() resolves.
  const std::vector<const SpecifiedValue*>& declared;
  // The values that revert and revert-layer go back to, by property index and null where there is
  // none.
  const std::vector<const SpecifiedValue*>& reverted;
  ComputeCache& cache;
  const CssViewport& viewport;

  // Gives an empty text for a property without a value. The reference is to the text as it is now:
  // a later set() makes the style point to another text but leaves this one unchanged, so code
  // that wants the new value has to ask again.
  const std::u16string& value_of(int index) const {
    static const std::u16string empty;
    const std::u16string* v = out.value(index);
    return v ? *v : empty;
  }

  // The computed text of a specified value for this element.
  std::u16string compute(const PropertyInfo& info, const SpecifiedValue& sv, Context& ctx) {
    const ValueList& items = sv.value;
    // The base address belongs to the specified value, not to the element, so using it does not
    // mark the context.
    ctx.base = sv.base.get();
    switch (indexes().special[info.index]) {
      case Special::none:
        return list_text(items, ctx);
      case Special::font_family: {
        bool fixed = false;
        std::u16string text = font_family_text(items, fixed);
        out.font_fixed = fixed;
        // The text needs nothing of the element, but font_fixed is set as a side effect. If the
        // text were kept, the next element would skip this code and miss the flag.
        ctx.used_context = true;
        return text;
      }
      case Special::font_size:
        ctx.used_context = true;
        return px(out.font_size);
      case Special::font_weight:
        ctx.used_context = true;
        return format_number(out.font_weight);
      case Special::font_stretch:
        return stretch_text(items[0]);
      case Special::font_style: {
        std::u16string w = items[0].lower();
        if (w == u"oblique" && items.size() > 1) return u"oblique " + item_text(items[1], ctx);
        return w;
      }
      case Special::line_height: {
        const ComponentValue& v = items[0];
        if (v.is_ident(u"normal")) return u"normal";
        ctx.used_context = true;
        if (v.kind == ComponentValue::number) return px(v.value * out.font_size);
        if (v.kind == ComponentValue::percentage) return px(v.value * out.font_size / 100);
        double p = 0;
        if (length_px(v, ctx, p)) return px(p);
        double px_part = 0, percent = 0, number = 0;
        if (math_parts(v, ctx, px_part, percent, number)) {
          if (v.type == ValueType::number) return px(number * out.font_size);
          return px(px_part + percent * out.font_size / 100);
        }
        return list_text(items, ctx);
      }
      case Special::color:
        ctx.used_context = true;
        return serialize_color(out.color);
      case Special::display: {
        ctx.used_context = true;
        std::u16string d = display_text(items);
        return d;
      }
      case Special::float_:
      case Special::position:
        ctx.used_context = true;
        return list_text(items, ctx);
      case Special::border_width:
      case Special::outline_width:
      case Special::column_rule_width:
        ctx.used_context = true;
        return px(line_width_px(items[0], ctx));
      case Special::current_color:
        return color_text(items[0], ctx);
      case Special::caret_color:
        if (items[0].is_ident(u"auto")) return serialize_color(ctx.color());
        return color_text(items[0], ctx);
      case Special::shadow_box:
        return shadow_text(items, ctx, true);
      case Special::shadow_text:
        return shadow_text(items, ctx, false);
      case Special::position_x:
        return position_axis_text(items, ctx, true);
      case Special::position_y:
        return position_axis_text(items, ctx, false);
      case Special::background_size:
        return per_layer(items, ctx, &background_size_layer);
      case Special::background_repeat:
        return per_layer(items, ctx, &repeat_layer);
      case Special::image:
        return list_text(items, ctx);
      case Special::radius:
      case Special::border_spacing:
        return pair_text(items, ctx);
      case Special::min_size:
        if (items[0].is_ident(u"auto")) {
          ctx.used_context = true;
          // auto stays for a child of a flex or grid container and is 0 elsewhere, so the answer
          // depends on the parent.
          return parent && parent->blockified_children ? u"auto" : u"0px";
        }
        return list_text(items, ctx);
      case Special::letter_spacing: {
        if (items[0].is_ident(u"normal")) return u"normal";
        std::u16string text = list_text(items, ctx);
        // A spacing of zero is written as normal, whatever unit it was given in.
        return text == u"0px" ? u"normal" : text;
      }
      case Special::word_spacing:
        if (items[0].is_ident(u"normal")) return u"0px";
        return list_text(items, ctx);
      case Special::transform:
        return transform_text(items, ctx);
      case Special::origin:
        return origin_text(items, ctx);
      case Special::overflow:
        ctx.used_context = true;
        return items[0].lower();
      case Special::clip:
        return clip_text(items, ctx);
      case Special::time_list:
        return list_text(items, ctx);
      case Special::text_align: {
        std::u16string w = items[0].lower();
        if (w == u"match-parent" || w == u"-webkit-match-parent") {
          ctx.used_context = true;
          // The parent's start and end are turned into the side they mean in the parent's
          // direction, so the child keeps that side when its own direction differs: start in a
          // right-to-left parent becomes right.
          std::u16string p = parent && parent->text_align ? *parent->text_align : u"start";
          bool rtl = parent && parent->rtl;
          if (p == u"start") return rtl ? u"right" : u"left";
          if (p == u"end") return rtl ? u"left" : u"right";
          return p;
        }
        if (w == u"-internal-center") {
          // A header cell centres its text unless its row aligns it.
          ctx.used_context = true;
          if (parent && parent->text_align && *parent->text_align != u"start") return *parent->text_align;
          return u"center";
        }
        return w;
      }
      case Special::opacity: {
        const ComponentValue& v = items[0];
        double o = v.kind == ComponentValue::percentage ? v.value / 100 : v.value;
        if (v.kind == ComponentValue::function) return list_text(items, ctx);
        // An amount outside the range is brought to its nearest end, so 150% gives 1.
        return format_float(static_cast<float>(std::clamp(o, 0.0, 1.0)));
      }
      case Special::counter_reset:
        return counter_text(items, 0);
      case Special::counter_increment:
        return counter_text(items, 1);
      case Special::text_decoration_line: {
        if (items.size() == 1 && items[0].is_ident(u"none")) return u"none";
        std::u16string out_text;
        // The outer loop over the words gives a fixed order, so overline underline is written
        // underline overline.
        for (const char16_t* word : {u"underline", u"overline", u"line-through", u"blink"})
          for (const ComponentValue& v : items)
            if (v.is_ident(word)) out_text += (out_text.empty() ? u"" : u" ") + std::u16string(word);
        return out_text;
      }
      case Special::writing_mode: {
        std::u16string w = items[0].lower();
        // The older names of the writing modes become the present ones, which physical_side() is
        // given later on.
        if (w == u"lr" || w == u"lr-tb" || w == u"rl" || w == u"rl-tb") return u"horizontal-tb";
        if (w == u"tb" || w == u"tb-rl") return u"vertical-rl";
        return w;
      }
      case Special::filter:
        return filter_text(items, ctx);
      case Special::font_feature_settings:
        return feature_text(items);
      case Special::grid_line:
        return grid_line_text(items);
      case Special::text_emphasis_style: {
        std::u16string text;
        for (const ComponentValue& v : items) {
          // filled is the default and is left out. When nothing else was given the shape is dot.
          if (v.is_ident(u"filled")) continue;
          if (!text.empty()) text.push_back(u' ');
          text += item_text(v, ctx);
        }
        return text.empty() ? u"dot" : text;
      }
      case Special::transition_property: {
        std::u16string text;
        for (const ComponentValue& v : items) {
          if (v.kind == ComponentValue::comma) {
            text += u", ";
            continue;
          }
          // The name of a known property is written in lower case; a name that is none keeps its
          // case.
          text += v.type == ValueType::custom_ident && find_property(v.text) ? v.lower() : item_text(v, ctx);
        }
        return text;
      }
    }
    return list_text(items, ctx);
  }

  // The specified value that decides property i, null for none; sets
  // inherit when the property takes its parent's value.
  const SpecifiedValue* decider(const PropertyInfo& info, bool& inherit) {
    // There are three outcomes. A value returned is the one to compute; null with inherit set
    // means to copy from the parent, which then exists; null without it means the initial value.
    // inherit is never set for an element without a parent, so callers may follow the parent
    // pointer after testing it.
    inherit = false;
    const SpecifiedValue* sv = declared[info.index];
    if (sv && (sv->wide_kind == Wide::revert || sv->wide_kind == Wide::revert_layer)) {
      // The value found here goes through the tests below in turn, so one that says inherit still
      // inherits. With nothing to go back to, revert behaves as unset.
      sv = reverted[info.index];
      if (!sv) sv = reverted_flow_side(info.index);
    }
    if (!sv || sv->wide_kind == Wide::unset || sv->wide_kind == Wide::revert ||
        sv->wide_kind == Wide::revert_layer) {
      // unset and a missing declaration inherit only where the property does so by nature.
      inherit = info.inherited && parent;
      return nullptr;
    }
    if (sv->wide_kind == Wide::inherit) {
      inherit = parent != nullptr;
      return nullptr;
    }
    if (sv->wide_kind == Wide::initial) return nullptr;
    return sv;
  }

  // The user agent's value for a physical side that its sheet gives as a
  // flow-relative one (margin-block-start for margin-top), or null.
  const SpecifiedValue* reverted_flow_side(int physical) const {
    const PropertyIndexes& ix = indexes();
    const std::u16string& mode = value_of(ix.writing_mode);
    const bool rtl = value_of(ix.direction) == kRtl;
    // Looks for a flow-relative property with a reverted value whose side, in the element's
    // writing mode and direction, is the physical property asked for.
    for (const FlowRelativeLonghand& flow : flow_relative_longhands())
      if (reverted[flow.property] && flow.physical[physical_side(flow.side, mode, rtl)] == physical)
        return reverted[flow.property];
    return nullptr;
  }

  // Sets a value, making its group the style's own first.
  void set(int index, const std::u16string* text, bool absolute) {
    // The pointer is stored, not the text, so the text has to live as long as the style: one from
    // the cache, from a specified value, from the parent or one of the constants above.
    const PropertySlot& p = property_slots()[index];
    StyleGroup* group = writable(p.group);
    group->values[p.slot] = text;
    group->absolute[p.slot] = absolute ? 1 : 0;
  }

  StyleGroup* writable(int g) {
    // A group is shared with the parent or the initial style until the first write. The whole of
    // it is then copied and its bit set in owned; later writes go to the same copy.
    if (!(out.owned & (std::uint64_t(1) << g))) {
      // The cache may hand out a group that still has values from before clear(), so the copy has
      // to cover it completely.
      StyleGroup* copy = cache.group();
      *copy = *out.groups[g];
      out.groups[g] = copy;
      out.owned |= std::uint64_t(1) << g;
    }
    // The constness can be dropped because an owned group came from the cache, which made it as a
    // plain object.
    return const_cast<StyleGroup*>(out.groups[g]);
  }

  // Font sizes are kept in single precision, as the engines keep them; a
  // relative size is worked out from the parent's in double precision first.
  void compute_font_size() {
    const PropertyInfo& info = property_table()[indexes().font_size];
    // Sizes relative to the parent's follow the size it asked for, not the
    // one its zoom bounded.
    const double parent_size = parent ? parent->font_specified : kMediumSize;
    // Without a parent the size starts from medium, which is 4 in keyword_size().
    const int parent_keyword = parent ? parent->font_keyword : 4;
    const bool parent_fixed = parent ? parent->font_fixed : false;
    const bool parent_absolute = parent ? parent->font_absolute : false;
    const bool quirks = element && element->document_mode() == html::DocumentMode::quirks;
    bool inherit = false;
    const SpecifiedValue* sv = decider(info, inherit);
    // An inherited size is copied whole when the scale is the same. When the child changes to or
    // from the monospace family, the code goes on and converts the size.
    if (!sv && inherit && out.font_fixed == parent_fixed) {
      out.font_size = parent->font_size;
      out.font_specified = parent->font_specified;
      out.font_keyword = parent->font_keyword;
      out.font_absolute = parent->font_absolute;
      set(info.index, parent->value(info.index), parent->is_absolute(info.index));
      return;
    }
    bool font_absolute = parent_absolute;
    double size = parent_size;
    int keyword = parent_keyword;
    bool absolute = false;
    bool from_parent = true;  // relative to the parent's size (or the parent's size itself)
    // Nothing declared and nothing to inherit, or initial: the medium size of the element's own
    // family.
    if (!sv && !(inherit && parent)) {
      keyword = 4;
      size = keyword_size(4, out.font_fixed, quirks);
      from_parent = false;
      font_absolute = false;
    } else if (sv) {
      const ComponentValue& v = sv->value[0];
      // A font size in viewport units is a share of the viewport in device
      // pixels: the zoom leaves it as it is.
      const CssViewport device{viewport.width * viewport.zoom, viewport.height * viewport.zoom, 1};
      Context ctx{element, parent, root, &out, nullptr, &device, false, true};
      keyword = 0;
      if (v.kind == ComponentValue::ident) {
        std::u16string w = v.lower();
        int k = keyword_index(w);
        if (k) {
          keyword = k;
          size = keyword_size(k, out.font_fixed, quirks);
          from_parent = false;
          font_absolute = false;
        } else if (w == u"larger") {
          // The steps are factors of 1.2 in single precision: larger on 16 gives about 19.2. The
          // result is no longer a keyword, so keyword stays 0.
          size = static_cast<float>(parent_size) * 1.2f;
        } else if (w == u"smaller") {
          size = static_cast<float>(parent_size) / 1.2f;
        }
      } else if (v.kind == ComponentValue::percentage) {
        size = static_cast<float>(v.value * parent_size / 100.0);
      } else if (v.kind == ComponentValue::function) {
        double px_part = 0, percent = 0, number = 0;
        if (math_parts(v, ctx, px_part, percent, number, parent_size))
          size = static_cast<float>(px_part + percent * parent_size / 100);
      } else {
        double p = 0;
        // The parent's size is passed as the base for em. Reading the element's own here would use
        // a size that is not computed yet.
        if (length_px(v, ctx, p, parent_size)) size = static_cast<float>(p);
        absolute = sv->absolute_length;
        std::u16string unit = v.kind == ComponentValue::dimension ? v.lower() : u"";
        // Sizes in these units follow the parent. Others, such as px, rem and vw, stand by
        // themselves and set font_absolute, which excludes them from the change of scale below and
        // is handed to the children.
        from_parent = unit == u"em" || unit == u"ex" || unit == u"ch" || unit == u"cap" || unit == u"ic";
        if (!from_parent) font_absolute = true;
      }
    }
    // Between the monospace family and the others, a size that follows the
    // parent's changes scale (a keyword's is taken from the other table).
    if (out.font_fixed != parent_fixed && from_parent && !font_absolute) {
      // A child that turns monospace under a medium parent takes 13 from its own table in place of
      // 16. A parent size of 24 that came from no keyword is multiplied by 13/16 and gives 19.5;
      // the way back uses 16/13.
      if (keyword)
        size = keyword_size(keyword, out.font_fixed, quirks);
      else
        size = static_cast<float>(size) * (out.font_fixed ? 13.0f / 16.0f : 16.0f / 13.0f);
    }
    // A math function can come out below zero, which is no font size.
    if (size < 0) size = 0;
    // Both sizes are kept. The one before zooming is what children and rem in font sizes work
    // from, so the effect of the zoom is not applied again at each level; the other is what em in
    // the remaining properties uses.
    out.font_specified = static_cast<float>(size);
    out.font_size = zoomed_font_size(out.font_specified, font_absolute, viewport.zoom);
    out.font_keyword = keyword;
    out.font_absolute = font_absolute;
    set(info.index, cache.px(out.font_size), absolute);
  }

  // A number stays a number for the children (each applies it to its own
  // font size); lengths and percentages are computed here. The engines
  // work the pixels out in single precision from a percentage.
  void compute_line_height() {
    const PropertyInfo& info = property_table()[indexes().line_height];
    bool inherit = false;
    const SpecifiedValue* sv = decider(info, inherit);
    auto from_percent = [&](double percent) {
      // A line height of 150 percent with a 20px font gives 3000 / 100 = 30.
      float product = static_cast<float>(percent) * static_cast<float>(out.font_size);
      return static_cast<double>(product / 100.0f);
    };
    if (inherit) {
      // The number is handed on, so a child of another size works out its own pixels: 1.5 with
      // 20px gives 30px where the parent with 16px has 24px. With equal sizes the parent's text is
      // shared.
      out.line_height_number = parent->line_height_number;
      if (out.line_height_number >= 0 && out.font_size != parent->font_size)
        set(info.index, cache.px(from_percent(out.line_height_number * 100)), false);
      else
        set(info.index, parent->value(info.index), parent->is_absolute(info.index));
      return;
    }
    // A negative value means that there is no number to hand on and children inherit the computed
    // text.
    out.line_height_number = -1;
    if (!sv || sv->value[0].is_ident(u"normal")) {
      set(info.index, &kNormal, false);
      return;
    }
    const ComponentValue& v = sv->value[0];
    Context ctx{element, parent, root, &out, sv->base.get(), &viewport, false};
    if (v.kind == ComponentValue::number) {
      out.line_height_number = v.value;
      set(info.index, cache.px(from_percent(v.value * 100)), false);
    } else if (v.kind == ComponentValue::percentage) {
      set(info.index, cache.px(from_percent(v.value)), false);
    } else {
      set(info.index, cache.text(compute(info, *sv, ctx)), sv->absolute_length);
    }
  }

  // Keeps the number in font_weight next to its text, because bolder and lighter in a child step
  // from the parent's number.
  void compute_weight() {
    const PropertyInfo& info = property_table()[indexes().font_weight];
    bool inherit = false;
    const SpecifiedValue* sv = decider(info, inherit);
    if (!sv && inherit) {
      out.font_weight = parent->font_weight;
      set(info.index, parent->value(info.index), false);
      return;
    }
    int parent_weight = parent ? parent->font_weight : 400;
    out.font_weight = sv ? weight_of(sv->value[0], parent_weight) : 400;
    set(info.index, cache.px_free_number(out.font_weight), false);
  }

  void compute_color() {
    const PropertyInfo& info = property_table()[indexes().color];
    bool inherit = false;
    const SpecifiedValue* sv = decider(info, inherit);
    if (!sv && inherit) {
      out.color = parent->color;
      set(info.index, parent->value(info.index), false);
      return;
    }
    // currentcolor as the value of color itself means the parent's colour, so this start value
    // stays when the test below finds it. Without a parent it is black.
    Rgba color = parent ? parent->color : Rgba{0, 0, 0, 255};
    if (!sv) {
      color = Rgba{0, 0, 0, 255};
    } else if (!is_current_color(sv->value[0])) {
      // currentcolor in a mix is the parent's colour here.
      const Rgba inherited = color;
      parse_color(sv->value[0], color, inherited);
    }
    out.color = color;
    set(info.index, cache.color(color), false);
  }

  // Computes one declared property (any but the fonts and the colour).
  void compute_declared(const PropertyInfo& info) {
    bool inherit = false;
    const SpecifiedValue* sv = decider(info, inherit);
    if (inherit) {
      set(info.index, parent->value(info.index), parent->is_absolute(info.index));
      // Without this bit run() would leave the parent's colour in the text where the element's own
      // belongs.
      out.follows_color[info.index] = parent->follows_color[info.index];
      return;
    }
    // Not inherited and without a value: the initial value goes through the same path as a
    // declared one.
    if (!sv) sv = initial_specified(info.index);
    compute_value(info, *sv);
  }

  void compute_value(const PropertyInfo& info, const SpecifiedValue& sv) {
    // currentcolor stays itself when inherited: each element shows its own colour.
    out.follows_color[info.index] = sv.follows_color;
    // The text was kept by an earlier element. The style points into the specified value, which
    // therefore has to outlive the style.
    if (sv.context_free == 1) {
      set(info.index, &sv.computed, sv.absolute_length);
      return;
    }
    Context ctx{element, parent, root, &out, sv.base.get(), &viewport, false};
    std::u16string text = compute(info, sv, ctx);
    // context_free is -1 before the first computation, 1 when the text is kept in the specified
    // value and 0 when each element needs its own. The decision is made once; after a 0 the value
    // is computed anew for every element.
    if (!ctx.used_context && sv.context_free == -1) {
      sv.computed = std::move(text);
      sv.context_free = 1;
      set(info.index, &sv.computed, sv.absolute_length);
      return;
    }
    if (sv.context_free == -1) sv.context_free = 0;
    set(info.index, cache.text(std::move(text)), sv.absolute_length);
  }

  static const SpecifiedValue* initial_specified(int index) {
    static const std::vector<std::shared_ptr<const SpecifiedValue>> initials = [] {
      std::vector<std::shared_ptr<const SpecifiedValue>> v;
      for (const PropertyInfo& info : property_table()) {
        if (info.is_shorthand()) {
          // Shorthands get an empty entry so that the positions stay equal to the property
          // indexes.
          v.push_back(nullptr);
          continue;
        }
        ValueList items = parse_value(info.initial);
        GrammarMatch match;
        // The result is not looked at: the match is there for the types it gives the items. It
        // comes before make_specified(), which reads a type to tell whether the value is an
        // absolute length.
        if (info.grammar) info.grammar->match(items, match);
        v.push_back(make_specified(info.index, u"", std::move(items)));
      }
      return v;
    }();
    return initials[index].get();
  }

  // The starting point: inherited properties from the parent, the others
  // at their initial values.
  void start() {
    const InitialValues& initial = initial_values();
    // Copies pointers, not values. An element with no declarations in a group shares it with its
    // parent or with the initial style.
    for (std::size_t g = 0; g < initial.group_count; ++g)
      out.groups[g] = parent && initial.inherited_group[g] ? parent->groups[g] : initial.groups[g];
    // Nothing is owned yet, so the first set() in each group makes a copy and cannot change the
    // parent or the initial style.
    out.owned = 0;
    if (parent) {
      // Takes the inherited properties' bits from the parent and the others from the initial
      // style, the same split as for the groups above.
      out.follows_color =
          (parent->follows_color & initial.inherited) | (initial.follows_color & ~initial.inherited);
      // This is the value when no font-family is declared; compute() replaces it when one is.
      out.font_fixed = parent->font_fixed;
    } else {
      out.follows_color = initial.follows_color;
    }
    out.root = parent ? root : &out;
  }

  // The family comes first because it chooses the scale of the font size. The size comes before
  // the line height, which multiplies it, and before lengths in em. The colour comes before the
  // shadows and other values that name currentcolor.
  void run() {
    const auto& table = property_table();
    const PropertyIndexes& ix = indexes();
    start();
    if (declared[ix.font_family]) compute_declared(table[ix.font_family]);
    compute_font_size();
    compute_weight();
    compute_line_height();
    compute_color();
    for (std::uint32_t i = 0; i < cascade->winner_count; ++i) {
      int index = cascade->winners[i].property;
      if (ix.priority[index]) continue;
      compute_declared(table[index]);
    }
    // Has to follow the loop, since it reads the final writing mode and direction, and come before
    // finish(), which works on the physical sides.
    const std::bitset<kMaxProperties> given_by_flow = give_flow_relative_to_physical();
    // Values that are currentcolor show the element's colour.
    const std::u16string* color = out.value(ix.color);
    // An inherited currentcolor brought along the parent's text, which is replaced here. The style
    // points to the text of color itself, so equal pointers mean that there is nothing to do and
    // no group is copied.
    for (int index : ix.color_followers)
      if (out.follows_color[index] && out.value(index) != color) set(index, color, false);
    finish(given_by_flow);
    // Comes last, so that the flow-relative properties also show what finish() changed, such as a
    // border width put to 0px because the border has no style.
    show_physical_as_flow_relative();
  }

  // A flow-relative declaration sets the physical side it stands for here,
  // unless a declaration of that side was applied after it. Returns the
  // physical sides it set.
  std::bitset<kMaxProperties> give_flow_relative_to_physical() {
    std::bitset<kMaxProperties> given_by_flow;
    const PropertyIndexes& ix = indexes();
    for (std::uint32_t i = 0; i < cascade->winner_count; ++i) {
      const ElementCascade::Winner& w = cascade->winners[i];
      const FlowRelativeLonghand* flow = flow_relative(w.property);
      if (!flow) continue;
      // Maps the flow side through the element's writing mode and direction to one of the four
      // physical properties.
      const int physical = flow->physical[physical_side(flow->side, value_of(ix.writing_mode),
                                                        value_of(ix.direction) == kRtl)];
      // A declaration that sets both (all) leaves the physical side its own.
      bool later_physical = false;
      for (std::uint32_t k = 0; k < cascade->winner_count; ++k) {
        const ElementCascade::Winner& p = cascade->winners[k];
        // The larger applied counts: margin-top applied at 7 is kept against margin-block-start at
        // 5, and gives way when the numbers are the other way round.
        if (p.property == physical &&
            (p.applied > w.applied || (p.declaration && p.declaration == w.declaration)))
          later_physical = true;
      }
      if (later_physical) continue;
      set(physical, out.value(w.property), out.is_absolute(w.property));
      // The bit goes with the text, or a border colour that is currentcolor would lose its tie to
      // the colour when children inherit it.
      out.follows_color[physical] = out.follows_color[w.property];
      given_by_flow.set(physical);
    }
    return given_by_flow;
  }

  // Every flow-relative property shows the value of the physical side it
  // stands for, as the engines give it.
  void show_physical_as_flow_relative() {
    const PropertyIndexes& ix = indexes();
    const std::u16string& mode = value_of(ix.writing_mode);
    const bool rtl = value_of(ix.direction) == kRtl;
    int sides[4];
    for (FlowSide side :
         {FlowSide::block_start, FlowSide::block_end, FlowSide::inline_start, FlowSide::inline_end})
      sides[static_cast<int>(side)] = physical_side(side, mode, rtl);
    for (const FlowRelativeLonghand& flow : flow_relative_longhands()) {
      const int physical = flow.physical[sides[static_cast<int>(flow.side)]];
      const std::u16string* shown = out.value(physical);
      const std::u16string* own = out.value(flow.property);
      const bool absolute = out.is_absolute(physical);
      // Equal values are skipped because set() would copy a whole shared group to store what is
      // already there.
      if (own == shown || (own && shown && *own == *shown && out.is_absolute(flow.property) == absolute))
        continue;
      set(flow.property, shown, absolute);
    }
  }

  // Adjustments between properties: display from float, position and the
  // parent; float from position; widths of borders without a style;
  // overflow pairs; lists that belong together.
  // given_by_flow: the physical sides that flow-relative declarations set.
  void finish(const std::bitset<kMaxProperties>& given_by_flow) {
    const PropertyIndexes& ix = indexes();
    // A physical side set by a flow-relative declaration has no entry in declared, so both have to
    // be asked before a default width is put in.
    const auto cascaded = [&](int index) { return declared[index] || given_by_flow[index]; };
    const std::u16string& position = value_of(ix.position);
    if (position == kWebkitSticky) set(ix.position, &kSticky, false);
    // Read again, as position above still refers to the text from before the change.
    bool out_of_flow = value_of(ix.position) == kAbsolute || value_of(ix.position) == kFixed;
    // An absolutely positioned or fixed box does not float. This comes before floated is read
    // below, so the float that was dropped has no effect of its own.
    if (out_of_flow && value_of(ix.float_) != kNone) set(ix.float_, &kNone, false);
    const std::u16string& display = value_of(ix.display);
    bool is_root = !parent;
    bool floated = value_of(ix.float_) != kNone;
    bool flex_item = parent && parent->blockified_children;
    // none and contents make no box, so there is nothing to turn into a block. The root with
    // contents is the exception and becomes block in the branch below.
    if (display != kNone && display != kContents && (is_root || floated || out_of_flow || flex_item)) {
      std::u16string b = blockified(display);
      if (b != display) set(ix.display, cache.text(b), false);
    } else if (is_root && display == kContents) {
      set(ix.display, &kBlock, false);
    }
    const std::u16string& shown = value_of(ix.display);
    // Read by the children: it makes their display block-level and lets their minimum sizes keep
    // auto. This is one reason why a parent has to be finished first.
    out.blockified_children = shown == u"flex" || shown == u"inline-flex" || shown == u"grid" ||
                              shown == u"inline-grid" || shown == u"-webkit-box" ||
                              shown == u"-webkit-inline-box";
    // A transform shows only on an element that has a box.
    out.rendered = (!parent || parent->rendered) && shown != kNone;
    if (!out.rendered && value_of(ix.transform) != kNone) set(ix.transform, &kNone, false);
    // A transform is known without a layout when it is none or a matrix
    // (percentages of the box stay unresolved).
    const std::u16string& transform = value_of(ix.transform);
    bool known = transform == kNone || transform.compare(0, 6, u"matrix") == 0;
    // Only the flag changes here, the text stays. The test spares a copy of the group when the
    // flag is right already.
    if (known != out.is_absolute(ix.transform)) set(ix.transform, out.value(ix.transform), known);
    // The initial style was computed without a zoom, so the default width is worked out again for
    // the viewport; at zoom 1 the shared text 3px serves.
    const std::u16string* medium =
        viewport.zoom == 1 ? &kMediumPx : cache.px(zoomed_line_width_keyword(3, viewport.zoom));
    for (int side = 0; side < 4; ++side) {
      // Without a style, or with hidden, the width is 0 even when one was declared. With a visible
      // style and no declared width it is medium, so border-style solid alone gives 3px at zoom 1.
      const std::u16string& style = value_of(ix.border_style[side]);
      if (style == kNone || style == kHidden)
        set(ix.border_width[side], &kZeroPx, true);
      else if (!cascaded(ix.border_width[side]))
        set(ix.border_width[side], medium, false);
    }
    if (value_of(ix.outline_style) == kNone)
      set(ix.outline_width, &kZeroPx, true);
    else if (!cascaded(ix.outline_width))
      set(ix.outline_width, medium, false);
    const std::u16string& rule = value_of(ix.column_rule_style);
    if (rule == kNone || rule == kHidden)
      set(ix.column_rule_width, &kZeroPx, true);
    else if (!cascaded(ix.column_rule_width))
      set(ix.column_rule_width, medium, false);
    // min-width and min-height: auto is 0 but for flex and grid items.
    for (int index : {ix.min_width, ix.min_height}) {
      const SpecifiedValue* sv = declared[index];
      // Covers a property that is not declared, one reset to its initial value and one that says
      // auto. Declared lengths stay as they were computed.
      if (!sv || sv->wide_kind == Wide::initial || sv->wide_kind == Wide::unset ||
          (sv->value.size() == 1 && sv->value[0].is_ident(u"auto")))
        set(index, flex_item ? &kAuto : &kZeroPx, false);
    }
    const std::u16string& ox = value_of(ix.overflow_x);
    const std::u16string& oy = value_of(ix.overflow_y);
    auto scrolls = [](const std::u16string& o) { return o != kVisible && o != kClip; };
    // One axis cannot scroll while the other is visible or clip. With hidden on one side, visible
    // on the other becomes auto and clip becomes hidden. ox and oy refer to the texts from before,
    // so the first change does not affect the second test.
    if (scrolls(ox) != scrolls(oy)) {
      if (!scrolls(ox)) set(ix.overflow_x, cache.text(ox == u"visible" ? u"auto" : u"hidden"), false);
      if (!scrolls(oy)) set(ix.overflow_y, cache.text(oy == u"visible" ? u"auto" : u"hidden"), false);
    }
    // Kept apart for the children, whose match-parent needs the alignment and the direction of
    // their parent.
    out.text_align = out.value(ix.text_align);
    out.rtl = value_of(ix.direction) == kRtl;
    bool lists = false;
    // The lists are looked at only when a winner is one of them, which spares the other elements
    // the search.
    for (std::uint32_t i = 0; i < cascade->winner_count && !lists; ++i)
      lists = ix.listed[cascade->winners[i].property];
    if (lists) coordinate_lists();
  }
  // Lists that belong together are as long as the list that counts:
  // background layers follow background-image, transitions and animations
  // the longest of their lists; shorter lists repeat, longer ones are cut.
  void coordinate_lists() {
    static const std::vector<int> background = [] {
      std::vector<int> v;
      for (const char16_t* n :
           {u"background-attachment", u"background-clip", u"background-origin", u"background-position-x",
            u"background-position-y", u"background-repeat", u"background-size", u"background-blend-mode"})
        v.push_back(find_property(n)->index);
      return v;
    }();
    static const std::vector<int> transition = [] {
      std::vector<int> v;
      for (const char16_t* n : {u"transition-property", u"transition-duration", u"transition-timing-function",
                                u"transition-delay", u"transition-behavior"})
        v.push_back(find_property(n)->index);
      return v;
    }();
    static const std::vector<int> animation = [] {
      std::vector<int> v;
      for (const char16_t* n : {u"animation-name", u"animation-duration", u"animation-timing-function",
                                u"animation-delay", u"animation-iteration-count", u"animation-direction",
                                u"animation-fill-mode", u"animation-play-state"})
        v.push_back(find_property(n)->index);
      return v;
    }();
    static const int image = find_property(u"background-image")->index;
    static const int name = find_property(u"animation-name")->index;
    auto any_given = [&](const std::vector<int>& group) {
      for (int index : group)
        if (given(index)) return true;
      return false;
    };
    if (given(image) || any_given(background)) {
      // The image list sets the number even when just another list was given. With no image there
      // is one layer, so background-repeat of repeat-x, repeat-y is cut to repeat-x.
      std::size_t layers = count_items(value_of(image));
      for (int index : background)
        if (count_items(value_of(index)) != layers) fit_list(index, layers);
    }
    // Transitions and animations: as many as the longest list given; a list
    // given stays as it is, one not given shows its initial value that often
    // (and so do the names of animations that have none).
    for (const std::vector<int>* group : {&transition, &animation}) {
      if (!any_given(*group)) continue;
      // The length is taken from the lists that were given. If transition-property names two
      // properties and transition-duration gives one time, the duration stays as one item, while a
      // delay that was not given is shown twice.
      std::size_t longest = 1;
      for (int index : *group)
        if (given(index)) longest = std::max(longest, count_items(value_of(index)));
      for (int index : *group)
        if ((!given(index) || index == name) && count_items(value_of(index)) < longest)
          pad_list(index, longest);
    }
  }

  // The number of items of a computed list (its top-level commas plus one).
  static std::size_t count_items(const std::u16string& text) {
    std::size_t count = 1;
    // Commas inside parentheses belong to an item: rgb(0, 0, 0), red has two items. An empty text
    // counts as one.
    int depth = 0;
    for (char16_t c : text) {
      if (c == u'(') ++depth;
      if (c == u')') --depth;
      if (c == u',' && depth == 0) ++count;
    }
    return count;
  }

  // Given means declared with a value of its own; a property declared with a wide keyword such as
  // inherit does not count.
  bool given(int index) const {
    const SpecifiedValue* sv = declared[index];
    return sv && sv->wide_kind == Wide::none;
  }

  void pad_list(int index, std::size_t count) {
    std::vector<std::u16string> items = split_list(value_of(index));
    if (items.size() >= count || items.empty()) return;
    // A list that was given and still comes here is animation-name, whose missing entries are
    // none. Others repeat their last item.
    std::u16string filler = given(index) ? u"none" : items.back();
    std::u16string text = value_of(index);
    for (std::size_t i = items.size(); i < count; ++i) text += u", " + filler;
    set(index, cache.text(std::move(text)), false);
  }

  // The items of a computed list at its top-level commas.
  static std::vector<std::u16string> split_list(const std::u16string& text) {
    std::vector<std::u16string> items;
    int depth = 0;
    std::size_t start = 0;
    // Goes one step past the end to close the last item. The bounds are tested before each
    // character is read for that reason.
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] == u'(') ++depth;
      if (i < text.size() && text[i] == u')') --depth;
      if (i == text.size() || (text[i] == u',' && depth == 0)) {
        std::size_t b = start, e = i;
        while (b < e && text[b] == u' ') ++b;
        items.push_back(text.substr(b, e - b));
        start = i + 1;
      }
    }
    return items;
  }

  void fit_list(int index, std::size_t count) {
    std::vector<std::u16string> items = split_list(value_of(index));
    if (items.size() == count || items.empty()) return;
    std::u16string text;
    // Starts over at the first item when the list runs out and stops early when it is too long: a,
    // b becomes a, b, a for three layers and a for one.
    for (std::size_t i = 0; i < count; ++i) {
      if (i) text += u", ";
      text += items[i % items.size()];
    }
    set(index, cache.text(std::move(text)), out.is_absolute(index));
  }
};

const InitialValues& initial_values() {
  // Apart from the caches of the callers and not cleared here, since the groups and texts of the
  // initial style are shared by the styles computed later.
  static ComputeCache cache;
  static const InitialValues initial = [] {
    InitialValues iv;
    const Slots& layout = slots();
    ComputedStyle style;
    // Every group of the initial style is its own; empty ones to start.
    static StyleGroup blank{};
    for (std::size_t g = 0; g < layout.group_count; ++g) style.groups[g] = &blank;
    const std::size_t n = property_table().size();
    std::vector<const SpecifiedValue*> none(n, nullptr);
    ElementCascade empty;
    // Initial values name no viewport unit: any viewport gives the same.
    const CssViewport viewport;
    // The steps are called one by one and not through run(): start() asks for initial_values(),
    // which is still being built at this point.
    Computation c{style, nullptr, nullptr, nullptr, &empty, none, none, cache, viewport};
    c.compute_font_size();
    c.compute_weight();
    c.compute_line_height();
    c.compute_color();
    for (const PropertyInfo& info : property_table()) {
      // Four of the five priority properties were computed above; the family has no step of its
      // own there, so it is let through.
      if (info.is_shorthand() || (indexes().priority[info.index] && info.index != indexes().font_family))
        continue;
      c.compute_value(info, *Computation::initial_specified(info.index));
    }
    // As in run(), the properties that are currentcolor are pointed at the text of the initial
    // colour.
    for (int index : indexes().color_followers)
      if (style.follows_color[index]) c.set(index, style.value(indexes().color), false);
    iv.group_count = layout.group_count;
    // The pointers are taken out of the local style. What they point to belongs to the static
    // cache or is the blank group, so it outlives the style.
    for (std::size_t g = 0; g < layout.group_count; ++g) {
      iv.groups[g] = style.groups[g];
      iv.inherited_group[g] = layout.inherited_group[g];
    }
    iv.follows_color = style.follows_color;
    for (const PropertyInfo& info : property_table())
      if (info.inherited) iv.inherited.set(info.index);
    return iv;
  }();
  return initial;
}

}  // namespace

std::shared_ptr<const SpecifiedValue> make_specified(int property, const std::u16string& wide,
                                                     ValueList value,
                                                     std::shared_ptr<const std::u16string> base) {
  auto sv = std::make_shared<SpecifiedValue>();
  sv->property = property;
  sv->wide = wide;
  // Turned into an enum once, so that decider() compares no texts for each element. A word that is
  // not listed counts as no wide keyword.
  sv->wide_kind = wide.empty()              ? Wide::none
                  : wide == u"inherit"      ? Wide::inherit
                  : wide == u"initial"      ? Wide::initial
                  : wide == u"unset"        ? Wide::unset
                  : wide == u"revert"       ? Wide::revert
                  : wide == u"revert-layer" ? Wide::revert_layer
                                            : Wide::none;
  sv->value = std::move(value);
  sv->base = std::move(base);
  // Needs the types that matching the grammar gave the items, so value has to be matched before it
  // comes here.
  sv->absolute_length = sv->wide.empty() && sv->value.size() == 1 && is_absolute_length_item(sv->value[0]);
  static const int kCaret = find_property(u"caret-color")->index;
  // A lone currentcolor follows the colour, and for caret-color auto does so as well. A
  // currentcolor inside a larger value does not count, as its text is more than the colour.
  sv->follows_color =
      sv->wide.empty() && sv->value.size() == 1 &&
      (is_current_color(sv->value[0]) || (property == kCaret && sv->value[0].is_ident(u"auto")));
  return sv;
}

// The pointer is valid until clear(). The maps and the styles hold addresses of the elements of
// texts_, so that container has to leave them in place while it grows.
const std::u16string* ComputeCache::text(std::u16string value) {
  // Short texts that come back often ("none", "0px", "block") are shared.
  if (value.size() <= 12) {
    auto it = common_.find(value);
    if (it != common_.end()) return it->second;
    texts_.push_back(value);
    common_.emplace(std::move(value), &texts_.back());
    return &texts_.back();
  }
  // A longer text is stored without a search, so equal ones may have different addresses; code
  // that compares pointers has to allow for that.
  texts_.push_back(std::move(value));
  return &texts_.back();
}

const std::u16string* ComputeCache::px(double value) {
  float f = static_cast<float>(value);
  std::uint32_t key = 0;
  // The bits of the float are the key. Sizes that round to the same float, such as 16 and
  // 16.0000001, share one text and are formatted once.
  std::memcpy(&key, &f, sizeof key);
  auto it = px_.find(key);
  if (it != px_.end()) return it->second;
  texts_.push_back(format_float(f) + u"px");
  px_.emplace(key, &texts_.back());
  return &texts_.back();
}

const std::u16string* ComputeCache::px_free_number(int value) {
  auto it = numbers_.find(value);
  if (it != numbers_.end()) return it->second;
  texts_.push_back(format_number(value));
  numbers_.emplace(value, &texts_.back());
  return &texts_.back();
}

const std::u16string* ComputeCache::color(const Rgba& c) {
  // The four bytes do not describe a colour that keeps its space, so two different ones could have
  // the same key. Its text is looked up instead.
  if (c.keeps_space()) return text(serialize_color(c));
  // One byte for each channel with alpha lowest: opaque red is 0xFF0000FF.
  std::uint32_t key =
      (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
  auto it = colors_.find(key);
  if (it != colors_.end()) return it->second;
  texts_.push_back(serialize_color(c));
  colors_.emplace(key, &texts_.back());
  return &texts_.back();
}

const PropertySlot* property_slots() {
  // The vector is static and does not change after it is built, so the pointer stays valid.
  static const PropertySlot* table = slots().slots.data();
  return table;
}

// Groups are handed out from blocks of 4096. A used-up block leads on to the next one, which is
// allocated when it does not exist yet and reused when it is left from before clear(). A reused
// group keeps its old contents, so the caller has to overwrite the whole of it.
StyleGroup* ComputeCache::group() {
  constexpr std::size_t kGroups = 4096;
  if (block_ == group_blocks_.size() || used_ == kGroups) {
    if (block_ < group_blocks_.size() && used_ == kGroups) ++block_;
    if (block_ == group_blocks_.size()) group_blocks_.emplace_back(new StyleGroup[kGroups]);
    used_ = 0;
  }
  return &group_blocks_[block_][used_++];
}

void ComputeCache::clear() {
  // Starts again at the first block but keeps the memory. The pointers given out before are no
  // longer valid, in styles too, and the maps are emptied together with texts_ because they point
  // into it.
  block_ = 0;
  used_ = 0;
  common_.clear();
  px_.clear();
  colors_.clear();
  numbers_.clear();
  texts_.clear();
}

void compute_style(ComputedStyle& out, const html::HtmlNode* element, const ComputedStyle* parent,
                   const ComputedStyle* root, const ElementCascade& cascade,
                   const std::vector<const SpecifiedValue*>& declared,
                   const std::vector<const SpecifiedValue*>& reverted, ComputeCache& cache,
                   const CssViewport& viewport) {
  // The inputs are held by reference for the length of the call. The finished style still points
  // into the cache, the parent's groups and the specified values, so these have to outlive it.
  Computation c{out, element, parent, root, &cascade, declared, reverted, cache, viewport};
  c.run();
}

const ComputedStyle& initial_style() {
  // A static cache keeps the texts and groups of this style for the life of the program.
  static ComputeCache cache;
  static const ComputedStyle style = [] {
    ComputedStyle s;
    std::vector<const SpecifiedValue*> none(property_table().size(), nullptr);
    ElementCascade empty;
    compute_style(s, nullptr, nullptr, nullptr, empty, none, none, cache, CssViewport());
    return s;
  }();
  return style;
}

}  // namespace detail
}  // namespace css
