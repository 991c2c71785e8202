// libFuzzer target for the style side's readers of outside text: selector
// lists (parsed, looked at for their keys, matched against a small page),
// media query lists (under every medium), @supports conditions, and
// declaration values (against every property of the table, and through the
// cascade to computed values). The input is read as UTF-16 code units
// (pairs of bytes); its first unit picks how it is used (and for a value,
// the property). Nothing may crash,
// read out of bounds, leak or hang, and where the first look at a selector
// text reads it, its keys must equal the parsed list's (a difference aborts).
//
// Not part of the normal build or `make test`. Build it with clang and
// AddressSanitizer in a tree of its own:
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
//         -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
//         -DQV_FUZZ=ON -DQV_SANITIZE=address
//   cmake --build build-fuzz --target css_parsers_fuzz
//   mkdir -p fuzz-corpus && build-fuzz/tests/css_parsers_fuzz -max_total_time=300 -max_len=8192 fuzz-corpus
//
// (needs clang and libclang-rt-14-dev, both in scripts/install-deps.sh).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "halcyne/css/css_document_styles.h"
#include "halcyne/css/css_media_query.h"
#include "halcyne/css/css_property_table.h"
#include "halcyne/css/css_selector_list.h"
#include "halcyne/css/css_style_engine.h"
#include "halcyne/html/meta_tree.h"
#include "halcyne/html/tree_set_builder.h"

namespace {

const char kPage[] =
    "<!DOCTYPE html><html lang=en><body><div id=a class='x y'><p title=t>one <b>two</b></p><ul><li>1</li>"
    "<li class=x>2</li></ul><input type=checkbox checked disabled><select><option>o</option></select></div>"
    "<svg><rect/></svg></body></html>";

struct Page {
  std::shared_ptr<html::detail::TreeSet> set =
      html::detail::build_tree_set(kPage, {}, html::detail::TreeSetOptions());
  std::vector<const html::HtmlNode*> elements;
  Page() {
    for (const html::HtmlNode& n : set->trees.front()->nodes)
      if (n.kind() == html::node_kind::element) elements.push_back(&n);
  }
};

Page& page() {
  static Page p;
  return p;
}

void fuzz_selector(const std::u16string& text) {
  css::detail::SelectorList list = css::detail::SelectorList::parse(text);
  std::vector<css::detail::QuickKey> keys;
  std::vector<css::detail::QuickName> names;
  if (css::detail::quick_scan(text, keys, names) && list.valid()) {
    if (keys.size() != list.size()) std::abort();
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i].kind != list.key(i).kind || keys[i].value != list.key(i).value) std::abort();
  }
  css::detail::ElementCache cache;
  for (const html::HtmlNode* e : page().elements) {
    css::detail::Specificity best;
    list.matches(e, cache, &best);
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    list.text(i);
    list.ancestry_only(i);
  }
}

void fuzz_media(const std::u16string& text) {
  css::detail::MediaQueryList list = css::detail::MediaQueryList::parse(text);
  for (const std::u16string& medium : css::detail::known_media()) list.matches(medium);
  list.matches(u"speech");
  css::detail::supports_condition(text);
}

// The value against one property of the table (picked by the input) and the
// shorthands that spread by code of their own.
void fuzz_value(const std::u16string& text, std::uint8_t pick) {
  const auto& table = css::detail::property_table();
  css::detail::expand_declaration(table[pick * 7 % table.size()], text);
  for (const char16_t* name : {u"font", u"background", u"grid", u"border", u"flex", u"transition"})
    css::detail::expand_declaration(*css::detail::find_property(name), text);
}

// A sheet of the input through the whole cascade to every element's
// computed style.
void fuzz_cascade(const std::u16string& text) {
  auto styles = std::make_shared<css::CssDocumentStyles>(u"http://fuzz.test/page.html");
  styles->set_trees(html::MetaTree(page().set, page().set->trees.front().get()));
  styles->add_style_block(tools::module_wstring(text.data(), text.size()), 0);
  css::detail::StyleEngine& engine = styles->style_engine();
  engine.refresh();
  for (const html::HtmlNode* e : page().elements) {
    engine.cascade(e, u"screen");
    engine.computed(e, u"print");
  }
  if (auto style = styles->get_element_style(page().elements.back(), u"all")) style->get_summary(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::u16string text;
  for (std::size_t i = 2; i + 1 < size; i += 2)
    text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  switch (data[0] % 5) {
    case 0:
      fuzz_selector(text);
      break;
    case 1:
      fuzz_media(text);
      break;
    case 2:
      fuzz_value(text, data[1]);
      break;
    case 3:
      // A rule around the text, for the cascade's own readers.
      fuzz_cascade(u"div, " + text + u" { color: red; margin: 1em }");
      break;
    default:
      fuzz_cascade(text);
      break;
  }
  return 0;
}
