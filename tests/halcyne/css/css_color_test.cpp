// Colours of the spaces beyond sRGB and their mixes, computed as WebKit's
// getComputedStyle gives them: lab(), lch(), oklab(), oklch() and color()
// keep their space, color-mix() computes to the mix in its space, hwb()
// to rgb(); a colour that does not parse leaves the earlier declaration.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tests/halcyne/css/style_test_document.h"

namespace {

using namespace qv_css_test;

// The tested value comes last, after red defaults in the same rule, so a value that parses wins
// and one that does not leaves rgb(255, 0, 0). A case whose proper answer is that same red could
// not tell the two apart.
std::u16string computed_color(const std::u16string& value, const char16_t* property = u"color") {
  StyleDocument doc("<!DOCTYPE html><div id=t></div>",
                    {u"#t { color: red; border-top: solid; background-color: red; " +
                     std::u16string(property) + u": " + value + u" }"});
  return doc.computed(doc.by_id(u"t"), property);
}

// Percentages scale to each space's own range: 70% is 0.7 in oklch(), while 50% is 50 in lab().
// Lightness is clamped (120% gives 1 or 100), negative chroma becomes 0 and hues wrap into one
// turn (-30 to 330, 1turn to 0), but color() keeps components outside 0 to 1. For hwb(120 20%
// 30%), red and blue are 0.2 * 255 = 51, and green is 0.7 * 255 = 178.5, written 179.
TEST(ColorSpacesTest, ColoursKeepTheirSpaceAsTheEnginesWriteThem) {
  const struct {
    const char16_t* value;
    const char16_t* computed;
  } cases[] = {
      {u"oklch(70% 0.1 200)", u"oklch(0.7 0.1 200)"},
      {u"oklch(0.7 0.1 200 / 0.5)", u"oklch(0.7 0.1 200 / 0.5)"},
      {u"oklch(70% 0.1 200 / 0)", u"oklch(0.7 0.1 200 / 0)"},
      {u"oklch(60% 0.15 30deg)", u"oklch(0.6 0.15 30)"},
      {u"oklch(0.5 -0.1 -30)", u"oklch(0.5 0 330)"},
      {u"oklch(120% 0.1 200)", u"oklch(1 0.1 200)"},
      {u"oklch(none 0.1 200)", u"oklch(none 0.1 200)"},
      {u"oklab(0.5 0.1 -0.1)", u"oklab(0.5 0.1 -0.1)"},
      {u"oklab(40% 0.2 0.1)", u"oklab(0.4 0.2 0.1)"},
      {u"lab(50% 40 30)", u"lab(50 40 30)"},
      {u"lab(120% 0 0)", u"lab(100 0 0)"},
      {u"lab(50 40 30 / 25%)", u"lab(50 40 30 / 0.25)"},
      {u"lch(50% 40 30)", u"lch(50 40 30)"},
      {u"lch(60 40 1turn)", u"lch(60 40 0)"},
      {u"lch(50 40 -30)", u"lch(50 40 330)"},
      {u"color(srgb 0.2 0.4 0.6)", u"color(srgb 0.2 0.4 0.6)"},
      {u"color(srgb 1.2 -0.1 0.5)", u"color(srgb 1.2 -0.1 0.5)"},
      {u"color(srgb none 0.5 1)", u"color(srgb none 0.5 1)"},
      {u"color(display-p3 0.2 0.4 0.6)", u"color(display-p3 0.2 0.4 0.6)"},
      {u"color(srgb-linear 0.2 0.4 0.6 / 50%)", u"color(srgb-linear 0.2 0.4 0.6 / 0.5)"},
      {u"color(a98-rgb 0.1 0.2 0.3)", u"color(a98-rgb 0.1 0.2 0.3)"},
      {u"color(xyz 0.2 0.3 0.4)", u"color(xyz-d65 0.2 0.3 0.4)"},
      {u"hwb(120 20% 30%)", u"rgb(51, 179, 51)"},
      {u"hwb(120 20% 30% / 0.5)", u"rgba(51, 179, 51, 0.5)"},
      // Not colours: the earlier declaration holds.
      {u"oklch(1 2)", u"rgb(255, 0, 0)"},
      {u"lab(50 40 30 0.5)", u"rgb(255, 0, 0)"},
      {u"color(unknown 0.1 0.2 0.3)", u"rgb(255, 0, 0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(computed_color(c.value), c.computed) << narrow(c.value);
}

// Weights are scaled to a sum of 100%, so 60% and 60% mix as halves; a sum below 100% also lowers
// alpha, so 25% and 25% give 0.5, and a sum of 0 is invalid. Components are weighted by alpha:
// half-transparent red with blue gives alpha 0.75 and red 0.25 / 0.75 = 0.333333. In color itself,
// currentcolor is the inherited colour, here black, hence 0.5 0 0. In hsl, hues 0 and 240 meet at
// 300 on the shorter arc, which is magenta.
TEST(ColorSpacesTest, AMixComputesToTheColourMixedInItsSpace) {
  const struct {
    const char16_t* value;
    const char16_t* computed;
  } cases[] = {
      {u"color-mix(in srgb, red 30%, blue)", u"color(srgb 0.3 0 0.7)"},
      {u"color-mix(in srgb, red, transparent)", u"color(srgb 1 0 0 / 0.5)"},
      {u"color-mix(in srgb, red 60%, blue 60%)", u"color(srgb 0.5 0 0.5)"},
      {u"color-mix(in srgb, rgba(255,0,0,0.5) 50%, blue)", u"color(srgb 0.333333 0 0.666667 / 0.75)"},
      {u"color-mix(in srgb-linear, red, blue)", u"color(srgb-linear 0.5 0 0.5)"},
      {u"color-mix(in srgb, currentcolor, red)", u"color(srgb 0.5 0 0)"},
      {u"color-mix(in oklab, red, blue)", u"oklab(0.539985 0.096203 -0.092841)"},
      {u"color-mix(in oklab, #f00 25%, #00f 25%)", u"oklab(0.539985 0.096203 -0.092841 / 0.5)"},
      {u"color-mix(in oklch, red, blue)", u"oklch(0.539985 0.285449 326.642944)"},
      {u"color-mix(in lch, red, blue)", u"lch(41.92942 119.019318 351.110962)"},
      {u"color-mix(in xyz, red, blue)", u"color(xyz-d65 0.296436 0.142416 0.484931)"},
      {u"color-mix(in display-p3, red, blue)", u"color(display-p3 0.458744 0.100143 0.549074)"},
      {u"color-mix(in oklab, lab(50 40 30) 20%, color(display-p3 0.2 0.4 0.6))",
       u"oklab(0.513902 -0.015675 -0.067056)"},
      {u"color-mix(in hsl, red, blue)", u"color(srgb 1 0 1)"},
      {u"color-mix(in hwb, red, blue)", u"color(srgb 1 0 1)"},
      // Not colours: the earlier declaration holds.
      {u"color-mix(in srgb, red 0%, blue 0%)", u"rgb(255, 0, 0)"},
      {u"color-mix(in srgb, red)", u"rgb(255, 0, 0)"},
      {u"color-mix(srgb, red, blue)", u"rgb(255, 0, 0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(computed_color(c.value), c.computed) << narrow(c.value);
}

// The text's function and numbers, the numbers to a relative 2e-6: the
// engines work these conversions in single precision, and the last of six
// decimals may differ from a conversion in double precision.
void expect_near_color(const std::u16string& ours, const std::u16string& theirs) {
  // Splits a text into its wording and its values: "lab(50 40 30)" gives the words "lab(# # #)"
  // and the numbers 50, 40 and 30.
  const auto split = [](const std::u16string& text, std::u16string& words, std::vector<double>& numbers) {
    const std::string t = narrow(text);
    for (std::size_t i = 0; i < t.size();) {
      char* end = nullptr;
      // The cast is needed because std::isdigit is undefined for negative char values.
      if (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == '-') {
        numbers.push_back(std::strtod(t.c_str() + i, &end));
        i = end - t.c_str();
        // One mark for each number makes equal words imply equally many numbers, which the
        // comparison loop relies on.
        words += u'#';
      } else {
        words += static_cast<char16_t>(t[i++]);
      }
    }
  };
  std::u16string our_words, their_words;
  std::vector<double> our_numbers, their_numbers;
  split(ours, our_words, our_numbers);
  split(theirs, their_words, their_numbers);
  // A fatal failure returns from this helper before the loop can index lists of different lengths;
  // the calling test still goes on to its next case.
  ASSERT_EQ(our_words, their_words) << narrow(ours) << " against " << narrow(theirs);
  // The tolerance is relative only above 1: a hue of 146.64296 may be off by about 0.0003, a
  // lightness of 0.54 by 0.000002.
  for (std::size_t i = 0; i < our_numbers.size(); ++i)
    EXPECT_NEAR(our_numbers[i], their_numbers[i], 2e-6 * std::fmax(1.0, std::fabs(their_numbers[i])))
        << narrow(ours) << " against " << narrow(theirs);
}

// The longer hue arc lands opposite the shorter one: 326.64 - 180 = 146.64, with lightness and
// chroma unchanged.
TEST(ColorSpacesTest, AMixAcrossSpacesIsTheEnginesToSixFigures) {
  const struct {
    const char16_t* value;
    const char16_t* computed;
  } cases[] = {
      {u"color-mix(in oklch longer hue, red, blue)", u"oklch(0.539985 0.285449 146.64296)"},
      // White has no hue: the mix takes red's.
      {u"color-mix(in oklch, red, white)", u"oklch(0.813978 0.128842 29.233877)"},
      {u"color-mix(in lab, red 40%, blue)", u"lab(39.457195 73.294403 -39.26144)"},
      {u"color-mix(in lab, red, white)", u"lab(77.145264 40.402458 34.94548)"},
      {u"color-mix(in srgb, oklch(0.7 0.1 200), white)", u"color(srgb 0.625916 0.847125 0.858532)"},
  };
  for (const auto& c : cases) {
    // Failures are raised inside the helper, whose messages show only the two results, so the
    // trace adds the value that was mixed.
    SCOPED_TRACE(narrow(c.value));
    expect_near_color(computed_color(c.value), c.computed);
  }
}

TEST(ColorSpacesTest, OtherPropertiesAndCurrentColorCarryTheSpace) {
  StyleDocument doc("<!DOCTYPE html><div id=t></div>",
                    {u"#t { color: lab(50 40 30); border-top: solid;"
                     u" background-color: color-mix(in srgb, currentcolor 50%, white);"
                     u" outline-color: oklch(70% 0.1 200) }"});
  const html::HtmlNode* t = doc.by_id(u"t");
  // border-top names no colour, so it takes the element's own color and stays in lab(), not
  // converted to rgb().
  EXPECT_EQ(doc.computed(t, u"border-top-color"), u"lab(50 40 30)");
  // The mix resolves currentcolor to the lab() colour first and then converts it, so the result is
  // in srgb, the space the mix names.
  EXPECT_EQ(doc.computed(t, u"background-color"), u"color(srgb 0.867135 0.672054 0.638173)");
  EXPECT_EQ(doc.computed(t, u"outline-color"), u"oklch(0.7 0.1 200)");
  // The Style tab keeps the declarations as written.
  std::vector<std::string> written;
  const auto summary = doc.summary(t);
  // Reads the first rule of the first group, which must be the #t rule; border-top counts as one
  // entry, "solid", not as its longhands.
  for (const auto& p : summary->group(0).rules.front().properties)
    written.push_back(narrow(su(p.property->value())));
  EXPECT_EQ(written,
            (std::vector<std::string>{"lab(50 40 30)", "solid", "color-mix(in srgb, currentcolor 50%, white)",
                                      "oklch(70% 0.1 200)"}));
}

}  // namespace
