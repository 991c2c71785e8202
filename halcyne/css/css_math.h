#pragma once

// Internal: the math functions of values (calc(), min(), max(), clamp()),
// read into a sum of terms by unit.
//
//   css::detail::MathSum sum;
//   if (css::detail::evaluate_math(item, sum) && sum.type() == css::detail::ValueType::length_percentage)
//     ... sum.coefficient(u"%"), sum.coefficient(u"px") ...
//
// Absolute lengths are summed in px, angles in deg and times in s; units
// that depend on the font or the viewport keep a term of their own, and so
// do percentages ("%") and plain numbers (""). min(), max() and clamp()
// give a sum only when their arguments are single terms of one unit;
// otherwise they still tell their type but the sum is marked `opaque`.

#include <string>
#include <utility>
#include <vector>

#include "halcyne/css/css_value.h"

namespace css {
namespace detail {

struct MathSum {
  std::vector<std::pair<std::u16string, double>> terms;
  bool opaque = false;
  ValueType opaque_type = ValueType::none;

  double coefficient(const std::u16string& unit) const;
  void add(const std::u16string& unit, double value);
  void scale(double factor);
  // number, length, percentage, length_percentage, angle, time, or none for
  // a mix that is no type.
  ValueType type() const;
};

// Reads a math function item; false when it is none or not valid.
bool evaluate_math(const ComponentValue& item, MathSum& out);

}  // namespace detail
}  // namespace css
