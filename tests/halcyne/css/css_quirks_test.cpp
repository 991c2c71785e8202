// Quirks mode (a page without a doctype): lengths without units and colours
// without "#" for the properties that take them, and the user agent's
// quirks (tables that do not inherit their fonts, forms, text fields,
// aligned images); the same texts in a standards-mode page.

#include <gtest/gtest.h>

#include "tests/halcyne/css/style_test_document.h"

namespace {

using namespace qv_css_test;

// Loads the same style sheet into a page without a doctype and one with it, and compares the
// computed value of one property in each. A row of QuirkCase holds the sheet, the property and the
// two expected values; check walks a table of rows and computed_in builds the page and reads the
// value. The element looked at has the id t, so markup passed in place of the default div must
// contain one. Where a sheet is empty, the value comes from the user agent's rules and the page
// around the element.
struct QuirkCase {
  const char16_t* sheet;  // rules for #t, a div in a body of 20px, colour rgb(0, 0, 120)
  const char16_t* property;
  const char16_t* quirks;     // its value without a doctype
  const char16_t* standards;  // with one
};

// Builds a new document for each call, so no state passes from one row or mode to the next. The
// mode depends on the doctype alone; everything after it is the same text. The body's 20px and
// rgb(0, 0, 120) differ from the initial font size and colour, so an inherited value can be told
// from an initial one.
std::u16string computed_in(bool quirks, const std::u16string& sheet, const std::u16string& property,
                           const std::string& markup = "<div id=t>x</div>") {
  StyleDocument doc(std::string(quirks ? "" : "<!DOCTYPE html>") +
                        "<html><body style='font-size: 20px; color: rgb(0, 0, 120)'>" + markup +
                        "</body></html>",
                    {sheet});
  return doc.computed(doc.by_id(u"t"), property);
}

// Takes a half-open range, so tables of different lengths share it. The expectations do not stop
// the loop: one run reports each failing row, and the added text tells which mode, sheet and
// property failed.
void check(const QuirkCase* begin, const QuirkCase* end, const std::string& markup = "<div id=t>x</div>") {
  for (const QuirkCase* c = begin; c != end; ++c) {
    EXPECT_EQ(narrow(computed_in(true, c->sheet, c->property, markup)), narrow(c->quirks))
        << "quirks: " << narrow(c->sheet) << " " << narrow(c->property);
    EXPECT_EQ(narrow(computed_in(false, c->sheet, c->property, markup)), narrow(c->standards))
        << "standards: " << narrow(c->sheet) << " " << narrow(c->property);
  }
}

TEST(QuirksTest, LengthsWithoutUnitsForTheListedProperties) {
  // The standards column shows what remains once the unitless declaration is dropped: font-size
  // goes back to the 20px inherited from the body, and border widths to 3px, because border-style:
  // solid is still in force. In "border: 2 solid" the whole shorthand is dropped, style included,
  // so the width is 0px in both modes.
  const QuirkCase cases[] = {
      {u"#t { margin-top: 12 }", u"margin-top", u"12px", u"0px"},
      {u"#t { margin-top: -5 }", u"margin-top", u"-5px", u"0px"},
      {u"#t { margin-left: +6 }", u"margin-left", u"6px", u"0px"},
      {u"#t { margin: 1 2 3 4 }", u"margin-left", u"4px", u"0px"},
      {u"#t { padding: 5 }", u"padding-bottom", u"5px", u"0px"},
      {u"#t { padding-top: 4.5e1 }", u"padding-top", u"45px", u"0px"},
      {u"#t { width: 100 }", u"width", u"100px", u"auto"},
      {u"#t { max-height: 400 }", u"max-height", u"400px", u"none"},
      {u"#t { font-size: 13 }", u"font-size", u"13px", u"20px"},
      // The monospace family's keyword sizes differ too.
      {u"#t { font-family: monospace; font-size: x-small }", u"font-size", u"9px", u"10px"},
      {u"#t { font-family: monospace; font-size: small }", u"font-size", u"10px", u"12px"},
      {u"#t { font-family: monospace; font-size: large }", u"font-size", u"16px", u"16px"},
      {u"#t { font-family: monospace; font-size: xxx-large }", u"font-size", u"40px", u"39px"},
      {u"#t { font-size: x-small }", u"font-size", u"10px", u"10px"},
      {u"#t { vertical-align: 4 }", u"vertical-align", u"4px", u"baseline"},
      {u"#t { letter-spacing: 2 }", u"letter-spacing", u"2px", u"normal"},
      {u"#t { text-indent: 10 }", u"text-indent", u"10px", u"0px"},
      {u"#t { position: relative; top: 6 }", u"top", u"6px", u"auto"},
      {u"#t { border-style: solid; border-width: 1 2 }", u"border-right-width", u"2px", u"3px"},
      {u"#t { border-style: solid; border-top-width: 5 }", u"border-top-width", u"5px", u"3px"},
      {u"#t { border-style: solid; border-left-width: 7 }", u"border-left-width", u"7px", u"3px"},
      {u"#t { border-spacing: 3 4 }", u"border-spacing", u"3px 4px", u"0px"},
      {u"#t { background-position: 10 20 }", u"background-position-y", u"20px", u"0%"},
      {u"#t { position: absolute; clip: rect(1, 2, 3, 4) }", u"clip", u"rect(1px, 2px, 3px, 4px)", u"auto"},
      // Elsewhere a number stays invalid.
      {u"#t { outline-offset: 3 }", u"outline-offset", u"0px", u"0px"},
      {u"#t { flex-basis: 10 }", u"flex-basis", u"auto", u"auto"},
      {u"#t { margin-top: calc(10) }", u"margin-top", u"0px", u"0px"},
      {u"#t { border: 2 solid }", u"border-top-width", u"0px", u"0px"},
      {u"#t { padding-left: -5 }", u"padding-left", u"0px", u"0px"},
      {u"#t { border-radius: 5 }", u"border-top-left-radius", u"0px", u"0px"},
  };
  check(std::begin(cases), std::end(cases));
}

TEST(QuirksTest, ColoursWithoutHashForTheListedProperties) {
  // Text that starts with a letter reads as it would after "#": abc becomes aabbcc, rgb(170, 187,
  // 204). Text that starts with a digit is filled with zeros on the left up to six digits: 12345
  // becomes 012345, rgb(1, 35, 69), and 00f becomes 00000f, so its blue is 15 and not 255. The
  // border-color rows read one sheet three times to see the top, right and bottom values land on
  // their sides.
  const QuirkCase cases[] = {
      {u"#t { color: 00ff00 }", u"color", u"rgb(0, 255, 0)", u"rgb(0, 0, 120)"},
      {u"#t { color: ff0 }", u"color", u"rgb(255, 255, 0)", u"rgb(0, 0, 120)"},
      {u"#t { color: 12345 }", u"color", u"rgb(1, 35, 69)", u"rgb(0, 0, 120)"},
      {u"#t { color: 000 }", u"color", u"rgb(0, 0, 0)", u"rgb(0, 0, 120)"},
      {u"#t { color: AbCdEf }", u"color", u"rgb(171, 205, 239)", u"rgb(0, 0, 120)"},
      {u"#t { background-color: 123456 }", u"background-color", u"rgb(18, 52, 86)", u"rgba(0, 0, 0, 0)"},
      {u"#t { border-style: solid; border-color: abc 00f 0f0 ff00ff }", u"border-top-color",
       u"rgb(170, 187, 204)", u"rgb(0, 0, 120)"},
      {u"#t { border-style: solid; border-color: abc 00f 0f0 ff00ff }", u"border-right-color",
       u"rgb(0, 0, 15)", u"rgb(0, 0, 120)"},
      {u"#t { border-style: solid; border-color: abc 00f 0f0 ff00ff }", u"border-bottom-color",
       u"rgb(0, 0, 240)", u"rgb(0, 0, 120)"},
      {u"#t { border-left-color: f00; border-left-style: solid }", u"border-left-color", u"rgb(255, 0, 0)",
       u"rgb(0, 0, 120)"},
      // Not colours, or not properties that take the quirk.
      {u"#t { color: 1e3 }", u"color", u"rgb(0, 0, 120)", u"rgb(0, 0, 120)"},
      {u"#t { color: abcd }", u"color", u"rgb(0, 0, 120)", u"rgb(0, 0, 120)"},
      {u"#t { color: 1234567 }", u"color", u"rgb(0, 0, 120)", u"rgb(0, 0, 120)"},
      {u"#t { color: +123 }", u"color", u"rgb(0, 0, 120)", u"rgb(0, 0, 120)"},
      {u"#t { color: 99z }", u"color", u"rgb(0, 0, 120)", u"rgb(0, 0, 120)"},
      {u"#t { background: 0f0 }", u"background-color", u"rgba(0, 0, 0, 0)", u"rgba(0, 0, 0, 0)"},
      {u"#t { border: 1px solid f00 }", u"border-top-color", u"rgb(0, 0, 120)", u"rgb(0, 0, 120)"},
      {u"#t { text-decoration-color: 00ff00 }", u"text-decoration-color", u"rgb(0, 0, 120)",
       u"rgb(0, 0, 120)"},
  };
  check(std::begin(cases), std::end(cases));
}

TEST(QuirksTest, TablesDoNotInheritFontsAndTheUserAgentsOtherQuirks) {
  const char16_t* body =
      u"body { font-weight: bold; line-height: 30px; white-space: pre-wrap; text-align: right }";
  const std::string table = "<table id=t><tr><td id=c>x</td><th id=h>y</th></tr></table>";
  // The quirks column holds the initial values, since the table cuts off what the body sets. The
  // colour row is the counterexample: it still inherits in both modes.
  const QuirkCase cases[] = {
      {body, u"font-size", u"16px", u"20px"},     {body, u"font-weight", u"400", u"700"},
      {body, u"line-height", u"normal", u"30px"}, {body, u"white-space", u"normal", u"pre-wrap"},
      {body, u"text-align", u"start", u"right"},  {body, u"color", u"rgb(0, 0, 120)", u"rgb(0, 0, 120)"},
  };
  // The markup replaces the default div, so #t is the table itself here and not a cell.
  check(std::begin(cases), std::end(cases), table);
  // The cells inherit from the table; a header cell centres again.
  EXPECT_EQ(narrow(computed_in(true, body, u"font-size", "<table><tr><td id=t>x</td></tr></table>")), "16px");
  // The table has put text-align back to start, so the header cell's own centring applies.
  EXPECT_EQ(narrow(computed_in(true, body, u"text-align", "<table><tr><th id=t>y</th></tr></table>")),
            "center");
  // Here the body's right passes through the table to the header cell and is kept instead of
  // centring.
  EXPECT_EQ(narrow(computed_in(false, body, u"text-align", "<table><tr><th id=t>y</th></tr></table>")),
            "right");
  // The page's own rules still win.
  EXPECT_EQ(narrow(computed_in(true, u"table { font-size: 18px }", u"font-size", table)), "18px");

  // With no sheet, the margin is the user agent's: 20px is one em at the body's font size.
  const QuirkCase others[] = {
      {u"", u"margin-bottom", u"20px", u"0px"},
  };
  check(std::begin(others), std::end(others), "<form id=t><input></form>");
  EXPECT_EQ(narrow(computed_in(true, u"", u"box-sizing", "<input id=t>")), "border-box");
  EXPECT_EQ(narrow(computed_in(false, u"", u"box-sizing", "<input id=t>")), "content-box");
  // An image button is an input too, but keeps content-box, so the quirk must look at the type.
  EXPECT_EQ(narrow(computed_in(true, u"", u"box-sizing", "<input id=t type=image>")), "content-box");
  EXPECT_EQ(narrow(computed_in(true, u"", u"margin-right", "<img id=t align=left>")), "3px");
  EXPECT_EQ(narrow(computed_in(false, u"", u"margin-right", "<img id=t align=left>")), "0px");
  // The margin goes on the side facing the text, here the left, and the attribute's value is
  // matched whatever its case.
  EXPECT_EQ(narrow(computed_in(true, u"", u"margin-left", "<img id=t align=RIGHT>")), "3px");
}

}  // namespace
