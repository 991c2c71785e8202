/*
 * Checks the DataNode tree in memory: lookup, child order, copying, merging and pattern matching.
 * Most trees are written as short texts, parsed, changed and then dumped to a string for
 * comparison. In a merge the source tree acts as a list of instructions: the mode of each entry,
 * written as a sign behind its name, decides whether it sets, adds or removes something in the
 * target.
 */
#include "charset/data_node.h"

#include <string>

#include <gtest/gtest.h>

#include "data_tree_dump.h"

namespace {

using qv_test::dumpNode;
using qv_test::dumpRoot;
using tools::DataNode;

// No message list is passed, so a syntax slip in a test text shows up just as an unexpected tree.
std::unique_ptr<DataNode> parse(const char16_t* text) {
  return DataNode::readText(text);
}

// A failed lookup returns the shared dummy node instead of null, so lookups can be chained to any
// depth and end in an empty value. The root has two children, which makes 2 the first index out of
// range.
TEST(DataNodeTest, MissingChildrenAndValuesReadAsEmpty) {
  auto root = parse(u"a = 1; b { c = 2; }");
  const DataNode& missing = root->child(u"nope");
  EXPECT_EQ(&missing, &DataNode::dummy());
  EXPECT_EQ(missing.name(), u"dummy");
  EXPECT_EQ(missing.valueCount(), 0);
  EXPECT_EQ(missing.childCount(), 0);
  EXPECT_EQ(missing.value(0), u"");
  EXPECT_EQ(&root->child(-1), &DataNode::dummy());
  EXPECT_EQ(&root->child(2), &DataNode::dummy());
  EXPECT_EQ(root->child(u"a").value(-1), u"");
  EXPECT_EQ(root->child(u"a").value(1), u"");
  EXPECT_EQ(root->child(u"b").child(u"c").value(0), u"2");
  EXPECT_EQ(root->child(u"b").child(u"c").child(u"x").child(u"y").value(0), u"");

  // A default-constructed node carries the same name, so a missing child is recognised by the
  // address of dummy(), not by its name.
  DataNode fresh;
  EXPECT_EQ(fresh.name(), u"dummy");
  EXPECT_NE(&fresh, &DataNode::dummy());
}

// Children are sorted by name, and those of one name keep their file order. Here area is at 0, the
// three lang blocks at 1 to 3 and zone at 4, so the half-open range of lang is 1 to 4. An unknown
// name gives an empty range at childCount().
TEST(DataNodeTest, IndexRangeOfANameCoversExactlyItsChildren) {
  auto root = parse(u"lang { id = 1; } area = x; lang { id = 2; } zone = 1; lang { id = 3; }");
  const int first = root->firstIndexOf(u"lang");
  const int end = root->endIndexOf(u"lang");
  ASSERT_EQ(end - first, 3);
  std::string ids;
  for (int i = first; i < end; ++i) ids += qv_test::narrow(root->child(i).child(u"id").value(0));
  EXPECT_EQ(ids, "123");
  EXPECT_EQ(root->firstIndexOf(u"area"), 0);
  EXPECT_EQ(root->endIndexOf(u"area"), 1);
  EXPECT_EQ(root->firstIndexOf(u"missing"), root->childCount());
  EXPECT_EQ(root->endIndexOf(u"missing"), root->childCount());
}

// The last argument chooses the place among children of the same name: true puts the new child
// before them, false behind them. Lookup by name returns the first, here the one with mode Remove.
TEST(DataNodeTest, AddChildKeepsOrderAndPlacesFrontChildrenFirst) {
  DataNode root;
  root.addValue(u"b", u"1", DataNode::Set);
  root.addChild(u"b", DataNode::Set, false);
  root.addChild(u"a", DataNode::Set, false);
  root.addChild(u"b", DataNode::Remove, true);
  root.addChild(u"c", DataNode::Add, true);
  EXPECT_EQ(dumpRoot(root), "a b(-) b=[1] b c(+)");
  EXPECT_EQ(root.child(u"b").mode(), DataNode::Remove);
  EXPECT_EQ(root.child(0).parent(), &root);
}

TEST(DataNodeTest, AddValueKeepsTheModeOfAnExistingChild) {
  DataNode root;
  root.addValue(u"v", u"1", DataNode::Add);
  root.addValue(u"v", u"2", DataNode::Remove);
  EXPECT_EQ(dumpRoot(root), "v(+)=[1|2]");
}

TEST(DataNodeTest, CopySharesChildrenButNotTheListOfChildren) {
  auto root = parse(u"block { v = 1; }");
  const DataNode& original = root->child(u"block");
  DataNode copy(original);
  copy.merge(*parse(u"v+ = 2; w = 3;"));
  // The existing child "v" is shared: the original sees the added value;
  // the new child "w" went only into the copy's own list.
  EXPECT_EQ(dumpNode(original), "block{v=[1|2]}");
  EXPECT_EQ(dumpNode(copy), "block{v=[1|2] w=[3]}");
  // The copy keeps the parent pointer although that parent lists the original, not the copy.
  EXPECT_EQ(copy.parent(), original.parent());
}

TEST(DataNodeTest, DeepCloneIsIndependent) {
  auto root = parse(u"block { v = 1; inner { w = 2; } }");
  const DataNode& original = root->child(u"block");
  auto clone = original.deepClone();
  // The clone's own inner gets the value 8 and is then removed. If the nodes were shared, the
  // original would show w=[2|8].
  clone->merge(*parse(u"v+ = 9; inner { w+ = 8; } inner- { }"));
  EXPECT_EQ(dumpNode(original), "block{inner{w=[2]} v=[1]}");
  EXPECT_EQ(dumpNode(*clone), "block{v=[1|9]}");
  EXPECT_EQ(clone->parent(), nullptr);
  auto again = original.deepClone();
  EXPECT_EQ(again->child(u"inner").parent(), again.get());
}

// Both lists share ownership of the child, so erasing it from one leaves it alive in the other.
// Indexes out of range, here 5 and -1, are ignored.
TEST(DataNodeTest, ErasedChildLivesOnInACopy) {
  auto root = parse(u"a { x = 1; } b = 2;");
  DataNode copy(*root);
  root->eraseChild(0);
  root->eraseChild(5);
  root->eraseChild(-1);
  EXPECT_EQ(dumpRoot(*root), "b=[2]");
  EXPECT_EQ(dumpRoot(copy), "a{x=[1]} b=[2]");
}

struct MergeCase {
  const char* name;
  const char16_t* target;
  const char16_t* source;
  std::string result;
};

std::ostream& operator<<(std::ostream& os, const MergeCase& c) {
  return os << c.name;
}

class DataNodeMergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(DataNodeMergeTest, MergesSourceIntoTarget) {
  const MergeCase& c = GetParam();
  auto target = parse(c.target);
  auto source = parse(c.source);
  // The source is dumped before and after, because merging must not alter it.
  const std::string sourceBefore = dumpRoot(*source);
  target->merge(*source);
  EXPECT_EQ(dumpRoot(*target), c.result);
  EXPECT_EQ(dumpRoot(*source), sourceBefore);
}

// An unsigned parameter erases the first child of its name and adds a new one behind the rest; an
// unsigned block merges into the first instead. Removal is all or nothing for each child: a- = 1,
// 7 leaves a = 1, 2 untouched because 7 is absent. Entries of one name apply in file order, so b-
// before b+ keeps the new block, while the reverse order removes it too.
const MergeCase kMergeCases[] = {
    {"AddValuesAppend", u"a = 1;", u"a+ = 2, 3;", "a=[1|2|3]"},
    {"AddValuesCreateMissingParameter", u"b = 1;", u"a+ = 2;", "a=[2] b=[1]"},
    {"AddValueToABlockOfThatName", u"b { x = 1; }", u"b+ = 7;", "b=[7]{x=[1]}"},
    {"AddBlockGoesInFrontOfItsName", u"b { x = 1; } b { x = 2; }", u"b+ { y = 3; }",
     "b{y=[3]} b{x=[1]} b{x=[2]}"},
    {"SetBlockMergesIntoFirstOfItsName", u"b { x = 1; } b { x = 2; }", u"b { y = 3; x = 4; }",
     "b{x=[4] y=[3]} b{x=[2]}"},
    {"SetBlockCreatesMissingBlock", u"a = 1;", u"b { y = 3; }", "a=[1] b{y=[3]}"},
    {"SetValueReplacesSingleParameter", u"a = 1, 2;", u"a = 9;", "a=[9]"},
    {"SetValueErasesFirstAndAddsBehindTheOthers", u"a = 1; a { k = 1; }", u"a = 9;", "a{k=[1]} a=[9]"},
    {"RemoveEmptyBlockPatternRemovesEveryBlockWithoutValues", u"b { x = 1; } b { y = 2; } c = 1;", u"b- { }",
     "c=[1]"},
    {"RemoveBlockPatternNeverRemovesParameters", u"b = 1;", u"b- { }", "b=[1]"},
    {"RemoveBlockWithChildrenRemovesOnlyMatchingBlocks",
     u"lang { id = 1; } lang { id = 2; } lang { id = 3, 1; n = x; }", u"lang- { id = 1; }", "lang{id=[2]}"},
    {"RemoveBlockMatchesNestedChildren", u"lang { area { code = 1; } } lang { area { code = 2; } }",
     u"lang- { area { code = 2; } }", "lang{area{code=[1]}}"},
    {"RemoveBlockNeedsEveryPatternChild", u"lang { id = 1; } lang { id = 1; name = x; }",
     u"lang- { id = 1; name = x; }", "lang{id=[1]}"},
    {"RemoveValuesTakesEveryOccurrence", u"a = 1, 2, 1, 3; a { }", u"a- = 1, 3;", "a=[2] a"},
    {"RemoveValuesKeepsEmptyParameter", u"a = 1;", u"a- = 1;", "a"},
    {"RemoveValuesNeedsAllOfThem", u"a = 1, 2;", u"a- = 1, 7;", "a=[1|2]"},
    {"ChildrenMadeByMergeGetModeSet", u"", u"a+ = 1; b+ { c+ { } }", "a=[1] b{c}"},
    {"RemoveThenAddInFileOrder", u"b { y = 1; }", u"b- { } b+ { x = 1; }", "b{x=[1]}"},
    {"AddThenRemoveInFileOrder", u"b { y = 1; }", u"b+ { x = 1; } b- { }", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, DataNodeMergeTest, ::testing::ValuesIn(kMergeCases),
                         [](const ::testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// The parser joins repeated parameters into one child, so two of them are built by merging: [1|2]
// becomes [] [1|2], then [1|5] [1|2], then [1|2] [2]. Removing 2 affects both. Removing 1 and 2
// together affects neither, since no child holds both any more.
TEST(DataNodeMergeSequenceTest, RemoveValuesFromEverySameNamedParameterThatHoldsThemAll) {
  auto target = parse(u"a = 1, 2;");
  target->merge(*parse(u"a+ { }"));      // a new, empty "a" in front
  target->merge(*parse(u"a+ = 1, 5;"));  // its values
  target->merge(*parse(u"a = 2;"));      // erases the first, adds a new "a" at the back
  ASSERT_EQ(dumpRoot(*target), "a=[1|2] a=[2]");
  target->merge(*parse(u"a- = 2;"));
  EXPECT_EQ(dumpRoot(*target), "a=[1] a");
  target->merge(*parse(u"a- = 1, 2;"));
  EXPECT_EQ(dumpRoot(*target), "a=[1] a");
}

TEST(DataNodeMergeSequenceTest, SetValueOnACopyLeavesTheOriginalAlone) {
  auto root = parse(u"block { v = 1; }");
  DataNode copy(root->child(u"block"));
  // Setting swaps the node in the copy's own list, so the shared v stays as it was. Adding with v+
  // would change it for both.
  copy.merge(*parse(u"v = 2;"));
  EXPECT_EQ(dumpNode(root->child(u"block")), "block{v=[1]}");
  EXPECT_EQ(dumpNode(copy), "block{v=[2]}");
}

// A pattern matches when the names agree and its values and children are all found in the node, in
// any order. An empty block pattern fits a block but not a parameter with values. Each pattern
// tree is a temporary that lives until matches has returned.
TEST(DataNodeMatchTest, PatternRules) {
  auto tree = parse(u"t { x = 1; y { z = 2; } } p = 1, 2;");
  const DataNode& t = tree->child(u"t");
  const DataNode& p = tree->child(u"p");
  EXPECT_TRUE(t.matches(parse(u"t { }")->child(u"t")));
  EXPECT_TRUE(t.matches(parse(u"t { y { z = 2; } }")->child(u"t")));
  EXPECT_FALSE(t.matches(parse(u"t { y { z = 3; } }")->child(u"t")));
  EXPECT_FALSE(t.matches(parse(u"u { }")->child(u"u")));
  EXPECT_FALSE(t.matches(parse(u"t = 1;")->child(u"t")));
  EXPECT_TRUE(p.matches(parse(u"p = 2;")->child(u"p")));
  EXPECT_TRUE(p.matches(parse(u"p = 2, 1;")->child(u"p")));
  EXPECT_FALSE(p.matches(parse(u"p = 3;")->child(u"p")));
  EXPECT_FALSE(p.matches(parse(u"p { }")->child(u"p")));
}

}  // namespace
