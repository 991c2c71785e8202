#pragma once

// Internal: the styles HTML's presentational attributes give an element
// (<font size color face>, bgcolor, align, valign, a table's border,
// cellpadding and cellspacing, the sizes and spacings of images and plugins,
// a rule's noshade, size and color, list types, ...), as the engines map
// them. They take part in the cascade as author declarations of
// specificity zero placed before every author sheet: the page's rules
// override them, and they override the user agent's.
//
//   std::vector<AttributeDeclaration> out;
//   if (attribute_declarations(element, out))
//     for (const auto& d : out) ...   // d.property, d.value: "width", "50%"
//
// A table's cells also take its border and cellpadding. Values are CSS
// texts of the longhands or shorthands named; the caller validates them as
// declarations (a face or an unknown align that is no valid value gives
// nothing).
//
// The legacy parsers (exposed for tests): the colour of bgcolor, text and
// color (a name, or any text read as hexadecimal digits: "ff0000",
// "chucknorris"), the dimension of width and height ("50%", "120", "12.5px"
// as 12.5px), the font size of <font size> ("+1", "-2", "7").

#include <optional>
#include <string>
#include <vector>

#include "halcyne/css/css_value.h"
#include "halcyne/html/html_node.h"

namespace css {
namespace detail {

struct AttributeDeclaration {
  const char16_t* property;
  std::u16string value;
};

// Appends the element's attribute declarations; false when it has none.
bool attribute_declarations(const html::HtmlNode* element, std::vector<AttributeDeclaration>& out);

// Whether an element of this name (in the HTML namespace) can have any: the
// cascade asks the rest of elements nothing.
bool may_have_attribute_style(const html::HtmlNode* element);

std::optional<Rgba> parse_legacy_color(const std::u16string& value);
// "50%" or "120px"; empty when the value is no dimension (or a zero where
// zero_allowed is false).
std::u16string parse_legacy_dimension(const std::u16string& value, bool percent_allowed = true,
                                      bool zero_allowed = true);
// 1 to 7; nullopt when there is no number.
std::optional<int> parse_legacy_font_size(const std::u16string& value);

}  // namespace detail
}  // namespace css
