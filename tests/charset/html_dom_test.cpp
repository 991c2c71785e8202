/*
 * Checks the tree that DOMSAXListener::buildTree makes from HTML text, including unclosed,
 * unmatched and cut-off tags. Table rows compare a whole tree, printed by dump, with a string. The
 * other tests look at lookups, parent links, ownership of subtrees and very deep nesting.
 */
#include "charset/html_dom.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace {

using htmlparser::HTMLNode;
using htmlparser::HTMLNodeTag;
using htmlparser::String;

// Callers pass temporaries and go on using the tree afterwards, so its nodes must not point into
// html.
std::shared_ptr<HTMLNodeTag> build(const std::u16string& html) {
  tools::U16InputStream in(html.data(), html.size());
  return htmlparser::DOMSAXListener::buildTree(in);
}

// A compact picture of a subtree: tag(children), "text", !comment.
std::string dump(const HTMLNode& node) {
  std::string out;
  auto narrow = [](const String& s) {
    std::string n;
    for (char16_t c : s) n += c < 0x80 ? static_cast<char>(c) : '?';
    return n;
  };
  // The type decides which cast is valid; whatever is neither text nor comment is treated as a
  // tag. The function recurses once per level, so it suits shallow trees.
  switch (node.getType()) {
    case HTMLNode::Text:
      return "\"" + narrow(static_cast<const htmlparser::HTMLNodeText&>(node).getText()) + "\"";
    case HTMLNode::Comment:
      return "!" + narrow(static_cast<const htmlparser::HTMLNodeComment&>(node).getText());
    default: {
      const auto& tag = static_cast<const HTMLNodeTag&>(node);
      out = narrow(tag.getName());
      for (const auto& a : tag.attributes()) out += "[" + narrow(a.first) + "=" + narrow(a.second) + "]";
      if (!tag.children().empty()) {
        out += "(";
        for (std::size_t i = 0; i < tag.children().size(); ++i)
          out += (i ? " " : "") + dump(*tag.children()[i]);
        out += ")";
      }
      return out;
    }
  }
}

struct TreeCase {
  const char* name;
  std::u16string html;
  const char* tree;
};

class DOMSAXListenerTest : public testing::TestWithParam<TreeCase> {};

TEST_P(DOMSAXListenerTest, Tree) {
  EXPECT_EQ(dump(*build(GetParam().html)), GetParam().tree);
}

// An end tag closes the nearest open element of its name and everything inside it: after </a> the
// x lands under the root. One that matches nothing, such as </zz>, closes all open elements.
// Without an end tag a second li nests in the first. The two blanks before p in the comment row
// are the comment's own trailing blank and the separator.
const TreeCase kTrees[] = {
    {"Empty", u"", "root"},
    {"Nested", u"<html><head><title>T</title></head><body>b</body></html>",
     "root(html(head(title(\"T\")) body(\"b\")))"},
    {"VoidTagsAreLeaves", u"<head><meta a=1><link b=2></head>", "root(head(meta[a=1] link[b=2]))"},
    {"UnclosedElementsStayWhereOpened", u"<ul><li>a<li>b", "root(ul(li(\"a\" li(\"b\"))))"},
    {"EndTagClosesEverythingOpenedAfterIt", u"<a><b><c></a>x", "root(a(b(c)) \"x\")"},
    {"UnmatchedEndTagClosesAll", u"<a><b></zz>x<c>", "root(a(b) \"x\" c)"},
    {"DuplicateAttributesKept", u"<p id=1 id=2>", "root(p[id=1][id=2])"},
    {"CommentsAndDeclarations", u"<!DOCTYPE html><!-- c --><p>", "root(!DOCTYPE html ! c  p)"},
    {"ScriptBody", u"<head><script>a<b</script><meta c=d></head>", "root(head(script(\"a<b\") meta[c=d]))"},
    {"ProcessingInstructionWithAttributes", u"<?xml v=\"1\"?><r/>", "root(?xml[v=1] r)"},
};

INSTANTIATE_TEST_SUITE_P(Html, DOMSAXListenerTest, testing::ValuesIn(kTrees),
                         [](const testing::TestParamInfo<TreeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(HTMLNodeTagTest, LookupsAndParents) {
  const auto root = build(u"<html><head><meta content=x content=y><meta></head></html>");
  const auto html = root->getChildTag(u"html");
  ASSERT_EQ(html->getName(), u"html");
  EXPECT_EQ(html->getParent(), root);
  EXPECT_EQ(root->getParent(), nullptr);
  const auto head = html->getChildTag(u"head");
  ASSERT_EQ(head->children().size(), 2u);
  const auto& meta = static_cast<const HTMLNodeTag&>(*head->children()[0]);
  const auto content = meta.findAttribute(u"content");
  ASSERT_NE(content, meta.attributes().end());
  EXPECT_EQ(content->second, u"x") << "the first of duplicate attributes";
  EXPECT_EQ(meta.findAttribute(u"Content"), meta.attributes().end()) << "names compare exactly";

  // A failed lookup yields a detached dummy tag instead of null, so calls can be chained. The
  // child count below shows that it was not inserted.
  const auto missing = html->getChildTag(u"body");
  EXPECT_EQ(missing->getName(), u"dummy");
  EXPECT_TRUE(missing->children().empty());
  EXPECT_EQ(missing->getParent(), nullptr);
  EXPECT_EQ(root->getChildTag(u"HTML")->getName(), u"dummy");
  EXPECT_EQ(html->children().size(), 1u) << "a lookup adds nothing to the tree";
}

TEST(HTMLNodeTagTest, TextNodesAreNotChildTags) {
  // A text child never answers a tag lookup, even when its text is the name.
  const auto root = build(u"head<head>");
  ASSERT_EQ(root->children().size(), 2u);
  EXPECT_EQ(root->children()[0]->getType(), HTMLNode::Text);
  EXPECT_EQ(root->getChildTag(u"head"), root->children()[1]);
}

// A node owns its children but does not keep its parent alive. Holding b therefore preserves c and
// the text, while a and the root are destroyed with the block.
TEST(HTMLNodeTagTest, SubtreeHeldElsewhereSurvivesTheTree) {
  std::shared_ptr<HTMLNodeTag> kept;
  {
    const auto root = build(u"<a><b><c>deep</c></b></a>");
    kept = root->getChildTag(u"a")->getChildTag(u"b");
  }
  EXPECT_EQ(kept->getParent(), nullptr) << "its parent went with the tree";
  EXPECT_EQ(dump(*kept), "b(c(\"deep\"))");
}

// A million nested tags (and a page cut off in the middle of them) build
// and tear down without recursion.
TEST(HTMLNodeTagTest, DeepNestingBuildsAndTearsDown) {
  const std::size_t depth = 1000000;
  std::u16string html;
  html.reserve(depth * 3 + 16);
  for (std::size_t i = 0; i < depth; ++i) html += u"<a>";
  // The text ends inside a quoted value, yet the tag and the part of the attribute read so far
  // must reach the tree.
  html += u"<b x=\"cut";
  auto root = build(html);
  std::size_t levels = 0;
  std::shared_ptr<HTMLNodeTag> tag = root;
  // Walks down in a loop, because dump would recurse a million levels deep.
  while (!tag->children().empty()) {
    tag = std::static_pointer_cast<HTMLNodeTag>(tag->children().back());
    ++levels;
  }
  // The million a elements plus the final b; the root is the starting point and is not counted.
  EXPECT_EQ(levels, depth + 1);
  EXPECT_EQ(tag->getName(), u"b");
  ASSERT_EQ(tag->attributes().size(), 1u);
  EXPECT_EQ(tag->attributes()[0].second, u"cut");
  // Releasing the innermost node first leaves root as the sole owner, so the next line tears down
  // the entire chain at once.
  tag.reset();
  root.reset();  // must not overflow the stack
}

}  // namespace
