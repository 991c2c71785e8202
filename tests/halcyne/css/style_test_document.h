#pragma once

// A document's CSS side made in memory for the style engine's tests: the
// trees of a page's markup (every target's, as a load builds them) and
// sheets added as <style> blocks or linked sheets served from a map, the
// style attribute read from the universal tree as a load reads it.
//
//   StyleDocument doc("<div id=a class=x></div>", {u"div { color: red }"});
//   const html::HtmlNode* a = doc.by_id(u"a");
//   auto summary = doc.styles->get_element_style(a, u"screen")->get_summary(nullptr);

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "halcyne/css/css_document_styles.h"
#include "halcyne/css/css_element_style.h"
#include "halcyne/css/css_style_engine.h"
#include "halcyne/html/html_utils.h"
#include "halcyne/html/meta_tree.h"
#include "halcyne/html/tree_set_builder.h"
#include "tests/halcyne/css/css_test_support.h"

namespace qv_css_test {

class StyleDocument {
 public:
  // html is UTF-8 markup; each sheet becomes a <style> block in order.
  explicit StyleDocument(const std::string& html, const std::vector<std::u16string>& blocks = {},
                         const std::vector<html::ConditionTarget>& targets = {})
      : styles(std::make_shared<css::CssDocumentStyles>(u"http://site.test/page.html")) {
    set = html::detail::build_tree_set(html, targets, html::detail::TreeSetOptions());
    styles->set_trees(html::MetaTree(set, set->trees.front().get()));
    styles->set_fetcher([this](const tools::module_wstring& uri) {
      css::FetchedStyleSheet result;
      auto it = files.find(su(uri));
      if (it != files.end()) {
        result.readable = true;
        result.text = mw(it->second);
      }
      return result;
    });
    styles->set_attribute_reader([](const html::HtmlNode* element) {
      css::StyleAttribute attribute;
      if (const tools::module_wstring* value = element ? element->attribute(u"style") : nullptr) {
        attribute.present = true;
        attribute.text = *value;
      }
      return attribute;
    });
    for (const std::u16string& block : blocks) add_block(block);
  }
  StyleDocument(const StyleDocument&) = delete;
  StyleDocument& operator=(const StyleDocument&) = delete;

  std::shared_ptr<css::CssStyleSheet> add_block(const std::u16string& text, const std::u16string& media = u"",
                                                int first_line = 0, std::int64_t owner_offset = -1) {
    return styles->add_style_block(mw(text), first_line,
                                   css::StyleSheetOptions{mw(media), true, owner_offset});
  }

  // Adds the page's own <style> elements as blocks, with their media.
  void add_page_style_blocks() {
    for (const html::HtmlNode* e : elements()) {
      if (e->name() != u"style") continue;
      std::u16string text;
      for (const html::HtmlNode* c : e->children()) text += su(c->text());
      const tools::module_wstring* media = e->attribute(u"media");
      add_block(text, media ? su(*media) : u"", 0, e->source_offset());
    }
  }

  // A linked sheet at http://site.test/<name>, whose imports come from files.
  std::shared_ptr<css::CssStyleSheet> add_link(const std::u16string& name, const std::u16string& text,
                                               const std::u16string& media = u"", bool takes_part = true) {
    std::u16string href = u"http://site.test/" + name;
    files[href] = text;
    return styles->add_linked_sheet(mw(href), {true, mw(text), {}},
                                    css::StyleSheetOptions{mw(media), takes_part});
  }

  // The universal tree's root, or the tree of the index-th target.
  const html::HtmlNode* root(std::size_t tree = 0) const {
    return html::MetaTree(set, set->trees.at(tree).get()).root();
  }

  // Elements in document order.
  std::vector<const html::HtmlNode*> elements(std::size_t tree = 0) const {
    std::vector<const html::HtmlNode*> out;
    for (const html::HtmlNode& n : set->trees.at(tree)->nodes)
      if (n.kind() == html::node_kind::element) out.push_back(&n);
    return out;
  }

  const html::HtmlNode* by_id(const std::u16string& id, std::size_t tree = 0) const {
    for (const html::HtmlNode* e : elements(tree)) {
      const tools::module_wstring* value = e->attribute(u"id");
      if (value && su(*value) == id) return e;
    }
    return nullptr;
  }

  const html::HtmlNode* first(const std::u16string& tag, std::size_t tree = 0) const {
    for (const html::HtmlNode* e : elements(tree))
      if (su(e->name()) == tag) return e;
    return nullptr;
  }

  css::detail::StyleEngine& engine() {
    css::detail::StyleEngine& e = styles->style_engine();
    e.refresh();
    return e;
  }

  // The computed value of a longhand under a medium.
  std::u16string computed(const html::HtmlNode* element, const std::u16string& property,
                          const std::u16string& medium = u"screen") {
    const css::detail::PropertyInfo* info = css::detail::find_property(property);
    if (!info) return u"<unknown property>";
    const std::u16string* value = engine().computed(element, medium).value(info->index);
    return value ? *value : u"<none>";
  }

  std::shared_ptr<const css::CssStyleSummary> summary(const html::HtmlNode* element,
                                                      const std::u16string& medium = u"screen",
                                                      const std::vector<css::CssEntity*>* added = nullptr) {
    auto style = styles->get_element_style(element, mw(medium));
    return style ? style->get_summary(added) : nullptr;
  }

  std::shared_ptr<html::detail::TreeSet> set;
  std::shared_ptr<css::CssDocumentStyles> styles;
  std::map<std::u16string, std::u16string> files;
};

// The states of every declaration of every rule of a summary's group,
// rule by rule: "0 1 | 2" is a rule with two declarations then a rule with
// one.
inline std::string states(const css::CssStyleSummary& summary, std::size_t group) {
  std::string out;
  for (const auto& rule : summary.group(group).rules) {
    if (!out.empty()) out += " | ";
    std::string one;
    for (const auto& p : rule.properties) one += (one.empty() ? "" : " ") + std::to_string(p.state);
    out += one;
  }
  return out;
}

}  // namespace qv_css_test
