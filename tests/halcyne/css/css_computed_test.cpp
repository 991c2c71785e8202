// Computed values: inheritance, initial values, relative units, colours,
// keywords, the wide keywords, shorthands spread over their longhands; and
// the property table they come from.

#include <gtest/gtest.h>

#include <set>

#include "tests/halcyne/css/style_test_document.h"

namespace {

using namespace qv_css_test;

// An empty sheet shows what #t gets from its parent and the defaults alone. The property read is
// often a longhand of the one the sheet sets, as when border-top is set and border-top-width is
// read.
struct ValueCase {
  const char16_t* sheet;  // rules for #t (a span in a div whose font-size is 20px)
  const char16_t* property;
  const char16_t* value;
};

// The parent's values differ from the initial ones so that a case can tell inheritance from a
// reset: font size 20px against 16px, colour rgb(10, 20, 30) against black, padding-top 3px
// against 0px. As padding does not inherit by default, 3px appears on #t only through an explicit
// inherit. The parent's display: flex makes the span a flex item. Changing any of these moves the
// expected values in the tables below.
std::u16string computed_in_page(const std::u16string& sheet, const std::u16string& property) {
  StyleDocument doc(
      "<!DOCTYPE html><div id=p style='font-size: 20px; color: rgb(10, 20, 30); padding-top: 3px; "
      "display: flex'><span id=t>x</span></div><div id=o><span id=n>y</span></div>",
      {sheet});
  return doc.computed(doc.by_id(u"t"), property);
}

// An em in font-size counts the parent's 20px, but elsewhere it counts the element's own size:
// with font-size 1.5em, the size is 30px and a margin of 1em is 30px too, not 20px. A rem counts
// the root's 16px, so 2rem is 32px. Absolute units go through 96px to the inch: 12pt is 12 / 72 *
// 96 = 16px. Percentages that depend on layout stay as written, so calc(50% - 10px) is not
// reduced.
TEST(ComputedValueTest, ValuesComputeAsTheObjectModelWritesThem) {
  // Size keywords depend on the family: large is 16px and x-large 20px in monospace, while x-large
  // is 24px in the default font. A border's width computes to 0px unless its style is set,
  // whatever width was declared, and 0.5px with a style rounds up to 1px. For unset, the property
  // decides: color inherits and gives the parent's, padding-top does not and gives 0px. With two
  // margin values the left side copies the right, and with five the whole declaration is dropped.
  const ValueCase cases[] = {
      // Inherited and initial values.
      {u"", u"color", u"rgb(10, 20, 30)"},
      {u"", u"font-size", u"20px"},
      {u"", u"margin-top", u"0px"},
      {u"", u"width", u"auto"},
      {u"", u"z-index", u"auto"},
      {u"", u"opacity", u"1"},
      {u"", u"visibility", u"visible"},
      {u"", u"text-align", u"start"},
      {u"", u"border-top-width", u"0px"},
      {u"", u"background-color", u"rgba(0, 0, 0, 0)"},
      // A flex item is blockified.
      {u"", u"display", u"block"},
      // Relative and absolute lengths.
      {u"#t { margin-top: 2em }", u"margin-top", u"40px"},
      {u"#t { font-size: 1.5em }", u"font-size", u"30px"},
      {u"#t { font-size: 1.5em; margin-top: 1em }", u"margin-top", u"30px"},
      {u"#t { margin-top: 2rem }", u"margin-top", u"32px"},
      {u"#t { font-size: 50% }", u"font-size", u"10px"},
      {u"#t { width: 50% }", u"width", u"50%"},
      {u"#t { margin-top: 1in }", u"margin-top", u"96px"},
      {u"#t { margin-top: 12pt }", u"margin-top", u"16px"},
      {u"#t { margin-top: 6pc }", u"margin-top", u"96px"},
      {u"#t { margin-top: 2.54cm }", u"margin-top", u"96px"},
      {u"#t { margin-top: calc(10px + 1em) }", u"margin-top", u"30px"},
      {u"#t { left: calc(50% - 10px) }", u"left", u"calc(50% - 10px)"},
      // Keywords.
      {u"#t { font-size: x-large }", u"font-size", u"24px"},
      {u"#t { font-size: small }", u"font-size", u"13px"},
      {u"#t { font-family: monospace; font-size: large }", u"font-size", u"16px"},
      {u"#t { font-family: monospace; font-size: x-large }", u"font-size", u"20px"},
      {u"#t { font-weight: bold }", u"font-weight", u"700"},
      {u"#t { font-weight: bolder }", u"font-weight", u"700"},
      {u"#t { display: inline-block }", u"display", u"block"},  // a flex item
      {u"#t { position: ABSOLUTE }", u"position", u"absolute"},
      {u"#t { border-top: medium solid }", u"border-top-width", u"3px"},
      {u"#t { border-top: thin solid }", u"border-top-width", u"1px"},
      {u"#t { border-top-width: 5px }", u"border-top-width", u"0px"},  // no style: no border
      {u"#t { border-top: 5px dashed }", u"border-top-width", u"5px"},
      {u"#t { border-top: 0.5px solid }", u"border-top-width", u"1px"},
      // Colours.
      {u"#t { color: #f00 }", u"color", u"rgb(255, 0, 0)"},
      {u"#t { color: RED }", u"color", u"rgb(255, 0, 0)"},
      {u"#t { color: rgba(0, 0, 255, .5) }", u"color", u"rgba(0, 0, 255, 0.5)"},
      {u"#t { color: rgb(0 0 255 / 25%) }", u"color", u"rgba(0, 0, 255, 0.25)"},
      {u"#t { color: hsl(120, 100%, 50%) }", u"color", u"rgb(0, 255, 0)"},
      {u"#t { color: transparent }", u"color", u"rgba(0, 0, 0, 0)"},
      {u"#t { border-top: 1px solid currentcolor }", u"border-top-color", u"rgb(10, 20, 30)"},
      {u"#t { border-top: 1px solid }", u"border-top-color", u"rgb(10, 20, 30)"},
      // The wide keywords.
      {u"#t { color: initial }", u"color", u"rgb(0, 0, 0)"},
      {u"#t { padding-top: inherit }", u"padding-top", u"3px"},
      {u"#t { color: unset }", u"color", u"rgb(10, 20, 30)"},
      {u"#t { padding-top: 1px } #t { padding-top: unset }", u"padding-top", u"0px"},
      {u"span { visibility: hidden } #t { visibility: revert }", u"visibility", u"visible"},
      {u"#t { font-size: inherit }", u"font-size", u"20px"},
      // Shorthands spread over their longhands.
      {u"#t { margin: 1px 2px }", u"margin-left", u"2px"},
      {u"#t { margin: 1px 2px 3px }", u"margin-bottom", u"3px"},
      {u"#t { padding: 4px 3px 2px 1px }", u"padding-left", u"1px"},
      {u"#t { border: 2px dotted red }", u"border-left-color", u"rgb(255, 0, 0)"},
      {u"#t { font: italic bold 12px/30px Georgia, serif }", u"font-style", u"italic"},
      {u"#t { font: italic bold 12px/30px Georgia, serif }", u"font-family", u"Georgia, serif"},
      {u"#t { font: italic bold 12px/30px Georgia, serif }", u"line-height", u"30px"},
      {u"#t { flex: 1 }", u"flex-basis", u"0%"},
      {u"#t { flex: 1 }", u"flex-shrink", u"1"},
      {u"#t { list-style: square inside }", u"list-style-position", u"inside"},
      {u"#t { background: no-repeat red }", u"background-color", u"rgb(255, 0, 0)"},
      {u"#t { background: no-repeat red }", u"background-repeat", u"no-repeat"},
      {u"#t { overflow: hidden }", u"overflow-y", u"hidden"},
      {u"#t { margin: 1px 2px 3px 4px 5px }", u"margin-top", u"0px"},  // invalid: ignored
  };
  // Each case builds its own document, so no rule carries over to the next, and the message prints
  // sheet and property because several cases share a sheet or a property.
  for (const ValueCase& c : cases)
    EXPECT_EQ(computed_in_page(c.sheet, c.property), c.value) << narrow(c.sheet) << " " << narrow(c.property);
}

// As a shorthand, all takes its place in the cascade like any other declaration: within a rule the
// later one wins, so 5px followed by all: unset gives 0px, and across rules specificity comes
// first, so all: initial on #t beats a later color on span. Initial and unset part ways on
// inherited properties: font-size becomes 16px with the first and stays at the parent's 20px with
// the second.
TEST(ComputedValueTest, AllSetsEveryLonghandButDirectionAndUnicodeBidi) {
  // In the revert and revert-layer cases the 2px padding belongs to the author's own sheet or
  // layer, so it is rolled back along with everything else there. In the layered case color then
  // falls through to the inherited rgb(10, 20, 30).
  const ValueCase cases[] = {
      {u"#t { margin-top: 5px; all: unset }", u"margin-top", u"0px"},
      {u"#t { all: unset }", u"color", u"rgb(10, 20, 30)"},
      {u"#t { all: unset }", u"font-size", u"20px"},
      {u"#t { all: initial }", u"color", u"rgb(0, 0, 0)"},
      {u"#t { all: initial }", u"font-size", u"16px"},
      {u"#t { all: INITIAL }", u"padding-top", u"0px"},
      {u"#t { all: inherit }", u"padding-top", u"3px"},
      {u"#t { all: inherit }", u"color", u"rgb(10, 20, 30)"},
      {u"#t { padding-top: 2px } #t { all: revert }", u"padding-top", u"0px"},
      {u"#t { padding-top: 2px } #t { all: revert-layer }", u"padding-top", u"0px"},
      {u"@layer a { #t { padding-top: 2px; all: revert-layer } }", u"color", u"rgb(10, 20, 30)"},
      // Later declarations win over it, and it over earlier ones.
      {u"#t { all: initial; color: rgb(1, 2, 3) }", u"color", u"rgb(1, 2, 3)"},
      {u"#t { color: rgb(1, 2, 3); all: initial }", u"color", u"rgb(0, 0, 0)"},
      {u"#t { all: initial } span { color: rgb(1, 2, 3) }", u"color", u"rgb(0, 0, 0)"},
      // direction and unicode-bidi are left alone.
      {u"#t { direction: rtl; unicode-bidi: isolate; all: initial }", u"direction", u"rtl"},
      {u"#t { direction: rtl; unicode-bidi: isolate; all: initial }", u"unicode-bidi", u"isolate"},
      // Any other value is invalid and replaces nothing.
      {u"#t { margin-top: 5px; all: 5px }", u"margin-top", u"5px"},
      {u"#t { margin-top: 5px; all: unset initial }", u"margin-top", u"5px"},
  };
  for (const ValueCase& c : cases)
    EXPECT_EQ(computed_in_page(c.sheet, c.property), c.value) << narrow(c.sheet) << " " << narrow(c.property);
  // revert goes back to the user agent's value.
  StyleDocument doc("<!DOCTYPE html><p id=t>x</p>", {u"#t { margin-top: 3px; all: revert }"});
  // A p is used here because, unlike the span above, it has user agent values to go back to: unset
  // would give a margin of 0px, and inline for display below.
  EXPECT_EQ(doc.computed(doc.by_id(u"t"), u"margin-top"), u"16px");
  EXPECT_EQ(doc.computed(doc.by_id(u"t"), u"display"), u"block");
}

// A declaration that fails to parse must vanish as a whole, so font: -5px serif leaves font-size
// at 12px. A calc() is instead checked after it is worked out: calc(-2px - 1em) is -2 - 20 = -22px
// with the parent's em, and is clamped to 0px. An unquoted 0 is a valid length.
TEST(ComputedValueTest, InvalidValuesKeepTheEarlierValue) {
  // The \n in these literals puts a real line break into the sheet. After the broken string the
  // parser skips to the next semicolon, so margin-bottom is still read. In 'a\n b' the quote after
  // b opens a second string that takes in the semicolon and the brace, so that declaration runs to
  // the end of the sheet and the earlier serif holds.
  const ValueCase cases[] = {
      // A negative font size is invalid, a negative calc() is clamped.
      {u"#t { font-size: 12px; font-size: -4px }", u"font-size", u"12px"},
      {u"#t { font-size: 12px; font-size: -1em }", u"font-size", u"12px"},
      {u"#t { font-size: 12px; font-size: -10% }", u"font-size", u"12px"},
      {u"#t { font-size: 12px; font: -5px serif }", u"font-size", u"12px"},
      {u"#t { font-size: 12px; font-size: calc(-2px - 1em) }", u"font-size", u"0px"},
      {u"#t { font-size: 12px; font-size: 0 }", u"font-size", u"0px"},
      // A string cut off by the end of its line spoils its declaration only.
      {u"#t { margin-top: 4px; font-family: \"open\n; margin-bottom: 5px }", u"font-family",
       u"-webkit-standard"},
      {u"#t { margin-top: 4px; font-family: \"open\n; margin-bottom: 5px }", u"margin-bottom", u"5px"},
      {u"#t { margin-top: 4px; font-family: \"open\n; margin-bottom: 5px }", u"margin-top", u"4px"},
      {u"#t { font-family: serif; font-family: 'a\n b'; }", u"font-family", u"serif"},
      {u"#t { font-family: \"open sans\" }", u"font-family", u"\"open sans\""},
  };
  for (const ValueCase& c : cases)
    EXPECT_EQ(computed_in_page(c.sheet, c.property), c.value) << narrow(c.sheet) << " " << narrow(c.property);
}

// 2vw is 25.6px, which lies between 1rem (16px) and 3rem (48px), so clamp() returns it. In
// max(1vh, 5px, 0.25rem) the candidates are 10.24, 5 and 4px. The width case is min(100, 128) +
// max(16, 2) = 116px. The padding is 25.6 + 8 = 33.6px, whose nearest single precision number
// prints as 33.599998 to six decimals. One percentage argument keeps the whole function
// unresolved, even its 2em.
TEST(ComputedValueTest, MathFunctionsResolveRelativeLengths) {
  // #t's font size is 20px (its parent's), the root's 16px, the viewport
  // the default 1280 x 1024.
  const ValueCase cases[] = {
      {u"#t { font-size: clamp(1rem, 2vw, 3rem) }", u"font-size", u"25.6px"},
      {u"#t { font-size: min(2em, 30px) }", u"font-size", u"30px"},
      {u"#t { font-size: max(0.5em, 2px) }", u"font-size", u"10px"},
      {u"#t { margin-top: min(0.5rem, 30px) }", u"margin-top", u"8px"},
      {u"#t { margin-top: max(2em, 10px) }", u"margin-top", u"40px"},
      {u"#t { margin-top: max(1vh, 5px, 0.25rem) }", u"margin-top", u"10.24px"},
      {u"#t { margin-top: max(1vmin, 2vmax) }", u"margin-top", u"25.6px"},
      {u"#t { padding-top: clamp(10px, 2vw + 0.5rem, 100px) }", u"padding-top", u"33.599998px"},
      {u"#t { width: calc(min(100px, 10vw) + max(1rem, 2px)) }", u"width", u"116px"},
      // Percentages still need the layout.
      {u"#t { width: min(50%, 2em) }", u"width", u"min(50%, 2em)"},
  };
  for (const ValueCase& c : cases)
    EXPECT_EQ(computed_in_page(c.sheet, c.property), c.value) << narrow(c.sheet) << " " << narrow(c.property);
}

// At the top level a lone closing brace does not end anything; it becomes the start of the next
// rule's selector. That selector, "} .b", is invalid, so the rule is dropped together with its
// block, and parsing resumes cleanly at .c.
TEST(ComputedValueTest, StrayClosingBraceSpoilsTheNextRuleOnly) {
  StyleDocument doc(
      "<!DOCTYPE html><div id=a class=a>a</div><div id=b class=b>b</div><div id=c class=c>c</div>",
      {u".a { margin-top: 1px }\n}\n.b { margin-top: 2px }\n.c { margin-top: 3px }",
       u"@media screen { .a { padding-top: 4px } } .b { padding-top: 5px }"});
  EXPECT_EQ(doc.computed(doc.by_id(u"a"), u"margin-top"), u"1px");
  // 0px is the initial margin: the 2px rule was lost.
  EXPECT_EQ(doc.computed(doc.by_id(u"b"), u"margin-top"), u"0px");
  EXPECT_EQ(doc.computed(doc.by_id(u"c"), u"margin-top"), u"3px");
  // A block's own "}" ends it.
  EXPECT_EQ(doc.computed(doc.by_id(u"a"), u"padding-top"), u"4px");
  // In the second sheet .b follows the brace that closes @media and still applies, which shows
  // that the 0px above comes from the dropped rule and not from a selector that fails to match.
  EXPECT_EQ(doc.computed(doc.by_id(u"b"), u"padding-top"), u"5px");
}

// With all: unset on the element, its values come from inheritance or from the table's initial
// values, so a longhand added to the table without a usable initial value shows up here.
TEST(ComputedValueTest, EveryLonghandHasAComputedValue) {
  StyleDocument doc("<!DOCTYPE html><p id=t>x</p>", {u"p { all: unset }"});
  const auto& computed = doc.engine().computed(doc.by_id(u"t"), u"screen");
  for (const auto& info : css::detail::property_table()) {
    // Computed values are looked up by longhand; the shorthands are covered through the longhands
    // they spread over.
    if (info.is_shorthand()) continue;
    const std::u16string* value = computed.value(info.index);
    // Fatal, because the next line dereferences the pointer.
    ASSERT_NE(value, nullptr) << narrow(info.name);
    EXPECT_FALSE(value->empty()) << narrow(info.name);
  }
}

// The list is a lower bound: a name that disappears from the table fails, while further properties
// may be added without touching this test.
TEST(PropertyTableTest, HoldsCss21AndTheCommonLevel3Modules) {
  const char16_t* names[] = {
      // CSS 2.1 (but its aural properties, which no browser engine has).
      u"background-attachment", u"background-color", u"background-image", u"background-position",
      u"background-repeat", u"background", u"border-collapse", u"border-color", u"border-spacing",
      u"border-style", u"border-top", u"border-top-color", u"border-top-style", u"border-top-width",
      u"border-width", u"border", u"bottom", u"caption-side", u"clear", u"clip", u"color", u"content",
      u"counter-increment", u"counter-reset", u"cursor", u"direction", u"display", u"empty-cells", u"float",
      u"font-family", u"font-size", u"font-style", u"font-variant", u"font-weight", u"font", u"height",
      u"left", u"letter-spacing", u"line-height", u"list-style-image", u"list-style-position",
      u"list-style-type", u"list-style", u"margin-right", u"margin", u"max-height", u"max-width",
      u"min-height", u"min-width", u"orphans", u"outline-color", u"outline-style", u"outline-width",
      u"outline", u"overflow", u"padding-top", u"padding", u"page-break-after", u"page-break-before",
      u"page-break-inside", u"position", u"quotes", u"right", u"table-layout", u"text-align",
      u"text-decoration", u"text-indent", u"text-transform", u"top", u"unicode-bidi", u"vertical-align",
      u"visibility", u"white-space", u"widows", u"width", u"word-spacing", u"z-index",
      // Backgrounds and borders, fonts, text, flexbox, grid, transforms,
      // transitions, animations, multi-column, user interface.
      u"background-size", u"background-clip", u"background-origin", u"border-radius",
      u"border-top-left-radius", u"border-image", u"box-shadow", u"font-stretch", u"font-feature-settings",
      u"font-kerning", u"text-shadow", u"text-overflow", u"word-break", u"overflow-wrap", u"word-wrap",
      u"tab-size", u"hyphens", u"flex", u"flex-direction", u"flex-wrap", u"flex-flow", u"order",
      u"justify-content", u"align-items", u"align-self", u"align-content", u"grid-template-columns",
      u"grid-template-areas", u"grid-auto-flow", u"grid-row-start", u"grid-area", u"gap", u"row-gap",
      u"transform", u"transform-origin", u"perspective", u"backface-visibility", u"transition",
      u"transition-duration", u"transition-timing-function", u"animation", u"animation-name",
      u"animation-iteration-count", u"columns", u"column-count", u"column-gap", u"column-rule",
      u"column-span", u"box-sizing", u"outline-offset", u"resize", u"opacity", u"object-fit"};
  // The lookup returns null for a name it does not know, so a non-null result is all that is asked
  // here; aliases such as word-wrap pass as well.
  for (const char16_t* name : names) EXPECT_NE(css::detail::find_property(name), nullptr) << narrow(name);
  // Names in any case and aliases; vendor and custom properties are not in it.
  ASSERT_NE(css::detail::find_property(u"MARGIN-TOP"), nullptr);
  // The entry found carries the table's lower-case spelling, not the one that was asked for.
  EXPECT_EQ(css::detail::find_property(u"MARGIN-TOP")->name, u"margin-top");
  // An alias has no entry of its own: it leads to the property it stands for.
  EXPECT_EQ(css::detail::find_property(u"word-wrap")->name, u"overflow-wrap");
  EXPECT_EQ(css::detail::find_property(u"-webkit-transform"), nullptr);
  EXPECT_EQ(css::detail::find_property(u"--x"), nullptr);
  EXPECT_EQ(css::detail::find_property(u"colour"), nullptr);
}

// These are the rules a new table entry must meet; the messages name the entry that breaks one.
TEST(PropertyTableTest, EveryEntryIsComplete) {
  std::set<std::u16string> titles;
  for (const auto& info : css::detail::property_table()) {
    // An entry's index must equal its position, since longhand lists and computed values refer to
    // properties by that number. Comparing addresses also requires property_table() to return the
    // same table on each call.
    EXPECT_EQ(&css::detail::property_table()[info.index], &info);
    EXPECT_NE(info.grammar, nullptr) << narrow(info.name);
    // A shorthand must list its longhands, and the list must be flat: no member may be a shorthand
    // itself, so border has to name the longhands of border-top and not border-top. The continue
    // then skips the checks on initial value and group, which are made for longhands only.
    if (info.is_shorthand()) {
      EXPECT_FALSE(info.longhands.empty()) << narrow(info.name);
      for (int longhand : info.longhands)
        EXPECT_FALSE(css::detail::property_table()[longhand].is_shorthand()) << narrow(info.name);
      continue;
    }
    EXPECT_FALSE(info.initial.empty()) << narrow(info.name);
    EXPECT_FALSE(info.group.empty()) << narrow(info.name);
    // The set keeps each group name once, so the count below is of distinct groups, of which there
    // must be at least six.
    titles.insert(info.group);
    // The initial value is one the property's own grammar reads.
    EXPECT_TRUE(css::detail::expand_declaration(info, info.initial).valid) << narrow(info.name);
  }
  EXPECT_GT(titles.size(), 5u);
  // Claimed: every longhand but those whose computed value is a used one in
  // the browser engines (sizes and origins resolved against a layout).
  std::set<std::u16string> unclaimed;
  for (const auto& info : css::detail::property_table())
    if (!info.is_shorthand() && info.claim == css::detail::Claim::none) unclaimed.insert(info.name);
  // Set equality fails in both directions: when a longhand outside this list has Claim::none, and
  // when one of these six gains a claim. The order of the names here does not matter.
  EXPECT_EQ(unclaimed, (std::set<std::u16string>{u"grid-template-columns", u"grid-template-rows", u"height",
                                                 u"perspective-origin", u"transform-origin", u"width"}));
  // One sample for each of two other claims, so that a table giving every longhand the same claim
  // would fail.
  EXPECT_EQ(css::detail::find_property(u"margin-top")->claim, css::detail::Claim::absolute_lengths);
  EXPECT_EQ(css::detail::find_property(u"color")->claim, css::detail::Claim::always);
}

}  // namespace
