#include "halcyne/css/css_style_engine.h"

#include <algorithm>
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
    read_container(*sheet, sheet, media, layer, base);
    visiting_.erase(sheet.get());
  }

  void read_imported(const std::shared_ptr<CssStyleSheet>& sheet,
                     std::vector<std::shared_ptr<const MediaQueryList>> media, LayerNode* layer) {
    read_sheet(sheet, std::move(media), layer);
  }

  void read_container(detail::CssEntityContainer& container, const std::shared_ptr<CssStyleSheet>& sheet,
                      const std::vector<std::shared_ptr<const MediaQueryList>>& media, LayerNode* layer,
                      const std::u16string& base) {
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
            auto nested = media;
            nested.push_back(std::make_shared<MediaQueryList>(MediaQueryList::parse(condition)));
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
        out.push_back(make_specified(info.index, u"initial", ValueList(), u""));
      }
      const PropertyInfo& padding = *find_property(std::u16string(u"padding-") + side);
      out.push_back(make_specified(padding.index, u"initial", ValueList(), u""));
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
      out.push_back(make_specified(info.index, u"", std::move(value), u""));
    }
    return out;
  }();
  return list;
}

bool ascending(const RuleEntry& a, Specificity sa, const RuleEntry& b, Specificity sb) {
  if (a.layer != b.layer) return a.layer < b.layer;
  if (!(sa == sb)) return sa < sb;
  return a.order < b.order;
}

}  // namespace

bool ElementCascade::won(const CompiledDeclaration* declaration) const {
  for (const Winner& w : winners)
    if (w.declaration == declaration) return true;
  return false;
}

const ElementCascade::Winner* ElementCascade::winner(int property) const {
  for (const Winner& w : winners)
    if (w.property == property) return &w;
  return nullptr;
}

struct StyleEngine::Medium {
  std::u16string name;
  bool indexed = false;
  std::unordered_map<std::u16string, std::vector<std::pair<std::uint32_t, std::uint32_t>>> by_id, by_class,
      by_tag;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> universal;
  std::unordered_map<const html::HtmlNode*, std::vector<MatchedRule>> matched;
  std::unordered_map<const html::HtmlNode*, std::unique_ptr<ElementCascade>> cascades;
  std::unordered_map<const html::HtmlNode*, std::unique_ptr<ComputedStyle>> computed;
  StringPool pool;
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
  if (structure != structure_key_) {
    structure_key_ = structure;
    rules_ready_ = false;
    rules_.clear();
    media_.clear();
    compiled_.clear();
    element_cache_.clear();
  }
  if (inline_key != inline_key_) {
    // Inline styles came or went: their compiled forms may name freed ones.
    inline_key_ = inline_key;
    compiled_.clear();
  }
  if (value != value_key_) {
    value_key_ = value;
    for (auto& m : media_) {
      m.second->cascades.clear();
      m.second->computed.clear();
      m.second->pool.clear();
    }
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
  rules_ready_ = true;
}

const std::vector<RuleEntry>& StyleEngine::rules() {
  read_rules();
  return rules_;
}

StyleEngine::Medium& StyleEngine::medium(const std::u16string& name) {
  read_rules();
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
      for (const auto& list : e.media) applies = applies && list->matches(key);
      if (!applies || !e.selectors->valid()) continue;
      for (std::uint32_t s = 0; s < e.selectors->size(); ++s) {
        if (e.selectors->never_matches(s)) continue;
        SelectorList::Key k = e.selectors->key(s);
        std::u16string value = k.kind == SelectorList::Key::tag || quirks_ ? ascii_lower(k.value) : k.value;
        switch (k.kind) {
          case SelectorList::Key::id:
            m.by_id[value].emplace_back(i, s);
            break;
          case SelectorList::Key::class_name:
            m.by_class[value].emplace_back(i, s);
            break;
          case SelectorList::Key::tag:
            m.by_tag[value].emplace_back(i, s);
            break;
          case SelectorList::Key::none:
            m.universal.emplace_back(i, s);
            break;
        }
      }
    }
    m.indexed = true;
  }
  return m;
}

const std::vector<MatchedRule>& StyleEngine::matched(const html::HtmlNode* element,
                                                     const std::u16string& name) {
  Medium& m = medium(name);
  auto found = m.matched.find(element);
  if (found != m.matched.end()) return found->second;
  ++element_matches_;
  std::vector<MatchedRule> result;
  if (is_element(element)) {
    // Best specificity per rule among its matching selectors.
    std::unordered_map<std::uint32_t, Specificity> best;
    auto try_candidates = [&](const std::vector<std::pair<std::uint32_t, std::uint32_t>>& list) {
      for (const auto& c : list) {
        const RuleEntry& e = rules_[c.first];
        Specificity s = e.selectors->specificity(c.second);
        auto it = best.find(c.first);
        if (it != best.end() && !(it->second < s)) continue;
        if (!e.selectors->matches(c.second, element, element_cache_)) continue;
        best[c.first] = s;
      }
    };
    const ElementData& data = element_cache_.data(element);
    if (data.id) {
      std::u16string id(data.id->data(), data.id->size());
      auto it = m.by_id.find(quirks_ ? ascii_lower(id) : id);
      if (it != m.by_id.end()) try_candidates(it->second);
    }
    for (const std::u16string& c : data.classes) {
      auto it = m.by_class.find(quirks_ ? ascii_lower(c) : c);
      if (it != m.by_class.end()) try_candidates(it->second);
    }
    auto tag = m.by_tag.find(ascii_lower(to_u16(element->name())));
    if (tag != m.by_tag.end()) try_candidates(tag->second);
    try_candidates(m.universal);
    for (const auto& b : best) result.push_back(MatchedRule{b.first, b.second});
    std::sort(result.begin(), result.end(), [&](const MatchedRule& a, const MatchedRule& b) {
      const RuleEntry& ea = rules_[a.entry];
      const RuleEntry& eb = rules_[b.entry];
      if (ea.user_agent != eb.user_agent) return !ea.user_agent;
      return ascending(eb, b.specificity, ea, a.specificity);
    });
  }
  return m.matched.emplace(element, std::move(result)).first->second;
}

std::shared_ptr<const CompiledRule> StyleEngine::compiled(CssRule* rule, const std::u16string& base) {
  std::shared_ptr<CompiledRule>& slot = compiled_[rule->serial()];
  if (slot && slot->value_version == rule->value_version()) return slot;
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
  slot = out;
  return out;
}

const ElementCascade& StyleEngine::cascade(const html::HtmlNode* element, const std::u16string& name) {
  Medium& m = medium(name);
  auto found = m.cascades.find(element);
  if (found != m.cascades.end()) return *found->second;
  auto out = std::make_unique<ElementCascade>();
  const std::vector<MatchedRule>& all = matched(element, name);
  std::vector<MatchedRule> ua;
  for (const MatchedRule& r : all) {
    if (rules_[r.entry].user_agent) {
      ua.push_back(r);
    } else {
      out->author.push_back(r);
      out->author_compiled.push_back(compiled(rules_[r.entry].rule, rules_[r.entry].base));
    }
  }
  if (is_element(element)) {
    out->inline_style = styles_.get_inline_style(element, false);
    if (out->inline_style) out->inline_compiled = compiled(out->inline_style, to_u16(styles_.document_uri()));
  }
  // Winners by property, applied in ascending precedence (later overwrite).
  const std::size_t n = property_table().size();
  std::vector<ElementCascade::Winner> winner(n);
  auto apply = [&](const CompiledRule& rule, bool important, bool user_agent) {
    for (const CompiledDeclaration& d : rule.declarations) {
      if (!d.valid || d.important != important) continue;
      if (!user_agent && !d.entity->is_effective()) continue;
      for (const auto& l : d.longhands)
        winner[l->property] = ElementCascade::Winner{l->property, l.get(), user_agent ? nullptr : &d};
    }
  };
  std::vector<std::shared_ptr<const CompiledRule>>& ua_compiled = out->ua_compiled;
  for (auto it = ua.rbegin(); it != ua.rend(); ++it) {
    ua_compiled.push_back(compiled(rules_[it->entry].rule, std::u16string()));
    apply(*ua_compiled.back(), false, true);
  }
  for (const auto& w : winner)
    if (w.value) out->ua_winners.push_back(w);
  for (std::size_t i = out->author.size(); i > 0; --i) apply(*out->author_compiled[i - 1], false, false);
  if (out->inline_compiled) apply(*out->inline_compiled, false, false);
  // Important declarations: earlier layers win, within a layer the usual order.
  std::vector<std::size_t> important_order(out->author.size());
  for (std::size_t i = 0; i < important_order.size(); ++i) important_order[i] = i;
  std::stable_sort(important_order.begin(), important_order.end(), [&](std::size_t a, std::size_t b) {
    const RuleEntry& ea = rules_[out->author[a].entry];
    const RuleEntry& eb = rules_[out->author[b].entry];
    if (ea.layer != eb.layer) return ea.layer > eb.layer;
    if (!(out->author[a].specificity == out->author[b].specificity))
      return out->author[a].specificity < out->author[b].specificity;
    return ea.order < eb.order;
  });
  for (std::size_t i : important_order) apply(*out->author_compiled[i], true, false);
  if (out->inline_compiled) apply(*out->inline_compiled, true, false);
  for (const auto& c : ua_compiled) apply(*c, true, true);
  if (is_element(element) && check_control(element))
    for (const auto& reset : theme_check_resets())
      winner[reset->property] = ElementCascade::Winner{reset->property, reset.get(), nullptr};
  if (is_element(element) && themed_control(element)) {
    bool styled = false;
    for (int p : theme_styled_properties()) styled = styled || (winner[p].value && winner[p].declaration);
    if (!styled)
      for (const auto& radius : theme_radii())
        if (!winner[radius->property].declaration)
          winner[radius->property] = ElementCascade::Winner{radius->property, radius.get(), nullptr};
  }
  for (const auto& w : winner)
    if (w.value) out->winners.push_back(w);
  return *m.cascades.emplace(element, std::move(out)).first->second;
}

const ComputedStyle& StyleEngine::computed(const html::HtmlNode* element, const std::u16string& name) {
  Medium& m = medium(name);
  auto found = m.computed.find(element);
  if (found != m.computed.end()) return *found->second;
  // Ancestors first, from the root down.
  std::vector<const html::HtmlNode*> chain;
  for (const html::HtmlNode* e = element; is_element(e); e = e->parent()) {
    if (m.computed.count(e)) break;
    chain.push_back(e);
  }
  const std::size_t n = property_table().size();
  std::vector<const SpecifiedValue*> declared(n), reverted(n);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const html::HtmlNode* e = *it;
    const html::HtmlNode* parent = is_element(e->parent()) ? e->parent() : nullptr;
    const ComputedStyle* parent_style = parent ? m.computed.at(parent).get() : nullptr;
    const ComputedStyle* root_style = nullptr;
    if (parent) {
      const html::HtmlNode* root = parent;
      while (is_element(root->parent())) root = root->parent();
      root_style = m.computed.at(root).get();
    }
    const ElementCascade& c = cascade(e, name);
    std::fill(declared.begin(), declared.end(), nullptr);
    std::fill(reverted.begin(), reverted.end(), nullptr);
    for (const auto& w : c.winners) declared[w.property] = w.value;
    for (const auto& w : c.ua_winners) reverted[w.property] = w.value;
    auto style = std::make_unique<ComputedStyle>();
    compute_style(*style, e, parent_style, root_style, declared, reverted, m.pool);
    m.computed.emplace(e, std::move(style));
  }
  return *m.computed.at(element);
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
