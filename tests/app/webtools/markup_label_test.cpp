// The element tree's label maker alone, without a window: UTF-8 and runs
// from UTF-16, the characters that would break or turn a row shown
// otherwise, and the bounds that keep a row short whatever a page holds.

#include "app/webtools/markup_label.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using LabelRun = CExTreeCtrl::SegmentRun;

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The label maker below the tree: UTF-16 in, UTF-8 out, one run per piece
// counting characters, line breaks as spaces, a lone surrogate as U+FFFD;
// labels far longer than its first room, one after the other.
TEST(MarkupLabelTest, WritesEachPieceAsTheRowShowsIt) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string bytes;
    std::uint32_t characters;
  };
  const std::vector<Case> cases = {
      {"ASCII", u"paragraph 12", "paragraph 12", 12},
      {"line breaks", u"a\r\nb\nc", "a  b c", 6},
      {"line breaks among eights of units, then beyond ASCII", u"first line\r\nsecond line\u00E9 tail\n",
       "first line  second line\xC3\xA9 tail ", 30},
      {"two and three bytes", u"caf\u00E9 \u20AC", "caf\xC3\xA9 \xE2\x82\xAC", 6},
      {"a pair", u"\U0001F600!", "\xF0\x9F\x98\x80!", 2},
      {"a high surrogate alone, then ASCII", std::u16string(u"x") + char16_t(0xD83D) + u"y", "x\xEF\xBF\xBDy",
       3},
      {"a low surrogate alone at the end", std::u16string(u"\u00E9") + char16_t(0xDE00),
       "\xC3\xA9\xEF\xBF\xBD", 2},
      {"empty", u"", "", 0},
  };
  MarkupLabel label;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label.Piece("<", 1);
    label.Text(c.text.data(), c.text.size(), 2);
    label.Piece("/>", 3);
    EXPECT_EQ("<" + c.bytes + "/>", std::string(label.Bytes()));
    ASSERT_EQ(3u, label.RunCount());
    EXPECT_EQ((CExTreeCtrl::SegmentRun{1, 1}), label.Runs()[0]);
    EXPECT_EQ((CExTreeCtrl::SegmentRun{c.characters, 2}), label.Runs()[1]);
    EXPECT_EQ((CExTreeCtrl::SegmentRun{2, 3}), label.Runs()[2]);
    label.Clear();
  }
  // Many pieces and a long text (in a label with the bounds of a tool
  // tip): the room grows, the start stays.
  MarkupLabel tip(6000, 20000);
  std::u16string long_text(5000, u'\u00E9');
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    tip.Piece("=\"", 7);
    expected += "=\"";
  }
  tip.Text(long_text.data(), long_text.size(), 8);
  for (int i = 0; i < 5000; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(expected, std::string(tip.Bytes()));
  ASSERT_EQ(101u, tip.RunCount());
  EXPECT_EQ((CExTreeCtrl::SegmentRun{2, 7}), tip.Runs()[99]);
  EXPECT_EQ((CExTreeCtrl::SegmentRun{5000, 8}), tip.Runs()[100]);
  tip.Clear();
  EXPECT_EQ(0u, tip.Bytes().size());
  EXPECT_EQ(0u, tip.RunCount());
}

// A NUL as U+FFFD, other controls as their pictures, the bidirectional
// formatting characters as references: none of them can turn the markup
// around it or hide that it is there.
TEST(MarkupLabelTest, ShowsControlAndBidiCharactersSoTheyNeverReorderTheRow) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string bytes;
    std::uint32_t characters;
  };
  const std::vector<Case> cases = {
      {"a NUL before text that reads like a tag", std::u16string(1, u'\0') + u"p>tag", "\xEF\xBF\xBDp>tag",
       6},
      {"right-to-left override", u"\u202E", "&#x202E;", 8},
      {"an override opening a text", u"\u202Ebidi class", "&#x202E;bidi class", 18},
      {"embeddings, marks and isolates",
       u"\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069",
       "&#x061C;&#x200E;&#x200F;&#x202A;&#x202B;&#x202C;&#x202D;&#x2066;&#x2067;&#x2068;&#x2069;", 88},
      {"C0 controls and DEL as pictures",
       u"a\x01"
       u"b\x1B\x7F",
       "a\xE2\x90\x81"
       "b\xE2\x90\x9B\xE2\x90\xA1",
       5},
      {"a tab stays", u"a\tb", "a\tb", 3},
      {"a NUL inside the first eight units",
       std::u16string(u"0123\0"
                      u"5678901234",
                      15),
       "0123\xEF\xBF\xBD"
       "5678901234",
       15},
      {"an override after sixteen ASCII units", u"0123456789abcdef\u202Eg", "0123456789abcdef&#x202E;g", 25},
      {"right-to-left letters stay as they are", u"\u05D0\u05D1", "\xD7\x90\xD7\x91", 2},
  };
  MarkupLabel label;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label.Clear();
    label.Piece("\"", 1);
    label.Text(c.text.data(), c.text.size(), 2);
    label.Piece("\"", 1);
    EXPECT_EQ("\"" + c.bytes + "\"", std::string(label.Bytes()));
    ASSERT_EQ(3u, label.RunCount());
    EXPECT_EQ((LabelRun{c.characters, 2}), label.Runs()[1]);
    EXPECT_FALSE(label.Shortened());
  }
}

// A text shows at most kPieceMax characters, then "…"; a label stops
// taking pieces once it has about kLabelMax characters.
TEST(MarkupLabelTest, KeepsEveryTextAndTheWholeLabelShort) {
  static_assert(MarkupLabel::kPieceMax == 200, "the cases count on it");
  const std::string ellipsis = "\xE2\x80\xA6";
  struct Case {
    const char* name;
    std::u16string text;
    std::string bytes;
    std::uint32_t characters;
    bool shortened;
  };
  std::u16string pairAtTheEdge(199, u'a');
  pairAtTheEdge += u"\U0001F600\U0001F600";
  const std::vector<Case> cases = {
      {"a megabyte of ASCII", std::u16string(1 << 20, u'x'), std::string(200, 'x') + ellipsis, 201, true},
      {"a megabyte beyond ASCII", std::u16string(1 << 20, u'\u00E9'), Repeat("\xC3\xA9", 200) + ellipsis, 201,
       true},
      {"exactly the bound", std::u16string(200, u'y'), std::string(200, 'y'), 200, false},
      {"one more", std::u16string(201, u'y'), std::string(200, 'y') + ellipsis, 201, true},
      {"a pair is one character and never split", pairAtTheEdge,
       std::string(199, 'a') + "\xF0\x9F\x98\x80" + ellipsis, 201, true},
      {"references count what they show", std::u16string(100, u'\u202E'), Repeat("&#x202E;", 25) + ellipsis,
       201, true},
  };
  MarkupLabel label;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    label.Clear();
    label.Text(c.text.data(), c.text.size(), 5);
    label.Piece(">", 1);
    EXPECT_EQ(c.bytes + ">", std::string(label.Bytes()));
    ASSERT_EQ(2u, label.RunCount());
    EXPECT_EQ((LabelRun{c.characters, 5}), label.Runs()[0]);
    EXPECT_EQ(c.shortened, label.Shortened());
    EXPECT_FALSE(label.Full());
  }

  // A start tag of ten thousand attributes: the label fills, ends in "…"
  // and takes nothing more.
  label.Clear();
  label.Piece("<", 1);
  label.Text(u"div", 3, 2);
  int written = 0;
  for (int i = 0; i < 10000 && !label.Full(); ++i, ++written) {
    const std::u16string name = u"data-a" + std::u16string(1, u'0' + i % 10);
    label.Piece(" ", 1);
    label.Text(name.data(), name.size(), 3);
    label.Piece("=\"", 1);
    label.Text(u"12", 2, 4);
    label.Piece("\"", 1);
  }
  EXPECT_TRUE(label.Full());
  EXPECT_LT(written, 100);
  std::uint32_t characters = 0;
  for (std::size_t i = 0; i < label.RunCount(); ++i) characters += label.Runs()[i].length;
  EXPECT_GE(characters, MarkupLabel::kLabelMax);
  EXPECT_LE(characters, MarkupLabel::kLabelMax + 20);
  const std::string bytes(label.Bytes());
  EXPECT_EQ(ellipsis, bytes.substr(bytes.size() - ellipsis.size()));
  const std::size_t runs = label.RunCount();
  label.Piece(">", 1);
  label.Text(u"more", 4, 2);
  EXPECT_EQ(bytes, std::string(label.Bytes()));
  EXPECT_EQ(runs, label.RunCount());
  label.Clear();
  EXPECT_FALSE(label.Full());
  EXPECT_FALSE(label.Shortened());
  label.Piece(">", 1);
  EXPECT_EQ(">", std::string(label.Bytes()));
}

}  // namespace
