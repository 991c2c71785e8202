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
// and the viewport units of the document's viewport resolved), with at
// most six decimals of single precision as the engines keep them;
// percentages and "auto" where the computed value keeps them; colours as
// rgb() or rgba(); times in seconds; font sizes from keywords by the
// engines' keyword table (16 px medium, 13 px for the monospace family);
// font weights as numbers; "inherit", "initial", "unset" and "revert"
// resolved. Layout-dependent values (used widths, transform origins of a
// box) are given as computed, not as laid out.

#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "halcyne/css/css_property_table.h"
#include "halcyne/css/css_viewport.h"
#include "halcyne/html/html_node.h"

namespace css {
namespace detail {

// A CSS-wide keyword that a whole value is.
enum class Wide : std::uint8_t { none, inherit, initial, unset, revert, revert_layer };

class CustomProperties;

// A declaration whose value holds var(): read for its property only once an
// element's custom properties are known (css_custom_properties.h). Every
// longhand of a shorthand so declared shares one.
struct PendingSubstitution {
  const PropertyInfo* declared = nullptr;  // the property as written
  std::u16string text;                     // the value as written, without !important
};

struct SpecifiedValue {
  int property = -1;    // longhand index
  std::u16string wide;  // inherit, initial, unset, revert, revert-layer; empty for a value
  Wide wide_kind = Wide::none;
  ValueList value;                             // typed by the longhand's grammar
  std::shared_ptr<const std::u16string> base;  // the address relative urls resolve against (or null)
  // The value is one absolute length (or a zero): the kind of value claimed
  // for sizes, margins, paddings and insets.
  bool absolute_length = false;
  // The value is currentcolor (for caret-color also auto): it shows the
  // colour of whichever element it ends up on.
  bool follows_color = false;
  // The computed text, once known to need nothing of the element.
  mutable int context_free = -1;  // -1 unknown, 0 no, 1 yes
  mutable std::u16string computed;
  // Set: the value waits for var() substitution (value and wide are empty).
  std::shared_ptr<const PendingSubstitution> pending;
};

// Makes the specified value of one longhand (the value's items are typed
// already).
std::shared_ptr<const SpecifiedValue> make_specified(int property, const std::u16string& wide,
                                                     ValueList value,
                                                     std::shared_ptr<const std::u16string> base = nullptr);

// Room for every property of the table.
constexpr std::size_t kMaxProperties = 320;

// Computed values stand in groups of properties that inherit alike (a
// group per Computed tab title and inheritance); an element shares its
// parent's inherited groups and the initial non-inherited ones until it
// changes one of their values (then it has a copy of its own).
constexpr std::size_t kGroupSize = 32;
constexpr std::size_t kMaxGroups = 48;
struct StyleGroup {
  const std::u16string* values[kGroupSize];
  std::uint8_t absolute[kGroupSize];  // the value came from an absolute length
};
struct PropertySlot {
  std::uint8_t group = 0;
  std::uint8_t slot = 0;
};
// Where each property's value stands, by property index.
const PropertySlot* property_slots();

struct ComputedStyle {
  const StyleGroup* groups[kMaxGroups] = {};
  std::uint64_t owned = 0;                    // the groups this style made its own copy of
  std::bitset<kMaxProperties> follows_color;  // by index: the value is currentcolor

  // The computed value of a longhand (null for a shorthand).
  const std::u16string* value(int property) const {
    const PropertySlot& p = property_slots()[property];
    return groups[p.group]->values[p.slot];
  }
  // Whether it came from an absolute length (the kind of value claimed for
  // sizes, margins, paddings and insets).
  bool is_absolute(int property) const {
    const PropertySlot& p = property_slots()[property];
    return groups[p.group]->absolute[p.slot] != 0;
  }

  // What the element's children and the computation of its own values need.
  double font_size = 16;       // px, in single precision, as shown (css_zoom.h)
  double font_specified = 16;  // px, as asked for, before the zoom bounds it
  int font_keyword = 4;        // 1 xx-small .. 8 xxx-large; 0: not from a keyword
  bool font_fixed = false;     // the family is the monospace generic alone
  bool font_absolute = false;  // the size does not follow a keyword or the parent's
  int font_weight = 400;
  double line_height_number = -1;  // a line-height given as a number, else negative
  Rgba color{0, 0, 0, 255};
  bool blockified_children = false;  // a flex or grid container
  bool rendered = true;              // neither it nor an ancestor has display: none
  bool rtl = false;
  const std::u16string* text_align = nullptr;
  const ComputedStyle* root = nullptr;  // the root element's style (itself for the root)
  // Its custom properties (null: none), shared with the parent when it
  // declares none.
  const CustomProperties* custom = nullptr;
  std::uint32_t serial = 0;  // set by the style's maker, to know it by
};

// Texts of computed values made for elements, shared by the elements of one
// medium; their addresses stay valid until clear().
class ComputeCache {
 public:
  // Room for a group that a style makes its own.
  StyleGroup* group();
  const std::u16string* text(std::u16string value);
  const std::u16string* px(double value);
  const std::u16string* px_free_number(int value);
  const std::u16string* color(const Rgba& color);
  void clear();

 private:
  std::deque<std::u16string> texts_;
  std::unordered_map<std::u16string, const std::u16string*> common_;
  std::unordered_map<std::uint32_t, const std::u16string*> px_;
  std::unordered_map<std::uint32_t, const std::u16string*> colors_;
  std::unordered_map<int, const std::u16string*> numbers_;
  std::vector<std::unique_ptr<StyleGroup[]>> group_blocks_;
  std::size_t block_ = 0, used_ = 0;
};

struct ElementCascade;

// Computes an element's style from its cascade. declared holds, by property
// index, the winning specified value or null; reverted the user-agent
// origin's winner for a value that is revert or revert-layer (or null).
// parent is null for the root element, which is then its own root.
// viewport: the document's, for the viewport units.
void compute_style(ComputedStyle& out, const html::HtmlNode* element, const ComputedStyle* parent,
                   const ComputedStyle* root, const ElementCascade& cascade,
                   const std::vector<const SpecifiedValue*>& declared,
                   const std::vector<const SpecifiedValue*>& reverted, ComputeCache& cache,
                   const CssViewport& viewport);

// The computed style of a root element that nothing is declared for.
const ComputedStyle& initial_style();

}  // namespace detail
}  // namespace css
