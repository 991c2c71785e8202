// Presentational attributes in the cascade: what each attribute gives in
// its value forms, that the page's rules override them and that they
// override the user agent's, and the legacy parsers of colours, dimensions
// and font sizes behind them.

#include <gtest/gtest.h>

#include "halcyne/css/css_attribute_styles.h"
#include "tests/halcyne/css/style_test_document.h"

namespace {

using namespace qv_css_test;

// One row of a table-driven test: the markup is parsed as a page, one property's computed value is
// read from the element #t, and the result is compared as text.
struct AttributeCase {
  const char* markup;  // inside <body>; the element #t is the one read
  const char16_t* property;
  // The value as the engine serialises it, not as the markup spells it: a colour becomes rgb(...)
  // and a plain number gains px. Where an attribute gives nothing, this is the inherited, user
  // agent or initial value.
  const char16_t* value;
};

// Builds a new document for each call, so every row starts from its own cascade. The default
// doctype puts the parser in standards mode.
std::u16string computed_of(const std::string& markup, const std::u16string& property,
                           const std::u16string& sheet = u"",
                           const std::string& doctype = "<!DOCTYPE html>") {
  StyleDocument doc(doctype + "<html><body>" + markup + "</body></html>", {sheet});
  const html::HtmlNode* t = doc.by_id(u"t");
  // No property value equals this text, so a row whose markup loses #t fails with a readable
  // message instead of reading through a null node.
  if (!t) return u"<no #t>";
  return doc.computed(t, property);
}

// A relative font size counts from 3: +1 gives size 4, which is 18px, and +9 gives 12, clamped to
// 7, which is 48px. Leading spaces and trailing text are passed over, so ' 5x' is 5, while abc
// gives no size and leaves the inherited 16px.
TEST(AttributeStyleTest, AttributesGiveTheirValues) {
  // The order of attributes in the markup matters for a table's border and frame: with border=3
  // before frame=box the width is 1px, with frame=box first it is 3px, as the later one's widths
  // stand. An <hr> of size 5 is 3px high, because its two 1px borders make up the rest; at size 1
  // the bottom border is dropped instead.
  const AttributeCase cases[] = {
      // <font>: sizes absolute and relative, clamped to 1..7; colours with and
      // without "#", names and legacy texts; faces.
      {"<font id=t size=1>x</font>", u"font-size", u"10px"},
      {"<font id=t size=2>x</font>", u"font-size", u"13px"},
      {"<font id=t size=3>x</font>", u"font-size", u"16px"},
      {"<font id=t size=4>x</font>", u"font-size", u"18px"},
      {"<font id=t size=5>x</font>", u"font-size", u"24px"},
      {"<font id=t size=6>x</font>", u"font-size", u"32px"},
      {"<font id=t size=7>x</font>", u"font-size", u"48px"},
      {"<font id=t size=+1>x</font>", u"font-size", u"18px"},
      {"<font id=t size=-2>x</font>", u"font-size", u"10px"},
      {"<font id=t size=+9>x</font>", u"font-size", u"48px"},
      {"<font id=t size=0>x</font>", u"font-size", u"10px"},
      {"<font id=t size=' 5x'>x</font>", u"font-size", u"24px"},
      {"<font id=t size=abc>x</font>", u"font-size", u"16px"},
      {"<span style='font-family: monospace'><font id=t size=2>x</font></span>", u"font-size", u"12px"},
      {"<font id=t color=ff0000>x</font>", u"color", u"rgb(255, 0, 0)"},
      {"<font id=t color='#0f0'>x</font>", u"color", u"rgb(0, 255, 0)"},
      {"<font id=t color=Navy>x</font>", u"color", u"rgb(0, 0, 128)"},
      {"<font id=t color=chucknorris>x</font>", u"color", u"rgb(192, 0, 0)"},
      {"<font id=t color=' '>x</font>", u"color", u"rgb(0, 0, 0)"},
      {"<div style='color: rgb(1, 2, 3)'><font id=t color=transparent>x</font></div>", u"color",
       u"rgb(1, 2, 3)"},
      {"<div style='color: rgb(1, 2, 3)'><font id=t color=''>x</font></div>", u"color", u"rgb(1, 2, 3)"},
      {"<font id=t face='Georgia, serif'>x</font>", u"font-family", u"Georgia, serif"},
      {"<font id=t face='My Font'>x</font>", u"font-family", u"\"My Font\""},
      // Tables: border, spacing, sizes, colours, alignment.
      {"<table id=t border=2><tr><td>x</td></tr></table>", u"border-top-width", u"2px"},
      {"<table id=t border=2><tr><td>x</td></tr></table>", u"border-left-style", u"outset"},
      {"<table id=t border><tr><td>x</td></tr></table>", u"border-right-width", u"1px"},
      {"<table id=t border=abc><tr><td>x</td></tr></table>", u"border-bottom-width", u"1px"},
      {"<table id=t border=0><tr><td>x</td></tr></table>", u"border-top-style", u"none"},
      {"<table id=t border=1 bordercolor=red><tr><td>x</td></tr></table>", u"border-top-style", u"outset"},
      {"<table id=t border=1 bordercolor=red><tr><td>x</td></tr></table>", u"border-top-color",
       u"rgb(255, 0, 0)"},
      {"<table id=t rules=all bordercolor=red><tr><td>x</td></tr></table>", u"border-left-style", u"hidden"},
      {"<table id=t rules=rows><tr><td>x</td></tr></table>", u"border-collapse", u"collapse"},
      {"<table id=t rules=bogus><tr><td>x</td></tr></table>", u"border-collapse", u"separate"},
      {"<table id=t border=3 frame=box><tr><td>x</td></tr></table>", u"border-top-width", u"1px"},
      {"<table id=t frame=box border=3><tr><td>x</td></tr></table>", u"border-top-width", u"3px"},
      {"<table id=t frame=hsides><tr><td>x</td></tr></table>", u"border-bottom-style", u"solid"},
      {"<table id=t frame=hsides><tr><td>x</td></tr></table>", u"border-left-style", u"hidden"},
      {"<table id=t cellspacing=3><tr><td>x</td></tr></table>", u"border-spacing", u"3px"},
      {"<table id=t width=80%><tr><td>x</td></tr></table>", u"width", u"80%"},
      {"<table id=t width=300 height=100><tr><td>x</td></tr></table>", u"height", u"100px"},
      {"<table id=t bgcolor=silver><tr><td>x</td></tr></table>", u"background-color", u"rgb(192, 192, 192)"},
      {"<table id=t align=left><tr><td>x</td></tr></table>", u"float", u"left"},
      {"<table id=t align=RIGHT><tr><td>x</td></tr></table>", u"float", u"right"},
      {"<table id=t align=center><tr><td>x</td></tr></table>", u"margin-left", u"auto"},
      // Cells: their table's border and padding, their own attributes.
      {"<table border=2><tr><td id=t>x</td></tr></table>", u"border-top-width", u"1px"},
      {"<table border=2><tr><td id=t>x</td></tr></table>", u"border-top-style", u"inset"},
      {"<table border=2 bordercolor=red><tr><td id=t>x</td></tr></table>", u"border-top-style", u"inset"},
      {"<table rules=all><tr><td id=t>x</td></tr></table>", u"border-top-style", u"solid"},
      {"<table rules=all><tr><td id=t>x</td></tr></table>", u"border-top-color", u"rgb(0, 0, 0)"},
      {"<table border=0><tr><td id=t>x</td></tr></table>", u"border-top-style", u"none"},
      {"<table rules=cols><tr><td id=t>x</td></tr></table>", u"border-left-style", u"solid"},
      {"<table rules=cols><tr><td id=t>x</td></tr></table>", u"border-top-style", u"none"},
      {"<table cellpadding=5><tr><th id=t>x</th></tr></table>", u"padding-left", u"5px"},
      {"<table cellpadding=0><tr><td id=t>x</td></tr></table>", u"padding-top", u"0px"},
      {"<table><tr><td id=t>x</td></tr></table>", u"padding-top", u"1px"},
      {"<table><tr><td id=t nowrap>x</td></tr></table>", u"white-space", u"nowrap"},
      {"<table><tr><td id=t width=50 height=20>x</td></tr></table>", u"width", u"50px"},
      {"<table><tr><td id=t width=25%>x</td></tr></table>", u"width", u"25%"},
      {"<table><tr><td id=t width=0>x</td></tr></table>", u"width", u"auto"},
      {"<table><tr><td id=t bgcolor=lime>x</td></tr></table>", u"background-color", u"rgb(0, 255, 0)"},
      {"<table><tr valign=top><td id=t>x</td></tr></table>", u"vertical-align", u"top"},
      {"<table><tr><td id=t valign=BOTTOM>x</td></tr></table>", u"vertical-align", u"bottom"},
      {"<table><tr><td id=t valign=whatever>x</td></tr></table>", u"vertical-align", u"middle"},
      {"<table><tr><td id=t align=center>x</td></tr></table>", u"text-align", u"-webkit-center"},
      {"<table><tr><td id=t align=middle>x</td></tr></table>", u"text-align", u"-webkit-center"},
      {"<table><tr><td id=t align=absmiddle>x</td></tr></table>", u"text-align", u"center"},
      {"<table><tr><td id=t align=justify>x</td></tr></table>", u"text-align", u"justify"},
      {"<table><tbody align=right><tr><td id=t>x</td></tr></tbody></table>", u"text-align", u"-webkit-right"},
      // A header cell centres unless its row aligns it.
      {"<table><tr><th id=t>x</th></tr></table>", u"text-align", u"center"},
      {"<table><tr align=left><th id=t>x</th></tr></table>", u"text-align", u"-webkit-left"},
      {"<table><caption id=t align=bottom>c</caption><tr><td>x</td></tr></table>", u"caption-side",
       u"bottom"},
      {"<table><caption id=t align=left>c</caption><tr><td>x</td></tr></table>", u"caption-side", u"top"},
      // Images and objects: sizes, spaces, borders, alignment.
      {"<img id=t width=30 height=40>", u"width", u"30px"},
      {"<img id=t width=30%>", u"width", u"30%"},
      {"<img id=t width=12.5 height=7px>", u"width", u"12.5px"},
      {"<img id=t width=12.5 height=7px>", u"height", u"7px"},
      {"<img id=t width=x>", u"width", u"auto"},
      {"<img id=t width=-5>", u"width", u"auto"},
      {"<img id=t hspace=5 vspace=6>", u"margin-left", u"5px"},
      {"<img id=t hspace=5 vspace=6>", u"margin-bottom", u"6px"},
      {"<img id=t border=2>", u"border-top-width", u"2px"},
      {"<img id=t border=2>", u"border-top-style", u"solid"},
      {"<img id=t border=0>", u"border-top-style", u"solid"},
      {"<img id=t border=0>", u"border-top-width", u"0px"},
      {"<img id=t align=left>", u"float", u"left"},
      {"<img id=t align=left>", u"vertical-align", u"top"},
      {"<img id=t align=middle>", u"vertical-align", u"-webkit-baseline-middle"},
      {"<img id=t align=absmiddle>", u"vertical-align", u"middle"},
      {"<img id=t align=texttop>", u"vertical-align", u"text-top"},
      {"<img id=t align=bottom>", u"vertical-align", u"baseline"},
      {"<object id=t width=100 height=50 hspace=4 vspace=3 border=1 align=right></object>", u"margin-top",
       u"3px"},
      {"<object id=t width=100 height=50 hspace=4 vspace=3 border=1 align=right></object>", u"display",
       u"block"},
      // Rules: noshade, size, width, color, align.
      {"<hr id=t noshade>", u"border-top-style", u"solid"},
      {"<hr id=t noshade>", u"background-color", u"rgb(128, 128, 128)"},
      {"<hr id=t size=5>", u"height", u"3px"},
      {"<hr id=t size=1>", u"border-bottom-width", u"0px"},
      {"<hr id=t width=50%>", u"width", u"50%"},
      {"<hr id=t width=200>", u"width", u"200px"},
      {"<hr id=t width=0>", u"width", u"1px"},
      {"<hr id=t color=blue>", u"border-top-color", u"rgb(0, 0, 255)"},
      {"<hr id=t color=blue>", u"background-color", u"rgb(0, 0, 255)"},
      {"<hr id=t color=blue>", u"border-top-style", u"solid"},
      {"<hr id=t align=left>", u"margin-left", u"0px"},
      {"<hr id=t align=left>", u"margin-right", u"auto"},
      {"<hr id=t align=right>", u"margin-right", u"0px"},
      // Lists: types, ordered ones by letter case.
      {"<ul id=t type=square><li>x</li></ul>", u"list-style-type", u"square"},
      {"<ul id=t type=SQUARE><li>x</li></ul>", u"list-style-type", u"square"},
      {"<ul type=square><li id=t>x</li></ul>", u"list-style-type", u"square"},
      {"<ul><li id=t type=circle>x</li></ul>", u"list-style-type", u"circle"},
      {"<ol id=t type=a><li>x</li></ol>", u"list-style-type", u"lower-alpha"},
      {"<ol id=t type=A><li>x</li></ol>", u"list-style-type", u"upper-alpha"},
      {"<ol id=t type=i><li>x</li></ol>", u"list-style-type", u"lower-roman"},
      {"<ol id=t type=I><li>x</li></ol>", u"list-style-type", u"upper-roman"},
      {"<ol id=t type=square><li>x</li></ol>", u"list-style-type", u"decimal"},
      {"<ol><li id=t type=A>x</li></ol>", u"list-style-type", u"upper-alpha"},
      {"<ol><li id=t type=DISC>x</li></ol>", u"list-style-type", u"disc"},
      {"<ul><li id=t type=none>x</li></ul>", u"list-style-type", u"none"},
      {"<ul><li id=t type=1>x</li></ul>", u"list-style-type", u"decimal"},
      // Blocks: align.
      {"<div id=t align=center>x</div>", u"text-align", u"-webkit-center"},
      {"<div id=t align=middle>x</div>", u"text-align", u"-webkit-center"},
      {"<div id=t align=left>x</div>", u"text-align", u"-webkit-left"},
      {"<p id=t align=right>x</p>", u"text-align", u"-webkit-right"},
      {"<div id=t align=justify>x</div>", u"text-align", u"justify"},
      {"<div id=t align=nonsense>x</div>", u"text-align", u"start"},
      {"<h2 id=t align=center>x</h2>", u"text-align", u"center"},
      {"<br id=t clear=all>", u"clear", u"both"},
      // hidden.
      {"<div id=t hidden>x</div>", u"display", u"none"},
      {"<span id=t hidden>x</span>", u"display", u"none"},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch and report the other rows too.
  // Many rows share their markup, so the message adds the property to tell them apart.
  for (const AttributeCase& c : cases)
    EXPECT_EQ(qv_test::narrow(computed_of(c.markup, c.property)), qv_test::narrow(c.value))
        << c.markup << " " << qv_test::narrow(c.property);
}

TEST(AttributeStyleTest, BodyColoursMarginsAndBackgroundReachTheirPlaces) {
  // The background value starts with a space inside its quotes and the expected address has none,
  // so the attribute has to be trimmed before it is resolved.
  StyleDocument doc(
      "<!DOCTYPE html><body bgcolor='#ffffcc' text=navy marginwidth=10 topmargin=5 background=' paper.png'>"
      "<p id=t>x</p></body>");
  const html::HtmlNode* body = doc.first(u"body");
  EXPECT_EQ(qv_test::narrow(doc.computed(body, u"background-color")), "rgb(255, 255, 204)");
  // Read on the paragraph, not on the body: the text attribute has to become the body's color and
  // then reach the child by inheritance.
  EXPECT_EQ(qv_test::narrow(doc.computed(doc.by_id(u"t"), u"color")), "rgb(0, 0, 128)");
  EXPECT_EQ(qv_test::narrow(doc.computed(body, u"margin-left")), "10px");
  EXPECT_EQ(qv_test::narrow(doc.computed(body, u"margin-right")), "10px");
  EXPECT_EQ(qv_test::narrow(doc.computed(body, u"margin-top")), "5px");
  // The markup has topmargin but no attribute for the bottom; the bottom margin still follows it
  // with 5px, just as marginwidth alone sets both left and right.
  EXPECT_EQ(qv_test::narrow(doc.computed(body, u"margin-bottom")), "5px");
  // The image's address resolves against the page's.
  EXPECT_EQ(qv_test::narrow(doc.computed(body, u"background-image")), "url(\"http://site.test/paper.png\")");
}

// Class a marks the rows where an author rule competes with an attribute: size=7 alone would give
// 48px, but the rule's 11px is read. The last three rows leave the class out, so there the
// attribute meets the user agent's rule and a universal rule that sets nothing those rows read.
TEST(AttributeStyleTest, AuthorRulesOverrideAttributesAndAttributesOverrideTheUserAgent) {
  const AttributeCase cases[] = {
      {"<font id=t class=a size=7 color=00f>x</font>", u"font-size", u"11px"},
      {"<font id=t class=a size=7 color=00f>x</font>", u"color", u"rgb(1, 2, 3)"},
      {"<table><tr><td id=t class=a width=40 bgcolor=lime>x</td></tr></table>", u"width", u"120px"},
      {"<table><tr><td id=t class=a width=40 bgcolor=lime>x</td></tr></table>", u"background-color",
       u"rgb(4, 5, 6)"},
      {"<div id=t class=a align=right>x</div>", u"text-align", u"left"},
      {"<ol id=t class=a type=A><li>x</li></ol>", u"list-style-type", u"upper-roman"},
      {"<img id=t class=a width=20 hspace=2 border=3>", u"margin-left", u"7px"},
      {"<img id=t class=a width=20 hspace=2 border=3>", u"border-top-width", u"3px"},
      // An author rule of any specificity, even a universal one, wins.
      {"<img id=t class=b border=3>", u"border-top-width", u"9px"},
      {"<div id=t class=a hidden>x</div>", u"display", u"block"},
      // The attribute beats the user agent's rule for the element.
      {"<table><tr><td id=t valign=top>x</td></tr></table>", u"vertical-align", u"top"},
      {"<table cellpadding=4><tr><td id=t>x</td></tr></table>", u"padding-top", u"4px"},
      {"<hr id=t noshade>", u"border-top-style", u"solid"},
  };
  // Two rows tell the border rules apart. An image of class b meets only the universal rule, whose
  // 9px beats border=3 in spite of its zero specificity. An image of class a gets 3px, because .a
  // outranks the universal rule. Neither rule sets a border style, so the solid style the
  // attribute gives is still in force.
  const std::u16string sheet =
      u".a { font-size: 11px; color: rgb(1, 2, 3); width: 120px; background-color: rgb(4, 5, 6);"
      u" text-align: left; list-style-type: upper-roman; margin: 7px; display: block }"
      u" * { border-width: 9px } .a { border-width: 3px }";
  for (const AttributeCase& c : cases)
    EXPECT_EQ(qv_test::narrow(computed_of(c.markup, c.property, sheet)), qv_test::narrow(c.value))
        << c.markup << " " << qv_test::narrow(c.property);
}

// All four cells live in one document and match the same rule, which is when a cascade could be
// shared between them. The tables of cases build a document per row and could not show this.
TEST(AttributeStyleTest, NeighboursWithOtherAttributesKeepTheirOwnValues) {
  // Cells alike in everything the rules read share cascades only when their
  // attributes make the same styles.
  StyleDocument doc(
      "<!DOCTYPE html><table><tr><td id=a width=10>1</td><td id=b width=20>2</td><td id=c>3</td>"
      "<td id=d width=10>4</td></tr></table>",
      {u"td { color: red }"});
  EXPECT_EQ(qv_test::narrow(doc.computed(doc.by_id(u"a"), u"width")), "10px");
  // Read after a, whose cascade may already be made: if attributes were left out of the
  // comparison, this would give 10px instead of 20px.
  EXPECT_EQ(qv_test::narrow(doc.computed(doc.by_id(u"b"), u"width")), "20px");
  EXPECT_EQ(qv_test::narrow(doc.computed(doc.by_id(u"c"), u"width")), "auto");
  EXPECT_EQ(qv_test::narrow(doc.computed(doc.by_id(u"d"), u"width")), "10px");
  // The rule's colour shows that attribute styles are added to the author's declarations and do
  // not replace them.
  EXPECT_EQ(qv_test::narrow(doc.computed(doc.by_id(u"d"), u"color")), "rgb(255, 0, 0)");
}

// An attribute counts only on elements whose HTML mapping knows it: align and bgcolor mean nothing
// on a span, and a section takes no align although a div does. The rect lies in the SVG namespace,
// where width is not an HTML dimension. In each row the property stays at its initial value.
TEST(AttributeStyleTest, AttributesOutsideHtmlOrOfOtherElementsGiveNothing) {
  const AttributeCase cases[] = {
      {"<span id=t align=center bgcolor=red width=20>x</span>", u"text-align", u"start"},
      {"<span id=t align=center bgcolor=red width=20>x</span>", u"background-color", u"rgba(0, 0, 0, 0)"},
      {"<svg><rect id=t width=20 fill=red /></svg>", u"width", u"auto"},
      {"<section id=t align=center>x</section>", u"text-align", u"start"},
  };
  for (const AttributeCase& c : cases)
    EXPECT_EQ(qv_test::narrow(computed_of(c.markup, c.property)), qv_test::narrow(c.value))
        << c.markup << " " << qv_test::narrow(c.property);
}

// Worked through for chucknorris: characters that are not hex digits become 0, giving c00c0000000;
// one 0 is added to reach 12 digits, a multiple of three; the parts c00c, 0000 and 0000 are cut to
// c0, 00 and 00, which is rgb(192, 0, 0). In the same way 1234567890abc splits into 12345, 67890
// and abc00 and gives 12, 67 and ab.
TEST(LegacyParsersTest, ColoursAreReadAsTheHtmlRulesSay) {
  struct Case {
    const char16_t* text;
    const char* rgb;  // null: no colour
  };
  // The # matters for three digits: #f00 doubles each digit and gives 255, while f00 goes through
  // the general steps with parts one digit long and gives 15. Short texts are padded with zeros,
  // so #12345 is read as 12, 34 and 50. Leading zeros are dropped only while all three parts have
  // one, so a single 1 near the end survives as hex 10, or 16.
  const Case cases[] = {
      {u"ff0000", "rgb(255, 0, 0)"},
      {u"#ff0000", "rgb(255, 0, 0)"},
      {u"#f00", "rgb(255, 0, 0)"},
      {u"f00", "rgb(15, 0, 0)"},
      {u"  #0f0  ", "rgb(0, 255, 0)"},
      {u"RED", "rgb(255, 0, 0)"},
      {u"chucknorris", "rgb(192, 0, 0)"},
      {u"#12345", "rgb(18, 52, 80)"},
      {u"1234567890abc", "rgb(18, 103, 171)"},
      {u"#0000000000000000000000001", "rgb(0, 0, 16)"},
      {u"zz", "rgb(0, 0, 0)"},
      {u" ", "rgb(0, 0, 0)"},
      {u"", nullptr},
      {u"transparent", nullptr},
      {u"Transparent", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<css::detail::Rgba> color = css::detail::parse_legacy_color(c.text);
    if (!c.rgb) {
      EXPECT_FALSE(color.has_value()) << qv_test::narrow(c.text);
      continue;
    }
    // ASSERT, since the next line dereferences the optional; a failure here ends the test and
    // leaves the later rows unread.
    ASSERT_TRUE(color.has_value()) << qv_test::narrow(c.text);
    EXPECT_EQ(qv_test::narrow(css::detail::serialize_color(*color)), c.rgb) << qv_test::narrow(c.text);
  }
}

// The two parsers treat signs differently. A dimension with a plus or minus is refused, so +3
// gives no length, while in a font size the sign makes the number relative. Both skip leading
// spaces and ignore what follows the number, so 7px reads as 7 and 33.3%x as 33.3%.
TEST(LegacyParsersTest, DimensionsAndFontSizes) {
  struct Dimension {
    const char16_t* text;
    // With this set, 0 gives 0px; without it 0 gives no length, the result that width=0 has on a
    // table cell.
    bool zero_allowed;
    const char* out;
  };
  const Dimension dimensions[] = {
      {u"50%", true, "50%"}, {u" 120", true, "120px"}, {u"12.5", true, "12.5px"}, {u"7px", true, "7px"},
      {u"5.", true, "5px"},  {u"0", true, "0px"},      {u"0", false, ""},         {u"-3", true, ""},
      {u"+3", true, ""},     {u"abc", true, ""},       {u"", true, ""},           {u"33.3%x", true, "33.3%"},
  };
  for (const Dimension& d : dimensions)
    EXPECT_EQ(qv_test::narrow(css::detail::parse_legacy_dimension(d.text, true, d.zero_allowed)), d.out)
        << qv_test::narrow(d.text);
  EXPECT_EQ(qv_test::narrow(css::detail::parse_legacy_dimension(u"50%", false)), "");
  // Four hundred nines are beyond the range of a double, about 1.8e308, so the text gives no
  // length rather than an infinite one.
  EXPECT_EQ(qv_test::narrow(css::detail::parse_legacy_dimension(std::u16string(400, u'9'))), "");

  struct Size {
    const char16_t* text;
    // 0 can serve as the marker because real sizes are clamped to 1..7: the text 0 itself comes
    // out as 1.
    int size;  // 0: none
  };
  // Signed texts count from 3 before the clamp: -5 is -2 and becomes 1, +10 is 13 and becomes 7,
  // and -0 is 3, unlike a plain 0. A sign with no digit after it, or a letter in front, gives no
  // size.
  const Size sizes[] = {{u"3", 3}, {u"+1", 4}, {u"-1", 2},  {u"-5", 1}, {u"+10", 7}, {u"9", 7},
                        {u"0", 1}, {u"-0", 3}, {u" 2x", 2}, {u"x2", 0}, {u"+", 0},   {u"", 0}};
  for (const Size& s : sizes) {
    std::optional<int> size = css::detail::parse_legacy_font_size(s.text);
    EXPECT_EQ(size.value_or(0), s.size) << qv_test::narrow(s.text);
  }
}

}  // namespace
