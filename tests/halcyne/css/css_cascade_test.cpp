// The cascade and the style summary: cascade order, property states,
// groups and their headings, identities, inline styles seen from every
// target's tree, lines, the computed properties' order, what an edit keeps
// and what it drops, and the model's versions.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <functional>
#include <map>
#include <set>
#include <unordered_set>

#include "halcyne/css/css_at_rule.h"
#include "halcyne/css/css_property.h"
#include "tests/halcyne/css/style_test_document.h"
#include "tests/halcyne/halcyne_test_support.h"

namespace {

using namespace qv_css_test;

// The i-th child of an entity (a rule's declaration, a sheet's rule).
css::CssEntity* nth(const css::CssEntityList& children, std::size_t i) {
  // The index is not checked, so it must be less than the number of children. The pointer is
  // borrowed: the list keeps the ownership, and an entity erased from it must not be used through
  // this pointer unless something else holds it.
  return std::next(children.begin(), static_cast<std::ptrdiff_t>(i))->get();
}

// ---- Cascade order ---------------------------------------------------------

struct OrderCase {
  const char* name;
  const char* markup;  // holds the element #t
  // Each text becomes a block of its own, added in this order, so two entries test the order of
  // sheets and one entry with two rules tests the order inside a sheet.
  std::vector<std::u16string> blocks;
  const char16_t* property;
  const char16_t* value;
  std::map<std::u16string, std::u16string> files = {};  // imported sheets
};

// In the nested layers row, rules placed directly in a come after those of its inner layer x, so 2
// beats both the 1 and the 3 that a.x adds later. For important declarations the order of layers
// turns round, and a layered one beats an unlayered one. In a sheet without layers revert-layer
// rolls back the unlayered author rules together, so flex goes too and the user agent's block is
// left.
TEST(CascadeOrderTest, EachRuleOfTheCascadeDecides) {
  // An invalid value and a var() of nothing fail at different times. z-index: nonsense is dropped
  // before the cascade, so the earlier 1 stays. var(--x) cannot be judged until it is substituted,
  // so it wins first and fails afterwards; by then the 1 is out of the running and the property
  // falls to its initial auto.
  const OrderCase cases[] = {
      {"author over user agent", "<div id=t>", {u"div { display: inline }"}, u"display", u"inline"},
      {"user agent alone", "<div id=t>", {}, u"display", u"block"},
      {"specificity", "<div id=t>", {u"#t { z-index: 1 } div { z-index: 2 }"}, u"z-index", u"1"},
      {"order of appearance",
       "<div id=t class=a>",
       {u".a { z-index: 1 } .a { z-index: 2 }"},
       u"z-index",
       u"2"},
      {"later sheet", "<div id=t class=a>", {u".a { z-index: 1 }", u".a { z-index: 2 }"}, u"z-index", u"2"},
      {"important over specificity",
       "<div id=t>",
       {u"div { z-index: 1 !important } #t { z-index: 2 }"},
       u"z-index",
       u"1"},
      {"inline over id", "<div id=t style='z-index: 3'>", {u"#t#t { z-index: 2 }"}, u"z-index", u"3"},
      {"important over inline",
       "<div id=t style='z-index: 3'>",
       {u"div { z-index: 1 !important }"},
       u"z-index",
       u"1"},
      {"inline important over important",
       "<div id=t style='z-index: 3 !important'>",
       {u"#t { z-index: 1 !important }"},
       u"z-index",
       u"3"},
      {"later layer over specificity",
       "<div id=t>",
       {u"@layer a, b; @layer b { div { z-index: 2 } } @layer a { #t#t { z-index: 1 } }"},
       u"z-index",
       u"2"},
      {"unlayered over layered",
       "<div id=t>",
       {u"div { z-index: 5 } @layer x { #t { z-index: 1 } }"},
       u"z-index",
       u"5"},
      {"important: earlier layer wins",
       "<div id=t>",
       {u"@layer a { div { z-index: 1 !important } } @layer b { div { z-index: 2 !important } }"},
       u"z-index",
       u"1"},
      {"important: layered over unlayered",
       "<div id=t>",
       {u"div { z-index: 3 !important } @layer a { div { z-index: 1 !important } }"},
       u"z-index",
       u"1"},
      {"nested layers",
       "<div id=t>",
       {u"@layer a { @layer x { div { z-index: 1 } } div { z-index: 2 } } @layer a.x { div { z-index: 3 } }"},
       u"z-index",
       u"2"},
      {"import before its importer",
       "<div id=t>",
       {u"@import 'i.css'; #t { z-index: 2 }"},
       u"z-index",
       u"2",
       {{u"http://site.test/i.css", u"#t { z-index: 1 }"}}},
      {"import after an earlier sheet",
       "<div id=t>",
       {u"#t { z-index: 1 }", u"@import 'i.css';"},
       u"z-index",
       u"2",
       {{u"http://site.test/i.css", u"#t { z-index: 2 }"}}},
      {"import into a layer",
       "<div id=t>",
       {u"@import 'i.css' layer(base); div { z-index: 2 }"},
       u"z-index",
       u"2",
       {{u"http://site.test/i.css", u"#t { z-index: 1 }"}}},
      {"import with a failing supports()",
       "<div id=t>",
       {u"@import 'i.css' supports(display: nonsense); div { z-index: 2 }"},
       u"z-index",
       u"2",
       {{u"http://site.test/i.css", u"#t { z-index: 1 }"}}},
      {"shorthand after longhand",
       "<div id=t class=a>",
       {u".a { margin-top: 5px } .a { margin: 1px }"},
       u"margin-top",
       u"1px"},
      {"longhand of higher specificity",
       "<div id=t>",
       {u"#t { margin-left: 5px } div { margin: 1px }"},
       u"margin-left",
       u"5px"},
      {"the shorthand's other longhands",
       "<div id=t>",
       {u"#t { margin-left: 5px } div { margin: 1px }"},
       u"margin-right",
       u"1px"},
      {"important shorthand",
       "<div id=t>",
       {u"div { margin: 2px !important } #t { margin-top: 5px }"},
       u"margin-top",
       u"2px"},
      {"invalid value ignored",
       "<div id=t class=a>",
       {u".a { z-index: 1 } .a { z-index: nonsense }"},
       u"z-index",
       u"1"},
      {"unknown property ignored",
       "<div id=t>",
       {u"div { z-index: 1; zindex: 2; -webkit-z: 3 }"},
       u"z-index",
       u"1"},
      {"var() of nothing wins, invalid at computed-value time",
       "<div id=t class=a>",
       {u".a { z-index: 1 } .a { z-index: var(--x) }"},
       u"z-index",
       u"auto"},
      {"var() substituted",
       "<div id=t class=a>",
       {u".a { z-index: 1 } .a { --x: 3 } .a { z-index: var(--x) }"},
       u"z-index",
       u"3"},
      {"revert goes back to the user agent",
       "<div id=t class=a>",
       {u"div { display: inline } .a { display: revert }"},
       u"display",
       u"block"},
      {"revert-layer",
       "<div id=t class=a>",
       {u"div { display: flex } .a { display: revert-layer }"},
       u"display",
       u"block"},
      {"unmatched media block", "<div id=t>", {u"@media print { div { z-index: 1 } }"}, u"z-index", u"auto"},
  };
  for (const OrderCase& c : cases) {
    StyleDocument doc(std::string("<!DOCTYPE html>") + c.markup, {});
    // The files are put in place before any block is added, so an @import finds its text whenever
    // the block is read.
    doc.files = c.files;
    for (const std::u16string& block : c.blocks) doc.add_block(block);
    EXPECT_EQ(doc.computed(doc.by_id(u"t"), c.property), c.value) << c.name;
  }
}

// Entities that are not effective take no part: a switched-off declaration,
// rule or block.
TEST(CascadeOrderTest, SwitchedOffEntitiesTakeNoPart) {
  // left and top serve as witnesses beside z-index: they show whether switching one thing off
  // takes its neighbours along.
  StyleDocument doc("<!DOCTYPE html><div id=t class=a></div>",
                    {u".a { z-index: 1 }\n#t { z-index: 2; left: 1px }\n@media screen { div { top: 3px } }"});
  const html::HtmlNode* t = doc.by_id(u"t");
  EXPECT_EQ(doc.computed(t, u"z-index"), u"2");
  auto sheet = doc.styles->get_style_sheets().front();
  css::CssRule* id_rule = nth(sheet->children(), 1)->as_rule();
  css::CssEntity* z = nth(id_rule->children(), 0);
  z->set_enabled(false);
  EXPECT_EQ(doc.computed(t, u"z-index"), u"1");
  EXPECT_EQ(doc.computed(t, u"left"), u"1px");
  // Switched back on before the rule goes off; otherwise the 1 read next could still come from the
  // declaration's switch and would say nothing about the rule's.
  z->set_enabled(true);
  id_rule->set_enabled(false);
  EXPECT_EQ(doc.computed(t, u"z-index"), u"1");
  EXPECT_EQ(doc.computed(t, u"left"), u"auto");
  EXPECT_EQ(doc.computed(t, u"top"), u"3px");
  // Child 2 is the @media block. Switching it off takes the rule inside along, though that rule's
  // own switch is untouched.
  nth(sheet->children(), 2)->set_enabled(false);
  EXPECT_EQ(doc.computed(t, u"top"), u"auto");
}

// ---- States ---------------------------------------------------------------------

TEST(PropertyStateTest, StatesFollowTheCascade) {
  // In the expected strings a bar parts the rules, strongest first, and each digit is one
  // declaration in its written order: 0 applies, 1 is overridden, 2 cannot be read. So "0 | 1 0"
  // in the first row says that #t's red applies, the div's blue is overridden and its top applies.
  const struct {
    const char* name;
    const char16_t* sheet;
    // A shorthand is 1 only when every longhand it sets is beaten. margin: 2px under #t's
    // margin-top still gives three sides and stays 0; under #t's margin it gives none and becomes
    // 1. The same goes for "all": beside a stronger top it is 0, under a stronger "all" it is 1.
    const char* states;  // of the element's own group
  } cases[] = {
      {"applies, overridden", u"#t { color: red } div { color: blue; top: 1px }", "0 | 1 0"},
      {"shorthand partly overridden applies", u"#t { margin-top: 1px } div { margin: 2px }", "0 | 0"},
      {"shorthand wholly overridden", u"#t { margin: 1px } div { margin: 2px; margin-top: 3px }", "0 | 1 1"},
      {"longhand under a later shorthand", u"div { margin-top: 1px; margin: 2px }", "1 0"},
      {"unknown and vendor properties", u"div { colr: red; -webkit-thing: 1; -moz-x: 2 }", "2 2 2"},
      {"values the table cannot read", u"div { color: nonsense; top: 1px 2px }", "2 2"},
      {"var() is read on the element", u"div { width: var(--w); width: 1px; top: var(--t) }", "1 0 0"},
      {"important beats a later one", u"div { top: 1px !important } #t { top: 2px }", "1 | 0"},
      {"custom property", u"div { --x: 1; --X: 2; --x: 3 }", "1 0 0"},
      {"duplicate in one rule", u"div { top: 1px; top: 2px }", "1 0"},
      {"all overrides what it follows", u"div { color: red; all: unset }", "1 0"},
      {"all under a later longhand", u"#t { top: 1px } div { all: initial }", "0 | 0"},
      {"all under every longhand it sets", u"#t { all: revert } div { all: initial }", "0 | 1"},
      {"negative font size", u"div { font-size: -1px }", "2"},
      {"string cut off at the line's end", u"div { font-family: 'a\n; top: 1px }", "2 0"},
      {"attributes do not show", u"div { text-align: left }", "0"},
  };
  for (const auto& c : cases) {
    // The align attribute is on the element in every row, but its style is not listed among the
    // states; the last row checks this with a text-align rule that competes with it.
    StyleDocument doc("<!DOCTYPE html><div id=t align=center></div>", {c.sheet});
    auto summary = doc.summary(doc.by_id(u"t"));
    ASSERT_TRUE(summary) << c.name;
    EXPECT_EQ(states(*summary, 0), c.states) << c.name;
  }
}

TEST(PropertyStateTest, SwitchedOffIsThreeAndKeepsItsPlace) {
  // top is written first and stays first once it is off, so the states read 3 0: a switched-off
  // declaration stays in the list and loses only its effect.
  StyleDocument doc("<!DOCTYPE html><div id=t></div>", {u"div { top: 1px; left: 2px }"});
  auto sheet = doc.styles->get_style_sheets().front();
  nth(nth(sheet->children(), 0)->as_rule()->children(), 0)->set_enabled(false);
  auto summary = doc.summary(doc.by_id(u"t"));
  EXPECT_EQ(states(*summary, 0), "3 0");
  // A switched-off rule: every declaration is switched off; the rule is listed
  // and says so.
  nth(sheet->children(), 0)->set_enabled(false);
  summary = doc.summary(doc.by_id(u"t"));
  EXPECT_EQ(states(*summary, 0), "3 3");
  EXPECT_FALSE(summary->group(0).rules[0].enabled);
}

// ---- Groups and headings -------------------------------------------------------

TEST(StyleSummaryTest, RulesOnTheElementAndTwoAncestorsGiveThreeGroups) {
  // The groups run from the element outwards, and an ancestor gets one when its rules declare
  // something inherited. Four elements match a rule here, but html has only display, which is not
  // inherited, so three groups are left.
  StyleDocument doc(
      "<!DOCTYPE html><section><div id=main class='note wide'><p id=t class=x>text</p></div></section>",
      {u"p { margin: 0 }\n#main { color: red; border: 1px solid }\nsection { font-size: 20px; padding: 1px "
       u"}\n"
       u"html { display: block }"});
  auto summary = doc.summary(doc.by_id(u"t"));
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->group_count(), 3u);
  EXPECT_EQ(summary->group(0).element, doc.by_id(u"t"));
  EXPECT_EQ(su(summary->group(0).element_text), u"p#t.x");
  EXPECT_EQ(su(summary->group(1).element_text), u"div#main.note.wide");
  EXPECT_EQ(su(summary->group(2).element_text), u"section");
  // In an ancestor's group: inherited declarations apply (0), the others
  // are shown as not inherited (4).
  EXPECT_EQ(states(*summary, 1), "0 4");
  EXPECT_EQ(states(*summary, 2), "0 4");
  // html's rule declares nothing inherited: no group for it.
  for (std::size_t g = 0; g < summary->group_count(); ++g)
    EXPECT_NE(su(summary->group(g).element_text), u"html");
  EXPECT_EQ(summary->element(), doc.by_id(u"t"));
  EXPECT_EQ(su(summary->media()), u"screen");
}

// The blue comes from no rule at all. It still stops the inherited red, while the italic, which
// nothing nearer sets, goes through; the summary has to weigh attributes although it does not list
// them.
TEST(StyleSummaryTest, AnAttributeStyleNearerOverridesAnInheritedValue) {
  StyleDocument doc("<!DOCTYPE html><div id=outer><font id=t color=blue>x</font></div>",
                    {u"#outer { color: red; font-style: italic }"});
  auto summary = doc.summary(doc.by_id(u"t"));
  ASSERT_EQ(summary->group_count(), 2u);
  // The element's own group is present even when no author rule matches the element.
  EXPECT_EQ(states(*summary, 0), "");
  EXPECT_EQ(states(*summary, 1), "1 0");  // the font's colour is its attribute's
  EXPECT_EQ(doc.computed(doc.by_id(u"t"), u"color"), u"rgb(0, 0, 255)");
}

// Traced for color: the span's rule says inherit, which counts as applied and asks the parent;
// inner answers with blue, so that declaration is in use too, and outer's red is cut off behind
// it. For font-style nothing stands between outer and the span.
TEST(StyleSummaryTest, AnInheritedValueSetNearerIsOverridden) {
  StyleDocument doc("<!DOCTYPE html><div id=outer><div id=inner><span id=t>x</span></div></div>",
                    {u"#outer { color: red; font-style: italic }\n#inner { color: blue }\n"
                     u"span { color: inherit }"});
  auto summary = doc.summary(doc.by_id(u"t"));
  ASSERT_EQ(summary->group_count(), 3u);
  EXPECT_EQ(states(*summary, 0), "0");
  EXPECT_EQ(states(*summary, 1), "0");    // inner's blue reaches the span through "inherit"
  EXPECT_EQ(states(*summary, 2), "1 0");  // outer's red does not; its italic does
}

// One inline style, keyed by the element: created or read from the style
// attribute through any target's tree, it is the same entity.
TEST(StyleSummaryTest, OneInlineStyleIsSeenFromEveryTargetsTree) {
  // With a target given, the document has a second tree, in which the conditional comment's p is a
  // real element; in the universal tree it stays a comment.
  auto target = html::ConditionTarget::make(boost::make_shared<halcyne_test::FakeTarget>(true, 8.0f));
  StyleDocument doc(
      "<!DOCTYPE html><!--[if IE]><p>old browsers</p><![endif]-->"
      "<div id=t style='z-index: 4'>x</div><div id=u>y</div>",
      {u"p + div { top: 1px }"}, {target});
  ASSERT_EQ(doc.set->trees.size(), 2u);
  // The second argument picks the tree: 0 is the universal one, 1 the target's. The two nodes
  // stand for one element of the source but are separate objects, so a map keyed by the node's
  // address would give two styles.
  const html::HtmlNode* universal = doc.by_id(u"t", 0);
  const html::HtmlNode* targeted = doc.by_id(u"t", 1);
  ASSERT_TRUE(universal && targeted && universal != targeted);
  css::CssInlineStyle* style = doc.styles->get_inline_style(targeted, false);
  ASSERT_TRUE(style);
  EXPECT_EQ(doc.styles->get_inline_style(universal, false), style);
  // A style created through the target's tree is the universal one's too.
  css::CssInlineStyle* created = doc.styles->get_inline_style(doc.by_id(u"u", 1), true);
  EXPECT_EQ(doc.styles->get_inline_style(doc.by_id(u"u", 0), false), created);
  // Each tree's element is matched in its own tree: only the target's has a p
  // before the div.
  EXPECT_EQ(doc.computed(targeted, u"top"), u"1px");
  EXPECT_EQ(doc.computed(universal, u"top"), u"auto");
  auto summary = doc.summary(targeted);
  ASSERT_TRUE(summary);
  ASSERT_EQ(summary->group(0).rules.size(), 2u);
  EXPECT_TRUE(summary->group(0).rules[0].is_inline_style);
  EXPECT_EQ(summary->group(0).rules[0].rule.get(), style);
  EXPECT_EQ(doc.computed(targeted, u"z-index"), u"4");
}

TEST(StyleSummaryTest, ACreatedInlineStyleIsTheNextSummarysFirstRule) {
  StyleDocument doc("<!DOCTYPE html><div id=t></div>", {u"#t { top: 1px }"});
  const html::HtmlNode* t = doc.by_id(u"t");
  EXPECT_FALSE(doc.summary(t)->group(0).rules.front().is_inline_style);
  css::CssInlineStyle* style = doc.styles->get_inline_style(t, true);
  style->push_back(css::CssProperty::create(u"top", u"7px", true), false);
  auto summary = doc.summary(t);
  ASSERT_EQ(summary->group(0).rules.size(), 2u);
  EXPECT_TRUE(summary->group(0).rules[0].is_inline_style);
  EXPECT_EQ(summary->group(0).rules[0].rule.get(), style);
  // An inline style belongs to no sheet, so code that reads the sheet of a listed rule has to
  // allow for null.
  EXPECT_FALSE(summary->group(0).rules[0].sheet);
  EXPECT_EQ(states(*summary, 0), "0 | 1");
  EXPECT_EQ(doc.computed(t, u"top"), u"7px");
  // Removed again: gone from the next summary.
  EXPECT_TRUE(css::remove_inline_style_from_html(style));
  summary = doc.summary(t);
  EXPECT_EQ(summary->group(0).rules.size(), 1u);
  EXPECT_EQ(doc.computed(t, u"top"), u"1px");
}

TEST(StyleSummaryTest, RulesReportTheirZeroBasedLine) {
  StyleDocument doc("<!DOCTYPE html><div id=t></div>");
  doc.add_block(u"\n\n\n\n\n\n\n\n\n\n\ndiv {\n  top: 1px;\n}\n");
  auto summary = doc.summary(doc.by_id(u"t"));
  ASSERT_EQ(summary->group(0).rules.size(), 1u);
  EXPECT_EQ(summary->group(0).rules[0].rule->line(), 11);
  EXPECT_EQ(summary->group(0).rules[0].properties[0].property->line(), 12);
  // A <style> block starting on page line 20 counts from there.
  doc.add_block(u"\n#t { left: 0 }", u"", 20);
  summary = doc.summary(doc.by_id(u"t"));
  // The block's start is added to the line inside it: 20 plus the one line break before #t is 21.
  // The rule is listed first because an id outranks the div selector of the earlier block.
  EXPECT_EQ(summary->group(0).rules[0].rule->line(), 21);
}

// ---- Identities and the added list -----------------------------------------------

TEST(SummaryIdentityTest, StableAcrossAnEditDistinctPerGroup) {
  // Both divs match the one rule, so it shows up twice: as the element's own and as the parent's
  // inherited one. An id has to name a rule at its place in the summary, not the rule alone, or
  // the two entries could not be told apart.
  StyleDocument doc("<!DOCTYPE html><div id=a><div id=t>x</div></div>", {u"div { color: red; top: 1px }"});
  auto first = doc.summary(doc.by_id(u"t"));
  ASSERT_EQ(first->group_count(), 2u);
  const auto& own = first->group(0).rules[0];
  const auto& inherited = first->group(1).rules[0];
  EXPECT_EQ(own.rule, inherited.rule);
  EXPECT_NE(own.id, inherited.id);
  EXPECT_NE(own.properties[0].id, inherited.properties[0].id);
  EXPECT_NE(own.properties[0].id, own.properties[1].id);
  // Collecting the ids in a set finds duplicates across rules and declarations: two groups with
  // one rule and two declarations each make 2 * (1 + 2) = 6.
  std::unordered_set<css::summary_id> ids;
  for (std::size_t g = 0; g < first->group_count(); ++g)
    for (const auto& rule : first->group(g).rules) {
      ids.insert(rule.id);
      for (const auto& p : rule.properties) ids.insert(p.id);
    }
  EXPECT_EQ(ids.size(), 6u);

  // The edit goes through the entity, which both groups share. own and inherited are references
  // into first, so first has to stay alive while second is compared with it.
  own.properties[0].property->set_value(u"blue");
  auto second = doc.summary(doc.by_id(u"t"));
  EXPECT_EQ(second->group(0).rules[0].id, own.id);
  EXPECT_EQ(second->group(0).rules[0].properties[0].id, own.properties[0].id);
  EXPECT_EQ(second->group(1).rules[0].properties[1].id, inherited.properties[1].id);
  EXPECT_EQ(std::hash<css::summary_id>()(second->group(0).rules[0].id), std::hash<css::summary_id>()(own.id));

  // A new entity gets a new serial, even where a freed one's address comes back.
  auto rule = own.rule;
  // Read before the erase, as the declaration may be gone afterwards.
  std::uint64_t old_serial = nth(rule->children(), 0)->serial();
  rule->erase(nth(rule->children(), 0));
  rule->push_back(css::CssProperty::create(u"color", u"green", false), false);
  EXPECT_GT(rule->children().back()->serial(), old_serial);
}

// border-top-width is not inherited, so on an ancestor's rule a plain summary shows it as 4. Named
// in the list of added declarations it becomes 1 instead, and the inherited color beside it keeps
// its 0.
TEST(SummaryIdentityTest, AnAddedPropertyIsNeverNotInherited) {
  StyleDocument doc("<!DOCTYPE html><div id=a><span id=t>x</span></div>", {u"#a { color: red }"});
  auto summary = doc.summary(doc.by_id(u"t"));
  ASSERT_EQ(summary->group_count(), 2u);
  auto rule = summary->group(1).rules[0].rule;
  // The Style tab adds a non-inherited property to the ancestor's rule.
  auto added = css::CssProperty::create(u"border-top-width", u"3px", false);
  rule->push_back(added, false);
  // The list holds bare pointers; the variable added keeps the entity alive while the summary
  // reads them.
  std::vector<css::CssEntity*> list{added.get()};
  auto without = doc.summary(doc.by_id(u"t"));
  EXPECT_EQ(states(*without, 1), "0 4");
  auto with = doc.summary(doc.by_id(u"t"), u"screen", &list);
  EXPECT_EQ(states(*with, 1), "0 1");
  EXPECT_TRUE(with->contains(added.get()));
  EXPECT_FALSE(with->contains(nullptr));
  // A rule of an ancestor with only an added property is listed for it.
  StyleDocument other("<!DOCTYPE html><div id=a><span id=t>x</span></div>", {u"#a { width: 1px }"});
  // width is not inherited, so by itself it would give the ancestor no group. The added top brings
  // the rule in, and then the other declaration is shown as well: 4 for width and 1 for top.
  auto only = nth(other.styles->get_style_sheets().front()->children(), 0)->as_rule();
  auto added_color = css::CssProperty::create(u"top", u"1px", false);
  only->push_back(added_color, false);
  std::vector<css::CssEntity*> list2{added_color.get()};
  auto listed = other.summary(other.by_id(u"t"), u"screen", &list2);
  ASSERT_EQ(listed->group_count(), 2u);
  EXPECT_EQ(states(*listed, 1), "4 1");
}

// ---- Computed properties ------------------------------------------------------

TEST(ComputedPropertiesTest, EveryLonghandByTitleAscending) {
  StyleDocument doc("<!DOCTYPE html><div id=t></div>", {u"div { color: rgb(1, 2, 3) }"});
  css::CssComputedProperties computed = doc.summary(doc.by_id(u"t"))->computed_properties();
  // Counted from the property table and not written as a number, so a new longhand needs no change
  // here.
  std::size_t longhands = 0;
  for (const auto& info : css::detail::property_table()) longhands += info.is_shorthand() ? 0 : 1;
  EXPECT_EQ(computed.size(), longhands);
  tools::module_wstring previous;
  std::set<std::u16string> names;
  bool found_color = false;
  for (const auto& entry : computed) {
    EXPECT_LE(previous, entry.first);
    previous = entry.first;
    names.insert(su(entry.second.name()));
    if (entry.second.name() == u"color") {
      found_color = true;
      EXPECT_EQ(su(entry.second.value()), u"rgb(1, 2, 3)");
    }
  }
  EXPECT_TRUE(found_color);
  // Together with the size checked above, this shows that each longhand appears once: the count is
  // right and the names are all different.
  EXPECT_EQ(names.size(), longhands);
  // The container itself: titles "b" and "a" come out "a" first.
  css::CssComputedProperties titles;
  titles.emplace(u"b", css::CssComputedProperty(u"x", u"1"));
  titles.emplace(u"a", css::CssComputedProperty(u"y", u"2"));
  EXPECT_EQ(titles.begin()->first, u"a");
}

// ---- Caches and versions -----------------------------------------------------------

TEST(StyleCacheTest, AValueEditKeepsTheMatchingASelectorEditDropsIt) {
  StyleDocument doc("<!DOCTYPE html><div id=t class=a></div><p class=a></p>",
                    {u".a { top: 1px }\n#t { left: 2px }"});
  const html::HtmlNode* t = doc.by_id(u"t");
  // The first summary fills the caches; the counters are read after it, so that they measure only
  // what the edits cost.
  doc.summary(t);
  css::detail::StyleEngine& engine = doc.styles->style_engine();
  const std::uint64_t matches = engine.element_matches();
  const std::uint64_t reads = engine.rule_reads();
  auto sheet = doc.styles->get_style_sheets().front();
  css::CssRule* a = nth(sheet->children(), 0)->as_rule();
  nth(a->children(), 0)->as_property()->set_value(u"5px");
  auto summary = doc.summary(t);
  // A new value cannot change which elements the rule matches, so neither counter moves, yet the
  // new 5px has to be read.
  EXPECT_EQ(engine.element_matches(), matches);
  EXPECT_EQ(engine.rule_reads(), reads);
  EXPECT_EQ(doc.computed(t, u"top"), u"5px");
  EXPECT_EQ(summary->group(0).rules.size(), 2u);

  // The element is a div, so the rule no longer matches it. Matching is done again, but only the
  // one changed rule is read anew, hence reads + 1.
  a->set_selector_text(u"p");
  summary = doc.summary(t);
  EXPECT_GT(engine.element_matches(), matches);
  EXPECT_EQ(engine.rule_reads(), reads + 1);
  EXPECT_EQ(summary->group(0).rules.size(), 1u);
  EXPECT_EQ(doc.computed(t, u"top"), u"auto");
  // An invalid selector is kept as written and matches nothing.
  a->set_selector_text(u"div:nosuch, #t");
  // One bad selector makes the whole list invalid, so the #t in it does not count and only the
  // sheet's second rule is left.
  EXPECT_EQ(doc.summary(t)->group(0).rules.size(), 1u);
  EXPECT_EQ(su(a->selector_text()), u"div:nosuch, #t");
  a->set_selector_text(u"#t");
  EXPECT_EQ(doc.summary(t)->group(0).rules.size(), 2u);
}

// A line break ends an open quote. The declaration is lost up to the next semicolon, so the
// earlier serif stays in force and top is read as usual. The first } closes the rule; the second
// has nothing to close and becomes part of the next selector, which is then invalid, so left stays
// auto.
TEST(StyleCacheTest, EditingACutOffValueMakesItValid) {
  StyleDocument doc("<!DOCTYPE html><div id=t></div>",
                    {u"#t { font-family: serif; font-family: 'open\n; top: 1px }\n}\n#t { left: 2px }"});
  const html::HtmlNode* t = doc.by_id(u"t");
  EXPECT_EQ(doc.computed(t, u"font-family"), u"serif");
  EXPECT_EQ(doc.computed(t, u"top"), u"1px");
  EXPECT_EQ(doc.computed(t, u"left"), u"auto");
  auto sheet = doc.styles->get_style_sheets().front();
  // The stray "}" heads the second rule's selector, which matches nothing.
  ASSERT_EQ(sheet->children().size(), 2u);
  EXPECT_EQ(su(nth(sheet->children(), 1)->as_rule()->selector_text()), u"}\n#t");
  css::CssProperty* cut = nth(nth(sheet->children(), 0)->as_rule()->children(), 1)->as_property();
  EXPECT_TRUE(cut->is_cut_off());
  EXPECT_EQ(doc.summary(t)->group(0).rules.front().properties[1].state, 2);
  cut->set_value(u"'open'");
  EXPECT_FALSE(cut->is_cut_off());
  // Once valid, the later declaration beats serif in the same rule.
  EXPECT_EQ(doc.computed(t, u"font-family"), u"open");
  EXPECT_EQ(doc.summary(t)->group(0).rules.front().properties[1].state, 0);
  // The text reads back as it was written, the stray "}" included.
  std::u16string text = su(sheet->content_as_string(true));
  EXPECT_NE(text.find(u"}\n#t { left: 2px }"), std::u16string::npos);
}

TEST(StyleCacheTest, EveryEditRaisesTheModelsVersion) {
  StyleDocument doc("<!DOCTYPE html><div id=t></div>",
                    {u"div { top: 1px }\n@media screen { p { left: 0 } }"});
  auto sheet = doc.styles->get_style_sheets().front();
  css::CssRule* rule = nth(sheet->children(), 0)->as_rule();
  css::CssProperty* top = nth(rule->children(), 0)->as_property();
  // Asks the sheet anew at each call. An edit may raise either counter, so both are returned and
  // one that grows is enough.
  auto version = [&] { return std::make_pair(sheet->structure_version(), sheet->value_version()); };
  // The edits run in this order on one sheet and build on one another: erase takes away the
  // declaration that insert added, and rebuild comes last because rule and top point at children
  // of the old text.
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"property value", [&] { top->set_value(u"2px"); }},
      {"property name", [&] { top->set_name(u"left"); }},
      {"switch off", [&] { top->set_enabled(false); }},
      {"selector", [&] { rule->set_selector_text(u"p"); }},
      {"insert", [&] { rule->push_back(css::CssProperty::create(u"right", u"0", false), false); }},
      {"erase", [&] { rule->erase(rule->children().back().get()); }},
      {"rule into block",
       [&] { nth(sheet->children(), 1)->as_container()->push_back(css::CssRule::create(u"a"), false); }},
      {"rebuild", [&] { sheet->rebuild_from_text(u"div { top: 9px }"); }},
  };
  for (const auto& edit : edits) {
    auto before = version();
    edit.second();
    auto after = version();
    EXPECT_TRUE(after.first > before.first || after.second > before.second) << edit.first;
  }
  // Earlier edits switched the declaration off and turned the selector into p; the rebuilt text
  // carries none of that and gives 9px.
  EXPECT_EQ(doc.computed(doc.by_id(u"t"), u"top"), u"9px");
  // Creating and removing an inline style count too.
  const std::uint64_t inline_version = doc.styles->inline_styles_version();
  css::CssInlineStyle* style = doc.styles->get_inline_style(doc.by_id(u"t"), true);
  EXPECT_GT(doc.styles->inline_styles_version(), inline_version);
  // Read again after the creation, so the removal has to raise the version by itself.
  const std::uint64_t created = doc.styles->inline_styles_version();
  css::remove_inline_style_from_html(style);
  EXPECT_GT(doc.styles->inline_styles_version(), created);
}

// A node of another load gives no style; a summary outlives its load.
TEST(StyleCacheTest, NodesOfAReplacedLoadGiveNullAndSummariesStayReadable) {
  // Held by pointer so that the load can be destroyed in the middle of the test while its summary
  // and element style live on.
  auto first = std::make_unique<StyleDocument>("<!DOCTYPE html><div id=t class=a>x</div>",
                                               std::vector<std::u16string>{u".a { color: rgb(1, 2, 3) }"});
  const html::HtmlNode* old_node = first->by_id(u"t");
  auto summary = first->summary(old_node);
  ASSERT_TRUE(summary);
  auto element_style = first->styles->get_element_style(old_node, u"screen");
  StyleDocument second("<!DOCTYPE html><div id=t></div>", {u"div { top: 1px }"});
  // The old node is still alive here, as first has not been reset yet; the null answer comes from
  // its belonging to another load.
  EXPECT_EQ(second.styles->get_element_style(old_node, u"screen"), nullptr);
  EXPECT_EQ(second.styles->get_element_style(nullptr, u"screen"), nullptr);
  EXPECT_EQ(second.styles->get_element_style(second.root(), u"screen"), nullptr);  // the document node
  // The first load goes away; what the summary names stays alive.
  first.reset();
  // The checks from here on go through the summary and not through old_node, which is a bare
  // pointer and keeps nothing alive.
  EXPECT_EQ(summary->group(0).element->attribute(u"id")->size(), 1u);
  EXPECT_EQ(su(summary->group(0).rules[0].rule->selector_text()), u".a");
  EXPECT_EQ(su(summary->group(0).rules[0].properties[0].property->value()), u"rgb(1, 2, 3)");
  EXPECT_EQ(su(summary->group(0).element_text), u"div#t.a");
  EXPECT_FALSE(summary->computed_properties().empty());
  // The element style of the old load still answers from what it holds.
  auto again = element_style->get_summary(nullptr);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->group(0).rules.size(), 1u);
}

}  // namespace
