#pragma once

// Internal: declaration values as component values, and the numbers and
// colours of computed values.
//
//   css::detail::ValueList list = css::detail::parse_value(u"1px solid rgba(0,0,0,.5)");
//   // three items: a dimension, an ident, a function with its arguments
//
// A value is read once, into a tree of component values (tokens, with
// functions and blocks holding their contents); white space and comments are
// dropped, commas and "/" stay as items of their own. Computed values are
// written as the object model writes them: numbers with at most six
// decimals, colours as rgb() or rgba().

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "halcyne/css/css_tokenizer.h"

namespace css {
namespace detail {

// The primitive types a grammar match marks items with (css_grammar.h).
enum class ValueType : std::uint8_t {
  none,
  keyword,
  length,
  percentage,
  length_percentage,
  number,
  integer,
  angle,
  time,
  resolution,
  flex,  // fr
  color,
  url,
  string,
  custom_ident,
  image,
  transform_function,
  easing_function,
  any,  // taken as written
};

struct ComponentValue;
using ValueList = std::vector<ComponentValue>;

struct ComponentValue {
  enum Kind : std::uint8_t {
    ident,
    function,  // name holds the function's name, children its arguments
    hash,      // text without "#"; is_id as the tokenizer reports
    string,    // text: the unescaped contents
    url,       // text: the address of url(...) (quoted or not)
    number,
    percentage,
    dimension,  // number and unit
    delim,      // text: the character ("/", "*", "+", ...)
    comma,
    block,  // "(", "[" or "{" block: text holds the opening character
    other,  // anything else (bad strings, stray closing brackets)
  };
  Kind kind = other;
  bool is_id = false;
  ValueType type = ValueType::none;  // what a grammar matched the item as
  bool is_integer = false;           // a number written without fraction or exponent
  double value = 0;                  // number, percentage, dimension
  std::u16string text;               // ident (as written), function name, unit, string contents ...
  ValueList children;                // function arguments, block contents

  // ident, function name or unit in ASCII lower case.
  std::u16string lower() const;
  bool is_ident(const char16_t* lower_name) const;
  bool is_function(const char16_t* lower_name) const;
  bool is_delim(char16_t c) const { return kind == delim && text.size() == 1 && text[0] == c; }
};

// Reads a value's text. Stops early (keeping what it read) when blocks nest
// deeper than 256 levels.
ValueList parse_value(const std::u16string& text);

// Splits an "!important" off the end of a declaration's value (any case,
// white space and comments around it); returns whether it was there.
bool strip_important(std::u16string& value);

// ASCII lower case.
std::u16string ascii_lower(const std::u16string& text);
bool equals_ascii_ci(const std::u16string& text, const char16_t* lower);
std::u16string ascii(const char* text);
std::string narrow_ascii(const std::u16string& text);

// A number as computed values show it: fixed with six decimals, trailing
// zeros and a trailing point dropped, "-0" as "0".
std::u16string format_number(double value);
// The same for a value that the engines keep in single precision.
inline std::u16string format_float(float value) {
  return format_number(static_cast<double>(value));
}

// The space a colour is kept in. The legacy forms (names, hashes, rgb(),
// hsl(), hwb()) compute to rgb() bytes; the others keep their space and
// their components, as the engines write them back (css_color_spaces.h).
enum class ColorSpace : std::uint8_t {
  legacy,
  srgb,
  srgb_linear,
  display_p3,
  a98_rgb,
  prophoto_rgb,
  rec2020,
  xyz_d50,
  xyz_d65,
  lab,
  lch,
  oklab,
  oklch,
};

// A colour, red, green and blue 0-255, alpha 0-255. A colour of a space of
// its own also keeps its components (for the rgb-like spaces 0 to 1 in
// gamut; lab, lch, oklab and oklch as their functions take them, hues in
// degrees) and which of them were none; its bytes are its nearest sRGB.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  ColorSpace space = ColorSpace::legacy;
  float components[4] = {0, 0, 0, 1};  // three channels and the alpha
  std::uint8_t missing = 0;            // bit k: component k was none
  bool keeps_space() const { return space != ColorSpace::legacy; }
  bool operator==(const Rgba& o) const {
    if (space != o.space || r != o.r || g != o.g || b != o.b || a != o.a) return false;
    if (!keeps_space()) return true;
    for (int k = 0; k < 4; ++k)
      if (components[k] != o.components[k]) return false;
    return missing == o.missing;
  }
};

// Parses a colour value item: a name (transparent, the named colours, the
// system colours), a hash, rgb()/rgba(), hsl()/hsla(), hwb(), lab(), lch(),
// oklab(), oklch(), color() and color-mix(). currentcolor is not a colour
// here (is_current_color tells it; inside color-mix() it stands for
// current, black unless given). Returns false for anything else.
bool parse_color(const ComponentValue& value, Rgba& out, const Rgba& current = Rgba());
bool is_current_color(const ComponentValue& value);
// "rgb(r, g, b)" or "rgba(r, g, b, a)" with the alpha rounded to two or,
// where two would not give the same byte back, three decimals; a colour of
// a space of its own in that space's form.
std::u16string serialize_color(const Rgba& color);

// A string as the object model quotes it: in double quotes, with quotes and
// backslashes escaped and control characters as hexadecimal escapes.
std::u16string quote_string(const std::u16string& text);

// The text of component values, written back with single blanks between
// items (no blank before a comma, one after it).
std::u16string serialize_values(const ValueList& values);
std::u16string serialize_value(const ComponentValue& value);

}  // namespace detail
}  // namespace css
