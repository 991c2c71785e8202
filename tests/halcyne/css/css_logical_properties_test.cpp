// Flow-relative properties (margin-inline-start, border-block, inset-inline
// ...): the physical side each stands for by writing mode and direction,
// and their values in the cascade against the physical ones, as WebKit's
// getComputedStyle gives them.

#include <gtest/gtest.h>

#include "halcyne/css/css_logical_properties.h"
#include "tests/halcyne/css/style_test_document.h"

namespace {

using namespace qv_css_test;
using css::detail::FlowSide;
using css::detail::physical_side;

// The four physical sides as letters: t, r, b, l.
char letter(int side) {
  // Sides are numbered clockwise from the top, so 0 gives t and 3 gives l. Other numbers must not
  // be passed, as the index is not checked.
  return "trbl"[side];
}

// Each row spells the answers for the four flow sides as one word. In "rlbt", for vertical-rl with
// rtl, block-start is right, block-end left, inline-start bottom and inline-end top. The rows with
// tb, tb-rl, lr-tb and rl check that the older keywords map like vertical-rl and horizontal-tb. In
// sideways-lr the inline direction runs the other way from vertical-lr, so its ltr row equals the
// rtl row of vertical-lr.
TEST(FlowRelativeSideTest, EachFlowSideIsAPhysicalSideByWritingModeAndDirection) {
  const struct {
    const char16_t* writing_mode;
    bool rtl;
    const char* sides;  // block-start, block-end, inline-start, inline-end
  } cases[] = {
      {u"horizontal-tb", false, "tblr"},
      {u"horizontal-tb", true, "tbrl"},
      {u"vertical-rl", false, "rltb"},
      {u"vertical-rl", true, "rlbt"},
      {u"vertical-lr", false, "lrtb"},
      {u"vertical-lr", true, "lrbt"},
      {u"sideways-rl", false, "rltb"},
      {u"sideways-lr", false, "lrbt"},
      {u"sideways-lr", true, "lrtb"},
      {u"tb", false, "rltb"},
      {u"tb-rl", true, "rlbt"},
      {u"lr-tb", false, "tblr"},
      {u"rl", true, "tbrl"},
  };
  for (const auto& c : cases) {
    // The letters are appended in the order of the list below, which has to match the order of the
    // `sides` column.
    std::string sides;
    for (FlowSide side :
         {FlowSide::block_start, FlowSide::block_end, FlowSide::inline_start, FlowSide::inline_end})
      sides += letter(physical_side(side, c.writing_mode, c.rtl));
    EXPECT_EQ(sides, c.sides) << narrow(c.writing_mode) << (c.rtl ? " rtl" : " ltr");
  }
}

// The computed values of a family's four physical sides, "top right bottom
// left".
std::string sides_of(StyleDocument& doc, const html::HtmlNode* t, const std::u16string& before,
                     const std::u16string& after) {
  // The side's name goes between the two parts: "border-" and "-width" give border-top-width, and
  // two empty parts give plain top, as the inset rows need.
  std::string out;
  for (const char16_t* side : {u"top", u"right", u"bottom", u"left"})
    out += (out.empty() ? "" : " ") + narrow(doc.computed(t, before + side + after));
  return out;
}

// The same declarations are used in every mode, with a different width for each side, so a value
// on the wrong side is visible. For rtl in horizontal-tb, inline-start is the right side: its
// margin of 1px comes second in "3px 1px 4px 2px", and its border of 5px second in "0px 5px 6px
// 0px". Borders that no declaration styles compute to 0px.
TEST(FlowRelativeCascadeTest, FlowSidesSetThePhysicalSidesOfEachWritingMode) {
  const struct {
    const char16_t* mode;
    const char* margins;
    const char* border_widths;
  } cases[] = {
      {u"direction: ltr; writing-mode: horizontal-tb", "3px 2px 4px 1px", "0px 0px 6px 5px"},
      {u"direction: rtl; writing-mode: horizontal-tb", "3px 1px 4px 2px", "0px 5px 6px 0px"},
      {u"direction: ltr; writing-mode: vertical-rl", "1px 3px 2px 4px", "5px 0px 0px 6px"},
      {u"direction: rtl; writing-mode: vertical-rl", "2px 3px 1px 4px", "0px 0px 5px 6px"},
      {u"direction: ltr; writing-mode: vertical-lr", "1px 4px 2px 3px", "5px 6px 0px 0px"},
      {u"direction: rtl; writing-mode: vertical-lr", "2px 4px 1px 3px", "0px 6px 5px 0px"},
      {u"direction: ltr; writing-mode: sideways-lr", "2px 4px 1px 3px", "0px 6px 5px 0px"},
      {u"direction: ltr; writing-mode: sideways-rl", "1px 3px 2px 4px", "5px 0px 0px 6px"},
      {u"direction: ltr; writing-mode: tb", "1px 3px 2px 4px", "5px 0px 0px 6px"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.mode));
    StyleDocument doc("<!DOCTYPE html><div id=t></div>",
                      {u"#t { " + std::u16string(c.mode) +
                       u"; margin-inline-start: 1px; margin-inline-end: 2px; margin-block-start: 3px;"
                       u" margin-block-end: 4px; border-inline-start: 5px solid red;"
                       u" border-block-end: 6px dotted blue }"});
    const html::HtmlNode* t = doc.by_id(u"t");
    EXPECT_EQ(sides_of(doc, t, u"margin-", u""), c.margins);
    EXPECT_EQ(sides_of(doc, t, u"border-", u"-width"), c.border_widths);
    // The flow-relative properties show the sides they stand for.
    EXPECT_EQ(doc.computed(t, u"margin-inline-start"), u"1px");
    // These expectations hold in every row because a flow-relative name is resolved through the
    // same mapping when it is read as when it was declared.
    EXPECT_EQ(doc.computed(t, u"border-inline-start-width"), u"5px");
    EXPECT_EQ(doc.computed(t, u"border-block-end-color"), u"rgb(0, 0, 255)");
    EXPECT_EQ(doc.computed(t, u"border-block-start-style"), u"none");
  }
}

// A flow-relative and a physical declaration of one side compete as if they were the same
// property, so importance, specificity and order decide between them as usual. That is why #t
// beats .a whichever comes first, and why an important margin-inline-start keeps 7px against a
// later margin-left.
TEST(FlowRelativeCascadeTest, TheLaterOfAFlowAndAPhysicalDeclarationHolds) {
  // Each row names a family by the text before and after the side, with the values in the order
  // top, right, bottom, left. With "margin: 1px 2px 3px 4px; margin-inline: 9px" only left and
  // right are replaced, giving "1px 9px 3px 9px". The row with the rule for #p shows that an
  // inherited direction counts too: inline-start lands on the right. Border colours that are not
  // set show as black, the element's text colour.
  const struct {
    const char16_t* sheet;
    const char16_t* family_before;
    const char16_t* family_after;
    const char* sides;
  } cases[] = {
      {u"#t { margin-left: 5px; margin-inline-start: 7px }", u"margin-", u"", "0px 0px 0px 7px"},
      {u"#t { margin-inline-start: 7px; margin-left: 5px }", u"margin-", u"", "0px 0px 0px 5px"},
      {u".a { margin-inline-start: 7px } #t { margin-left: 5px }", u"margin-", u"", "0px 0px 0px 5px"},
      {u"#t { margin-inline-start: 7px } .a { margin-left: 5px }", u"margin-", u"", "0px 0px 0px 7px"},
      {u"#t { margin-inline-start: 7px !important; margin-left: 5px }", u"margin-", u"", "0px 0px 0px 7px"},
      {u"#t { margin: 1px 2px 3px 4px; margin-inline: 9px }", u"margin-", u"", "1px 9px 3px 9px"},
      {u"#t { margin-inline: 9px 10px; margin-block: 11px }", u"margin-", u"", "11px 10px 11px 9px"},
      {u"#t { direction: rtl; margin-left: 5px; margin-inline-end: 7px }", u"margin-", u"",
       "0px 0px 0px 7px"},
      {u"#p { direction: rtl } #t { margin-inline-start: 7px }", u"margin-", u"", "0px 7px 0px 0px"},
      {u"#t { padding-inline: 1px 2px; padding-block: 3px 4px }", u"padding-", u"", "3px 2px 4px 1px"},
      {u"#t { position: relative; inset-inline: 1px 2px; inset-block: 3px }", u"", u"", "3px 2px 3px 1px"},
      {u"#t { border-inline: 2px dashed green }", u"border-", u"-width", "0px 2px 0px 2px"},
      {u"#t { border-inline: 2px dashed green }", u"border-", u"-style", "none dashed none dashed"},
      {u"#t { border-block: 3px solid; border-block-start-color: red }", u"border-", u"-color",
       "rgb(255, 0, 0) rgb(0, 0, 0) rgb(0, 0, 0) rgb(0, 0, 0)"},
      {u"#t { border-inline-width: 1px 2px; border-inline-style: solid double; border-inline-color: red blue "
       u"}",
       u"border-", u"-color", "rgb(0, 0, 0) rgb(0, 0, 255) rgb(0, 0, 0) rgb(255, 0, 0)"},
      {u"#t { border-inline-width: 1px 2px; border-inline-style: solid double }", u"border-", u"-width",
       "0px 2px 0px 1px"},
      {u"#t { border-inline-start-width: 4px; border-inline-start-style: solid; border-inline-end: 7px "
       u"groove }",
       u"border-", u"-style", "none groove none solid"},
      // A flow side set by nothing shows its physical side's value.
      {u"#t { margin-left: 5px }", u"margin-inline-", u"", "5px 0px 0px 5px"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.sheet));
    StyleDocument doc("<!DOCTYPE html><div id=p><div id=t class=a></div></div>", {c.sheet});
    const html::HtmlNode* t = doc.by_id(u"t");
    // This family has no physical side names to append, so its two flow sides are read directly.
    // In left-to-right text the start is the left side, which has the 5px, and the end is the
    // right side, which has nothing.
    if (std::u16string(c.family_before) == u"margin-inline-") {
      EXPECT_EQ(narrow(doc.computed(t, u"margin-inline-start")), "5px");
      EXPECT_EQ(narrow(doc.computed(t, u"margin-inline-end")), "0px");
      continue;
    }
    EXPECT_EQ(sides_of(doc, t, c.family_before, c.family_after), c.sides);
  }
}

// The Style tab's states: of a flow-relative and a physical declaration of
// the same side, the later applies and the earlier is overridden.
TEST(FlowRelativeCascadeTest, TheStyleTabMarksTheEarlierOfTheTwoOverridden) {
  // States are listed in declaration order. A declaration counts as overridden only when every
  // side it sets is taken: "margin: 1px" still applies beside margin-inline because top and bottom
  // remain its own, while "margin-inline: 9px" loses both its sides to margin-left and
  // margin-right. In the rtl row inline-start is the right side, so it does not meet margin-left,
  // and the direction declaration adds a third state.
  const struct {
    const char16_t* sheet;
    const char* states;
  } cases[] = {
      {u"#t { margin-left: 5px; margin-inline-start: 7px }", "overridden applies"},
      {u"#t { margin-inline-start: 7px; margin-left: 5px }", "overridden applies"},
      {u"#t { direction: rtl; margin-left: 5px; margin-inline-start: 7px }", "applies applies applies"},
      {u"#t { margin: 1px; margin-inline: 9px }", "applies applies"},
      {u"#t { margin-inline: 9px; margin-left: 1px; margin-right: 2px }", "overridden applies applies"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.sheet));
    StyleDocument doc("<!DOCTYPE html><div id=t></div>", {c.sheet});
    auto summary = doc.summary(doc.by_id(u"t"));
    std::string states;
    // Each sheet has a single rule, so the first rule of the element's own group holds all the
    // declarations. Any state other than property_applies is written as "overridden".
    for (const auto& p : summary->group(0).rules.front().properties)
      states += std::string(states.empty() ? "" : " ") +
                (p.state == css::property_applies ? "applies" : "overridden");
    EXPECT_EQ(states, c.states);
  }
}

}  // namespace
