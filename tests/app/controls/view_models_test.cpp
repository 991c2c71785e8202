// What the view bases decide without a display: the scrolling view's step
// table and wheel, the two-column split's proportion, and the profile
// integers the split keeps.
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/textfile.h>

#include <climits>
#include <memory>
#include <string>

#include "app/controls/profile_ints.h"
#include "app/controls/scroll_steps.h"
#include "app/controls/split_proportion.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

// ScrollStepPosition takes the step code, the bar's position, the page, the limit and the thumb's
// position, and returns the new position without clamping it. A line is 30, so 100 becomes 70 or
// 130, and a page up gives 100 - 250 = -150. Keeping inside the range is left to the other
// functions tested below.
TEST(ScrollStepsTest, EveryStepMovesByTheTable) {
  // Bar at 100, page 250, limit 700, thumb steps carry 333.
  struct Case {
    const char* name;
    int code, want;
  };
  const Case cases[] = {
      {"line up", SB_LINEUP, 70},
      {"line down", SB_LINEDOWN, 130},
      {"page up", SB_PAGEUP, -150},
      {"page down", SB_PAGEDOWN, 350},
      {"thumb position", SB_THUMBPOSITION, 333},
      {"thumb track", SB_THUMBTRACK, 333},
      {"top", SB_TOP, 0},
      {"bottom", SB_BOTTOM, 700},
      {"end of scroll", SB_ENDSCROLL, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The thumb's 333 differs from every other result in the table, so a step that took it by
    // mistake would show.
    EXPECT_EQ(c.want, ScrollStepPosition(c.code, 100, 250, 700, 333));
  }
  // The horizontal names are the same steps.
  EXPECT_EQ(ScrollStepPosition(SB_LINELEFT, 100, 250, 700, 0),
            ScrollStepPosition(SB_LINEUP, 100, 250, 700, 0));
  // SB_RIGHT has the same value as SB_BOTTOM, so it lands on the limit.
  EXPECT_EQ(ScrollStepPosition(SB_RIGHT, 100, 250, 700, 0), 700);
  // A line up at the top runs past it; the end of the scroll settles it.
  EXPECT_EQ(-30, ScrollStepPosition(SB_LINEUP, 0, 250, 700, 0));
  EXPECT_EQ(0, ScrollStepPosition(SB_ENDSCROLL, 0, 250, 700, 0));
}

// Unlike the plain step, the wheel clamps: up from 12 would be -18 and gives 0, down from 480
// would be 510 and gives 500. The return value says whether the position changes at all, so a view
// already at its end reports false.
TEST(ScrollStepsTest, WheelStaysInsideTheRange) {
  struct Case {
    const char* name;
    int direction, pos, limit;
    bool moves;
    // Compared only where moves is true; the 0 in the other rows is a filler.
    int want;
  };
  const Case cases[] = {
      {"up from the middle", 1, 100, 500, true, 70},
      {"up from within a notch of the top", 1, 30, 500, true, 0},
      {"up from 12", 1, 12, 500, true, 0},
      {"up at the top", 1, 0, 500, false, 0},
      {"down from the middle", -1, 100, 500, true, 130},
      {"down to the limit", -1, 480, 500, true, 500},
      {"down at the limit", -1, 500, 500, false, 0},
      {"nothing to scroll", -1, 0, 0, false, 0},
      {"nothing to scroll, up", 1, 0, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No row wants -1, so a call that returns true without setting the position fails the
    // comparison.
    int to = -1;
    EXPECT_EQ(c.moves, WheelStepPosition(c.direction, c.pos, c.limit, to));
    if (c.moves) {
      EXPECT_EQ(c.want, to);
    }
  }
}

// Which key scrolls how far: a key's step from a bar at 100 of a page of
// 250 with the limit 700, never outside 0 .. 700.
TEST(ScrollStepsTest, KeysTakeTheirBarsStepsInsideTheRange) {
  struct Case {
    const char* name;
    // A Windows virtual-key code, such as 0x26 for the Up arrow or 0x21 for Page Up.
    int key;
    bool ctrl, alt, shift;
    bool scrolls;
    bool horizontal;
    // The position after the key's step code has gone through KeyScrollPosition, so Page Up wants
    // 0 here, not the -150 of the plain step.
    int want;  // from 100
  };
  const Case cases[] = {
      {"Up", 0x26, false, false, false, true, false, 70},
      {"Down", 0x28, false, false, false, true, false, 130},
      {"Left", 0x25, false, false, false, true, true, 70},
      {"Right", 0x27, false, false, false, true, true, 130},
      {"Page Up", 0x21, false, false, false, true, false, 0},
      {"Page Down", 0x22, false, false, false, true, false, 350},
      {"Home", 0x24, false, false, false, true, false, 0},
      {"End", 0x23, false, false, false, true, false, 700},
      {"Ctrl+Home", 0x24, true, false, false, true, false, 0},
      {"Ctrl+End", 0x23, true, false, false, true, false, 700},
      {"Ctrl+Down", 0x28, true, false, false, false, false, 0},
      {"Ctrl+Left (a word in a field)", 0x25, true, false, false, false, false, 0},
      {"Ctrl+Page Down", 0x22, true, false, false, false, false, 0},
      {"Alt+Left (Back)", 0x25, false, true, false, false, false, 0},
      {"Alt+Home (the home page)", 0x24, false, true, false, false, false, 0},
      {"Shift+End (a selection)", 0x23, false, false, true, false, false, 0},
      {"Shift+Down", 0x28, false, false, true, false, false, 0},
      {"Space", 0x20, false, false, false, false, false, 0},
      {"Tab", 0x09, false, false, false, false, false, 0},
      {"A", 'A', false, false, false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyScrollStep step;
    // Ctrl is accepted with Home and End but refused with the arrow and page keys listed; the Alt
    // and Shift rows are refused too. The assertion stops the test on a mismatch, because the
    // step's fields mean nothing if the key was judged wrongly.
    ASSERT_EQ(c.scrolls, KeyScrollStepFor(c.key, c.ctrl, c.alt, c.shift, step));
    if (!c.scrolls) continue;
    EXPECT_EQ(c.horizontal, step.horizontal);
    // The key is handled in two stages: the first call picks a step code and a bar, this one
    // applies the code to that bar's numbers. There is no thumb argument, since none of the keys
    // gives a thumb step.
    EXPECT_EQ(c.want, KeyScrollPosition(step.code, 100, 250, 700));
  }
  // Near the ends the steps stop there; a view with nothing to scroll stays.
  EXPECT_EQ(0, KeyScrollPosition(SB_PAGEUP, 200, 250, 700));
  // 690 + 250 = 940 is cut to the limit, and the line steps below are cut the same way: 10 - 30 to
  // 0, and 690 + 30 to 700.
  EXPECT_EQ(700, KeyScrollPosition(SB_PAGEDOWN, 690, 250, 700));
  EXPECT_EQ(0, KeyScrollPosition(SB_LINEUP, 10, 250, 700));
  EXPECT_EQ(700, KeyScrollPosition(SB_LINEDOWN, 690, 250, 700));
  // With a limit of 0 the bottom and the top are the same place.
  EXPECT_EQ(0, KeyScrollPosition(SB_BOTTOM, 0, 250, 0));
  EXPECT_EQ(0, KeyScrollPosition(SB_PAGEDOWN, 0, 250, 0));
}

// A tall page (69,000 pixels) in a pane that gets more or less room: the
// place on the page is kept, the page's end stays in view.
TEST(ScrollStepsTest, APanesNewRoomKeepsThePlaceOnThePage) {
  const struct {
    const char* name;
    // The pane's height before and now, and the page's height. The last position is the page less
    // the pane: 69000 - 600 = 68400 before, 69000 - 900 = 68100 after. A view that stood exactly
    // at the old end moves to the new one, in either direction. Otherwise the position stays, cut
    // to the new end: 68300 becomes 68100. A page of 900 in a pane of 1200 has no room to scroll,
    // so it gives 0, while an unknown height of 0 leaves the position alone.
    int position, remembered, current, document;
    int want;
  } cases[] = {
      {"at the end, the pane grows (folded, floated)", 68400, 600, 900, 69000, 68100},
      {"at the end, the pane shrinks (unfolded, docked)", 68100, 900, 600, 69000, 68400},
      {"halfway, the pane grows", 34500, 600, 900, 69000, 34500},
      {"halfway, the pane shrinks", 34500, 900, 600, 69000, 34500},
      {"at the top", 0, 600, 900, 69000, 0},
      {"near the end, the pane grows past it", 68300, 600, 900, 69000, 68100},
      {"the page now fits the pane", 300, 600, 1200, 900, 0},
      {"nothing remembered", 500, 0, 900, 69000, 500},
      {"no page measured", 500, 600, 900, 0, 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, KeptScrollPosition(c.position, c.remembered, c.current, c.document));
  }
}

TEST(ScrollStepsTest, TouchpadDeltasAddUpToNotches) {
  // Add returns the whole notches of 120 reached so far and keeps the rest for the next call, so
  // small touchpad deltas are not lost.
  WheelNotches notches;
  EXPECT_EQ(0, notches.Add(40));
  EXPECT_EQ(0, notches.Add(40));
  EXPECT_EQ(1, notches.Add(40));  // 120: one notch away from the user
  EXPECT_EQ(0, notches.Pending());
  // 250 is two notches of 120 with 10 left over.
  EXPECT_EQ(2, notches.Add(250));  // a wheel that turned two notches and a bit
  EXPECT_EQ(10, notches.Pending());
  // Turning back starts afresh: the 10 kept do not cancel 10 of these.
  EXPECT_EQ(0, notches.Add(-110));
  // Had the 10 been set against the -110, the sum would now be -110 and no notch. Starting afresh,
  // -110 - 10 = -120 gives one.
  EXPECT_EQ(-1, notches.Add(-10));
  EXPECT_EQ(-1, notches.Add(-120));
  notches.Add(60);
  // Without the reset the second 60 would complete 120 and return 1.
  notches.Reset();
  EXPECT_EQ(0, notches.Add(60));
}

TEST(SplitProportionTest, FollowsTheSizesItIsGiven) {
  // Each step: a size of the view and the left column's width before it.
  struct Step {
    // A want of -1 means that OnSize asks for no change. The current left column is passed in
    // because the user may have dragged the bar since the last size: 300 of 1000 is then the
    // share, and a width of 500 gives 150.
    int width, currentLeft, want;
  };
  struct Case {
    const char* name;
    // A left of -1 stands for nothing saved. With both values the first size is shared out in
    // proportion: 250 of 1000 at a width of 800 gives 200.
    int savedTotal, savedLeft;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"nothing saved: half, then the proportion", 0, -1, {{800, 0, 400}, {1000, 400, 500}}},
      {"a drag to 300 at 1000, then 500", 0, -1, {{1000, 0, 500}, {500, 300, 150}}},
      {"saved 250 of 1000, first size 800", 1000, 250, {{800, 0, 200}, {400, 200, 100}}},
      {"saved left without a total: taken as it is", 0, 250, {{800, 0, 250}}},
      {"10 or less changes nothing",
       0,
       -1,
       {{10, 0, -1}, {0, 0, -1}, {600, 0, 300}, {8, 300, -1}, {900, 300, 450}}},
      {"rounded to the nearest", 0, -1, {{801, 0, 401}, {1001, 401, 501}}},
      {"a saved total of 0 or less cannot push the bar out", -5, 250, {{800, 0, 0}, {400, 0, 0}}},
      {"a saved left wider than the view stops at its edge", 100, 900, {{800, 0, 800}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One object serves all steps of a case, since each step's share rests on the total kept from
    // an earlier one. In the row with width 8, that width is ignored, so 300 is still measured
    // against 600 and 900 gives 450.
    SplitProportion split;
    split.Restore(c.savedTotal, c.savedLeft);
    // Restoring saved values does not count as a size.
    EXPECT_FALSE(split.HasBeenSized());
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.width);
      EXPECT_EQ(step.want, split.OnSize(step.width, step.currentLeft));
    }
  }
}

TEST(SplitProportionTest, KeepsTheLastTotalThatChangedSomething) {
  SplitProportion split;
  // The default share replaces the half that is used when nothing was saved: a third of 900 is
  // 300.
  split.SetDefaultShare(1, 3);
  EXPECT_EQ(300, split.OnSize(900, 0));
  EXPECT_TRUE(split.HasBeenSized());
  EXPECT_EQ(900, split.GetLastTotalWidth());
  EXPECT_EQ(-1, split.OnSize(5, 300));
  // The ignored width of 5 must not become the total, or the 300 of the left column would be
  // measured against 5.
  EXPECT_EQ(900, split.GetLastTotalWidth());
}

class ProfileIntsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qv_test::start_wx_app());
    path_ = dir_.file("profile.ini");
    // Set hands back the configuration object that was current and does not delete it, so it can
    // be put back afterwards.
    previous_ = wxConfigBase::Set(
        new wxFileConfig(wxString(), wxString(), path_, wxString(), wxCONFIG_USE_LOCAL_FILE));
  }
  void TearDown() override {
    // Set returns the test's own file configuration here, which the fixture owns and must delete.
    // Restoring first means the deleted object is no longer the current one.
    delete wxConfigBase::Set(previous_);
    // The store outlasts a single test, so an empty one is set to send later reads and writes to
    // the configuration object again.
    SetProfileIntStore(ProfileIntStore());
  }

  // Reads the file from disk rather than asking the configuration object, so it shows what was
  // really written. A file that is missing or cannot be opened gives an empty text.
  std::string FileText() const {
    wxTextFile file(path_);
    std::string text;
    if (!wxFileExists(path_) || !file.Open()) return text;
    for (wxString line = file.GetFirstLine(); !file.Eof(); line = file.GetNextLine()) {
      text += line.ToStdString() + "\n";
    }
    return text;
  }

  // Members outlive TearDown, so this folder object still exists when the configuration object is
  // deleted and writes out what it holds.
  qv_test::temp_dir dir_;
  std::string path_;
  wxConfigBase* previous_ = nullptr;
};

TEST_F(ProfileIntsTest, WritesReachTheFileUnderTheSectionsLevels) {
  EXPECT_EQ(-1, ReadProfileInt("Settings\\WebTool", "ConsoleSplit", -1));
  EXPECT_TRUE(WriteProfileInt("Settings\\WebTool", "ConsoleSplit", 250));
  EXPECT_TRUE(WriteProfileInt("Settings", "Width", 1000));
  EXPECT_EQ(250, ReadProfileInt("Settings\\WebTool", "ConsoleSplit", -1));
  // The configuration object is still alive here, so the values must have been flushed by the
  // writes themselves and not by its destructor. The backslash of the section name appears as a
  // slash, one group level inside another.
  const std::string text = FileText();
  EXPECT_NE(std::string::npos, text.find("[Settings/WebTool]")) << text;
  EXPECT_NE(std::string::npos, text.find("ConsoleSplit=250")) << text;
  EXPECT_NE(std::string::npos, text.find("Width=1000")) << text;
  // Names that would read as other levels are refused.
  EXPECT_FALSE(WriteProfileInt("Settings/Other", "X", 1));
  EXPECT_FALSE(WriteProfileInt("Settings", "a/b", 1));
  EXPECT_FALSE(WriteProfileInt("", "X", 1));
  // A refused name reads as the default given.
  EXPECT_EQ(7, ReadProfileInt("Settings", "a/b", 7));
}

TEST_F(ProfileIntsTest, AStoreOfTheShellTakesOver) {
  std::string seen;
  // Both functions write to the local string by reference, so the store must not be used after
  // this test returns.
  SetProfileIntStore({[&](const wxString& section, const wxString& entry, int fallback) {
                        seen += "read " + section.ToStdString() + " " + entry.ToStdString() + ";";
                        // Adding 1 makes the answer differ from the plain default: 4 comes back as
                        // 5 only if this function was asked.
                        return fallback + 1;
                      },
                      [&](const wxString& section, const wxString& entry, int value) {
                        seen += "write " + section.ToStdString() + " " + entry.ToStdString() + " " +
                                std::to_string(value) + ";";
                        return true;
                      }});
  EXPECT_EQ(5, ReadProfileInt("S", "E", 4));
  EXPECT_TRUE(WriteProfileInt("S", "E", 9));
  EXPECT_EQ("read S E;write S E 9;", seen);
  // The store took the write alone; nothing went to the file as well.
  EXPECT_EQ(std::string::npos, FileText().find("E=9"));
  // Half a store is no store: the configuration object again.
  SetProfileIntStore({nullptr, [](const wxString&, const wxString&, int) { return false; }});
  // The lone write function returns false, so a true here proves it was not called.
  EXPECT_TRUE(WriteProfileInt("S", "E", 9));
  EXPECT_EQ(9, ReadProfileInt("S", "E", 0));
}

TEST(ProfileIntsNoConfigTest, WithoutAConfigurationReadsDefaultsAndWritesNothing) {
  // Checked before the configuration is taken away, so a failure leaves the current object in
  // place.
  ASSERT_TRUE(qv_test::start_wx_app());
  wxConfigBase* previous = wxConfigBase::Set(nullptr);
  EXPECT_EQ(3, ReadProfileInt("Settings", "X", 3));
  EXPECT_FALSE(WriteProfileInt("Settings", "X", 4));
  // No configuration object was made on the way.
  EXPECT_EQ(nullptr, wxConfigBase::Get(false));
  // Puts the earlier object back for the tests that follow in the same process.
  wxConfigBase::Set(previous);
}

}  // namespace
