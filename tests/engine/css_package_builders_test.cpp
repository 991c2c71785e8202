// CSS packages built from the document engine's CSS object model: sheets
// read by the document engine's parser, inline styles of elements of a real
// HTML tree.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/css_package.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"
#include "halcyne/html/html_utils.h"
#include "halcyne/html/tree_set.h"
#include "halcyne/html/tree_set_builder.h"
#include "tests/halcyne/css/uri_absolute_reference.h"
#include "tests/support/text.h"
#include "tools/utf_conversion.h"

namespace {

using css::css_package;
using css::CssStyleSheetAddress;

using qv_test::narrow;

// Walks i steps from the first child, with no bounds check: the parent must be a container with
// more than i children. The result is a plain pointer taken from the parent's own smart pointer,
// so it is good only while the tree keeps that child.
css::CssEntity* child(css::CssEntity* parent, std::size_t i) {
  auto it = parent->as_container()->children().begin();
  std::advance(it, static_cast<long>(i));
  return it->get();
}

// Line breaks fall inside a rule, between rules and at the very end, so one text shows both how
// inner breaks are packed and that the last one is dropped.
const char16_t kSheetText[] = u"a { color: red;\n  top: 0 }\n@media print {\n  p { margin: 0 }\n}\n";

TEST(CssPackageBuildersTest, EveryEntityOfASheetPacksTheWholeSheet) {
  const CssStyleSheetAddress address(u"http://site.test/css/a.css");
  auto sheet = css::CssStyleSheet::create(address, kSheetText);
  css::CssEntity* rule = child(sheet.get(), 0);
  css::CssEntity* media = child(sheet.get(), 1);
  ASSERT_EQ(rule->type(), css::CssEntityType::rule);
  ASSERT_EQ(media->type(), css::CssEntityType::grouping_rule);
  struct row {
    const char* name;
    css::CssEntity* entity;
  };
  // One entity from each depth: the sheet, its direct children, a declaration one level down
  // (index 1 is "top") and one two levels down, through the rule inside @media.
  const row rows[] = {{"sheet", sheet.get()},
                      {"rule", rule},
                      {"property", child(rule, 1)},
                      {"grouping rule", media},
                      {"property in a grouping rule", child(child(media, 0), 0)}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const css_package package = css::prepare_update_css(r.entity);
    ASSERT_EQ(package.size(), 1u);
    // A sheet's entry is keyed by the sheet's address alone; the node is set just for inline
    // styles.
    EXPECT_EQ(package[0].first.node, nullptr);
    EXPECT_EQ(package[0].first.sheet.stylesheet_uri(), u"http://site.test/css/a.css");
    // Each line break turns into one space and the indentation stays: "red;\n  top" has a break
    // and two spaces, hence three spaces here. The final break leaves nothing behind.
    EXPECT_EQ(narrow(package[0].second), "a { color: red;   top: 0 } @media print {   p { margin: 0 } }");
  }
}

TEST(CssPackageBuildersTest, SwitchedOffDeclarationsAreLeftOut) {
  auto sheet = css::CssStyleSheet::create(CssStyleSheetAddress(u"http://site.test/a.css"),
                                          u"a { color: red; top: 0 }");
  css::CssEntity* top = child(child(sheet.get(), 0), 1);
  // The entity switched off is also the one handed to the builder, so a disabled declaration must
  // still lead to its sheet while its own text is missing from the result.
  top->set_enabled(false);
  const css_package package = css::prepare_update_css(top);
  ASSERT_EQ(package.size(), 1u);
  EXPECT_EQ(package[0].second.find(u"top"), tools::module_wstring::npos) << narrow(package[0].second);
  EXPECT_NE(package[0].second.find(u"color: red"), tools::module_wstring::npos);
}

TEST(CssPackageBuildersTest, RelativeAddressesBecomeAbsoluteAgainstTheSheetOrItsPage) {
  struct row {
    CssStyleSheetAddress sheet;
    std::string want;
  };
  // The same text is resolved against two bases. "img/x.png" follows the folder of the base, /css/
  // for the sheet and /dir/ for the page, while "/base.css" starts at the site's root and comes
  // out the same in both rows.
  const row rows[] = {
      {CssStyleSheetAddress(u"http://site.test/css/a.css"),
       "@import \"http://site.test/base.css\"; b { background: url(http://site.test/css/img/x.png) }"},
      {CssStyleSheetAddress::inline_page_style(u"http://site.test/dir/page.html", 0),
       "@import \"http://site.test/base.css\"; b { background: url(http://site.test/dir/img/x.png) }"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(narrow(r.sheet.stylesheet_uri()));
    auto sheet =
        css::CssStyleSheet::create(r.sheet, u"@import \"/base.css\";\nb { background: url(img/x.png) }");
    // From the @import, a leaf of the sheet.
    const css_package package = css::prepare_update_css(child(sheet.get(), 0));
    ASSERT_EQ(package.size(), 1u);
    // The kind of address must survive in the key, since an inline page style is told apart from a
    // sheet by more than its text.
    EXPECT_EQ(package[0].first.sheet.is_inline_page_style(), r.sheet.is_inline_page_style());
    EXPECT_EQ(narrow(package[0].second), r.want);
  }
}

// What a sheet's entry held when it was made from copies: the sheet's text,
// its addresses made absolute by the token list, its line breaks and ends
// escaped.
std::u16string ReferenceEntry(const CssStyleSheetAddress& address, const std::u16string& text) {
  const tools::module_wstring& uri = address.stylesheet_uri();
  // An empty address offers no base to resolve against, so the text goes on unchanged.
  const std::u16string absolute =
      uri.empty() ? text : qv_css_test::reference_absolute(text, std::u16string(uri.data(), uri.size()));
  // Escaping comes last so that the addresses are looked up in text that still has its real line
  // breaks. In CSS a break ends an unclosed string, which decides whether a later url() counts as
  // an address.
  return qv_css_test::reference_escape(absolute);
}

TEST(CssPackageBuildersTest, ASheetsEntryIsByteForByteTheOneMadeFromCopies) {
  // Edge cases for finding addresses and breaks: blank texts, several kinds of line break, url(
  // inside comments and strings, and unclosed constructs. Escapes matter too: "u\72l(" spells
  // url(, as hex 72 is "r", but in "\31 url(" the escape gives "1" and swallows the space, so the
  // name is "1url" and no address follows.
  const std::u16string texts[] = {
      u"",
      u"  \r\n\t",
      u"\r\n\u2028 a { color: red }\r\n\r\n",
      u"a { b: url(c.png) }\rd { e: url('f g.png') }\fh{i:url(\"j\\\"k.png\")}\x0b\u0085",
      u"@import \"print.css\" print;\n@import url(x.css);\r\n@font-face { src: url(f.woff) format('woff') }",
      u"/* url(comment.png) */\na:after { content: \"url(string.png)\\\n\" }\nb { c: URL(D.png) }",
      u"@media screen { @supports (a: b) { p { background: image-set(\"a.png\" 1x, 'b.png' 2x) } } }",
      u"a { b: u\\72l(c.png); d: \\31 url(e.png) } \u00a0",
      u"a { b: url(http://o.test/x.png); c: url(#f); d: url(data:x,y) }",
      u"a { b: url(broken",
      u"a { content: \"unclosed\n} b { c: url(d.png) }",
  };
  // The default address takes the branch of ReferenceEntry that resolves nothing. With 11 texts
  // and 3 addresses the loops below make 33 combinations.
  const CssStyleSheetAddress addresses[] = {
      CssStyleSheetAddress(u"http://site.test/css/a.css"),
      CssStyleSheetAddress::inline_page_style(u"http://site.test/dir/page.html", 0),
      CssStyleSheetAddress(),
  };
  for (const CssStyleSheetAddress& address : addresses) {
    for (const std::u16string& text : texts) {
      SCOPED_TRACE(narrow(address.stylesheet_uri()) + " | " + narrow(text));
      // From the text as given.
      const css_package given =
          css::prepare_update_css(address, tools::module_wstring(text.data(), text.data() + text.size()));
      // Holds for the empty text as well: a sheet with no content still gives one entry.
      ASSERT_EQ(given.size(), 1u);
      EXPECT_EQ(narrow(given[0].second), narrow(ReferenceEntry(address, text)));
      // From a sheet built from it, one property switched off when there is
      // one, through its entities: the sheet's text as the engines get it.
      auto sheet =
          css::CssStyleSheet::create(address, tools::module_wstring(text.data(), text.data() + text.size()));
      // Stays the sheet itself when the first child is not a rule with declarations, as with the
      // empty text or one that opens with @import.
      css::CssEntity* entity = sheet.get();
      if (!sheet->children().empty() && sheet->children().front()->type() == css::CssEntityType::rule) {
        css::CssEntity* rule = sheet->children().front().get();
        if (!rule->as_container()->children().empty()) {
          entity = rule->as_container()->children().front().get();
          entity->set_enabled(false);
        }
      }
      // Read after the switch above, because that changes what the sheet writes. The expected
      // entry is therefore made from this text and not from the source text.
      const tools::module_wstring written = sheet->content_as_string(false);
      const css_package built = css::prepare_update_css(entity);
      ASSERT_EQ(built.size(), 1u);
      EXPECT_EQ(narrow(built[0].second),
                narrow(ReferenceEntry(address, std::u16string(written.data(), written.size()))));
      // escape_css_text alone.
      EXPECT_EQ(narrow(css::escape_css_text(written)),
                narrow(qv_css_test::reference_escape(std::u16string(written.data(), written.size()))));
    }
  }
}

// Gives each test a parsed page with two paragraphs and a style object tied to the first one.
class InlineStyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_ = html::detail::build_tree_set("<!DOCTYPE html><p style=\"color: red; top: 0\">a</p><p>b</p>", {},
                                        html::detail::TreeSetOptions());
    // A fatal failure in SetUp keeps the test body from running, so the tests can use these
    // pointers unchecked.
    ASSERT_TRUE(set_);
    const html::HtmlNode* root = set_->tree_for(html::UniversalConditionTarget)->root();
    // The numbers in a path count siblings from 0. The body is 1 because the HTML parser puts a
    // head before it even though the markup has none.
    first_ = html::utils::get_node_from_path(root, u"/html:0/body:1/p:0", false);
    second_ = html::utils::get_node_from_path(root, u"/html:0/body:1/p:1", false);
    ASSERT_TRUE(first_ && second_);
    // Unlike the style attribute in the markup, this text has a line break, so a packed entry
    // shows whether it came from this object or from the attribute.
    style_ = css::CssInlineStyle::create(u"color: red;\n top: 0", first_);
  }

  // Owns the tree that first_ and second_ point into, so it must outlive their use. Members are
  // destroyed in reverse order, so style_ goes before the tree.
  std::shared_ptr<html::detail::TreeSet> set_;
  const html::HtmlNode* first_ = nullptr;
  const html::HtmlNode* second_ = nullptr;
  std::shared_ptr<css::CssInlineStyle> style_;
};

TEST_F(InlineStyleTest, InlineStyleOrItsPropertyPacksTheElementsEntry) {
  // The cast gives both list elements one type, which the braced list needs for its type to be
  // deduced.
  for (css::CssEntity* entity : {static_cast<css::CssEntity*>(style_.get()), child(style_.get(), 0)}) {
    const css_package package = css::prepare_update_css(entity);
    ASSERT_EQ(package.size(), 1u);
    EXPECT_EQ(package[0].first.node, first_);
    // The break becomes a space next to the one already there, hence two spaces before "top".
    EXPECT_EQ(narrow(package[0].second), "color: red;  top: 0");
    EXPECT_TRUE(package.tree() == first_->meta_tree());
    EXPECT_TRUE(package == css::prepare_update_inline_style(style_.get()));
  }
  // Two elements give two entries; the same element again replaces its text.
  css_package both = css::prepare_update_inline_style(style_.get());
  auto other = css::CssInlineStyle::create(u"left: 1px", second_);
  both += css::prepare_update_inline_style(other.get());
  // Changes the style after its first entry was merged, so the merge below brings a different text
  // for the same element.
  child(style_.get(), 1)->set_enabled(false);
  both += css::prepare_update_inline_style(style_.get());
  // Three merges leave two entries: the repeated element keeps its first place and takes the newer
  // text, here without "top" and without the space before it.
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].first.node, first_);
  EXPECT_EQ(narrow(both[0].second), "color: red;");
  EXPECT_EQ(both[1].first.node, second_);
}

TEST_F(InlineStyleTest, RemovingAnInlineStyleGivesAnEmptyEntryAndKeepsItsState) {
  // Runs from both states, so a removal that left the style always on or always off would fail one
  // of the rounds.
  for (bool on : {true, false}) {
    style_->set_enabled(on);
    const css_package package = css::prepare_remove_inline_style(style_.get());
    ASSERT_EQ(package.size(), 1u);
    EXPECT_EQ(package[0].first.node, first_);
    // The entry has to be there with an empty text: it still names the element whose style is to
    // be cleared, which an empty package could not do.
    EXPECT_TRUE(package[0].second.empty()) << narrow(package[0].second);
    EXPECT_EQ(style_->is_enabled(), on);
  }
}

TEST_F(InlineStyleTest, EntitiesThatNoSheetOrElementHoldsGiveNothing) {
  // Built on its own, with no sheet above it, so neither the rule nor its declaration leads to an
  // address to key an entry by.
  auto lone_rule = css::CssRule::create_and_build(u"a { color: red }");
  auto lone_style = css::CssInlineStyle::create(u"color: red", nullptr);
  // Null is accepted and gives a package with no entries, unlike a removal, which gives one entry
  // with no text.
  EXPECT_TRUE(css::prepare_update_css(static_cast<css::CssEntity*>(nullptr)).empty());
  EXPECT_TRUE(css::prepare_update_css(lone_rule.get()).empty());
  EXPECT_TRUE(css::prepare_update_css(child(lone_rule.get(), 0)).empty());
  EXPECT_TRUE(css::prepare_update_css(lone_style.get()).empty());
  // An ordinary rule is no inline style.
  EXPECT_TRUE(css::prepare_update_inline_style(lone_rule.get()).empty());
  EXPECT_TRUE(css::prepare_remove_inline_style(static_cast<css::CssRule*>(nullptr)).empty());
}

}  // namespace
