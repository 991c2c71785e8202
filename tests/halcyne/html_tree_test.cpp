// Element trees built from pages: node kinds, names, texts, attributes,
// order, identities.

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

#include <functional>

#include "halcyne/html/html_utils.h"
#include "halcyne/html/tree_set_builder.h"
#include "halcyne_test_support.h"

using halcyne_test::all_nodes;
using halcyne_test::child_summary;
using halcyne_test::find_by_id;
using halcyne_test::find_by_name;
using halcyne_test::read_fixture;
using qv_test::narrow;

namespace {

std::shared_ptr<html::detail::TreeSet> build(const std::string& text,
                                             const std::vector<html::ConditionTarget>& targets = {}) {
  return html::detail::build_tree_set(text, targets, html::detail::TreeSetOptions());
}

// Returns a raw pointer into the set, so callers keep the set in a variable while they use the
// nodes.
const html::HtmlNode* universal_root(const std::shared_ptr<html::detail::TreeSet>& set) {
  return set->tree_for(html::UniversalConditionTarget)->root();
}

}  // namespace

TEST(HtmlTreeTest, EveryNodeKindOfTheUniversalTree) {
  auto set = build(read_fixture("all_kinds.html"));
  const html::HtmlNode* root = universal_root(set);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->kind(), html::node_kind::document);
  EXPECT_EQ(root->parent(), nullptr);
  // Compares the whole list at once, which also fixes the order that the indexes below rely on.
  // The comment has an empty name, hence "3:"; its text is checked apart.
  EXPECT_EQ(child_summary(root),
            (std::vector<std::string>{"9:?xml",
                                      "6:!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                                      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"",
                                      "3:", "1:html"}));
  const html::HtmlNode* instruction = root->children()[0];
  ASSERT_EQ(instruction->attributes().size(), 2u);
  EXPECT_EQ(narrow(instruction->attributes()[0].name), "version");
  EXPECT_EQ(narrow(instruction->attributes()[0].value), "1.0");
  EXPECT_EQ(narrow(instruction->attributes()[1].name), "encoding");
  EXPECT_EQ(narrow(instruction->attributes()[1].value), "UTF-8");
  EXPECT_EQ(narrow(root->children()[2]->text()), " before the root ");

  const html::HtmlNode* head = find_by_name(root, "head");
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(child_summary(head), (std::vector<std::string>{"1:meta", "1:title", "1:style", "3:"}));
  // The downlevel-hidden block is a plain comment for the universal target.
  EXPECT_EQ(narrow(head->children()[3]->text()),
            "[if IE]><link rel=\"stylesheet\" href=\"ie.css\"><![endif]");
  // Style content is multiline_text while title content is plain text, though each is a single
  // child.
  const html::HtmlNode* style = head->children()[2];
  ASSERT_EQ(style->children().size(), 1u);
  EXPECT_EQ(style->children()[0]->kind(), html::node_kind::multiline_text);
  EXPECT_EQ(narrow(style->children()[0]->text()), "\nbody { color: red; }\np { margin: 0; }\n");
  const html::HtmlNode* title = head->children()[1];
  ASSERT_EQ(title->children().size(), 1u);
  EXPECT_EQ(title->children()[0]->kind(), html::node_kind::text);

  const html::HtmlNode* body = find_by_name(root, "body");
  ASSERT_NE(body, nullptr);
  // The conditional markers are siblings of the paragraph they enclose, not its parents. Counting
  // from 0 in this list, 7 is the script, 8 the pre and 9 the svg used below.
  EXPECT_EQ(
      child_summary(body),
      (std::vector<std::string>{"1:p#first", "7:![if !IE]", "1:p#revealed", "7:![endif]", "7:![if gt IE 6]",
                                "1:p#modern", "7:![endif]", "1:script", "1:pre", "1:svg", "3:"}));
  EXPECT_EQ(body->children()[7]->children()[0]->kind(), html::node_kind::multiline_text);
  // White space between tags is left out, but kept inside pre.
  const html::HtmlNode* pre = body->children()[8];
  ASSERT_EQ(pre->children().size(), 1u);
  EXPECT_EQ(narrow(pre->children()[0]->text()), "  keep  ");
  const html::HtmlNode* svg = body->children()[9];
  // SVG names keep their mixed case, in elements and in attributes alike.
  EXPECT_EQ(narrow(svg->children()[0]->name()), "foreignObject");
  EXPECT_EQ(narrow(*svg->attribute(u"viewBox")), "0 0 10 10");
}

TEST(HtmlTreeTest, TextTestHoldsForTextNodesOnly) {
  auto set = build(read_fixture("all_kinds.html"));
  int text_nodes = 0;
  for (const html::HtmlNode* node : all_nodes(universal_root(set))) {
    // Script and style content has the kind multiline_text, so is_text() must be false there.
    EXPECT_EQ(node->is_text(), node->kind() == html::node_kind::text) << narrow(node->name());
    text_nodes += node->is_text() ? 1 : 0;
  }
  // Guards against a pass in which the walk met hardly any text nodes and the comparison above
  // proved little.
  EXPECT_GT(text_nodes, 3);
}

TEST(HtmlTreeTest, StructureLinksAgree) {
  for (const char* fixture : {"all_kinds.html", "conditional.html", "malformed.html"}) {
    SCOPED_TRACE(fixture);
    auto set = build(read_fixture(fixture));
    for (const html::HtmlNode* node : all_nodes(universal_root(set))) {
      std::int32_t elements = 0;
      for (std::size_t i = 0; i < node->children().size(); ++i) {
        const html::HtmlNode* child = node->children()[i];
        EXPECT_EQ(child->parent(), node);
        EXPECT_EQ(child->index(), i);
        // index() counts all children, element_index() elements alone, with -1 for the rest. For
        // the children p, marker, p the indexes are 0, 1, 2 and the element indexes 0, -1, 1; the
        // counter moves on only when an element takes its value.
        EXPECT_EQ(child->element_index(), child->kind() == html::node_kind::element ? elements++ : -1);
      }
    }
  }
}

TEST(HtmlTreeTest, MalformedPagesAreRepairedAsEnginesDo) {
  auto set = build(read_fixture("malformed.html"));
  const html::HtmlNode* root = universal_root(set);
  const html::HtmlNode* body = find_by_name(root, "body");
  ASSERT_NE(body, nullptr);
  // Implied html, head and body have no markup of their own.
  EXPECT_EQ(find_by_name(root, "html")->source_offset(), -1);
  EXPECT_EQ(body->source_offset(), -1);
  // "<p>One<p>Two": two sibling paragraphs.
  EXPECT_EQ(narrow(body->children()[0]->name()), "p");
  EXPECT_EQ(narrow(body->children()[1]->name()), "p");
  // Foster parenting puts the stray div right before the table.
  const html::HtmlNode* table = find_by_name(root, "table");
  ASSERT_NE(table, nullptr);
  // A table in first place would have no sibling before it, and index() - 1 below would be out of
  // range.
  ASSERT_GT(table->index(), 0u);
  const html::HtmlNode* before = table->parent()->children()[table->index() - 1];
  EXPECT_EQ(narrow(before->name()), "div");
  EXPECT_EQ(narrow(before->children()[0]->text()), "foster");
  // Attribute values keep their quotes and angle brackets as written.
  const html::HtmlNode* odd = find_by_id(root, "c>d");
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(narrow(*odd->attribute(u"class")), "a\"b");
  EXPECT_NE(find_by_name(root, "a\"b"), nullptr);
  EXPECT_NE(find_by_name(root, "x-custom-element"), nullptr);
  EXPECT_NE(find_by_name(root, "rect"), nullptr);
  // The unterminated comment runs to the end of the page.
  EXPECT_EQ(body->children().back()->kind(), html::node_kind::comment);
}

TEST(HtmlTreeTest, IdentitiesFollowDocumentOrderAndDifferBetweenBuilds) {
  auto first = build(read_fixture("all_kinds.html"));
  auto second = build(read_fixture("all_kinds.html"));
  auto nodes = all_nodes(universal_root(first));
  // Strictly rising, so no two nodes of a tree share an identity.
  for (std::size_t i = 1; i < nodes.size(); ++i) EXPECT_LT(nodes[i - 1]->identity(), nodes[i]->identity());
  auto again = all_nodes(universal_root(second));
  // The same text must give trees of equal size; the roots then differ in identity although the
  // page content is the same, so an identity belongs to one build.
  ASSERT_EQ(nodes.size(), again.size());
  EXPECT_NE(nodes.front()->identity(), again.front()->identity());
}

TEST(HtmlTreeTest, FirstTagIsTheFirstElementAtOrBelow) {
  auto set = build(read_fixture("all_kinds.html"));
  const html::HtmlNode* root = universal_root(set);
  // Passes over the declaration, the doctype and the comment that stand before html.
  EXPECT_EQ(narrow(html::utils::get_first_tag(root)->name()), "html");
  const html::HtmlNode* first = find_by_id(root, "first");
  EXPECT_EQ(html::utils::get_first_tag(first), first);
  const html::HtmlNode* text = first->children()[0];
  // A text node has nothing below it, and the search doesn't climb to the paragraph around it.
  EXPECT_EQ(html::utils::get_first_tag(text), nullptr);
  EXPECT_EQ(html::utils::get_first_tag(nullptr), nullptr);
}

TEST(HtmlTreeTest, EmptyTextGivesTheImpliedSkeleton) {
  auto set = build("");
  EXPECT_EQ(child_summary(universal_root(set)), (std::vector<std::string>{"1:html"}));
  EXPECT_EQ(child_summary(find_by_name(universal_root(set), "html")),
            (std::vector<std::string>{"1:head", "1:body"}));
}

TEST(HtmlTreeTest, DeeplyNestedPageDoesNotExhaustTheStack) {
  // Built on a thread with a small stack: a builder that recursed per level
  // would overflow it.
  std::string page;
  // The divs are never closed, so each lies inside the one before and the text ends up 4000 levels
  // down.
  for (int i = 0; i < 4000; ++i) page += "<div>";
  page += "deep";
  std::shared_ptr<html::detail::TreeSet> set;
  boost::thread::attributes small;
  small.set_stack_size(512 * 1024);
  // Boost's forwarding constructor could take a non-const attributes object for the function to
  // run; the const reference selects the overload that takes attributes.
  const boost::thread::attributes& attributes = small;
  boost::thread builder(attributes, std::function<void()>([&] { set = build(page); }));
  // The lambda writes set by reference, so set may be read only after the join.
  builder.join();
  ASSERT_TRUE(set);
  auto nodes = all_nodes(universal_root(set));
  EXPECT_GT(nodes.size(), 4000u);
  // Last in document order, because the text is the last child at the end of a path of last
  // children.
  const html::HtmlNode* deepest = nodes.back();
  EXPECT_EQ(narrow(deepest->text()), "deep");
  // The route has a step for each level, ending in the @ form for the text, and must still lead
  // back to the same node.
  EXPECT_EQ(html::utils::get_node_from_path(universal_root(set), html::utils::get_text_route(deepest, false),
                                            false),
            deepest);
}
