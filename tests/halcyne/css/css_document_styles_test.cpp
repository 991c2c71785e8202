// The CSS side of a document: its sheets in document order with their
// imports, <style> blocks, "CSS changed", inline styles and the model guard.

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "halcyne/css/css_document_styles.h"
#include "halcyne/css/css_property.h"
#include "halcyne/html/tree_set_builder.h"
#include "tests/halcyne/css/css_test_support.h"

namespace {

using namespace qv_css_test;

// The fetcher is backed by a map, so a test decides which URIs can be read by filling `files` and
// sees what was asked for in `fetched`. The lambda holds a pointer to the fixture and looks the
// map up at call time, so files may be added after construction, as long as that happens before
// the sheet importing them is added.
class CssDocumentStylesTest : public ::testing::Test {
 protected:
  CssDocumentStylesTest() : styles(u"http://site.test/dir/page.html") {
    styles.set_fetcher([this](const tools::module_wstring& uri) {
      fetched.push_back(su(uri));
      auto it = files.find(su(uri));
      // A URI that is not in `files` gets this result as constructed. The tests rely on that
      // showing up as a listed but unreadable sheet.
      css::FetchedStyleSheet result;
      if (it != files.end()) {
        result.readable = true;
        result.text = mw(it->second);
      }
      return result;
    });
  }

  std::vector<std::u16string> titles() {
    std::vector<std::u16string> out;
    for (const auto& sheet : styles.get_style_sheets()) out.push_back(su(sheet->title()));
    return out;
  }

  css::CssDocumentStyles styles;
  std::map<std::u16string, std::u16string> files;
  std::vector<std::u16string> fetched;
};

// The expected list is depth first: each sheet is followed by its imports, and those by their own,
// before the next sheet of the document. All three ways in are covered: a linked sheet with text,
// a style block, and a linked sheet whose fetch gave nothing.
TEST_F(CssDocumentStylesTest, ListsSheetsInDocumentOrderEachFollowedByItsImports) {
  // Both imports resolve against the sheet's own URI, not the page's: "sub/b.css" becomes
  // /css/sub/b.css, while "/c.css" starts again at the root of the host.
  files[u"http://site.test/css/a.css"] = u"@import \"sub/b.css\";\n@import url(/c.css);\na{}";
  files[u"http://site.test/css/sub/b.css"] = u"b{}";
  files[u"http://site.test/c.css"] = u"@import \"css/a.css\";";  // a cycle back to a.css
  // The text is handed over with the call, so a.css itself never passes through the fetcher. That
  // is why the count of its fetches below can be zero, not one.
  styles.add_linked_sheet(u"http://site.test/css/a.css",
                          {true, mw(files[u"http://site.test/css/a.css"]), {}});
  styles.add_style_block(u"\n@import 'css/sub/b.css';\np { color: red }\n", 9);
  styles.add_linked_sheet(u"http://other.test/refused.css", {});

  EXPECT_EQ(titles(),
            (std::vector<std::u16string>{
                u"http://site.test/css/a.css", u"http://site.test/css/sub/b.css", u"http://site.test/c.css",
                u"http://site.test/css/a.css", u"<style> 1 - http://site.test/dir/page.html",
                u"http://site.test/dir/css/sub/b.css", u"http://other.test/refused.css"}));
  css::CssStyleSheetList sheets = styles.get_style_sheets();
  // The import that closes the cycle is listed but not fetched again.
  EXPECT_FALSE(sheets[3]->is_readable());
  EXPECT_EQ(std::count(fetched.begin(), fetched.end(), u"http://site.test/css/a.css"), 0);
  EXPECT_FALSE(sheets[5]->is_readable());  // not in the fetcher's files
  EXPECT_FALSE(sheets[6]->is_readable());
  EXPECT_EQ(sheets[6]->size(), 0u);

  const css::CssStyleSheetAddress& block = sheets[4]->address();
  EXPECT_TRUE(block.is_inline_page_style());
  // The index counts from 0, although the title of the same block says 1.
  EXPECT_EQ(block.inline_page_style_index(), 0);
  EXPECT_EQ(block.stylesheet_uri(), u"http://site.test/dir/page.html");
  EXPECT_EQ(sheets[0]->address().stylesheet_uri(), u"http://site.test/css/a.css");
  // The block's rule carries the page line on which it stands.
  EXPECT_EQ(sheets[4]->children().back()->line(), 11);
  // Only style blocks are counted: the linked sheet added after the first block does not move the
  // index, and a block with empty text still takes one.
  EXPECT_EQ(styles.add_style_block(u"", 30)->address().inline_page_style_index(), 1);
}

// The callback is set after the block is added, so the count starts with the edits. Changing a
// selector and adding a property leave it at 0; replacing the whole text raises it to 1.
TEST_F(CssDocumentStylesTest, CssChangedFollowsRebuildsButNotModelEdits) {
  auto sheet = styles.add_style_block(u"a { color: red }", 0);
  int changes = 0;
  styles.set_css_changed_callback([&] { ++changes; });
  sheet->children().front()->as_rule()->set_selector_text(u"b");
  sheet->children().front()->as_rule()->push_back(css::CssProperty::create(u"top", u"0", false), true);
  EXPECT_EQ(changes, 0);
  {
    auto guard = styles.lock_css_model();
    sheet->rebuild_from_text(u"i { top: 1px }");
  }
  EXPECT_EQ(changes, 1);
  // A rebuild replaces the content but keeps the sheet object, so pointers to the sheet held
  // elsewhere remain those in the list.
  EXPECT_EQ(styles.get_style_sheets().front().get(), sheet.get());
}

TEST_F(CssDocumentStylesTest, InlineStylesComeFromTheAttributeAndCanBeRemoved) {
  // The nodes belong to `trees`, which has to outlive the pointers collected here. The reader
  // below recognises an element by its node's address.
  auto trees = html::detail::build_tree_set("<p></p><p></p><p></p>", {}, html::detail::TreeSetOptions());
  std::vector<const html::HtmlNode*> paragraphs;
  for (const html::HtmlNode& n : trees->trees.front()->nodes)
    if (n.kind() == html::node_kind::element && n.name() == u"p") paragraphs.push_back(&n);
  ASSERT_EQ(paragraphs.size(), 3u);
  auto node = [&](int i) { return paragraphs[i]; };
  int reads = 0;
  styles.set_attribute_reader([&](const html::HtmlNode* element) {
    ++reads;
    css::StyleAttribute attribute;
    if (element == node(0)) {
      attribute.present = true;
      attribute.text = u"color: red; top: 0";
      attribute.line = 41;
    }
    return attribute;
  });
  // With false as the second argument, a style is made only from an attribute that is present;
  // true also creates an empty one where there is none.
  css::CssInlineStyle* style = styles.get_inline_style(node(0), false);
  ASSERT_TRUE(style);
  EXPECT_EQ(style->element(), node(0));
  EXPECT_EQ(style->line(), 41);
  EXPECT_EQ(su(style->content_as_string(false)), u"color: red; top: 0");
  // The second request returns the same object without asking the reader again, so edits made
  // through the first pointer are not lost to a new parse.
  EXPECT_EQ(styles.get_inline_style(node(0), false), style);
  EXPECT_EQ(reads, 1);
  // Inline styles are not style sheets.
  EXPECT_TRUE(styles.get_style_sheets().empty());

  EXPECT_EQ(styles.get_inline_style(node(1), false), nullptr);
  css::CssInlineStyle* created = styles.get_inline_style(node(1), true);
  ASSERT_TRUE(created);
  EXPECT_EQ(su(created->content_as_string(false)), u"");

  EXPECT_TRUE(css::remove_inline_style_from_html(style));
  // The element keeps no style attribute: asking again gives nothing, and
  // creating starts empty instead of reading the attribute again.
  EXPECT_EQ(styles.get_inline_style(node(0), false), nullptr);
  // The reader would still answer "color: red; top: 0" for this element. The empty text shows that
  // the removal is remembered and takes precedence over the page's attribute.
  css::CssInlineStyle* again = styles.get_inline_style(node(0), true);
  ASSERT_TRUE(again);
  EXPECT_EQ(su(again->content_as_string(false)), u"");
  // Null and a rule that is not an inline style are both refused with false.
  EXPECT_FALSE(css::remove_inline_style_from_html(nullptr));
  auto ordinary = css::CssRule::create(u"a");
  EXPECT_FALSE(css::remove_inline_style_from_html(ordinary.get()));
}

// The style attribute as it now is, step by step over one element with the
// attribute and one without: the page's own until the inline style is held
// here, then the style's text as the engines get it, none once removed.
TEST_F(CssDocumentStylesTest, TheHeldStyleAttributeFollowsEveryChangeOfTheInlineStyle) {
  auto trees = html::detail::build_tree_set("<p></p><p></p>", {}, html::detail::TreeSetOptions());
  std::vector<const html::HtmlNode*> paragraphs;
  for (const html::HtmlNode& n : trees->trees.front()->nodes)
    if (n.kind() == html::node_kind::element && n.name() == u"p") paragraphs.push_back(&n);
  ASSERT_EQ(paragraphs.size(), 2u);
  const html::HtmlNode* styled = paragraphs[0];
  const html::HtmlNode* plain = paragraphs[1];
  styles.set_attribute_reader([&](const html::HtmlNode* element) {
    css::StyleAttribute attribute;
    if (element == styled) {
      attribute.present = true;
      // The uneven spacing is deliberate input: the steps expect it back character for character
      // wherever a declaration was not edited.
      attribute.text = u"color:green ;  top : 0";
    }
    return attribute;
  });
  // "-" for the page's own attribute (the answer's arguments left alone),
  // "none" for no attribute, else the text in brackets.
  auto held = [&](const html::HtmlNode* element) -> std::u16string {
    // Both arguments start with values that no answer here would produce together, so a call that
    // returns false but still writes to them is reported as "arguments changed".
    bool present = true;
    tools::module_wstring text = u"as before";
    if (!styles.held_style_attribute(element, present, text))
      return present && text == u"as before" ? u"-" : u"arguments changed";
    return present ? u"[" + su(text) + u"]" : u"none";
  };
  auto first = [&](css::CssRule* rule) { return rule->children().front()->as_property(); };

  // The steps build on each other and cannot be reordered: each change acts on what the previous
  // ones left. `style` and `created` are null until the steps that fetch them run, and the later
  // lambdas dereference them.
  struct Step {
    const char* name;
    std::function<void()> change;
    std::u16string styled, plain;
  };
  css::CssInlineStyle* style = nullptr;
  css::CssInlineStyle* created = nullptr;
  const Step steps[] = {
      {"as the page wrote them", [] {}, u"-", u"-"},
      {"read: written back unchanged", [&] { style = styles.get_inline_style(styled, false); },
       u"[color:green ;  top : 0]", u"-"},
      {"a value edited", [&] { first(style)->set_value(u"purple"); }, u"[color:purple ;  top : 0]", u"-"},
      {"a declaration switched off", [&] { first(style)->set_enabled(false); }, u"[  top : 0]", u"-"},
      {"switched on, another added",
       [&] {
         // The value comes back as purple, so the edit survived being switched off. Appending also
         // closes the last declaration, which the page left without a semicolon: "top : 0" becomes
         // "top : 0;".
         first(style)->set_enabled(true);
         style->push_back(css::CssProperty::create(u"left", u"1px", true), true);
       },
       u"[color:purple ;  top : 0;  left: 1px;]", u"-"},
      {"the whole style switched off", [&] { style->set_enabled(false); }, u"[]", u"-"},
      {"an empty style created where there was none",
       [&] {
         // Switching the whole style off gave "[]", an attribute that is present but empty, not
         // "none". Switching it on restores the complete text.
         style->set_enabled(true);
         created = styles.get_inline_style(plain, true);
       },
       u"[color:purple ;  top : 0;  left: 1px;]", u"[]"},
      {"a declaration in the new style",
       [&] { created->push_back(css::CssProperty::create(u"color", u"teal", true), true); },
       u"[color:purple ;  top : 0;  left: 1px;]", u"[color: teal;]"},
      {"both removed",
       [&] {
         ASSERT_TRUE(css::remove_inline_style_from_html(style));
         ASSERT_TRUE(css::remove_inline_style_from_html(created));
       },
       u"none", u"none"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    // Both elements are compared after every step, so a change to one that leaked into the other
    // would fail at once.
    EXPECT_EQ(held(styled), step.styled);
    EXPECT_EQ(held(plain), step.plain);
  }
  EXPECT_EQ(held(nullptr), u"-");
}

// The loader thread adds a block while this thread holds the guard, and the list must stay empty
// until the guard is released. The holding thread itself can still read the list meanwhile.
TEST_F(CssDocumentStylesTest, TheGuardKeepsOtherThreadsOut) {
  auto guard = styles.lock_css_model();
  std::atomic<bool> added{false};
  std::thread loader([&] {
    styles.add_style_block(u"a{}", 0);
    added = true;
  });
  // While the guard is held the loader cannot publish; it does once released.
  EXPECT_FALSE(added.load());
  EXPECT_TRUE(styles.get_style_sheets().empty());
  // The guard must go before the join: the loader waits for it inside add_style_block, so joining
  // first would leave each thread waiting for the other.
  guard.reset();
  loader.join();
  EXPECT_TRUE(added.load());
  EXPECT_EQ(styles.get_style_sheets().size(), 1u);
}

}  // namespace
