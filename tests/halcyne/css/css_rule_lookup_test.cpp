// How the style engine finds the rules an element matches: the first look
// at selector texts that stands in for parsing them, and the sharing of
// matches between elements alike in what selectors read, checked against
// trying every rule on every element.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "halcyne/css/css_at_rule.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_selector_list.h"
#include "tests/halcyne/css/style_test_document.h"

namespace {

using namespace qv_css_test;
using css::detail::QuickKey;
using css::detail::QuickName;
using css::detail::SelectorList;

// Depth-first walk in child order. A child that is a rule gives up its selector text and is not
// entered; a child that is no rule but holds others is walked in turn, so rules nested in at-rules
// at whatever depth reach visit as well.
void each_selector_text(css::detail::CssEntityContainer& container,
                        const std::function<void(const std::u16string&)>& visit) {
  for (const css::CssEntityPtr& child : container.children()) {
    if (css::CssRule* rule = child->as_rule()) {
      const std::u16string& text = rule->selector().raw();
      // Empty texts and those beginning with '@' are not selectors. Passing them on would distort
      // the share of texts the scan is expected to read.
      if (!text.empty() && text[0] != u'@') visit(text);
    } else if (css::detail::CssEntityContainer* inner = child->as_container()) {
      each_selector_text(*inner, visit);
    }
  }
}

// Where the first look reads a text, its keys are the parsed list's.
void expect_scan_agrees(const std::u16string& text, bool expect_read) {
  std::vector<QuickKey> keys;
  std::vector<QuickName> names;
  const bool read = css::detail::quick_scan(text, keys, names);
  EXPECT_EQ(read, expect_read) << narrow(text);
  // A text given up has no keys to compare; whether giving up was right has been checked just
  // above.
  if (!read) return;
  SelectorList list = SelectorList::parse(text);
  // The scan may accept a text that the parser then rejects. There is no parsed list to hold the
  // keys against, so nothing more is asked of it.
  if (!list.valid()) return;
  // One key per selector of the outer list: a[href$=".pdf"], a[title='x,y'] must give two, as the
  // comma in the quotes parts nothing. A failure here leaves the helper, since the loop below uses
  // an index into keys on the list as well.
  ASSERT_EQ(keys.size(), list.size()) << narrow(text);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].kind, list.key(i).kind) << narrow(text) << " #" << i;
    EXPECT_EQ(std::u16string(keys[i].value), list.key(i).value) << narrow(text) << " #" << i;
  }
  // Every attribute the list tests was seen.
  std::vector<std::u16string> tested;
  list.attribute_names(tested);
  for (const std::u16string& name : tested) {
    bool seen = false;
    // The check runs one way: the scan may name more attributes than the list tests, but not
    // fewer. Ids are passed over so that #hidden cannot stand in for [hidden], and the scan's
    // names are lowered because it keeps them as written.
    for (const QuickName& n : names)
      seen = seen || (n.kind != QuickName::id && css::detail::ascii_lower(std::u16string(n.name)) == name);
    EXPECT_TRUE(seen) << narrow(text) << " [" << narrow(name) << "]";
  }
}

TEST(QuickScanTest, KeysAgreeWithTheParserOnTheFixtureSheets) {
  // The share is compared in whole numbers and must be above 95 percent: of 1000 texts, 951 read
  // would pass and 950 would fail. Sheets that yield no texts fail too, since 0 is not greater
  // than 0.
  std::size_t read = 0, total = 0;
  for (const char* name : {"bootstrap.css", "bootstrap-theme.css", "jquery-ui.css"}) {
    auto sheet = parse(read_fixture(name));
    each_selector_text(*sheet, [&](const std::u16string& text) {
      std::vector<QuickKey> keys;
      std::vector<QuickName> names;
      ++total;
      if (!css::detail::quick_scan(text, keys, names)) return;
      ++read;
      // This scans the text a second time, now comparing its keys and names with the parsed
      // list's.
      expect_scan_agrees(text, true);
    });
  }
  // The look reads nearly every selector of common sheets.
  EXPECT_GT(read * 100, total * 95) << read << " of " << total;
}

TEST(QuickScanTest, ReadsWhatItCanAndGivesUpOnTheRest) {
  // The flag tells whether the scan takes the text, not whether the text is a valid selector: DIV
  // is valid, yet left to the parser.
  struct Case {
    const char16_t* text;
    bool read;
  };
  const Case cases[] = {
      {u"div", true},
      {u"#main.note > p", true},
      {u"ul li a.active, .nav > li:first-child", true},
      {u"a[href$=\".pdf\"], a[title='x,y']", true},
      {u"input:not([type=checkbox], .x) + label", true},
      {u"li:nth-child(2n+1 of .item)", true},
      {u"p::before, p:hover", true},
      {u"  td ,  th  ", true},
      {u":is(h1, h2) ~ p", true},
      {u"*", true},
      {u"[data-x]", true},
      // Given up: escapes, comments, namespaces, upper case types, numbers.
      {u".a\\:b", false},
      {u"a /* c */ b", false},
      {u"svg|rect", false},
      {u"[lang|=en]", false},
      {u"DIV", false},
      {u".5x", false},
      {u"#1a", false},
      {u"a)", false},
      {u"a[b", false},
      {u"a, b {", false},
      {u"p\xD800", false},
  };
  for (const Case& c : cases) expect_scan_agrees(c.text, c.read);
  // The length is given because a string built from the bare pointer would end at the null and
  // test only "a", which the scan reads.
  expect_scan_agrees(std::u16string(u"a\0b", 3), false);
}

TEST(QuickScanTest, NamesTestedAttributesAndIds) {
  std::vector<QuickKey> keys;
  std::vector<QuickName> names;
  // Covers a bare attribute test, one with a value and spaces around its parts, and an id inside
  // :not(). The names must come in the order of the text, with Rel keeping its capital, and the
  // type a adds none.
  ASSERT_TRUE(css::detail::quick_scan(u"#top [hidden], a[ Rel = x ]:not(#x)", keys, names));
  std::vector<std::pair<int, std::u16string>> got;
  for (const QuickName& n : names) got.emplace_back(n.kind, std::u16string(n.name));
  EXPECT_EQ(got, (std::vector<std::pair<int, std::u16string>>{{QuickName::id, u"top"},
                                                              {QuickName::attribute, u"hidden"},
                                                              {QuickName::attribute_value, u"Rel"},
                                                              {QuickName::id, u"x"}}));
}

// Every rule tried on every element: what the engine's matching must give.
void expect_matching_as_trying_every_rule(StyleDocument& doc, const std::u16string& medium) {
  css::detail::StyleEngine& engine = doc.engine();
  const auto& rules = engine.rules();
  // Serves only the direct matching below, and is kept across all elements and trees.
  css::detail::ElementCache cache;
  std::size_t matched_total = 0;
  for (std::size_t tree = 0; tree < doc.set->trees.size(); ++tree) {
    for (const html::HtmlNode* element : doc.elements(tree)) {
      // Pairs of rule index and specificity, so a rule found through the wrong selector of its
      // list shows up as well as a missing or extra rule.
      std::set<std::pair<std::uint32_t, std::uint32_t>> expected;
      for (std::uint32_t i = 0; i < rules.size(); ++i) {
        const css::detail::RuleEntry& entry = rules[i];
        // A rule may stand under several media lists, and each of them must match the medium; a
        // rule with none applies everywhere.
        bool applies = true;
        if (entry.media)
          for (const auto& list : *entry.media) applies = applies && list->matches(medium);
        css::detail::Specificity best;
        if (applies && entry.selector_list().matches(element, cache, &best)) expected.emplace(i, best.value);
      }
      std::uint32_t count = 0;
      const css::detail::MatchedRule* run = engine.matched(element, medium, count);
      std::set<std::pair<std::uint32_t, std::uint32_t>> got;
      for (std::uint32_t k = 0; k < count; ++k) {
        got.emplace(run[k].entry, run[k].specificity.value);
        // Ranks must fall strictly along the run. This also catches neighbours of equal rank,
        // which the set would hide if one rule were given twice.
        if (k > 0) {
          EXPECT_GT(run[k - 1].rank, run[k].rank);
        }
      }
      EXPECT_EQ(got, expected) << narrow(su(html::utils::get_text_route(element, false)));
      // Keeps the comparison from passing on nothing: two empty sets are equal, so at least one
      // match is needed over the whole document.
      matched_total += count;
    }
  }
  EXPECT_GT(matched_total, 0u);
}

std::unique_ptr<StyleDocument> fixture_page(const std::string& page, const std::vector<std::string>& sheets) {
  auto doc = std::make_unique<StyleDocument>(read_fixture_bytes("pages/" + page));
  doc->add_page_style_blocks();
  // Each name serves both as the link's address and as the fixture to read, and the sheets are
  // added in the order given.
  for (const std::string& sheet : sheets)
    doc->add_link(su(tools::windows::utf8_to_utf16(sheet)), read_fixture(sheet));
  return doc;
}

TEST(SharedMatchingTest, BootstrapPageMatchesAsTryingEveryRule) {
  auto doc = fixture_page("bootstrap_components.html", {"bootstrap.css", "bootstrap-theme.css"});
  expect_matching_as_trying_every_rule(*doc, u"screen");
  // The same document is asked again for another medium, so matches found for screen must not be
  // handed out for print.
  expect_matching_as_trying_every_rule(*doc, u"print");
}

TEST(SharedMatchingTest, JQueryUiPageMatchesAsTryingEveryRule) {
  auto doc = fixture_page("jquery_ui_widgets.html", {"jquery-ui.css"});
  expect_matching_as_trying_every_rule(*doc, u"screen");
}

TEST(SharedMatchingTest, SelectorPagesMatchAsTryingEveryRule) {
  for (const char* page : {"selectors.html", "selectors_quirks.html"}) {
    // No sheets are linked, so the page's own style blocks must supply the rules.
    auto doc = fixture_page(page, {});
    expect_matching_as_trying_every_rule(*doc, u"screen");
  }
}

// Alike elements share matches only as far as selectors cannot tell them
// apart: siblings' positions, attributes the sheet tests, ancestors.
TEST(SharedMatchingTest, ElementsThatLookAlikeStillMatchByTheirOwnPlace) {
  StyleDocument doc(
      "<!DOCTYPE html><ul class=l><li>a</li><li>b</li><li data-x=1>c</li><li data-x=2>d</li></ul>"
      "<ol><li>e</li><li>f</li></ol><div id=d1><p>x</p></div><div id=d2><p>y</p></div>"
      "<form><fieldset disabled><input id=i1></fieldset><input id=i2><input id=i3 required></form>",
      {u"li:first-child { color: red } li + li { color: blue } [data-x='2'] { top: 1px }"
       u" .l li { left: 1px } #d2 p { right: 1px } input:disabled { top: 2px } :required { left: 3px }"
       u" li:nth-child(odd) { bottom: 1px } p:only-child { margin-top: 1px }"});
  // The list items differ in place, in parent and in the value of data-x: c and d both carry the
  // attribute, but only d may take top: 1px. The two paragraphs differ only in their parent's id.
  expect_matching_as_trying_every_rule(doc, u"screen");
  // Nothing on i1 itself says it is disabled; that comes from its fieldset. An engine that went by
  // the element's own attributes would give i1 and i2 the same answer.
  EXPECT_EQ(doc.computed(doc.by_id(u"i1"), u"top"), u"2px");
  EXPECT_EQ(doc.computed(doc.by_id(u"i2"), u"top"), u"auto");
  EXPECT_EQ(doc.computed(doc.by_id(u"i3"), u"left"), u"3px");
}

}  // namespace
