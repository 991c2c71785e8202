// Selectors: what each form matches on a small page in both document
// modes, HTML's case rules, invalid lists, specificity, the pseudo-classes
// a static document never matches, and input that must not hang or crash.

#include <gtest/gtest.h>

#include "halcyne/css/css_selector_list.h"
#include "tests/halcyne/css/style_test_document.h"

namespace {

using namespace qv_css_test;
using css::detail::SelectorList;

// The markup starts without a doctype so that the fixture can build both document modes from it.
// Many expected results hang on small details here: the space in e2, the comment in e3, the
// capitals in class Note and type TEXT, the legend around i5, and two checked radio buttons
// sharing one name. A change to an element or its order can alter many rows below.
const char kBody[] = R"(<html lang="en"><body id="body">
<div id="d1" class="Note main" title="Hello World" data-x="a-b c">
  <p id="p1" class="intro">one</p>
  <p id="p2" lang="fr-CA">two <span id="s1">x</span></p>
  <span id="s2"></span>
  <p id="p3"></p>
</div>
<ul id="list"><li id="l1">1</li><li id="l2" class="odd">2</li><li id="l3">3</li><li id="l4">4</li><li id="l5">5</li></ul>
<form id="f">
  <input id="i1" type="checkbox" checked><input id="i2" type="text" required><input id="i3" disabled>
  <input id="i4" type="TEXT" readonly>
  <fieldset id="fs" disabled><legend id="lg"><input id="i5"></legend><input id="i6"></fieldset>
  <select id="sel"><option id="o1">a</option><option id="o2" selected>b</option></select>
  <textarea id="ta"></textarea>
  <input id="r1" type="radio" name="g" checked><input id="r2" type="radio" name="g" checked>
</form>
<a id="a1" href="x">link</a><a id="a2">no link</a>
<svg id="svg"><foreignObject id="fo"></foreignObject><linearGradient id="lgr"></linearGradient></svg>
<div id="e1"></div><div id="e2"> </div><div id="e3"><!-- c --></div>
<div id="ce" contenteditable><b id="ceb">x</b></div>
</body></html>)";

// The ids (or tag names) of the elements a selector list matches, in
// document order; "invalid" for a list that does not parse.
std::string matched(StyleDocument& doc, const std::u16string& text) {
  SelectorList list = SelectorList::parse(text);
  // Kept apart from the empty string, which stands for a list that parses but matches no element.
  if (!list.valid()) return "invalid";
  // One cache serves the whole walk, which is possible because the document does not change
  // meanwhile.
  css::detail::ElementCache cache;
  std::string out;
  for (const html::HtmlNode* e : doc.elements()) {
    if (!list.matches(e, cache)) continue;
    // An element without an id is shown by its name, which is how :root comes out as "html".
    const tools::module_wstring* id = e->attribute(u"id");
    out += (out.empty() ? "" : " ") + narrow(su(id ? *id : e->name()));
  }
  return out;
}

struct MatchCase {
  const char16_t* selector;
  const char* expected;
};

class SelectorMatchingTest : public ::testing::Test {
 protected:
  // The same body is parsed twice and only the doctype differs, so a difference between the two
  // results comes from the document mode. Each test gets a fresh pair.
  SelectorMatchingTest() : standard(std::string("<!DOCTYPE html>") + kBody), quirks(kBody) {}
  StyleDocument standard;
  StyleDocument quirks;
};

// Some form rows rest on HTML's own rules. Of r1 and r2, both marked checked in one group, the
// later one stays checked. The disabled fieldset disables i6 but not i5, which sits in its first
// legend. For :read-write, ceb counts because it is inside the contenteditable ce, while i4 is
// left out as readonly and i1 as a checkbox.
TEST_F(SelectorMatchingTest, EachFormMatchesWhatItNames) {
  // Worked rows: -n+2 gives 2 for n=0 and 1 for n=1, hence l1 and l2. In "2 of :not(.odd)" the
  // items counted are l1, l3, l4 and l5, so the second is l3. The empty value in [title^='']
  // matches nothing, although every string begins with it. An element holding only a comment is
  // still :empty, so e3 matches, but the space in e2 rules it out.
  const MatchCase cases[] = {
      // Type, universal, id, class.
      {u"p", "p1 p2 p3"},
      {u"DIV#d1", "d1"},
      {u"*|p#p1", "p1"},
      {u"#p1", "p1"},
      {u".intro", "p1"},
      {u".Note.main", "d1"},
      // Attributes: every operator, the flags, HTML's case-insensitive values.
      {u"[title]", "d1"},
      {u"[TITLE]", "d1"},
      {u"[title='Hello World']", "d1"},
      {u"[title='hello world']", ""},
      {u"[title='hello world' i]", "d1"},
      {u"[title~=World]", "d1"},
      {u"[title~='lo W']", ""},
      {u"[data-x|=a]", "d1"},
      {u"[title^=Hell]", "d1"},
      {u"[title$=rld]", "d1"},
      {u"[title*='lo W']", "d1"},
      {u"[title^='']", ""},
      {u"input[type=text]", "i2 i4"},
      {u"input[type=text s]", "i2"},
      // Combinators.
      {u"div > p", "p1 p2 p3"},
      {u"body p", "p1 p2 p3"},
      {u"p + span", "s2"},
      {u"p ~ p", "p2 p3"},
      {u"p > span", "s1"},
      {u"#d1 span", "s1 s2"},
      // Logical pseudo-classes.
      {u"#d1 > :not(p)", "s2"},
      {u"#d1 > :not(p, .x)", "s2"},
      {u"#d1 > :is(p, span)", "p1 p2 s2 p3"},
      {u"#d1 > :is(p, :hover)", "p1 p2 p3"},
      {u":where(#p1, #p3)", "p1 p3"},
      {u"div:has(> span)", "d1"},
      {u"p:has(span)", "p2"},
      {u"li:has(+ .odd)", "l1"},
      {u"li:has(~ #l5)", "l1 l2 l3 l4"},
      // Structural pseudo-classes.
      {u":root", "html"},
      {u"p:empty", "p3"},
      {u"div:empty", "e1 e3"},
      {u"li:first-child", "l1"},
      {u"li:last-child", "l5"},
      {u"li:only-child", ""},
      {u"span:only-child", "s1"},
      {u"li:nth-child(2n+1)", "l1 l3 l5"},
      {u"li:nth-child(odd)", "l1 l3 l5"},
      {u"li:nth-child(even)", "l2 l4"},
      {u"li:nth-child(-n+2)", "l1 l2"},
      {u"li:nth-child(2 of :not(.odd))", "l3"},
      {u"li:nth-last-child(2)", "l4"},
      {u"p:nth-of-type(2)", "p2"},
      {u"p:nth-last-of-type(1)", "p3"},
      {u"p:first-of-type", "p1"},
      {u"p:last-of-type", "p3"},
      {u"span:only-of-type", "s1 s2"},
      // Language, links, form states from the markup.
      {u"p:lang(fr)", "p2"},
      {u"span:lang(fr-CA)", "s1"},
      {u"p:lang(en)", "p1 p3"},
      {u"p:lang('*-CA')", "p2"},
      {u"a:link", "a1"},
      {u"a:any-link", "a1"},
      {u"input:checked", "i1 r2"},
      {u":checked", "i1 o2 r2"},
      {u"option:default", "o2"},
      {u"input:disabled", "i3 i6"},
      {u"fieldset:disabled", "fs"},
      {u"input:enabled", "i1 i2 i4 i5 r1 r2"},
      {u"input:required", "i2"},
      {u"input:optional", "i1 i3 i4 i5 i6 r1 r2"},
      {u":read-write", "i2 i5 ta ce ceb"},
      {u"input:read-only", "i1 i3 i4 i6 r1 r2"},
      // Foreign elements keep the case of their names.
      {u"foreignObject", "fo"},
      {u"foreignobject", ""},
      {u"linearGradient", "lgr"},
      {u"svg > *", "fo lgr"},
  };
  // The whole string is compared, so an extra id fails a row just as a missing one does.
  for (const MatchCase& c : cases) EXPECT_EQ(matched(standard, c.selector), c.expected) << narrow(c.selector);
}

// In quirks mode class and id selectors ignore ASCII case; the rest is as in
// standards mode.
TEST_F(SelectorMatchingTest, ClassesAndIdsIgnoreCaseOnlyInQuirksMode) {
  // SelectorList::parse() is given only the text, so the mode has to come from the document during
  // matching. The attribute rows show that [class~=note] stays case-sensitive even in quirks mode,
  // unlike .note, and the last row that the rule reaches into the argument of :has().
  const struct {
    const char16_t* selector;
    const char* standard;
    const char* quirks;
  } cases[] = {
      {u".note", "", "d1"},      {u".NOTE.Main", "", "d1"},        {u"#P1", "", "p1"},
      {u"#p1", "p1", "p1"},      {u"[class~=note]", "", ""},       {u"[title='hello world']", "", ""},
      {u"DIV.Note", "d1", "d1"}, {u"div:has(> .INTRO)", "", "d1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matched(standard, c.selector), c.standard) << narrow(c.selector);
    EXPECT_EQ(matched(quirks, c.selector), c.quirks) << narrow(c.selector);
  }
  // Confirms that the two pages really are in the modes the columns stand for.
  EXPECT_EQ(standard.root()->document_mode(), html::DocumentMode::no_quirks);
  EXPECT_EQ(quirks.root()->document_mode(), html::DocumentMode::quirks);
}

// A list with one invalid selector is invalid as a whole; :is() and :where()
// forgive their arguments.
TEST_F(SelectorMatchingTest, InvalidListsMatchNothing) {
  // The rows cover unknown names, empty places in a list, combinators with nothing on one side, a
  // pseudo-element followed by a combinator, :has() within :has(), and a prefix that is not
  // declared. The last differs from *|p, which is accepted elsewhere in these tests.
  const char16_t* invalid[] = {
      u"p:unknown",
      u"p,",
      u", p",
      u"p, :nosuch",
      u"[a=b c]",
      u"p:not()",
      u"::before p",
      u"p::before a",
      u"#1a",
      u"p >",
      u"> p",
      u"a[",
      u"p:nth-child(2x)",
      u"p:lang()",
      u":has(:has(a))",
      u"ns|p",
      u"p !important",
      u"{}",
      u"",
      u"   ",
      u"::-moz-selection",
      u"p:-ms-input-placeholder",
  };
  for (const char16_t* text : invalid) EXPECT_EQ(matched(standard, text), "invalid") << narrow(text);
  // Only the bad argument is dropped, so #p1 still matches. In the next check no argument is left,
  // and the list remains valid but matches nothing: "" and not "invalid".
  EXPECT_EQ(matched(standard, u"p:is(:nosuch, #p1)"), "p1");
  EXPECT_EQ(matched(standard, u"p:where(:nosuch)"), "");
  EXPECT_FALSE(css::detail::is_valid_selector(u"p:unknown"));
  // A pseudo-element with the -webkit- prefix is accepted, while ::-moz-selection is among the
  // invalid texts above.
  EXPECT_TRUE(css::detail::is_valid_selector(u"p::-webkit-scrollbar"));
}

// A static document has no pointer, focus, history, target or playing
// media, and a pseudo-element names a part of an element, never one.
TEST_F(SelectorMatchingTest, StatesOfALiveDocumentAndPseudoElementsNeverMatch) {
  // These must parse, unlike unknown names: an invalid selector would take the other selectors of
  // its list down with it.
  const char16_t* never[] = {u"a:hover",
                             u"a:active",
                             u"input:focus",
                             u"div:focus-within",
                             u"a:focus-visible",
                             u"a:visited",
                             u"div:target",
                             u"p:target-within",
                             u"p:current",
                             u"p:past",
                             u"video:playing",
                             u"video:paused",
                             u"div:fullscreen",
                             u"dialog:modal",
                             u"div:popover-open",
                             u"input:autofill",
                             u"input:user-invalid",
                             u"p::before",
                             u"p::first-line",
                             u"p:after",
                             u"input::placeholder",
                             u"::selection",
                             u"p::-webkit-scrollbar"};
  for (const char16_t* text : never) {
    SelectorList list = SelectorList::parse(text);
    ASSERT_TRUE(list.valid()) << narrow(text);
    // Asks the selector itself, without a document. That gives rows such as video:playing and
    // dialog:modal a real check, since the page has no such elements and would match nothing
    // anyway. Each text holds one selector, hence index 0.
    EXPECT_TRUE(list.never_matches(0)) << narrow(text);
    EXPECT_EQ(matched(standard, text), "") << narrow(text);
  }
  // Negated, such a state holds for every element.
  EXPECT_EQ(matched(standard, u"li:not(:hover)"), "l1 l2 l3 l4 l5");
}

TEST(SpecificityTest, CountsAsSelectorsLevel4) {
  // In #a.b.c > d e the id, two classes and two types give 1, 2, 2, and combinators add nothing.
  // :is(), :not() and :has() count as their most specific argument and not as a class themselves,
  // so :is(#a, .b) p is 1, 0, 1, while :where() counts as nothing. :nth-child() counts as a class
  // plus its "of" argument, so li:nth-child(2n of .a) is 0, 2, 1.
  const struct {
    const char16_t* selector;
    std::uint32_t ids, classes, types;
  } cases[] = {
      {u"*", 0, 0, 0},
      {u"li", 0, 0, 1},
      {u"ul li", 0, 0, 2},
      {u".a", 0, 1, 0},
      {u"[x]", 0, 1, 0},
      {u"#x", 1, 0, 0},
      {u"a:hover", 0, 1, 1},
      {u"p::before", 0, 0, 2},
      {u"#a.b.c > d e", 1, 2, 2},
      {u":is(#a, .b) p", 1, 0, 1},
      {u":where(#a) p", 0, 0, 1},
      {u":not(.a, #b)", 1, 0, 0},
      {u":has(> .a)", 0, 1, 0},
      {u"li:nth-child(2n of .a)", 0, 2, 1},
      {u"li:nth-child(2n)", 0, 1, 1},
      {u"*|p:first-child", 0, 1, 1},
  };
  for (const auto& c : cases) {
    SelectorList list = SelectorList::parse(c.selector);
    ASSERT_TRUE(list.valid()) << narrow(c.selector);
    css::detail::Specificity s = list.specificity(0);
    EXPECT_EQ(s.ids(), c.ids) << narrow(c.selector);
    EXPECT_EQ(s.classes(), c.classes) << narrow(c.selector);
    EXPECT_EQ(s.types(), c.types) << narrow(c.selector);
  }
  // A list's selectors keep their own specificities; the matching one counts.
  StyleDocument doc("<!DOCTYPE html><p id=x class=y></p>");
  // The paragraph matches p, .y and #x, of which #x is the strongest at 1, 0, 0. The last selector
  // would be stronger at 1, 2, 0 but does not match, so a class count of 0 shows that it was left
  // out.
  SelectorList list = SelectorList::parse(u"p, .y, #x, #nomatch.a.b");
  css::detail::ElementCache cache;
  css::detail::Specificity best;
  // The match has to succeed before best is read.
  ASSERT_TRUE(list.matches(doc.by_id(u"x"), cache, &best));
  EXPECT_EQ(best.ids(), 1u);
  EXPECT_EQ(best.classes(), 0u);
}

// Input that must get an answer: deep nesting, huge selectors, odd texts.
TEST(SelectorInputTest, DeepNestingAndHugeTextsGetAnAnswer) {
  StyleDocument doc("<!DOCTYPE html><div id=a class=x><p id=b></p></div>");
  std::u16string nested;
  // Builds 10,000 levels, about 50,000 characters, so a parser that recursed without a limit could
  // run out of stack.
  for (int i = 0; i < 10000; ++i) nested += u":is(";
  nested += u"p";
  for (int i = 0; i < 10000; ++i) nested += u")";
  EXPECT_EQ(matched(doc, nested), "");  // past the nesting limit: :is() forgives it away

  std::u16string shallow = u":is(:is(:is(p)))";
  // Three levels are within the limit, so the same form still matches; the empty result above
  // comes from the depth alone.
  EXPECT_EQ(matched(doc, shallow), "b");

  // 1 MiB selectors: a chain of compounds (past the limit of 1024), a huge
  // class name; and a list of 20,000 selectors.
  std::u16string chain = u"div";
  while (chain.size() < (1u << 20)) chain += u" > div";
  // The chain holds about 175,000 compounds, far past the limit, and is refused as a whole rather
  // than cut short.
  EXPECT_EQ(matched(doc, chain), "invalid");
  std::u16string limit = u"p";
  // The p and 1023 divs make exactly 1024 compounds, the longest chain accepted. It is valid but
  // matches nothing, as the page has no such depth of divs. One more div makes 1025 and turns the
  // answer to "invalid".
  for (int i = 1; i < 1024; ++i) limit = u"div " + limit;
  EXPECT_EQ(matched(doc, limit), "");
  EXPECT_EQ(matched(doc, u"div " + limit), "invalid");
  std::u16string big_class = u"." + std::u16string(1u << 20, u'x');
  // The name is valid at this length, and must not match the element whose class is the single
  // letter x.
  EXPECT_EQ(matched(doc, big_class), "");
  std::u16string many = u"p";
  for (int i = 0; i < 20000; ++i) many += u",#a";
  // Element a matches 20,000 selectors of the list and is still given once. It comes before b
  // because the order is the document's, not the list's.
  EXPECT_EQ(matched(doc, many), "a b");
  std::u16string unbalanced(1u << 16, u'(');
  // 65,536 opening brackets with no partner must end in a plain refusal.
  EXPECT_EQ(matched(doc, unbalanced), "invalid");
  std::u16string brackets = u"p";
  for (int i = 0; i < 20000; ++i) brackets += u"[a]";
  // All 20,000 tests belong to one compound, so the limit on chains does not apply. The list is
  // valid, and b fails it for want of the attribute.
  EXPECT_EQ(matched(doc, brackets), "");
}

}  // namespace
