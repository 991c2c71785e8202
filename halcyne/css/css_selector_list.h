#pragma once

// Internal: selectors after Selectors Level 4, read from a rule's selector
// text and matched against the elements of an element tree.
//
//   css::detail::SelectorList list = css::detail::SelectorList::parse(u"ul > li:nth-child(2n+1)");
//   css::detail::ElementCache cache;
//   if (list.valid() && list.matches(element, cache)) ...
//
// What is read: type and universal selectors (with the "*|" and "|" forms of
// namespace prefixes), #id, .class, attribute selectors with every operator
// and the i/s flags, the four combinators, :is(), :where() (forgiving),
// :not(), :has(), the structural pseudo-classes (:root, :empty, the
// first/last/only child and of-type forms, :nth-child(An+B of S) and the
// other nth forms), :lang(), :link, :any-link, :checked, :disabled,
// :enabled, :required, :optional, :read-only, :read-write, :default,
// :placeholder-shown, :valid, :invalid, :in-range, :out-of-range,
// :indeterminate, :defined, :scope, and pseudo-elements.
//
// A static document has no pointer, focus, history, target or playing
// media, so the pseudo-classes that need them never match: :hover, :active,
// the :focus forms, :visited, :target, :target-within, :current, :past,
// :future, :playing, :paused, :fullscreen, :modal, :popover-open, :autofill
// and their vendor forms. A selector with a pseudo-element never matches an
// element either (it names a part of one).
//
// Letter case follows HTML: element and attribute names ignore ASCII case
// for HTML elements (SVG and MathML names keep theirs); attribute values
// keep theirs, except the attributes HTML lists as case-insensitive; class
// and id selectors ignore ASCII case in quirks mode. A list with an invalid
// selector is invalid as a whole and matches nothing. Functional
// pseudo-classes nest at most 32 deep; deeper nesting makes the argument
// invalid; a complex selector of more than 1024 compounds is invalid.
// Threads: any, on one tree at a time per cache.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "halcyne/css/css_node_table.h"
#include "halcyne/html/html_node.h"

namespace css {
namespace detail {

// Specificity (ids, classes, types), packed so that a greater number is more
// specific; each count saturates at 1023.
struct Specificity {
  std::uint32_t value = 0;
  static Specificity of(std::uint32_t ids, std::uint32_t classes, std::uint32_t types);
  std::uint32_t ids() const { return value >> 20; }
  std::uint32_t classes() const { return (value >> 10) & 1023; }
  std::uint32_t types() const { return value & 1023; }
  Specificity operator+(Specificity other) const;
  bool operator<(Specificity o) const { return value < o.value; }
  bool operator==(Specificity o) const { return value == o.value; }
};

// A set of names (tag names, ids, classes) as a 256-bit filter: a name that
// was added is always found; a name that was not is found rarely.
struct NameFilter {
  std::uint64_t bits[4] = {0, 0, 0, 0};
  // The bit of a name; with fold, of its ASCII lower case.
  static unsigned bit_of(std::u16string_view name, bool fold = false);
  void add(std::u16string_view name, bool fold = false) { set(bit_of(name, fold)); }
  void set(unsigned bit) { bits[bit >> 6] |= std::uint64_t(1) << (bit & 63); }
  // Whether every name of other may be in this set.
  bool may_contain(const NameFilter& other) const {
    for (int i = 0; i < 4; ++i)
      if (other.bits[i] & ~bits[i]) return false;
    return true;
  }
  void merge(const NameFilter& other) {
    for (int i = 0; i < 4; ++i) bits[i] |= other.bits[i];
  }
  bool empty() const { return !(bits[0] | bits[1] | bits[2] | bits[3]); }
};

// What the matcher needs of an element, worked out once per element.
struct ElementData {
  const html::HtmlNode* node = nullptr;
  bool html = true;        // in the HTML namespace
  std::u16string_view id;  // empty when there is none
  bool has_id = false;
  std::uint32_t class_begin = 0, class_count = 0;  // in ElementCache::classes()
  // The names of the element's ancestors (tag names in lower case, ids,
  // classes; in ASCII lower case too in quirks mode).
  NameFilter ancestors;
  bool quirks = false;
};

// Per-tree facts for matching, made on demand and kept by element (the
// elements of one tree set in a dense table by their identities). Not shared
// between threads.
class ElementCache {
 public:
  const ElementData& data(const html::HtmlNode* element);
  std::u16string_view class_at(std::uint32_t i) const { return classes_[i]; }
  void clear();

 private:
  void fill(ElementData& d, const html::HtmlNode* element);

  NodeTable<ElementData> table_;
  std::vector<std::u16string_view> classes_;
  std::vector<std::pair<const html::HtmlNode*, ElementData*>> chain_;  // scratch of data()
};

struct ComplexSelector;
struct SelectorData;

class SelectorList {
 public:
  SelectorList();
  ~SelectorList();
  SelectorList(SelectorList&&) noexcept;
  SelectorList& operator=(SelectorList&&) noexcept;

  static SelectorList parse(const std::u16string& text);

  bool valid() const;
  std::size_t size() const;
  // The complex selectors of the list, as their own texts (for reports).
  std::u16string text(std::size_t i) const;
  Specificity specificity(std::size_t i) const;
  // True when the selector can never match an element (it has a pseudo-element
  // or a pseudo-class that needs a pointer, focus, history or a target).
  bool never_matches(std::size_t i) const;
  bool matches(std::size_t i, const html::HtmlNode* element, ElementCache& cache) const;
  // The same for an element whose ancestors are known to pass
  // ancestor_names(i).
  bool matches_past_filter(std::size_t i, const html::HtmlNode* element, ElementCache& cache) const;
  // The same where :scope is the given scoping root (an @scope block's) in
  // place of the root element.
  bool matches_in_scope(std::size_t i, const html::HtmlNode* element, const html::HtmlNode* scope,
                        ElementCache& cache) const;
  bool any_matches_in_scope(const html::HtmlNode* element, const html::HtmlNode* scope,
                            ElementCache& cache) const;
  // Whether any selector of the list matches; on true, the highest
  // specificity among those that match.
  bool matches(const html::HtmlNode* element, ElementCache& cache, Specificity* best = nullptr) const;

  // For rule lookup: what the rightmost compound of selector i requires of
  // an element's id, one class, or tag name (lower case for HTML); empty
  // when it requires none of these.
  struct Key {
    enum Kind { none, id, class_name, tag } kind = none;
    std::u16string value;
  };
  const Key& key(std::size_t i) const;
  // The names every ancestor chain of an element that selector i matches must
  // hold (from its compounds joined to it by child and descendant
  // combinators): an element whose ancestors lack one cannot match.
  // In quirks mode the names are in ASCII lower case.
  const NameFilter& ancestor_names(std::size_t i, bool quirks) const;
  // Whether matching selector i reads nothing but the element's and its
  // ancestors' namespaces, names, ids, classes and attributes, and whether
  // the element is the root: no sibling combinator, no structural, form
  // state, :lang() or :has() pseudo-class (:link, :any-link, :required,
  // :optional, :defined and :root read only the element's own markup). Two
  // elements alike in those facts, and whose ancestors are alike, match it
  // alike.
  bool ancestry_only(std::size_t i) const;
  // The names of the attributes the list's selectors test (ASCII lower
  // case), added to out when not there yet.
  void attribute_names(std::vector<std::u16string>& out) const;
  // The ids the list's selectors name (#id), added to out.
  void ids(std::vector<std::u16string>& out) const;

 private:
  std::unique_ptr<SelectorData> data_;
};

// A first look at a selector list's text that does not parse it, for rule
// lookup before the list is needed: the key of each complex selector, as
// SelectorList::key gives it (the value a view into text), and the names it
// tests: attributes (as written; whether a value is compared or only the
// attribute's presence tested) and ids. False when the text holds anything
// the look does not read with certainty (escapes, comments, namespace
// prefixes, upper-case type names, a name that starts like a number,
// unbalanced brackets): the list must then be parsed. When the list is
// valid, the keys stand in the order of its complex selectors.
struct QuickKey {
  SelectorList::Key::Kind kind = SelectorList::Key::none;
  std::u16string_view value;
};
struct QuickName {
  enum Kind { attribute, attribute_value, id } kind = attribute;
  std::u16string_view name;
};
bool quick_scan(std::u16string_view text, std::vector<QuickKey>& keys, std::vector<QuickName>& names);

// Whether a text is a valid selector list (for @supports selector()).
bool is_valid_selector(const std::u16string& text);

}  // namespace detail
}  // namespace css
