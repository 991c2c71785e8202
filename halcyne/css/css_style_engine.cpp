/*
 * Turns the document's style sheets into cascaded and computed styles for elements. A computed()
 * call walks down from the topmost uncomputed ancestor and asks cascade() for the winning
 * declarations; cascade() takes its rules from matched(), which draws on the per-medium index
 * built by medium() from the rule list of read_rules(). Elements that selectors cannot tell apart
 * share a key, and those whose ancestors are alike too share a chain, so matches, cascades and
 * styles are made once and reused. refresh() compares version counters and drops what an edit made
 * stale, so it has to run after a change and before the next lookup. The matching and cascading
 * scratch arrays belong to the engine and are reused from element to element, which is why
 * ancestors' styles are computed before matching starts.
 */
#include "halcyne/css/css_style_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_set>

#include "halcyne/css/css_at_rule.h"
#include "halcyne/css/css_document_styles.h"
#include "halcyne/css/css_nesting.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_text_units.h"
#include "halcyne/css/css_tokenizer.h"
#include "halcyne/css/css_user_agent_sheet.h"
#include "halcyne/css/uri_absolute.h"

namespace css {
namespace detail {

namespace {

// The text of a grouping rule's prelude after its at-keyword.
std::u16string condition_text(const CssGroupingRule& group) {
  const std::u16string& prelude = group.prelude();
  std::size_t i = 0;
  // For "@media screen" the index stops at 6, after the keyword, and the trimmed rest is "screen".
  // Backslashes are passed over with the name so that an escaped keyword is skipped whole; an
  // empty prelude gives empty text.
  if (i < prelude.size() && prelude[i] == u'@') ++i;
  while (i < prelude.size() && (is_css_name(prelude[i]) || prelude[i] == u'\\')) ++i;
  return trim_css(prelude.substr(i));
}

// One cascade layer with its sublayers. Ranks are given in a separate pass, since a later sheet
// can still add a sublayer to a layer named long before. Nodes are held by pointer, so a
// LayerNode* kept by the rule reader stays good while the tree grows.
struct LayerNode {
  std::vector<std::pair<std::u16string, LayerNode*>> named;
  std::vector<std::unique_ptr<LayerNode>> children;  // in the order they were first named
  std::uint32_t rank = 0;

  // Finds the named sublayer or makes it at the end of the order. An empty name is not entered in
  // the list of names, so two anonymous layers stay distinct.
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
    // One step down for each dot: "a.b" finds or makes a below this layer, then b below a, and
    // returns b.
    for (;;) {
      std::size_t dot = name.find(u'.', start);
      at = at->child(
          trim_css(name.substr(start, dot == std::u16string::npos ? std::u16string::npos : dot - start)));
      if (dot == std::u16string::npos) break;
      start = dot + 1;
    }
    return at;
  }
  // Numbers sublayers before the layer itself, so a layer's own rules outrank those of its
  // sublayers and the root, which holds the unlayered rules, comes last. With a layer a that
  // contains b, and then a layer c, the ranks are b 0, a 1, c 2, root 3.
  void assign(std::uint32_t& next) {
    for (const auto& c : children) c->assign(next);
    rank = next++;
  }
};

// What the blocks and rules around a container's children give them.
struct Around {
  // Null outside style rules and also directly inside @scope, where selectors are no longer
  // relative to the rule around the scope.
  const std::u16string* parent = nullptr;  // the parent rule's resolved selector list
  std::shared_ptr<const ScopeCondition> scope;
  std::shared_ptr<const ContainerCondition> container;
};

// Takes the text by value to fold its case; word has to be in lower case already.
bool ascii_is(std::u16string text, const char16_t* word) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return text == word;
}

// Reads an @container prelude: an optional name, then the size query, its
// logical features made physical (horizontal writing) so that the media
// query reader takes it.
std::shared_ptr<ContainerCondition> container_condition(const std::u16string& prelude) {
  // When the query is empty or holds something the media query reader cannot answer, the result
  // keeps its name but has a null query, which decide() answers with Decision::layout.
  auto out = std::make_shared<ContainerCondition>();
  CssTokenizer tokenizer(prelude.data(), prelude.data() + prelude.size());
  std::u16string query;
  bool first = true, readable = true;
  for (CssToken t = tokenizer.next(); t.type != CssTokenType::eof; t = tokenizer.next()) {
    std::u16string text = prelude.substr(t.start, t.end - t.start);
    if (t.type == CssTokenType::whitespace || t.type == CssTokenType::comment) {
      query += u' ';
      continue;
    }
    // The name can only be the first token that is neither blank nor comment. "card (min-width:
    // 400px)" gives the name "card" and the query "(min-width: 400px)", while "not (width > 1px)"
    // begins the query at once.
    if (first && t.type == CssTokenType::ident && !ascii_is(text, u"not") && !ascii_is(text, u"and") &&
        !ascii_is(text, u"or")) {
      out->name = token_value(prelude.data(), t);
      first = false;
      continue;
    }
    first = false;
    if (t.type == CssTokenType::function) readable = false;  // style(), scroll-state(), ...
    if (t.type == CssTokenType::dimension) {
      std::u16string unit = text.substr(t.unit_offset);
      for (char16_t& c : unit)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      // Lengths relative to the container's font, the root's or the
      // viewport are worked out when the container is known; others need
      // a layout.
      if (unit == u"em" || unit == u"rem" || unit == u"vw" || unit == u"vh" || unit == u"vmin" ||
          unit == u"vmax")
        out->relative_units = true;
      else if (unit != u"px" && unit != u"cm" && unit != u"mm" && unit != u"q" && unit != u"in" &&
               unit != u"pt" && unit != u"pc" && unit != u"dpi" && unit != u"dpcm" && unit != u"dppx" &&
               unit != u"x")
        readable = false;
    }
    if (t.type == CssTokenType::ident) {
      std::u16string lower = text;
      for (char16_t& c : lower)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      // The replaced name goes into text as well as lower: text is what is added to the query, and
      // lower is what the height test below looks at, so "min-block-size" counts as asking the
      // height.
      static const std::pair<const char16_t*, const char16_t*> kPhysical[] = {
          {u"inline-size", u"width"}, {u"min-inline-size", u"min-width"}, {u"max-inline-size", u"max-width"},
          {u"block-size", u"height"}, {u"min-block-size", u"min-height"}, {u"max-block-size", u"max-height"}};
      for (const auto& p : kPhysical)
        if (lower == p.first) text = lower = p.second;
      // Aspect ratio and orientation need both sides of the container, so they count as height
      // questions too.
      for (const char16_t* axis : {u"height", u"min-height", u"max-height", u"aspect-ratio",
                                   u"min-aspect-ratio", u"max-aspect-ratio", u"orientation"})
        if (lower == axis) out->asks_height = true;
    }
    query += text;
  }
  if (readable && !trim_css(query).empty()) {
    // The text is kept beside the parsed query because decide() has to parse it again, with
    // lengths turned to pixels, when it holds relative units.
    out->text = trim_css(query);
    out->query = std::make_shared<const MediaQueryList>(MediaQueryList::parse(out->text));
  }
  return out;
}

// The query text with its em, rem and viewport lengths in pixels.
std::u16string in_pixels(const std::u16string& text, double em, double rem, const CssViewport& viewport) {
  // Copies the query token by token and rewrites the dimensions in the six relative units. With em
  // at 16, "(min-width: 2em)" becomes "(min-width: 32.000000px)"; other units go through as
  // written.
  std::u16string out;
  CssTokenizer tokenizer(text.data(), text.data() + text.size());
  for (CssToken t = tokenizer.next(); t.type != CssTokenType::eof; t = tokenizer.next()) {
    std::u16string token = text.substr(t.start, t.end - t.start);
    if (t.type == CssTokenType::dimension) {
      std::u16string unit = token.substr(t.unit_offset);
      for (char16_t& c : unit)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      const double n = token_number(text.data(), t);
      bool relative = true;
      double px = 0;
      if (unit == u"em")
        px = n * em;
      else if (unit == u"rem")
        px = n * rem;
      else if (unit == u"vw")
        px = n * viewport.width / 100;
      else if (unit == u"vh")
        px = n * viewport.height / 100;
      else if (unit == u"vmin")
        px = n * std::min(viewport.width, viewport.height) / 100;
      else if (unit == u"vmax")
        px = n * std::max(viewport.width, viewport.height) / 100;
      else
        relative = false;
      if (relative) {
        // Fixed notation with six decimals keeps an exponent out of the query text.
        char number[64];
        std::snprintf(number, sizeof number, "%.6fpx", px);
        token.assign(number, number + std::strlen(number));
      }
    }
    out += token;
  }
  return out;
}

// Reads the rules of the sheets in cascade order.
class RuleReader {
 public:
  using MediaLists = std::vector<std::shared_ptr<const MediaQueryList>>;

  // Appends to out; what entries point to (media lists, base addresses) goes
  // to held and bases.
  RuleReader(std::vector<RuleEntry>& out, const CssStyleSheetList& sheets,
             std::vector<std::shared_ptr<const void>>& held,
             std::deque<std::shared_ptr<const std::u16string>>& bases)
      : out_(out), first_(out.size()), sheets_(sheets), held_(held), bases_(bases) {}

  // Reads the sheet's imports first and its own rules after them, so imported rules get lower
  // order numbers and lose ties. The media lists pile up along the imports: a rule applies when
  // all of the lists it carries match.
  void read_sheet(const std::shared_ptr<CssStyleSheet>& sheet,
                  std::vector<std::shared_ptr<const MediaQueryList>> media, LayerNode* layer) {
    if (!sheet || !sheet->takes_part() || !sheet->is_readable()) return;
    // The set holds the sheets on the current import path. A sheet that imports itself, directly
    // or through others, is passed over the second time instead of recursing without end.
    if (!visiting_.insert(sheet.get()).second) return;
    const std::u16string base = to_u16(sheet->address().stylesheet_uri());
    std::vector<const CssStyleSheet*> imported_used;
    for (const CssEntityPtr& child : sheet->children()) {
      if (child->type() != CssEntityType::leaf_at_rule) continue;
      const CssAtRule& at = static_cast<const CssAtRule&>(*child);
      if (at.name() == u"layer") {
        // @layer a, b; names layers in order.
        std::u16string names = trim_css(at.text().substr(6));
        // For "@layer a, b;" the text here is "a, b;". Without dropping the semicolon the last
        // layer would be named "b;" and a later "@layer b" block would not find it.
        if (!names.empty() && names.back() == u';') names.pop_back();
        std::size_t start = 0;
        for (;;) {
          std::size_t comma = names.find(u',', start);
          std::u16string one = trim_css(
              names.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start));
          // Called for its effect on the tree: naming a layer fixes its place in the order even if
          // its rules come later. Empty pieces are skipped, as path() would make an anonymous
          // layer of them.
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
        // Finds the loaded sheet that belongs to this @import: one imported by this sheet, with
        // the same absolute address, and not yet taken by an earlier @import. Two imports of one
        // address are thus paired with two sheets in turn.
        if (candidate->importer() != sheet) continue;
        if (to_u16(candidate->address().stylesheet_uri()) != absolute) continue;
        if (std::find(imported_used.begin(), imported_used.end(), candidate.get()) != imported_used.end())
          continue;
        imported = candidate;
        break;
      }
      if (!imported) continue;
      // Marked as taken before the supports test, so an @import whose condition fails still uses
      // up its own sheet and a second import of the same address gets the next one.
      imported_used.push_back(imported.get());
      CssAtRule::ImportConditions conditions = at.import_conditions();
      if (conditions.has_supports && !supports_condition(conditions.supports, true)) continue;
      // A copy, since the next @import has to start again from the lists of this sheet alone.
      auto nested_media = media;
      if (!conditions.media.empty())
        nested_media.push_back(std::make_shared<MediaQueryList>(MediaQueryList::parse(conditions.media)));
      // "layer" without a name comes through as an empty text, for which path() makes a new
      // anonymous layer; without any layer the imported rules join the importer's.
      LayerNode* nested_layer = conditions.has_layer ? layer->path(conditions.layer) : layer;
      read_imported(imported, nested_media, nested_layer);
    }
    // The entries keep a bare pointer to this vector, so it is put on the heap and kept alive in
    // held_.
    auto lists = std::make_shared<const MediaLists>(std::move(media));
    held_.push_back(lists);
    // The entries point at the element inside the deque. Appending to a deque leaves its elements
    // where they are, which a vector would not promise.
    bases_.push_back(std::make_shared<const std::u16string>(base));
    read_container(*sheet, sheet.get(), lists.get(), layer, &bases_.back());
    // Off the path again, so that the same sheet object can still be read from another place; it
    // is the loop that is refused, not the repeat.
    visiting_.erase(sheet.get());
  }

  void read_imported(const std::shared_ptr<CssStyleSheet>& sheet,
                     std::vector<std::shared_ptr<const MediaQueryList>> media, LayerNode* layer) {
    read_sheet(sheet, std::move(media), layer);
  }

  // Passes the same context to each child; callers change the media, layer or surroundings before
  // coming here.
  void read_container(detail::CssEntityContainer& container, CssStyleSheet* sheet, const MediaLists* media,
                      LayerNode* layer, const std::shared_ptr<const std::u16string>* base,
                      const Around& around = Around()) {
    for (const CssEntityPtr& child : container.children())
      read_child(child, sheet, media, layer, base, around);
  }

  // A run of a rule's declarations that follows a rule nested in it: it
  // comes after that rule in the order of appearance, with the rule's
  // selectors (entry own holds the rule's first declarations).
  void add_run(std::size_t own, std::uint32_t begin, std::uint32_t end, LayerNode* layer) {
    // Filled from the rule's own entry in full before push_back(), which may move the storage that
    // first refers to.
    RuleEntry run;
    const RuleEntry& first = out_[own];
    run.rule = first.rule;
    run.sheet = first.sheet;
    run.media = first.media;
    run.base = first.base;
    run.scope = first.scope;
    run.container = first.container;
    run.resolved = first.resolved;
    // A fresh number, taken after the nested rule got its own, is what lets this run win a tie
    // against that rule.
    run.order = order_++;
    run.declaration_begin = begin;
    run.declaration_end = end;
    // Sends compiled() back to the rule's first entry, so the runs share one compiled form and
    // differ in the range of declarations they apply.
    run.part_of = static_cast<std::int32_t>(own);
    out_.push_back(std::move(run));
    layers_.push_back(layer);
  }

  void read_child(const CssEntityPtr& child, CssStyleSheet* sheet, const MediaLists* media, LayerNode* layer,
                  const std::shared_ptr<const std::u16string>* base, const Around& around) {
    {
      // Style rules become entries, conditional groups change the context and recurse, and other
      // children are passed over.
      switch (child->type()) {
        case CssEntityType::rule: {
          CssRule* rule = static_cast<CssRule*>(child.get());
          const std::u16string& selector = rule->selector().raw();
          if (!selector.empty() && selector[0] == u'@') break;  // @font-face, @page, ...
          out_.emplace_back();
          RuleEntry& entry = out_.back();
          entry.rule = rule;
          entry.sheet = sheet;
          // Null stands for "no condition" and lets medium() skip the media test for the rule.
          entry.media = media->empty() ? nullptr : media;
          entry.order = order_++;
          entry.base = base;
          entry.scope = around.scope;
          entry.container = around.container;
          // The selector is rewritten just where nesting, a scope or "&" gives it another meaning.
          // Otherwise resolved stays null and selector_text() returns the rule's raw selector,
          // without a second copy of the text.
          if (around.parent || around.scope || selector.find(u'&') != std::u16string::npos) {
            NestContext context;
            context.has_parent = around.parent != nullptr;
            if (around.parent) context.parent = *around.parent;
            context.scoped = around.scope != nullptr;
            entry.resolved = std::make_shared<const std::u16string>(nested_selector(selector, context));
            held_.push_back(entry.resolved);
          }
          // One layer is pushed for each entry pushed to out_; finish() pairs the two by position,
          // so they must grow together.
          layers_.push_back(layer);
          if (has_nested(*rule)) {
            std::shared_ptr<const std::u16string> resolved =
                entry.resolved ? entry.resolved : std::make_shared<const std::u16string>(selector);
            // Nested rules refer to this text through a bare pointer in Around, and held_ keeps it
            // alive for them.
            held_.push_back(resolved);
            Around inner{resolved.get(), around.scope, around.container};
            // The rule's own entry holds the declarations before its first
            // nested rule; each later run of declarations is placed after
            // the rules nested before it.
            const std::size_t own = out_.size() - 1;
            // Take two declarations, a rule x, one declaration, a rule y and a last declaration.
            // The own entry ends at 2, x follows, then a run from 2 to 3, then y, then a run from
            // 3 to 4. The index counts property children, just as compile() appends one
            // declaration for each of them.
            std::uint32_t index = 0, run_begin = 0;
            bool leading = true;
            for (const CssEntityPtr& inside : rule->children()) {
              if (inside->type() == CssEntityType::property) {
                ++index;
                continue;
              }
              if (leading) {
                // Set even when it is 0: a rule that starts with a nested rule has an own entry
                // that applies no declarations, and the later runs carry them.
                out_[own].declaration_end = index;
                leading = false;
              } else if (index > run_begin) {
                // Two nested rules in a row leave index equal to run_begin, and no empty run is
                // added between them.
                add_run(own, run_begin, index, layer);
              }
              run_begin = index;
              read_child(inside, sheet, media, layer, base, inner);
            }
            // Without a nested rule leading stays true and the own entry covers the whole rule.
            if (!leading && index > run_begin) add_run(own, run_begin, index, layer);
          }
          break;
        }
        case CssEntityType::grouping_rule: {
          auto& group = static_cast<CssGroupingRule&>(*child);
          const std::u16string& name = group.name();
          std::u16string condition = condition_text(group);
          if (name == u"media") {
            // Starts from the lists already in force and adds one, so "@media screen" around
            // "@media (min-width: 600px)" asks both. The outer vector is left as it is for the
            // rules that follow the block.
            auto nested = std::make_shared<MediaLists>(*media);
            nested->push_back(std::make_shared<MediaQueryList>(MediaQueryList::parse(condition)));
            held_.push_back(nested);
            read_container(group, sheet, nested.get(), layer, base, around);
          } else if (name == u"supports") {
            // Decided once, while reading: rules under a condition that fails get no entry at all.
            if (supports_condition(condition)) read_container(group, sheet, media, layer, base, around);
          } else if (name == u"layer") {
            // A block without a name gives an empty condition and so a new anonymous layer each
            // time one is met.
            read_container(group, sheet, media, layer->path(condition), base, around);
          } else if (name == u"scope") {
            std::u16string start, end;
            // A prelude that cannot be parsed drops the whole block.
            if (parse_scope_prelude(condition, start, end)) {
              auto scope = std::make_shared<ScopeCondition>();
              // The bounds are forgiving lists; inside a nested rule they
              // are relative to it as its own selectors would be.
              auto bound = [&](const std::u16string& text) -> std::shared_ptr<const SelectorList> {
                // Without one, a scope nested in a style rule starts at
                // the rule's elements.
                if (text.empty() && around.parent)
                  return std::make_shared<const SelectorList>(
                      SelectorList::parse(u":is(" + *around.parent + u")"));
                if (text.empty()) return nullptr;
                // Wrapped in :is() so that commas in the bound do not split the combined selector:
                // ".a, .b" inside a rule for ".p" becomes ":is(.p) :is(.a, .b)".
                std::u16string list = u":is(" + text + u")";
                if (around.parent) list = u":is(" + *around.parent + u") " + list;
                return std::make_shared<const SelectorList>(SelectorList::parse(list));
              };
              scope->start = bound(start);
              // With neither a start nor a rule around it, the scope starts at the element that
              // holds the sheet in the document. An imported sheet has no such element, so the
              // importers are followed up to the first sheet.
              if (!scope->start && !around.parent) {
                // The sheet's own element, or its importer's.
                const CssStyleSheet* top = sheet;
                while (top && top->importer()) top = top->importer().get();
                // With -1 each_scope_root() falls back to the document's root element.
                scope->owner_offset = top ? top->owner_offset() : -1;
              }
              scope->end =
                  end.empty()
                      ? nullptr
                      : std::make_shared<const SelectorList>(SelectorList::parse(u":is(" + end + u")"));
              // A scope within a scope keeps the outer one, since its own roots have to be looked
              // for under the outer roots.
              scope->outer = around.scope;
              // The parent is left out on purpose: rules directly in the scope are read against
              // the scoping root. A container condition around the block still holds.
              Around inner{nullptr, scope, around.container};
              read_container(group, sheet, media, layer, base, inner);
            }
          } else if (name == u"container") {
            std::shared_ptr<ContainerCondition> container = container_condition(condition);
            // Both conditions have to hold; decide() follows this link outward before it looks at
            // the inner query.
            container->outer = around.container;
            // Copies the surroundings whole, so a rule nested through @container keeps its parent
            // selector and scope.
            Around inner = around;
            inner.container = container;
            read_container(group, sheet, media, layer, base, inner);
          }
          // @starting-style, @document: never apply here.
          break;
        }
        default:
          break;
      }
    }
  }

  static bool has_nested(const CssRule& rule) {
    for (const CssEntityPtr& child : rule.children())
      if (child->type() != CssEntityType::property) return true;
    return false;
  }

  // Gives every rule read so far its layer's rank.
  void finish(LayerNode& root) {
    // Runs after the last sheet has been read, as until then a new layer could still shift the
    // ranks of others.
    std::uint32_t next = 0;
    root.assign(next);
    // Entries before first_, the user agent's, were not made by this reader and keep the layer
    // they had.
    for (std::size_t i = 0; i < layers_.size(); ++i) out_[first_ + i].layer = layers_[i]->rank;
  }

 private:
  std::vector<RuleEntry>& out_;
  // How many entries were there before this reader's first one; layers_[i] belongs to out_[first_
  // + i].
  std::size_t first_;
  const CssStyleSheetList& sheets_;
  std::vector<std::shared_ptr<const void>>& held_;
  std::deque<std::shared_ptr<const std::u16string>>& bases_;
  // In step with the entries appended to out_; turned into ranks by finish().
  std::vector<LayerNode*> layers_;
  // The sheets on the import path being read, not those read so far.
  std::unordered_set<const CssStyleSheet*> visiting_;
  // Runs on over all sheets, so a later sheet's rules follow an earlier one's.
  std::uint32_t order_ = 0;
};

// Order is passed by reference so that a second sheet read into the same list goes on counting
// where the first one stopped.
void read_user_agent_sheet(const CssStyleSheet& sheet, std::vector<RuleEntry>& out, std::uint32_t& order) {
  for (const CssEntityPtr& child : sheet.children()) {
    // Takes top-level style rules alone; a child that is not one is passed over.
    CssRule* rule = child->as_rule();
    if (!rule) continue;
    RuleEntry entry;
    entry.rule = rule;
    // Parsed at once rather than on first use: the lists are shared pointers, so the copies of
    // these entries in an engine's rule list use the same parsed selectors.
    entry.selectors = std::make_shared<SelectorList>(SelectorList::parse(rule->selector().raw()));
    entry.order = order++;
    entry.user_agent = true;
    out.push_back(std::move(entry));
  }
}

// The user agent's rules, with those of quirks mode after them in a
// document of that mode.
const std::vector<RuleEntry>& user_agent_rules(bool quirks) {
  // Both lists are built on the first call and kept. Callers get a reference and read_rules()
  // copies the entries, so compiled forms are stored in the engine's copy and not here.
  static const std::vector<RuleEntry> rules[2] = {[] {
                                                    std::vector<RuleEntry> out;
                                                    std::uint32_t order = 0;
                                                    read_user_agent_sheet(*user_agent_sheet(), out, order);
                                                    return out;
                                                  }(),
                                                  [] {
                                                    std::vector<RuleEntry> out;
                                                    std::uint32_t order = 0;
                                                    read_user_agent_sheet(*user_agent_sheet(), out, order);
                                                    read_user_agent_sheet(*quirks_user_agent_sheet(), out,
                                                                          order);
                                                    return out;
                                                  }()};
  return rules[quirks ? 1 : 0];
}

// Text fields and drop-down lists that the page leaves unstyled are drawn by
// the engine's theme, which rounds their corners; a page that gives them a
// border or background of its own turns the theme off for them.
bool themed_control(const html::HtmlNode* e) {
  if (e->element_namespace() != html::element_namespace::html) return false;
  if (e->name() == u"select" || e->name() == u"textarea") return true;
  if (e->name() != u"input") return false;
  const tools::module_wstring* type = e->attribute(u"type");
  // A missing type counts as "text". One that is empty or blank trims to the empty string, which
  // the table of fields lists as well.
  std::u16string t = type ? ascii_lower(trim_css(to_u16(*type))) : u"text";
  static const char16_t* const kFields[] = {u"text",           u"search", u"tel",   u"url",  u"email",
                                            u"password",       u"date",   u"month", u"week", u"time",
                                            u"datetime-local", u"number", u""};
  for (const char16_t* f : kFields)
    if (t == f) return true;
  // An unknown type is a text field.
  static const char16_t* const kOthers[] = {u"hidden", u"color", u"checkbox", u"radio",  u"file",
                                            u"submit", u"image", u"reset",    u"button", u"range"};
  // The drawn or button-like types, and hidden, are not text fields. Any other value, say
  // type="foo", falls through to true.
  for (const char16_t* o : kOthers)
    if (t == o) return false;
  return true;
}

// Check boxes and radio buttons are drawn by the theme whatever the page
// says of their borders and paddings.
bool check_control(const html::HtmlNode* e) {
  if (e->element_namespace() != html::element_namespace::html || e->name() != u"input") return false;
  const tools::module_wstring* type = e->attribute(u"type");
  // Folded and trimmed, so " CheckBox " counts as a check box too.
  std::u16string t = type ? ascii_lower(trim_css(to_u16(*type))) : u"";
  return t == u"checkbox" || t == u"radio";
}

// Sets the twelve border longhands and the four paddings to "initial". cascade() puts them after
// all declarations, important ones included, with no declaration behind them, so the page's own
// border rules on such a control are not reported as having won.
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

// The twelve border longhands and two background ones. If a page or inline declaration won any of
// them, cascade() leaves out the theme's rounded corners.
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

// A 5px radius for each of the four corners, made once and shared by all themed controls;
// cascade() holds bare pointers to these values.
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

// A shorthand counts as a winner as soon as one of its longhands won. Values from the user agent,
// attributes or the theme are stored with a null declaration, so no declaration is matched by
// them.
bool ElementCascade::won(const CompiledDeclaration* declaration) const {
  if (declaration->custom) {
    const CustomWinner* w = custom_winner(declaration->custom->name);
    return w && w->declaration == declaration;
  }
  for (std::uint32_t i = 0; i < winner_count; ++i)
    if (winners[i].declaration == declaration) return true;
  return false;
}

// A binary search, which needs custom_winners in ascending order of name; cascade() sorts them
// before it stores them. Null when the element declares no such property itself, even if it
// inherits one.
const ElementCascade::CustomWinner* ElementCascade::custom_winner(const std::u16string& name) const {
  const CustomWinner* end = custom_winners + custom_winner_count;
  const CustomWinner* at =
      std::lower_bound(custom_winners, end, name,
                       [](const CustomWinner& w, const std::u16string& key) { return w.value->name < key; });
  return at != end && at->value->name == name ? at : nullptr;
}

// A plain scan, as winners are stored in the order their properties were first set. Null means
// that no rule, inline style or theme value set the property.
const ElementCascade::Winner* ElementCascade::winner(int property) const {
  for (std::uint32_t i = 0; i < winner_count; ++i)
    if (winners[i].property == property) return &winners[i];
  return nullptr;
}

// A rule to try, with what trying it needs.
struct StyleEngine::Trial {
  NameFilter ancestors;  // what the element's ancestors must have (as the document's mode compares)
  const SelectorList* list;
  // Index into the engine's rules_, and also into the scratch arrays kept for each entry, such as
  // best_ and proximity_.
  std::uint32_t entry;
  // Which selector of the rule's list is meant: a rule "a, .b" can be tried once for each.
  std::uint32_t selector;
  Specificity specificity;
  bool conditional = false;  // the rule stands in @scope or @container: see try_rule
};

// Rule candidates grouped by a key (a view into the selectors' texts): one
// array of candidates, found through an open-addressing table of the keys.
// Built once, then only read.
template <class Candidate>
class CandidateIndex {
 public:
  // A half-open range; both ends are null when nothing was found.
  struct Run {
    const Candidate* begin = nullptr;
    const Candidate* end = nullptr;
  };

  // The key is a view, so the selector text behind it has to outlive the index.
  void add(std::u16string_view key, const Candidate& c) { items_.emplace_back(key, c); }

  // Lays candidates of one key side by side in three passes: count per key, turn counts into start
  // positions, then place the items.
  void build() {
    std::size_t size = 16;
    while (size < items_.size() * 2) size <<= 1;
    // The number of slots is a power of two at least twice the number of items: 20 items take 64
    // slots. At least half stay unused, which is what ends the probing in find_slot(); the power
    // of two lets mask_ stand in for a division.
    slots_.assign(size, Slot());
    mask_ = size - 1;
    std::vector<std::uint32_t> slot_of(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
      Slot& slot = find_slot(items_[i].first, hash(items_[i].first));
      if (!slot.used) {
        slot.used = true;
        slot.key = items_[i].first;
      }
      ++slot.count;
      // Remembered so that the placing pass need not hash and probe again.
      slot_of[i] = static_cast<std::uint32_t>(&slot - slots_.data());
    }
    std::uint32_t next = 0;
    for (Slot& slot : slots_) {
      // With counts of 2, 0 and 3 the slots begin at 0, 2 and 2. The count is set back to 0 to
      // serve as the fill position below, and ends at its old value.
      slot.begin = next;
      next += slot.count;
      slot.count = 0;
    }
    candidates_.resize(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
      Slot& slot = slots_[slot_of[i]];
      // Items are placed in the order they were added, so candidates of one key stay in rule
      // order.
      candidates_[slot.begin + slot.count++] = items_[i].second;
    }
    items_.clear();
  }

  Run find(std::u16string_view key) const {
    // Before build() or after clear() there are no slots to probe, and the answer is an empty run.
    if (slots_.empty()) return Run();
    // find_slot() notes the hash even in a slot it finds unused. That changes no later answer,
    // since an unused slot is told by its flag before its hash is looked at.
    const Slot& slot = const_cast<CandidateIndex*>(this)->find_slot(key, hash(key));
    if (!slot.used) return Run();
    return Run{candidates_.data() + slot.begin, candidates_.data() + slot.begin + slot.count};
  }

  bool empty() const { return candidates_.empty(); }

  void clear() {
    items_.clear();
    slots_.clear();
    candidates_.clear();
  }

 private:
  struct Slot {
    std::u16string_view key;
    std::uint64_t hash = 0;
    std::uint32_t begin = 0, count = 0;
    bool used = false;
  };
  static std::uint64_t hash(std::u16string_view key) {
    std::uint64_t h = 1469598103934665603ull;
    for (char16_t c : key) h = (h ^ c) * 1099511628211ull;
    // Folds high bits into the low ones, which are the ones the mask keeps.
    return h ^ (h >> 29);
  }
  Slot& find_slot(std::u16string_view key, std::uint64_t h) {
    // Linear probing that wraps round at the end of the table. It stops at the key or at the first
    // unused slot, so it relies on build() leaving unused slots.
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (!slot.used) {
        slot.hash = h;
        return slot;
      }
      // The hash is compared first to spare most text comparisons; the key still decides, as two
      // keys may have one hash.
      if (slot.hash == h && slot.key == key) return slot;
    }
  }

  std::vector<std::pair<std::u16string_view, Candidate>> items_;
  std::vector<Slot> slots_;
  std::vector<Candidate> candidates_;
  std::size_t mask_ = 0;
};

// What the engine keeps for one medium: the index of the rules that apply, the matches, the
// cascades and the computed styles. The layers build on one another, so dropping the rules drops
// the cascades as well, while a change of values alone leaves the matches in place.
struct StyleEngine::Medium {
  // The name as a caller last wrote it, for the quick comparison in medium(); the map's key is the
  // trimmed lower-case form.
  std::u16string name;
  bool indexed = false;
  // Rule lookup by what the rightmost compound requires; keys view into the
  // selectors' own texts.
  struct Candidate {
    std::uint32_t entry;
    std::uint32_t selector;
  };
  CandidateIndex<Candidate> by_id, by_class, by_tag;
  std::vector<Candidate> universal;
  // By the key of what selectors read of an element alone: the rules that
  // element may match, split into those matched once per chain of
  // ancestors and those tried on each element.
  struct KeyRules {
    bool ready = false;
    std::vector<Trial> shared, own;
  };
  // Indexed by the key that share() gives an element. The ready flag tells an entry with no rules
  // from one not yet gathered.
  std::vector<KeyRules> key_rules;
  // By chain: the shared rules it matches, highest precedence first.
  struct ChainRules {
    bool ready = false;
    const MatchedRule* rules = nullptr;
    std::uint32_t count = 0;
  };
  // Indexed by chain number, which starts at 1.
  std::vector<ChainRules> chain_rules;
  struct Matched {
    const MatchedRule* rules = nullptr;
    std::uint32_t count = 0;
  };
  NodeTable<Matched> matched;
  NodeTable<const ElementCascade*> cascades;
  // A deque, because cascades points at its elements while more are added.
  std::deque<ElementCascade> own_cascades;  // of elements with an inline style
  // By chain: the shared cascade (from 1) of its elements that match no
  // more than the chain's rules and have no inline style.
  std::vector<std::uint32_t> chain_cascades;
  // The same for elements with an attribute style, by (chain, attribute
  // style's number).
  U64Map attribute_chain_cascades;
  NodeTable<ComputedStyle*> computed;
  // Elements' custom properties, and the longhands of declarations read
  // after var() substitution by (property, base, substituted text): empty
  // when that text is not valid for the property.
  std::deque<CustomProperties> customs;
  std::unordered_map<std::u16string, std::vector<std::shared_ptr<const SpecifiedValue>>> substituted;
  // The arenas own the arrays that matches, cascades and styles point into. They are cleared
  // together with the tables that hold those pointers.
  SpanArena<ElementCascade::CustomWinner> custom_store;
  SpanArena<MatchedRule> matched_store;
  SpanArena<const CompiledRule*> compiled_store;
  SpanArena<ElementCascade::Winner> winner_store;
  SpanArena<const std::uint8_t*> won_rows;
  SpanArena<std::uint8_t> won_store;
  SpanArena<ComputedStyle> styles;
  ComputeCache strings;
  // Shared cascades by a hash of the rules matched; computed styles by
  // (shared cascade, parent style).
  struct SharedCascade {
    const MatchedRule* rules;
    std::uint32_t count;
    std::uint32_t flags;
    const CompiledRule* attributes;  // the elements' attribute style (shared by its text), or null
    ElementCascade cascade;
    std::uint32_t next;  // the next shared cascade of the same hash, from 1
  };
  std::deque<SharedCascade> shared_cascades;
  std::unordered_map<std::uint64_t, std::uint32_t> shared_index;  // hash -> first, from 1
  // The key is the shared cascade's number in the upper half and the parent style's serial in the
  // lower; a serial of 0 stands for no parent.
  std::unordered_map<std::uint64_t, ComputedStyle*> shared_styles;
  std::uint32_t style_count = 0;

  // Drops everything that points to compiled declarations or to values made from them. The rule
  // index and the matches hold entry numbers and specificities instead, so they survive an edit of
  // values.
  void drop_cascades() {
    cascades.clear();
    own_cascades.clear();
    chain_cascades.clear();
    attribute_chain_cascades.clear();
    computed.clear();
    customs.clear();
    substituted.clear();
    custom_store.clear();
    compiled_store.clear();
    winner_store.clear();
    won_rows.clear();
    won_store.clear();
    styles.clear();
    strings.clear();
    shared_cascades.clear();
    shared_index.clear();
    shared_styles.clear();
    style_count = 0;
  }
  // Forgets the rules' index and everything matched, keeping the memory.
  void drop_rules() {
    drop_cascades();
    indexed = false;
    by_id.clear();
    by_class.clear();
    by_tag.clear();
    universal.clear();
    key_rules.clear();
    chain_rules.clear();
    matched.clear();
    matched_store.clear();
  }
};

StyleEngine::StyleEngine(CssDocumentStyles& styles) : styles_(styles) {}
StyleEngine::~StyleEngine() = default;

// Brings the caches in line with the document. The lookups do not call it, so they go on serving
// cached results until it runs. A structural change clears everything, a change of values the
// cascades and styles, and a change of viewport the rule indexes too.
void StyleEngine::refresh() {
  std::uint64_t structure = 0, value = 0;
  CssStyleSheetList sheets = styles_.get_style_sheets();
  for (const auto& sheet : sheets) {
    // The added 1 makes a sheet count even while its version is 0, so that adding or removing it
    // changes the sum.
    structure += sheet->structure_version() + 1;
    value += sheet->value_version();
  }
  std::uint64_t inline_key = styles_.inline_styles_version();
  // The inline version is part of the sum so that inline styles coming or going drop the cascades
  // that point to their compiled forms.
  value += styles_.inline_styles_edits() + inline_key;
  // Frees the compiled forms replaced since the last refresh. Until now a cached cascade might
  // still have pointed to them.
  retired_.clear();
  // Which attributes and ids are compared when elements are grouped comes from the selectors. With
  // other rules the groups may differ, so keys, chains and signatures go together with the rules,
  // and read_rules() builds them again on the next use.
  if (structure != structure_key_) {
    structure_key_ = structure;
    rules_ready_ = false;
    rules_.clear();
    for (auto& m : media_) m.second->drop_rules();
    // Forgotten along with the rules, so that medium() goes through the index check instead of
    // returning an emptied Medium by its short cut.
    last_medium_ = nullptr;
    inline_compiled_.clear();
    element_cache_.clear();
    keys_.clear();
    key_begin_.clear();
    share_attributes_.clear();
    share_ids_.clear();
    share_id_texts_.clear();
    shares_.clear();
    representatives_.clear();
    signature_next_.clear();
    signature_index_.clear();
    chain_index_.clear();
    chain_count_ = 0;
  }
  if (inline_key != inline_key_) {
    // Inline styles came or went: their compiled forms may name freed ones.
    inline_key_ = inline_key;
    for (auto& entry : inline_compiled_) retired_.push_back(std::move(entry.second));
    inline_compiled_.clear();
  }
  if (value != value_key_) {
    value_key_ = value;
    // Container queries read computed values: with such rules, a value
    // edit can change what elements match.
    for (auto& m : media_) {
      if (has_container_rules_)
        m.second->drop_rules();
      else
        m.second->drop_cascades();
    }
    // The rules were dropped, not just the cascades, so the index has to be built again before
    // this Medium is returned.
    if (has_container_rules_) last_medium_ = nullptr;
  }
  const CssViewport viewport = styles_.viewport();
  if (viewport != viewport_) {
    // Which rules apply under each medium, and every value in viewport
    // units, may change: the rules are indexed and matched again; what
    // they are and their declarations stay.
    viewport_ = viewport;
    for (auto& m : media_) m.second->drop_rules();
    last_medium_ = nullptr;
  }
}

// The rewritten text for nested or scoped rules, else the raw selector. An entry without a rule
// gives a reference to a static empty string.
const std::u16string& RuleEntry::selector_text() const {
  static const std::u16string kNone;
  if (resolved) return *resolved;
  return rule ? rule->selector().raw() : kNone;
}

// Parsed on first use and kept. read_rules() takes keys from a quick scan of the text where it
// can, so a rule that no element is tried against need not be parsed.
const SelectorList& RuleEntry::selector_list() const {
  if (!selectors) selectors = std::make_shared<SelectorList>(SelectorList::parse(selector_text()));
  return *selectors;
}

// Records what sharing must compare because some selector reads it: attribute names, each with
// whether its value matters or just its presence, and ids.
void StyleEngine::note_names(const RuleEntry& entry, const std::vector<QuickName>& names) {
  auto attribute = [&](std::u16string name, bool value) {
    for (auto& known : share_attributes_)
      if (known.first == name) {
        // Once one selector reads the value it stays compared: "[open]" followed by "[open=x]"
        // ends up as true.
        known.second = known.second || value;
        return;
      }
    share_attributes_.emplace_back(std::move(name), value);
  };
  if (entry.selectors) {
    // A parsed list: its names are exact.
    std::vector<std::u16string> found;
    entry.selectors->attribute_names(found);
    // The parsed list gives names without saying how they are read, so the value is taken to
    // matter. That can split elements into more groups, but does not join ones that differ.
    for (std::u16string& name : found) attribute(std::move(name), true);
    found.clear();
    entry.selectors->ids(found);
    for (std::u16string& id : found) {
      // The set holds views, so the text is stored in share_id_texts_ first and the view is made
      // from the stored copy.
      share_id_texts_.push_back(std::move(id));
      share_ids_.insert(share_id_texts_.back());
    }
    return;
  }
  for (const QuickName& n : names) {
    if (n.kind == QuickName::id)
      share_ids_.insert(n.name);
    else
      attribute(ascii_lower(std::u16string(n.name)), n.kind == QuickName::attribute_value);
  }
}

// Builds the rule list once after each structural change: the user agent's rules, then the sheets
// in order, then layer ranks, selector keys and the names that sharing compares. It returns at
// once while the list is current.
void StyleEngine::read_rules() {
  if (rules_ready_) return;
  ++rule_reads_;
  held_.clear();
  bases_.clear();
  // The entries hold bare pointers to rules and sheets; this list keeps the sheets alive for as
  // long as the entries are in use.
  sheets_held_ = styles_.get_style_sheets();
  const CssStyleSheetList& sheets = sheets_held_;
  const html::HtmlNode* universal = styles_.trees().root();
  // Decided before the user agent's rules are copied, as the mode selects which of the two lists
  // is taken.
  quirks_ = universal && universal->document_mode() == html::DocumentMode::quirks;
  std::size_t estimate = user_agent_rules(quirks_).size();
  for (const auto& sheet : sheets) estimate += sheet->size();
  rules_.clear();
  // A quarter more than the rules counted leaves room for the extra entries of nested rules.
  rules_.reserve(estimate + estimate / 4);
  rules_ = user_agent_rules(quirks_);
  // Made once the user agent's rules are in place, because the reader notes the present size as
  // the point where its own entries begin.
  RuleReader reader(rules_, sheets, held_, bases_);
  LayerNode root;
  for (const auto& sheet : sheets) {
    // Imported sheets are reached through their importer, which supplies their place, layer and
    // media; reading them here as well would enter their rules twice.
    if (sheet->importer()) continue;
    std::vector<std::shared_ptr<const MediaQueryList>> media;
    if (!trim_css(to_u16(sheet->media_text())).empty())
      media.push_back(std::make_shared<MediaQueryList>(MediaQueryList::parse(to_u16(sheet->media_text()))));
    reader.read_sheet(sheet, media, &root);
  }
  reader.finish(root);
  // Scratch for matching, with one element per entry. A mark of 0 means "not seen", and matching
  // raises mark_ before its first use.
  best_.assign(rules_.size(), Specificity());
  best_mark_.assign(rules_.size(), 0);
  layout_.assign(rules_.size(), 0);
  proximity_.assign(rules_.size(), kNoProximity);
  mark_ = 0;
  has_container_rules_ =
      std::any_of(rules_.begin(), rules_.end(), [](const RuleEntry& e) { return e.container; });
  // The keys of every rule's selectors: a first look at the text where it
  // can tell them, else the parsed list. What sharing compares: the
  // attributes the type of a control and :link, :required, :optional read,
  // and every attribute and id the selectors name.
  keys_.clear();
  key_begin_.clear();
  // The names the selectors add follow these; for href and required presence alone matters unless
  // a selector asks for the value.
  share_attributes_ = {{u"type", true}, {u"href", false}, {u"required", false}};
  std::vector<QuickKey> quick;
  std::vector<QuickName> names;
  for (const RuleEntry& e : rules_) {
    // The keys of entry i run from key_begin_[i] up to key_begin_[i + 1], one for each selector of
    // its list, so a key's offset in the run is its selector's index.
    key_begin_.push_back(static_cast<std::uint32_t>(keys_.size()));
    if (!e.selectors && quick_scan(e.selector_text(), quick, names)) {
      keys_.insert(keys_.end(), quick.begin(), quick.end());
      note_names(e, names);
      continue;
    }
    const SelectorList& list = e.selector_list();
    for (std::size_t i = 0; i < list.size(); ++i) {
      const SelectorList::Key& k = list.key(i);
      keys_.push_back(QuickKey{k.kind, std::u16string_view(k.value)});
    }
    // The user agent's names are the same for every document and are merged from a static list
    // further down.
    if (!e.user_agent) note_names(e, names);
  }
  // A closing element, so that the last entry's run has an end as well.
  key_begin_.push_back(static_cast<std::uint32_t>(keys_.size()));
  // The user agent's names, found once.
  static const std::pair<std::vector<std::u16string>, std::vector<std::u16string>> kUserAgentNames = [] {
    std::pair<std::vector<std::u16string>, std::vector<std::u16string>> out;
    // Reads the quirks list, which contains the standard rules too, so one set of names serves
    // both modes.
    for (const RuleEntry& e : user_agent_rules(true)) {
      e.selector_list().attribute_names(out.first);
      e.selector_list().ids(out.second);
    }
    return out;
  }();
  for (const std::u16string& name : kUserAgentNames.first) {
    auto known = std::find_if(share_attributes_.begin(), share_attributes_.end(),
                              [&](const std::pair<std::u16string, bool>& a) { return a.first == name; });
    if (known == share_attributes_.end())
      share_attributes_.emplace_back(name, true);
    else
      known->second = true;
  }
  for (const std::u16string& id : kUserAgentNames.second) share_ids_.insert(id);
  // Key 0 means "none" in the signature lists, so position 0 is filled with a dummy and real keys
  // start at 1.
  representatives_.assign(1, nullptr);
  signature_next_.assign(1, 0);
  rules_ready_ = true;
}

const std::vector<RuleEntry>& StyleEngine::rules() {
  read_rules();
  return rules_;
}

// Returns the caches of a medium with its rule index ready. The first test serves repeated calls
// with the same spelling; other spellings go through the trimmed lower-case key, so "Screen" and
// "screen" share one Medium.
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
      // All lists have to match: they stand for nested @media blocks, import conditions and the
      // sheet's own media, each narrowing the one around it.
      if (e.media)
        for (const auto& list : *e.media) applies = applies && list->matches(key, viewport_);
      if (!applies) continue;
      for (std::uint32_t k = key_begin_[i]; k < key_begin_[i + 1]; ++k) {
        const QuickKey& q = keys_[k];
        // The offset within the entry's run of keys is the selector's index in its list; gather()
        // uses it to ask about that selector.
        Medium::Candidate c{i, k - key_begin_[i]};
        // In quirks mode ids and classes ignore letter case: such rules are
        // tried on every element.
        switch (q.kind) {
          case SelectorList::Key::id:
            if (quirks_)
              m.universal.push_back(c);
            else
              m.by_id.add(q.value, c);
            break;
          case SelectorList::Key::class_name:
            if (quirks_)
              m.universal.push_back(c);
            else
              m.by_class.add(q.value, c);
            break;
          case SelectorList::Key::tag:
            m.by_tag.add(q.value, c);
            break;
          case SelectorList::Key::none:
            m.universal.push_back(c);
            break;
        }
      }
    }
    // Lookups work after build() alone, so the three tables are finished before the Medium is
    // marked as indexed.
    m.by_id.build();
    m.by_class.build();
    m.by_tag.build();
    m.indexed = true;
  }
  // Keeps this caller's spelling, so the next call with it takes the short way.
  m.name = name;
  last_medium_ = &m;
  return m;
}

namespace {

// Null for the root element, whose parent is the document node and not an element.
const html::HtmlNode* parent_element_of(const html::HtmlNode* e) {
  const html::HtmlNode* p = e->parent();
  return is_element(p) ? p : nullptr;
}

}  // namespace

// How an attribute enters an element's signature: 0 not at all, 1 by its presence, 2 by its value
// as well. signature_hash() and same_signature() both ask here, which keeps the hash and the
// comparison in agreement.
int StyleEngine::counts(const html::HtmlAttribute& a, bool quirks) const {
  if (a.name == u"class") return 2;
  // An id that no selector names is left out here, so that list items with ids of their own can
  // still share styles. In quirks mode ids ignore letter case, which the exact set cannot answer,
  // so their values are compared.
  if (a.name == u"id" &&
      (quirks || share_ids_.count(std::u16string_view(a.value.data(), a.value.size())) != 0))
    return 2;
  // A few names, mostly of different lengths: compared one by one.
  for (const auto& known : share_attributes_) {
    if (known.first.size() != a.name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < a.name.size() && same; ++i) {
      char16_t c = a.name[i];
      // The known names are in lower case; folding the attribute's letters here avoids making a
      // copy.
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
      same = c == known.first[i];
    }
    if (same) return known.second ? 2 : 1;
  }
  return 0;
}

namespace {

std::uint64_t hash_units(std::uint64_t h, const char16_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  // Keeps neighbouring texts apart: without it "ab" then "c" would hash like "a" then "bc".
  return (h ^ 0xFFFF) * 1099511628211ull;  // a separator
}

std::uint32_t element_flags(const html::HtmlNode* e) {
  const bool quirks = e->document_mode() == html::DocumentMode::quirks;
  const bool root = e->parent() && e->parent()->kind() == html::node_kind::document;
  // Packs the facts selectors can read beside name and attributes: quirks mode in bit 0, being the
  // root element in bit 1, and the namespace from bit 2 up.
  return static_cast<std::uint32_t>(e->element_namespace()) * 4 + (quirks ? 1 : 0) + (root ? 2 : 0);
}

}  // namespace

std::uint64_t StyleEngine::signature_hash(const html::HtmlNode* e, bool& style_attribute) const {
  const bool quirks = e->document_mode() == html::DocumentMode::quirks;
  std::uint64_t h = (1469598103934665603ull ^ element_flags(e)) * 1099511628211ull;
  h = hash_units(h, e->name().data(), e->name().size());
  style_attribute = false;
  for (const html::HtmlAttribute& a : e->attributes()) {
    // Reported to the caller but not hashed for this reason: an inline style changes the cascade,
    // not which selectors match, unless a selector reads the attribute.
    if (a.name == u"style") style_attribute = true;
    const int how = counts(a, quirks);
    if (!how) continue;
    h = hash_units(h, a.name.data(), a.name.size());
    if (how == 2) h = hash_units(h, a.value.data(), a.value.size());
  }
  return h;
}

// Settles what equal hashes leave open. The attributes that count are compared in the order they
// stand, so two elements with the same ones in another order are treated as different, which costs
// sharing but no correctness.
bool StyleEngine::same_signature(const html::HtmlNode* a, const html::HtmlNode* b) const {
  if (element_flags(a) != element_flags(b) || a->name() != b->name()) return false;
  const bool quirks = a->document_mode() == html::DocumentMode::quirks;
  const auto& as = a->attributes();
  const auto& bs = b->attributes();
  std::size_t i = 0, k = 0;
  for (;;) {
    int how_a = 0, how_b = 0;
    while (i < as.size() && !(how_a = counts(as[i], quirks))) ++i;
    while (k < bs.size() && !(how_b = counts(bs[k], quirks))) ++k;
    // Equal when both lists ran out together; if one has a counting attribute left, the elements
    // differ.
    if (i == as.size() || k == bs.size()) return i == as.size() && k == bs.size();
    if (how_a != how_b || as[i].name != bs[k].name) return false;
    if (how_a == 2 && as[i].value != bs[k].value) return false;
    ++i;
    ++k;
  }
}

// Gives an element its key, equal for elements that selectors cannot tell apart by themselves, and
// its chain, equal when the ancestors' keys agree all the way up as well. Two alike items in two
// alike lists get the same chain number.
const StyleEngine::Share& StyleEngine::share(const html::HtmlNode* element) {
  bool fresh = false;
  Share& own = shares_.slot(element, fresh);
  if (!fresh) return own;
  // Ancestors first, without recursion (trees may nest deeply).
  auto& chain = share_chain_;
  chain.clear();
  // Holds the slots' addresses while more slots are made for the ancestors, so the table has to
  // leave its slots where they are.
  chain.emplace_back(element, &own);
  for (const html::HtmlNode* p = parent_element_of(element); p; p = parent_element_of(p)) {
    bool parent_fresh = false;
    Share& s = shares_.slot(p, parent_fresh);
    // An ancestor already in the table has its key and chain, and so do those above it.
    if (!parent_fresh) break;
    chain.emplace_back(p, &s);
  }
  // From the outermost new element down to the one asked for, since a chain number is built on the
  // parent's.
  for (std::size_t i = chain.size(); i > 0; --i) {
    const html::HtmlNode* e = chain[i - 1].first;
    Share& s = *chain[i - 1].second;
    bool fresh = false;
    // The hash leads to the first key that has it, or to 0 when it is new. Keys with the same hash
    // are linked through signature_next_ and told apart by a full comparison.
    std::uint32_t& first = signature_index_.emplace(signature_hash(e, s.style_attribute), 0, fresh);
    std::uint32_t key = first;
    while (key && !same_signature(representatives_[key], e)) key = signature_next_[key];
    if (!key) {
      key = static_cast<std::uint32_t>(representatives_.size());
      representatives_.push_back(e);
      // The new key is put at the head: it links to the former first one before taking its place.
      signature_next_.push_back(first);
      first = key;
    }
    const html::HtmlNode* parent = parent_element_of(e);
    const std::uint32_t parent_chain = parent ? shares_.find(parent)->chain : 0;
    // The pair of parent chain and own key gets the next number when it is new, else the number it
    // had. Numbers start at 1, so a parent chain of 0 means no parent element.
    const std::uint32_t chain =
        chain_index_.emplace((std::uint64_t(parent_chain) << 32) | key, chain_count_ + 1, fresh);
    if (fresh) ++chain_count_;
    s.key = key;
    s.chain = chain;
  }
  return own;
}

namespace {

// Highest precedence first: by rank (origin, layer, specificity), then the
// nearer scoping root, then the order of appearance.
bool precedes(const MatchedRule& a, const MatchedRule& b) {
  // Shifting by 22 takes the order of appearance off the rank, so proximity can be compared after
  // layer and specificity but before order.
  const std::uint64_t above_order_a = a.rank >> 22, above_order_b = b.rank >> 22;
  if (above_order_a != above_order_b) return above_order_a > above_order_b;
  if (a.proximity != b.proximity) return a.proximity < b.proximity;
  return a.rank > b.rank;
}

}  // namespace

// Packs origin, layer, specificity and order into one number, with the stronger criterion in the
// higher bits: one layer step is worth 2^52, more than the largest specificity and order together.
// Values too large for the layer or order field are held at its maximum, so they do not spill into
// the next field.
std::uint64_t StyleEngine::rank_of(std::uint32_t entry, Specificity specificity) const {
  const RuleEntry& e = rules_[entry];
  // user agent (1 bit, inverted), layer (11), specificity (30), order (22).
  return (std::uint64_t(e.user_agent ? 0 : 1) << 63) |
         (std::uint64_t(std::min<std::uint32_t>(e.layer, 2047)) << 52) |
         (std::uint64_t(specificity.value & 0x3FFFFFFF) << 22) |
         std::min<std::uint32_t>(e.order, (1u << 22) - 1);
}

// Collects the selectors an element with this key may match, by its id, classes and tag name plus
// the universal ones. The result serves all elements of the key; the full test is left to
// try_rule().
void StyleEngine::gather(Medium& m, const html::HtmlNode* element, std::uint32_t key) {
  Medium::KeyRules& out = m.key_rules[key];
  const ElementData& data = element_cache_.data(element);
  auto add = [&](const Medium::Candidate* begin, const Medium::Candidate* end) {
    for (const Medium::Candidate* it = begin; it != end; ++it) {
      const Medium::Candidate& c = *it;
      const RuleEntry& entry = rules_[c.entry];
      const SelectorList& selectors = entry.selector_list();
      // An invalid list drops the whole rule. The index is checked because the keys may come from
      // the quick scan, while the list is parsed here.
      if (!selectors.valid() || c.selector >= selectors.size() || selectors.never_matches(c.selector))
        continue;
      Trial t{selectors.ancestor_names(c.selector, data.quirks),
              &selectors,
              c.entry,
              c.selector,
              selectors.specificity(c.selector),
              entry.scope || entry.container};
      // A scoped rule depends on where its scoping roots are, a container
      // query on the element's containers: tried on each element.
      (selectors.ancestry_only(c.selector) && !t.conditional ? out.shared : out.own).push_back(t);
    }
  };
  if (data.has_id && !m.by_id.empty()) {
    auto run = m.by_id.find(data.id);
    add(run.begin, run.end);
  }
  if (!m.by_class.empty())
    for (std::uint32_t k = data.class_begin; k < data.class_begin + data.class_count; ++k) {
      auto run = m.by_class.find(element_cache_.class_at(k));
      add(run.begin, run.end);
    }
  const tools::module_wstring& tag = element->name();
  // Declared outside the branch because tag_view points into it until the lookup is done.
  std::u16string lower;
  std::u16string_view tag_view(tag.data(), tag.size());
  if (!data.html) {
    lower = ascii_lower(to_u16(tag));
    tag_view = lower;
  }
  auto run = m.by_tag.find(tag_view);
  add(run.begin, run.end);
  add(m.universal.data(), m.universal.data() + m.universal.size());
  out.ready = true;
}

// Matches the key's shared rules for one element on behalf of its whole chain. These rules read
// nothing beyond the element's key and its ancestors, so the other elements of the chain would
// give the same answer.
void StyleEngine::match_chain(Medium& m, const html::HtmlNode* element, std::uint32_t key,
                              std::uint32_t chain) {
  // A raised mark makes all former entries in best_mark_ stale without touching them. When the
  // counter wraps to 0, old marks could look current, so they are wiped and counting starts at 1.
  if (++mark_ == 0) {
    std::fill(best_mark_.begin(), best_mark_.end(), 0);
    mark_ = 1;
  }
  hits_.clear();
  const ElementData& data = element_cache_.data(element);
  for (const Trial& t : m.key_rules[key].shared) try_rule(t, element, data);
  found_.clear();
  // Conditional rules are not among the shared ones, so neither a layout flag nor a proximity is
  // passed here.
  for (std::uint32_t entry : hits_)
    found_.push_back(MatchedRule{entry, best_[entry], rank_of(entry, best_[entry])});
  std::sort(found_.begin(), found_.end(), precedes);
  Medium::ChainRules& out = m.chain_rules[chain];
  MatchedRule* stored = m.matched_store.allocate(found_.size());
  std::copy(found_.begin(), found_.end(), stored);
  out.rules = stored;
  out.count = static_cast<std::uint32_t>(found_.size());
  // Set even when nothing matched, so that an empty result is not worked out again.
  out.ready = true;
}

// Tests one selector and records its rule in the scratch arrays, keeping the highest specificity
// among the rule's matching selectors. The cheap tests come first: the specificity reached so far,
// then the filter of ancestor names, then conditions and the selector itself.
void StyleEngine::try_rule(const Trial& t, const html::HtmlNode* element, const ElementData& data) {
  bool seen = best_mark_[t.entry] == mark_;
  // A rule that already matched gains nothing from a selector that is no more specific: after "#a"
  // has matched, ".b" of the same list is skipped.
  if (seen && !(best_[t.entry] < t.specificity)) return;
  // The filter can only rule a selector out; passing it still leaves the real match to be made.
  if (!data.ancestors.may_contain(t.ancestors)) return;
  // Only a trial of a rule in @scope or @container reads its entry here:
  // the others stay off the entries' memory.
  Decision decision = Decision::yes;
  const ContainerCondition* container = t.conditional ? rules_[t.entry].container.get() : nullptr;
  const ScopeCondition* scope = t.conditional ? rules_[t.entry].scope.get() : nullptr;
  if (container) {
    decision = decide(*container, element);
    if (decision == Decision::no) return;
  }
  std::uint32_t proximity = kNoProximity;
  if (scope) {
    if (!matches_in_scope(*scope, *t.list, t.selector, element, proximity)) return;
  } else if (!t.list->matches_past_filter(t.selector, element, element_cache_)) {
    return;
  }
  // Entered once for each rule, however many of its selectors match; the arrays below are
  // overwritten by the better one.
  if (!seen) hits_.push_back(t.entry);
  layout_[t.entry] = decision == Decision::layout ? 1 : 0;
  proximity_[t.entry] = proximity;
  best_mark_[t.entry] = mark_;
  best_[t.entry] = t.specificity;
}

// Goes from the element itself upward and hands at() each scoping root that is not cut off by the
// scope's end, nearest first, until at() returns true. The result tells whether it did.
bool StyleEngine::each_scope_root(const ScopeCondition& scope, const html::HtmlNode* element,
                                  const std::function<bool(const html::HtmlNode*)>& at) {
  for (const html::HtmlNode* root = element; root; root = parent_element_of(root)) {
    if (scope.start) {
      if (!scope.outer) {
        // Without an outer scope the start selector is tested with no scoping root.
        if (!scope.start->any_matches_in_scope(root, nullptr, element_cache_)) continue;
      } else if (!each_scope_root(*scope.outer, root, [&](const html::HtmlNode* outer) {
                   return scope.start->any_matches_in_scope(root, outer, element_cache_);
                 })) {
        continue;
      }
    } else if (scope.owner_offset >= 0) {
      bool owns = false;
      // The scope of a sheet without a start begins at the parent of the element holding the
      // sheet, found by the position of that child in the source.
      for (const html::HtmlNode* child : root->children())
        owns = owns || (is_element(child) && child->source_offset() == scope.owner_offset);
      if (!owns) continue;
    } else if (!(root->parent() && root->parent()->kind() == html::node_kind::document)) {
      continue;
    }
    // An element between the scoped element and the root, the scoped element included, that
    // matches the end cuts this root off. The root itself is not tested, and a root further up is
    // still tried.
    bool limited = false;
    if (scope.end)
      for (const html::HtmlNode* e = element; e && e != root && !limited; e = parent_element_of(e))
        limited = scope.end->any_matches_in_scope(e, root, element_cache_);
    if (!limited && at(root)) return true;
  }
  return false;
}

namespace {

// A computed length in pixels ("0" too); NaN for anything else.
double pixels(const std::u16string* value) {
  // "12.5px" gives 12.5, "1e3px" gives 1000, and "auto", a bare "px" or a missing value gives NaN.
  if (!value) return std::nan("");
  if (*value == u"0") return 0;
  if (value->size() < 3 || value->compare(value->size() - 2, 2, u"px") != 0) return std::nan("");
  std::string digits;
  for (std::size_t i = 0; i + 2 < value->size(); ++i) {
    char16_t c = (*value)[i];
    if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
      return std::nan("");
    digits += static_cast<char>(c);
  }
  char* end = nullptr;
  double out = std::strtod(digits.c_str(), &end);
  // strtod() has to use up all the digits: "1-2px" passes the character test above but stops at
  // the second sign and gives NaN.
  return end && *end == 0 ? out : std::nan("");
}

bool block_flow(const std::u16string* display) {
  return display && (*display == u"block" || *display == u"list-item" || *display == u"flow-root" ||
                     *display == u"block flow" || *display == u"block flow-root");
}

}  // namespace

// Works out the width of an element's content box from computed styles, without a layout. A
// floated box of automatic width, or an absolutely positioned one of automatic width, gives NaN,
// which decide() turns into Decision::layout.
double StyleEngine::content_width(const html::HtmlNode* element, int depth) {
  const double unknown = std::nan("");
  // Bounds the recursion through the containing blocks of deeply nested elements.
  if (depth > 256) return unknown;
  const ComputedStyle& style = computed(element, *matching_medium_);
  auto value = [&](const char16_t* name) { return style.value(find_property(name)->index); };
  // One part that is not a pixel length makes the sum NaN, so a single test below covers all four.
  const double extra = pixels(value(u"padding-left")) + pixels(value(u"padding-right")) +
                       pixels(value(u"border-left-width")) + pixels(value(u"border-right-width"));
  const bool border_box = value(u"box-sizing") && *value(u"box-sizing") == u"border-box";
  const std::u16string* width = value(u"width");
  const std::u16string* position = value(u"position");
  const bool out_of_flow = position && (*position == u"absolute" || *position == u"fixed");
  if (!width || std::isnan(extra)) return unknown;
  // A width that ends in "x" is a pixel length. With border-box sizing, 200px with paddings of
  // 10px and borders of 1px on both sides leaves 178.
  if (!width->empty() && width->back() == u'x') {
    const double given = pixels(width);
    return border_box ? std::max(0.0, given - extra) : given;
  }
  // The width of the containing block: the viewport's for the root, the
  // parent's content box for a box in block flow.
  const html::HtmlNode* parent = parent_element_of(element);
  double block = viewport_.width;
  if (parent) {
    // The containing block of such a box need not be its parent.
    if (out_of_flow) return unknown;
    const ComputedStyle& parent_style = computed(parent, *matching_medium_);
    if (!block_flow(parent_style.value(find_property(u"display")->index))) return unknown;
    block = content_width(parent, depth + 1);
  }
  if (!width->empty() && width->back() == u'%') {
    // The percent sign is swapped for "px" so that pixels() can read the number: "50%" becomes
    // "50px", and half of a 400 pixel block gives 200.
    const double percent = pixels(&(width->substr(0, width->size() - 1) += u"px"));
    const double given = block * percent / 100;
    return border_box ? std::max(0.0, given - extra) : given;
  }
  if (*width != u"auto" || out_of_flow || !block_flow(value(u"display"))) return unknown;
  const std::u16string* flt = value(u"float");
  // A float of automatic width shrinks to its contents, which styles alone do not tell.
  if (flt && *flt != u"none") return unknown;
  auto margin = [&](const char16_t* name) {
    const std::u16string* m = value(name);
    // Automatic margins take up space that is left over, and a box of automatic width leaves none,
    // so they count as 0.
    return m && *m == u"auto" ? 0.0 : pixels(m);
  };
  return std::max(0.0, block - margin(u"margin-left") - margin(u"margin-right") - extra);
}

// Answers whether an element's container meets the condition: yes, no, or layout when computed
// styles cannot tell. Surrounding @container conditions are asked first, and a no from any of them
// settles it.
StyleEngine::Decision StyleEngine::decide(const ContainerCondition& condition,
                                          const html::HtmlNode* element) {
  Decision outer = Decision::yes;
  if (condition.outer) {
    outer = decide(*condition.outer, element);
    if (outer == Decision::no) return Decision::no;
  }
  const int type_index = find_property(u"container-type")->index;
  const int name_index = find_property(u"container-name")->index;
  const html::HtmlNode* container = nullptr;
  std::u16string type;
  // Searches from the parent up, so an element is not its own container. The nearest ancestor with
  // a container type and, if the condition gives one, the right name is taken.
  for (const html::HtmlNode* p = parent_element_of(element); p && !container; p = parent_element_of(p)) {
    const ComputedStyle& style = computed(p, *matching_medium_);
    const std::u16string* t = style.value(type_index);
    if (!t || *t == u"normal") continue;
    if (!condition.name.empty()) {
      const std::u16string* names = style.value(name_index);
      if (!names) continue;
      bool named = false;
      std::size_t start = 0;
      // The names are separated by single blanks. In "card side", looking for "side", the first
      // round compares "card", the second starts at 5 and finds it.
      while (start <= names->size() && !named) {
        std::size_t blank = names->find(u' ', start);
        if (blank == std::u16string::npos) blank = names->size();
        named = names->compare(start, blank - start, condition.name) == 0;
        start = blank + 1;
      }
      if (!named) continue;
    }
    container = p;
    type = *t;
  }
  // No suitable container means that the rules inside do not apply, whatever the query says.
  if (!container) return Decision::no;
  if (!condition.query) return Decision::layout;
  // An inline-size container has no block size to ask: such a query is false.
  if (condition.asks_height && type != u"size") return Decision::no;
  const double width = content_width(container);
  if (std::isnan(width)) return Decision::layout;
  // Serves as a filler when the query does not ask the height; otherwise it is replaced below.
  double height = viewport_.height;
  if (condition.asks_height) {
    const ComputedStyle& style = computed(container, *matching_medium_);
    auto value = [&](const char16_t* name) { return style.value(find_property(name)->index); };
    height = pixels(value(u"height"));
    // Paddings and borders are taken off a border-box height. A part that is no pixel length makes
    // the height NaN, which the next test turns into a need for layout.
    if (value(u"box-sizing") && *value(u"box-sizing") == u"border-box")
      height -= pixels(value(u"padding-top")) + pixels(value(u"padding-bottom")) +
                pixels(value(u"border-top-width")) + pixels(value(u"border-bottom-width"));
    if (std::isnan(height)) return Decision::layout;
  }
  // The container's content box takes the place of the viewport, which lets the media query
  // matcher answer a size query.
  const CssViewport size{width, std::max(0.0, height)};
  bool holds = false;
  if (condition.relative_units) {
    // The container's font size for em, the root's for rem.
    const int font_size = find_property(u"font-size")->index;
    const html::HtmlNode* root = container;
    while (parent_element_of(root)) root = parent_element_of(root);
    const double em = pixels(computed(container, *matching_medium_).value(font_size));
    const double rem = pixels(computed(root, *matching_medium_).value(font_size));
    if (std::isnan(em) || std::isnan(rem)) return Decision::layout;
    // Parsed anew for each question, as the pixel lengths depend on the fonts of this container
    // and root.
    holds =
        MediaQueryList::parse(in_pixels(condition.text, em, rem, viewport_)).matches(*matching_medium_, size);
  } else {
    holds = condition.query->matches(*matching_medium_, size);
  }
  if (!holds) return Decision::no;
  // The inner query holds, so the answer is the outer one: yes, or layout if an outer condition
  // could not be told.
  return outer;
}

bool StyleEngine::matches_in_scope(const ScopeCondition& scope, const SelectorList& list,
                                   std::size_t selector, const html::HtmlNode* element,
                                   std::uint32_t& proximity) {
  const html::HtmlNode* found = nullptr;
  const bool matched = each_scope_root(scope, element, [&](const html::HtmlNode* root) {
    if (!list.matches_in_scope(selector, element, root, element_cache_)) return false;
    found = root;
    return true;
  });
  if (matched) {
    // The roots are tried nearest first: the steps up to the one that
    // matched.
    proximity = 0;
    // An element that is its own scoping root gets 0, a child of the root gets 1; in precedes()
    // the smaller number wins.
    for (const html::HtmlNode* e = element; e && e != found; e = parent_element_of(e)) ++proximity;
  }
  return matched;
}

// Gives an element's rules, highest precedence first. It starts from the rules its whole chain
// matches and adds those that have to be tried on the element itself. The array belongs to the
// Medium and lasts until its rules are dropped.
const MatchedRule* StyleEngine::matched(const html::HtmlNode* element, const std::u16string& name,
                                        std::uint32_t& count) {
  Medium& m = medium(name);
  if (Medium::Matched* found = m.matched.find(element)) {
    count = found->count;
    return found->rules;
  }
  ++element_matches_;
  if (has_container_rules_) {
    // Container queries read the ancestors' computed styles: made before
    // the matching's scratch is in use.
    if (const html::HtmlNode* parent = parent_element_of(element)) computed(parent, name);
  }
  // Set after the parent's styles are made, for decide() and content_width(), which need the
  // medium's name and are not passed it.
  matching_medium_ = &m.name;
  Medium::Matched result;
  // A node that is not an element gets an empty result, which is cached like any other.
  if (is_element(element)) {
    const Share sh = share(element);
    // Sized for all keys known so far, so that the table need not grow for each new one.
    if (m.key_rules.size() <= sh.key) m.key_rules.resize(representatives_.size());
    if (!m.key_rules[sh.key].ready) gather(m, element, sh.key);
    if (m.chain_rules.size() <= sh.chain) m.chain_rules.resize(chain_count_ + 1);
    if (!m.chain_rules[sh.chain].ready) match_chain(m, element, sh.key, sh.chain);
    const Medium::ChainRules& shared = m.chain_rules[sh.chain];
    result.rules = shared.rules;
    result.count = shared.count;
    const Medium::KeyRules& rules = m.key_rules[sh.key];
    if (!rules.own.empty()) {
      // The rules that read more than ancestry, tried on this element.
      if (++mark_ == 0) {
        std::fill(best_mark_.begin(), best_mark_.end(), 0);
        mark_ = 1;
      }
      hits_.clear();
      const ElementData& data = element_cache_.data(element);
      for (const Trial& t : rules.own) try_rule(t, element, data);
      // Without hits the result keeps pointing at the chain's own array. cascade() compares that
      // pointer to see that the element matched nothing more than its chain.
      if (!hits_.empty()) {
        found_.clear();
        for (std::uint32_t i = 0; i < shared.count; ++i) {
          const MatchedRule& r = shared.rules[i];
          // A rule can match through one selector in the shared set and another in the own set. It
          // must appear once, so it is left to the loop over the hits.
          if (best_mark_[r.entry] != mark_) {
            found_.push_back(r);
          } else if (best_[r.entry] < r.specificity) {
            // Raised here, so that the loop below ranks the rule by the better of its two
            // selectors.
            best_[r.entry] = r.specificity;
          }
        }
        for (std::uint32_t entry : hits_)
          found_.push_back(MatchedRule{entry, best_[entry], rank_of(entry, best_[entry]), layout_[entry] != 0,
                                       proximity_[entry]});
        std::sort(found_.begin(), found_.end(), precedes);
        MatchedRule* stored = m.matched_store.allocate(found_.size());
        std::copy(found_.begin(), found_.end(), stored);
        result.rules = stored;
        result.count = static_cast<std::uint32_t>(found_.size());
      }
    }
  }
  m.matched.put(element) = result;
  count = result.count;
  return result.rules;
}

// Reads a rule's properties into declarations split into longhands, ready for the cascade. The
// base address is kept with the values.
std::shared_ptr<CompiledRule> StyleEngine::compile(CssRule* rule,
                                                   const std::shared_ptr<const std::u16string>& base) {
  auto out = std::make_shared<CompiledRule>();
  // Remembered so that compiled() and compiled_inline() can tell when the rule has been edited
  // since.
  out->value_version = rule->value_version();
  for (const CssEntityPtr& child : rule->children()) {
    CssProperty* property = child->as_property();
    if (!property) continue;
    CompiledDeclaration d;
    d.entity = property;
    std::u16string name = ascii_lower(trim_css(property->raw_name()));
    std::u16string value = property->raw_value();
    // Takes "!important" off value in place and returns whether it was there, so it has to come
    // before the value is read.
    d.important = strip_important(value);
    if (name.size() > 2 && name.compare(0, 2, u"--") == 0) {
      if (!property->is_cut_off()) {
        // Given the raw name rather than the lower-case one, as custom property names are
        // case-sensitive.
        d.custom = std::make_shared<const CustomDeclared>(
            read_custom_declaration(trim_css(property->raw_name()), value));
        d.valid = true;
        d.inherited = true;
      }
      out->declarations.push_back(std::move(d));
      continue;
    }
    if (name.compare(0, 2, u"--") != 0) d.info = find_property(name);
    // The value can be checked now just for the syntax of var(). For "margin: var(--m)" all four
    // longhands get a value pointing to one pending text, and computed() fills them in for each
    // element.
    if (d.info && !property->is_cut_off() && holds_var(value) && var_syntax_valid(value)) {
      // Read for each element once its custom properties are known.
      auto pending = std::make_shared<PendingSubstitution>();
      pending->declared = d.info;
      pending->text = trim_css(value);
      std::vector<int> longhands =
          d.info->is_shorthand() ? d.info->longhands : std::vector<int>{d.info->index};
      for (int l : longhands) {
        auto sv = std::make_shared<SpecifiedValue>();
        sv->property = l;
        sv->base = base;
        sv->pending = pending;
        // True as soon as one longhand is inherited.
        d.inherited = d.inherited || property_table()[l].inherited;
        d.longhands.push_back(std::move(sv));
      }
      d.valid = true;
    } else if (d.info && !property->is_cut_off()) {
      ExpandedDeclaration expanded = expand_declaration(*d.info, value);
      // A second attempt, made just when the standard reading failed, so valid values mean the
      // same in both modes.
      if (!expanded.valid && quirks_) {
        // Quirks mode reads unitless lengths and colours without "#".
        const std::u16string quirky = quirks_value(*d.info, value);
        if (!quirky.empty()) expanded = expand_declaration(*d.info, quirky);
      }
      d.valid = expanded.valid;
      for (LonghandValue& l : expanded.longhands) {
        const PropertyInfo& info = property_table()[l.property];
        d.inherited = d.inherited || info.inherited;
        d.longhands.push_back(make_specified(l.property, expanded.wide, std::move(l.value), base));
      }
    }
    // Added even when it is invalid or unknown: the declaration ranges of nested rules' runs count
    // properties by position, and skipping one would shift the rest.
    out->declarations.push_back(std::move(d));
  }
  return out;
}

// Gives the entry's compiled form, made on first use and made again when the rule's version has
// moved on.
const CompiledRule* StyleEngine::compiled(RuleEntry& entry) {
  // A later run of a rule's declarations shares the rule's compiled form.
  if (entry.part_of >= 0) return compiled(rules_[static_cast<std::size_t>(entry.part_of)]);
  if (entry.compiled && entry.compiled->value_version == entry.rule->value_version())
    return entry.compiled.get();
  // Not freed at once, because cached cascades may still point to its declarations; refresh() lets
  // it go.
  if (entry.compiled) retired_.push_back(std::move(entry.compiled));
  static const std::shared_ptr<const std::u16string> kNoBase;
  entry.compiled = compile(entry.rule, entry.base ? *entry.base : kNoBase);
  return entry.compiled.get();
}

const CompiledRule* StyleEngine::compiled_inline(CssInlineStyle* style) {
  // Keyed by serial number, so the table does not depend on the style object's address.
  std::shared_ptr<CompiledRule>& slot = inline_compiled_[style->serial()];
  if (slot && slot->value_version == style->value_version()) return slot.get();
  if (slot) retired_.push_back(std::move(slot));
  if (!document_base_)
    document_base_ = std::make_shared<const std::u16string>(to_u16(styles_.document_uri()));
  slot = compile(style, document_base_);
  return slot.get();
}

// Gives the style that an element's presentational attributes stand for, or null. Elements with
// the same declarations share one compiled style, so that cascade() can compare the pointers and
// share cascades among them.
const CompiledRule* StyleEngine::attribute_style(const html::HtmlNode* element) {
  if (!may_have_attribute_style(element)) return nullptr;
  bool fresh = false;
  const CompiledRule*& known = element_attribute_styles_.slot(element, fresh);
  if (!fresh) return known;
  // Stored before the early return, so that an element without such declarations is not read
  // again.
  known = nullptr;
  attribute_scratch_.clear();
  if (!attribute_declarations(element, attribute_scratch_)) return nullptr;
  // The key spells out all properties and values, with control characters between them to keep the
  // pieces apart.
  attribute_key_.clear();
  for (const AttributeDeclaration& d : attribute_scratch_) {
    attribute_key_ += d.property;
    attribute_key_ += u'\x1';
    attribute_key_ += d.value;
    attribute_key_ += u'\x2';
  }
  std::unique_ptr<CompiledRule>& slot = attribute_styles_[attribute_key_];
  // A style whose every value was invalid is none.
  if (slot) return known = slot->declarations.empty() ? nullptr : slot.get();
  if (!document_base_)
    document_base_ = std::make_shared<const std::u16string>(to_u16(styles_.document_uri()));
  slot = std::make_unique<CompiledRule>();
  // Taken after the slot was entered in the map, so serials start at 1 and differ from style to
  // style. cascade() uses them in its key.
  slot->attribute_serial = static_cast<std::uint32_t>(attribute_styles_.size());
  for (const AttributeDeclaration& a : attribute_scratch_) {
    CompiledDeclaration d;
    d.info = find_property(a.property);
    if (!d.info) continue;
    ExpandedDeclaration expanded = expand_declaration(*d.info, a.value);
    // A wide keyword or var() in a value an attribute gave is no value.
    if (!expanded.valid || (!expanded.wide.empty() && expanded.wide != u"inherit")) continue;
    d.valid = true;
    for (LonghandValue& l : expanded.longhands) {
      d.inherited = d.inherited || property_table()[l.property].inherited;
      d.longhands.push_back(make_specified(l.property, expanded.wide, std::move(l.value), document_base_));
    }
    slot->declarations.push_back(std::move(d));
  }
  return known = slot->declarations.empty() ? nullptr : slot.get();
}

bool StyleEngine::may_have_inline_style(const html::HtmlNode* element) {
  // The style attribute is the same in every target's tree of a page.
  return share(element).style_attribute || styles_.has_created_inline_styles();
}

// Finds the winning declaration for each property of an element and caches it. Three short cuts
// come before the work: the element's own cached result, that of its chain, and that of any
// element with the same rules. An inline style rules out the last two.
const ElementCascade& StyleEngine::cascade(const html::HtmlNode* element, const std::u16string& name) {
  Medium& m = medium(name);
  if (const ElementCascade** found = m.cascades.find(element)) return **found;
  std::uint32_t all_count = 0;
  const MatchedRule* all = matched(element, name, all_count);
  CssInlineStyle* inline_style = nullptr;
  if (is_element(element) && may_have_inline_style(element))
    inline_style = styles_.get_inline_style(element, false);
  // Elements of one chain that match its rules alone have one cascade.
  // What the element's presentational attributes give (elements alike for
  // the selectors may differ in it).
  const CompiledRule* attributes = is_element(element) ? attribute_style(element) : nullptr;
  std::uint32_t* chain_slot = nullptr;
  if (!inline_style && is_element(element)) {
    const std::uint32_t chain = shares_.find(element)->chain;
    // The same pointer means that matched() added no rules of the element's own to the chain's.
    if (m.chain_rules[chain].rules == all) {
      if (attributes) {
        bool fresh = false;
        // The attribute style is part of the key here, since two elements of one chain may differ
        // in attributes that no selector reads.
        chain_slot = &m.attribute_chain_cascades.emplace(
            (std::uint64_t(chain) << 32) | attributes->attribute_serial, 0, fresh);
      } else {
        if (m.chain_cascades.size() <= chain) m.chain_cascades.resize(chain_count_ + 1, 0);
        chain_slot = &m.chain_cascades[chain];
      }
      // Slots hold the number of a shared cascade counted from 1, so 0 means that none has been
      // made yet.
      if (*chain_slot) {
        const ElementCascade* shared = &m.shared_cascades[*chain_slot - 1].cascade;
        m.cascades.put(element) = shared;
        return *shared;
      }
    }
  }
  // Bit 0 marks a check box or radio button, bit 1 a themed text field or list. Both change the
  // winners below, so they are part of what has to agree for sharing.
  const std::uint32_t flags =
      is_element(element) ? (check_control(element) ? 1u : 0u) | (themed_control(element) ? 2u : 0u) : 0u;
  // Elements that match the same rules, with the same theme, the same
  // attribute style and no inline style, have the same cascade.
  std::uint32_t* same_hash = nullptr;
  if (!inline_style) {
    std::uint64_t hash = 1469598103934665603ull ^ (std::uint64_t(all_count) << 8) ^ flags;
    hash = (hash ^ reinterpret_cast<std::uintptr_t>(attributes)) * 1099511628211ull;
    for (std::uint32_t i = 0; i < all_count; ++i)
      hash = (hash ^ (std::uint64_t(all[i].entry) * 2 + all[i].depends_on_layout)) * 1099511628211ull;
    // The address is kept for writing the new cascade's number at the end; elements of an
    // unordered_map stay in place when others are added.
    same_hash = &m.shared_index.emplace(hash, 0).first->second;
    // Follows the cascades with this hash and compares them in full. A match is also written to
    // the chain's slot, so the next element of the chain is spared the hashing.
    for (std::uint32_t k = *same_hash; k; k = m.shared_cascades[k - 1].next) {
      const Medium::SharedCascade& c = m.shared_cascades[k - 1];
      if (c.count != all_count || c.flags != flags || c.attributes != attributes) continue;
      bool same = true;
      for (std::uint32_t i = 0; i < all_count && same; ++i)
        same = c.rules[i].entry == all[i].entry && c.rules[i].depends_on_layout == all[i].depends_on_layout;
      if (!same) continue;
      if (chain_slot) *chain_slot = k;
      m.cascades.put(element) = &c.cascade;
      return c.cascade;
    }
  }
  ElementCascade out;
  // Author rules come first in the matched run, the user agent's after them.
  std::uint32_t author_count = 0;
  while (author_count < all_count && !rules_[all[author_count].entry].user_agent) ++author_count;
  out.author = all;
  out.author_count = author_count;
  const CompiledRule** compiled_run = m.compiled_store.allocate(all_count);
  for (std::uint32_t i = 0; i < all_count; ++i) compiled_run[i] = compiled(rules_[all[i].entry]);
  out.author_compiled = compiled_run;
  if (inline_style) {
    out.inline_style = inline_style;
    out.inline_compiled = compiled_inline(inline_style);
  }
  // Winners by property, applied in ascending precedence (later overwrite).
  const std::size_t n = property_table().size();
  // Between calls all elements of this array are empty, and the end of this method restores that
  // by clearing the touched ones. put() relies on it to notice a property's first winner.
  if (scratch_winners_.size() != n) scratch_winners_.assign(n, ElementCascade::Winner());
  std::vector<int>& touched = touched_;
  touched.clear();
  scratch_customs_.clear();
  scratch_custom_index_.clear();
  // A later declaration of the same name replaces the earlier one in its place, so each custom
  // property ends up with a single winner.
  auto put_custom = [&](const CompiledDeclaration& d) {
    auto slot = scratch_custom_index_.emplace(std::u16string_view(d.custom->name),
                                              static_cast<std::uint32_t>(scratch_customs_.size()));
    if (slot.second)
      scratch_customs_.push_back(ElementCascade::CustomWinner{d.custom.get(), &d});
    else
      scratch_customs_[slot.first->second] = ElementCascade::CustomWinner{d.custom.get(), &d};
  };
  std::uint32_t applied = 0;
  auto put = [&](int property, const SpecifiedValue* value, const CompiledDeclaration* declaration) {
    ElementCascade::Winner& w = scratch_winners_[property];
    // Listed at its first winner alone, so touched holds each property once however often it is
    // overwritten.
    if (!w.value) touched.push_back(property);
    w = ElementCascade::Winner{property, value, declaration, ++applied};
  };
  // entry: the author rule's entry, whose run of declarations applies.
  auto apply = [&](const CompiledRule& rule, bool important, bool user_agent,
                   const RuleEntry* entry = nullptr) {
    const std::size_t begin = entry ? entry->declaration_begin : 0;
    // A rule's entry may cover just a run of its declarations; the end is cut to the number there
    // are.
    const std::size_t end = entry ? std::min<std::size_t>(entry->declaration_end, rule.declarations.size())
                                  : rule.declarations.size();
    for (std::size_t k = begin; k < end; ++k) {
      const CompiledDeclaration& d = rule.declarations[k];
      if (!d.valid || d.important != important) continue;
      // Attribute styles are applied with user_agent set, as their declarations have no entity to
      // ask.
      if (!user_agent && !d.entity->is_effective()) continue;
      if (d.custom) {
        put_custom(d);
        continue;
      }
      // User agent winners get a null declaration. That is how the tests for styled controls and
      // for author winners tell them from the page's own.
      for (const auto& l : d.longhands) put(l->property, l.get(), user_agent ? nullptr : &d);
    }
  };
  // Matched rules are stored strongest first, so they are applied from the back and stronger ones
  // overwrite weaker ones.
  for (std::uint32_t i = all_count; i > author_count; --i) apply(*compiled_run[i - 1], false, true);
  out.ua_winner_count = static_cast<std::uint32_t>(touched.size());
  ElementCascade::Winner* ua = m.winner_store.allocate(touched.size());
  // A snapshot before any page rule is applied; computed() passes these values on as the ones to
  // revert to.
  for (std::size_t i = 0; i < touched.size(); ++i) ua[i] = scratch_winners_[touched[i]];
  out.ua_winners = ua;
  // Attribute styles: before every author rule, after the user agent's.
  if (attributes) apply(*attributes, false, true);
  // Rules whose container query needs a layout stay listed in the result but give no values.
  for (std::uint32_t i = author_count; i > 0; --i)
    if (!all[i - 1].depends_on_layout) apply(*compiled_run[i - 1], false, false, &rules_[all[i - 1].entry]);
  if (out.inline_compiled) apply(*out.inline_compiled, false, false);
  // Important declarations: earlier layers win, within a layer the usual order.
  bool any_important = false;
  for (std::uint32_t i = 0; i < author_count && !any_important; ++i)
    for (const CompiledDeclaration& d : compiled_run[i]->declarations)
      any_important = any_important || d.important;
  if (any_important) {
    // For important declarations the layers count in reverse, so the matched order cannot be
    // reused. Positions are sorted weakest first and applied in that order.
    std::vector<std::uint32_t> order(author_count);
    for (std::uint32_t i = 0; i < author_count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      const RuleEntry& ea = rules_[all[a].entry];
      const RuleEntry& eb = rules_[all[b].entry];
      // The larger rank goes first. Of layers 0 and 2, layer 2 is applied before layer 0, whose
      // important declarations then overwrite it.
      if (ea.layer != eb.layer) return ea.layer > eb.layer;
      if (!(all[a].specificity == all[b].specificity)) return all[a].specificity < all[b].specificity;
      // The farther scoping root goes first, so that the nearer one is applied later and wins.
      if (all[a].proximity != all[b].proximity) return all[a].proximity > all[b].proximity;
      return ea.order < eb.order;
    });
    for (std::uint32_t i : order)
      if (!all[i].depends_on_layout) apply(*compiled_run[i], true, false, &rules_[all[i].entry]);
  }
  if (out.inline_compiled) apply(*out.inline_compiled, true, false);
  // Applied after the page's and the inline important declarations, since important rules of the
  // user agent outrank both.
  for (std::uint32_t i = all_count; i > author_count; --i) apply(*compiled_run[i - 1], true, true);
  if (flags & 1u)
    for (const auto& reset : theme_check_resets()) put(reset->property, reset.get(), nullptr);
  if (flags & 2u) {
    bool styled = false;
    // A winner with a declaration behind it comes from the page or an inline style; one without
    // comes from the user agent, an attribute or the theme and does not turn the theme off.
    for (int p : theme_styled_properties())
      styled = styled || (scratch_winners_[p].value && scratch_winners_[p].declaration);
    if (!styled)
      for (const auto& radius : theme_radii())
        if (!scratch_winners_[radius->property].declaration) put(radius->property, radius.get(), nullptr);
  }
  // Which author declarations won.
  const std::uint8_t** won = m.won_rows.allocate(author_count);
  // One row for each author rule, in step with author_compiled, and one byte for each declaration
  // of the whole rule, even where the entry covers just a run of them.
  for (std::uint32_t r = 0; r < author_count; ++r) {
    const auto& declarations = compiled_run[r]->declarations;
    std::uint8_t* row = m.won_store.allocate(declarations.size());
    for (std::size_t k = 0; k < declarations.size(); ++k) {
      const CompiledDeclaration& d = declarations[k];
      row[k] = 0;
      if (d.custom) {
        auto at = scratch_custom_index_.find(std::u16string_view(d.custom->name));
        row[k] = at != scratch_custom_index_.end() && scratch_customs_[at->second].declaration == &d;
        continue;
      }
      // One winning longhand is enough: "margin" still counts as won when another rule took
      // margin-top alone.
      for (const auto& l : d.longhands)
        if (scratch_winners_[l->property].declaration == &d) {
          row[k] = 1;
          break;
        }
    }
    won[r] = row;
  }
  out.author_won = won;
  ElementCascade::Winner* winners = m.winner_store.allocate(touched.size());
  for (std::size_t i = 0; i < touched.size(); ++i) {
    winners[i] = scratch_winners_[touched[i]];
    // Empties the scratch element after copying it, which leaves the array ready for the next
    // call.
    scratch_winners_[touched[i]] = ElementCascade::Winner();
  }
  out.winners = winners;
  out.winner_count = static_cast<std::uint32_t>(touched.size());
  ElementCascade::CustomWinner* customs = m.custom_store.allocate(scratch_customs_.size());
  std::copy(scratch_customs_.begin(), scratch_customs_.end(), customs);
  // Sorted by name for the binary search in custom_winner().
  std::sort(customs, customs + scratch_customs_.size(),
            [](const ElementCascade::CustomWinner& a, const ElementCascade::CustomWinner& b) {
              return a.value->name < b.value->name;
            });
  out.custom_winners = customs;
  out.custom_winner_count = static_cast<std::uint32_t>(scratch_customs_.size());
  const ElementCascade* stored = nullptr;
  if (same_hash) {
    const std::uint32_t number = static_cast<std::uint32_t>(m.shared_cascades.size() + 1);
    out.shared = number;
    // The new element links to the former first cascade of this hash, so it must be added before
    // the head is overwritten with its number.
    m.shared_cascades.push_back(Medium::SharedCascade{all, all_count, flags, attributes, out, *same_hash});
    *same_hash = number;
    if (chain_slot) *chain_slot = number;
    stored = &m.shared_cascades.back().cascade;
  } else {
    // These cascades get no number, and computed() makes a style for such an element without
    // looking for one to share.
    m.own_cascades.push_back(out);
    stored = &m.own_cascades.back();
  }
  m.cascades.put(element) = stored;
  return *stored;
}

// Computes the styles of the element and of all ancestors that have none yet, from the top down,
// as each style builds on its parent's. The loop replaces recursion, which deep trees could drive
// too far.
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
    // Indexed by property and null between elements. After each style just the properties that
    // were set are cleared, which spares going over the whole table.
    declared_.assign(n, nullptr);
    reverted_.assign(n, nullptr);
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const html::HtmlNode* e = *it;
    const html::HtmlNode* parent = is_element(e->parent()) ? e->parent() : nullptr;
    // Present by now: the parent was either computed earlier or handled in the round before.
    const ComputedStyle* parent_style = parent ? *m.computed.find(parent) : nullptr;
    const ComputedStyle* root_style = parent_style ? parent_style->root : nullptr;
    const ElementCascade& c = cascade(e, name);
    // The style follows from the cascade and the parent's style alone.
    std::uint64_t key = 0;
    if (c.shared) {
      // Cascade 3 below a parent style of serial 7 gives (3 << 32) | 7. Elements with the same
      // pair take the same style object.
      key = (std::uint64_t(c.shared) << 32) | (parent_style ? parent_style->serial : 0);
      auto same = m.shared_styles.find(key);
      if (same != m.shared_styles.end()) {
        m.computed.put(e) = same->second;
        continue;
      }
    }
    for (std::uint32_t i = 0; i < c.winner_count; ++i) declared_[c.winners[i].property] = c.winners[i].value;
    for (std::uint32_t i = 0; i < c.ua_winner_count; ++i)
      reverted_[c.ua_winners[i].property] = c.ua_winners[i].value;
    // An element that declares no custom properties points to its parent's set instead of copying
    // it.
    const CustomProperties* customs = parent_style ? parent_style->custom : nullptr;
    if (c.custom_winner_count) {
      custom_scratch_.clear();
      for (std::uint32_t i = 0; i < c.custom_winner_count; ++i)
        custom_scratch_.push_back(c.custom_winners[i].value);
      customs = resolve_custom_properties(customs, custom_scratch_.data(), custom_scratch_.size(), m.customs);
    }
    // A second pass, because var() can be replaced only after the element's own custom properties
    // have been resolved.
    for (std::uint32_t i = 0; i < c.winner_count; ++i)
      if (c.winners[i].value->pending)
        declared_[c.winners[i].property] = substituted(m, *c.winners[i].value, customs);
    ComputedStyle& style = *m.styles.allocate(1);
    style = ComputedStyle();
    compute_style(style, e, parent_style, root_style, c, declared_, reverted_, m.strings, viewport_);
    style.custom = customs;
    // Counted from 1, which leaves 0 free to mean "no parent" in the key above.
    style.serial = ++m.style_count;
    for (std::uint32_t i = 0; i < c.winner_count; ++i) declared_[c.winners[i].property] = nullptr;
    for (std::uint32_t i = 0; i < c.ua_winner_count; ++i) reverted_[c.ua_winners[i].property] = nullptr;
    m.computed.put(e) = &style;
    if (c.shared) m.shared_styles.emplace(key, &style);
  }
  return **m.computed.find(element);
}

// Gives the value of one longhand whose declaration holds var(), with this element's custom
// properties put in. The text is expanded once for each property, base and result, so all
// longhands of a shorthand and all elements with the same text share the work.
const SpecifiedValue* StyleEngine::substituted(Medium& m, const SpecifiedValue& pending,
                                               const CustomProperties* customs) {
  std::u16string text;
  if (substitute_var(pending.pending->text, customs, text)) {
    // The key starts with the bytes of the two pointers, taken as text units, followed by the
    // substituted text. The pointers have a fixed length, so the parts cannot run into one
    // another.
    std::u16string key(reinterpret_cast<const char16_t*>(&pending.pending->declared),
                       sizeof(const PropertyInfo*) / sizeof(char16_t));
    const std::u16string* base = pending.base.get();
    key.append(reinterpret_cast<const char16_t*>(&base), sizeof base / sizeof(char16_t));
    key += text;
    auto found = m.substituted.find(key);
    // A text that is invalid for the property is stored as an empty list, so it is not parsed
    // again and falls through to unset each time.
    if (found == m.substituted.end()) {
      std::vector<std::shared_ptr<const SpecifiedValue>> longhands;
      ExpandedDeclaration expanded = expand_declaration(*pending.pending->declared, text);
      if (expanded.valid)
        for (LonghandValue& l : expanded.longhands)
          longhands.push_back(make_specified(l.property, expanded.wide, std::move(l.value), pending.base));
      found = m.substituted.emplace(std::move(key), std::move(longhands)).first;
    }
    for (const auto& l : found->second)
      if (l->property == pending.property) return l.get();
  }
  // Invalid at computed-value time: the property inherits if it is an
  // inherited one and takes its initial value otherwise, as with unset.
  static const std::vector<std::shared_ptr<const SpecifiedValue>> unset = [] {
    std::vector<std::shared_ptr<const SpecifiedValue>> v;
    for (const PropertyInfo& info : property_table())
      v.push_back(make_specified(info.index, u"unset", ValueList()));
    return v;
  }();
  // Looked up by property index, which depends on the property table listing its entries in the
  // order of their indexes.
  return unset[pending.property].get();
}

// Describes an element as a selector would: a div with id "main" and class " a  b" gives
// "div#main.a.b". Null gives an empty text.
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
        // Runs of blanks yield empty names, which are skipped so that no lone dots appear.
        if (!current.empty()) out += u"." + current;
        current.clear();
      } else {
        current.push_back(c);
      }
    }
    // The last class has no blank after it and is added here.
    if (!current.empty()) out += u"." + current;
  }
  return out;
}

}  // namespace detail
}  // namespace css
