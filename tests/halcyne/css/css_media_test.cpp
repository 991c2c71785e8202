// Media: queries under each medium of the filter, features against the
// default 1280 x 1024 viewport (other sizes: css_viewport_test.cpp), the
// three media lists of a sheet (<link media>, <style media>, @import),
// @media and @supports, and sheets that take no part.

#include <gtest/gtest.h>

#include "halcyne/css/css_media_query.h"
#include "tests/halcyne/css/style_test_document.h"

namespace {

using namespace qv_css_test;
using css::detail::MediaQueryList;

// The media of the filter, in its order, as letters: s(creen) p(rint)
// (pro)j(ection) h(andheld) t(v) a(ural) b(raille) e(mbossed) y (tty),
// A(ll). A case lists the media under which the query matches.
std::string media_matched(const std::u16string& query) {
  static const char kLetters[] = "spjhtabeyA";
  const auto& media = css::detail::known_media();
  MediaQueryList list = MediaQueryList::parse(query);
  std::string out;
  for (std::size_t i = 0; i < media.size(); ++i)
    if (list.matches(media[i])) out += kLetters[i];
  return out;
}

TEST(MediaQueryTest, TheFilterListsTenMediaInTheTabsOrder) {
  EXPECT_EQ(css::detail::known_media(),
            (std::vector<std::u16string>{u"screen", u"print", u"projection", u"handheld", u"tv", u"aural",
                                         u"braille", u"embossed", u"tty", u"all"}));
}

TEST(MediaQueryTest, EachMediumAndAllSelectTheirQueries) {
  const struct {
    const char16_t* query;
    const char* media;
  } cases[] = {
      // No list, or one that every medium matches: "all" too.
      {u"", "spjhtabeyA"},
      {u"all", "spjhtabeyA"},
      {u"ALL", "spjhtabeyA"},
      {u"all and (min-width: 1px)", "spjhtabeyA"},
      {u"(color)", "spjhtabeyA"},
      // One type: that medium only; "all" shows only what applies under every one.
      {u"screen", "s"},
      {u"Print", "p"},
      {u"only screen", "s"},
      {u"screen, print", "sp"},
      {u"not print", "sjhtabey"},
      {u"not screen and (color)", "pjhtabey"},
      // Level 4 deprecates these types: they match only when chosen.
      {u"tv", "t"},
      {u"handheld, projection", "jh"},
      {u"aural", "a"},
      {u"braille", "b"},
      {u"embossed", "e"},
      {u"tty", "y"},
      {u"speech", ""},
      // Unknown types and features are false; so is a list that does not parse.
      {u"hologram", ""},
      {u"not hologram", "spjhtabeyA"},
      {u"(unknown-feature)", ""},
      {u"not (unknown-feature)", ""},
      {u"screen and", ""},
      {u"screen and (", ""},
      {u"(min-width: )", ""},
      {u"screen, hologram", "s"},
      {u"@media", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(media_matched(c.query), c.media) << narrow(c.query);
}

TEST(MediaQueryTest, FeaturesSeeTheDefaultViewportOf1280By1024At96Dpi) {
  const struct {
    const char16_t* query;
    bool on_screen;
  } cases[] = {
      {u"(min-width: 1280px)", true},
      {u"(min-width: 1281px)", false},
      {u"(max-width: 1279px)", false},
      {u"(width: 1280px)", true},
      {u"(width: 80em)", true},
      {u"(min-height: 1024px)", true},
      {u"(max-height: 1023.5px)", false},
      {u"(768px <= width <= 1280px)", true},
      {u"(width > 1280px)", false},
      {u"(400px < height)", true},
      {u"(1024px >= height)", true},
      {u"(orientation: landscape)", true},
      {u"(orientation: portrait)", false},
      {u"(aspect-ratio: 5/4)", true},
      {u"(min-aspect-ratio: 16/9)", false},
      {u"(resolution: 96dpi)", true},
      {u"(min-resolution: 2dppx)", false},
      {u"(-webkit-min-device-pixel-ratio: 1)", true},
      {u"(-webkit-min-device-pixel-ratio: 1.5)", false},
      {u"(device-width: 1280px)", true},
      {u"(color)", true},
      {u"(min-color: 8)", true},
      {u"(monochrome)", false},
      {u"(hover: hover)", true},
      {u"(pointer: fine)", true},
      {u"(any-pointer: coarse)", false},
      {u"(prefers-color-scheme: dark)", false},
      {u"(prefers-reduced-motion: reduce)", false},
      {u"(scripting: enabled)", true},
      {u"(grid)", false},
      {u"screen and (min-width: 768px) and (max-width: 991px)", false},
      {u"screen and (min-width: 1200px)", true},
      {u"(min-width: 2000px) or (orientation: landscape)", true},
      {u"not ((min-width: 2000px) or (max-width: 10px))", true},
      {u"(not (color))", false},
      {u"(min-width: 768px) and (max-width: 1280px), print", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MediaQueryList::parse(c.query).matches(u"screen"), c.on_screen) << narrow(c.query);
    // Every medium sees the same environment.
    std::u16string query = c.query;
    if (query.compare(0, 11, u"screen and ") == 0)
      EXPECT_EQ(MediaQueryList::parse(u"tv and " + query.substr(11)).matches(u"tv"), c.on_screen)
          << narrow(c.query);
    else
      EXPECT_EQ(MediaQueryList::parse(query).matches(u"print"), c.on_screen) << narrow(c.query);
  }
}

TEST(SupportsTest, ConditionsAreTestedAgainstThePropertyTable) {
  const struct {
    const char16_t* condition;
    bool holds;
  } cases[] = {
      {u"(display: flex)", true},
      {u"(display: grid)", true},
      {u"(display: nonsense)", false},
      {u"(unknown-property: 1px)", false},
      {u"(-webkit-appearance: none)", false},
      {u"(--custom: anything)", true},
      {u"not (display: nonsense)", true},
      {u"(display: flex) and (position: sticky)", true},
      {u"(display: nonsense) or (color: red)", true},
      {u"(margin: 1px 2px 3px 4px)", true},
      {u"(margin: 1px 2px 3px 4px 5px)", false},
      {u"selector(a > b)", true},
      {u"selector(a:nosuch)", false},
      // Selectors as written: compounds and functional pseudo-classes.
      {u"selector(:has(a))", true},
      {u"selector(a.b:is(.c, #d)::before)", true},
      {u"selector(:has(:has(a)))", false},
      {u"not selector(:has(a))", false},
      {u"(display: nonsense) or selector(:is(a))", true},
      {u"font-tech(color-COLRv1)", false},
      {u"font-tech(color-COLRv1) or (color: red)", true},
      // A declaration needs its parentheses.
      {u"display: flex", false},
      {u"display: flex and (color: red)", false},
      {u"(display: flex", true},  // the end of the text closes the block
      {u"", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(css::detail::supports_condition(c.condition), c.holds) << narrow(c.condition);
  // An @import's supports() takes a bare declaration.
  EXPECT_TRUE(css::detail::supports_condition(u"display: flex", true));
  EXPECT_FALSE(css::detail::supports_condition(u"display: nonsense", true));
}

// Which of the page's rules apply under a medium: each rule sets the
// element's z-index to a number of its own, so the winning rule shows.
class MediaListsTest : public ::testing::Test {
 protected:
  std::u16string z(const std::u16string& medium) { return doc.computed(doc.by_id(u"t"), u"z-index", medium); }
  // Every rule that applies, by its z-index, in a summary of the element.
  std::string applied(const std::u16string& medium) {
    auto summary = doc.summary(doc.by_id(u"t"), medium);
    std::string out;
    for (const auto& rule : summary->group(0).rules)
      out += (out.empty() ? "" : " ") + narrow(su(rule.properties.front().property->value()));
    return out;
  }
  StyleDocument doc{"<!DOCTYPE html><div id=t></div>"};
};

TEST_F(MediaListsTest, LinkStyleAndImportMediaListsDecide) {
  doc.files[u"http://site.test/print-import.css"] = u"#t { z-index: 3 }";
  doc.files[u"http://site.test/screen-import.css"] = u"#t { z-index: 4 }";
  doc.add_link(u"a.css", u"#t { z-index: 1 }", u"screen");
  doc.add_block(u"#t { z-index: 2 }", u"print");
  doc.add_block(
      u"@import 'print-import.css' print;\n@import url(screen-import.css) screen and (min-width: 2000px);");
  doc.add_block(u"@media tv { #t { z-index: 5 } }\n@media all and (min-width: 1000px) { #t { z-index: 6 } }");
  doc.add_block(u"@media screen { @media (max-width: 600px) { #t { z-index: 7 } } }");

  EXPECT_EQ(applied(u"screen"), "6 1");
  EXPECT_EQ(applied(u"print"), "6 3 2");
  EXPECT_EQ(applied(u"tv"), "6 5");
  EXPECT_EQ(applied(u"all"), "6");
  EXPECT_EQ(z(u"screen"), u"6");
  EXPECT_EQ(z(u"print"), u"6");
}

// A print-only sheet: its rules show under "print" and not under "screen".
TEST_F(MediaListsTest, PrintAndScreenDifferForAPrintOnlySheet) {
  doc.add_block(u"#t { color: rgb(1, 2, 3) }");
  doc.add_link(u"print.css", u"#t { color: rgb(9, 9, 9); z-index: 9 }", u"print");
  EXPECT_EQ(doc.computed(doc.by_id(u"t"), u"color", u"screen"), u"rgb(1, 2, 3)");
  EXPECT_EQ(doc.computed(doc.by_id(u"t"), u"color", u"print"), u"rgb(9, 9, 9)");
  EXPECT_EQ(doc.summary(doc.by_id(u"t"), u"screen")->group(0).rules.size(), 1u);
  EXPECT_EQ(doc.summary(doc.by_id(u"t"), u"print")->group(0).rules.size(), 2u);
}

TEST_F(MediaListsTest, SupportsAndLayerBlocksApplyOthersNever) {
  doc.add_block(
      u"@supports (display: grid) { #t { z-index: 1 } }\n"
      u"@supports (display: nonsense) { #t { z-index: 2 } }\n"
      u"@layer base { #t { z-index: 3 } }\n"
      u"@container (min-width: 1px) { #t { z-index: 4 } }\n"
      u"@scope (body) { #t { z-index: 5 } }\n"
      u"@starting-style { #t { z-index: 6 } }\n"
      u"@document url-prefix() { #t { z-index: 7 } }");
  // The scoped rule applies within its scope (the body); the container
  // query has no container to ask.
  EXPECT_EQ(applied(u"screen"), "5 1 3");
}

// An alternate sheet, and a titled one outside the preferred set, are
// listed but take no part.
TEST_F(MediaListsTest, SheetsThatTakeNoPartAreSkipped) {
  doc.add_link(u"main.css", u"#t { z-index: 1 }");
  doc.add_link(u"alternate.css", u"#t { z-index: 2 }", u"", false);
  EXPECT_EQ(doc.styles->get_style_sheets().size(), 2u);
  EXPECT_EQ(applied(u"screen"), "1");
  EXPECT_EQ(z(u"screen"), u"1");
}

}  // namespace
