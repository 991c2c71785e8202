// The entity model: type codes and masks, parents, containers and
// iterators, creation, inline styles, sheet rebuilds and sheet addresses.

#include <gtest/gtest.h>
#include <boost/function.hpp>

#include <functional>

#include "halcyne/css/css_at_rule.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_rule.h"
#include "tests/halcyne/css/css_test_support.h"

namespace {

using namespace qv_css_test;

// Parses small sheets into trees of entities and checks what a tree hands out: type codes, masked
// iterators, parents, enclosing blocks and the text written back. Children are held by shared
// pointers, while the plain pointers taken from a sheet only borrow, so the sheet has to outlive
// their use. Edits go through insert, push_back, erase_from_parent and the setters, and
// content_as_string then shows the result in one comparison. The two helpers differ in depth:
// child_types reads direct children under a mask, flat_rules goes down into blocks as well.
std::vector<std::uint32_t> child_types(css::detail::CssEntityContainer& container, std::uint32_t mask) {
  std::vector<std::uint32_t> types;
  for (auto it = container.get_iterator(mask); !it.at_end(); ++it) types.push_back((*it)->type());
  return types;
}

// The walk of the CSS tool: rules of nested blocks join one flat list.
void flat_rules(css::detail::CssEntityContainer& container, std::vector<std::u16string>& out) {
  // The low bits of the mask pick the kinds: 0x73 is 0x40 + 0x20 + 0x10 + 0x02 + 0x01. Codes
  // ending in 0x08 or 0x80 are passed over even though they share the bit 0x40000000 with the
  // mask.
  for (auto it = container.get_iterator(0x60000073); !it.at_end(); ++it) {
    css::CssEntity& child = **it;
    // A style rule ends the descent. Its raw selector is listed but its own children are not
    // walked, so rules nested in it do not reach the list.
    if (child.type() == 0x40000001)
      out.push_back(child.as_rule()->selector().raw());
    else if (child.type() != 0x40000010 && child.as_container())
      flat_rules(*child.as_container(), out);
  }
}

// The codes are spelled as numbers, so a renumbered constant fails here instead of passing
// unnoticed.
TEST(CssModelTest, TypeCodesAndTheTreeMaskSelectWhatTheCssTreeShows) {
  auto sheet = parse(read_fixture("hacks.css"));
  EXPECT_EQ(sheet->type(), 0x60000040u);
  EXPECT_EQ(child_types(*sheet, css::CssEntityType::all),
            (std::vector<std::uint32_t>{0x40000010, 0x40000010, 0x40000010, 0x40000010, 0x40000001,
                                        0x60000002, 0x40000001, 0x60000020, 0x60000002, 0x40000008,
                                        0x40000001, 0x40000001, 0x40000001}));
  // The unknown at-rule is not selected by the tree's mask.
  EXPECT_EQ(child_types(*sheet, 0x60000073).size(), 12u);
  std::vector<std::u16string> rules;
  flat_rules(*sheet, rules);
  // Five of these eleven are direct children of the sheet. The other six come out of its three
  // blocks, at the place where each block stands, so the list keeps source order. @font-face and
  // @page count as rules, with their at-keyword as part of the selector.
  EXPECT_EQ(rules, (std::vector<std::u16string>{u".clearfix", u".a, .b > .c", u".grid", u"@font-face",
                                                u"from", u"50%", u"to", u".ff", u"@page :first",
                                                u"html>/**/body .x", u".unterminated"}));
  // Properties are selected only by a mask with their bit.
  css::CssRule* clearfix = sheet->get_iterator(0x40000001)->get()->as_rule();
  EXPECT_TRUE(child_types(*clearfix, 0x60000073).empty());
  // The rule that looked empty under the tree's mask shows six declarations once the mask carries
  // 0x80.
  EXPECT_EQ(child_types(*clearfix, 0x40000080).size(), 6u);
}

TEST(CssModelTest, ParentsAndKindTestsClimbToTheRightEntity) {
  auto sheet = parse(u"@media print { @supports (x: y) { a { color: red } } }");
  css::CssEntity* media = sheet->children().front().get();
  css::CssEntity* supports = media->as_container()->children().front().get();
  css::CssRule* rule = supports->as_container()->children().front()->as_rule();
  ASSERT_TRUE(rule);
  css::CssEntity* property = rule->children().front().get();
  EXPECT_EQ(property->type(), 0x40000080u);
  EXPECT_EQ(property->parent(), rule);
  EXPECT_EQ(property->parent(0x40000001), rule);
  // With a mask, parent() climbs until a kind fits: from the declaration past the rule, @supports
  // and @media up to the sheet.
  EXPECT_EQ(property->parent(0x60000040), sheet.get());
  EXPECT_EQ(rule->parent(), supports);
  EXPECT_EQ(sheet->parent(), nullptr);
  // A kind test looks at the entity itself and does not climb: as_rule() on a declaration gives
  // null, not the rule around it.
  EXPECT_EQ(property->as_rule(), nullptr);
  EXPECT_EQ(rule->as_style_sheet(), nullptr);
  EXPECT_EQ(property->parent(0x60000040)->as_style_sheet(), sheet.get());
  // The cast is unchecked. It holds because the sheet's first child is written as @media above.
  // name() leaves out the @.
  EXPECT_EQ(static_cast<css::CssGroupingRule*>(media)->name(), u"media");
}

// The blocks around a rule, as the rule trees show them beside its
// selector: each block's prelude without comments and with its white space
// folded, outermost first; nothing for a rule of the sheet itself.
TEST(CssModelTest, EnclosingBlocksReadAsTheirPreludesOutermostFirst) {
  struct Case {
    const char16_t* sheet;
    const char16_t* blocks;  // of the first rule found, depth first
  };
  const Case cases[] = {
      {u".wrap { top: 0 }", u""},
      {u"@media (max-width:600px) { .wrap { top: 0 } }", u"@media (max-width:600px)"},
      {u"@media\n  screen   and\t(min-width: 1px)/* wide */{ p {} }", u"@media screen and (min-width: 1px)"},
      {u"@supports /* grid */ (display: grid) { p {} }", u"@supports (display: grid)"},
      {u"@media print { @supports (x: y) { a { color: red } } }", u"@media print @supports (x: y)"},
      {u"@layer base { @media print { a {} } }", u"@layer base @media print"},
      {u"@keyframes spin { from { top: 0 } }", u"@keyframes spin"},
      {u"@supports (content: \"a  /* b */\") { p {} }", u"@supports (content: \"a  /* b */\")"},
      {u"@MEDIA Print{p{}}", u"@MEDIA Print"},
  };
  for (const Case& c : cases) {
    auto sheet = parse(c.sheet);
    // The lambda calls itself through the variable it captures by reference, which needs a named
    // std::function type rather than auto. An entity is tested before its children, so in "@layer
    // base { @media print { a {} } }" the search passes two blocks and stops at a.
    std::function<css::CssEntity*(css::CssEntity&)> first_rule = [&](css::CssEntity& at) -> css::CssEntity* {
      if (at.type() == css::CssEntityType::rule) return &at;
      if (auto* list = at.as_container())
        for (const auto& child : list->children())
          if (css::CssEntity* found = first_rule(*child)) return found;
      return nullptr;
    };
    css::CssEntity* rule = first_rule(*sheet);
    ASSERT_NE(rule, nullptr) << qv_test::narrow(c.sheet);
    EXPECT_EQ(qv_test::narrow(css::enclosing_block_preludes(*rule)), qv_test::narrow(c.blocks))
        << qv_test::narrow(c.sheet);
    // A declaration of the rule stands in the same blocks.
    if (!rule->as_container()->children().empty())
      EXPECT_EQ(css::enclosing_block_preludes(*rule->as_container()->children().front()),
                css::enclosing_block_preludes(*rule));
  }
  // A rule taken out of its block stands in none.
  auto sheet = parse(u"@media print { a {} }");
  css::CssEntity* media = sheet->children().front().get();
  // This shared pointer keeps the rule alive after it leaves its block. A plain pointer could
  // dangle by the time the check below reads it.
  css::CssEntityPtr rule = media->as_container()->children().front();
  css::erase_from_parent(rule.get());
  EXPECT_EQ(css::enclosing_block_preludes(*rule), u"");
  EXPECT_EQ(css::enclosing_block_preludes(*sheet), u"");
}

// A nested rule names the rules its "&" stands for among its blocks, so
// that a flat list of rules still tells where each applies.
TEST(CssModelTest, NestedRulesNameTheirParentRulesAmongTheirBlocks) {
  auto sheet = parse(
      u".card,\n  .panel { color: red; @media print { & .t { top: 0 } padding: 0 } .x { .y { left: 0 } } }");
  css::CssRule* card = sheet->children().front()->as_rule();
  ASSERT_TRUE(card);
  std::vector<std::string> found;
  std::function<void(css::CssEntity&)> walk = [&](css::CssEntity& at) {
    // Blocks such as @media are walked through but get no entry of their own; they show only in
    // the texts of what they hold.
    if (at.type() == css::CssEntityType::rule || at.type() == css::CssEntityType::property)
      found.push_back(qv_test::narrow(css::enclosing_block_preludes(at)));
    if (auto* list = at.as_container())
      for (const auto& child : list->children()) walk(*child);
  };
  walk(*card);
  // The @media holds one written rule and two declarations, yet gives four entries, because the
  // bare padding gets a rule of its own to hold it. An entity's text names only what lies around
  // its rule: the color of .card gets an empty one, and left in .y gets ".card, .panel .x" without
  // .y. The line break in the parent's selector is folded to one space.
  EXPECT_EQ(found, (std::vector<std::string>{
                       "",                            // .card, .panel
                       "",                            // its color
                       ".card, .panel @media print",  // the bare rule
                       ".card, .panel @media print",  // padding
                       ".card, .panel @media print",  // & .t
                       ".card, .panel @media print",  // top
                       ".card, .panel",               // .x
                       ".card, .panel .x",            // .y
                       ".card, .panel .x",            // left
                   }));
}

TEST(CssModelTest, IteratorsInsertAndEraseKeepPositions) {
  auto sheet = parse(u"a{}\nb{}\nc{}");
  css::CssEntity* b = (*std::next(sheet->children().begin())).get();
  // Insert after b: its iterator advanced by one.
  auto after_b = css::iterator_of(b, 0xFFFFFFFF);
  ASSERT_FALSE(after_b.at_end());
  EXPECT_EQ(after_b->get(), b);
  // insert() places the new entity before the position, so the iterator must first move from b to
  // c for x to land between them. The mask has all bits set, so the step skips no neighbour.
  ++after_b;
  sheet->insert(after_b, css::CssRule::create(u"x"), true);
  // Insert at the end position.
  auto end = css::iterator_of(sheet->children().back().get(), 0xFFFFFFFF);
  ++end;
  EXPECT_TRUE(end.at_end());
  sheet->insert(end, css::CssRule::create(u"z"), true);
  // The inserted rules get lines of their own, also at the end of the sheet, while the parsed
  // rules keep their text to the letter.
  EXPECT_EQ(su(sheet->content_as_string(true)), u"a{}\nb{}\nx { }\nc{}\nz { }");

  // The returned pointer now owns b. It has to be kept, since the next checks still use the plain
  // pointer.
  css::CssEntityPtr taken = css::erase_from_parent(b);
  ASSERT_EQ(taken.get(), b);
  EXPECT_EQ(b->parent(), nullptr);
  // Erasing an entity that has no parent gives null, and asking for its position gives an end
  // iterator, so neither needs a test beforehand.
  EXPECT_EQ(css::erase_from_parent(b), nullptr);
  EXPECT_TRUE(css::iterator_of(b, 0xFFFFFFFF).at_end());
  EXPECT_EQ(su(sheet->content_as_string(true)), u"a{}\nx { }\nc{}\nz { }");
  // Moving an entity into another container takes it out of the first.
  auto other = parse(u"q{}");
  // With b gone the children are a, x, c and z, so two steps from the first lead to c.
  css::CssEntity* c = (*std::next(sheet->children().begin(), 2)).get();
  other->push_back(css::erase_from_parent(c), true);
  EXPECT_EQ(c->parent(), other.get());
  EXPECT_EQ(sheet->size(), 3u);
}

// Restoring a rule after a neighbour that lives in a nested block puts it
// into that block, next to the neighbour.
TEST(CssModelTest, InsertAtAPositionOfANestedBlockGoesIntoThatBlock) {
  auto sheet = parse(u"@media print {\n  a{}\n  b{}\n}\nc{}");
  css::CssEntity* media = sheet->children().front().get();
  css::CssEntity* b = media->as_container()->children().back().get();
  css::CssEntity* a = media->as_container()->children().front().get();
  auto after_b = css::iterator_of(b, 0xFFFFFFFF);
  ++after_b;
  // after_b now stands at the end of the @media block, not of the sheet. The position decides the
  // container, so x becomes the block's last child although insert() is called on the sheet.
  sheet->insert(after_b, css::CssRule::create(u"x"), true);
  auto after_a = css::iterator_of(a, 0xFFFFFFFF);
  ++after_a;
  sheet->insert(after_a, css::CssRule::create(u"y"), true);
  // A null neighbour gives a position that belongs to no block, and the rule is then appended to
  // the sheet itself.
  sheet->insert(css::iterator_of(nullptr, 0xFFFFFFFF), css::CssRule::create(u"z"), true);
  // Rules put into the block take on the indentation of their neighbours; z at the top level gets
  // none.
  EXPECT_EQ(su(sheet->content_as_string(true)),
            u"@media print {\n  a{}\n  y { }\n  b{}\n  x { }\n}\nc{}\nz { }");
  EXPECT_EQ(media->as_container()->size(), 4u);
}

TEST(CssModelTest, IteratorWithoutFilterRaisesTheFunctionError) {
  css::CssEntityList list{css::CssRule::create(u"a")};
  try {
    // Nothing is done with the iterator once it is built, so the exception has to come out of the
    // constructor: the filter is already called there to find the first entity, not at the first
    // step.
    css::CssEntityIterator it(list.begin(), list.end(), css::CssEntityIterator::filter_type());
    FAIL() << "no exception";
  } catch (const boost::bad_function_call& e) {
    EXPECT_STREQ(e.what(), "call to empty boost::function");
  }
}

TEST(CssModelTest, CreatedEntitiesReadAndWriteTheirText) {
  auto property = css::CssProperty::create(u" color ", u" red ", false);
  EXPECT_EQ(su(property->name()), u"color");
  EXPECT_EQ(su(property->value()), u"red");
  EXPECT_FALSE(property->line_info_is_valid());
  EXPECT_EQ(su(property->content_as_string(false)), u"color: red;");

  struct Case {
    const char16_t* text;
    const char16_t* name;
    const char16_t* value;
    bool enabled;
  };
  // The marker comment reads as a declaration that is switched off, and the star of *zoom stays
  // part of the name. Text without a colon still gives an enabled object, with an empty name and
  // value.
  const Case cases[] = {
      {u"color: red;", u"color", u"red", true},
      {u"  margin :0 auto !important", u"margin", u"0 auto !important", true},
      {u"/*qv:off top: 1px; */", u"top", u"1px", false},
      {u"*zoom: 1", u"*zoom", u"1", true},
      {u"no declaration", u"", u"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(narrow(c.text));
    auto built = css::CssProperty::create_and_build(mw(c.text), false);
    EXPECT_EQ(su(built->name()), c.name);
    EXPECT_EQ(su(built->value()), c.value);
    EXPECT_EQ(built->is_enabled(), c.enabled);
    EXPECT_FALSE(built->line_info_is_valid());
  }

  auto rule = css::CssRule::create_and_build(u"  h1 , h2 { color: red; /*qv:off top: 0; */ }  ");
  EXPECT_EQ(su(rule->selector_text()), u"h1 , h2");
  // The declaration in the marker comment counts as a child like the enabled one.
  EXPECT_EQ(rule->size(), 2u);
  EXPECT_EQ(su(rule->content_as_string(true)), u"h1 , h2 { color: red; /*qv:off top: 0; */ }");
  // Text without a block becomes the selector as a whole.
  EXPECT_EQ(su(css::CssRule::create_and_build(u"not a rule")->selector_text()), u"not a rule");

  // The path of an entity made empty and filled in afterwards: the setters alone are enough to
  // give well-formed text.
  auto empty = css::CssRule::create(u"");
  empty->push_back(css::CssProperty::create(u"", u"", false), true);
  empty->set_selector_text(u"div");
  empty->children().front()->as_property()->set_name(u"top");
  empty->children().front()->as_property()->set_value(u"0");
  EXPECT_EQ(su(empty->content_as_string(false)), u"div { top: 0; }");
}

TEST(CssModelTest, InlineStylesWriteTheirDeclarationsOnly) {
  auto style = css::CssInlineStyle::create(u"color: red;margin:0", nullptr, 7);
  EXPECT_TRUE(style->is_inline_style());
  // An inline style has the type code of a plain rule, so only is_inline_style() tells them apart.
  EXPECT_EQ(style->type(), 0x40000001u);
  EXPECT_EQ(style->line(), 7);
  EXPECT_EQ(style->children().front()->line(), 7);
  EXPECT_EQ(su(style->content_as_string(false)), u"color: red;margin:0");
  style->push_back(css::CssProperty::create(u"top", u"1px", true), true);
  // margin:0 was last and had no semicolon. One is written now that a declaration follows, or the
  // two would run together.
  EXPECT_EQ(su(style->content_as_string(false)), u"color: red;margin:0; top: 1px;");
  style->children().front()->set_enabled(false);
  EXPECT_EQ(su(style->content_as_string(false)), u"margin:0; top: 1px;");
  style->set_enabled(false);
  EXPECT_EQ(su(style->content_as_string(false)), u"");
  // Switching off the whole style wraps the declarations one by one. The color, already off by
  // itself, is not wrapped twice.
  EXPECT_EQ(su(style->content_as_string(true)),
            u"/*qv:off color: red; *//*qv:off margin:0 */ /*qv:off top: 1px; */");

  auto fresh = css::CssInlineStyle::create(u"", nullptr);
  fresh->push_back(css::CssProperty::create(u"a", u"1", true), true);
  fresh->push_back(css::CssProperty::create(u"b", u"2", true), true);
  fresh->push_front(css::CssProperty::create(u"c", u"3", true), true);
  EXPECT_EQ(su(fresh->content_as_string(false)), u"c: 3; a: 1; b: 2;");
}

TEST(CssModelTest, RebuildFromTextKeepsTheSheetObject) {
  auto sheet = parse(u"a { color: red }", 3);
  css::CssStyleSheet* before = sheet.get();
  sheet->set_title(u"site.css");
  // A weak pointer watches the old rule without keeping it alive; a shared one would make the
  // expired() check below fail.
  std::weak_ptr<css::CssEntity> old_rule = sheet->children().front();
  int calls = 0;
  sheet->set_rebuild_listener([&](css::CssStyleSheet& rebuilt) {
    ++calls;
    EXPECT_EQ(&rebuilt, before);
  });
  sheet->rebuild_from_text(u"b { top: 0 }\n/* end */");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sheet.get(), before);
  // The sheet object survives a rebuild but its children do not, so plain pointers to them must be
  // fetched again afterwards.
  EXPECT_TRUE(old_rule.expired());
  EXPECT_EQ(su(sheet->title()), u"site.css");
  EXPECT_EQ(sheet->address().stylesheet_uri(), u"http://example.test/css/site.css");
  EXPECT_EQ(su(sheet->content_as_string(true)), u"b { top: 0 }\n/* end */");
  // The new rule is on the first line of the new text and reports 3: the start line given to
  // parse() still counts.
  EXPECT_EQ(sheet->children().front()->line(), 3);
  EXPECT_EQ(sheet->children().front()->parent(), before);
}

TEST(CssModelTest, CharsetComesFromTheLeadingCharsetRule) {
  EXPECT_EQ(su(parse(u"@charset \"ISO-8859-1\";\na{}")->charset()), u"ISO-8859-1");
  EXPECT_EQ(su(parse(u"a{}")->charset()), u"UTF-8");
  // One space before @charset is enough for the rule to be ignored, leaving the default.
  EXPECT_EQ(su(parse(u" @charset \"ISO-8859-1\";")->charset()), u"UTF-8");
}

TEST(CssModelTest, StyleSheetAddressesOrderAndCompare) {
  using A = css::CssStyleSheetAddress;
  A none;
  EXPECT_FALSE(none.is_inline_page_style());
  EXPECT_EQ(none.inline_page_style_index(), -1);
  EXPECT_TRUE(none.stylesheet_uri().empty());
  A linked_a(u"http://x/a.css"), linked_b(u"http://x/b.css");
  A block0 = A::inline_page_style(u"http://x/", 0), block1 = A::inline_page_style(u"http://x/", 1);
  EXPECT_TRUE(block1.is_inline_page_style());
  EXPECT_EQ(block1.inline_page_style_index(), 1);
  struct Case {
    A left, right;
    bool less;
  };
  const Case cases[] = {{linked_a, linked_b, true}, {linked_b, linked_a, false}, {linked_a, linked_a, false},
                        {linked_b, block0, true},   {block0, linked_a, false},   {block0, block1, true},
                        {block1, block0, false},    {block0, block0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.left < c.right, c.less);
    // Equality must agree with the order: two addresses are equal exactly when neither is less, as
    // ordered containers expect.
    EXPECT_EQ(c.left == c.right, !(c.left < c.right) && !(c.right < c.left));
  }
}

}  // namespace
