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
// Given a resolver of the relative units, those are summed in px too.

#include <functional>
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

// The same where the lengths relative to the font or the viewport are known
// (as for a computed value): resolve gives the px of one unit (em, rem, vw,
// ...), or false when it cannot. Resolved terms are summed in px, so that
// min(), max() and clamp() of them give a sum.
using LengthResolver = std::function<bool(const std::u16string& unit, double& px_per_unit)>;
bool evaluate_math(const ComponentValue& item, MathSum& out, const LengthResolver& resolve);

}  // namespace detail
}  // namespace css
