#pragma once

// Internal: custom properties (--name declarations) and the substitution of
// var() at computed-value time.
//
//   CustomDeclared d = read_custom_declaration(u"--gap", u" 12px ");
//   const CustomProperties* own = resolve_custom_properties(parent->custom, winners, n, store);
//   std::u16string text;
//   if (substitute_var(u"calc(var(--gap) * 2)", own, text)) ... parse text for the property ...
//
// A custom property's name is case-sensitive and its value any token
// sequence, empty included, with its comments and the white space around
// it dropped; it is inherited. "initial" on one makes it the
// guaranteed-invalid value (no value: var() of it takes its fallback),
// "inherit", "unset", "revert" and "revert-layer" give the parent's value
// (that one too when the parent has none). var() in a custom property's value
// is substituted on the element that declares it; the custom properties of a
// reference cycle, and those whose var() finds neither a value nor a
// fallback, are invalid at computed-value time: the guaranteed-invalid value
// too. An element still has a custom property of that value (the object
// model enumerates it, with an empty text), and its descendants inherit it.
//
// A declaration of a standard property whose value holds var() is read only
// after substitution, element by element: substitute_var() gives the text
// the property's grammar then reads (invalid at computed-value time when a
// reference has neither a value nor a fallback). Substituted values are
// joined with an empty comment where two tokens would otherwise run into
// one ("var(--n)px" stays a number and an identifier).
//
// Threads: none of its own; the style engine's thread.

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "halcyne/css/css_computed_style.h"

namespace css {
namespace detail {

// A custom property's declaration as read from its text.
struct CustomDeclared {
  std::u16string name;   // as written: --Accent and --accent are two properties
  std::u16string value;  // the token sequence without its comments and the white space around it
  Wide wide = Wide::none;
  bool references = false;  // the value holds var()
};

CustomDeclared read_custom_declaration(const std::u16string& name, const std::u16string& value);

// Whether a value holds a var() function (in any letter case).
bool holds_var(const std::u16string& text);

// Whether every var() of a value names a custom property and closes its
// arguments as the syntax asks (a value that fails is invalid when read).
bool var_syntax_valid(const std::u16string& text);

// A custom property of an element.
struct CustomValue {
  std::u16string name;
  std::u16string value;  // empty for the guaranteed-invalid value
  bool invalid = false;  // the guaranteed-invalid value: var() of it takes its fallback

  bool operator==(const CustomValue& other) const {
    return name == other.name && value == other.value && invalid == other.invalid;
  }
};

// An element's computed custom properties: those it declares over its
// parent's, so that an element declaring one of a page's thousand tokens
// copies none of the others (every few levels a style holds them all, so
// that a lookup on a deep page stays short). Immutable once made, shared by
// the descendants that declare none; the parent's must live as long.
class CustomProperties {
 public:
  // The property's value, or null when it has none (it is not declared for
  // the element or an ancestor, or it is the guaranteed-invalid value).
  const std::u16string* find(const std::u16string& name) const;
  // Every custom property the element has, by name in code unit order.
  std::vector<CustomValue> items() const;

 private:
  friend const CustomProperties* resolve_custom_properties(const CustomProperties*,
                                                           const CustomDeclared* const*, std::size_t,
                                                           std::deque<CustomProperties>&);
  const CustomValue* entry(const std::u16string& name) const;

  const CustomProperties* parent_ = nullptr;
  std::vector<CustomValue> own_;  // by name
  int depth_ = 0;                 // the number of levels above it
};

// The custom properties of an element from its parent's (null: none) and
// the cascade's winning custom declarations (one per name). The result is
// the parent's own object when the declarations change nothing; otherwise
// it stands in store.
const CustomProperties* resolve_custom_properties(const CustomProperties* parent,
                                                  const CustomDeclared* const* declared, std::size_t count,
                                                  std::deque<CustomProperties>& store);

// Replaces every var() of text with the custom property's value, or its
// fallback when it has none; false when a var() is malformed or finds
// neither (the declaration is then invalid at computed-value time).
bool substitute_var(const std::u16string& text, const CustomProperties* customs, std::u16string& out);

}  // namespace detail
}  // namespace css
