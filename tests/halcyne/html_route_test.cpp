// Routes: the round trip over every node of every fixture and target tree,
// the characters a route may hold, and lookups of routes the page script may
// send.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "halcyne/html/html_utils.h"
#include "halcyne/html/tree_set_builder.h"
#include "halcyne_test_support.h"

using halcyne_test::all_nodes;
using halcyne_test::FakeTarget;
using halcyne_test::find_by_id;
using halcyne_test::read_fixture;
using halcyne_test::wide;
using qv_test::narrow;

namespace {

// Takes the route as narrow text and is strict unless nearest is set.
const html::HtmlNode* lookup(const html::HtmlNode* root, const std::string& route, bool nearest = false) {
  return html::utils::get_node_from_path(root, wide(route), nearest);
}

}  // namespace

TEST(HtmlRouteTest, EveryNodeOfEveryTreeRoundTrips) {
  std::vector<html::ConditionTarget> targets{
      html::ConditionTarget::make(boost::make_shared<FakeTarget>(true, 7.0f)),
      html::ConditionTarget::make(boost::make_shared<FakeTarget>(true, 9.0f)),
      html::ConditionTarget::make(boost::make_shared<FakeTarget>(false, 0.0f))};
  for (const char* fixture : {"all_kinds.html", "conditional.html", "malformed.html", "cyrillic_1251.html"}) {
    SCOPED_TRACE(fixture);
    // The nodes walked below are raw pointers from this set's trees, so it stays in scope through
    // the checks.
    auto set = html::detail::build_tree_set(read_fixture(fixture), targets, html::detail::TreeSetOptions());
    for (const auto& tree : set->trees) {
      for (const html::HtmlNode* node : all_nodes(tree->root())) {
        tools::module_wstring route = html::utils::get_text_route(node, false);
        SCOPED_TRACE(narrow(route));
        ASSERT_FALSE(route.empty());
        EXPECT_EQ(route[0], u'/');
        for (char16_t c : route) {
          EXPECT_NE(c, u'"');
          EXPECT_NE(c, u'\'');
          EXPECT_NE(c, u'\\');
          EXPECT_FALSE(tools::windows::is_line_break(c));
          EXPECT_NE(c, u' ');
        }
        // Compares addresses: the route must lead back to this very node, not to a similar one.
        // The strict mode keeps a wrong route from passing by way of an enclosing node.
        EXPECT_EQ(html::utils::get_node_from_path(tree->root(), route, false), node);
      }
    }
  }
}

TEST(HtmlRouteTest, RoutesNameElementsByTagAndElementPosition) {
  auto set = html::detail::build_tree_set(read_fixture("all_kinds.html"), {}, html::detail::TreeSetOptions());
  const html::HtmlNode* root = set->trees.front()->root();
  // The document itself takes no step. For the paragraph, body is 1 because head is element 0,
  // while html is 0 although a declaration, a doctype and a comment come before it: only elements
  // count.
  const html::HtmlNode* first = find_by_id(root, "first");
  EXPECT_EQ(narrow(html::utils::get_text_route(root, false)), "/");
  EXPECT_EQ(narrow(html::utils::get_text_route(first, false)), "/html:0/body:1/p:0");
  // The markers between the paragraphs don't count either: this one is the body's sixth child but
  // its third element, hence 2.
  EXPECT_EQ(narrow(html::utils::get_text_route(find_by_id(root, "modern"), false)), "/html:0/body:1/p:2");
  // The text "Hello " is the paragraph's first child; with nearest_element
  // the paragraph names it.
  EXPECT_EQ(narrow(html::utils::get_text_route(first->children()[0], false)), "/html:0/body:1/p:0/@0");
  EXPECT_EQ(narrow(html::utils::get_text_route(first->children()[0], true)), "/html:0/body:1/p:0");
  // The first child of the document has no element around it, so the search for one ends at the
  // document.
  EXPECT_EQ(narrow(html::utils::get_text_route(root->children()[0], true)), "/");
  // The empty route stands for no node; a real node has at least "/".
  EXPECT_TRUE(html::utils::get_text_route(nullptr, false).empty());
}

TEST(HtmlRouteTest, UnsafeTagNamesBecomeAWildcard) {
  auto set = html::detail::build_tree_set(read_fixture("malformed.html"), {}, html::detail::TreeSetOptions());
  const html::HtmlNode* root = set->trees.front()->root();
  const html::HtmlNode* quoted = halcyne_test::find_by_name(root, "a\"b");
  ASSERT_NE(quoted, nullptr);
  std::string route = narrow(html::utils::get_text_route(quoted, false));
  // Accepts the wildcard at any step, so the check doesn't depend on how deep the repaired tree
  // puts the element.
  EXPECT_NE(route.find("/*:"), std::string::npos) << route;
  const html::HtmlNode* backslash = halcyne_test::find_by_name(root, "q\\x");
  ASSERT_NE(backslash, nullptr);
  EXPECT_EQ(narrow(html::utils::get_text_route(backslash, false)).find('\\'), std::string::npos);
}

TEST(HtmlRouteTest, LookupsOfRoutesAsAPageScriptSendsThem) {
  auto set = html::detail::build_tree_set(read_fixture("all_kinds.html"), {}, html::detail::TreeSetOptions());
  const html::HtmlNode* root = set->trees.front()->root();
  const html::HtmlNode* first = find_by_id(root, "first");
  // The deepest node that the well-formed but unmatched routes below reach.
  const html::HtmlNode* body = first->parent();
  struct Case {
    const char* route;
    const html::HtmlNode* expected;
    const html::HtmlNode* nearest;
  };
  // Three outcomes: a route that matches gives its node in both modes; a well-formed one that
  // fails to match gives null, or with nearest the last node reached; a malformed one gives null
  // in both. Thus p:99 ends at the body, but p:99999999999, too large for a 32-bit index, counts
  // as malformed. div:0 fails because element 0 is a p, so name and position must both agree. The
  // whole route is checked for form: body:99/p:x gives null even with nearest, not the html
  // element.
  const Case cases[] = {
      {"/html:0/body:1/p:0", first, first},
      {"/HTML:0/BODY:1/P:0", first, first},      // engines report upper-case tag names
      {"/*:0/*:1/*:0", first, first},            // wildcards
      {"  /html:0/body:1/p:0\n", first, first},  // white space around the route
      {"/", root, root},
      {"/html:0/body:1/div:0", nullptr, body},  // wrong tag name
      {"/html:0/body:1/p:99", nullptr, body},   // no such element
      {"/html:0/body:1/@999", nullptr, body},   // no such node
      {"/html:0/body:1/@0", nullptr, body},     // @ names an element: not this form
      {"", nullptr, nullptr},
      {"#/html:0", nullptr, nullptr},         // hover mark not removed
      {"html:0/body:1", nullptr, nullptr},    // not rooted
      {"/html:0//p:0", nullptr, nullptr},     // empty step
      {"/html:0/body:1/", nullptr, nullptr},  // trailing slash
      {"/html:x", nullptr, nullptr},          // index not a number
      {"/html:-1", nullptr, nullptr},
      {"/:0", nullptr, nullptr},                  // no tag name
      {"/html", nullptr, nullptr},                // no index
      {"/html:0/body:99/p:x", nullptr, nullptr},  // malformed after a missing step
      {"/html:0/body:1/p:99999999999", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    EXPECT_EQ(lookup(root, c.route), c.expected);
    EXPECT_EQ(lookup(root, c.route, true), c.nearest);
  }
  // Without a tree even "/" finds nothing.
  EXPECT_EQ(lookup(nullptr, "/"), nullptr);
}
