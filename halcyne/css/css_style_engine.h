#pragma once

// Internal: the cascade of one document's CSS side, with its caches.
//
//   css::detail::StyleEngine& engine = styles.style_engine();
//   engine.refresh();                                     // catches up with edits of the model
//   const auto& cascade = engine.cascade(element, u"screen");
//   const auto& computed = engine.computed(element, u"screen");
//
// What takes part: the engine's user-agent sheet, the elements' attribute
// styles (css_attribute_styles.h: author declarations of specificity zero
// before every sheet of the page), then the document's sheets in cascade
// order (an imported sheet's rules before its importer's, at the
// place of the @import), the elements' inline styles. A rule applies when
// every media list around it matches the medium (its sheet's <link> or
// <style> media, each @import's, each @media), every @supports around it
// holds, every @scope around it finds a scoping root for the element,
// every @container around it holds (ContainerCondition: where only a
// layout could tell, the rule is matched but marked as depending on layout
// and left out of the cascade), and it stands in no @starting-style or
// @document block: starting styles need a live document and @document is
// not a standard rule, so the rules inside them never apply here. A rule
// nested in a style rule matches the selector list its text
// stands for there (css_nesting.h); the declarations of its parent come
// before it in the order of appearance. @layer orders the cascade (Cascade
// Level 5): later layers win for normal declarations, earlier ones for
// important declarations, rules outside any layer are the last layer.
// Declarations of entities that are not effective (switched off, or in a
// switched-off rule or block) take no part; rules match whether or not they
// are switched on. Custom properties cascade by name beside the longhands;
// a declaration whose value holds var() takes part in the cascade as
// written, and its longhands are read for each element once the element's
// custom properties are known (css_custom_properties.h): a value invalid
// there still wins, and its longhands act as unset. "revert" and "revert-layer" go back to the user-agent
// origin's value. Form controls are drawn by the engines' themes, which
// round unstyled text fields and lists and keep check boxes' borders and
// paddings their own; the cascade does the same.
//
// Caches and the model's versions: rules are read (media lists read, the
// selectors looked at for their keys) once per structure version of the
// sheets, and a rule's selectors are parsed when an element first needs
// them; what an element matches is kept per medium until the structure
// changes; declarations are read once per rule and value version of that
// rule; cascades and computed styles are kept until any edit. So an edit of
// a declaration re-reads that rule only and keeps every element's matching.
// A new viewport of the document (css_viewport.h) keeps the rules read and
// their declarations, and drops every medium's index, matches, cascades and
// computed styles: media lists and viewport units see the new size.
// What the engine hands out (cascades, computed styles) stays valid until
// the next refresh().
//
// Sharing: elements alike in what selectors can read of them and of their
// ancestors (namespaces, names, ids the sheets name, classes, the attributes
// the sheets test) match the same rules among those whose selectors read
// nothing else (SelectorList::ancestry_only); those are matched once for
// all of them, the other rules for each element. Elements that match the
// same rules, the same attribute style and no inline style share a cascade, and with the same
// parent style a computed style.
//
// Threads: the user-interface thread only; the engine reads the published,
// immutable trees and never changes them.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "halcyne/css/css_attribute_styles.h"
#include "halcyne/css/css_computed_style.h"
#include "halcyne/css/css_custom_properties.h"
#include "halcyne/css/css_manipulator.h"
#include "halcyne/css/css_media_query.h"
#include "halcyne/css/css_node_table.h"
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
  // A custom property's declaration (then info is null and valid set).
  std::shared_ptr<const CustomDeclared> custom;
};

struct CompiledRule {
  std::uint32_t value_version = 0;
  std::uint32_t attribute_serial = 0;  // an attribute style's number (from 1); 0 for a rule
  std::vector<CompiledDeclaration> declarations;
};

// What an @scope block around a rule asks of an element: a scoping root
// among the element and its ancestors that matches start (in the outer
// scope, when there is one), with no element that matches end between them
// (the root excluded, the element included).
struct ScopeCondition {
  // null: the parent of the element that brought the sheet (owner_offset,
  // its source offset), or the root element where that is not known
  std::shared_ptr<const SelectorList> start;
  std::int64_t owner_offset = -1;
  std::shared_ptr<const SelectorList> end;  // null: no limit
  std::shared_ptr<const ScopeCondition> outer;
};

// What an @container block around a rule asks: the nearest ancestor of the
// element that is a size container (container-type size or inline-size;
// of that name, when one is given) must answer the size query. The engine
// knows a container's width where its computed style fixes it (a length,
// or an auto width in normal block flow up to the viewport), and its height
// only where it is given as a length; where it cannot know the size, or
// cannot read the query (style(), scroll-state()), the rule depends on
// layout: listed with its properties undecided, left out of the cascade.
struct ContainerCondition {
  std::u16string name;                          // empty: any size container
  std::shared_ptr<const MediaQueryList> query;  // as a media query of the container's size; null: unreadable
  bool asks_height = false;                     // the query reads the block axis
  // The query as the media query reader takes it; with relative_units it
  // holds em, rem or viewport lengths, which are made pixels for each
  // container (the container's font size, the root's, the viewport's).
  std::u16string text;
  bool relative_units = false;
  std::shared_ptr<const ContainerCondition> outer;
};

// A style rule that takes part in the cascade.
struct RuleEntry {
  CssRule* rule = nullptr;
  CssStyleSheet* sheet = nullptr;  // null for the user-agent sheet
  // The rule's selectors, parsed when first needed: most rules of a page's
  // sheets are never tried on the elements a summary asks for.
  const SelectorList& selector_list() const;
  mutable std::shared_ptr<const SelectorList> selectors;
  // For a rule nested in another or in @scope: the selector list it stands
  // for (css_nesting.h), matched in place of its own text; else null.
  std::shared_ptr<const std::u16string> resolved;
  // The @scope block around the rule, or null.
  std::shared_ptr<const ScopeCondition> scope;
  // The @container block around the rule, or null.
  std::shared_ptr<const ContainerCondition> container;
  // The run of the rule's declarations this entry stands for (by index
  // among them): a rule with nested rules has an entry for its first
  // declarations and one for each run after a nested rule, which follows
  // that rule in the order of appearance and shares the rule's compiled
  // declarations through part_of (the first entry's index), else -1.
  std::uint32_t declaration_begin = 0;
  std::uint32_t declaration_end = 0xFFFFFFFFu;
  std::int32_t part_of = -1;
  const std::u16string& selector_text() const;
  // The media lists around the rule (all must match; null when there are
  // none), shared by its neighbours.
  const std::vector<std::shared_ptr<const MediaQueryList>>* media = nullptr;
  std::uint32_t order = 0;
  std::uint32_t layer = 0;  // rank: higher wins for normal declarations
  bool user_agent = false;
  // Relative urls of its values resolve against it (null for the user
  // agent's).
  const std::shared_ptr<const std::u16string>* base = nullptr;
  std::shared_ptr<CompiledRule> compiled;  // read on first use
};

constexpr std::uint32_t kNoProximity = 0xFFFFFFFFu;

struct MatchedRule {
  std::uint32_t entry = 0;
  Specificity specificity;
  // Orders the matched rules, highest precedence first: the page's before
  // the user agent's, then by layer, specificity and order of appearance.
  std::uint64_t rank = 0;
  // The rule's container query could not be decided for the element: it is
  // listed, but takes no part in the cascade (see ContainerCondition).
  bool depends_on_layout = false;
  // For a scoped rule, the steps from the element up to its scoping root:
  // between rules of equal rank before the order of appearance, the nearer
  // root wins. kNoProximity for other rules.
  std::uint32_t proximity = kNoProximity;
};

// A cascade's parts stand in arenas of the engine: valid until the next
// refresh().
struct ElementCascade {
  struct Winner {
    int property = -1;
    const SpecifiedValue* value = nullptr;
    const CompiledDeclaration* declaration = nullptr;  // null for the user agent's and the theme's
    // When the cascade applied it, counting up: of a flow-relative and a
    // physical longhand for the same side, the later holds.
    std::uint32_t applied = 0;
  };
  const MatchedRule* author = nullptr;                   // highest precedence first
  const CompiledRule* const* author_compiled = nullptr;  // aligned with author
  std::uint32_t author_count = 0;
  CssInlineStyle* inline_style = nullptr;
  const CompiledRule* inline_compiled = nullptr;
  const Winner* winners = nullptr;  // the cascade's winner of every declared longhand
  std::uint32_t winner_count = 0;
  const Winner* ua_winners = nullptr;  // the user-agent origin's, for revert
  std::uint32_t ua_winner_count = 0;
  // The winning declaration of every custom property declared for the
  // element, in name order.
  struct CustomWinner {
    const CustomDeclared* value = nullptr;
    const CompiledDeclaration* declaration = nullptr;
  };
  const CustomWinner* custom_winners = nullptr;
  std::uint32_t custom_winner_count = 0;
  // By author rule (aligned with author), by declaration: 1 when the
  // declaration wins for at least one of its longhands.
  const std::uint8_t* const* author_won = nullptr;
  // Elements that match the same rules and have no inline style share one
  // cascade: its number (from 1), or 0 for a cascade of the element's own.
  std::uint32_t shared = 0;

  bool won(const CompiledDeclaration* declaration) const;
  bool won(std::uint32_t rule, std::size_t declaration) const { return author_won[rule][declaration] != 0; }
  const Winner* winner(int property) const;
  const CustomWinner* custom_winner(const std::u16string& name) const;
};

// Storage handed out in contiguous runs whose addresses never move.
// clear() keeps the storage for the next round. Chunks start small and
// double up to 16384 items, so that a small document does not pay for a
// large one's storage.
template <class T>
class SpanArena {
 public:
  T* allocate(std::size_t n) {
    if (n == 0) return nullptr;
    while (current_ < chunks_.size() && used_ + n > sizes_[current_]) {
      ++current_;
      used_ = 0;
    }
    if (current_ == chunks_.size()) {
      std::size_t size = std::max<std::size_t>(n, next_chunk_);
      next_chunk_ = std::min<std::size_t>(next_chunk_ * 2, 16384);
      chunks_.emplace_back(new T[size]);
      sizes_.push_back(size);
      used_ = 0;
    }
    T* out = chunks_[current_].get() + used_;
    used_ += n;
    return out;
  }
  void clear() {
    current_ = 0;
    used_ = 0;
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::vector<std::size_t> sizes_;
  std::size_t current_ = 0, used_ = 0;
  std::size_t next_chunk_ = 64;
};

// A map of 64-bit keys to 32-bit values by open addressing (the engine's
// per-element lookups); no erasing.
class U64Map {
 public:
  // The value of key; when it had none, it gets `value` and fresh is set.
  std::uint32_t& emplace(std::uint64_t key, std::uint32_t value, bool& fresh) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    Slot* slot = find(key);
    fresh = !slot->used;
    if (fresh) {
      *slot = Slot{key, value, true};
      ++size_;
    }
    return slot->value;
  }
  void clear() {
    slots_.clear();
    size_ = 0;
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t value = 0;
    bool used = false;
  };
  Slot* find(std::uint64_t key) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = (key * 0x9E3779B97F4A7C15ull) >> 20 & mask;; i = (i + 1) & mask)
      if (!slots_[i].used || slots_[i].key == key) return &slots_[i];
  }
  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot());
    for (const Slot& s : old)
      if (s.used) *find(s.key) = s;
  }
  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

class StyleEngine {
 public:
  explicit StyleEngine(CssDocumentStyles& styles);
  ~StyleEngine();
  StyleEngine(const StyleEngine&) = delete;
  StyleEngine& operator=(const StyleEngine&) = delete;

  // Drops what the model's edits and the document's viewport since the
  // last call can have changed.
  void refresh();

  const std::vector<RuleEntry>& rules();
  // The rules an element matches under a medium (the user-agent sheet's
  // included), highest precedence first: a run of `count` entries.
  const MatchedRule* matched(const html::HtmlNode* element, const std::u16string& medium,
                             std::uint32_t& count);
  const ElementCascade& cascade(const html::HtmlNode* element, const std::u16string& medium);
  const ComputedStyle& computed(const html::HtmlNode* element, const std::u16string& medium);
  const CompiledRule* compiled(RuleEntry& entry);
  const CompiledRule* compiled_inline(CssInlineStyle* style);
  // The declarations an element's presentational attributes make (null when
  // it has none), shared by elements whose attributes make the same.
  const CompiledRule* attribute_style(const html::HtmlNode* element);

  // How often the rules were read and elements matched (for tests).
  std::uint64_t rule_reads() const { return rule_reads_; }
  std::uint64_t element_matches() const { return element_matches_; }

 private:
  struct Medium;
  struct Trial;
  struct Share {
    std::uint32_t key = 0;    // what selectors can read of the element alone
    std::uint32_t chain = 0;  // of it and its ancestors
    bool style_attribute = false;
  };
  Medium& medium(const std::u16string& name);
  void read_rules();
  void note_names(const RuleEntry& entry, const std::vector<QuickName>& names);
  const Share& share(const html::HtmlNode* element);
  // How an attribute counts in what sharing compares: 0 not at all, 1 by its
  // presence, 2 with its value.
  int counts(const html::HtmlAttribute& attribute, bool quirks) const;
  std::uint64_t signature_hash(const html::HtmlNode* element, bool& style_attribute) const;
  bool same_signature(const html::HtmlNode* a, const html::HtmlNode* b) const;
  void gather(Medium& m, const html::HtmlNode* element, std::uint32_t key);
  void match_chain(Medium& m, const html::HtmlNode* element, std::uint32_t key, std::uint32_t chain);
  void try_rule(const Trial& trial, const html::HtmlNode* element, const ElementData& data);
  // Whether a scoped rule's selector matches with some scoping root of the
  // element as :scope.
  bool matches_in_scope(const ScopeCondition& scope, const SelectorList& list, std::size_t selector,
                        const html::HtmlNode* element, std::uint32_t& proximity);
  // Calls at with each scoping root of the element, nearest first, until at
  // gives true; returns whether it did.
  bool each_scope_root(const ScopeCondition& scope, const html::HtmlNode* element,
                       const std::function<bool(const html::HtmlNode*)>& at);
  // Whether a container query holds for the element.
  enum class Decision { no, yes, layout };
  Decision decide(const ContainerCondition& condition, const html::HtmlNode* element);
  // The width of an element's content box as the engines lay it out, where
  // its computed style and its ancestors' fix it; NaN otherwise.
  double content_width(const html::HtmlNode* element, int depth = 0);
  std::uint64_t rank_of(std::uint32_t entry, Specificity specificity) const;
  bool may_have_inline_style(const html::HtmlNode* element);
  std::shared_ptr<CompiledRule> compile(CssRule* rule, const std::shared_ptr<const std::u16string>& base);
  // The specified value a declaration waiting for var() substitution gives
  // its longhand on an element with these custom properties.
  const SpecifiedValue* substituted(Medium& m, const SpecifiedValue& pending,
                                    const CustomProperties* customs);

  CssDocumentStyles& styles_;
  std::uint64_t structure_key_ = ~0ull;
  std::uint64_t value_key_ = ~0ull;
  std::uint64_t inline_key_ = ~0ull;
  bool rules_ready_ = false;
  bool quirks_ = false;
  // The viewport the media indexes and computed styles were made for.
  CssViewport viewport_;
  std::vector<RuleEntry> rules_;
  // What the entries point to: the sheets, their media lists, base addresses.
  CssStyleSheetList sheets_held_;
  std::vector<std::shared_ptr<const void>> held_;
  std::deque<std::shared_ptr<const std::u16string>> bases_;
  // The keys of every entry's complex selectors, entry by entry.
  std::vector<QuickKey> keys_;
  std::vector<std::uint32_t> key_begin_;  // by entry, and one past the last
  // What sharing compares of an element: the attributes the selectors test
  // (lower case; whether their values count) and the ids they name.
  std::vector<std::pair<std::u16string, bool>> share_attributes_;
  std::unordered_set<std::u16string_view> share_ids_;
  std::deque<std::u16string> share_id_texts_;
  NodeTable<Share> shares_;

  std::vector<const html::HtmlNode*> representatives_;  // by key, from 1: its first element
  std::vector<std::uint32_t> signature_next_;  // by key: the next key whose signature has the same hash
  U64Map signature_index_;                     // hash -> first key
  U64Map chain_index_;                         // (parent chain, key) -> chain
  std::uint32_t chain_count_ = 0;
  std::vector<std::pair<const html::HtmlNode*, Share*>> share_chain_;
  std::unordered_map<std::u16string, std::unique_ptr<Medium>> media_;
  Medium* last_medium_ = nullptr;
  // Inline styles' declarations by the style's serial: an address can come
  // back for another style.
  std::unordered_map<std::uint64_t, std::shared_ptr<CompiledRule>> inline_compiled_;
  // Attribute styles by their declarations' text, and each element's (the
  // trees never change: kept across refreshes).
  std::unordered_map<std::u16string, std::unique_ptr<CompiledRule>> attribute_styles_;
  NodeTable<const CompiledRule*> element_attribute_styles_;
  std::vector<AttributeDeclaration> attribute_scratch_;
  std::u16string attribute_key_;
  std::shared_ptr<const std::u16string> document_base_;
  // Compiled rules replaced since the last refresh: cascades may still
  // point into them.
  std::vector<std::shared_ptr<CompiledRule>> retired_;
  ElementCache element_cache_;
  // Scratch of the matching and the cascade, by rule and by property.
  std::vector<Specificity> best_;
  std::vector<std::uint32_t> best_mark_;
  std::vector<std::uint8_t> layout_;
  std::vector<std::uint32_t> proximity_;  // by rule, while matching: its scoping root's distance  // by rule,
                                          // while matching: its container query is undecided
  bool has_container_rules_ = false;
  const std::u16string* matching_medium_ = nullptr;  // the medium matched() works for
  std::uint32_t mark_ = 0;
  std::vector<ElementCascade::Winner> scratch_winners_;
  std::vector<int> touched_;
  std::vector<std::uint32_t> hits_;
  std::vector<MatchedRule> found_;
  std::vector<const SpecifiedValue*> declared_, reverted_;
  std::vector<ElementCascade::CustomWinner> scratch_customs_;
  std::unordered_map<std::u16string_view, std::uint32_t> scratch_custom_index_;
  std::vector<const CustomDeclared*> custom_scratch_;
  std::uint64_t rule_reads_ = 0;
  std::uint64_t element_matches_ = 0;
};

// An element's text for the "Inherited from %s" heading: div#main.note.
std::u16string element_text(const html::HtmlNode* element);

}  // namespace detail
}  // namespace css
