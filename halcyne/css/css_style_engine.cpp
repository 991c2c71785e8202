#include "halcyne/css/css_style_engine.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_set>

#include "halcyne/css/css_at_rule.h"
#include "halcyne/css/css_document_styles.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_user_agent_sheet.h"
#include "halcyne/css/uri_absolute.h"

namespace css {
namespace detail {

namespace {

std::u16string to_u16(const tools::module_wstring& text) {
  return std::u16string(text.data(), text.size());
}

bool is_element(const html::HtmlNode* node) {
  return node && node->kind() == html::node_kind::element;
}

// The text of a grouping rule's prelude after its at-keyword.
std::u16string condition_text(const CssGroupingRule& group) {
  const std::u16string& prelude = group.prelude();
  std::size_t i = 0;
  if (i < prelude.size() && prelude[i] == u'@') ++i;
  while (i < prelude.size() && (is_css_name(prelude[i]) || prelude[i] == u'\\')) ++i;
  return trim_css(prelude.substr(i));
}

struct LayerNode {
  std::vector<std::pair<std::u16string, LayerNode*>> named;
  std::vector<std::unique_ptr<LayerNode>> children;  // in the order they were first named
  std::uint32_t rank = 0;

  LayerNode* child(const std::u16string& name) {
    if (!name.empty())
      for (const auto& n : named)
        if (n.first == name) return n.second;
    children.push_back(std::make_unique<LayerNode>());
    LayerNode* made = children.back().get();
    if (!name.empty()) named.emplace_back(name, made);
    return made;
  }
  // "a.b.c" below this layer; an empty name is a new anonymous layer.
  LayerNode* path(const std::u16string& dotted) {
    std::u16string name = trim_css(dotted);
    if (name.empty()) return child(u"");
    LayerNode* at = this;
    std::size_t start = 0;
    for (;;) {
      std::size_t dot = name.find(u'.', start);
      at = at->child(
          trim_css(name.substr(start, dot == std::u16string::npos ? std::u16string::npos : dot - start)));
      if (dot == std::u16string::npos) break;
      start = dot + 1;
    }
    return at;
  }
  void assign(std::uint32_t& next) {
    for (const auto& c : children) c->assign(next);
    rank = next++;
  }
};

// Reads the rules of the sheets in cascade order.
class RuleReader {
 public:
  RuleReader(std::vector<RuleEntry>& out, const CssStyleSheetList& sheets) : out_(out), sheets_(sheets) {}

  void read_sheet(const std::shared_ptr<CssStyleSheet>& sheet,
                  std::vector<std::shared_ptr<const MediaQueryList>> media, LayerNode* layer) {
    if (!sheet || !sheet->takes_part() || !sheet->is_readable()) return;
    if (!visiting_.insert(sheet.get()).second) return;
    const std::u16string base = to_u16(sheet->address().stylesheet_uri());
    std::vector<const CssStyleSheet*> imported_used;
    for (const CssEntityPtr& child : sheet->children()) {
      if (child->type() != CssEntityType::leaf_at_rule) continue;
      const CssAtRule& at = static_cast<const CssAtRule&>(*child);
      if (at.name() == u"layer") {
        // @layer a, b; names layers in order.
        std::u16string names = trim_css(at.text().substr(6));
        if (!names.empty() && names.back() == u';') names.pop_back();
        std::size_t start = 0;
        for (;;) {
          std::size_t comma = names.find(u',', start);
          std::u16string one = trim_css(
              names.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start));
          if (!one.empty()) layer->path(one);
          if (comma == std::u16string::npos) break;
          start = comma + 1;
        }
        continue;
      }
      if (at.name() != u"import" || !child->is_effective()) continue;
      std::u16string href = at.import_href();
      if (href.empty()) continue;
      std::u16string absolute = halcyne::resolve_uri(base, href);
      std::shared_ptr<CssStyleSheet> imported;
      for (const auto& candidate : sheets_) {
        if (candidate->importer() != sheet) continue;
        if (to_u16(candidate->address().stylesheet_uri()) != absolute) continue;
        if (std::find(imported_used.begin(), imported_used.end(), candidate.get()) != imported_used.end())
          continue;
        imported = candidate;
        break;
      }
      if (!imported) continue;
      imported_used.push_back(imported.get());
      CssAtRule::ImportConditions conditions = at.import_conditions();
      if (conditions.has_supports && !supports_condition(conditions.supports)) continue;
      auto nested_media = media;
      if (!conditions.media.empty())
        nested_media.push_back(std::make_shared<MediaQueryList>(MediaQueryList::parse(conditions.media)));
      LayerNode* nested_layer = conditions.has_layer ? layer->path(conditions.layer) : layer;
      read_imported(imported, nested_media, nested_layer);
    }
    read_container(*sheet, sheet, std::make_shared<const MediaLists>(media), layer,
                   std::make_shared<const std::u16string>(base));
    visiting_.erase(sheet.get());
  }

  void read_imported(const std::shared_ptr<CssStyleSheet>& sheet,
                     std::vector<std::shared_ptr<const MediaQueryList>> media, LayerNode* layer) {
    read_sheet(sheet, std::move(media), layer);
  }

  using MediaLists = std::vector<std::shared_ptr<const MediaQueryList>>;

  void read_container(detail::CssEntityContainer& container, const std::shared_ptr<CssStyleSheet>& sheet,
                      const std::shared_ptr<const MediaLists>& media, LayerNode* layer,
                      const std::shared_ptr<const std::u16string>& base) {
    for (const CssEntityPtr& child : container.children()) {
      switch (child->type()) {
        case CssEntityType::rule: {
          CssRule* rule = child->as_rule();
          const std::u16string& selector = rule->selector().raw();
          if (!selector.empty() && selector[0] == u'@') break;  // @font-face, @page, ...
          RuleEntry entry;
          entry.rule = rule;
          entry.sheet = sheet;
          entry.selectors = std::make_shared<SelectorList>(SelectorList::parse(selector));
          entry.media = media;
          entry.order = order_++;
          entry.base = base;
          layers_.push_back(layer);
          out_.push_back(std::move(entry));
          break;
        }
        case CssEntityType::grouping_rule: {
          auto& group = static_cast<CssGroupingRule&>(*child);
          const std::u16string& name = group.name();
          std::u16string condition = condition_text(group);
          if (name == u"media") {
            auto nested = std::make_shared<MediaLists>(*media);
            nested->push_back(std::make_shared<MediaQueryList>(MediaQueryList::parse(condition)));
            read_container(group, sheet, nested, layer, base);
          } else if (name == u"supports") {
            if (supports_condition(condition)) read_container(group, sheet, media, layer, base);
          } else if (name == u"layer") {
            read_container(group, sheet, media, layer->path(condition), base);
          }
          // @container, @scope, @starting-style, @document: never apply here.
          break;
        }
        default:
          break;
      }
    }
  }

  // Gives every rule read so far its layer's rank.
  void finish(LayerNode& root) {
    std::uint32_t next = 0;
    root.assign(next);
    for (std::size_t i = 0; i < out_.size(); ++i) out_[i].layer = layers_[i]->rank;
  }

 private:
  std::vector<RuleEntry>& out_;
  const CssStyleSheetList& sheets_;
  std::vector<LayerNode*> layers_;
  std::unordered_set<const CssStyleSheet*> visiting_;
  std::uint32_t order_ = 0;
};

const std::vector<RuleEntry>& user_agent_rules() {
  static const std::vector<RuleEntry> rules = [] {
    std::vector<RuleEntry> out;
    const auto& sheet = user_agent_sheet();
    std::uint32_t order = 0;
    for (const CssEntityPtr& child : sheet->children()) {
      CssRule* rule = child->as_rule();
      if (!rule) continue;
      RuleEntry entry;
      entry.rule = rule;
      entry.selectors = std::make_shared<SelectorList>(SelectorList::parse(rule->selector().raw()));
      entry.order = order++;
      entry.user_agent = true;
      out.push_back(std::move(entry));
    }
    return out;
  }();
  return rules;
}

// Text fields and drop-down lists that the page leaves unstyled are drawn by
// the engine's theme, which rounds their corners; a page that gives them a
// border or background of its own turns the theme off for them.
bool themed_control(const html::HtmlNode* e) {
  if (e->element_namespace() != html::element_namespace::html) return false;
  if (e->name() == u"select" || e->name() == u"textarea") return true;
  if (e->name() != u"input") return false;
  const tools::module_wstring* type = e->attribute(u"type");
  std::u16string t = type ? ascii_lower(trim_css(to_u16(*type))) : u"text";
  static const char16_t* const kFields[] = {u"text",           u"search", u"tel",   u"url",  u"email",
                                            u"password",       u"date",   u"month", u"week", u"time",
                                            u"datetime-local", u"number", u""};
  for (const char16_t* f : kFields)
    if (t == f) return true;
  // An unknown type is a text field.
  static const char16_t* const kOthers[] = {u"hidden", u"color", u"checkbox", u"radio",  u"file",
                                            u"submit", u"image", u"reset",    u"button", u"range"};
  for (const char16_t* o : kOthers)
    if (t == o) return false;
  return true;
}

// Check boxes and radio buttons are drawn by the theme whatever the page
// says of their borders and paddings.
bool check_control(const html::HtmlNode* e) {
  if (e->element_namespace() != html::element_namespace::html || e->name() != u"input") return false;
  const tools::module_wstring* type = e->attribute(u"type");
  std::u16string t = type ? ascii_lower(trim_css(to_u16(*type))) : u"";
  return t == u"checkbox" || t == u"radio";
}

const std::vector<std::shared_ptr<const SpecifiedValue>>& theme_check_resets() {
  static const std::vector<std::shared_ptr<const SpecifiedValue>> list = [] {
    std::vector<std::shared_ptr<const SpecifiedValue>> out;
    for (const char16_t* side : {u"top", u"right", u"bottom", u"left"}) {
      for (const char16_t* part : {u"-width", u"-style", u"-color"}) {
        const PropertyInfo& info = *find_property(std::u16string(u"border-") + side + part);
        out.push_back(make_specified(info.index, u"initial", ValueList()));
      }
      const PropertyInfo& padding = *find_property(std::u16string(u"padding-") + side);
      out.push_back(make_specified(padding.index, u"initial", ValueList()));
    }
    return out;
  }();
  return list;
}

const std::vector<int>& theme_styled_properties() {
  static const std::vector<int> list = [] {
    std::vector<int> out;
    for (const char16_t* side : {u"top", u"right", u"bottom", u"left"})
      for (const char16_t* part : {u"-width", u"-style", u"-color"})
        out.push_back(find_property(std::u16string(u"border-") + side + part)->index);
    out.push_back(find_property(u"background-color")->index);
    out.push_back(find_property(u"background-image")->index);
    return out;
  }();
  return list;
}

const std::vector<std::shared_ptr<const SpecifiedValue>>& theme_radii() {
  static const std::vector<std::shared_ptr<const SpecifiedValue>> list = [] {
    std::vector<std::shared_ptr<const SpecifiedValue>> out;
    for (const char16_t* corner : {u"top-left", u"top-right", u"bottom-right", u"bottom-left"}) {
      const PropertyInfo& info = *find_property(std::u16string(u"border-") + corner + u"-radius");
      ValueList value = parse_value(u"5px");
      GrammarMatch match;
      info.grammar->match(value, match);
      out.push_back(make_specified(info.index, u"", std::move(value)));
    }
    return out;
  }();
  return list;
}

}  // namespace

bool ElementCascade::won(const CompiledDeclaration* declaration) const {
  for (std::uint32_t i = 0; i < winner_count; ++i)
    if (winners[i].declaration == declaration) return true;
  return false;
}

const ElementCascade::Winner* ElementCascade::winner(int property) const {
  for (std::uint32_t i = 0; i < winner_count; ++i)
    if (winners[i].property == property) return &winners[i];
  return nullptr;
}

struct StyleEngine::Medium {
  std::u16string name;
  bool indexed = false;
  // Rule lookup by what the rightmost compound requires; keys view into the
  // selectors' own texts.
  struct Candidate {
    std::uint32_t entry;
    std::uint32_t selector;
    Specificity specificity;
    const NameFilter* exact;
    const NameFilter* folded;
  };
  std::unordered_map<std::u16string_view, std::vector<Candidate>> by_id, by_class, by_tag;
  std::vector<Candidate> universal;
  struct Matched {
    const MatchedRule* rules = nullptr;
    std::uint32_t count = 0;
  };
  NodeTable<Matched> matched;
  NodeTable<ElementCascade> cascades;
  NodeTable<ComputedStyle*> computed;
  SpanArena<MatchedRule> matched_store;
  SpanArena<const CompiledRule*> compiled_store;
  SpanArena<ElementCascade::Winner> winner_store;
  SpanArena<ComputedStyle> styles;
  ComputeCache strings;

  void drop_cascades() {
    cascades.clear();
    computed.clear();
    compiled_store.clear();
    winner_store.clear();
    styles.clear();
    strings.clear();
  }
  // Forgets the rules' index and everything matched, keeping the memory.
  void drop_rules() {
    drop_cascades();
    indexed = false;
    by_id.clear();
    by_class.clear();
    by_tag.clear();
    universal.clear();
    matched.clear();
    matched_store.clear();
  }
};

StyleEngine::StyleEngine(CssDocumentStyles& styles) : styles_(styles) {}
StyleEngine::~StyleEngine() = default;

void StyleEngine::refresh() {
  std::uint64_t structure = 0, value = 0;
  CssStyleSheetList sheets = styles_.get_style_sheets();
  for (const auto& sheet : sheets) {
    structure += sheet->structure_version() + 1;
    value += sheet->value_version();
  }
  std::uint64_t inline_key = styles_.inline_styles_version();
  value += styles_.inline_styles_edits() + inline_key;
  retired_.clear();
  if (structure != structure_key_) {
    structure_key_ = structure;
    rules_ready_ = false;
    rules_.clear();
    for (auto& m : media_) m.second->drop_rules();
    last_medium_ = nullptr;
    inline_compiled_.clear();
    element_cache_.clear();
  }
  if (inline_key != inline_key_) {
    // Inline styles came or went: their compiled forms may name freed ones.
    inline_key_ = inline_key;
    for (auto& entry : inline_compiled_) retired_.push_back(std::move(entry.second));
    inline_compiled_.clear();
  }
  if (value != value_key_) {
    value_key_ = value;
    for (auto& m : media_) m.second->drop_cascades();
  }
}

void StyleEngine::read_rules() {
  if (rules_ready_) return;
  ++rule_reads_;
  rules_ = user_agent_rules();
  std::vector<RuleEntry> author;
  CssStyleSheetList sheets = styles_.get_style_sheets();
  RuleReader reader(author, sheets);
  LayerNode root;
  for (const auto& sheet : sheets) {
    if (sheet->importer()) continue;
    std::vector<std::shared_ptr<const MediaQueryList>> media;
    if (!trim_css(to_u16(sheet->media_text())).empty())
      media.push_back(std::make_shared<MediaQueryList>(MediaQueryList::parse(to_u16(sheet->media_text()))));
    reader.read_sheet(sheet, media, &root);
  }
  reader.finish(root);
  for (RuleEntry& e : author) rules_.push_back(std::move(e));
  const html::HtmlNode* universal = styles_.trees().root();
  quirks_ = universal && universal->document_mode() == html::DocumentMode::quirks;
  best_.assign(rules_.size(), Specificity());
  best_mark_.assign(rules_.size(), 0);
  mark_ = 0;
  rules_ready_ = true;
}

const std::vector<RuleEntry>& StyleEngine::rules() {
  read_rules();
  return rules_;
}

StyleEngine::Medium& StyleEngine::medium(const std::u16string& name) {
  read_rules();
  if (last_medium_ && last_medium_->name.size() == name.size() && last_medium_->name == name)
    return *last_medium_;
  std::u16string key = ascii_lower(trim_css(name));
  auto it = media_.find(key);
  if (it == media_.end()) {
    auto m = std::make_unique<Medium>();
    m->name = key;
    it = media_.emplace(key, std::move(m)).first;
  }
  Medium& m = *it->second;
  if (!m.indexed) {
    for (std::uint32_t i = 0; i < rules_.size(); ++i) {
      const RuleEntry& e = rules_[i];
      bool applies = true;
      if (e.media)
        for (const auto& list : *e.media) applies = applies && list->matches(key);
      if (!applies || !e.selectors->valid()) continue;
      for (std::uint32_t s = 0; s < e.selectors->size(); ++s) {
        if (e.selectors->never_matches(s)) continue;
        const SelectorList::Key& k = e.selectors->key(s);
        std::u16string_view value = k.value;
        Medium::Candidate c{i, s, e.selectors->specificity(s), &e.selectors->ancestor_names(s, false),
                            &e.selectors->ancestor_names(s, true)};
        switch (k.kind) {
          case SelectorList::Key::id:
            m.by_id[quirks_ ? std::u16string_view() : value].push_back(c);
            break;
          case SelectorList::Key::class_name:
            m.by_class[quirks_ ? std::u16string_view() : value].push_back(c);
            break;
          case SelectorList::Key::tag:
            m.by_tag[value].push_back(c);
            break;
          case SelectorList::Key::none:
            m.universal.push_back(c);
            break;
        }
      }
    }
    if (quirks_) {
      // In quirks mode ids and classes ignore letter case: one bucket each of
      // every such rule, checked in full.
      for (auto& b : m.by_id[std::u16string_view()]) m.universal.push_back(b);
      for (auto& b : m.by_class[std::u16string_view()]) m.universal.push_back(b);
      m.by_id.clear();
      m.by_class.clear();
    }
    m.indexed = true;
  }
  m.name = name;
  last_medium_ = &m;
  return m;
}

const MatchedRule* StyleEngine::matched(const html::HtmlNode* element, const std::u16string& name,
                                        std::uint32_t& count) {
  Medium& m = medium(name);
  if (Medium::Matched* found = m.matched.find(element)) {
    count = found->count;
    return found->rules;
  }
  ++element_matches_;
  std::vector<MatchedRule>& result = found_;
  result.clear();
  if (is_element(element)) {
    if (++mark_ == 0) {
      std::fill(best_mark_.begin(), best_mark_.end(), 0);
      mark_ = 1;
    }
    std::vector<std::uint32_t>& hits = hits_;
    hits.clear();
    const ElementData& data = element_cache_.data(element);
    auto try_candidates = [&](const std::vector<Medium::Candidate>& list) {
      for (const Medium::Candidate& c : list) {
        bool seen = best_mark_[c.entry] == mark_;
        if (seen && !(best_[c.entry] < c.specificity)) continue;
        if (!data.ancestors.may_contain(data.quirks ? *c.folded : *c.exact)) continue;
        if (!rules_[c.entry].selectors->matches(c.selector, element, element_cache_)) continue;
        if (!seen) hits.push_back(c.entry);
        best_mark_[c.entry] = mark_;
        best_[c.entry] = c.specificity;
      }
    };
    if (data.has_id && !m.by_id.empty()) {
      auto it = m.by_id.find(data.id);
      if (it != m.by_id.end()) try_candidates(it->second);
    }
    if (!m.by_class.empty())
      for (std::uint32_t k = data.class_begin; k < data.class_begin + data.class_count; ++k) {
        auto it = m.by_class.find(element_cache_.class_at(k));
        if (it != m.by_class.end()) try_candidates(it->second);
      }
    const tools::module_wstring& tag = element->name();
    std::u16string lower;
    std::u16string_view tag_view(tag.data(), tag.size());
    if (!data.html) {
      lower = ascii_lower(to_u16(tag));
      tag_view = lower;
    }
    auto t = m.by_tag.find(tag_view);
    if (t != m.by_tag.end()) try_candidates(t->second);
    try_candidates(m.universal);
    result.reserve(hits.size());
    for (std::uint32_t entry : hits) {
      const RuleEntry& e = rules_[entry];
      // user agent (1 bit, inverted), layer (11), specificity (30), order (22).
      std::uint64_t rank = (std::uint64_t(e.user_agent ? 0 : 1) << 63) |
                           (std::uint64_t(std::min<std::uint32_t>(e.layer, 2047)) << 52) |
                           (std::uint64_t(best_[entry].value & 0x3FFFFFFF) << 22) |
                           std::min<std::uint32_t>(e.order, (1u << 22) - 1);
      result.push_back(MatchedRule{entry, best_[entry], rank});
    }
    std::sort(result.begin(), result.end(),
              [](const MatchedRule& a, const MatchedRule& b) { return a.rank > b.rank; });
  }
  MatchedRule* stored = m.matched_store.allocate(result.size());
  std::copy(result.begin(), result.end(), stored);
  Medium::Matched& slot = m.matched.put(element);
  slot.rules = stored;
  slot.count = static_cast<std::uint32_t>(result.size());
  count = slot.count;
  return stored;
}

std::shared_ptr<CompiledRule> StyleEngine::compile(CssRule* rule,
                                                   const std::shared_ptr<const std::u16string>& base) {
  auto out = std::make_shared<CompiledRule>();
  out->value_version = rule->value_version();
  for (const CssEntityPtr& child : rule->children()) {
    CssProperty* property = child->as_property();
    if (!property) continue;
    CompiledDeclaration d;
    d.entity = property;
    std::u16string name = ascii_lower(trim_css(property->raw_name()));
    std::u16string value = property->raw_value();
    d.important = strip_important(value);
    if (name.compare(0, 2, u"--") != 0) d.info = find_property(name);
    if (d.info) {
      ExpandedDeclaration expanded = expand_declaration(*d.info, value);
      d.valid = expanded.valid;
      for (LonghandValue& l : expanded.longhands) {
        const PropertyInfo& info = property_table()[l.property];
        d.inherited = d.inherited || info.inherited;
        d.longhands.push_back(make_specified(l.property, expanded.wide, std::move(l.value), base));
      }
    }
    out->declarations.push_back(std::move(d));
  }
  return out;
}

const CompiledRule* StyleEngine::compiled(RuleEntry& entry) {
  if (entry.compiled && entry.compiled->value_version == entry.rule->value_version())
    return entry.compiled.get();
  if (entry.compiled) retired_.push_back(std::move(entry.compiled));
  entry.compiled = compile(entry.rule, entry.base);
  return entry.compiled.get();
}

const CompiledRule* StyleEngine::compiled_inline(CssInlineStyle* style) {
  std::shared_ptr<CompiledRule>& slot = inline_compiled_[style->serial()];
  if (slot && slot->value_version == style->value_version()) return slot.get();
  if (slot) retired_.push_back(std::move(slot));
  if (!document_base_)
    document_base_ = std::make_shared<const std::u16string>(to_u16(styles_.document_uri()));
  slot = compile(style, document_base_);
  return slot.get();
}

const ElementCascade& StyleEngine::cascade(const html::HtmlNode* element, const std::u16string& name) {
  Medium& m = medium(name);
  if (ElementCascade* found = m.cascades.find(element)) return *found;
  std::uint32_t all_count = 0;
  const MatchedRule* all = matched(element, name, all_count);
  ElementCascade out;
  // Author rules come first in the matched run, the user agent's after them.
  std::uint32_t author_count = 0;
  while (author_count < all_count && !rules_[all[author_count].entry].user_agent) ++author_count;
  out.author = all;
  out.author_count = author_count;
  const CompiledRule** compiled_run = m.compiled_store.allocate(all_count);
  for (std::uint32_t i = 0; i < all_count; ++i) compiled_run[i] = compiled(rules_[all[i].entry]);
  out.author_compiled = compiled_run;
  if (is_element(element)) {
    out.inline_style = styles_.get_inline_style(element, false);
    if (out.inline_style) out.inline_compiled = compiled_inline(out.inline_style);
  }
  // Winners by property, applied in ascending precedence (later overwrite).
  const std::size_t n = property_table().size();
  if (scratch_winners_.size() != n) scratch_winners_.assign(n, ElementCascade::Winner());
  std::vector<int>& touched = touched_;
  touched.clear();
  auto put = [&](int property, const SpecifiedValue* value, const CompiledDeclaration* declaration) {
    ElementCascade::Winner& w = scratch_winners_[property];
    if (!w.value) touched.push_back(property);
    w = ElementCascade::Winner{property, value, declaration};
  };
  auto apply = [&](const CompiledRule& rule, bool important, bool user_agent) {
    for (const CompiledDeclaration& d : rule.declarations) {
      if (!d.valid || d.important != important) continue;
      if (!user_agent && !d.entity->is_effective()) continue;
      for (const auto& l : d.longhands) put(l->property, l.get(), user_agent ? nullptr : &d);
    }
  };
  for (std::uint32_t i = all_count; i > author_count; --i) apply(*compiled_run[i - 1], false, true);
  out.ua_winner_count = static_cast<std::uint32_t>(touched.size());
  ElementCascade::Winner* ua = m.winner_store.allocate(touched.size());
  for (std::size_t i = 0; i < touched.size(); ++i) ua[i] = scratch_winners_[touched[i]];
  out.ua_winners = ua;
  for (std::uint32_t i = author_count; i > 0; --i) apply(*compiled_run[i - 1], false, false);
  if (out.inline_compiled) apply(*out.inline_compiled, false, false);
  // Important declarations: earlier layers win, within a layer the usual order.
  bool any_important = false;
  for (std::uint32_t i = 0; i < author_count && !any_important; ++i)
    for (const CompiledDeclaration& d : compiled_run[i]->declarations)
      any_important = any_important || d.important;
  if (any_important) {
    std::vector<std::uint32_t> order(author_count);
    for (std::uint32_t i = 0; i < author_count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      const RuleEntry& ea = rules_[all[a].entry];
      const RuleEntry& eb = rules_[all[b].entry];
      if (ea.layer != eb.layer) return ea.layer > eb.layer;
      if (!(all[a].specificity == all[b].specificity)) return all[a].specificity < all[b].specificity;
      return ea.order < eb.order;
    });
    for (std::uint32_t i : order) apply(*compiled_run[i], true, false);
  }
  if (out.inline_compiled) apply(*out.inline_compiled, true, false);
  for (std::uint32_t i = all_count; i > author_count; --i) apply(*compiled_run[i - 1], true, true);
  if (is_element(element) && check_control(element))
    for (const auto& reset : theme_check_resets()) put(reset->property, reset.get(), nullptr);
  if (is_element(element) && themed_control(element)) {
    bool styled = false;
    for (int p : theme_styled_properties())
      styled = styled || (scratch_winners_[p].value && scratch_winners_[p].declaration);
    if (!styled)
      for (const auto& radius : theme_radii())
        if (!scratch_winners_[radius->property].declaration) put(radius->property, radius.get(), nullptr);
  }
  ElementCascade::Winner* winners = m.winner_store.allocate(touched.size());
  for (std::size_t i = 0; i < touched.size(); ++i) {
    winners[i] = scratch_winners_[touched[i]];
    scratch_winners_[touched[i]] = ElementCascade::Winner();
  }
  out.winners = winners;
  out.winner_count = static_cast<std::uint32_t>(touched.size());
  ElementCascade& stored = m.cascades.put(element);
  stored = out;
  return stored;
}

const ComputedStyle& StyleEngine::computed(const html::HtmlNode* element, const std::u16string& name) {
  Medium& m = medium(name);
  if (ComputedStyle** found = m.computed.find(element)) return **found;
  // Ancestors first, from the root down.
  std::vector<const html::HtmlNode*> chain;
  for (const html::HtmlNode* e = element; is_element(e); e = e->parent()) {
    if (m.computed.find(e)) break;
    chain.push_back(e);
  }
  const std::size_t n = property_table().size();
  if (declared_.size() != n) {
    declared_.assign(n, nullptr);
    reverted_.assign(n, nullptr);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const html::HtmlNode* e = *it;
    const html::HtmlNode* parent = is_element(e->parent()) ? e->parent() : nullptr;
    const ComputedStyle* parent_style = parent ? *m.computed.find(parent) : nullptr;
    const ComputedStyle* root_style = parent_style ? parent_style->root : nullptr;
    const ElementCascade& c = cascade(e, name);
    for (std::uint32_t i = 0; i < c.winner_count; ++i) declared_[c.winners[i].property] = c.winners[i].value;
    for (std::uint32_t i = 0; i < c.ua_winner_count; ++i)
      reverted_[c.ua_winners[i].property] = c.ua_winners[i].value;
    ComputedStyle& style = *m.styles.allocate(1);
    style = ComputedStyle();
    compute_style(style, e, parent_style, root_style, c, declared_, reverted_, m.strings);
    for (std::uint32_t i = 0; i < c.winner_count; ++i) declared_[c.winners[i].property] = nullptr;
    for (std::uint32_t i = 0; i < c.ua_winner_count; ++i) reverted_[c.ua_winners[i].property] = nullptr;
    m.computed.put(e) = &style;
  }
  return **m.computed.find(element);
}

std::u16string element_text(const html::HtmlNode* element) {
  if (!element) return std::u16string();
  std::u16string out = to_u16(element->name());
  if (const tools::module_wstring* id = element->attribute(u"id")) {
    if (!id->empty()) out += u"#" + to_u16(*id);
  }
  if (const tools::module_wstring* classes = element->attribute(u"class")) {
    std::u16string current;
    for (char16_t c : *classes) {
      if (is_css_whitespace(c)) {
        if (!current.empty()) out += u"." + current;
        current.clear();
      } else {
        current.push_back(c);
      }
    }
    if (!current.empty()) out += u"." + current;
  }
  return out;
}

}  // namespace detail
}  // namespace css
