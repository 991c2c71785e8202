#pragma once

// Internal: the cascade of one document's CSS side, with its caches.
//
//   css::detail::StyleEngine& engine = styles.style_engine();
//   engine.refresh();                                     // catches up with edits of the model
//   const auto& cascade = engine.cascade(element, u"screen");
//   const auto& computed = engine.computed(element, u"screen");
//
// What takes part: the engine's user-agent sheet, then the document's sheets
// in cascade order (an imported sheet's rules before its importer's, at the
// place of the @import), the elements' inline styles. A rule applies when
// every media list around it matches the medium (its sheet's <link> or
// <style> media, each @import's, each @media), every @supports around it
// holds, and it stands in no @container, @scope, @starting-style or
// @document block: container queries need a layout, scoping roots and
// starting styles a live document, and @document is not a standard rule, so
// the rules inside them never apply here. @layer orders the cascade (Cascade
// Level 5): later layers win for normal declarations, earlier ones for
// important declarations, rules outside any layer are the last layer.
// Declarations of entities that are not effective (switched off, or in a
// switched-off rule or block) take no part; rules match whether or not they
// are switched on. "revert" and "revert-layer" go back to the user-agent
// origin's value.
//
// Caches and the model's versions: rules are read (selectors parsed, media
// lists read) once per structure version of the sheets; what an element
// matches is kept per medium until the structure changes; declarations are
// read once per rule and value version of that rule; cascades and computed
// styles are kept until any edit. So an edit of a declaration re-reads that
// rule only and keeps every element's matching.
//
// Threads: the user-interface thread only; the engine reads the published,
// immutable trees and never changes them.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "halcyne/css/css_computed_style.h"
#include "halcyne/css/css_media_query.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_selector_list.h"
#include "halcyne/css/css_style_sheet.h"

namespace css {

class CssDocumentStyles;

namespace detail {

struct CompiledDeclaration {
  CssProperty* entity = nullptr;
  const PropertyInfo* info = nullptr;  // null: unknown or vendor-prefixed
  bool important = false;
  bool valid = false;
  bool inherited = false;  // sets at least one inherited longhand
  std::vector<std::shared_ptr<const SpecifiedValue>> longhands;
};

struct CompiledRule {
  std::uint32_t value_version = 0;
  std::vector<CompiledDeclaration> declarations;
};

// A style rule that takes part in the cascade.
struct RuleEntry {
  CssRule* rule = nullptr;
  std::shared_ptr<CssStyleSheet> sheet;  // null for the user-agent sheet
  std::shared_ptr<const SelectorList> selectors;
  std::vector<std::shared_ptr<const MediaQueryList>> media;  // all must match
  std::uint32_t order = 0;
  std::uint32_t layer = 0;  // rank: higher wins for normal declarations
  bool user_agent = false;
  std::u16string base;  // relative urls of its values resolve against it
};

struct MatchedRule {
  std::uint32_t entry = 0;
  Specificity specificity;
};

struct ElementCascade {
  struct Winner {
    int property = -1;
    const SpecifiedValue* value = nullptr;
    const CompiledDeclaration* declaration = nullptr;  // null for the user-agent sheet's
  };
  std::vector<MatchedRule> author;                                   // highest precedence first
  std::vector<std::shared_ptr<const CompiledRule>> author_compiled;  // aligned with author
  CssInlineStyle* inline_style = nullptr;
  std::shared_ptr<const CompiledRule> inline_compiled;
  std::vector<std::shared_ptr<const CompiledRule>> ua_compiled;  // the winners point into these too
  std::vector<Winner> winners;     // the cascade's winner of every declared longhand
  std::vector<Winner> ua_winners;  // the user-agent origin's, for revert
  bool won(const CompiledDeclaration* declaration) const;
  const Winner* winner(int property) const;
};

class StyleEngine {
 public:
  explicit StyleEngine(CssDocumentStyles& styles);
  ~StyleEngine();
  StyleEngine(const StyleEngine&) = delete;
  StyleEngine& operator=(const StyleEngine&) = delete;

  // Drops what the model's edits since the last call can have changed.
  void refresh();

  const std::vector<RuleEntry>& rules();
  // The rules an element matches under a medium (the user-agent sheet's
  // included), highest precedence first.
  const std::vector<MatchedRule>& matched(const html::HtmlNode* element, const std::u16string& medium);
  const ElementCascade& cascade(const html::HtmlNode* element, const std::u16string& medium);
  const ComputedStyle& computed(const html::HtmlNode* element, const std::u16string& medium);
  std::shared_ptr<const CompiledRule> compiled(CssRule* rule, const std::u16string& base);

  // How often the rules were read and elements matched (for tests).
  std::uint64_t rule_reads() const { return rule_reads_; }
  std::uint64_t element_matches() const { return element_matches_; }

 private:
  struct Medium;
  Medium& medium(const std::u16string& name);
  void read_rules();

  CssDocumentStyles& styles_;
  std::uint64_t structure_key_ = ~0ull;
  std::uint64_t value_key_ = ~0ull;
  bool rules_ready_ = false;
  bool quirks_ = false;
  std::vector<RuleEntry> rules_;
  std::unordered_map<std::u16string, std::unique_ptr<Medium>> media_;
  // By the rule's serial: an address can come back for another rule.
  std::unordered_map<std::uint64_t, std::shared_ptr<CompiledRule>> compiled_;
  std::uint64_t inline_key_ = ~0ull;
  ElementCache element_cache_;
  std::uint64_t rule_reads_ = 0;
  std::uint64_t element_matches_ = 0;
};

// An element's text for the "Inherited from %s" heading: div#main.note.
std::u16string element_text(const html::HtmlNode* element);

}  // namespace detail
}  // namespace css
