// Stepping property values with the Up and Down keys.

#include <gtest/gtest.h>

#include "halcyne/css/css_property_values.h"
#include "tests/halcyne/css/css_test_support.h"

namespace {

using namespace qv_css_test;

// Runs a table of property names, value texts and caret offsets through the object
// css::get_property_values returns, and compares what step_up and step_down give back.
TEST(CssPropertyValuesTest, StepsNumbersAndKeywords) {
  struct Case {
    const char16_t* name;
    const char16_t* value;
    int caret;
    const char16_t* up;
    const char16_t* down;
  };
  // The caret picks the part to step: in "1px 2px 3px" offset 6 lies in "2px", so the other two
  // lengths stay. Whole numbers move by 1, fractions by 0.1.
  const Case cases[] = {
      {u"display", u"block", 0, u"inline", u"inline-block"},
      {u"DISPLAY", u"none", 2, u"list-item", u"inline"},  // wraps around
      {u"display", u"", 0, u"none", u"none"},
      {u"position", u"Absolute", 0, u"relative", u"fixed"},
      {u"width", u"10px", 1, u"11px", u"9px"},
      {u"margin", u"1px 2px 3px", 6, u"1px 3px 3px", u"1px 1px 3px"},
      {u"margin", u"1px 2px", 0, u"2px 2px", u"0px 2px"},
      {u"opacity", u"0.5", 0, u"0.6", u"0.4"},
      {u"line-height", u"1.25em", 0, u"1.35em", u"1.15em"},
      {u"left", u"0", 0, u"1", u"-1"},
      {u"width", u"50%", 0, u"51%", u"49%"},
      {u"color", u"red", 0, u"red", u"red"},
      {u"color", u"", 0, u"", u""},
  };
  // Both steps start from c.value, so neither result depends on the other.
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(std::u16string(c.name) + u": " + c.value));
    auto values = css::get_property_values(mw(c.name));
    ASSERT_TRUE(values);
    EXPECT_EQ(su(values->step_up(mw(c.value), c.caret)), c.up);
    EXPECT_EQ(su(values->step_down(mw(c.value), c.caret)), c.down);
  }
}

}  // namespace
