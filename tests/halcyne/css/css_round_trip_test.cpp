// Lossless reading and writing of style sheets: unedited text comes back
// exactly, edits change only what was edited, line numbers, and the text with
// and without switched-off declarations.

#include <gtest/gtest.h>

#include "halcyne/css/css_at_rule.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_rule.h"
#include "tests/halcyne/css/css_test_support.h"

namespace {

using namespace qv_css_test;

// Parses style sheets into a tree of entities, edits some of them, and compares the text written
// back with the text that went in. The parameterised tests run once per fixture, on untouched text
// and line numbers; the others mostly reach a rule or property through find_rule and
// find_property, change it and compare the text again, so that an edit spilling into its
// neighbours shows. content_as_string(true) keeps switched-off declarations as marked comments,
// content_as_string(false) leaves them out. outline turns nesting into indented lines. The
// pointers found are plain ones, so the sheet must stay alive while they are used.
class CssRoundTripTest : public ::testing::TestWithParam<const char*> {};

TEST_P(CssRoundTripTest, UneditedTextComesBackByteForByte) {
  std::string bytes = read_fixture_bytes(GetParam());
  ASSERT_FALSE(bytes.empty());
  std::u16string text = read_fixture(GetParam());
  auto sheet = parse(text);
  EXPECT_GT(sheet->size(), 0u);
  EXPECT_EQ(su(sheet->content_as_string(true)), text);
  // The two forms differ only by switched-off declarations, so a fixture that held one would fail
  // here.
  EXPECT_EQ(su(sheet->content_as_string(false)), text);
  // Going back to UTF-8 also checks the decoding of the fixture. EXPECT_TRUE on the comparison
  // keeps a failure from printing two whole sheets.
  tools::module_string written = tools::windows::utf16_to_utf8(sheet->content_as_string(true));
  EXPECT_TRUE(std::string(written.data(), written.size()) == bytes);
}

// Every rule's line is the line on which its selector starts, and every
// property's line the one on which its name stands.
TEST_P(CssRoundTripTest, LinesOfRulesAndPropertiesPointAtTheirText) {
  std::u16string text = read_fixture(GetParam());
  std::vector<std::u16string> lines;
  // The piece after the last newline is kept even when empty: "a\n" gives "a" and "". Indexes
  // count from 0, as line() does here, so a line number can be used as an index directly.
  for (std::size_t from = 0;;) {
    std::size_t nl = text.find(u'\n', from);
    lines.push_back(text.substr(from, nl == std::u16string::npos ? std::u16string::npos : nl - from));
    if (nl == std::u16string::npos) break;
    from = nl + 1;
  }
  auto sheet = parse(text);
  int checked = 0;
  // A std::function, because the lambda has to call itself by name. A failed ASSERT inside it
  // leaves only the current call, not the whole test; the outer walks go on.
  std::function<void(css::detail::CssEntityContainer&)> walk =
      [&](css::detail::CssEntityContainer& container) {
        for (auto it = container.get_iterator(css::CssEntityType::all); !it.at_end(); ++it) {
          css::CssEntity& entity = **it;
          ASSERT_TRUE(entity.line_info_is_valid());
          // Must come before the lookup below. The cast turns a negative line into a huge number,
          // so this one check covers both ends.
          ASSERT_LT(static_cast<std::size_t>(entity.line()), lines.size());
          const std::u16string& line = lines[entity.line()];
          css::CssRule* rule = entity.as_rule();
          if (rule && rule->is_bare()) {
            // Declarations straight inside a nested block: its line is its
            // first declaration's.
            ASSERT_FALSE(rule->children().empty());
            EXPECT_EQ(rule->line(), rule->children().front()->line());
          } else if (rule) {
            // A selector may run over several lines, but line() gives its first, so only the part
            // before the first newline is looked for: for "a,\nb" that is "a,". Without a newline,
            // find returns npos and substr keeps the whole selector.
            std::u16string head = rule->selector().raw().substr(0, rule->selector().raw().find(u'\n'));
            EXPECT_NE(line.find(head), std::u16string::npos) << narrow(head);
            ++checked;
          } else if (css::CssProperty* property = entity.as_property()) {
            EXPECT_NE(line.find(property->raw_name()), std::u16string::npos) << narrow(property->raw_name());
            ++checked;
          }
          if (entity.as_container()) walk(*entity.as_container());
        }
      };
  walk(*sheet);
  // Keeps the test from passing when the walk met no rule or property at all.
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CssRoundTripTest,
                         ::testing::Values("hacks.css", "bootstrap.css", "bootstrap.min.css",
                                           "bootstrap-theme.css", "jquery-ui.css", "theme.css",
                                           "nesting.css"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "bootstrap.min.css" becomes "bootstrap_min_css". The cast is needed
                           // because isalnum is undefined for negative char values.
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

css::CssRule* find_rule(css::detail::CssEntityContainer& container, const std::u16string& selector) {
  for (auto it = container.get_iterator(css::CssEntityType::all); !it.at_end(); ++it) {
    if (css::CssRule* rule = (*it)->as_rule())
      if (rule->selector().raw() == selector) return rule;
    if ((*it)->as_container() && (*it)->type() != css::CssEntityType::rule)
      if (css::CssRule* inner = find_rule(*(*it)->as_container(), selector)) return inner;
  }
  return nullptr;
}

// Looks only at the rule's own declarations and returns the first of that exact name, hack prefix
// included, or null. Many callers use the result without a check, so the name must be present
// there.
css::CssProperty* find_property(css::CssRule& rule, const std::u16string& name) {
  for (auto it = rule.get_iterator(css::CssEntityType::property); !it.at_end(); ++it)
    if ((*it)->as_property()->raw_name() == name) return (*it)->as_property();
  return nullptr;
}

TEST(CssEditTest, HacksCommentsAndUnreadableTextAreKept) {
  std::u16string text = read_fixture("hacks.css");
  auto sheet = parse(text);
  css::CssRule* clearfix = find_rule(*sheet, u".clearfix");
  ASSERT_TRUE(clearfix);
  std::vector<std::u16string> names;
  // Calls as_property on each child without a check, so .clearfix in the fixture must hold nothing
  // but declarations.
  for (auto it = clearfix->get_iterator(); !it.at_end(); ++it)
    names.push_back((*it)->as_property()->raw_name());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"*zoom", u"_height", u"filter", u"margin", u"-ms-filter",
                                                u"background"}));
  EXPECT_EQ(
      su(find_property(*clearfix, u"filter")->value()),
      u"progid:DXImageTransform.Microsoft.gradient(startColorstr='#80000000', endColorstr='#80000000')");
  EXPECT_EQ(su(find_property(*clearfix, u"margin")->value()), u"0 auto !important");
  // "color red;" is no declaration; it stays in the text before "margin".
  EXPECT_NE(find_property(*clearfix, u"margin")->leading_text().find(u"color red;"), std::u16string::npos);
}

TEST(CssEditTest, EditsChangeOnlyWhatWasEdited) {
  std::u16string text = read_fixture("hacks.css");
  auto sheet = parse(text);
  css::CssRule* clearfix = find_rule(*sheet, u".clearfix");
  ASSERT_TRUE(clearfix);

  // The new value is trimmed, and it replaces the old one whole, "!important" included.
  find_property(*clearfix, u"margin")->set_value(u"  1px  ");
  std::u16string expected = replace_once(text, u"margin: 0 auto !important;", u"margin: 1px;");
  EXPECT_EQ(su(sheet->content_as_string(true)), expected);

  clearfix->set_selector_text(u".cf");
  // The expected text is carried on from step to step, so each comparison also proves that the
  // earlier edits are still there.
  expected = replace_once(expected, u".clearfix {", u".cf {");
  EXPECT_EQ(su(sheet->content_as_string(true)), expected);

  // Erasing a rule takes its text and the white space before it.
  css::CssRule* page = find_rule(*sheet, u"@page :first");
  ASSERT_TRUE(page);
  EXPECT_TRUE(css::erase_from_parent(page));
  expected = replace_once(expected, u"\n@page :first { margin: 1in; }", u"");
  EXPECT_EQ(su(sheet->content_as_string(true)), expected);
}

TEST(CssEditTest, AppendedDeclarationsFollowTheLayoutAndTerminateTheirPredecessor) {
  // Three layouts in one sheet: a declaration per line with no final semicolon, everything on one
  // line, and a rule that is never closed. The new declaration takes the indent of its neighbours,
  // "margin: 0" gains the semicolon it now needs, and .u is written back still without its brace.
  auto sheet = parse(u"a {\n  color: red;\n  margin: 0\n}\nb{top:0}\n.u { color: green");
  css::CssRule* a = find_rule(*sheet, u"a");
  a->push_back(css::CssProperty::create(u"padding", u"2px", false), true);
  css::CssRule* u = find_rule(*sheet, u".u");
  u->push_back(css::CssProperty::create(u"top", u"1px", false), true);
  css::CssRule* b = find_rule(*sheet, u"b");
  b->push_front(css::CssProperty::create(u"left", u"0", false), true);
  EXPECT_EQ(su(sheet->content_as_string(true)),
            u"a {\n  color: red;\n  margin: 0;\n  padding: 2px;\n}\nb{ left: 0; top:0}\n.u { color: green; "
            u"top: 1px;");
}

TEST(CssEditTest, SwitchedOffDeclarationsAreKeptAsCommentsOrLeftOut) {
  auto sheet = parse(u"p {\n  color: red;\n  background: url(x.png) /* note */;\n  margin: 0\n}\n");
  css::CssRule* p = find_rule(*sheet, u"p");
  find_property(*p, u"background")->set_enabled(false);
  find_property(*p, u"margin")->set_enabled(false);

  // A comment inside a switched-off declaration has its end mark escaped with a backslash;
  // otherwise it would close the outer comment early and the rest would be read as CSS.
  const std::u16string kept =
      u"p {\n  color: red;\n  /*qv:off background: url(x.png) /* note *\\/; */\n  /*qv:off margin: 0 */\n}\n";
  EXPECT_EQ(su(sheet->content_as_string(true)), kept);
  EXPECT_EQ(su(sheet->content_as_string(false)), u"p {\n  color: red;\n}\n");
  EXPECT_EQ(su(p->content_as_string(false)), u"p {\n  color: red;\n}");
  EXPECT_EQ(su(find_property(*p, u"margin")->content_as_string(false)), u"");
  EXPECT_EQ(su(find_property(*p, u"margin")->content_as_string(true)), u"/*qv:off margin: 0 */");
  EXPECT_EQ(su(find_property(*p, u"color")->content_as_string(true)), u"color: red;");

  // Read back: the same declarations, switched off, in the same order.
  auto again = parse(kept);
  css::CssRule* q = find_rule(*again, u"p");
  ASSERT_TRUE(q);
  std::vector<std::pair<std::u16string, bool>> states;
  for (auto it = q->get_iterator(); !it.at_end(); ++it)
    states.emplace_back((*it)->as_property()->raw_name(), (*it)->is_enabled());
  EXPECT_EQ(states, (std::vector<std::pair<std::u16string, bool>>{
                        {u"color", true}, {u"background", false}, {u"margin", false}}));
  EXPECT_EQ(su(find_property(*q, u"background")->value()), u"url(x.png)");
  // Writing what was read back must give the same text, so neither the marker nor the escape may
  // be added a second time.
  EXPECT_EQ(su(again->content_as_string(true)), kept);
  EXPECT_EQ(su(again->content_as_string(false)), su(sheet->content_as_string(false)));

  // A rule rebuilt from its kept text has the same states.
  auto rule = css::CssRule::create_and_build(p->content_as_string(true));
  std::vector<bool> enabled;
  for (auto it = rule->get_iterator(); !it.at_end(); ++it) enabled.push_back((*it)->is_enabled());
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(su(rule->content_as_string(true)), su(p->content_as_string(true)));
}

TEST(CssEditTest, ARuleWithEveryDeclarationOffReadsBackOff) {
  auto sheet = parse(u"a { /*qv:off color: red; */ }");
  css::CssRule* a = find_rule(*sheet, u"a");
  // Nothing was switched off on the rule itself: its state follows from its declarations, all of
  // which are off.
  EXPECT_FALSE(a->is_enabled());
  EXPECT_EQ(su(sheet->content_as_string(false)), u"a { }");
}

TEST(CssEditTest, LeadingAtRulesStayFirstWhateverTheChildOrder) {
  std::u16string text = u"@charset \"UTF-8\";\n@import \"a.css\";\nb { top: 0 }\n";
  auto sheet = parse(text);
  auto rule = css::CssRule::create_and_build(u"h1 { color: red; }");
  // The rule becomes the first child, yet @charset and @import have to be written before it, since
  // CSS ignores them after other rules.
  sheet->push_front(rule, true);
  std::u16string written = su(sheet->content_as_string(true));
  // rfind with position 0 can match only at the start, so this means "begins with".
  EXPECT_EQ(written.rfind(u"@charset \"UTF-8\";\n@import \"a.css\";", 0), 0u) << narrow(written);
  EXPECT_NE(written.find(u"h1 { color: red; }"), std::u16string::npos);
  // A misplaced @import (after a rule) is not moved forward.
  auto late = parse(u"b{}\n@import \"late.css\";");
  late->push_front(css::CssRule::create(u"i"), true);
  EXPECT_EQ(su(late->content_as_string(true)), u"i { }\nb{}\n@import \"late.css\";");
}

// The kinds and texts of a container's children, one per line, nested
// children indented: "rule & .title", "property color", "group @media ...".
std::string outline(const css::detail::CssEntityContainer& container, const std::string& indent = "") {
  std::string out;
  for (const css::CssEntityPtr& child : container.children()) {
    if (const css::CssProperty* property = child->as_property()) {
      out +=
          indent + "property " + narrow(property->raw_name()) + (property->is_enabled() ? "" : " off") + "\n";
    } else if (const css::CssRule* rule = child->as_rule()) {
      out +=
          indent + (rule->is_bare() ? std::string("bare") : "rule " + narrow(rule->selector().raw())) + "\n";
    } else if (auto* group = dynamic_cast<const css::CssGroupingRule*>(child.get())) {
      out += indent + "group " + narrow(group->display_prelude()) + "\n";
    } else {
      // Children of other kinds are left out along with anything inside them, as this also skips
      // the recursion below.
      continue;
    }
    if (child->as_container()) out += outline(*child->as_container(), indent + "  ");
  }
  return out;
}

// A nested rule is a rule inside its rule, a nested block a block inside it,
// and declarations straight inside a nested block are a bare rule's; the
// text of each stays its own.
TEST(CssNestingModelTest, NestedRulesAndBlocksAreChildrenOfTheirRule) {
  std::u16string text = read_fixture("nesting.css");
  auto sheet = parse(text);
  css::CssRule* card = find_rule(*sheet, u".card");
  ASSERT_TRUE(card);
  EXPECT_EQ(outline(*card),
            "property padding\n"
            "property border\n"
            "rule & .title\n"
            "  property color\n"
            "  property font-weight\n"
            "rule &:first-child\n"
            "  property margin-top\n"
            "rule .inner\n"
            "  property padding\n"
            "  rule > p\n"
            "    property margin\n"
            "rule a:hover\n"
            "  property text-decoration\n"
            "group @media (max-width: 600px)\n"
            "  bare\n"
            "    property padding\n"
            "  rule & .title\n"
            "    property font-size\n"
            "group @supports (display: grid)\n"
            "  bare\n"
            "    property display\n"
            "rule & + &\n"
            "  property margin-top\n");
  // The rule with the invalid nested selector keeps it and its declaration.
  EXPECT_EQ(outline(*find_rule(*sheet, u".broken")),
            "rule 12px\n"
            "  property color\n"
            "property color\n");
  // A switched-off declaration of a nested rule reads back off and is left
  // out of the engines' text.
  auto off = parse(u".a { & b { /*qv:off color: red; */ top: 0 } }");
  EXPECT_EQ(outline(*off),
            "rule .a\n"
            "  rule & b\n"
            "    property color off\n"
            "    property top\n");
  EXPECT_EQ(su(off->content_as_string(false)), u".a { & b { top: 0 } }");
}

TEST(CssNestingModelTest, EditsInsideNestedRulesChangeOnlyTheirText) {
  std::u16string text = read_fixture("nesting.css");
  auto sheet = parse(text);
  css::CssRule* card = find_rule(*sheet, u".card");
  ASSERT_TRUE(card);
  css::CssRule* title = nullptr;
  // find_rule does not enter rules, so the direct children are searched. That also avoids the
  // other "& .title", which sits inside the @media block of the same card.
  for (const css::CssEntityPtr& child : card->children())
    if (child->as_rule() && child->as_rule()->selector().raw() == u"& .title") title = child->as_rule();
  ASSERT_TRUE(title);
  // Changing a value must leave this number as it is, while changing a selector must alter it;
  // both are checked below.
  const std::uint32_t structure = sheet->structure_version();
  find_property(*title, u"color")->set_value(mw(u"#333"));
  std::u16string expected = text;
  // 11 is the length of "color: #222". Both texts are equally long, and the first match has to be
  // the one in "& .title".
  expected.replace(expected.find(u"color: #222"), 11, u"color: #333");
  EXPECT_EQ(su(sheet->content_as_string(true)), expected);
  EXPECT_EQ(sheet->structure_version(), structure);
  title->set_selector_text(mw(u"& h2"));
  EXPECT_NE(sheet->structure_version(), structure);
  // The rule's own text, as the CSS tab copies it, holds its nested rules;
  // reading it back gives them again.
  std::u16string copied = su(card->content_as_string(true));
  auto again = css::CssRule::create_and_build(mw(copied));
  EXPECT_EQ(su(again->content_as_string(true)), copied);
  EXPECT_EQ(outline(*again), outline(*card));
  // Erasing a nested rule takes its text out with it.
  css::erase_from_parent(title);
  // Looks for the new selector, since the rule was renamed before it was erased.
  EXPECT_EQ(su(card->content_as_string(true)).find(u"& h2"), std::u16string::npos);
}

// The CSS tab lists every rule once, nested ones right after their parent,
// in the order of the text.
TEST(CssNestingModelTest, ListedRulesAreFlatInTheOrderOfTheText) {
  auto sheet = parse(read_fixture("nesting.css"));
  std::vector<std::string> selectors;
  for (css::CssRule* rule : css::listed_rules(*sheet))
    selectors.push_back(rule->is_bare() ? "(bare)" : narrow(rule->selector().raw()));
  // Bare rules are listed too, each right after the rule whose nested block holds it. The second
  // "& .title" is the one inside @media.
  EXPECT_EQ(selectors, (std::vector<std::string>{
                           ":root",    ".card",    "& .title", "&:first-child", ".inner",  "> p", "a:hover",
                           "(bare)",   "& .title", "(bare)",   "& + &",         "nav",     "ul",  "li",
                           "&.active", "img",      ":scope",   ".card",         ".broken", "12px"}));
  auto keyframes =
      parse(u"@import 'x.css'; @keyframes k { from { top: 0 } to { top: 1px } } @unknown { a {} }");
  selectors.clear();
  for (css::CssRule* rule : css::listed_rules(*keyframes))
    selectors.push_back(narrow(rule->selector().raw()));
  // The steps inside @keyframes count as rules, but @import adds nothing and the rule inside the
  // unknown block is not listed.
  EXPECT_EQ(selectors, (std::vector<std::string>{"from", "to"}));
}

TEST(CssEditTest, StyleBlockLinesCountFromTheirLineInThePage) {
  auto sheet = parse(u"\n  p { color: red }\n  a {\n    top: 0 }", 11);
  css::CssRule* p = find_rule(*sheet, u"p");
  css::CssRule* a = find_rule(*sheet, u"a");
  EXPECT_EQ(p->line(), 12);
  EXPECT_EQ(a->line(), 13);
  EXPECT_EQ(find_property(*a, u"top")->line(), 14);
}

}  // namespace
