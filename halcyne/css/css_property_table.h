#pragma once

// Internal: the table of the properties the engine knows, as data: every
// property of CSS 2.1 and of the common level 3 modules (backgrounds and
// borders, fonts, text, flexible boxes, grid, transforms, transitions,
// animations, multi-column, basic user interface), with
//   - its name, whether it is inherited, its initial value,
//   - its value grammar (css_grammar.h), good enough to validate a value and
//     to tell the computation what each part of it is,
//   - for a shorthand, its longhands and how a value spreads over them,
//   - the title of the group the Computed tab lists it under,
//   - whether it is claimed: its computed value is meant to equal what the
//     browser engines' getComputedStyle gives (for sizes, margins, paddings
//     and insets only where the value is an absolute length),
//   - the keywords the value stepping of the editors walks through.
// Vendor-prefixed and unknown properties are not in the table; the cascade
// leaves them untouched.
//
//   const css::detail::PropertyInfo* info = css::detail::find_property(u"margin");
//   for (int longhand : info->longhands) ...
//
// The table is built once, on first use, and is immutable afterwards.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "halcyne/css/css_grammar.h"

namespace css {
namespace detail {

enum class Claim : std::uint8_t {
  none,
  always,            // every computed value is claimed
  absolute_lengths,  // only values that are absolute lengths (or keywords that compute to none)
};

// How a shorthand's value spreads over its longhands.
enum class Expansion : std::uint8_t {
  longhand,   // not a shorthand
  box,        // 1 to 4 values: top, right, bottom, left
  pair,       // 1 or 2 values: first, second (the first again when missing)
  any_order,  // components recorded under the longhands' names; the rest initial
  layered,    // comma-separated layers of any_order components
  custom,     // spread by code of its own (font, flex, border, background ...)
};

struct PropertyInfo {
  int index = -1;
  std::u16string name;
  bool inherited = false;
  std::u16string initial;  // longhands only
  std::u16string group;    // longhands only: the Computed tab's title
  Claim claim = Claim::none;
  Expansion expansion = Expansion::longhand;
  std::vector<int> longhands;  // shorthands: in the order the table gives
  std::unique_ptr<Grammar> grammar;
  std::vector<std::u16string> step_keywords;  // for value stepping; may be empty
  // Longhands: the shorthands that set it (for a name the table calls an
  // alias, the property it stands for is in `alias_of`).
  int alias_of = -1;

  bool is_shorthand() const { return expansion != Expansion::longhand; }
};

// Every property, longhands and shorthands, by index.
const std::vector<PropertyInfo>& property_table();
// Longhand indexes in name order.
const std::vector<int>& longhands_by_name();
// A property by name (any letter case); aliases (word-wrap, page-break-*,
// grid-gap, ...) give the property they stand for. Null for unknown names,
// vendor-prefixed ones and custom properties.
const PropertyInfo* find_property(const std::u16string& name);
// The grammar of a property by its exact (lower-case) name, for grammar
// references; null when unknown.
const Grammar* property_grammar(const std::u16string& name);

// A value of a declaration split over the longhands it sets: for each, the
// items of its value (the initial value's when the declaration leaves it
// out). wide is the CSS-wide keyword that the whole value is, if any
// (inherit, initial, unset, revert, revert-layer).
struct LonghandValue {
  int property = -1;
  ValueList value;
};
struct ExpandedDeclaration {
  bool valid = false;
  std::u16string wide;  // lower case, empty for none
  std::vector<LonghandValue> longhands;
};

// Validates a declaration's value for a known property and spreads it over
// the longhands. Not valid: the value does not parse, or uses var().
ExpandedDeclaration expand_declaration(const PropertyInfo& property, const std::u16string& value);

// The value as quirks mode reads it, for the properties that take its
// quirks: a length without unit as px (margins, paddings, sizes, insets,
// border widths and spacing, text-indent, letter- and word-spacing,
// vertical-align, font-size, background-position, clip's rect()), a colour
// of hexadecimal digits without "#" (color, background-color, the border
// colours): "12" as "12px", "ff0" as "#ff0", 12345 as #012345. Empty when
// the property takes no quirk or the value has nothing to read so.
std::u16string quirks_value(const PropertyInfo& property, const std::u16string& value);

}  // namespace detail
}  // namespace css
