#pragma once

// Internal: value grammars written in the value definition syntax of the CSS
// specifications, and the matcher that validates values against them.
//
//   const css::detail::Grammar* g = css::detail::Grammar::named(u"line-width");
//   css::detail::GrammarMatch match;
//   bool ok = g->match(values, match);   // marks each matched item's type
//
// Supported: keywords, <type> (a primitive type or a named production),
// <'property'> (that property's grammar), <type@tag> and <'property'>
// record which items they matched under a tag (the property's name, or the
// tag), juxtaposition, && , || , | , [ ] groups, the multipliers ? * + #
// {m} {m,n} {m,} #{m,n}, literal "," and "/", and functions name( ... ).
// Groups match greedily with backtracking; a match that needs more than a
// fixed number of steps fails (so no value can make matching hang).
//
// Grammars are compiled once, on first use, and shared by every thread (the
// table is immutable afterwards).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "halcyne/css/css_value.h"

namespace css {
namespace detail {

// What a match found under one tag: items [begin, end) of the matched list,
// in the repetition `layer` of the top level comma list (0 without one).
struct GrammarRecord {
  std::u16string tag;
  int layer = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct GrammarMatch {
  std::vector<GrammarRecord> records;
  int layers = 1;  // repetitions of the top level comma list
};

class Grammar;

struct GrammarNode {
  enum Kind : std::uint8_t {
    keyword,
    primitive,   // ValueType type
    production,  // named production: text is its name
    property,    // <'name'>: text is the property's name
    sequence,
    all_of,    // &&
    any_of,    // ||
    one_of,    // |
    function,  // text: lower-case function name; children[0] its argument grammar (or none)
    comma,
    slash,
  };
  Kind kind = sequence;
  ValueType type = ValueType::none;
  std::u16string text;
  std::u16string tag;  // record tag, empty for none
  std::vector<std::unique_ptr<GrammarNode>> children;
  int min = 1;
  int max = 1;
  bool comma_list = false;
  bool non_negative = false;  // <type [0,∞]>: negative numbers do not match
  // For property and production references, resolved on first use.
  mutable std::atomic<const Grammar*> target{nullptr};
};

class Grammar {
 public:
  // Compiles text; returns null for text that is not a grammar.
  static std::unique_ptr<Grammar> compile(const std::u16string& text);
  // The named production (line-width, bg-position, ...), or null.
  static const Grammar* named(const std::u16string& name);

  // True when values match the whole grammar. On success the items' types
  // are marked (values are changed only then) and match holds the records.
  bool match(ValueList& values, GrammarMatch& match) const;
  // The same without marking or records.
  bool matches(const ValueList& values) const;

  const GrammarNode& root() const { return *root_; }

 private:
  std::unique_ptr<GrammarNode> root_;
};

// Whether an item is of a primitive type on its own (no grammar around it):
// lengths, numbers, colours, images and the other types as the grammars use
// them. calc() and its relatives count for the numeric types they produce.
bool item_is(const ComponentValue& item, ValueType type);

// The kind of a math function (calc(), min(), max(), clamp()) by the units
// it combines: length, percentage, length_percentage, number, angle, time,
// or none when it is not a valid one.
ValueType math_type(const ComponentValue& item);

// Length units (lower case) and what one unit is in pixels; false for a
// unit that depends on the font or the viewport (relative) or is unknown.
bool is_length_unit(const std::u16string& lower_unit);
bool absolute_length_factor(const std::u16string& lower_unit, double& px);

}  // namespace detail
}  // namespace css
