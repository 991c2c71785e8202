// What the rule trees show after a rule's selector: the blocks and rules it
// stands in, and whether only a layout can decide whether it applies.

#include <gtest/gtest.h>

#include "app/utl/module_text.h"
#include "app/webtools/css_tree_view.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"

namespace {

// The trees read rules through raw pointers, so the caller keeps the returned sheet for as long as
// it uses them.
std::shared_ptr<css::CssStyleSheet> Sheet(const std::u16string& text) {
  return css::CssStyleSheet::create(css::CssStyleSheetAddress(u"http://example.test/site.css"),
                                    tools::module_wstring(text.data(), text.size()), 0);
}

TEST(RuleSuffixTest, TheBlocksAndParentRulesOfARuleFollowItsBrace) {
  struct Case {
    const char16_t* sheet;
    std::size_t rule;  // among the listed rules
    bool dependsOnLayout;
    const char* suffix;
  };
  // Nested rules are listed after their parent: in ".card { & .title ... }" rule 0 is ".card" and
  // rule 1 the nested one. The suffix names the surroundings from the outside in, as in ".card
  // @media (width < 600px)".
  const Case cases[] = {
      {u"a { top: 0 }", 0, false, " {"},
      {u"@media print { a { top: 0 } }", 0, false, " {   @media print"},
      {u".card { & .title { color: red } }", 1, false, " {   .card"},
      {u".card { @media (width < 600px) { & .t { top: 0 } } }", 1, false,
       " {   .card @media (width < 600px)"},
      {u"@container (min-width: 400px) { .q { top: 0 } }", 0, true,
       " {   @container (min-width: 400px)   (depends on layout)"},
      {u"@container side (min-width: 400px) { .q { top: 0 } }", 0, false,
       " {   @container side (min-width: 400px)"},
  };
  for (const Case& c : cases) {
    auto sheet = Sheet(c.sheet);
    std::vector<css::CssRule*> rules = css::listed_rules(*sheet);
    ASSERT_LT(c.rule, rules.size());
    // Whether the rule depends on layout is handed in, not worked out by RuleSuffix; the flag only
    // adds the closing words. The sheet's own text is printed when a row fails.
    EXPECT_EQ(utl::ToUtf8(CQVCssTreeView::RuleSuffix(rules[c.rule], c.dependsOnLayout)), c.suffix)
        << utl::ToUtf8(utl::ToWxString(sheet->content_as_string(true)));
  }
}

}  // namespace
