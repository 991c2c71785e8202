// What the docking panes and dividers decide without a display: when a
// drag of a divider ends (DragWatch), where a floating pane docks, how deep
// a docked pane lies beside the centre and at each side it docks at, a
// pane's smallest size from its views and the main window's smallest
// client area (PaneDocking).
#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>

#include <string>
#include <vector>

#include "app/controls/drag_watch.h"
#include "app/controls/pane_docking.h"

namespace {

using Sample = DragWatch::Sample;

TEST(DragWatchTest, ADragEndsOnTheReleaseWhereverItWasHeard) {
  struct Case {
    const char* name;
    std::vector<Sample> samples;
    // The index of the sample that ends the drag; -1: it lasts.
    int endsAt;
  };
  const Case cases[] = {
      {"motions with the button down", {{DragWatch::kMotion, true}, {DragWatch::kMotion, true}}, -1},
      {"polls with the button down", {{DragWatch::kPoll, true}, {DragWatch::kPoll, true}}, -1},
      {"its own release", {{DragWatch::kMotion, true}, {DragWatch::kRelease, true}}, 1},
      // The release went to another process's window: the next motion the
      // window hears has the button up.
      {"a motion with the button up", {{DragWatch::kMotion, true}, {DragWatch::kMotion, false}}, 1},
      // No motion comes any more (the pointer stays over the engine): the
      // poll of the pointer's buttons.
      {"a poll with the button up", {{DragWatch::kMotion, true}, {DragWatch::kPoll, false}}, 1},
      {"a lost capture", {{DragWatch::kPoll, true}, {DragWatch::kCaptureLost, true}}, 1},
      {"the first motion already up", {{DragWatch::kMotion, false}, {DragWatch::kMotion, true}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragWatch watch;
    watch.Start();
    ASSERT_TRUE(watch.IsDragging());
    int ended = -1;
    for (size_t i = 0; i < c.samples.size(); ++i) {
      const bool ends = watch.Observe(c.samples[i]);
      if (ends) {
        EXPECT_EQ(ended, -1) << "a drag ends once";
        ended = static_cast<int>(i);
      }
    }
    EXPECT_EQ(ended, c.endsAt);
    EXPECT_EQ(watch.IsDragging(), c.endsAt < 0);
  }
}

TEST(DragWatchTest, WithoutADragNothingEndsAndADragCanBeginAgain) {
  DragWatch watch;
  EXPECT_FALSE(watch.Observe({DragWatch::kPoll, false}));
  EXPECT_FALSE(watch.Observe({DragWatch::kRelease, false}));
  watch.Start();
  EXPECT_TRUE(watch.Observe({DragWatch::kPoll, false}));
  EXPECT_FALSE(watch.Observe({DragWatch::kRelease, false})) << "the release after the poll ended it";
  watch.Start();
  EXPECT_FALSE(watch.Observe({DragWatch::kMotion, true}));
  EXPECT_TRUE(watch.Observe({DragWatch::kCaptureLost, false}));
}

TEST(PaneDockingTest, AFloatingPaneDocksAtTheSideThePointerIsNear) {
  // The main window's client area on the screen: 100..1124 x 50..818.
  const wxRect window(100, 50, 1024, 768);
  struct Case {
    const char* name;
    wxPoint point;
    int side;
  };
  const Case cases[] = {
      {"just inside the bottom edge", {600, 810}, wxAUI_DOCK_BOTTOM},
      {"over the status bar, outside below", {600, 840}, wxAUI_DOCK_BOTTOM},
      {"inside the left edge", {110, 400}, wxAUI_DOCK_LEFT},
      {"outside the left edge", {70, 400}, wxAUI_DOCK_LEFT},
      {"inside the right edge", {1110, 400}, wxAUI_DOCK_RIGHT},
      {"at the top", {600, 60}, wxAUI_DOCK_TOP},
      {"the middle of the window", {600, 400}, wxAUI_DOCK_NONE},
      {"a band's width inside", {140, 400}, wxAUI_DOCK_NONE},
      {"a band's width outside", {60, 400}, wxAUI_DOCK_NONE},
      {"far away on the screen", {1500, 900}, wxAUI_DOCK_NONE},
      {"beside the window, beyond the bottom edge's length", {60, 840}, wxAUI_DOCK_NONE},
      // Where two bands meet, the nearer edge.
      {"the bottom-left corner, nearer the bottom", {120, 815}, wxAUI_DOCK_BOTTOM},
      {"the bottom-left corner, nearer the left", {101, 790}, wxAUI_DOCK_LEFT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PaneDocking::SideAt(window, c.point), c.side);
  }
  EXPECT_EQ(PaneDocking::SideAt(wxRect(), wxPoint(0, 0)), wxAUI_DOCK_NONE) << "no window";
}

TEST(PaneDockingTest, ADockKeepsItsDepthUnlessTheCentreWouldLoseItsMinimum) {
  struct Case {
    const char* name;
    int wanted, minimum, room, centre;
    int depth;
  };
  const Case cases[] = {
      {"room enough", 365, 170, 700, 220, 365},
      {"the centre keeps its minimum", 365, 170, 500, 220, 280},
      {"never below the pane's own minimum", 365, 170, 300, 220, 170},
      {"a small depth stays small", 100, 80, 700, 220, 100},
      {"a depth below the minimum grows to it", 50, 80, 700, 220, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PaneDocking::FitDepth(c.wanted, c.minimum, c.room, c.centre), c.depth);
  }
}

// A pane that moves between the sides of a window 1200 x 621 takes at each
// side the depth it last had there.
TEST(PaneDockingTest, EachSideGivesBackTheDepthThePaneLastHadThere) {
  const wxSize window(1200, 621);
  PaneDocking::SideDepths kept;
  kept.Keep(wxAUI_DOCK_BOTTOM, 436);
  kept.Keep(wxAUI_DOCK_RIGHT, 350);
  struct Case {
    const char* name;
    PaneDocking::SideDepths depths;
    int side, from, current;
    int depth;
  };
  const Case cases[] = {
      {"back at the bottom from the right", kept, wxAUI_DOCK_BOTTOM, wxAUI_DOCK_RIGHT, 350, 436},
      {"back at the right from the bottom", kept, wxAUI_DOCK_RIGHT, wxAUI_DOCK_BOTTOM, 436, 350},
      {"a new side: the opposite side's", kept, wxAUI_DOCK_TOP, wxAUI_DOCK_RIGHT, 350, 436},
      {"a new side: the opposite side's, across", kept, wxAUI_DOCK_LEFT, wxAUI_DOCK_BOTTOM, 436, 350},
      {"nothing kept on the axis: the depth it has", {}, wxAUI_DOCK_TOP, wxAUI_DOCK_BOTTOM, 436, 436},
      {"nothing kept across: a third of the width", {}, wxAUI_DOCK_LEFT, wxAUI_DOCK_BOTTOM, 436, 400},
      {"nothing kept across: a third of the height", {}, wxAUI_DOCK_TOP, wxAUI_DOCK_LEFT, 300, 207},
      {"nothing kept, from no side", {}, wxAUI_DOCK_BOTTOM, wxAUI_DOCK_NONE, 300, 207},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.depths.DockingDepth(c.side, c.from, c.current, window), c.depth);
  }

  // What is kept: sides only, depths above 0, the last one given.
  PaneDocking::SideDepths depths;
  depths.Keep(wxAUI_DOCK_CENTER, 100);
  depths.Keep(wxAUI_DOCK_NONE, 100);
  depths.Keep(wxAUI_DOCK_TOP, 0);
  depths.Keep(wxAUI_DOCK_LEFT, -5);
  EXPECT_TRUE(depths == PaneDocking::SideDepths()) << "nothing kept";
  EXPECT_EQ(depths.At(wxAUI_DOCK_CENTER), -1);
  depths.Keep(wxAUI_DOCK_LEFT, 200);
  depths.Keep(wxAUI_DOCK_LEFT, 250);
  EXPECT_EQ(depths.At(wxAUI_DOCK_LEFT), 250);
  EXPECT_EQ(depths.At(wxAUI_DOCK_RIGHT), -1);
}

TEST(PaneDockingTest, APanesMinimumLeavesEveryViewItsOwn) {
  // A pane 1000 x 200: a tree under bars taking 120 of the height and 2/3
  // of the width, and a tree beside it in the last third under more bars.
  const wxSize pane(1000, 200);
  const std::vector<PaneDocking::View> views = {
      {wxSize(666, 120), wxSize(61, 61)},
      {wxSize(333, 90), wxSize(61, 61)},
      // Not laid out yet, or not scrolling: nothing to say.
      {wxSize(0, 0), wxSize(61, 61)},
      {wxSize(300, 300), wxSize(0, 0)},
  };
  // Height: the bars keep 110 above the second tree; width: the second
  // tree's third must reach 61.
  EXPECT_EQ(PaneDocking::Minimum(pane, views), wxSize(184, 171));
  EXPECT_EQ(PaneDocking::Minimum(pane, {}), wxSize(0, 0));
  // A view already below its minimum asks for the rest.
  EXPECT_EQ(PaneDocking::Minimum(wxSize(400, 130), {{wxSize(400, 34), wxSize(61, 61)}}), wxSize(61, 157));
}

TEST(PaneDockingTest, TheMainWindowsMinimumKeepsTheRestOfItsLayout) {
  // A ribbon and status bar of 270 around a frame of 498 that needs 430.
  EXPECT_EQ(PaneDocking::WindowMinimum(wxSize(1024, 768), wxSize(1023, 498), wxSize(240, 430)),
            wxSize(241, 700));
  EXPECT_EQ(PaneDocking::WindowMinimum(wxSize(100, 100), wxSize(500, 500), wxSize(0, 0)), wxSize(0, 0));
}

}  // namespace
