/*
 * Evaluates calc(), min(), max() and clamp() by recursive descent into a MathSum, a list of
 * coefficients by unit. evaluate_math hands the item to MathReader::function, which reads sums,
 * the sums read products, and the products read values that may be nested blocks or functions
 * again. The readers share a position in the item list that moves forward as items are used, and a
 * false from one of them ends the whole evaluation. Types are checked while reading, so a mix like
 * 1px + 2 fails at the operator that brings it about.
 */
#include "halcyne/css/css_math.h"

#include <algorithm>
#include <cmath>

#include "halcyne/css/css_grammar.h"

namespace css {
namespace detail {

namespace {

// Bounds the recursion for nested parentheses and functions, each of which adds one to the depth.
constexpr int kMaxMathDepth = 32;

// The unit key of a dimension: absolute lengths in px, angles in deg,
// times in s; factor converts the value.
bool unit_key(const std::u16string& lower, std::u16string& key, double& factor) {
  double px = 0;
  if (absolute_length_factor(lower, px)) {
    key = u"px";
    factor = px;
    return true;
  }
  // A relative length keeps its own unit as key, so 2em and 3vw stay two terms unless a resolver
  // turns them into px.
  if (is_length_unit(lower)) {
    key = lower;
    factor = 1;
    return true;
  }
  if (lower == u"deg" || lower == u"rad" || lower == u"grad" || lower == u"turn") {
    key = u"deg";
    // For example 0.25turn becomes 0.25 * 360 = 90deg, and 100grad becomes 100 * 0.9 = 90deg.
    factor = lower == u"deg" ? 1 : lower == u"rad" ? 180 / M_PI : lower == u"grad" ? 0.9 : 360;
    return true;
  }
  if (lower == u"s" || lower == u"ms") {
    key = u"s";
    factor = lower == u"s" ? 1 : 0.001;
    return true;
  }
  return false;
}

bool is_math(const ComponentValue& v) {
  return v.is_function(u"calc") || v.is_function(u"-webkit-calc") || v.is_function(u"min") ||
         v.is_function(u"max") || v.is_function(u"clamp");
}

class MathReader {
 public:
  explicit MathReader(const LengthResolver* resolve = nullptr) : resolve_(resolve) {}

  // Adds to out, which has to come in empty. An item other than + or - after a product is an
  // error, so success means that the list was read to its end.
  bool sum(const ValueList& items, std::size_t& pos, MathSum& out, int depth) {
    if (!product(items, pos, out, depth)) return false;
    while (pos < items.size()) {
      const ComponentValue& op = items[pos];
      if (!op.is_delim(u'+') && !op.is_delim(u'-')) return false;
      ++pos;
      MathSum next;
      if (!product(items, pos, next, depth)) return false;
      // Subtraction is the addition of the negated operand; an opaque operand has no usable
      // coefficients, and its type is the same either way.
      if (op.is_delim(u'-')) next.scale(-1);
      // Once one side is opaque, the coefficients no longer tell the whole sum, so from here on
      // just the type is carried along.
      if (next.opaque || out.opaque) {
        ValueType t = combine_types(out.type(), next.type());
        if (t == ValueType::none) return false;
        out.opaque = true;
        out.opaque_type = t;
        continue;
      }
      for (const auto& term : next.terms) out.add(term.first, term.second);
      // Checked after each operand: calc(1px + 0) fails here, because a plain number and a length
      // make two kinds even when the number is zero.
      if (out.type() == ValueType::none) return false;
    }
    return true;
  }

 private:
  // The type of a sum or comparison of two types when there are no terms to look at. Lengths and
  // percentages mix to length_percentage; other unequal types give none.
  static ValueType combine_types(ValueType a, ValueType b) {
    if (a == b) return a;
    auto lp = [](ValueType t) {
      return t == ValueType::length || t == ValueType::percentage || t == ValueType::length_percentage;
    };
    if (lp(a) && lp(b)) return ValueType::length_percentage;
    return ValueType::none;
  }

  bool product(const ValueList& items, std::size_t& pos, MathSum& out, int depth) {
    if (!value(items, pos, out, depth)) return false;
    while (pos < items.size() && (items[pos].is_delim(u'*') || items[pos].is_delim(u'/'))) {
      bool divide = items[pos].is_delim(u'/');
      ++pos;
      MathSum next;
      if (!value(items, pos, next, depth)) return false;
      // One side of a product has to be a plain number, and a divisor has to be one. So 10px / 4
      // scales by 0.25 to 2.5px, while 10px / 2px is refused.
      if (next.type() == ValueType::number && !next.opaque) {
        double factor = next.coefficient(u"");
        if (divide) {
          if (factor == 0) return false;
          factor = 1 / factor;
        }
        out.scale(factor);
      } else if (!divide && out.type() == ValueType::number && !out.opaque) {
        // The number stood on the left, as in 2 * 10px: the right side is scaled to 20px and takes
        // the place of out. Copying the whole of next also keeps its opaque mark and type.
        double factor = out.coefficient(u"");
        next.scale(factor);
        out = next;
      } else {
        return false;
      }
    }
    return true;
  }

  bool value(const ValueList& items, std::size_t& pos, MathSum& out, int depth) {
    if (pos >= items.size() || depth > kMaxMathDepth) return false;
    const ComponentValue& v = items[pos++];
    switch (v.kind) {
      case ComponentValue::number:
        out.add(u"", v.value);
        return true;
      case ComponentValue::percentage:
        out.add(u"%", v.value);
        return true;
      case ComponentValue::dimension: {
        std::u16string key;
        double factor = 1;
        if (!unit_key(v.lower(), key, factor)) return false;
        // The keys px, deg and s are already converted. When the resolver cannot tell a unit, the
        // term keeps that unit and the evaluation goes on.
        if (resolve_ && key != u"px" && key != u"deg" && key != u"s") {
          double px_per_unit = 0;
          if ((*resolve_)(key, px_per_unit)) {
            key = u"px";
            factor = px_per_unit;
          }
        }
        out.add(key, v.value * factor);
        return true;
      }
      case ComponentValue::block:
        if (v.text != u"(") return false;
        return whole(v.children, out, depth + 1);
      case ComponentValue::function:
        return function(v, out, depth + 1);
      default:
        return false;
    }
  }

  bool whole(const ValueList& items, MathSum& out, int depth) {
    std::size_t pos = 0;
    return sum(items, pos, out, depth) && pos == items.size();
  }

 public:
  bool function(const ComponentValue& v, MathSum& out, int depth) {
    if (depth > kMaxMathDepth || !is_math(v)) return false;
    if (v.is_function(u"calc") || v.is_function(u"-webkit-calc")) return whole(v.children, out, depth);
    // min(), max(), clamp(): comma-separated sums.
    std::vector<MathSum> arguments;
    std::size_t start = 0;
    const ValueList& items = v.children;
    // Runs one step past the last item so that the end closes the final argument as a comma would.
    // An empty argument, as in min(1px,), fails.
    for (std::size_t i = 0; i <= items.size(); ++i) {
      if (i == items.size() || items[i].kind == ComponentValue::comma) {
        ValueList part(items.begin() + static_cast<std::ptrdiff_t>(start),
                       items.begin() + static_cast<std::ptrdiff_t>(i));
        MathSum s;
        if (part.empty() || !whole(part, s, depth)) return false;
        arguments.push_back(std::move(s));
        start = i + 1;
      }
    }
    if (arguments.empty()) return false;
    if (v.is_function(u"clamp") && arguments.size() != 3) return false;
    ValueType type = arguments.front().type();
    bool single = true;
    std::u16string unit;
    for (const MathSum& a : arguments) {
      type = combine_types(type, a.type());
      if (type == ValueType::none) return false;
      // The arguments can be compared as numbers when each has one term and the units agree.
      // max(10px, 1em) is opaque without a resolver; with 16px for 1em it gives 16px.
      if (a.opaque || a.terms.size() > 1 ||
          (a.terms.size() == 1 && !unit.empty() && a.terms[0].first != unit))
        single = false;
      if (a.terms.size() == 1 && unit.empty()) unit = a.terms[0].first;
    }
    if (!single) {
      out.opaque = true;
      out.opaque_type = type;
      return true;
    }
    std::vector<double> values;
    for (const MathSum& a : arguments) values.push_back(a.terms.empty() ? 0 : a.terms[0].second);
    double result = values[0];
    if (v.is_function(u"min")) {
      result = *std::min_element(values.begin(), values.end());
    } else if (v.is_function(u"max")) {
      result = *std::max_element(values.begin(), values.end());
    } else {
      // The lower bound wins over the upper one: clamp(10px, 50px, 5px) takes min(50, 5) = 5, then
      // max(10, 5) = 10.
      result = std::max(values[0], std::min(values[1], values[2]));
    }
    out.add(unit, result);
    return true;
  }

 private:
  const LengthResolver* resolve_;
};

}  // namespace

// Gives 0 for a unit without a term, and takes no notice of opaque, which the caller has to check
// first.
double MathSum::coefficient(const std::u16string& unit) const {
  for (const auto& t : terms)
    if (t.first == unit) return t.second;
  return 0;
}

// Keeps one term per unit. A term that cancels to zero stays, so calc(1px - 1px) is still a
// length.
void MathSum::add(const std::u16string& unit, double value) {
  for (auto& t : terms)
    if (t.first == unit) {
      t.second += value;
      return;
    }
  terms.emplace_back(unit, value);
}

void MathSum::scale(double factor) {
  for (auto& t : terms) t.second *= factor;
}

ValueType MathSum::type() const {
  if (opaque) return opaque_type;
  bool number = false, length = false, percent = false, angle = false, time = false;
  for (const auto& t : terms) {
    if (t.first.empty())
      number = true;
    else if (t.first == u"%")
      percent = true;
    else if (t.first == u"deg")
      angle = true;
    else if (t.first == u"s")
      time = true;
    else
      length = true;
  }
  // Lengths and percentages count as one kind, as they may be mixed; two or more kinds make no
  // type. A sum without terms counts as a number.
  int kinds = number + (length || percent) + angle + time;
  if (kinds > 1) return ValueType::none;
  if (angle) return ValueType::angle;
  if (time) return ValueType::time;
  if (length && percent) return ValueType::length_percentage;
  if (length) return ValueType::length;
  if (percent) return ValueType::percentage;
  return ValueType::number;
}

// The result is added to out, so pass a fresh MathSum; after a false it may hold part of a result.
bool evaluate_math(const ComponentValue& item, MathSum& out) {
  MathReader reader;
  return reader.function(item, out, 0);
}

bool evaluate_math(const ComponentValue& item, MathSum& out, const LengthResolver& resolve) {
  // The reader keeps a pointer to resolve, which is enough because it does not outlive this call.
  MathReader reader(&resolve);
  return reader.function(item, out, 0);
}

}  // namespace detail
}  // namespace css
