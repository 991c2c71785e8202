/*
 * Pins down the grammar of the data language and the exact wording and position of its
 * diagnostics. Each table row is converted to UTF-16 and parsed by DataNode::readText; the
 * resulting tree, dumped as text, and the message list must both equal the row. Three separate
 * tests cover a call without a message list, non-ASCII text, and the parents and modes of nested
 * nodes.
 */
#include "charset/data_parser.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "charset/data_node.h"
#include "data_tree_dump.h"

namespace {

using qv_test::dumpRoot;
using qv_test::narrow;
using qv_test::u16;

// The messages are compared in full and in order, so an empty list demands a parse without
// diagnostics. text is a std::string because one row contains a NUL.
struct ParseCase {
  const char* name;
  std::string text;
  std::string tree;
  std::vector<std::string> messages;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
  return os << c.name;
}

class DataParserTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DataParserTest, BuildsTreeAndDiagnostics) {
  const ParseCase& c = GetParam();
  // The parse must clear this entry, or it would appear in front of the expected messages.
  tools::DataMessages messages{u"left over from an earlier parse"};
  auto root = tools::DataNode::readText(u16(c.text), &messages);
  EXPECT_EQ(dumpRoot(*root), c.tree);
  std::vector<std::string> got;
  for (const auto& m : messages) got.push_back(narrow(m));
  EXPECT_EQ(got, c.messages);
  // A parsed root has an empty name, unlike a default-constructed node, which is called dummy.
  EXPECT_EQ(root->name(), u"");
  EXPECT_EQ(root->parent(), nullptr);
}

// Has to stay above kCases, whose initializers use it: objects in one file are initialised in the
// order of their definitions.
const std::string kBadSyntax = "warning: bad parameter syntax at line ";

const ParseCase kCases[] = {
    {"EmptyText", "", "", {}},
    {"OnlyWhiteSpaceAndComments", "  \n\t// a comment\n/* block\n comment */\n  ", "", {}},
    {"ParameterWithValues", "a = 1, 2 ,3;", "a=[1|2|3]", {}},
    {"BlockWithStatements", "b { x = 1; y { } }", "b{x=[1] y}", {}},
    {"SameParameterTwiceGivesOneChild", "a = 1; a = 2, 3;", "a=[1|2|3]", {}},
    {"SameBlockTwiceGivesTwoChildren", "b { x = 1; } b { x = 2; }", "b{x=[1]} b{x=[2]}", {}},
    {"ValueAfterBlockOfSameNameAddsToIt", "b { x = 1; } b = 5;", "b=[5]{x=[1]}", {}},
    {"ChildrenOrderedByName",
     "zeta = 1; beta = 2; alpha = 3; alphabet = 4;",
     "alpha=[3] alphabet=[4] beta=[2] zeta=[1]",
     {}},
    {"NothingBetweenEqualsAndSemicolonIsOneEmptyValue", "a = ;", "a=[]", {}},
    {"CommaBeforeSemicolonAddsEmptyLastValue", "a = x,;", "a=[x|]", {}},
    {"QuotedValueKeepsBlanksCommasSemicolons", "a = \"x, y; z\";", "a=[x, y; z]", {}},
    {"EscapedApostropheInApostropheQuotes", "a = 'it\\'s';", "a=[it's]", {}},
    {"QuotedNameSpansLines", "\"two\nlines\" = 1;", "two\nlines=[1]", {}},
    {"CommentInsideQuotedValueLosesRestOfLine", "a = \"x // gone\ny\";", "a=[x \ny]", {}},
    {"KnownEscapes", "a = \\t\\n\\\"\\'\\,\\;\\?\\\\\\{;", "a=[\t\n\"',;?\\{]", {}},
    {"EscapedLineBreakAndTabCharacters", "a = x\\\ty\\\nz;", "a=[x\ty\nz]", {}},
    {"EscapeBetweenTokensJoinsNextValue", "a \\t= x \\t;", "a=[\tx\t]", {}},
    {"EscapeInsideCommentStillCounts", "a = x /* \\; */ ;", "a=[x;]", {}},
    {"SlashAloneIsOrdinary", "url = http:/x/y;", "url=[http:/x/y]", {}},
    {"LineCommentInsideBlockCommentHidesItsEnd", "/* // */ a = 1;\n*/ b = 2;", "b=[2]", {}},
    {"NestedBlockComment", "/* /* inner */ still comment */ a = 1;", "a=[1]", {}},
    {"SignBehindName", "a+ = 1; b- = 2; c = 3;", "a(+)=[1] b(-)=[2] c=[3]", {}},
    {"SignAfterBlank", "a + = 1; b - { }", "a(+)=[1] b(-)", {}},
    {"SignOnQuotedName", "\"q+\" = 1;", "q(+)=[1]", {}},
    {"ClosingBraceWithSign", "b { a = 1; }+ c = 2;", "b{a=[1]} c=[2]", {}},
    {"NulCutsQuotedValue", std::string("a = \"x\0y\";", 10), "a=[x]", {}},
    {"QuotedTokenFollowedByLetters",
     "a = \"x\"y;",
     "a=[x]",
     {kBadSyntax + "1, col 8.", kBadSyntax + "1, col 10."}},
    {"LeadingBlankLinesAreNotCounted",
     "\r\n\n \v\f a = 1 x",
     "a=[1]",
     {kBadSyntax + "1, col 7.", kBadSyntax + "1, col 8."}},
    {"EmptyName",
     "\n  = 5;",
     "=[5]",
     {"warning: invalid (empty) name of element/parametr at line 1, col 1."}},
    {"NeitherEqualsNorBraceAfterName", "a ; b = 1;", "b=[1]", {kBadSyntax + "1, col 3."}},
    {"BraceDirectlyBehindNameJoinsName",
     "blk{\n  x = 1;\n}",
     "=[1]",
     {kBadSyntax + "2, col 3.", "warning: invalid (empty) name of element/parametr at line 2, col 5.",
      "error: unexpected closing brace at line 3, col 2."}},
    {"TopLevelClosingBraceStops",
     "a = 1;\n}\nb = 2;",
     "a=[1]",
     {"error: unexpected closing brace at line 3, col 1."}},
    {"TwoClosingBracesTogetherAreOneName",
     "b { a = 1; }}",
     "b{a=[1]}",
     {kBadSyntax + "1, col 14.", "warning : missing closing braces in the document."}},
    {"TextEndsInsideBlock",
     "b { a = 1; c { d = 2;",
     "b{a=[1] c{d=[2]}}",
     {"warning : missing closing braces in the document."}},
    {"UnknownEscapeDropsBothCharacters",
     "a = x\\}y;\nb = \\q;",
     "a=[xy] b=[]",
     {"warning (1, 8) : unrecognized character escape sequence: '\\}'. Skipping the sequence.",
      "warning (2, 7) : unrecognized character escape sequence: '\\q'. Skipping the sequence."}},
    {"BackslashAtTheEnd",
     "a = x\\",
     "a=[x]",
     {"warning (1, 7) : unrecognized character escape sequence: '\\'. Skipping the sequence.",
      kBadSyntax + "1, col 7."}},
    {"MissingSemicolonAtEnd", "a = 1", "a=[1]", {kBadSyntax + "1, col 6."}},
};

// The row name becomes part of the test name, so it must be unique and consist of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, DataParserTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// The text holds a stray x and a stray brace; without a list to fill, the parse must still return
// the tree built so far.
TEST(DataParserMessagesTest, NoListMeansDiagnosticsAreDropped) {
  auto root = tools::DataNode::readText(u"a = 1 x }");
  EXPECT_EQ(dumpRoot(*root), "a=[1]");
}

TEST(DataParserMessagesTest, UnicodeTextPassesThrough) {
  auto root = tools::DataNode::readText(u16("název = \"Česká republika\", 日本;"));
  EXPECT_EQ(dumpRoot(*root), "název=[Česká republika|日本]");
}

// A sign applies to its own entry alone: inner is Remove, the v inside it is Add, and the unsigned
// outer is Set.
TEST(DataParserMessagesTest, ParentsAndModesOfParsedNodes) {
  auto root = tools::DataNode::readText(u"outer { inner- { v+ = 1; } }");
  const tools::DataNode& outer = root->child(u"outer");
  const tools::DataNode& inner = outer.child(u"inner");
  EXPECT_EQ(outer.parent(), root.get());
  EXPECT_EQ(inner.parent(), &outer);
  EXPECT_EQ(inner.mode(), tools::DataNode::Remove);
  EXPECT_EQ(inner.child(u"v").mode(), tools::DataNode::Add);
  EXPECT_EQ(outer.mode(), tools::DataNode::Set);
}

}  // namespace
