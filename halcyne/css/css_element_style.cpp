/*
 * Answers what styles one element for one medium, reading the document's style engine. A request
 * checks that the element still belongs to the document, takes the model lock, refreshes the
 * engine and runs a builder once. The builder walks from the element up to its root, turns each
 * cascade into a group of matched rules and gives each declaration a state, then copies the
 * computed values. Every step reads the same engine, so the lock and the refresh must come before
 * the builder and the lock must last until it is done.
 */
#include "halcyne/css/css_element_style.h"

#include <algorithm>
#include <unordered_set>

#include "halcyne/css/css_document_styles.h"
#include "halcyne/css/css_logical_properties.h"
#include "halcyne/css/css_style_engine.h"
#include "halcyne/css/css_text_units.h"

namespace css {

namespace {

// The Computed tab's group of the element's custom properties.
const std::u16string kCustomPropertiesTitle = u"Custom properties";

}  // namespace

// Makes the summary of one element from the document's cascade.
class CssStyleSummaryBuilder {
 public:
  // Copies the added list into a set, because each declaration of each matched rule is looked up
  // in it; a null list leaves the set empty.
  CssStyleSummaryBuilder(detail::StyleEngine& engine, const html::HtmlNode* element,
                         const std::u16string& medium, const std::vector<CssEntity*>* added)
      : engine_(engine), element_(element), medium_(medium) {
    if (added)
      for (CssEntity* entity : *added) added_.insert(entity);
  }

  std::shared_ptr<CssStyleSummary> build() {
    auto summary = std::make_shared<CssStyleSummary>();
    summary->element_ = element_;
    summary->tree_ = element_->meta_tree();
    summary->media_ = to_module(medium_);
    // The elements from the inspected one up to the root.
    std::vector<const html::HtmlNode*> chain;
    // The walk ends at the first node that is not an element. An index into the chain is a
    // distance: 0 is the inspected element, 1 its parent, and so on, and the other methods rely on
    // this meaning of level.
    for (const html::HtmlNode* e = element_; is_element(e); e = e->parent()) chain.push_back(e);
    for (std::size_t level = 0; level < chain.size(); ++level) {
      CssStyleSummary::Group group;
      group.element = chain[level];
      group.element_text = to_module(detail::element_text(chain[level]));
      const detail::ElementCascade& cascade = engine_.cascade(chain[level], medium_);
      // The inline style goes in ahead of the author rules because a group lists the highest
      // precedence first, and add_rule only appends.
      if (cascade.inline_style) {
        add_rule(group, chain, level, cascade, *cascade.inline_compiled, cascade.inline_style, nullptr);
      }
      const auto& rules = engine_.rules();
      // The engine's order of the author matches is kept as it is. author and author_compiled are
      // read with the same index i, while entry is an index into the engine's whole rule list.
      for (std::uint32_t i = 0; i < cascade.author_count; ++i) {
        const detail::RuleEntry& entry = rules[cascade.author[i].entry];
        add_rule(group, chain, level, cascade, *cascade.author_compiled[i], entry.rule,
                 entry.sheet ? std::static_pointer_cast<CssStyleSheet>(entry.sheet->shared_from_this())
                             : std::shared_ptr<CssStyleSheet>(),
                 cascade.author[i].depends_on_layout);
      }
      // Level 0 is stored even without rules, so the first group is the inspected element's own
      // whenever the chain is not empty. An ancestor whose rules were all turned away by add_rule
      // leaves no group.
      if (level == 0 || !group.rules.empty()) summary->groups_.push_back(std::move(group));
    }
    // Computed values of the inspected element.
    const detail::ComputedStyle& computed = engine_.computed(element_, medium_);
    const auto& table = detail::property_table();
    // The order of insertion matters here: computed_properties puts these entries in a multimap,
    // which keeps entries of equal title in the order they came.
    for (int index : detail::longhands_by_name()) {
      const detail::PropertyInfo& info = table[index];
      const std::u16string* value = computed.value(index);
      // A longhand without a computed value is still listed, with an empty value.
      summary->computed_.emplace_back(
          to_module(info.group),
          CssComputedProperty(to_module(info.name), value ? to_module(*value) : tools::module_wstring()));
    }
    // Custom properties after the longhands, as the object model enumerates
    // a computed style, in name order.
    if (computed.custom)
      for (const auto& custom : computed.custom->items())
        summary->computed_.emplace_back(to_module(kCustomPropertiesTitle),
                                        CssComputedProperty(to_module(custom.name), to_module(custom.value)));
    return summary;
  }

 private:
  // Whether an element nearer than the ancestor at `level` sets the
  // inherited longhand itself (a value that inherits does not count).
  bool nearer_sets(const std::vector<const html::HtmlNode*>& chain, std::size_t level, int property) {
    // The ancestor itself is left out: for level 2 only chain[0] and chain[1] are asked.
    for (std::size_t k = 0; k < level; ++k) {
      const detail::ElementCascade& c = engine_.cascade(chain[k], medium_);
      const detail::ElementCascade::Winner* w = c.winner(property);
      if (!w) continue;
      detail::Wide wide = w->value->wide_kind;
      // On an inherited property unset acts as inherit, so both let the ancestor's value through
      // and the search goes on. Any other winning value, initial included, cuts the ancestor off.
      if (wide == detail::Wide::inherit || wide == detail::Wide::unset) continue;
      return true;
    }
    return false;
  }

  // The same for a custom property (which every element inherits).
  bool nearer_sets_custom(const std::vector<const html::HtmlNode*>& chain, std::size_t level,
                          const std::u16string& name) {
    for (std::size_t k = 0; k < level; ++k) {
      const detail::ElementCascade& c = engine_.cascade(chain[k], medium_);
      const detail::ElementCascade::CustomWinner* w = c.custom_winner(name);
      if (!w) continue;
      detail::Wide wide = w->value->wide;
      if (wide == detail::Wide::inherit || wide == detail::Wide::unset) continue;
      return true;
    }
    return false;
  }

  // Whether a declaration gives the inspected element at least one of its
  // longhands: it won that longhand's cascade, and no declaration of the
  // same side, flow-relative or physical, was applied after it.
  bool holds(const detail::CompiledDeclaration& d, const detail::ElementCascade& cascade) {
    // A declaration that won no longhand is settled here, before computed style is asked for.
    if (!cascade.won(&d)) return false;
    const detail::ComputedStyle& style = engine_.computed(element_, medium_);
    const detail::PropertyInfo* writing_mode = detail::find_property(u"writing-mode");
    const std::u16string* mode = style.value(writing_mode->index);
    // A named local, so that the reference m below has something to bind to when there is no
    // computed writing mode.
    const std::u16string horizontal = u"horizontal-tb";
    const std::u16string& m = mode ? *mode : horizontal;
    // A rival counts only when it was applied later and comes from another declaration, so a
    // declaration that sets both sides does not defeat itself.
    const auto later_rival = [&](const detail::ElementCascade::Winner& w, int rival) {
      const detail::ElementCascade::Winner* r = cascade.winner(rival);
      return r && r->applied > w.applied && r->declaration != &d;
    };
    for (std::uint32_t i = 0; i < cascade.winner_count; ++i) {
      const detail::ElementCascade::Winner& w = cascade.winners[i];
      if (w.declaration != &d) continue;
      bool lost = false;
      // With horizontal-tb and left-to-right text, margin-inline-start and margin-left are the
      // same side. If the first was applied as number 3 and the second as number 5, then 5 > 3 and
      // the flow-relative one has lost.
      if (const detail::FlowRelativeLonghand* flow = detail::flow_relative(w.property)) {
        lost = later_rival(w, flow->physical[detail::physical_side(flow->side, m, style.rtl)]);
      } else {
        // The opposite direction has no direct lookup: each flow-relative longhand is mapped to
        // its physical side under the current mode, and those landing on this property are
        // compared.
        for (const detail::FlowRelativeLonghand& f : detail::flow_relative_longhands())
          if (f.physical[detail::physical_side(f.side, m, style.rtl)] == w.property &&
              later_rival(w, f.property))
            lost = true;
      }
      // One surviving longhand is enough, so a shorthand beaten on three sides out of four still
      // applies.
      if (!lost) return true;
    }
    return false;
  }

  // The order of the tests decides the state. Switched off comes first, as such a declaration
  // takes no part whatever else is true of it; custom properties come next, since they are judged
  // by name and not through the property table.
  int state_of(const detail::CompiledDeclaration& d, const std::vector<const html::HtmlNode*>& chain,
               std::size_t level, const detail::ElementCascade& cascade, bool added) {
    if (!d.entity->is_effective()) return property_switched_off;
    if (d.custom) {
      if (!cascade.won(&d)) return property_overridden;
      return level == 0 || !nearer_sets_custom(chain, level, d.custom->name) ? property_applies
                                                                             : property_overridden;
    }
    // In an ancestor's group: not inherited, or unknown (so not known to be).
    if (level > 0 && !added && (!d.info || !d.inherited)) return property_not_inherited;
    // In an ancestor's group an unknown property gets this far only when it is in the added list;
    // otherwise it has already been reported as not inherited.
    if (!d.info || !d.valid) return property_undecided;
    if (level == 0) return holds(d, cascade) ? property_applies : property_overridden;
    if (!d.inherited) return property_overridden;  // an added property that cannot reach the element
    // A longhand must win in the ancestor's own cascade and then reach the element. A parent's
    // winning color applies if the element says color: inherit, but is overridden if the element
    // says color: red.
    for (const auto& l : d.longhands) {
      if (!detail::property_table()[l->property].inherited) continue;
      const detail::ElementCascade::Winner* w = cascade.winner(l->property);
      if (!w || w->declaration != &d) continue;
      if (!nearer_sets(chain, level, l->property)) return property_applies;
    }
    return property_overridden;
  }

  // Appends one matched rule with the state of each declaration, or nothing when an ancestor's
  // rule has no bearing on the inspected element.
  void add_rule(CssStyleSummary::Group& group, const std::vector<const html::HtmlNode*>& chain,
                std::size_t level, const detail::ElementCascade& cascade,
                const detail::CompiledRule& compiled, CssRule* rule,
                const std::shared_ptr<CssStyleSheet>& sheet, bool depends_on_layout = false) {
    // A rule with declarations after its nested rules matches as two
    // parts or more: it is listed once, where its first part stands.
    for (const CssStyleSummary::MatchedRule& listed : group.rules)
      if (listed.rule.get() == rule) return;
    CssStyleSummary::MatchedRule matched;
    matched.depends_on_layout = depends_on_layout;
    matched.rule = std::static_pointer_cast<CssRule>(rule->shared_from_this());
    matched.sheet = sheet;
    matched.is_inline_style = rule->is_inline_style();
    // This is the rule's own switch. A switched-off block around the rule shows in the states of
    // its properties instead, through is_effective.
    matched.enabled = rule->is_enabled();
    matched.id = summary_id{group.element->identity(), rule->serial()};
    bool listed = level == 0;
    for (const detail::CompiledDeclaration& d : compiled.declarations) {
      bool added = added_.count(d.entity) != 0;
      CssStyleSummary::MatchedProperty p;
      p.state = state_of(d, chain, level, cascade, added);
      // Only the two states that presume the rule matches are withdrawn. Switched off and not
      // inherited hold whether or not the container query does.
      if (depends_on_layout && (p.state == property_applies || p.state == property_overridden))
        p.state = property_undecided;
      p.property = std::static_pointer_cast<CssProperty>(d.entity->shared_from_this());
      p.id = summary_id{group.element->identity(), d.entity->serial()};
      // Listing does not depend on the state: an inherited property that is overridden still
      // brings its rule in. Once listed, the rule keeps all its declarations, those in state 4
      // too.
      if (level > 0 && (added || d.custom || (d.info && d.inherited))) listed = true;
      matched.properties.push_back(std::move(p));
    }
    if (!listed) return;
    group.rules.push_back(std::move(matched));
  }

  detail::StyleEngine& engine_;
  const html::HtmlNode* element_;
  std::u16string medium_;
  // Used for comparing addresses only; the entities are not read through these pointers.
  std::unordered_set<const CssEntity*> added_;
};

// Compares entities by address, so an equal declaration elsewhere does not count; null is in no
// summary.
bool CssStyleSummary::contains(const CssProperty* property) const {
  if (!property) return false;
  for (const Group& g : groups_)
    for (const MatchedRule& r : g.rules)
      for (const MatchedProperty& p : r.properties)
        if (p.property.get() == property) return true;
  return false;
}

CssComputedProperties CssStyleSummary::computed_properties() const {
  CssComputedProperties out;
  for (const auto& entry : computed_) out.emplace(entry.first, entry.second);
  return out;
}

// A null element is accepted and gets an empty tree handle.
CssElementStyle::CssElementStyle(std::shared_ptr<CssDocumentStyles> styles, const html::HtmlNode* element,
                                 const tools::module_wstring& media)
    : styles_(std::move(styles)),
      element_(element),
      tree_(element ? element->meta_tree() : html::MetaTree()),
      media_(media) {}

std::shared_ptr<const CssStyleSummary> CssElementStyle::get_summary(
    const std::vector<CssEntity*>* added) const {
  // Checked on every call, because the document may have dropped the element since this object was
  // made.
  if (!styles_ || !styles_->owns_element(element_)) return nullptr;
  auto guard = styles_->lock_css_model();
  detail::StyleEngine& engine = styles_->style_engine();
  // Brings the engine up to date with the model before any cascade is read; the guard above is
  // held until the finished summary is returned.
  engine.refresh();
  std::u16string medium(media_.data(), media_.size());
  return CssStyleSummaryBuilder(engine, element_, medium, added).build();
}

}  // namespace css
