// The owner-drawn tree and its view in test frames: what a row looks like
// for each kind of record (pixels of screenshots), where hit tests land,
// the hot link and its repaints, clicks and keys that select nothing, a
// scrolled view against a full repaint, a hundred thousand items, deleted
// handles, in-place label editing with real keys and clicks, and the
// view's table of clicks.
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include <glib.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/control_notify.h"
#include "app/controls/ex_tree_ctrl.h"
#include "app/controls/ex_tree_view.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/row_link_fit.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;
using qv_test::near_colour;
using qv_test::screen_image;

// Record colours (COLORREF, 0x00BBGGRR) and what the screen shows of them.
constexpr std::uint32_t kRedRef = 0x0000FF;
constexpr std::uint32_t kGreenRef = 0x00A000;
constexpr std::uint32_t kBlueRef = 0xFF0000;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00A000;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kHighlight = 0xE6E6F5;  // RGB(230, 230, 245)
constexpr std::uint32_t kSuffix = 0x323232;     // RGB(50, 50, 50)
// Text is smoothed: the stems of a glyph carry the full colour, the edges
// mix it with the background.
constexpr int kInk = 40;

// Counts the paint events of one window and the motion events it handles.
class EventCounter : public wxEventFilter {
 public:
  explicit EventCounter(wxWindow* window) : window_(window) { wxEvtHandler::AddFilter(this); }
  ~EventCounter() override { wxEvtHandler::RemoveFilter(this); }
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventObject() == window_) {
      if (event.GetEventType() == wxEVT_PAINT) ++paints;
      if (event.GetEventType() == wxEVT_MOTION) ++motions;
      if (event.GetEventType() == wxEVT_LEAVE_WINDOW) ++leaves;
      if (event.GetEventType() == wxEVT_ENTER_WINDOW) ++enters;
    }
    return Event_Skip;
  }
  int paints = 0, motions = 0, leaves = 0, enters = 0;

 private:
  wxWindow* window_;
};

// A screenshot of a window read in its client coordinates.
struct Pixels {
  screen_image image;
  wxPoint origin;

  std::uint32_t at(int x, int y) const { return image.at(origin.x + x, origin.y + y); }
  int count(const wxRect& r, std::uint32_t colour, int tolerance = kInk) const {
    return image.count(origin.x + r.x, origin.y + r.y, r.width, r.height, colour, tolerance);
  }
  // The leftmost and rightmost x in the rectangle with a pixel of the colour;
  // {-1, -1} when there is none.
  std::pair<int, int> span(const wxRect& r, std::uint32_t colour, int tolerance = kInk) const {
    int left = -1, right = -1;
    for (int x = r.x; x < r.x + r.width; ++x) {
      for (int y = r.y; y < r.y + r.height; ++y) {
        if (near_colour(at(x, y), colour, tolerance)) {
          if (left < 0) left = x;
          right = x;
          break;
        }
      }
    }
    return {left, right};
  }
  // Whether every pixel of the rectangle is the colour.
  bool all(const wxRect& r, std::uint32_t colour, int tolerance = 0) const {
    return count(r, colour, tolerance) == r.width * r.height;
  }
};

// Labels made on request from the item's data: the pieces segments(data)
// gives, joined; each item asked for is noted with the kind it came with.
class SourceOfLabels : public CExTreeCtrl::LabelSource {
 public:
  using Segments = std::vector<std::pair<wxString, std::uint32_t>>;
  explicit SourceOfLabels(std::function<Segments(std::intptr_t data, int kind)> segments)
      : segments_(std::move(segments)) {}

  Label MakeItemLabel(HTREEITEM item, std::intptr_t data, int kind) override {
    asked.emplace_back(item, kind);
    utf8_.clear();
    runs_.clear();
    for (const auto& [text, colour] : segments_(data, kind)) {
      utf8_ += text.utf8_str();
      runs_.push_back({static_cast<std::uint32_t>(text.length()), colour});
    }
    return {utf8_, runs_.data(), runs_.size()};
  }
  // How many times the item was asked for.
  int Asked(HTREEITEM item) const {
    return static_cast<int>(
        std::count_if(asked.begin(), asked.end(), [&](const auto& entry) { return entry.first == item; }));
  }

  std::vector<std::pair<HTREEITEM, int>> asked;

 private:
  std::function<Segments(std::intptr_t, int)> segments_;
  std::string utf8_;
  std::vector<CExTreeCtrl::SegmentRun> runs_;
};

class TreeTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    frame_ = NewFrame(wxSize(560, 400));
    host_ = new wxPanel(frame_);
    tree_ = new CExTreeCtrl(host_, 1010, wxPoint(0, 0), wxSize(420, 320),
                            TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS);
    // Large enough for solid stems in every colour checked.
    tree_->SetFont(MakePointFont(120, "Courier New"));
    ShowActive(frame_);
  }

  Pixels Take(wxWindow* window = nullptr) {
    if (window == nullptr) window = tree_;
    Pixels pixels;
    pixels.image = Shot(window);
    pixels.origin = window->GetScreenPosition();
    return pixels;
  }

  // How many pixels of the tree's rows differ between two shots: the rows
  // without the scroll bar's strip (the toolkit shows its indicator there
  // when the bar moves or the pointer passes).
  int DifferingRowPixels(const Pixels& a, const Pixels& b) {
    const wxRect rows(0, 0, tree_->GetClientSize().x - 20, tree_->GetClientSize().y);
    int count = 0;
    for (int y = rows.y; y < rows.GetBottom(); ++y) {
      for (int x = rows.x; x < rows.GetRight(); ++x) count += a.at(x, y) != b.at(x, y);
    }
    return count;
  }

  // Scrolls by steps both ways: each moves the rows, and what it leaves
  // on the screen is what a full repaint draws.
  void ExpectScrollingAsARepaint() {
    for (int step : {3, 1, 7, -2, 12, -9}) {
      const Pixels before = Take();
      tree_->ScrollRows(step);
      const Pixels scrolled = Take();
      EXPECT_GT(DifferingRowPixels(before, scrolled), 0) << "scrolling " << step;
      tree_->Refresh();
      EXPECT_EQ(0, DifferingRowPixels(scrolled, Take())) << "after scrolling " << step;
    }
  }

  wxRect Label(HTREEITEM item) {
    wxRect rect;
    EXPECT_TRUE(tree_->GetItemRect(item, &rect, true));
    return rect;
  }
  wxRect Row(HTREEITEM item) {
    wxRect rect;
    EXPECT_TRUE(tree_->GetItemRect(item, &rect, false));
    return rect;
  }
  // The left edge of the item's link, found through its hit test.
  int LinkLeft(HTREEITEM item) {
    const wxRect row = Row(item);
    for (int x = 0; x < row.width; ++x) {
      if (tree_->IsPointOnItemLink(item, wxPoint(x, row.y + row.height / 2))) return x;
    }
    return -1;
  }

  qv_test::TestFrame* frame_ = nullptr;
  wxPanel* host_ = nullptr;
  CExTreeCtrl* tree_ = nullptr;
};

TEST_F(TreeTest, AnItemWithoutRecordShowsTheBaseLookAndItsHitTest) {
  wxImageList images(16, 16);
  wxBitmap green(16, 16);
  {
    wxMemoryDC dc(green);
    dc.SetBackground(wxBrush(wxColour(0, 160, 0)));
    dc.Clear();
  }
  images.Add(green);
  tree_->SetImageList(&images);
  HTREEITEM parent = tree_->InsertItem("parent", 0, 0);
  HTREEITEM child = tree_->InsertItem("child", 0, 0, parent);
  HTREEITEM leaf = tree_->InsertItem("leaf", 0, 0);
  tree_->SetItemState(leaf, TVIS_BOLD, TVIS_BOLD);
  tree_->Expand(parent, TVE_EXPAND);
  const Pixels shot = Take();
  const std::uint32_t window = DisplayTest::Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  const std::uint32_t text = DisplayTest::Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));

  for (HTREEITEM item : {parent, child, leaf}) {
    const wxRect label = Label(item);
    const wxRect row = Row(item);
    SCOPED_TRACE(tree_->GetItemText(item).ToStdString());
    // The label's text extent plus margins, at the item's indentation, after
    // the icon and its gap; the row across the client width.
    const int level = item == child ? 1 : 0;
    EXPECT_EQ((level + 1) * CExTreeCtrl::kIndent + 16 + CExTreeCtrl::kIconGap, label.x);
    EXPECT_EQ(0, row.x);
    EXPECT_EQ(tree_->GetClientSize().x, row.width);
    EXPECT_EQ(tree_->GetRowHeight(), row.height);
    // The label in the window text colour on the window's background, the
    // icon before it.
    EXPECT_GT(shot.count(label, text), 3);
    EXPECT_TRUE(near_colour(window, shot.at(label.GetRight() + 4, label.y + 1), 0));
    EXPECT_GT(shot.count(wxRect(label.x - 16 - CExTreeCtrl::kIconGap, label.y + 1, 16, 14), kGreen, 0), 100);
    // A button only for the item with children (no lines elsewhere).
    const wxRect cell(label.x - 16 - CExTreeCtrl::kIconGap - CExTreeCtrl::kIndent, row.y,
                      CExTreeCtrl::kIndent, row.height);
    const int marks = cell.width * cell.height - shot.count(cell, window, 0);
    if (item == parent) {
      EXPECT_GT(marks, 4);
    } else {
      EXPECT_EQ(0, marks);
    }
  }

  struct Case {
    const char* where;
    wxPoint point;
    HTREEITEM item;
    unsigned int flags;
  };
  const wxRect parentRow = Row(parent);
  const wxRect childRow = Row(child);
  const wxRect parentLabel = Label(parent);
  const int mid = parentRow.height / 2;
  const Case cases[] = {
      {"button", {CExTreeCtrl::kIndent / 2, parentRow.y + mid}, parent, TVHT_ONITEMBUTTON},
      {"indent without button", {CExTreeCtrl::kIndent / 2, childRow.y + mid}, child, TVHT_ONITEMINDENT},
      {"icon", {CExTreeCtrl::kIndent + 4, parentRow.y + mid}, parent, TVHT_ONITEMICON},
      {"label", {parentLabel.x + 3, parentRow.y + mid}, parent, TVHT_ONITEMLABEL},
      {"right of the label", {parentLabel.GetRight() + 10, parentRow.y + mid}, parent, TVHT_ONITEMRIGHT},
      {"below the rows", {40, Row(leaf).GetBottom() + 20}, nullptr, TVHT_NOWHERE},
      {"left of the client", {-3, parentRow.y + mid}, nullptr, TVHT_TOLEFT},
  };
  for (const Case& c : cases) {
    unsigned int flags = 0;
    EXPECT_EQ(c.item, tree_->HitTest(c.point, &flags)) << c.where;
    EXPECT_EQ(c.flags, flags) << c.where;
  }
  tree_->SetImageList(nullptr);
}

TEST_F(TreeTest, RecordsDrawTheirPartsInTheirColours) {
  tree_->SetSize(520, 320);
  HTREEITEM segmented = tree_->InsertSegmentedItem(
      {{"RRRR", kRedRef}, {"GGGG", kGreenRef}, {"BBBB", kBlueRef}}, TVI_ROOT, false);
  HTREEITEM plain = tree_->InsertItem("::::::");
  tree_->SetItemTextColor(plain, kRedRef);
  HTREEITEM struck = tree_->InsertItem("::::::");
  tree_->SetItemTextColor(struck, kRedRef);
  tree_->SetItemStrikeOut(struck, true);
  HTREEITEM highlighted = tree_->InsertItem("highlighted");
  tree_->InsertItem("child", highlighted);
  tree_->SetItemHighlight(highlighted);
  HTREEITEM following = tree_->InsertItem("rule");
  tree_->SetItemTextColor(following, kRedRef);
  tree_->SetItemSuffix(following, "{", -1);
  HTREEITEM fixed = tree_->InsertItem("rule");
  tree_->SetItemTextColor(fixed, kRedRef);
  tree_->SetItemSuffix(fixed, "}", 200);
  HTREEITEM linked = tree_->InsertItem("rule");
  tree_->SetItemTextColor(linked, kRedRef);
  tree_->SetItemLink(linked, "site.css");
  const Pixels shot = Take();
  const int width = tree_->GetClientSize().x;

  // Segments one after the other, each in its colour.
  {
    const wxRect label = Label(segmented);
    const auto red = shot.span(label, kRed);
    const auto green = shot.span(label, kGreen);
    const auto blue = shot.span(label, kBlue);
    ASSERT_GE(red.first, label.x);
    EXPECT_LT(red.second, green.first);
    EXPECT_LT(green.second, blue.first);
    EXPECT_LE(blue.second, label.GetRight());
  }
  // Strike-out: one line of ink across the label, which the same text
  // without it lacks.
  {
    auto longestLine = [&](HTREEITEM item) {
      const wxRect label = Label(item);
      int longest = 0;
      for (int y = label.y; y <= label.GetBottom(); ++y) {
        // The line is thin and smoothed: any clearly red pixel counts.
        longest = std::max(longest, shot.count(wxRect(label.x, y, label.width, 1), kRed, 100));
      }
      return longest;
    };
    const int textWidth = Label(struck).width - 4;
    EXPECT_GE(longestLine(struck), textWidth * 8 / 10);
    EXPECT_LT(longestLine(plain), textWidth / 2);
  }
  // The highlighted row is filled across its whole width, the button cell
  // included (no button, no icon drawn over it).
  {
    const wxRect row = Row(highlighted);
    const wxRect label = Label(highlighted);
    EXPECT_TRUE(shot.all(wxRect(0, row.y, label.x, row.height), kHighlight));
    EXPECT_TRUE(
        shot.all(wxRect(label.GetRight() + 1, row.y, width - label.GetRight() - 1, row.height), kHighlight));
    EXPECT_TRUE(near_colour(shot.at(label.x + 1, row.y + 1), kHighlight, 0));
  }
  // A suffix just after the label, in its grey.
  {
    const wxRect label = Label(following);
    const auto red = shot.span(Row(following), kRed);
    const auto grey = shot.span(Row(following), kSuffix, 12);
    EXPECT_LE(red.second, label.GetRight());
    EXPECT_GT(grey.first, label.GetRight());
    EXPECT_LE(grey.first, label.GetRight() + 12);
  }
  // A suffix at a fixed x, far from its label.
  {
    const auto grey = shot.span(Row(fixed), kSuffix, 12);
    EXPECT_GE(grey.first, 200);
    EXPECT_LT(grey.first, 200 + 12);
  }
  // The link right-aligned in blue; the label stays red.
  {
    const wxRect row = Row(linked);
    const auto blue = shot.span(row, kBlue);
    EXPECT_GE(blue.second, width - 8);
    EXPECT_GE(blue.first, LinkLeft(linked));
    EXPECT_GT(shot.count(Label(linked), kRed), 3);
    EXPECT_EQ(0, shot.count(Label(linked), kBlue));
  }
}

// Segments are drawn together: each colour must stay on its own segment's
// letters, also where letters take several bytes, and a link too long for
// its row gives way to the segments rather than cut them.
TEST_F(TreeTest, SegmentsKeepTheirColoursOnTheirLettersAndTheLinkGivesWayToThem) {
  // Two-byte and three-byte letters.
  const std::vector<std::pair<wxString, std::uint32_t>> letters = {
      {wxString::FromUTF8("\xC3\xA9\xC3\xA9"), kRedRef},                        // two e acute
      {wxString::FromUTF8("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"), kGreenRef},  // three euro signs
      {wxString::FromUTF8("\xC3\xBC\xC3\xBC"), kBlueRef},                       // two u diaeresis
  };
  HTREEITEM multibyte = tree_->InsertSegmentedItem(letters, TVI_ROOT, false);
  constexpr std::uint32_t kOliveRef = 0x00A0A0;
  constexpr std::uint32_t kOlive = 0xA0A000;
  HTREEITEM cut = tree_->InsertSegmentedItem(
      {{"RRRR", kRedRef}, {"GGGGGGGG", kGreenRef}, {"OOOO", kOliveRef}}, TVI_ROOT, false);
  const wxString link = "a-rather-long-style-sheet.css";
  tree_->SetItemLink(cut, link);
  Take();
  // The width at which the whole link would begin in the middle of the
  // green segment.
  const int cutLeft = Label(cut).x + 2;
  const int redWidth = tree_->GetTextExtent("RRRR").x;
  const int greenWidth = tree_->GetTextExtent("GGGGGGGG").x;
  const int oliveWidth = tree_->GetTextExtent("OOOO").x;
  const int wholeLinkLeft = LinkLeft(cut);
  ASSERT_GT(wholeLinkLeft, Label(cut).GetRight());
  tree_->SetSize(tree_->GetSize().x - (wholeLinkLeft - (cutLeft + redWidth + greenWidth / 2)), 320);
  const Pixels shot = Take();

  {
    const wxRect label = Label(multibyte);
    int x = label.x + 2;
    for (const auto& [text, colourRef] : letters) {
      const int width = tree_->GetTextExtent(text).x;
      const std::uint32_t colour = DisplayTest::Rgb(ColorRefToColour(colourRef));
      const auto span = shot.span(label, colour);
      SCOPED_TRACE(text.utf8_string());
      EXPECT_GE(span.first, x - 1);
      EXPECT_LE(span.second, x + width);
      EXPECT_GT(span.second - span.first, width / 2);
      x += width;
    }
  }
  {
    const wxRect row = Row(cut);
    const auto red = shot.span(row, kRed);
    const auto green = shot.span(row, kGreen);
    const auto olive = shot.span(row, kOlive);
    EXPECT_GE(red.first, cutLeft - 1);
    EXPECT_LE(red.second, cutLeft + redWidth);
    EXPECT_GE(green.first, cutLeft + redWidth - 1);
    EXPECT_GT(green.second, cutLeft + redWidth + greenWidth * 3 / 4);
    EXPECT_GT(olive.second, cutLeft + redWidth + greenWidth + oliveWidth / 2);
    // The link, shortened, after the label; its whole text in the tip.
    const int linkLeft = LinkLeft(cut);
    ASSERT_GT(linkLeft, 0);
    EXPECT_GE(linkLeft, Label(cut).GetRight() + 1 + kRowLinkGap);
    const auto blue = shot.span(row, kBlue);
    EXPECT_GE(blue.first, linkLeft);
    EXPECT_EQ(tree_->ToolTipAt(wxPoint(linkLeft + 3, row.y + row.height / 2)), link);
  }
}

// Segments written right to left stay where their order puts them: an
// attribute value and the text after it, both Hebrew, with only markup
// between them, are not turned into one right-to-left run with the markup
// inside, and a row whose first letter is Hebrew still reads from the
// left.
TEST_F(TreeTest, SegmentsWrittenRightToLeftKeepTheirOrderAmongTheMarkup) {
  const wxString alef = wxString::FromUTF8("\xD7\x90\xD7\x90\xD7\x90");
  const wxString bet = wxString::FromUTF8("\xD7\x91\xD7\x91\xD7\x91");
  HTREEITEM tag = tree_->InsertSegmentedItem(
      {{"<p t=\"", kRedRef}, {alef, kGreenRef}, {"\">", kRedRef}, {bet, kBlueRef}, {"</p>", kRedRef}},
      TVI_ROOT, false);
  HTREEITEM text = tree_->InsertSegmentedItem({{bet, kBlueRef}, {"</p>", kGreenRef}}, TVI_ROOT, false);
  const Pixels shot = Take();
  {
    const wxRect row = Row(tag);
    const auto green = shot.span(row, kGreen);
    const auto blue = shot.span(row, kBlue);
    const auto red = shot.span(wxRect(blue.second + 1, row.y, row.width - blue.second - 1, row.height), kRed);
    ASSERT_GE(green.first, 0);
    ASSERT_GE(blue.first, 0);
    EXPECT_LT(green.second, blue.first) << "the value before the text";
    EXPECT_GT(red.first, blue.second) << "the end tag after the text";
  }
  {
    const wxRect row = Row(text);
    const auto blue = shot.span(row, kBlue);
    const auto green = shot.span(row, kGreen);
    ASSERT_GE(blue.first, 0);
    EXPECT_LT(blue.second, green.first) << "the text first, from the left";
    EXPECT_LT(blue.first, Label(text).x + 10);
  }
}

// The buttons show their item's state, and the window's background behind
// them, however often a look has been drawn before.
// A segmented item's label is its segments joined, whatever letters they
// hold: the same text (and UTF-8 bytes) a plain item given the joined text
// keeps, across the one- to four-byte boundaries and for a code unit that
// is no letter.
TEST_F(TreeTest, ASegmentedLabelIsItsSegmentsJoined) {
  using Segments = std::vector<std::pair<wxString, std::uint32_t>>;
  struct Case {
    const char* name;
    Segments segments;
    const char* utf8;  // null: as the plain item keeps it
  };
  const Case cases[] = {
      {"none", {}, ""},
      {"empty pieces", {{"", kRedRef}, {"a", kGreenRef}, {"", kBlueRef}}, "a"},
      {"ascii", {{"<", kRedRef}, {"p", kGreenRef}, {" id=\"x\">", kBlueRef}}, "<p id=\"x\">"},
      {"one and two bytes",
       {{wxString(L"\x7F"), kRedRef}, {wxString(L"\x80\u07FF"), kGreenRef}},
       "\x7F\xC2\x80\xDF\xBF"},
      {"three bytes",
       {{wxString(L"\u0800"), kRedRef}, {wxString(L"\u20AC\uFFFF"), kGreenRef}},
       "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF"},
      {"four bytes",
       {{wxString(L"a\U00010000"), kRedRef}, {wxString(L"\U0001F600\U0010FFFF"), kBlueRef}},
       "a\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {"a lone surrogate", {{"a", kRedRef}, {wxString(1, static_cast<wchar_t>(0xD800)), kGreenRef}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wxString joined;
    for (const auto& segment : c.segments) joined += segment.first;
    HTREEITEM segmented = tree_->InsertSegmentedItem(c.segments, TVI_ROOT, false);
    HTREEITEM plain = tree_->InsertItem(joined);
    ASSERT_NE(nullptr, segmented);
    EXPECT_EQ(tree_->GetItemText(plain), tree_->GetItemText(segmented));
    EXPECT_EQ(tree_->GetItems().GetTextUtf8(plain), tree_->GetItems().GetTextUtf8(segmented));
    if (c.utf8 != nullptr) {
      EXPECT_EQ(joined, tree_->GetItemText(segmented));
      EXPECT_EQ(std::string(c.utf8), tree_->GetItems().GetTextUtf8(segmented));
      EXPECT_EQ(c.segments, tree_->GetItemSegments(segmented));
    } else {
      // A text the label cannot keep: the pieces are cut from what it kept.
      wxString pieces;
      for (const auto& segment : tree_->GetItemSegments(segmented)) pieces += segment.first;
      EXPECT_EQ(tree_->GetItemText(segmented), pieces);
    }
  }
}

// The pieces are cut from the item's text: a new text keeps the colours
// over its first characters, and runs past its end colour nothing.
TEST_F(TreeTest, SegmentsFollowTheItemsText) {
  using Segments = std::vector<std::pair<wxString, std::uint32_t>>;
  HTREEITEM item =
      tree_->InsertSegmentedItem({{"<", kRedRef}, {"div", kGreenRef}, {">", kBlueRef}}, TVI_ROOT, false);
  ASSERT_NE(nullptr, item);
  EXPECT_EQ((Segments{{"<", kRedRef}, {"div", kGreenRef}, {">", kBlueRef}}), tree_->GetItemSegments(item));
  ASSERT_TRUE(tree_->SetItemText(item, wxString(L"[p\u00E9]")));
  EXPECT_EQ((Segments{{"[", kRedRef}, {wxString(L"p\u00E9]"), kGreenRef}, {"", kBlueRef}}),
            tree_->GetItemSegments(item));
  ASSERT_TRUE(tree_->SetItemText(item, "x"));
  EXPECT_EQ((Segments{{"x", kRedRef}, {"", kGreenRef}, {"", kBlueRef}}), tree_->GetItemSegments(item));
  HTREEITEM runs =
      tree_->InsertSegmentedLabel(wxString(L"a\U0001F600b"), {{2, kRedRef}, {5, kGreenRef}}, TVI_ROOT, false);
  EXPECT_EQ((Segments{{wxString(L"a\U0001F600"), kRedRef}, {"b", kGreenRef}}), tree_->GetItemSegments(runs));
  EXPECT_TRUE(tree_->GetItemSegments(tree_->InsertItem("plain")).empty());
  tree_->DeleteItem(item);
  EXPECT_TRUE(tree_->GetItemSegments(item).empty());
}

TEST_F(TreeTest, SegmentsStayTheirItemsThroughDeletesAndRebuilds) {
  // Items come and go in numbers, their records erased by the owner or
  // left behind, while more come: each live item keeps its own runs, also
  // after the runs of the gone ones were given up, and after the tree was
  // emptied and filled again.
  using Segments = std::vector<std::pair<wxString, std::uint32_t>>;
  const auto segments = [](int n) {
    Segments pieces = {{"<", kRedRef}, {wxString::Format("n%d", n), kGreenRef}};
    for (int i = 0; i < n % 7; ++i) pieces.push_back({">", n % 2 == 0 ? kBlueRef : kRedRef});
    return pieces;
  };
  // One in four labels is made when first read, some of them while the
  // runs of the gone items are given up.
  SourceOfLabels later([&](std::intptr_t data, int) { return segments(static_cast<int>(data)); });
  tree_->SetLabelSource(&later);
  std::vector<std::pair<HTREEITEM, int>> live;
  for (int round = 0; round < 3; ++round) {
    for (int n = 0; n < 6000; ++n) {
      live.emplace_back(n % 4 == 1 ? tree_->InsertSegmentedLater(TVI_ROOT, n % 3 == 0, n, 0)
                                   : tree_->InsertSegmentedItem(segments(n), TVI_ROOT, n % 3 == 0),
                        n);
    }
    // Four in five go; every other one's record is erased with it.
    std::vector<std::pair<HTREEITEM, int>> kept;
    for (std::size_t i = 0; i < live.size(); ++i) {
      if (i % 5 == 0) {
        kept.push_back(live[i]);
        continue;
      }
      ASSERT_TRUE(tree_->DeleteItem(live[i].first));
      if (i % 2 == 0) tree_->m_itemDataMap.erase(live[i].first);
    }
    live.swap(kept);
    for (const auto& [item, n] : live)
      ASSERT_EQ(segments(n), tree_->GetItemSegments(item)) << round << " " << n;
  }
  tree_->DeleteAllItems();
  tree_->m_itemDataMap.clear();
  HTREEITEM again = tree_->InsertSegmentedItem(segments(5), TVI_ROOT, false);
  EXPECT_EQ(segments(5), tree_->GetItemSegments(again));
  for (const auto& [item, n] : live) EXPECT_TRUE(tree_->GetItemSegments(item).empty()) << n;
  EXPECT_FALSE(later.asked.empty());
  tree_->SetLabelSource(nullptr);
}

TEST_F(TreeTest, ALabelMadeLaterIsAskedForOnceWhenARowOrAReaderNeedsIt) {
  using Segments = SourceOfLabels::Segments;
  // "n<data><mark>" then as many ">" as the kind.
  wxString mark;
  const auto segments = [&mark](std::intptr_t data, int kind) {
    return Segments{{"n", kRedRef},
                    {wxString::Format("%d", static_cast<int>(data)) + mark, kGreenRef},
                    {wxString(static_cast<std::size_t>(kind), '>'), kBlueRef}};
  };
  SourceOfLabels source(segments);
  tree_->SetLabelSource(&source);
  std::vector<HTREEITEM> items;
  tree_->Freeze();
  for (int n = 0; n < 2000; ++n) items.push_back(tree_->InsertSegmentedLater(TVI_ROOT, false, n, n % 3));
  tree_->Thaw();
  EXPECT_TRUE(source.asked.empty());

  // Drawn: the rows on the screen only, each once, in the colours made.
  const Pixels shown = Take();
  ASSERT_FALSE(source.asked.empty());
  for (const auto& [item, kind] : source.asked) {
    EXPECT_EQ(1, source.Asked(item));
    EXPECT_LE(tree_->GetItems().GetRow(item), static_cast<long>(tree_->GetVisibleCount()));
    EXPECT_EQ(tree_->GetItems().GetRow(item) % 3, kind);
  }
  EXPECT_GT(shown.count(Label(items[0]), kRed), 0);
  EXPECT_GT(shown.count(Label(items[1]), kBlue), 0);
  EXPECT_EQ(0, source.Asked(items[1500]));

  // Read: made at the first reading, never again.
  EXPECT_EQ("n1500", tree_->GetItemText(items[1500]));
  EXPECT_EQ("n1500", tree_->GetItemText(items[1500]));
  EXPECT_EQ(1, source.Asked(items[1500]));
  EXPECT_EQ(segments(1501, 1), tree_->GetItemSegments(items[1501]));
  EXPECT_EQ(1, source.Asked(items[1501]));
  // Measured: the label rectangle is the made text's.
  ASSERT_TRUE(tree_->EnsureVisible(items[1900]));
  wxRect label;
  ASSERT_TRUE(tree_->GetItemRect(items[1900], &label, true));
  EXPECT_EQ(1, source.Asked(items[1900]));
  EXPECT_EQ(tree_->GetTextExtent("n1900>").x + 4, label.width);

  // Renamed or deleted before it was needed: never asked for.
  ASSERT_TRUE(tree_->SetItemText(items[1700], "renamed"));
  EXPECT_EQ("renamed", tree_->GetItemText(items[1700]));
  EXPECT_TRUE(tree_->GetItemSegments(items[1700]).empty());
  ASSERT_TRUE(tree_->DeleteItem(items[1800]));
  EXPECT_EQ("", tree_->GetItemText(items[1800]));
  EXPECT_EQ(0, source.Asked(items[1700]) + source.Asked(items[1800]));

  // Made again once its data reads otherwise: a label made is asked for at
  // once and shown with its new pieces and width; one still to be made is
  // made later as it then reads; the same label again changes no row.
  mark = "**";
  ASSERT_TRUE(tree_->RemakeLabel(items[1900]));
  EXPECT_EQ(2, source.Asked(items[1900]));
  EXPECT_EQ("n1900**>", tree_->GetItemText(items[1900]));
  EXPECT_EQ(segments(1900, 1), tree_->GetItemSegments(items[1900]));
  ASSERT_TRUE(tree_->GetItemRect(items[1900], &label, true));
  EXPECT_EQ(tree_->GetTextExtent("n1900**>").x + 4, label.width);
  ASSERT_TRUE(tree_->RemakeLabel(items[1400]));
  EXPECT_EQ(0, source.Asked(items[1400]));
  EXPECT_EQ("n1400**>>", tree_->GetItemText(items[1400]));
  const std::uint64_t rows = tree_->GetItems().GetRowsVersion();
  ASSERT_TRUE(tree_->RemakeLabel(items[1900]));
  EXPECT_EQ(3, source.Asked(items[1900]));
  EXPECT_EQ(rows, tree_->GetItems().GetRowsVersion());
  EXPECT_FALSE(tree_->RemakeLabel(items[1800])) << "deleted";

  // Without a source a label is made empty.
  tree_->SetLabelSource(nullptr);
  EXPECT_EQ("", tree_->GetItemText(items[1600]));
  EXPECT_TRUE(tree_->GetItemSegments(items[1600]).empty());
  EXPECT_EQ(0, source.Asked(items[1600]));
}

TEST_F(TreeTest, ButtonsShowTheirItemsStateOnTheBackground) {
  HTREEITEM open = tree_->InsertItem("open");
  tree_->InsertItem("child", open);
  HTREEITEM closed = tree_->InsertItem("closed");
  tree_->InsertItem("child", closed);
  tree_->Expand(open, TVE_EXPAND);
  auto cell = [&](const Pixels& shot, HTREEITEM item) {
    const wxRect row = Row(item);
    std::vector<std::uint32_t> pixels;
    for (int y = row.y; y < row.GetBottom(); ++y) {
      for (int x = 0; x < CExTreeCtrl::kIndent; ++x) pixels.push_back(shot.at(x, y));
    }
    return pixels;
  };
  const Pixels before = Take();
  const auto openLook = cell(before, open);
  const auto closedLook = cell(before, closed);
  EXPECT_NE(openLook, closedLook);

  tree_->Expand(open, TVE_COLLAPSE);
  tree_->Expand(closed, TVE_EXPAND);
  const Pixels toggled = Take();
  EXPECT_EQ(closedLook, cell(toggled, open));
  EXPECT_EQ(openLook, cell(toggled, closed));

  const wxColour yellow(255, 255, 160);
  tree_->SetBackgroundColour(yellow);
  tree_->Refresh();
  const Pixels coloured = Take();
  for (HTREEITEM item : {open, closed}) {
    const wxRect row = Row(item);
    EXPECT_EQ(DisplayTest::Rgb(yellow), coloured.at(0, row.y)) << tree_->GetItemText(item);
    EXPECT_EQ(DisplayTest::Rgb(yellow), coloured.at(CExTreeCtrl::kIndent - 1, row.GetBottom() - 1));
    EXPECT_NE(cell(toggled, item), cell(coloured, item));
  }
}

// However narrow the row, the link never covers the label or the suffix
// after it: it is shortened in its middle, its whole text in the tip over
// it, and goes when not even "…" fits.
TEST_F(TreeTest, TheLinkGivesWayToTheLabelAndItsSuffix) {
  HTREEITEM item = tree_->InsertItem("MMMM");
  tree_->SetItemTextColor(item, kRedRef);
  tree_->SetItemSuffix(item, " {", -1);
  const wxString link = "http://h/imported.css (line 3)";
  tree_->SetItemLink(item, link);
  Take();
  const int suffixRight = Label(item).GetRight() + 2 + tree_->GetTextExtent(" {").x;
  const int wholeLinkLeft = LinkLeft(item);
  ASSERT_GT(wholeLinkLeft, suffixRight + kRowLinkGap);
  const wxPoint overWholeLink(wholeLinkLeft + 3, Row(item).y + Row(item).height / 2);
  EXPECT_EQ(tree_->ToolTipAt(overWholeLink), "") << "a whole link needs no tip";
  const int treeWidth = tree_->GetSize().x;

  struct Case {
    const char* name;
    int narrower;  // pixels taken from the tree's width
    bool linkShown;
  };
  const int overlap = wholeLinkLeft - suffixRight;
  for (const Case& c : {Case{"the link would touch the suffix", overlap, true},
                        Case{"the link would begin at the label", wholeLinkLeft - Label(item).x, true},
                        Case{"no room left for the link", treeWidth - suffixRight - 20, false}}) {
    SCOPED_TRACE(c.name);
    tree_->SetSize(treeWidth - c.narrower, 320);
    const Pixels shot = Take();
    const wxRect row = Row(item);
    const wxRect label = Label(item);
    // The label and the suffix are drawn whole.
    EXPECT_GT(shot.count(label, kRed), 0);
    EXPECT_GT(shot.count(wxRect(label.GetRight() + 1, row.y, suffixRight - label.GetRight(), row.height),
                         kSuffix, 12),
              0);
    EXPECT_EQ(shot.count(wxRect(0, row.y, suffixRight + kRowLinkGap, row.height), kBlue), 0);
    const int linkLeft = LinkLeft(item);
    if (c.linkShown) {
      EXPECT_GE(linkLeft, suffixRight + kRowLinkGap);
      EXPECT_GT(shot.count(row, kBlue), 3);
      EXPECT_EQ(tree_->ToolTipAt(wxPoint(linkLeft + 3, row.y + row.height / 2)), link);
    } else {
      EXPECT_EQ(linkLeft, -1);
      EXPECT_EQ(shot.count(row, kBlue), 0);
    }
  }
  tree_->SetSize(treeWidth, 320);
}

TEST_F(TreeTest, AnItemUnderEditShowsOnlyItsSuffixAndLink) {
  HTREEITEM item = tree_->InsertItem("edited");
  tree_->SetItemTextColor(item, kRedRef);
  tree_->SetItemSuffix(item, ";", 300);
  tree_->SetItemLink(item, "x.css");
  const wxRect row = Row(item);
  EXPECT_GT(Take().count(row, kRed), 3);

  wxTextCtrl* edit = tree_->EditLabel(item);
  ASSERT_NE(nullptr, edit);
  ASSERT_TRUE(Pump([&] { return edit->IsShownOnScreen(); }));
  const Pixels shot = Take();
  EXPECT_EQ(0, shot.count(row, kRed));
  EXPECT_GT(shot.count(wxRect(300, row.y, 20, row.height), kSuffix, 12), 0);
  EXPECT_GT(shot.count(row, kBlue), 3);
  // The field lies over the label.
  const wxRect field = edit->GetRect();
  EXPECT_EQ(Label(item).x, field.x);
  EXPECT_EQ(row.y, field.y);
  EXPECT_TRUE(tree_->EndEditLabelNow(true));
}

TEST_F(TreeTest, ADropHighlightedItemLooksSelectedUnlessItIsNotSelectable) {
  HTREEITEM base = tree_->InsertItem("base item");
  HTREEITEM recorded = tree_->InsertItem("recorded");
  tree_->SetItemTextColor(recorded, kRedRef);
  HTREEITEM unselectable = tree_->InsertItem("unselectable");
  tree_->SetItemNoSelection(unselectable);
  const std::uint32_t highlight = DisplayTest::Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));

  struct Case {
    HTREEITEM item;
    bool looksSelected;
  };
  for (const Case& c : {Case{base, true}, Case{recorded, true}, Case{unselectable, false}}) {
    tree_->SelectDropTarget(c.item);
    EXPECT_EQ(c.item, tree_->GetDropHilightItem());
    EXPECT_EQ(TVIS_DROPHILITED, tree_->GetItemState(c.item, TVIS_DROPHILITED));
    const Pixels shot = Take();
    const wxRect label = Label(c.item);
    EXPECT_EQ(c.looksSelected, shot.count(label, highlight, 0) > label.width * label.height / 2)
        << tree_->GetItemText(c.item);
    // Only the drop-highlighted item, and only its label.
    for (HTREEITEM other : {base, recorded, unselectable}) {
      if (other != c.item) {
        EXPECT_EQ(0, shot.count(Row(other), highlight, 0));
      }
    }
    EXPECT_EQ(0, shot.count(wxRect(label.GetRight() + 1, label.y, 30, label.height), highlight, 0));
  }
}

TEST_F(TreeTest, ClicksAndKeysSelectNothingAndTheScrollingKeysScroll) {
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 60; ++i) items.push_back(tree_->InsertItem(wxString::Format("item %d", i)));
  tree_->SelectDropTarget(items[2]);
  const Pixels before = Take();
  const wxRect label = Label(items[1]);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Click(tree_, wxPoint(label.x + 4, label.y + 4)));
    ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == tree_; }));
  }
  const Pixels after = Take();
  EXPECT_EQ(nullptr, tree_->GetSelectedItem());
  EXPECT_EQ(items[2], tree_->GetDropHilightItem());
  EXPECT_FALSE(tree_->SelectItem(items[1]));
  // The rows look as before.
  EXPECT_EQ(0, DifferingRowPixels(before, after));

  // Each key and the top row it leaves, from the top row and the last
  // row (partly) shown before it.
  struct Case {
    const char* key;
    std::function<std::size_t(std::size_t first, std::size_t last)> expected;
  };
  const Case cases[] = {
      {"Down", [](std::size_t first, std::size_t) { return first + 1; }},
      {"Down", [](std::size_t first, std::size_t) { return first + 1; }},
      {"Up", [](std::size_t first, std::size_t) { return first - 1; }},
      {"Next", [](std::size_t, std::size_t last) { return last; }},
      {"Next", [](std::size_t, std::size_t last) { return last; }},
      {"Prior", [&](std::size_t first, std::size_t) { return first - tree_->GetVisibleCount(); }},
      {"End",
       [&](std::size_t, std::size_t) { return 60 - static_cast<std::size_t>(tree_->GetVisibleCount()); }},
      {"Home", [](std::size_t, std::size_t) { return std::size_t{0}; }},
  };
  for (const Case& c : cases) {
    const std::size_t expected = c.expected(tree_->GetVisibleRowsBegin(), tree_->GetVisibleRowsEnd() - 1);
    ASSERT_TRUE(KeyAndWait(c.key));
    EXPECT_EQ(expected, tree_->GetVisibleRowsBegin()) << c.key;
    EXPECT_EQ(items[expected], tree_->GetFirstVisibleItem()) << c.key;
    EXPECT_EQ(items[2], tree_->GetDropHilightItem()) << c.key;
  }
  ASSERT_TRUE(KeyAndWait("Down"));
  ASSERT_TRUE(KeyAndWait("Prior"));
  EXPECT_EQ(0u, tree_->GetVisibleRowsBegin());
}

TEST_F(TreeTest, AScrolledViewEqualsAFullRepaint) {
  for (int i = 0; i < 80; ++i) {
    HTREEITEM item = tree_->InsertItem(wxString::Format("row %d with a longer text", i));
    if (i % 3 == 0) tree_->SetItemHighlight(item);
    if (i % 4 == 0) tree_->SetItemLink(item, "x.css");
    if (i % 5 == 0) tree_->SetItemSuffix(item, "}", 180);
    if (i % 7 == 0) tree_->InsertItem("child", item);
  }
  tree_->SelectDropTarget(tree_->GetChildItem(TVI_ROOT));
  Take();
  ExpectScrollingAsARepaint();
}

TEST_F(TreeTest, AfterAnEditScrollingStillDrawsTheRowsAndCarriesAnOpenField) {
  std::vector<HTREEITEM> items;
  for (int i = 0; i < 80; ++i) items.push_back(tree_->InsertItem(wxString::Format("row %d", i)));
  // The label editor made once and hidden again: it stays a child of the tree.
  ASSERT_NE(tree_->EditLabel(items[1]), nullptr);
  ASSERT_TRUE(tree_->EndEditLabelNow(false));
  Take();
  static int complaints = 0;
  complaints = 0;
  const GLogLevelFlags levels = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
  auto count = [](const gchar*, GLogLevelFlags, const gchar*, gpointer) { ++complaints; };
  const guint gtk = g_log_set_handler("Gtk", levels, count, nullptr);
  ExpectScrollingAsARepaint();
  tree_->EnsureVisible(items[79]);
  tree_->EnsureVisible(items[0]);
  Take();
  g_log_remove_handler("Gtk", gtk);
  EXPECT_EQ(0, complaints) << "the hidden field was moved with the rows";

  // An open field moves with its row.
  wxTextCtrl* edit = tree_->EditLabel(items[5]);
  ASSERT_NE(edit, nullptr);
  Take();
  tree_->ScrollRows(2);
  Take();
  EXPECT_EQ(edit->GetPosition().y, Label(items[5]).y);
  EXPECT_TRUE(tree_->EndEditLabelNow(true));
}

TEST_F(TreeTest, FindContextItemOnAnItemWithoutDataAnswersNone) {
  HTREEITEM withData = tree_->InsertItem("data");
  tree_->SetItemData(withData, 42);
  HTREEITEM child = tree_->InsertItem("child data", withData);
  tree_->SetItemData(child, 7);
  HTREEITEM withoutData = tree_->InsertItem("no data");
  tree_->Expand(withData, TVE_EXPAND);
  Take();
  auto onLabel = [&](HTREEITEM item) {
    return tree_->ClientToScreen(Label(item).GetPosition() + wxPoint(3, 3));
  };

  struct Case {
    HTREEITEM item;
    wxPoint screen;
    int answer;
    HTREEITEM context;
  };
  const Case cases[] = {
      {withData, onLabel(withData), 1, withData},
      {child, onLabel(child), 2, child},
      {withoutData, onLabel(withoutData), 0, nullptr},
      {withData, onLabel(withData), 1, withData},
      {nullptr, tree_->ClientToScreen(wxPoint(Label(withData).GetRight() + 30, 3)), 0, nullptr},
  };
  for (const Case& c : cases) {
    HTREEITEM found = reinterpret_cast<HTREEITEM>(1);
    EXPECT_EQ(c.answer, tree_->FindContextItem(c.screen, found)) << tree_->GetItemText(c.item);
    EXPECT_EQ(c.context, found);
    EXPECT_EQ(c.context, tree_->GetContextItem());
  }
  EXPECT_EQ(nullptr, tree_->GetSelectedItem());
}

TEST_F(TreeTest, TheHotLinkRepaintsOnlyWhenItEnds) {
  HTREEITEM first = tree_->InsertItem("first");
  tree_->SetItemLink(first, "x.css");
  HTREEITEM second = tree_->InsertItem("second");
  tree_->SetItemLink(second, "x.css");
  HTREEITEM third = tree_->InsertItem("third");
  Take();
  auto onLink = [&](HTREEITEM item) {
    const wxRect row = Row(item);
    return wxPoint(row.GetRight() - 8, row.y + row.height / 2);
  };
  EventCounter events(tree_);
  // Moves the pointer and waits until the tree has handled the move and
  // drawn what it asked for. A pointer that jumps into a window only enters
  // it: a second step of one pixel moves it there as a hand does.
  auto moveTo = [&](wxWindow* window, const wxPoint& at) {
    const int seen = events.motions + events.leaves + events.enters;
    ASSERT_TRUE(MoveTo(window, at - wxPoint(1, 0)));
    ASSERT_TRUE(Pump([&] { return events.motions + events.leaves + events.enters > seen; }));
    if (window == tree_) {
      const int motions = events.motions;
      ASSERT_TRUE(MoveTo(window, at));
      ASSERT_TRUE(Pump([&] { return events.motions > motions; }));
    }
    Take();
  };

  moveTo(tree_, onLink(first));
  EXPECT_EQ(IDC_HAND, tree_->GetCursorId());
  const int paintsOnFirst = events.paints;
  const wxRect row = Row(first);
  // The hot link is underlined: more blue than the cold one of the same
  // length.
  const Pixels hot = Take();
  EXPECT_GT(hot.count(row, kBlue, 100), hot.count(Row(second), kBlue, 100) + 10);

  moveTo(tree_, onLink(second));
  EXPECT_EQ(IDC_HAND, tree_->GetCursorId());
  EXPECT_EQ(paintsOnFirst, events.paints);

  // Leaving the control while the link is hot.
  moveTo(host_, wxPoint(tree_->GetSize().x + 20, 40));
  EXPECT_EQ(IDC_HAND, tree_->GetCursorId());
  EXPECT_EQ(paintsOnFirst, events.paints);

  // Back on a link, then off it: one repaint, the arrow.
  moveTo(tree_, onLink(first));
  const int paintsBack = events.paints;
  moveTo(tree_, wxPoint(Label(third).x + 2, Row(third).y + 3));
  EXPECT_EQ(IDC_ARROW, tree_->GetCursorId());
  EXPECT_EQ(paintsBack + 1, events.paints);
  const Pixels cold = Take();
  EXPECT_EQ(cold.count(Row(first), kBlue, 100), cold.count(Row(second), kBlue, 100));
}

TEST_F(TreeTest, ChangesMadeWhileFrozenShowWhenItThaws) {
  HTREEITEM first = tree_->InsertItem("first");
  HTREEITEM second = tree_->InsertItem("::::::");
  const Pixels before = Take();
  ASSERT_EQ(0, before.count(Row(first), kHighlight, 0));
  ASSERT_EQ(0, before.count(Label(second), kRed));

  tree_->Freeze();
  tree_->SetItemHighlight(first);
  tree_->SetItemTextColor(second, kRedRef);
  tree_->Thaw();

  const Pixels after = Take();
  EXPECT_GT(after.count(Row(first), kHighlight, 0), Row(first).width * Row(first).height / 2);
  EXPECT_GT(after.count(Label(second), kRed), 3);
}

TEST_F(TreeTest, AHundredThousandItemsBranchByBranch) {
  constexpr int kBranches = 1000, kChildren = 99;
  std::vector<HTREEITEM> branches;
  tree_->Freeze();
  for (int b = 0; b < kBranches; ++b) {
    HTREEITEM branch = tree_->InsertItem(wxString::Format("<div id=\"b%d\">", b));
    branches.push_back(branch);
    for (int c = 0; c < kChildren; ++c) tree_->InsertItem("<span>text</span>", branch);
  }
  tree_->Thaw();
  ASSERT_EQ(static_cast<unsigned int>(kBranches * (kChildren + 1)), tree_->GetCount());
  for (HTREEITEM branch : branches) tree_->Expand(branch, TVE_EXPAND);
  Take();
  EXPECT_EQ(static_cast<std::size_t>(kBranches * (kChildren + 1)), tree_->GetRowCount());
  HTREEITEM lastChild = tree_->GetChildItem(branches.back());
  ASSERT_TRUE(tree_->EnsureVisible(lastChild));
  const long lastRow = tree_->GetItems().GetRow(lastChild);
  EXPECT_GE(static_cast<std::size_t>(lastRow), tree_->GetVisibleRowsBegin());
  EXPECT_LT(static_cast<std::size_t>(lastRow), tree_->GetVisibleRowsEnd());
  for (int b = 0; b < kBranches; b += 2) tree_->Expand(branches[b], TVE_COLLAPSE);
  Take();
  EXPECT_EQ(static_cast<std::size_t>(kBranches + kBranches / 2 * kChildren), tree_->GetRowCount());
  for (int b = 0; b < kBranches; b += 2) ASSERT_TRUE(tree_->DeleteItem(branches[b]));
  EXPECT_EQ(static_cast<unsigned int>(kBranches / 2 * (kChildren + 1)), tree_->GetCount());
  Take();
  EXPECT_EQ(static_cast<std::size_t>(kBranches / 2 * (kChildren + 1)), tree_->GetRowCount());
  ASSERT_TRUE(tree_->DeleteAllItems());
  EXPECT_EQ(0u, tree_->GetCount());
  EXPECT_EQ(nullptr, tree_->GetRootItem());
  const Pixels empty = Take();
  const std::uint32_t window = DisplayTest::Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  EXPECT_TRUE(empty.all(wxRect(0, 0, 200, 200), window));
  EXPECT_EQ(0u, tree_->GetRowCount());
}

TEST_F(TreeTest, EnsureVisibleOpensTheWayToTheDeepestLastItem) {
  HTREEITEM deepest = nullptr;
  for (int b = 0; b < 50; ++b) {
    HTREEITEM at = tree_->InsertItem(wxString::Format("branch %d", b));
    for (int level = 0; level < 40; ++level) at = tree_->InsertItem(wxString::Format("level %d", level), at);
    deepest = at;
  }
  tree_->SetItemTextColor(deepest, kRedRef);
  Take();
  ASSERT_EQ(50u, tree_->GetRowCount());
  ASSERT_TRUE(tree_->EnsureVisible(deepest));
  for (HTREEITEM at = tree_->GetParentItem(deepest); at != nullptr; at = tree_->GetParentItem(at)) {
    EXPECT_EQ(TVIS_EXPANDED, tree_->GetItemState(at, TVIS_EXPANDED));
  }
  const Pixels shot = Take();
  const wxRect label = Label(deepest);
  const wxSize client = tree_->GetClientSize();
  EXPECT_GE(label.y, 0);
  EXPECT_LE(label.GetBottom(), client.y);
  EXPECT_GE(label.x, 0);
  EXPECT_LE(label.GetRight(), client.x);
  EXPECT_GT(shot.count(label, kRed), 3);
}

TEST_F(TreeTest, ADeletedItemsHandleNamesNothing) {
  HTREEITEM parent = tree_->InsertItem("parent");
  HTREEITEM gone = tree_->InsertItem("gone", parent);
  tree_->SetItemData(gone, 9);
  tree_->SelectDropTarget(gone);
  tree_->Expand(parent, TVE_EXPAND);
  Take();
  ASSERT_TRUE(tree_->DeleteItem(gone));
  // An owner that forgot the gone item's record.
  CExTreeCtrl::TREEITEMDATA stale;
  stale.bgColor = 0x0000FF;
  stale.defaultBg = false;
  tree_->m_itemDataMap[gone] = stale;

  wxRect rect;
  int image = 0, selected = 0;
  EXPECT_FALSE(tree_->DeleteItem(gone));
  EXPECT_FALSE(tree_->SetItemText(gone, "x"));
  EXPECT_FALSE(tree_->SetItemData(gone, 1));
  EXPECT_FALSE(tree_->SetItemImage(gone, 1, 1));
  EXPECT_FALSE(tree_->GetItemImage(gone, image, selected));
  EXPECT_FALSE(tree_->SetItemState(gone, TVIS_BOLD, TVIS_BOLD));
  EXPECT_FALSE(tree_->Expand(gone, TVE_EXPAND));
  EXPECT_FALSE(tree_->EnsureVisible(gone));
  EXPECT_FALSE(tree_->SelectDropTarget(gone));
  EXPECT_FALSE(tree_->GetItemRect(gone, &rect, false));
  EXPECT_EQ(nullptr, tree_->EditLabel(gone));
  EXPECT_EQ(nullptr, tree_->GetParentItem(gone));
  EXPECT_EQ(nullptr, tree_->GetNextSiblingItem(gone));
  EXPECT_EQ(nullptr, tree_->GetNextVisibleItem(gone));
  EXPECT_EQ(nullptr, tree_->GetDropHilightItem());
  EXPECT_EQ(0, tree_->GetItemData(gone));
  EXPECT_EQ(wxString(), tree_->GetItemText(gone));
  EXPECT_EQ(0u, tree_->GetItemState(gone, TVIS_BOLD | TVIS_DROPHILITED));
  EXPECT_FALSE(tree_->IsPointOnItemLink(gone, wxPoint(5, 5)));
  tree_->SetItemSuffix(gone, "}", -1);
  tree_->SetItemLink(gone, "x.css");
  tree_->SetItemHighlight(gone);
  EXPECT_EQ(0x0000FFu, tree_->m_itemDataMap[gone].bgColor);
  EXPECT_TRUE(tree_->m_itemDataMap[gone].Link().empty());

  // A new item takes none of it.
  HTREEITEM fresh = tree_->InsertItem("fresh", parent);
  EXPECT_NE(gone, fresh);
  // The parent lost its last child and closed.
  EXPECT_EQ(0u, tree_->GetItemState(parent, TVIS_EXPANDED));
  tree_->Expand(parent, TVE_EXPAND);
  EXPECT_EQ(0, tree_->GetItemData(fresh));
  const Pixels shot = Take();
  EXPECT_EQ(0, shot.count(Row(fresh), 0xFF0000, 0));
  EXPECT_EQ(2u, tree_->GetCount());
}

// A record reads the defaults for the font, suffix and link until one is
// set, and a copy owns its own of them: changing one record never shows
// through another, in the map or out of it.
TEST_F(TreeTest, ARecordsFontSuffixAndLinkAreItsOwn) {
  CExTreeCtrl::TREEITEMDATA record;
  EXPECT_FALSE(record.Font().IsOk());
  EXPECT_TRUE(record.Suffix().empty());
  EXPECT_EQ(0u, record.SuffixColor());
  EXPECT_EQ(-1, record.SuffixX());
  EXPECT_TRUE(record.Link().empty());
  EXPECT_EQ(CExTreeCtrl::kLinkColor, record.LinkColor());

  record.SetSuffix(" {", 0x123456, 40);
  record.SetLink("a.css", 0x00FF00);
  wxFont font = tree_->GetFont();
  font.SetPointSize(font.GetPointSize() + 4);
  record.SetFont(font);
  CExTreeCtrl::TREEITEMDATA copy = record;
  copy.SetSuffix("}", 0x654321, 7);
  copy.SetLink("b.css", 0x0000FF);
  copy.SetFont(tree_->GetFont());
  EXPECT_EQ(wxString(" {"), record.Suffix());
  EXPECT_EQ(0x123456u, record.SuffixColor());
  EXPECT_EQ(40, record.SuffixX());
  EXPECT_EQ(wxString("a.css"), record.Link());
  EXPECT_EQ(0x00FF00u, record.LinkColor());
  EXPECT_EQ(font, record.Font());
  EXPECT_EQ(wxString("}"), copy.Suffix());
  EXPECT_EQ(7, copy.SuffixX());
  EXPECT_EQ(wxString("b.css"), copy.Link());
  EXPECT_EQ(tree_->GetFont(), copy.Font());

  // Assigned over a record that has its own, and moved.
  CExTreeCtrl::TREEITEMDATA assigned = copy;
  assigned = record;
  EXPECT_EQ(wxString(" {"), assigned.Suffix());
  EXPECT_EQ(font, assigned.Font());
  CExTreeCtrl::TREEITEMDATA moved = std::move(assigned);
  EXPECT_EQ(wxString("a.css"), moved.Link());

  // Through the map: a setter copies the record out and back.
  HTREEITEM item = tree_->InsertItem("item");
  tree_->m_itemDataMap[item] = record;
  tree_->SetItemLink(item, "c.css");
  EXPECT_EQ(wxString("a.css"), record.Link());
  EXPECT_EQ(wxString("c.css"), tree_->m_itemDataMap[item].Link());
  EXPECT_EQ(wxString(" {"), tree_->m_itemDataMap[item].Suffix());
}

// The items most trees are made of (coloured, segmented, highlighted,
// struck out) hold no font, suffix or link part; the setters of those
// make it.
TEST_F(TreeTest, OnlyASuffixLinkOrFontMakesARecordsRarePart) {
  HTREEITEM segmented = tree_->InsertSegmentedItem({{"<p", 0x800000}, {">", 0x000080}}, TVI_ROOT, false);
  HTREEITEM plain = tree_->InsertItem("plain");
  tree_->SetItemTextColor(plain, 0x0000FF);
  tree_->SetItemHighlight(plain);
  tree_->SetItemStrikeOut(plain, true);
  tree_->SetItemKind(plain, 3);
  tree_->SetItemNoSelection(plain);
  tree_->ClearItemFlag(plain);
  EXPECT_FALSE(tree_->m_itemDataMap.at(segmented).HasRareFields());
  EXPECT_FALSE(tree_->m_itemDataMap.at(plain).HasRareFields());

  HTREEITEM suffixed = tree_->InsertItem("suffixed");
  tree_->SetItemSuffix(suffixed, " {", -1);
  HTREEITEM linked = tree_->InsertItem("linked");
  tree_->SetItemLink(linked, "a.css");
  EXPECT_TRUE(tree_->m_itemDataMap.at(suffixed).HasRareFields());
  EXPECT_EQ(CExTreeCtrl::kSuffixColor, tree_->m_itemDataMap.at(suffixed).SuffixColor());
  EXPECT_TRUE(tree_->m_itemDataMap.at(linked).HasRareFields());
  EXPECT_EQ(CExTreeCtrl::kLinkColor, tree_->m_itemDataMap.at(linked).LinkColor());
}

// A tree view that writes down the operations its clicks and edits call,
// with label editing on, and that takes the Tab key for itself.
class RecordingTreeView : public CExTreeView {
 public:
  struct Edit {
    HTREEITEM item;
    std::optional<wxString> text;
    wxString labelThen;
  };
  void OnItemLabelEdited(NMTVDISPINFO* info) override {
    edits.push_back({info->item, info->pszText ? std::optional<wxString>(*info->pszText) : std::nullopt,
                     GetTreeCtrl()->GetItemText(info->item)});
  }
  void OnItemLabelClick(HTREEITEM item) override { calls.push_back("label " + Name(item)); }
  void OnItemIconClick(HTREEITEM item) override { calls.push_back("icon " + Name(item)); }
  void OnItemLinkClick(HTREEITEM item) override { calls.push_back("link " + Name(item)); }
  void OnItemKeySelected(HTREEITEM item) override { calls.push_back("key " + Name(item)); }
  // Set before Create: the tree's keys move its highlight.
  bool keysMove = false;
  std::vector<std::string> calls;
  std::vector<Edit> edits;
  std::vector<int> keys;  // as the view saw them, before the field

 protected:
  long PreCreateWindow(long style) override {
    return CExTreeView::PreCreateWindow(style) | TVS_EDITLABELS | (keysMove ? TVS_KEYSMOVE : 0);
  }
  bool PreTranslateKey(wxKeyEvent& event) override {
    keys.push_back(event.GetKeyCode());
    return event.GetKeyCode() == WXK_TAB;
  }

 private:
  std::string Name(HTREEITEM item) const { return GetTreeCtrl()->GetItemText(item).ToStdString(); }
};

class TreeViewTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    frame_ = NewFrame(wxSize(420, 300));
    host_ = new wxPanel(frame_);
    view_ = new RecordingTreeView();
    ASSERT_TRUE(view_->Create(host_, wxID_ANY, wxPoint(0, 0), wxSize(320, 240)));
    tree_ = view_->GetTreeCtrl();
    ShowActive(frame_);
  }

  wxRect Label(HTREEITEM item) {
    wxRect rect;
    EXPECT_TRUE(tree_->GetItemRect(item, &rect, true));
    return rect;
  }

  qv_test::TestFrame* frame_ = nullptr;
  wxPanel* host_ = nullptr;
  RecordingTreeView* view_ = nullptr;
  CExTreeCtrl* tree_ = nullptr;
};

TEST_F(TreeViewTest, TheTreeFillsTheViewInAnEightPointMonospaceFont) {
  EXPECT_EQ(CExTreeView::kTreeId, tree_->GetId());
  EXPECT_EQ(view_->GetClientSize(), tree_->GetSize());
  EXPECT_EQ(80, static_cast<int>(tree_->GetFont().GetFractionalPointSize() * 10 + 0.5));
  EXPECT_TRUE(tree_->GetFont().IsFixedWidth());
  view_->SetSize(300, 200);
  Settle();
  EXPECT_EQ(wxSize(300, 200), tree_->GetSize());
  EXPECT_TRUE(tree_->HasFlag(wxBORDER_NONE));
}

TEST_F(TreeViewTest, ClicksCallTheOperationOfWhereTheyLand) {
  wxImageList images(16, 16);
  wxBitmap bitmap(16, 16);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLUE_BRUSH);
    dc.Clear();
  }
  images.Add(bitmap);
  tree_->SetImageList(&images);
  HTREEITEM parent = tree_->InsertItem("parent", 0, 0);
  tree_->InsertItem("child", 0, 0, parent);
  HTREEITEM plain = tree_->InsertItem("plain", 0, 0);
  // A link too long for its row: shortened beside the label, never over it.
  HTREEITEM linked = tree_->InsertItem("linked label", 0, 0);
  tree_->SetItemLink(linked, "a-very-long-style-sheet-name-that-reaches.css");
  tree_->Expand(parent, TVE_EXPAND);
  Shot(tree_);
  const wxRect linkedLabel = Label(linked);
  int linkAt = -1;
  for (int x = 0; x < tree_->GetClientSize().x; ++x) {
    if (tree_->IsPointOnItemLink(linked, wxPoint(x, linkedLabel.y + linkedLabel.height / 2))) {
      linkAt = x;
      break;
    }
  }
  ASSERT_GT(linkAt, linkedLabel.GetRight()) << "the link stays beside the label";
  const wxRect plainLabel = Label(plain);
  const int mid = plainLabel.height / 2;

  struct Case {
    const char* where;
    wxPoint at;
    std::vector<std::string> calls;
  };
  // The button last: the rows move when it collapses its item.
  const Case cases[] = {
      {"the link beside the label", {linkAt + 2, linkedLabel.y + mid}, {"link linked label"}},
      {"the label beside the link", {linkedLabel.x + 4, linkedLabel.y + mid}, {"label linked label"}},
      {"the icon", {plainLabel.x - CExTreeCtrl::kIconGap - 8, plainLabel.y + mid}, {"icon plain"}},
      {"the label", {plainLabel.x + 4, plainLabel.y + mid}, {"label plain"}},
      {"right of the label", {plainLabel.GetRight() + 12, plainLabel.y + mid}, {}},
      {"the indent", {CExTreeCtrl::kIndent / 2, plainLabel.y + mid}, {}},
      {"beside every item", {40, Label(linked).GetBottom() + 30}, {}},
      {"the expand button", {CExTreeCtrl::kIndent / 2, Label(parent).y + mid}, {}},
  };
  int downs = 0;
  view_->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& event) {
    ++downs;
    event.Skip();
  });
  for (const Case& c : cases) {
    view_->calls.clear();
    const int before = downs;
    const bool wasExpanded = tree_->GetItemState(parent, TVIS_EXPANDED) != 0;
    ASSERT_TRUE(Click(tree_, c.at));
    ASSERT_TRUE(Pump([&] { return downs > before; })) << c.where;
    EXPECT_EQ(c.calls, view_->calls) << c.where;
    if (std::string(c.where) == "the expand button") {
      EXPECT_NE(wasExpanded, tree_->GetItemState(parent, TVIS_EXPANDED) != 0);
    }
  }
  tree_->SetImageList(nullptr);
}

TEST_F(TreeViewTest, LabelEditsEndByEnterEscapeAndAClickElsewhere) {
  HTREEITEM first = tree_->InsertItem("first");
  HTREEITEM second = tree_->InsertItem("second");
  Shot(tree_);

  // Enter commits the typed text, which the view stores.
  wxTextCtrl* edit = tree_->EditLabel(first);
  ASSERT_NE(nullptr, edit);
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == edit; }));
  EXPECT_EQ(edit, tree_->GetEditControl());
  EXPECT_EQ(first, tree_->GetEditingItem());
  ASSERT_TRUE(Type("alpha"));
  ASSERT_TRUE(Pump([&] { return edit->GetValue() == "alpha"; })) << edit->GetValue();
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(Pump([&] { return view_->edits.size() == 1; }));
  EXPECT_EQ(first, view_->edits[0].item);
  EXPECT_EQ(wxString("alpha"), view_->edits[0].text.value_or("(none)"));
  EXPECT_EQ("alpha", tree_->GetItemText(first));
  EXPECT_EQ(nullptr, tree_->GetEditControl());

  // Escape gives no text and keeps the label.
  edit = tree_->EditLabel(second);
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == edit; }));
  ASSERT_TRUE(Type("beta"));
  ASSERT_TRUE(Pump([&] { return edit->GetValue() == "beta"; }));
  ASSERT_TRUE(Keys("Escape"));
  ASSERT_TRUE(Pump([&] { return view_->edits.size() == 2; }));
  EXPECT_FALSE(view_->edits[1].text.has_value());
  EXPECT_EQ("second", tree_->GetItemText(second));

  // A click elsewhere commits.
  edit = tree_->EditLabel(second);
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == edit; }));
  ASSERT_TRUE(Type("gamma"));
  ASSERT_TRUE(Pump([&] { return edit->GetValue() == "gamma"; }));
  ASSERT_TRUE(Click(tree_, wxPoint(200, 150)));
  ASSERT_TRUE(Pump([&] { return view_->edits.size() == 3; }));
  EXPECT_EQ(wxString("gamma"), view_->edits[2].text.value_or("(none)"));
  EXPECT_EQ("gamma", tree_->GetItemText(second));
  EXPECT_EQ(nullptr, tree_->GetEditingItem());
}

TEST_F(TreeViewTest, TheEditsKeysReachTheViewFirst) {
  HTREEITEM item = tree_->InsertItem("color");
  Shot(tree_);
  wxTextCtrl* edit = tree_->EditLabel(item);
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == edit; }));
  ASSERT_TRUE(KeyAndWait("End"));
  ASSERT_TRUE(KeyAndWait("semicolon"));
  ASSERT_TRUE(KeyAndWait("Tab"));
  // The view took Tab: the edit goes on, the field kept the focus and the
  // semicolon it was given too.
  EXPECT_EQ("color;", edit->GetValue());
  EXPECT_EQ(edit, tree_->GetEditControl());
  EXPECT_EQ(edit, wxWindow::FindFocus());
  EXPECT_NE(view_->keys.end(), std::find(view_->keys.begin(), view_->keys.end(), ';'));
  EXPECT_NE(view_->keys.end(), std::find(view_->keys.begin(), view_->keys.end(), WXK_TAB));
  EXPECT_TRUE(view_->edits.empty());
  EXPECT_TRUE(tree_->EndEditLabelNow(false));
  EXPECT_EQ("color;", tree_->GetItemText(item));
}

TEST_F(TreeViewTest, AnEditEndedEmptyKeepsTheLabelAndStillReports) {
  HTREEITEM item = tree_->InsertItem("keep me");
  Shot(tree_);
  wxTextCtrl* edit = tree_->EditLabel(item);
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == edit; }));
  ASSERT_TRUE(KeyAndWait("BackSpace"));
  ASSERT_TRUE(Pump([&] { return edit->GetValue().empty(); })) << edit->GetValue();
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(Pump([&] { return view_->edits.size() == 1; }));
  EXPECT_EQ(wxString(), view_->edits[0].text.value_or("(none)"));
  EXPECT_EQ("keep me", view_->edits[0].labelThen);
  EXPECT_EQ("keep me", tree_->GetItemText(item));
}

// With TVS_KEYSMOVE the arrows, Home and End move the highlight over the
// rows shown (passing a row that is not selectable), Left and Right fold,
// unfold and go to the parent or the first child, the view hears of every
// move to another item, and with Ctrl the keys scroll as before.
TEST_F(TreeViewTest, WithKeysMoveTheKeysMoveTheHighlightAndTellTheView) {
  view_->Destroy();
  view_ = new RecordingTreeView();
  view_->keysMove = true;
  ASSERT_TRUE(view_->Create(host_, wxID_ANY, wxPoint(0, 0), wxSize(320, 240)));
  tree_ = view_->GetTreeCtrl();
  HTREEITEM parent = tree_->InsertItem("parent");
  HTREEITEM child = tree_->InsertItem("child", parent);
  HTREEITEM placeholder = tree_->InsertItem("placeholder");
  tree_->SetItemNoSelection(placeholder);
  std::vector<HTREEITEM> rows;
  for (int i = 0; i < 40; ++i) rows.push_back(tree_->InsertItem(wxString::Format("row %d", i)));
  tree_->SetFocus();
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == tree_; }));

  struct Step {
    const char* key;
    HTREEITEM highlighted;
    bool parentOpen;
    std::vector<std::string> calls;  // what the view heard of this key
  };
  const Step steps[] = {
      {"Down", parent, false, {"key parent"}},  // nothing highlighted yet: the first row
      {"Right", parent, true, {}},
      {"Down", child, true, {"key child"}},
      {"Left", parent, true, {"key parent"}},
      {"Left", parent, false, {}},
      {"Down", rows[0], false, {"key row 0"}},  // past the placeholder
      {"End", rows[39], false, {"key row 39"}},
      {"Up", rows[38], false, {"key row 38"}},
      {"Home", parent, false, {"key parent"}},
      {"ctrl+Down", parent, false, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    view_->calls.clear();
    ASSERT_TRUE(KeyAndWait(step.key));
    EXPECT_EQ(step.highlighted, tree_->GetDropHilightItem())
        << tree_->GetItemText(tree_->GetDropHilightItem());
    EXPECT_EQ(step.parentOpen, tree_->GetItemState(parent, TVIS_EXPANDED) != 0);
    EXPECT_EQ(step.calls, view_->calls);
    // The highlighted row is on the screen, but after Ctrl's scroll.
    if (std::string(step.key) == "ctrl+Down") {
      EXPECT_EQ(1u, tree_->GetVisibleRowsBegin()) << "Ctrl+Down scrolls a row";
    } else {
      wxRect row;
      ASSERT_TRUE(tree_->GetItemRect(step.highlighted, &row, false));
      EXPECT_GE(row.y, 0);
      EXPECT_LE(row.GetBottom(), tree_->GetClientSize().y);
    }
  }
}

}  // namespace
