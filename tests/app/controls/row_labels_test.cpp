// The rules of a tree row's texts, without a window: where a link stands
// beside the label and what of it shows, and the text a row's segments are
// laid out from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/controls/row_link_fit.h"
#include "app/controls/segment_layout_text.h"

namespace {

// Seven pixels a character.
int Measure(const wxString& text) {
  return 7 * static_cast<int>(text.length());
}

const wxString kEllipsis(wxUniChar(0x2026));

// A row 400 pixels wide whose label ends at labelRight: the link keeps 8
// pixels from the label and 2 from the row's end; when it does not fit, its
// middle gives way, and it goes before it could cover the label.
TEST(RowLinkFitTest, TheLinkGivesWayToTheLabelShortenedInItsMiddle) {
  const wxString link = "http://127.0.0.1:8071/imported.css (line 3)";  // 43 characters, 301 px
  struct Case {
    const char* name;
    int labelRight;
    wxString shown;
    bool shortened;
  };
  const std::vector<Case> cases = {
      {"room to spare", 20, link, false},
      {"exactly enough", 400 - 2 - 301 - 8, link, false},
      {"one pixel short", 400 - 2 - 301 - 8 + 1, "http://127.0.0.1:807" + kEllipsis + "imported.css (line 3)",
       true},
      {"half the row", 200, "http://127.0." + kEllipsis + ".css (line 3)", true},
      {"room for the ellipsis alone", 400 - 2 - 7 - 8, kEllipsis, true},
      {"no room", 400 - 2 - 6 - 8, "", true},
      {"a label past the row", 500, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RowLinkFit fit = FitRowLink(link, c.labelRight, 400, Measure);
    EXPECT_EQ(fit.shown, c.shown);
    EXPECT_EQ(fit.shortened, c.shortened);
    EXPECT_EQ(fit.width, Measure(c.shown));
    if (!fit.shown.empty()) {
      EXPECT_EQ(fit.x, 400 - 2 - fit.width);
      EXPECT_GE(fit.x, c.labelRight + kRowLinkGap) << "the link never covers the label";
    }
  }
  const RowLinkFit none = FitRowLink("", 20, 400, Measure);
  EXPECT_TRUE(none.shown.empty());
  EXPECT_FALSE(none.shortened);
  EXPECT_EQ(none.x, 400);
}

TEST(RowLinkFitTest, ShortenMiddleKeepsTheEndsOfTheText) {
  EXPECT_EQ(ShortenMiddle("abcdefgh", 8), "abcdefgh");
  EXPECT_EQ(ShortenMiddle("abcdefgh", 5), "ab" + kEllipsis + "fgh");
  EXPECT_EQ(ShortenMiddle("abcdefgh", 1), kEllipsis + "h");
  EXPECT_EQ(ShortenMiddle("abcdefgh", 0), kEllipsis);
}

// Each segment between U+2068 and U+2069, so that no segment's writing
// direction moves another; the offsets name each segment with its isolates.
TEST(SegmentLayoutTextTest, IsolatesEverySegment) {
  const std::string fsi = "\xE2\x81\xA8", pdi = "\xE2\x81\xA9";
  struct Case {
    const char* name;
    std::vector<std::pair<wxString, std::uint32_t>> segments;
    std::string utf8;
    std::vector<int> begins, ends;
  };
  const wxString hebrew = wxString::FromUTF8("\xD7\x90\xD7\x91");
  const std::vector<Case> cases = {
      {"none", {}, "", {}, {}},
      {"markup around right-to-left words",
       {{"<p title=\"", 1}, {hebrew, 2}, {"\">", 1}, {hebrew, 3}, {"</p>", 1}},
       fsi + "<p title=\"" + pdi + fsi + "\xD7\x90\xD7\x91" + pdi + fsi + "\">" + pdi + fsi +
           "\xD7\x90\xD7\x91" + pdi + fsi + "</p>" + pdi,
       {0, 16, 26, 34, 44},
       {16, 26, 34, 44, 54}},
      {"an empty segment", {{"a", 1}, {"", 2}}, fsi + "a" + pdi + fsi + pdi, {0, 7}, {7, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SegmentLayoutText text;
    ASSERT_TRUE(MakeSegmentLayoutText(c.segments, text));
    EXPECT_EQ(text.utf8, c.utf8);
    EXPECT_EQ(text.begins, c.begins);
    EXPECT_EQ(text.ends, c.ends);
  }
  SegmentLayoutText text;
  EXPECT_FALSE(MakeSegmentLayoutText({{"a", 1}, {"b\nc", 2}}, text));
}

}  // namespace
