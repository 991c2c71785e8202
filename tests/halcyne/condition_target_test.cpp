// Condition targets: the condition grammar, trees per target with
// conditional comments expanded, shared trees, what targets are asked,
// counterparts, descriptions and the registry.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "halcyne/html/condition_expression.h"
#include "halcyne/html/html_utils.h"
#include "halcyne/html/tree_set_builder.h"
#include "halcyne/settings.h"
#include "halcyne_test_support.h"

using halcyne_test::child_summary;
using halcyne_test::FakeTarget;
using halcyne_test::find_by_id;
using halcyne_test::find_by_name;
using halcyne_test::read_fixture;
using qv_test::narrow;

namespace {

// One row gives a condition and its expected result for six versions. Version 0 plays a browser
// that is not IE: the feature is answered, but with 0, so the bare name is false and even "lt IE
// 8" does not hold.
struct ExpressionCase {
  const char* condition;
  bool ie6, ie7, ie8, ie9, ie55, other;  // outcome for IE 6, 7, 8, 9, 5.5 and for a version 0
};

// The callback plays the target. Returning true means that the feature is known and its value was
// written; returning false means that there is no answer. Names are compared exactly here, so the
// "ie" row passes only if the expression hands over the name as "IE".
bool evaluate(const std::string& condition, float version) {
  html::detail::ConditionExpression expression(condition);
  return expression.evaluate([&](const std::string& name, float* value) {
    if (name == "IE") {
      *value = version;
      return true;
    }
    if (name == "mso") return false;
    // The answer does not depend on the version, so a bare "WindowsEdition" is true in all six
    // columns: any value other than 0 will do.
    if (name == "WindowsEdition") {
      *value = 2.0f;
      return true;
    }
    return false;
  });
}

}  // namespace

// "IE 5" also accepts 5.5, while "IE 5.5" needs the exact version. In "IE & !IE 8" the negation
// covers the whole comparison, so only version 8 and the browser without IE fail. A malformed
// condition is false in every column, including the last, where a negated one would be true.
TEST(ConditionExpressionTest, GrammarTable) {
  const ExpressionCase cases[] = {
      {"IE", true, true, true, true, true, false},
      {"ie", true, true, true, true, true, false},
      {"!IE", false, false, false, false, false, true},
      {"IE 7", false, true, false, false, false, false},
      {"IE 5.5", false, false, false, false, true, false},
      {"IE 5", false, false, false, false, true, false},
      {"lt IE 8", true, true, false, false, true, false},
      {"lte IE 8", true, true, true, false, true, false},
      {"gt IE 6", false, true, true, true, false, false},
      {"gte IE 9", false, false, false, true, false, false},
      {"gt IE 5.5", true, true, true, true, false, false},
      {"(gt IE 6)&(lt IE 9)", false, true, true, false, false, false},
      {"IE 6 | IE 9", true, false, false, true, false, false},
      {"!(IE 7)", true, false, true, true, true, true},
      {"!!IE", true, true, true, true, true, false},
      {"IE & !IE 8", true, true, false, true, true, false},
      {"true", true, true, true, true, true, true},
      {"false", false, false, false, false, false, false},
      {"gte mso 9", false, false, false, false, false, false},  // unanswered feature
      {"!mso", true, true, true, true, true, true},
      {"WindowsEdition", true, true, true, true, true, true},
      {"IE & true | false", true, true, true, true, true, false},
      // Malformed conditions are false.
      {"", false, false, false, false, false, false},
      {"lt IE", false, false, false, false, false, false},
      {"IE 8 9", false, false, false, false, false, false},
      {"(IE", false, false, false, false, false, false},
      {"IE &", false, false, false, false, false, false},
      {"IE8", false, false, false, false, false, false},
      {"IE 8.", false, false, false, false, false, false},
  };
  for (const ExpressionCase& c : cases) {
    // The six expectations are the same lines for every row, so a failure could not be placed
    // without the condition in the trace.
    SCOPED_TRACE(c.condition);
    EXPECT_EQ(evaluate(c.condition, 6.0f), c.ie6);
    EXPECT_EQ(evaluate(c.condition, 7.0f), c.ie7);
    EXPECT_EQ(evaluate(c.condition, 8.0f), c.ie8);
    EXPECT_EQ(evaluate(c.condition, 9.0f), c.ie9);
    EXPECT_EQ(evaluate(c.condition, 5.5f), c.ie55);
    EXPECT_EQ(evaluate(c.condition, 0.0f), c.other);
  }
}

// The condition mentions IE twice, once in lower case, and mso once. The list has each name once,
// with "ie" folded into "IE".
TEST(ConditionExpressionTest, NamesTheFeaturesItUses) {
  html::detail::ConditionExpression expression("(gt ie 6) & !mso | IE 9");
  EXPECT_TRUE(expression.valid());
  EXPECT_EQ(expression.features(), (std::vector<std::string>{"IE", "mso"}));
  EXPECT_FALSE(html::detail::ConditionExpression("lt IE").valid());
}

// Two targets answer alike as IE 9 so that tree sharing can be checked, and the plain one does not
// support conditional comments. The fakes are kept beside the handles made from them because the
// tests read what each fake was asked.
class ConditionTreeTest : public ::testing::Test {
 protected:
  ConditionTreeTest()
      : ie7_(boost::make_shared<FakeTarget>(true, 7.0f)),
        ie9_(boost::make_shared<FakeTarget>(true, 9.0f)),
        ie9_again_(boost::make_shared<FakeTarget>(true, 9.0f)),
        plain_(boost::make_shared<FakeTarget>(false, 0.0f)),
        t7_(html::ConditionTarget::make(ie7_)),
        t9_(html::ConditionTarget::make(ie9_)),
        t9_again_(html::ConditionTarget::make(ie9_again_)),
        plain_target_(html::ConditionTarget::make(plain_)) {}

  // All four targets go into one build, since sharing is decided within a set. The universal
  // target is not passed, yet the set has a tree for it.
  std::shared_ptr<html::detail::TreeSet> build(const std::string& fixture) {
    return html::detail::build_tree_set(read_fixture(fixture), {t7_, t9_, t9_again_, plain_target_},
                                        html::detail::TreeSetOptions());
  }

  // Members are initialised in the order of their declaration, so the fakes must stay declared
  // before the targets that are made from them.
  boost::shared_ptr<FakeTarget> ie7_, ie9_, ie9_again_, plain_;
  html::ConditionTarget t7_, t9_, t9_again_, plain_target_;
};

// In the expected lists, a pair of entries starting with 7 encloses a block that was expanded, and
// an entry starting with 4 is a block hidden from that target. In the universal tree the IE-only
// comments appear as entries starting with 3, while the "!IE" block is expanded.
TEST_F(ConditionTreeTest, EachTargetSeesItsOwnVariant) {
  auto set = build("conditional.html");
  const html::HtmlNode* universal = set->tree_for(html::UniversalConditionTarget)->root();
  const html::HtmlNode* seven = set->tree_for(t7_)->root();
  const html::HtmlNode* nine = set->tree_for(t9_)->root();

  EXPECT_EQ(narrow(*find_by_name(universal, "html")->attribute(u"class")), "new");
  EXPECT_EQ(narrow(*find_by_name(seven, "html")->attribute(u"class")), "old");
  EXPECT_EQ(narrow(*find_by_name(nine, "html")->attribute(u"class")), "new");

  EXPECT_EQ(child_summary(find_by_name(universal, "head")), (std::vector<std::string>{"1:title", "3:"}));
  EXPECT_EQ(child_summary(find_by_name(seven, "head")),
            (std::vector<std::string>{"1:title", "7:![if IE 7]", "1:link", "7:![endif]"}));
  EXPECT_EQ(child_summary(find_by_name(nine, "head")), (std::vector<std::string>{"1:title", "4:![if IE 7]"}));

  EXPECT_EQ(child_summary(find_by_name(universal, "body")),
            (std::vector<std::string>{"1:div#common", "3:", "7:![if !IE]", "1:div#not-ie", "7:![endif]",
                                      "1:div#last"}));
  EXPECT_EQ(child_summary(find_by_name(seven, "body")),
            (std::vector<std::string>{"1:div#common", "7:![if (gt IE 6)&(lt IE 9)]", "1:div#ie7or8",
                                      "7:![endif]", "4:![if !IE]", "1:div#last"}));
  EXPECT_EQ(
      child_summary(find_by_name(nine, "body")),
      (std::vector<std::string>{"1:div#common", "4:![if (gt IE 6)&(lt IE 9)]", "4:![if !IE]", "1:div#last"}));
  // A hidden block keeps the markup the target does not see.
  EXPECT_EQ(narrow(find_by_name(nine, "body")->children()[1]->text()),
            "<div id=\"ie7or8\">Seven or eight</div>");
  // The hidden markup exists only as text and not as nodes, so a search by id in the IE 9 tree
  // cannot find "ie7or8".
  EXPECT_TRUE(find_by_name(nine, "body")->children()[1]->children().empty());
}

TEST_F(ConditionTreeTest, TargetsThatEvaluateAlikeShareOneTree) {
  auto set = build("conditional.html");
  // Four targets and the universal one could need five trees. The second IE 9 shares with the
  // first and the plain target shares with the universal one, which leaves three.
  EXPECT_EQ(set->trees.size(), 3u);  // universal, IE 7, IE 9
  EXPECT_EQ(set->tree_for(t9_), set->tree_for(t9_again_));
  EXPECT_EQ(set->tree_for(plain_target_), set->tree_for(html::UniversalConditionTarget));
  EXPECT_NE(set->tree_for(t7_), set->tree_for(t9_));
  // A page without conditional comments has one tree for every target.
  auto plain =
      html::detail::build_tree_set("<p>no conditions</p>", {t7_, t9_}, html::detail::TreeSetOptions());
  EXPECT_EQ(plain->trees.size(), 1u);
  EXPECT_EQ(plain->tree_for(t7_), plain->tree_for(html::UniversalConditionTarget));
  // A target the build did not know has no tree.
  auto other = html::ConditionTarget::make(boost::make_shared<FakeTarget>(true, 8.0f));
  // Lookup goes by the targets given to the build. An unknown target gets null and not the
  // universal tree, so callers have to check the result.
  EXPECT_EQ(set->tree_for(other), nullptr);
  EXPECT_EQ(set->tree_for(html::ConditionTarget()), nullptr);
}

// The page has several conditions on IE, but the count stays at 1, so one answer serves the whole
// build. Comparing complete maps also makes the test fail if a target is asked for a name that is
// not listed.
TEST_F(ConditionTreeTest, EachNameIsAskedOnceAndOnlyWhereItMatters) {
  build("conditional.html");
  EXPECT_EQ(ie7_->asked(), (std::map<std::string, int>{{"supports_ie_conditional_comments", 1}, {"IE", 1}}));
  EXPECT_EQ(ie9_->asked(), (std::map<std::string, int>{{"supports_ie_conditional_comments", 1}, {"IE", 1}}));
  // Without support nothing else is asked.
  EXPECT_EQ(plain_->asked(), (std::map<std::string, int>{{"supports_ie_conditional_comments", 1}}));
  // Switching evaluation off asks nothing and gives everyone the universal tree.
  auto quiet = boost::make_shared<FakeTarget>(true, 7.0f);
  html::detail::TreeSetOptions options;
  options.evaluate_conditions = false;
  auto target = html::ConditionTarget::make(quiet);
  auto set = html::detail::build_tree_set(read_fixture("conditional.html"), {target}, options);
  // Even the question about support for conditional comments is left out, although this fake would
  // have answered it.
  EXPECT_TRUE(quiet->asked().empty());
  EXPECT_EQ(set->tree_for(target), set->tree_for(html::UniversalConditionTarget));
}

TEST_F(ConditionTreeTest, CounterpartsAcrossTargetTrees) {
  auto set = build("conditional.html");
  const html::HtmlNode* universal = set->tree_for(html::UniversalConditionTarget)->root();
  const html::HtmlNode* seven = set->tree_for(t7_)->root();
  const html::HtmlNode* nine = set->tree_for(t9_)->root();

  // Same markup: found by its place in the page, even where routes differ.
  const html::HtmlNode* last = find_by_id(universal, "last");
  EXPECT_EQ(last->counterpart(t7_), find_by_id(seven, "last"));
  EXPECT_EQ(last->counterpart(t9_), find_by_id(nine, "last"));
  // "last" is the sixth child of the body in the universal tree but the fourth in the IE 9 tree,
  // where the hidden blocks take one entry each. Following the route alone would therefore miss
  // it.
  EXPECT_NE(html::utils::get_text_route(last, false),
            html::utils::get_text_route(find_by_id(nine, "last"), false));
  // The mapping has to work in both directions: going back from the IE 7 tree must return the very
  // node that the test started from.
  EXPECT_EQ(find_by_id(seven, "last")->counterpart(html::UniversalConditionTarget), last);
  // Shared trees map to the node itself.
  EXPECT_EQ(last->counterpart(plain_target_), last);
  EXPECT_EQ(last->counterpart(html::UniversalConditionTarget), last);
  // Content hidden from a target has no counterpart there.
  EXPECT_EQ(find_by_id(seven, "ie7or8")->counterpart(t9_), nullptr);
  EXPECT_EQ(find_by_id(universal, "not-ie")->counterpart(t7_), nullptr);
  EXPECT_EQ(find_by_id(seven, "ie7or8")->counterpart(html::UniversalConditionTarget), nullptr);
  // The root element comes from different blocks: matched by route, kind and name.
  EXPECT_EQ(find_by_name(universal, "html")->counterpart(t7_), find_by_name(seven, "html"));
  EXPECT_EQ(universal->counterpart(t9_), nine);
  EXPECT_EQ(find_by_name(seven, "body")->counterpart(t9_), find_by_name(nine, "body"));
  // Unknown targets have none.
  EXPECT_EQ(last->counterpart(html::ConditionTarget::make(boost::make_shared<FakeTarget>(true, 8.0f))),
            nullptr);
}

TEST_F(ConditionTreeTest, MetaTreesKeepTreesAliveAndCompareByTree) {
  html::MetaTree seven_tree, seven_again, universal_tree;
  // This raw pointer does not own its node. It stays usable after the block below only because the
  // MetaTree handles declared above keep the tree alive.
  const html::HtmlNode* link = nullptr;
  {
    auto set = build("conditional.html");
    link = find_by_name(set->tree_for(t7_)->root(), "link");
    // The handle can be taken from any node. This one comes from a link and the next from the
    // root, and the two must compare equal because they belong to the same tree.
    seven_tree = link->meta_tree();
    seven_again = set->tree_for(t7_)->root()->meta_tree();
    universal_tree = set->tree_for(html::UniversalConditionTarget)->root()->meta_tree();
  }
  ASSERT_TRUE(seven_tree.valid());
  EXPECT_TRUE(seven_tree == seven_again);
  EXPECT_FALSE(seven_tree == universal_tree);
  // The set is gone but the handle keeps the nodes readable.
  EXPECT_EQ(narrow(*link->attribute(u"href")), "ie7.css");
  // Three steps lead up from the link: head, html and then the root node of the tree.
  EXPECT_EQ(seven_tree.root(), link->parent()->parent()->parent());
  // Clearing drops only this handle. Afterwards it must equal a default-constructed one, as the
  // last expectation checks.
  seven_tree.clear();
  EXPECT_FALSE(seven_tree.valid());
  EXPECT_EQ(seven_tree.root(), nullptr);
  EXPECT_FALSE(html::MetaTree().valid());
  EXPECT_TRUE(html::MetaTree() == seven_tree);
}

// An unnamed target starts with a placeholder and gets a telling description from the answers
// collected in a build. A name given to make() takes precedence, so "Old engine" stays although
// that target answers as IE 6.
TEST(ConditionTargetTest, DescriptionsAreNeverEmpty) {
  auto unnamed = html::ConditionTarget::make(boost::make_shared<FakeTarget>(true, 8.0f));
  std::string before = narrow(unnamed.description());
  // rfind with start position 0 can match only at the beginning, so this is a prefix test. What
  // follows the prefix is left open and is printed on failure.
  EXPECT_EQ(before.rfind("Target ", 0), 0u) << before;
  html::detail::build_tree_set(read_fixture("conditional.html"), {unnamed}, html::detail::TreeSetOptions());
  EXPECT_EQ(narrow(unnamed.description()), "IE 8");

  auto plain = html::ConditionTarget::make(boost::make_shared<FakeTarget>(false, 0.0f));
  html::detail::build_tree_set("<p>", {plain}, html::detail::TreeSetOptions());
  EXPECT_EQ(narrow(plain.description()), "No conditional comments");

  auto named = html::ConditionTarget::make(boost::make_shared<FakeTarget>(true, 6.0f), u"Old engine");
  html::detail::build_tree_set("<p>", {named}, html::detail::TreeSetOptions());
  EXPECT_EQ(narrow(named.description()), "Old engine");

  EXPECT_FALSE(narrow(html::UniversalConditionTarget.description()).empty());
  EXPECT_FALSE(narrow(html::ConditionTarget().description()).empty());
  EXPECT_TRUE(html::UniversalConditionTarget.is_valid());
  EXPECT_FALSE(html::ConditionTarget().is_valid());
  // A null pointer must produce an invalid target and not an exception.
  EXPECT_FALSE(html::ConditionTarget::make(nullptr).is_valid());
}

// This target throws on whatever it is asked. The exception must not leave the build, and the
// target ends up with the universal tree, just like one without support for conditional comments.
TEST(ConditionTargetTest, ThrowingTargetCountsAsNotAnswering) {
  struct Thrower : html::ConditionTargetBase {
    bool evaluate(const tools::module_wstring&, float*) override { throw std::runtime_error("gone"); }
  };
  auto target = html::ConditionTarget::make(boost::make_shared<Thrower>());
  auto set = html::detail::build_tree_set(read_fixture("conditional.html"), {target},
                                          html::detail::TreeSetOptions());
  EXPECT_EQ(set->tree_for(target), set->tree_for(html::UniversalConditionTarget));
}

// The registry is shared by the whole process, so the expected sizes hold only if no other target
// is registered when the test starts. Both targets are removed again before it ends.
TEST(ConditionTargetTest, RegistryListsUniversalFirstThenRegistrationOrder) {
  auto a = html::ConditionTarget::make(boost::make_shared<FakeTarget>(true, 7.0f), u"A");
  auto b = html::ConditionTarget::make(boost::make_shared<FakeTarget>(false, 0.0f), u"B");
  settings::add_html_tree_target(a);
  settings::add_html_tree_target(b);
  settings::add_html_tree_target(a);                               // twice: once
  settings::add_html_tree_target(html::ConditionTarget());         // invalid: ignored
  settings::add_html_tree_target(html::UniversalConditionTarget);  // always first anyway
  // Collects the description and the address of each entry. The addresses are needed to check that
  // the first entry is the universal object itself and to keep one beyond a removal.
  auto collect = [] {
    std::vector<std::pair<std::string, const html::ConditionTarget*>> out;
    auto range = settings::get_registered_css_targets();
    for (; range->has_current(); range->advance())
      out.emplace_back(narrow(range->current().description()), &range->current());
    return out;
  };
  auto listed = collect();
  // This has to be an ASSERT because the lines below index into the list. Five calls leave three
  // entries: the universal one, A and B.
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].second, &html::UniversalConditionTarget);
  EXPECT_EQ(listed[1].first, "A");
  EXPECT_EQ(listed[2].first, "B");
  // The pointer is taken while the target is still registered and is read again after the removal,
  // so the registry must neither destroy nor move the object.
  const html::ConditionTarget* kept = listed[1].second;

  settings::remove_html_tree_target(a);
  settings::remove_html_tree_target(a);  // unknown now: ignored
  auto after = collect();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].first, "B");
  // An address handed out earlier stays usable after the removal.
  EXPECT_EQ(narrow(kept->description()), "A");
  settings::remove_html_tree_target(b);
  // Only the universal target remains, which also leaves the registry clear for other tests in
  // this process.
  EXPECT_EQ(collect().size(), 1u);
}

TEST(ConditionTargetTest, DebugSettingsOfferTheirValues) {
  auto& all = settings::get_debug_settings();
  // With an empty list the loop below would check nothing and the test would pass, so the
  // emptiness is ruled out first.
  ASSERT_FALSE(all.empty());
  for (const auto& entry : all) {
    SCOPED_TRACE(narrow(entry.name));
    EXPECT_FALSE(entry.name.empty());
    EXPECT_FALSE(entry.description.empty());
    // A setting with fewer than two values would offer nothing to switch to.
    ASSERT_GE(entry.values.size(), 2u);
    bool current_listed = false;
    // The current value is looked up among the offered ones by its text alone.
    for (const auto& value : entry.values) current_listed = current_listed || value.text == entry.value.text;
    EXPECT_TRUE(current_listed);
    // Checks only that a handler is set. It is not called, so the test changes no setting.
    EXPECT_TRUE(static_cast<bool>(entry.on_change));
  }
}
