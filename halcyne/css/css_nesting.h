#pragma once

// Internal: the selectors of nested and scoped style rules as flat selector
// lists the matcher reads.
//
//   // ".card { & .title { ... } }"
//   css::detail::NestContext card{u".card", true, false};
//   css::detail::nested_selector(u"& .title", card);   // ":is(.card) .title"
//
// A nested rule's "&" stands for its parent rule's selectors as :is() of
// them, so it takes the most specific of them that can match; a selector
// without "&" is relative to the parent (a descendant of it, or related to
// it by the combinator it starts with). Inside @scope a selector without
// "&" or ":scope" is relative to the scoping root (":where(:scope)", which
// adds no specificity), and "&" there is the root itself (":scope"). A
// "&" outside any rule or scope stands for ":scope" (the root element).

#include <string>

namespace css {
namespace detail {

struct NestContext {
  std::u16string parent;  // the parent rule's selector list, resolved in turn
  bool has_parent = false;
  bool scoped = false;  // a rule of an @scope block (its own or an ancestor's)
};

// The selector list the rule's selector text stands for in the context.
// Text that is no selector list stays invalid.
std::u16string nested_selector(const std::u16string& selector, const NestContext& context);

// Reads "(start) to (end)", either part missing: false when the text is
// not of that form.
bool parse_scope_prelude(const std::u16string& prelude, std::u16string& start, std::u16string& end);

}  // namespace detail
}  // namespace css
