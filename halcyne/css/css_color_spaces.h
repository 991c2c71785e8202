#pragma once

// Internal: colours of the spaces beyond sRGB bytes, as the engines keep
// and write them: lab(), lch(), oklab(), oklch() and color() keep their
// space and components (percentages read as numbers, hues in degrees from
// 0 to 360, lightness within its range, alpha within 0 to 1; xyz as
// xyz-d65); color-mix() computes to the colour mixed in its space, written
// in that space (the sRGB family, hsl and hwb as color(srgb ...)).
//
//   Rgba c;
//   parse_space_color(parse_value(u"oklch(70% 0.1 200)")[0], c, Rgba());
//   serialize_space_color(c);  // "oklch(0.7 0.1 200)"
//
// Pure functions; any thread.

#include <string>

#include "halcyne/css/css_value.h"

namespace css {
namespace detail {

// A lab(), lch(), oklab(), oklch(), color() or color-mix() item; false for
// any other item and for arguments the function does not take. current
// stands for currentcolor inside color-mix().
bool parse_space_color(const ComponentValue& value, Rgba& out, const Rgba& current);

// The text of a colour whose keeps_space() holds.
std::u16string serialize_space_color(const Rgba& color);

}  // namespace detail
}  // namespace css
