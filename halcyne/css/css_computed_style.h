#pragma once

// Internal: specified values of declarations and the computed style of an
// element, written as the object model writes computed values.
//
// A declaration is read once into one SpecifiedValue per longhand it sets;
// the cascade picks, for an element, the winning SpecifiedValue of each
// longhand, and compute_style() turns those into the element's computed
// style, given its parent's (inherited properties) and the root element's
// (rem). Values that need nothing of the element are computed once per
// specified value and shared; the rest are written into the caller's pool.
//
// How values are written: lengths in px (absolute units, em, rem, ex, ch
// and the viewport units of the 1280 x 1024 viewport resolved), with at
// most six decimals of single precision as the engines keep them;
// percentages and "auto" where the computed value keeps them; colours as
// rgb() or rgba(); times in seconds; font sizes from keywords by the
// engines' keyword table (16 px medium, 13 px for the monospace family);
// font weights as numbers; "inherit", "initial", "unset" and "revert"
// resolved. Layout-dependent values (used widths, transform origins of a
// box) are given as computed, not as laid out.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "halcyne/css/css_property_table.h"
#include "halcyne/html/html_node.h"

namespace css {
namespace detail {

struct SpecifiedValue {
  int property = -1;    // longhand index
  std::u16string wide;  // inherit, initial, unset, revert, revert-layer; empty for a value
  ValueList value;      // typed by the longhand's grammar
  std::u16string base;  // the address relative urls resolve against
  // The value is one absolute length (or a zero): the kind of value claimed
  // for sizes, margins, paddings and insets.
  bool absolute_length = false;
  // The computed text, once known to need nothing of the element.
  mutable int context_free = -1;  // -1 unknown, 0 no, 1 yes
  mutable std::u16string computed;
};

// Makes the specified value of one longhand (the value's items are typed
// already).
std::shared_ptr<const SpecifiedValue> make_specified(int property, const std::u16string& wide,
                                                     ValueList value, const std::u16string& base);

struct ComputedStyle {
  std::vector<const std::u16string*> values;  // by property index; null for shorthands
  std::vector<std::uint8_t> absolute;         // by index: the value came from an absolute length
  // What the element's children and the computation of its own values need.
  double font_size = 16;    // px, unrounded
  int font_keyword = 4;     // 1 xx-small .. 8 xxx-large; 0: not from a keyword
  bool font_fixed = false;  // the family is the monospace generic alone
  int font_weight = 400;
  double line_height_number = -1;  // a line-height given as a number, else negative
  Rgba color{0, 0, 0, 255};
  bool blockified_children = false;  // a flex or grid container
  std::u16string display;
  // Inherited colours that are currentcolor: each element shows its own colour.
  std::vector<int> follows_color;
  std::u16string text_align;
  bool rtl = false;
};

// Strings of computed values that belong to one element; addresses stay
// valid while the pool lives.
using StringPool = std::deque<std::u16string>;

// Computes an element's style. declared holds, by property index, the
// winning specified value or null; reverted the user-agent origin's winner
// for a value that is revert or revert-layer (or null). parent is null for
// the root element, which is then its own root.
void compute_style(ComputedStyle& out, const html::HtmlNode* element, const ComputedStyle* parent,
                   const ComputedStyle* root, const std::vector<const SpecifiedValue*>& declared,
                   const std::vector<const SpecifiedValue*>& reverted, StringPool& pool);

// The computed style of the root's parent (the initial values), for tests.
const ComputedStyle& initial_style();

}  // namespace detail
}  // namespace css
