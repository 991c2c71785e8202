// The viewport a document's styles are resolved against: media features
// and viewport units at several sizes, and a new size on a document whose
// cascade already answered, which then answers for the new size.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "halcyne/css/css_media_query.h"
#include "tests/halcyne/css/style_test_document.h"

namespace {

using namespace qv_css_test;
using css::CssViewport;
using css::detail::MediaQueryList;

// The sizes of the tables, by letter: a tall narrow window, the default,
// a small landscape one, a square one and a wide one.
const struct {
  char letter;
  CssViewport viewport;
} kSizes[] = {
    {'a', {500, 1024}}, {'b', {1280, 1024}}, {'c', {800, 600}}, {'d', {600, 600}}, {'e', {1920, 1080}},
};

// The letters of the sizes at which a query matches on screen.
std::string sizes_matched(const std::u16string& query) {
  const MediaQueryList list = MediaQueryList::parse(query);
  std::string out;
  for (const auto& size : kSizes)
    if (list.matches(u"screen", size.viewport)) out += size.letter;
  return out;
}

TEST(MediaViewportTest, FeaturesFollowTheViewportAndDeviceFeaturesTheScreen) {
  const struct {
    const char16_t* query;
    const char* sizes;
  } cases[] = {
      {u"(max-width: 600px)", "ad"},
      {u"(max-width: 599.5px)", "a"},
      {u"(min-width: 601px)", "bce"},
      {u"(width: 800px)", "c"},
      {u"(400px < width < 1000px)", "acd"},
      {u"(max-width: 60em)", "acd"},
      {u"(min-height: 1024px)", "abe"},
      {u"(max-height: 600px)", "cd"},
      {u"(height > 600px)", "abe"},
      {u"(min-width: 100vh)", "bcde"},
      {u"(orientation: portrait)", "ad"},
      {u"(orientation: landscape)", "bce"},
      {u"(aspect-ratio: 16/9)", "e"},
      {u"(aspect-ratio: 1)", "d"},
      {u"(min-aspect-ratio: 4/3)", "ce"},
      {u"(max-aspect-ratio: 1/1)", "ad"},
      {u"screen and (min-width: 768px) and (max-width: 1279px)", "c"},
      {u"(max-width: 600px) and (orientation: landscape)", ""},
      {u"(max-width: 600px), (min-height: 1080px)", "ade"},
      {u"(max-width: 600px) or (aspect-ratio: 16/9)", "ade"},
      {u"not all and (orientation: portrait)", "bce"},
      {u"not ((min-width: 700px) and (max-height: 700px))", "abde"},
      {u"(width)", "abcde"},
      // The screen's size, whatever the viewport.
      {u"(device-width: 1280px)", "abcde"},
      {u"(min-device-height: 1024px)", "abcde"},
      {u"(device-aspect-ratio: 5/4)", "abcde"},
  };
  for (const auto& c : cases) EXPECT_EQ(sizes_matched(c.query), c.sizes) << narrow(c.query);
}

TEST(MediaViewportTest, WithoutAViewportTheDefaultOneHolds) {
  const MediaQueryList list = MediaQueryList::parse(u"(width: 1280px) and (height: 1024px)");
  EXPECT_TRUE(list.matches(u"screen"));
  EXPECT_TRUE(list.matches(u"screen", CssViewport()));
  EXPECT_FALSE(list.matches(u"screen", CssViewport{1280, 1000}));
}

// Viewport units in computed values, at three of the sizes (lengths in
// single precision, as the engines keep them: 102.4 is 102.400002).
TEST(ViewportUnitsTest, ComputedLengthsFollowTheViewport) {
  const struct {
    const char16_t* declaration;
    const char16_t* property;
    const char16_t* at_a;  // 500 x 1024
    const char16_t* at_c;  // 800 x 600
    const char16_t* at_e;  // 1920 x 1080
  } cases[] = {
      {u"width: 10vw", u"width", u"50px", u"80px", u"192px"},
      {u"height: 10vh", u"height", u"102.400002px", u"60px", u"108px"},
      {u"margin-top: 10vmin", u"margin-top", u"50px", u"60px", u"108px"},
      {u"margin-left: 10vmax", u"margin-left", u"102.400002px", u"80px", u"192px"},
      {u"height: 50dvh", u"height", u"512px", u"300px", u"540px"},
      {u"width: 25svw", u"width", u"125px", u"200px", u"480px"},
      {u"padding-top: calc(10vw + 20px)", u"padding-top", u"70px", u"100px", u"212px"},
      {u"width: max(100px, 20vw)", u"width", u"100px", u"160px", u"384px"},
      {u"font-size: 2vw", u"font-size", u"10px", u"16px", u"38.400002px"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.declaration));
    StyleDocument doc("<!DOCTYPE html><div id=t></div>", {u"#t { " + std::u16string(c.declaration) + u" }"});
    const html::HtmlNode* t = doc.by_id(u"t");
    doc.styles->set_viewport({500, 1024});
    EXPECT_EQ(doc.computed(t, c.property), c.at_a);
    doc.styles->set_viewport({800, 600});
    EXPECT_EQ(doc.computed(t, c.property), c.at_c);
    doc.styles->set_viewport({1920, 1080});
    EXPECT_EQ(doc.computed(t, c.property), c.at_e);
  }
}

// A document whose cascade has answered at one size: a new size changes
// the rules listed and applied, and the computed values, and back again;
// the rules are not read again for it.
class ViewportChangeTest : public ::testing::Test {
 protected:
  // The element's rules, highest precedence first, each as the value of
  // its first property and that property's state.
  std::string rules() {
    auto summary = doc.summary(doc.by_id(u"w"));
    std::string out;
    for (const auto& rule : summary->group(0).rules) {
      const auto& first = rule.properties.front();
      if (!out.empty()) out += ", ";
      out += narrow(su(first.property->value())) +
             (first.state == css::property_applies ? " applies" : " overridden");
    }
    return out;
  }
  std::u16string background() { return doc.computed(doc.by_id(u"w"), u"background-color"); }
  std::u16string width() { return doc.computed(doc.by_id(u"w"), u"width"); }

  StyleDocument doc{"<!DOCTYPE html><div id=w class=wrap></div>",
                    {u".wrap { background: #fafafa; width: 50vw }\n"
                     u"@media (max-width:600px) { .wrap { background: pink } }"}};
};

TEST_F(ViewportChangeTest, ANewSizeReevaluatesMediaRulesAndViewportUnits) {
  EXPECT_EQ(rules(), "#fafafa applies");
  EXPECT_EQ(background(), u"rgb(250, 250, 250)");
  EXPECT_EQ(width(), u"640px");
  const std::uint64_t reads = doc.engine().rule_reads();

  doc.styles->set_viewport({500, 1024});
  EXPECT_EQ(doc.styles->viewport(), (CssViewport{500, 1024}));
  EXPECT_EQ(rules(), "pink applies, #fafafa overridden");
  EXPECT_EQ(background(), u"rgb(255, 192, 203)");
  EXPECT_EQ(width(), u"250px");

  doc.styles->set_viewport({800, 1024});
  EXPECT_EQ(rules(), "#fafafa applies");
  EXPECT_EQ(background(), u"rgb(250, 250, 250)");
  EXPECT_EQ(width(), u"400px");
  EXPECT_EQ(doc.engine().rule_reads(), reads) << "a new size read the sheets again";
}

TEST_F(ViewportChangeTest, AnUnusableSizeIsIgnored) {
  doc.styles->set_viewport({500, 1024});
  for (const CssViewport& size : {CssViewport{-1, 600}, CssViewport{600, std::nan("")},
                                  CssViewport{std::numeric_limits<double>::infinity(), 600}}) {
    doc.styles->set_viewport(size);
    EXPECT_EQ(doc.styles->viewport(), (CssViewport{500, 1024}));
  }
  EXPECT_EQ(background(), u"rgb(255, 192, 203)");
  // A size of nothing is a size: no width is no more than 600 pixels.
  doc.styles->set_viewport({0, 0});
  EXPECT_EQ(background(), u"rgb(255, 192, 203)");
  EXPECT_EQ(width(), u"0px");
}

// A zoomed page, as WebKit lays one out in a browser of 800 x 600 device
// pixels (its getComputedStyle at each zoom): media queries and lengths in
// viewport units follow the viewport in CSS pixels, font sizes in viewport
// units the device pixels; fonts are kept to nine device pixels unless the
// page asked for a smaller absolute size, and line widths are whole device
// pixels.
TEST(ZoomedViewportTest, ValuesAreTheEnginesAtHalfWholeAndDoubleZoom) {
  const CssViewport half{1600, 1200, 0.5}, whole{800, 600, 1}, twice{400, 300, 2};
  const struct {
    const char16_t* sheet;
    const char16_t* property;
    const char16_t* at_half;
    const char16_t* at_whole;
    const char16_t* at_twice;
  } cases[] = {
      {u"#t { font-size: 2vw }", u"font-size", u"18px", u"16px", u"16px"},
      {u"#t { font-size: 1vw }", u"font-size", u"8px", u"8px", u"8px"},
      {u"#t { font-size: 2vh }", u"font-size", u"18px", u"12px", u"12px"},
      {u"#t { font-size: 1vmin }", u"font-size", u"6px", u"6px", u"6px"},
      {u"#t { font-size: 50% }", u"font-size", u"18px", u"9px", u"8px"},
      {u"#t { font-size: 12px }", u"font-size", u"18px", u"12px", u"12px"},
      {u"#t { font-size: 8px }", u"font-size", u"8px", u"8px", u"8px"},
      {u"#t { font-size: 0px }", u"font-size", u"0px", u"0px", u"0px"},
      {u"#t { font-size: xx-small }", u"font-size", u"18px", u"9px", u"9px"},
      {u"#t { font-size: smaller }", u"font-size", u"18px", u"13.333333px", u"13.333333px"},
      {u"#p { font-size: 8px } #t { font-size: 2em }", u"font-size", u"18px", u"16px", u"16px"},
      {u"#p { font-size: 12px } #t { font-size: 0.5em }", u"font-size", u"6px", u"6px", u"6px"},
      // A size relative to the parent's follows the size the parent asked for.
      {u"#p { font-size: 0.5em } #t { font-size: 2em }", u"font-size", u"18px", u"16px", u"16px"},
      {u"#t { font-size: 50%; margin-left: 1em }", u"margin-left", u"18px", u"9px", u"8px"},
      // rem in a font size follows the root's size as asked for, elsewhere as shown.
      {u"#t { font-size: 0.5rem }", u"font-size", u"8px", u"8px", u"8px"},
      {u"#t { margin-left: 1rem }", u"margin-left", u"18px", u"16px", u"16px"},
      {u"#t { width: 10vw }", u"width", u"160px", u"80px", u"40px"},
      {u"#t { border-left: 5px solid }", u"border-left-width", u"4px", u"5px", u"5px"},
      {u"#t { border-left: 0.7px solid }", u"border-left-width", u"2px", u"1px", u"0.5px"},
      {u"#t { border-left: 2.7px solid }", u"border-left-width", u"2px", u"2px", u"2.5px"},
      {u"#t { border-left: thin solid }", u"border-left-width", u"2px", u"1px", u"0.5px"},
      {u"#t { border-left: thick solid }", u"border-left-width", u"10px", u"5px", u"2.5px"},
      {u"#t { border-left-style: solid }", u"border-left-width", u"6px", u"3px", u"1.5px"},
      {u"#t { outline: 3.6px solid }", u"outline-width", u"2px", u"3px", u"3.5px"},
      {u"#t { column-rule: 1.5px solid }", u"column-rule-width", u"2px", u"1px", u"1.5px"},
      {u"#t { margin-left: 3.3px }", u"margin-left", u"3.3px", u"3.3px", u"3.3px"},
      {u"@media (max-width: 800px) { #t { color: red } }", u"color", u"rgb(0, 0, 0)", u"rgb(255, 0, 0)",
       u"rgb(255, 0, 0)"},
      {u"@media (max-width: 400px) { #t { color: red } }", u"color", u"rgb(0, 0, 0)", u"rgb(0, 0, 0)",
       u"rgb(255, 0, 0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(narrow(c.sheet));
    StyleDocument doc("<!DOCTYPE html><div id=p><div id=t></div></div>", {c.sheet});
    const html::HtmlNode* t = doc.by_id(u"t");
    doc.styles->set_viewport(half);
    EXPECT_EQ(doc.computed(t, c.property), c.at_half) << "at 50%";
    doc.styles->set_viewport(whole);
    EXPECT_EQ(doc.computed(t, c.property), c.at_whole) << "at 100%";
    doc.styles->set_viewport(twice);
    EXPECT_EQ(doc.computed(t, c.property), c.at_twice) << "at 200%";
  }
}

TEST(ZoomedViewportTest, AZoomAloneIsANewViewportAndNoZoomIsNone) {
  StyleDocument doc("<!DOCTYPE html><div id=t></div>", {u"#t { border-left: 5px solid }"});
  const html::HtmlNode* t = doc.by_id(u"t");
  doc.styles->set_viewport({800, 600, 1});
  EXPECT_EQ(doc.computed(t, u"border-left-width"), u"5px");
  doc.styles->set_viewport({800, 600, 0.5});
  EXPECT_EQ(doc.styles->viewport(), (CssViewport{800, 600, 0.5}));
  EXPECT_EQ(doc.computed(t, u"border-left-width"), u"4px");
  for (double zoom : {0.0, -1.0, std::nan("")}) {
    doc.styles->set_viewport({800, 600, zoom});
    EXPECT_EQ(doc.styles->viewport(), (CssViewport{800, 600, 0.5}));
  }
}

}  // namespace
