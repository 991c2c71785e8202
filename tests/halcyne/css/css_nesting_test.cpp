// Nested style rules, @scope and @container blocks in the cascade: which
// elements their rules match, with what specificity, and what the Style tab
// lists.

#include <gtest/gtest.h>

#include "halcyne/css/css_at_rule.h"
#include "tests/halcyne/css/style_test_document.h"

namespace {

using namespace qv_css_test;

// Runs small documents through the cascade and checks which rules win on an element when they are
// nested, scoped or bound to a container. Tables of MatchCase go through check(), which builds a
// fresh document for each case, so cases share no state, and compares the computed z-index.
// Competing rules set different numbers and z-index is not inherited, so the number names the
// winner and auto means that no rule reached the element. Other tests read the summary, where the
// declarations of a listed rule carry a state, or change a value and ask again.
struct MatchCase {
  // Printed through SCOPED_TRACE, so that a failing entry of a long table can be found by its
  // name.
  const char* name;
  const char* markup;  // holds the element #t
  // Given to the document as text, not as a style element of the markup. This matters to an @scope
  // without a prelude, which then spans the whole document.
  const char16_t* sheet;
  const char16_t* z_index;  // #t's computed z-index
};

void check(const MatchCase& c) {
  SCOPED_TRACE(c.name);
  StyleDocument doc(c.markup, {c.sheet});
  const html::HtmlNode* t = doc.by_id(u"t");
  // ASSERT_TRUE leaves only check(), so a case whose markup lacks #t is reported and the loop over
  // the table goes on.
  ASSERT_TRUE(t);
  EXPECT_EQ(narrow(doc.computed(t, u"z-index")), narrow(c.z_index));
}

// A nested selector without & is looked for below the parent, while &.big and &:first-child ask
// more of the parent's own element. Declarations directly in a nested @media belong to the parent
// too, so the card itself gets 13.
TEST(NestingTest, NestedRulesMatchRelativeToTheirParent) {
  // Some cases form pairs, one that matches and one that must not: &:first-child takes the first
  // card and refuses the second, and > p takes a child and refuses a grandchild. Up to its brace,
  // p:first-child has the shape of a declaration of p, yet it must be read as a rule. --x: { a: b
  // } is the reverse, a declaration in spite of its block. 12px is no selector, so that rule is
  // dropped alone and the one after it still gives 17.
  const MatchCase cases[] = {
      {"& and a descendant", "<div class=card><p id=t class=title>", u".card { & .title { z-index: 1 } }",
       u"1"},
      {"a descendant without &", "<div class=card><p id=t class=title>", u".card { .title { z-index: 2 } }",
       u"2"},
      {"a type selector without &", "<div class=card><p id=t>", u".card { p { z-index: 3 } }", u"3"},
      {"& joined to a pseudo-class", "<div class=card id=t></div><div class=card>",
       u".card { &:first-child { z-index: 4 } }", u"4"},
      {"& joined, not matching", "<div class=card></div><div class=card id=t>",
       u".card { &:first-child { z-index: 4 } }", u"auto"},
      {"& joined to a class", "<div class='card big' id=t>", u".card { color: blue; &.big { z-index: 5 } }",
       u"5"},
      {"a leading child combinator", "<div class=card><p id=t>", u".card { > p { z-index: 6 } }", u"6"},
      {"a leading child combinator, grandchild", "<div class=card><div><p id=t>",
       u".card { > p { z-index: 6 } }", u"auto"},
      {"a selector that starts like a declaration", "<div class=card><p id=t>",
       u".card { p:first-child { z-index: 7 } }", u"7"},
      {"& after the compound", "<div class=dark><div class=card id=t>", u".card { .dark & { z-index: 8 } }",
       u"8"},
      {"three levels", "<div class=a><div class=b><p id=t class=c>", u".a { .b { & .c { z-index: 9 } } }",
       u"9"},
      {"a parent list", "<div class=y><p id=t>", u".x, .y { & p { z-index: 10 } }", u"10"},
      {"a nested list", "<div class=x><i></i><b id=t>", u".x { i, b { z-index: 11 } }", u"11"},
      {"the parent's own declarations", "<div class=card id=t>",
       u".card { z-index: 12; .title { color: red } }", u"12"},
      {"nested @media holds declarations for the parent", "<div class=card id=t>",
       u".card { @media (min-width: 1px) { z-index: 13 } }", u"13"},
      {"nested @media that does not hold", "<div class=card id=t>",
       u".card { z-index: 1; @media (max-width: 1px) { z-index: 14 } }", u"1"},
      {"a rule in a nested @media", "<div class=card><p id=t class=title>",
       u".card { @media screen { & .title { z-index: 15 } } }", u"15"},
      {"a rule in a nested @supports", "<div class=card><p id=t>",
       u".card { @supports (display: grid) { p { z-index: 16 } } }", u"16"},
      {"an invalid nested selector spoils only its rule", "<div class=card><p id=t class=title>",
       u".card { 12px { z-index: 1 } & .title { z-index: 17 } }", u"17"},
      {"a custom property with a block is no rule", "<div class=card><p id=t class=title>",
       u".card { --x: { a: b }; & .title { z-index: 18 } }", u"18"},
      {"a top-level & is the root", "<html id=t>", u"& { z-index: 19 }", u"19"},
  };
  for (const MatchCase& c : cases) check(c);
}

// "&" is :is() of the parent's selectors: it counts as the most specific of
// them, whichever matched, so the nested rule beats a later rule that a
// plain descendant selector of the matching parent would lose to.
TEST(NestingTest, SpecificityIsThatOfIsOfTheParent) {
  // Weights here are ids, classes, types. In the first case & counts as #b although the paragraph
  // matches through .a, so & p weighs 1,0,1 and beats .a p.x with 0,2,1. In the last case the
  // nested p weighs 0,1,1 against 0,0,1 for the plain p. On a tie position decides, and
  // declarations written after a nested rule count as standing after it: & and .card both weigh
  // 0,1,0, so the trailing z-index: 1 beats 2. An !important ahead of them beats both, which gives
  // 3.
  const MatchCase cases[] = {
      {"an id parent beats two classes", "<div class=a><p id=t class=x>",
       u".a, #b { & p { z-index: 1 } } .a p.x { z-index: 2 }", u"1"},
      {"equal specificity: the later rule", "<div class=card><p id=t class=title>",
       u".card { & .title { z-index: 1 } } .card .title { z-index: 2 }", u"2"},
      {"equal specificity: the nested rule is later", "<div class=card><p id=t class=title>",
       u".card .title { z-index: 2 } .card { .title { z-index: 1 } }", u"1"},
      {"the parent's declarations before its nested rules", "<div class=card id=t>",
       u".card { z-index: 1; & { z-index: 2 } }", u"2"},
      {"declarations after a nested rule come after it", "<div class=card id=t>",
       u".card { & { z-index: 2 } z-index: 1 }", u"1"},
      {"declarations after a nested rule, important before", "<div class=card id=t>",
       u".card { z-index: 3 !important; & { z-index: 2 } z-index: 1 }", u"3"},
      {"declarations after a nested rule, before a later rule", "<div class=card id=t>",
       u".card { & { z-index: 2 } z-index: 1 } .card { z-index: 4 }", u"4"},
      {"a nested rule adds to the parent's specificity", "<div class=card><p id=t>",
       u".card { p { z-index: 1 } } p { z-index: 2 }", u"1"},
  };
  for (const MatchCase& c : cases) check(c);
}

// A scoped selector without :scope or & is looked for below the root, so div does not match a div
// that is itself the root. :scope and & do name the root. The limit element is out of scope
// together with what lies below it.
TEST(ScopeTest, ScopedRulesApplyWithinTheirScope) {
  // A limit is applied to one root at a time. With a card, a content and another card nested
  // around the image in that order, the content cuts the image off from the outer card. The inner
  // card is a root as well and has no content between itself and the image, so the rule applies
  // and gives 4.
  const MatchCase cases[] = {
      {"inside the root", "<div class=card><img id=t>", u"@scope (.card) { img { z-index: 1 } }", u"1"},
      {"outside any root", "<div class=other><img id=t>", u"@scope (.card) { img { z-index: 1 } }", u"auto"},
      {"below the limit", "<div class=card><div class=content><img id=t>",
       u"@scope (.card) to (.content) { img { z-index: 2 } }", u"auto"},
      {"the limit itself is out of scope", "<div class=card><div class=content id=t>",
       u"@scope (.card) to (.content) { div { z-index: 3 } }", u"auto"},
      {"above the limit", "<div class=card><div class=content></div><img id=t>",
       u"@scope (.card) to (.content) { img { z-index: 3 } }", u"3"},
      {"an inner root below an outer limit", "<div class=card><div class=content><div class=card><img id=t>",
       u"@scope (.card) to (.content) { img { z-index: 4 } }", u"4"},
      {":scope is the root", "<div class=card id=t>", u"@scope (.card) { :scope { z-index: 5 } }", u"5"},
      {"the root is no descendant of itself", "<div class=card id=t>",
       u"@scope (.card) { div { z-index: 6 } }", u"auto"},
      {"& is the root", "<div class=card id=t>", u"@scope (.card) { & { z-index: 7 } }", u"7"},
      {":scope with a child combinator", "<div class=card><p id=t>",
       u"@scope (.card) { :scope > p { z-index: 8 } }", u"8"},
      {"a nested @scope within the outer", "<div class=a><div class=b><i id=t>",
       u"@scope (.a) { @scope (.b) { i { z-index: 9 } } }", u"9"},
      {"a nested @scope outside the outer", "<div class=b><i id=t>",
       u"@scope (.a) { @scope (.b) { i { z-index: 9 } } }", u"auto"},
      {"a rule nested in a scoped rule", "<div class=card><ul><li id=t>",
       u"@scope (.card) { ul { & li { z-index: 10 } } }", u"10"},
      {"@scope nested in a style rule", "<div class=card><p class=x><b id=t>",
       u".card { @scope (.x) { b { z-index: 11 } } }", u"11"},
      {"no prelude: the whole document", "<p id=t>", u"@scope { p { z-index: 12 } }", u"12"},
      // Between scoped rules of the same weight the nearer root wins,
      // whatever their order.
      {"the nearer root wins over a later rule", "<div class=dark><div class=light><p id=t>",
       u"@scope (.light) { p { z-index: 16 } } @scope (.dark) { p { z-index: 17 } }", u"16"},
      {"the nearer root, the other way", "<div class=light><div class=dark><p id=t>",
       u"@scope (.light) { p { z-index: 16 } } @scope (.dark) { p { z-index: 17 } }", u"17"},
      {"specificity before proximity", "<div class=dark><div class=light><p id=t class=x>",
       u"@scope (.light) { p { z-index: 16 } } @scope (.dark) { p.x { z-index: 18 } }", u"18"},
      {"important: the nearer root too", "<div class=dark><div class=light><p id=t>",
       u"@scope (.light) { p { z-index: 16 !important } } @scope (.dark) { p { z-index: 17 !important } }",
       u"16"},
      // The scope adds nothing to a selector's specificity, but a rule
      // without a scope is the farthest of all.
      {"no specificity from the scope", "<div class=card><p id=t class=x>",
       u"@scope (.card) { p { z-index: 1 } } p.x { z-index: 13 }", u"13"},
      {"a scoped rule before a later unscoped one", "<div class=card><p id=t>",
       u"@scope (.card) { p { z-index: 1 } } p { z-index: 13 }", u"1"},
  };
  // The last cases fix the order of the tests: weight, then nearness of the root, then position.
  // With .light directly around the paragraph and .dark around that, 16 wins although 17 comes
  // later; p.x then wins from the farther root because weight is asked first. The case with 13
  // shows that the scope has no weight: if .card counted, the scoped p would reach 0,1,1, level
  // with p.x, and would win with 1 by being nearer.
  for (const MatchCase& c : cases) check(c);
}

// A rule whose declarations stand before and after a nested rule is listed
// once, each declaration in its state.
TEST(NestingSummaryTest, ARuleSplitByANestedRuleIsListedOnce) {
  StyleDocument doc("<div class=card id=t>",
                    {u".card { z-index: 1; & { z-index: 2 } color: red; z-index: 3 }"});
  auto summary = doc.summary(doc.by_id(u"t"));
  // Stops the test here, as the lines below dereference the summary.
  ASSERT_TRUE(summary);
  std::vector<std::string> own;
  // Group 0 holds the rules that match the element itself, listed from the strongest down.
  for (const auto& rule : summary->group(0).rules) {
    std::string line = narrow(su(rule.rule->selector_text())) + ":";
    for (const auto& p : rule.properties) line += " " + std::to_string(p.state);
    own.push_back(line);
  }
  // State 0 marks a declaration that wins and 1 one that is beaten. z-index: 1 loses to the nested
  // 2, which loses in turn to the 3 written after it, so .card has both a beaten and a winning
  // z-index. The part after the nested rule is the strongest, which puts .card ahead of &.
  EXPECT_EQ(own, (std::vector<std::string>{".card: 1 0 0", "&: 1"}));
  EXPECT_EQ(narrow(doc.computed(doc.by_id(u"t"), u"z-index")), "3");
}

// An @scope without a prelude scopes to the parent of the <style> element
// that holds it.
TEST(ScopeTest, WithoutAPreludeTheStyleElementsParentIsTheRoot) {
  // Every case has two paragraphs, so that the scope is tested from inside and from outside with
  // one document.
  const struct {
    const char* name;
    const char* markup;
    const char* in;
    const char* out;
  } cases[] = {
      {"a style in a division",
       "<div><style>@scope { p { z-index: 1 } }</style><p id=in></p></div><p id=out></p>", "1", "auto"},
      {"a style in the head",
       "<head><style>@scope { p { z-index: 1 } }</style></head><body><p id=in><p id=out>", "auto", "auto"},
      {"a style in the body, the body's own elements",
       "<body><p id=in></p><style>@scope { :scope > p { z-index: 1 } }</style><div><p id=out></div>", "1",
       "auto"},
  };
  // In the first case the root is the division, which holds only #in. In the second it is the
  // head, and no paragraph lies below that. In the third it is the body: #in is its child and
  // matches although it stands before the style element, while #out is a grandchild and fails the
  // child combinator.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StyleDocument doc(c.markup);
    // The sheets have to come from the style elements of the markup here, because the root depends
    // on where such an element stands. This call must come before the first computed value.
    doc.add_page_style_blocks();
    EXPECT_EQ(narrow(doc.computed(doc.by_id(u"in"), u"z-index")), c.in);
    EXPECT_EQ(narrow(doc.computed(doc.by_id(u"out"), u"z-index")), c.out);
  }
  // Nested in a style rule, the rule's elements are the roots.
  StyleDocument nested("<div class=card><p id=t></div><p id=u>", {u".card { @scope { p { z-index: 2 } } }"});
  EXPECT_EQ(narrow(nested.computed(nested.by_id(u"t"), u"z-index")), "2");
  // #u follows the closed card, so it lies outside the root that #t is in.
  EXPECT_EQ(narrow(nested.computed(nested.by_id(u"u"), u"z-index")), "auto");
}

// The Style tab lists a nested rule with its own selector text, and its
// properties in their states; a scoped rule likewise.
TEST(NestingSummaryTest, NestedAndScopedRulesAreListedAsWritten) {
  StyleDocument doc("<div class=card><p id=t class=title>",
                    {u".card { color: red; & .title { color: green } }\n"
                     u"@scope (.card) { p { color: blue; z-index: 2 } }"});
  auto summary = doc.summary(doc.by_id(u"t"));
  ASSERT_TRUE(summary);
  // group(0) is read next, so there must be at least one group. The exact number is checked
  // further down, after the element's own rules.
  ASSERT_GE(summary->group_count(), 1u);
  std::vector<std::string> own;
  for (const auto& rule : summary->group(0).rules) {
    std::string line = narrow(su(rule.rule->selector_text())) + ":";
    // Appends the states in the order of the declarations, so "p: 1 0" reads as color beaten and
    // z-index applied.
    for (const auto& p : rule.properties) line += " " + std::to_string(p.state);
    own.push_back(line);
  }
  // "& .title" weighs two classes, the scoped "p" (the scope adds nothing)
  // one type: the nested rule wins color.
  EXPECT_EQ(own, (std::vector<std::string>{"& .title: 0", "p: 1 0"}));
  // The parent's color reaches the paragraph only by inheritance.
  ASSERT_EQ(summary->group_count(), 2u);
  // The size is checked with ASSERT because the next line indexes the first rule.
  ASSERT_EQ(summary->group(1).rules.size(), 1u);
  EXPECT_EQ(narrow(su(summary->group(1).rules[0].rule->selector_text())), ".card");
}

// The document's viewport is the default 1280 pixels wide; the body's
// margins are the user agent's 8 pixels.
TEST(ContainerTest, QueriesAreDecidedWhereTheContainersSizeIsKnown) {
  // The auto width is worked out from the viewport: 1280 less 2 x 8 of body margin is 1264, and
  // less 2 x 10 of padding 1244. A minimum of 1244px therefore holds and 1245px does not. Half of
  // the body's 1264 gives the 632 of the percentage case. With border-box the padding comes out of
  // the given width, 500 - 2 x 60 = 380, which is short of 400. Queries measure the content box in
  // all of these.
  const MatchCase cases[] = {
      {"a given width that holds", "<div class=c><p id=t>",
       u".c { container-type: inline-size; width: 500px } @container (min-width: 400px) { p { z-index: 1 } }",
       u"1"},
      {"a given width that does not", "<div class=c><p id=t>",
       u".c { container-type: inline-size; width: 300px } @container (min-width: 400px) { p { z-index: 1 } }",
       u"auto"},
      {"no container", "<div><p id=t>", u"@container (min-width: 1px) { p { z-index: 1 } }", u"auto"},
      {"the element is no container of itself", "<div class=c id=t>",
       u".c { container-type: inline-size; width: 500px } @container (min-width: 1px) { .c { z-index: 1 } }",
       u"auto"},
      {"a named container", "<div class=c><p id=t>",
       u".c { container: side / inline-size; width: 500px } @container side (min-width: 400px) { p { "
       u"z-index: 2 } }",
       u"2"},
      {"another name", "<div class=c><p id=t>",
       u".c { container: side / inline-size; width: 500px } @container main (min-width: 1px) { p { z-index: "
       u"2 } }",
       u"auto"},
      {"the nearest container of the name", "<div class=a><div class=b><p id=t>",
       u".a { container: outer / inline-size; width: 900px } .b { container: inner / inline-size; width: "
       u"200px }"
       u"@container outer (min-width: 800px) { p { z-index: 3 } }",
       u"3"},
      {"range syntax", "<div class=c><p id=t>",
       u".c { container-type: inline-size; width: 500px } @container (width > 499px) { p { z-index: 4 } }",
       u"4"},
      {"a logical feature", "<div class=c><p id=t>",
       u".c { container-type: inline-size; width: 500px } @container (min-inline-size: 501px) { p { z-index: "
       u"4 } }",
       u"auto"},
      {"an auto width in block flow", "<div class=c><p id=t>",
       u".c { container-type: inline-size; padding: 0 10px } @container (min-width: 1244px) { p { z-index: 5 "
       u"} }",
       u"5"},
      {"an auto width, one pixel short", "<div class=c><p id=t>",
       u".c { container-type: inline-size; padding: 0 10px } @container (min-width: 1245px) { p { z-index: 5 "
       u"} }",
       u"auto"},
      {"a percentage of the body", "<div class=c><p id=t>",
       u".c { container-type: inline-size; width: 50% } @container (width: 632px) { p { z-index: 6 } }",
       u"6"},
      {"border-box takes the padding off", "<div class=c><p id=t>",
       u".c { container-type: inline-size; width: 500px; box-sizing: border-box; padding: 0 60px }"
       u"@container (min-width: 400px) { p { z-index: 7 } }",
       u"auto"},
      {"a height of a size container", "<div class=c><p id=t>",
       u".c { container-type: size; width: 100px; height: 200px } @container (min-height: 150px) { p { "
       u"z-index: 8 } }",
       u"8"},
      {"no height to ask of an inline-size container", "<div class=c><p id=t>",
       u".c { container-type: inline-size; height: 200px } @container (min-height: 1px) { p { z-index: 8 } }",
       u"auto"},
      {"nested in a style rule", "<div class=c><p id=t>",
       u".c { container-type: inline-size; width: 500px; @container (min-width: 400px) { & p { z-index: 9 } "
       u"} }",
       u"9"},
      {"nested @container blocks", "<div class=a><div class=b><p id=t>",
       u".a { container: a / inline-size; width: 900px } .b { container-type: inline-size; width: 300px }"
       u"@container a (min-width: 800px) { @container (max-width: 400px) { p { z-index: 10 } } }",
       u"10"},
      {"em of the container's font", "<div class=c><p id=t>",
       u".c { container-type: inline-size; width: 500px; font-size: 20px }"
       u"@container (min-width: 25em) { p { z-index: 13 } }",
       u"13"},
      {"em of the container's font, too wide", "<div class=c><p id=t>",
       u".c { container-type: inline-size; width: 499px; font-size: 20px }"
       u"@container (min-width: 25em) { p { z-index: 13 } }",
       u"auto"},
      {"rem of the root's font", "<div class=c><p id=t>",
       u"html { font-size: 10px } .c { container-type: inline-size; width: 500px; font-size: 40px }"
       u"@container (min-width: 50rem) { p { z-index: 14 } }",
       u"14"},
      {"viewport width", "<div class=c><p id=t>",
       u".c { container-type: inline-size; width: 640px } @container (max-width: 60vw) { p { z-index: 15 } }",
       u"15"},
      // Sizes only a layout gives: listed, but not applied.
      {"a container in a flex box", "<div class=f><div class=c><p id=t>",
       u".f { display: flex } .c { container-type: inline-size } @container (min-width: 1px) { p { z-index: "
       u"11 } }",
       u"auto"},
      {"a style query", "<div class=c><p id=t>",
       u".c { container-type: inline-size; width: 500px } @container style(--x: 1) { p { z-index: 12 } }",
       u"auto"},
  };
  // Units in a query resolve against different elements. 25em uses the container's own 20px font
  // and needs 500px, so 499px fails. 50rem uses the root's 10px and also needs 500px, where the
  // container's 40px would ask for 2000px. 60vw is 768px of the 1280px viewport, so 640px is
  // within the maximum. In the nested blocks each query picks its own container: the named one
  // asks the outer 900px box, the unnamed one the nearest, 300px wide.
  for (const MatchCase& c : cases) check(c);
}

// A rule whose query needs a layout is listed with its condition's block
// and its properties undecided; the computed value stays the cascade's.
TEST(ContainerTest, ARuleThatDependsOnLayoutIsListedUndecided) {
  // The flex box makes the container's auto width a matter of layout, so the query has no answer
  // here. The plain p rule sets z-index as well, to show that an unanswered rule does not push it
  // aside.
  StyleDocument doc("<div class=f><div class=c><p id=t class=x>",
                    {u".f { display: flex } .c { container-type: inline-size }\n"
                     u"p { z-index: 1 }\n"
                     u"@container (min-width: 400px) { .x { z-index: 2; color: red } }"});
  const html::HtmlNode* t = doc.by_id(u"t");
  auto summary = doc.summary(t);
  ASSERT_TRUE(summary);
  // A reference into the summary, which must stay alive until the last check on the rules.
  const auto& rules = summary->group(0).rules;
  ASSERT_EQ(rules.size(), 2u);
  // The .x rule is listed first because a class outweighs a type, even though it is not known to
  // apply.
  EXPECT_EQ(narrow(su(rules[0].rule->selector_text())), ".x");
  EXPECT_TRUE(rules[0].depends_on_layout);
  ASSERT_EQ(rules[0].properties.size(), 2u);
  EXPECT_EQ(rules[0].properties[0].state, css::property_undecided);
  EXPECT_EQ(rules[0].properties[1].state, css::property_undecided);
  EXPECT_EQ(narrow(css::enclosing_block_preludes(*rules[0].rule)), "@container (min-width: 400px)");
  EXPECT_FALSE(rules[1].depends_on_layout);
  // The weaker rule counts as applied, not as beaten: an undecided declaration takes no part in
  // the contest.
  EXPECT_EQ(rules[1].properties[0].state, css::property_applies);
  EXPECT_EQ(narrow(doc.computed(t, u"z-index")), "1");
  // Black is the initial color. The undecided red is left out here too, although no other rule of
  // the sheet sets color.
  EXPECT_EQ(narrow(doc.computed(t, u"color")), "rgb(0, 0, 0)");
}

// An edit of the container's width decides the query again.
TEST(ContainerTest, AnEditOfTheContainerDecidesAgain) {
  StyleDocument doc("<div class=c><p id=t>", {u".c { container-type: inline-size; width: 500px }\n"
                                              u"@container (min-width: 400px) { p { z-index: 1 } }"});
  const html::HtmlNode* t = doc.by_id(u"t");
  // Asked once before the edit, so that a decision kept from this call would show up as a wrong
  // result below.
  EXPECT_EQ(narrow(doc.computed(t, u"z-index")), "1");
  auto sheet = doc.styles->get_style_sheets().front();
  // Relies on the order of the sheet text: the .c rule is written first, the @container block
  // second.
  css::CssRule* c = sheet->children().front()->as_rule();
  ASSERT_TRUE(c);
  css::CssProperty* width = nullptr;
  // The declaration is searched by name, so the test does not depend on its place in the rule.
  // as_property() is null for children of other kinds and is tested before the name is read.
  for (const css::CssEntityPtr& child : c->children())
    if (child->as_property() && su(child->as_property()->name()) == u"width") width = child->as_property();
  ASSERT_TRUE(width);
  // The value changes in place and nothing else is told about it. The next computed() must notice
  // by itself that the container is now 300px wide, below the 400px asked for.
  width->set_value(mw(u"300px"));
  EXPECT_EQ(narrow(doc.computed(t, u"z-index")), "auto");
  // An auto width follows the viewport: 500 less the body's margins holds,
  // 390 less them does not.
  width->set_value(mw(u"auto"));
  // The pointer to the declaration is still good, since set_value() did not replace the object.
  // The body's margins take 2 x 8 off the viewport, leaving 484px, which satisfies the minimum of
  // 400px.
  doc.styles->set_viewport(css::CssViewport{500, 800});
  EXPECT_EQ(narrow(doc.computed(t, u"z-index")), "1");
  // Only the viewport changes this time and the sheet stays as it is: 390 - 16 = 374px falls
  // short, so the rule must drop out again.
  doc.styles->set_viewport(css::CssViewport{390, 800});
  EXPECT_EQ(narrow(doc.computed(t, u"z-index")), "auto");
}

}  // namespace
