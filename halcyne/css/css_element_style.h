#pragma once

// The style of an element for a medium, as the HTML inspector's Style and
// Computed tabs read it.
//
//   auto style = document.get_css_manipulator()->get_element_style(node, u"screen");
//   if (style) {
//     std::shared_ptr<const css::CssStyleSummary> summary = style->get_summary(nullptr);
//     for (std::size_t g = 0; g < summary->group_count(); ++g)
//       for (const auto& rule : summary->group(g).rules) ...
//     css::CssComputedProperties computed = summary->computed_properties();
//   }
//
// The summary: groups in order, the element's own first, then each ancestor
// it inherits from, nearest first; an ancestor has a group only when one of
// its matched declarations is of an inherited property (the root's parent,
// the document, has none). A group holds its element, the element's text
// for the "Inherited from %s" heading and its matched rules, highest
// precedence first: the element's inline style (element.style) first, then
// the rules of the page's sheets by cascade layer, specificity and order of
// appearance. The user-agent sheet shapes computed values but its rules are
// never listed. In an ancestor's group only the rules that declare an
// inherited property (or hold a property of the added list) are listed.
//
// The element's text is its tag name, its id after "#" and each of its
// classes after ".", as in div#main.note.
//
// Property states:
//   0 applies: it wins the cascade for at least one of the longhands it sets
//     (in an ancestor's group: it decides the element's inherited value of
//     one of them, no nearer element setting that longhand itself);
//   1 overridden: it loses for every longhand it sets;
//   2 not decided here: an unknown or vendor-prefixed property, a value the
//     property table cannot read, or a declaration of a rule whose container
//     query depends on layout: another engine may apply it (a value using
//     var() is read after substitution, and when it is invalid there it
//     still wins the cascade: it applies, with the inherited or initial
//     value);
//   3 switched off (the declaration, its rule or a block around it);
//   4 a declaration of a property that is not inherited, in an ancestor's
//     group. A property of the added list is never 4: where it would be, it
//     is 1 (it does not apply to the inspected element).
//
// Identity: a css::summary_id names a matched rule or property within a
// group: the group's element and the entity's serial number. One rule
// matched for the element and for an ancestor has two identities;
// identities of living entities are equal between two summaries of one
// element.
//
// Threads: the user-interface thread only (as every use of the document's
// CSS model). A summary keeps alive what it names (its rules and properties
// by shared pointer, the element's tree by html::MetaTree) and stays
// readable after the document has loaded another page.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "halcyne/css/css_property.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"
#include "halcyne/html/html_node.h"
#include "halcyne/html/meta_tree.h"
#include "tools/module_string.h"

namespace css {

class CssDocumentStyles;

// What the Style tab shows of a property.
enum property_state : int {
  property_applies = 0,
  property_overridden = 1,
  property_undecided = 2,
  property_switched_off = 3,
  property_not_inherited = 4,
};

struct HALCYNE_API summary_id {
  std::uint32_t element = 0;  // the group element's node identity
  std::uint64_t entity = 0;   // the entity's serial number (css::CssEntity::serial)

  bool operator==(const summary_id& other) const {
    return element == other.element && entity == other.entity;
  }
  bool operator!=(const summary_id& other) const { return !(*this == other); }
};

// One computed property: its name and its value as the object model writes
// computed values.
class HALCYNE_API CssComputedProperty {
 public:
  CssComputedProperty() = default;
  CssComputedProperty(const tools::module_wstring& name, const tools::module_wstring& value)
      : name_(name), value_(value) {}
  const tools::module_wstring& name() const { return name_; }
  const tools::module_wstring& value() const { return value_; }

 private:
  tools::module_wstring name_;
  tools::module_wstring value_;
};

// Group title to property, ascending by title (unit by unit); the properties
// of one group in name order.
using CssComputedProperties = tools::module_multimap<tools::module_wstring, CssComputedProperty>;

class HALCYNE_API CssStyleSummary {
 public:
  struct MatchedProperty {
    int state = property_applies;
    std::shared_ptr<CssProperty> property;
    summary_id id;
  };
  struct MatchedRule {
    std::shared_ptr<CssRule> rule;
    // The sheet the rule belongs to (null for an inline style), kept for the
    // rule's link text.
    std::shared_ptr<CssStyleSheet> sheet;
    bool is_inline_style = false;
    bool enabled = true;  // the rule's own on/off state
    // Its @container query needs a size only a layout gives: its
    // properties are undecided (2) and take no part in computed values.
    bool depends_on_layout = false;
    tools::module_vector<MatchedProperty> properties;  // every declaration of the rule, in order
    summary_id id;
  };
  struct Group {
    const html::HtmlNode* element = nullptr;
    tools::module_wstring element_text;  // as in "div#main.note"
    tools::module_vector<MatchedRule> rules;
  };

  // The element the summary is for.
  const html::HtmlNode* element() const { return element_; }
  const tools::module_wstring& media() const { return media_; }
  std::size_t group_count() const { return groups_.size(); }
  const Group& group(std::size_t index) const { return groups_[index]; }
  // Whether the summary lists that property entity in any group.
  bool contains(const CssProperty* property) const;
  // The element's computed value of every longhand of the property table,
  // and of every custom property it has (under "Custom properties").
  CssComputedProperties computed_properties() const;

 private:
  friend class CssStyleSummaryBuilder;

  const html::HtmlNode* element_ = nullptr;
  html::MetaTree tree_;
  tools::module_wstring media_;
  tools::module_vector<Group> groups_;
  // Group title, name, value of each longhand, in insertion order.
  tools::module_vector<std::pair<tools::module_wstring, CssComputedProperty>> computed_;
};

// An element of a document with a medium; asks the document's CSS side on
// every call, so each summary shows the model as it is then.
class HALCYNE_API CssElementStyle {
 public:
  CssElementStyle(std::shared_ptr<CssDocumentStyles> styles, const html::HtmlNode* element,
                  const tools::module_wstring& media);

  const html::HtmlNode* element() const { return element_; }
  const tools::module_wstring& media() const { return media_; }

  // The summary; added lists the property entities the Style tab created
  // (or is null). Null when the element is no longer one of the document's.
  std::shared_ptr<const CssStyleSummary> get_summary(const std::vector<CssEntity*>* added) const;

 private:
  std::shared_ptr<CssDocumentStyles> styles_;
  const html::HtmlNode* element_;
  html::MetaTree tree_;
  tools::module_wstring media_;
};

}  // namespace css

namespace std {
template <>
struct hash<css::summary_id> {
  std::size_t operator()(const css::summary_id& id) const noexcept {
    return std::hash<std::uint64_t>()(id.entity * 0x9E3779B97F4A7C15ull ^ id.element);
  }
};
}  // namespace std
