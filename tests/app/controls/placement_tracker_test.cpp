// Where a window was put, decided from what it and the X server report, and
// what its close keeps and its next activation applies: the rules of
// placement_tracker.h without a display. (The same rules on a real window
// manager: chrome_display_test's ExFrameWndTest.)
#include "app/controls/placement_tracker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = PlacementTracker::Clock;

const wxRect kPlace(130, 90, 420, 260);

// A window shown normally with its frame at outer.
WindowObservation Normal(const wxRect& outer) {
  WindowObservation seen;
  seen.shown = seen.known = seen.viewable = seen.framed = true;
  seen.outer = outer;
  return seen;
}

// The window held maximised by the window manager over the screen.
WindowObservation Maximised() {
  WindowObservation seen = Normal(wxRect(0, 0, 1280, 1024));
  seen.maximized = seen.serverMaximized = true;
  return seen;
}

// The window minimised, its frame somewhere on the way to the task bar.
WindowObservation Minimised(const wxRect& outer) {
  WindowObservation seen = Normal(outer);
  seen.iconized = true;
  seen.viewable = false;
  return seen;
}

std::string Text(const WindowPlacement& placement) {
  return FormatWindowPlacement(placement).ToStdString();
}

TEST(PlacementTrackerTest, WhatACloseKeepsAndWhatAnActivationApplies) {
  struct StoreCase {
    unsigned flags, showCmd;
    unsigned storedShowCmd;
  } stores[] = {
      {0, SW_SHOWNORMAL, SW_SHOWNORMAL},
      {0, SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED},
      {0, SW_SHOWMINIMIZED, SW_SHOW},
      {WPF_RESTORETOMAXIMIZED, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED},
  };
  for (const StoreCase& c : stores) {
    SCOPED_TRACE(c.showCmd);
    WindowPlacement current;
    current.flags = c.flags;
    current.showCmd = c.showCmd;
    EXPECT_EQ(PlacementToStore(current).showCmd, c.storedShowCmd);
  }

  struct ActivationCase {
    int showCmd;
    bool shown, iconized;
    int result;
  } activations[] = {
      {-1, false, false, SW_SHOWNORMAL},
      {-1, true, true, SW_RESTORE},
      {-1, true, false, -1},
      {SW_SHOWMAXIMIZED, true, false, SW_SHOWMAXIMIZED},
      {SW_SHOWNA, false, false, SW_SHOWNA},
  };
  for (const ActivationCase& c : activations)
    EXPECT_EQ(ActivationShowCommand(c.showCmd, c.shown, c.iconized), c.result) << c.showCmd;

  WindowPlacement stored;
  stored.showCmd = SW_SHOWMAXIMIZED;
  // A plain show gives back the kept state; another command wins.
  EXPECT_EQ(PlacementToApply(stored, SW_SHOWNORMAL).showCmd, SW_SHOWMAXIMIZED);
  EXPECT_EQ(PlacementToApply(stored, SW_SHOWMINIMIZED).showCmd, SW_SHOWMINIMIZED);
  EXPECT_EQ(PlacementToApply(stored, SW_SHOWNA).showCmd, SW_SHOWNA);
}

TEST(PlacementTrackerTest, TheNormalPlaceIsWhereTheServerLastShowedTheWindowNormally) {
  PlacementTracker tracker;
  const Clock::time_point start;
  // Nothing observed yet: wx's rectangle.
  EXPECT_EQ(Text(tracker.Placement(WindowObservation(), kPlace)), "0,1,-1,-1,-1,-1,130,90,550,350");
  tracker.Observe(Normal(kPlace), start);
  const wxRect moved(300, 200, 500, 400);
  tracker.Observe(Normal(moved), start + 1s);
  EXPECT_EQ(Text(tracker.Placement(Normal(moved), wxRect())), "0,1,-1,-1,-1,-1,300,200,800,600");
  // Frames that are no place: not viewable, not yet framed (1 x 1).
  tracker.Observe(Minimised(wxRect(0, 0, 1, 1)), start + 2s);
  WindowObservation unframed = Normal(wxRect(5, 5, 1, 1));
  tracker.Observe(unframed, start + 3s);
  EXPECT_EQ(tracker.Normal(), moved);
}

TEST(PlacementTrackerTest, StepsOfTheWindowManagerWhileMaximisingOrMinimisingAreNotTheNormalPlace) {
  struct Case {
    const char* name;
    // How long after the window settled at kPlace the window manager moved
    // it by a pixel, and how long after that it said it was maximised.
    std::chrono::milliseconds stepAfter, maximisedAfter;
    wxRect kept;
  } cases[] = {
      {"a step of maximising", 700ms, 10ms, kPlace},
      {"a move of the user's, long before", 700ms, 600ms, wxRect(129, 89, 420, 260)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementTracker tracker;
    Clock::time_point now;
    tracker.Observe(Normal(kPlace), now);
    now += c.stepAfter;
    tracker.Observe(Normal(wxRect(129, 89, 420, 260)), now);
    now += c.maximisedAfter;
    tracker.Observe(Maximised(), now);
    const WindowPlacement held = tracker.Placement(Maximised(), wxRect());
    EXPECT_EQ(held.NormalRect(), c.kept);
    EXPECT_EQ(held.showCmd, SW_SHOWMAXIMIZED);
    // Minimised from maximised: kept maximised by the close.
    const WindowPlacement minimised = tracker.Placement(Minimised(wxRect(300, 600, 420, 260)), wxRect());
    EXPECT_EQ(minimised.NormalRect(), c.kept);
    EXPECT_EQ(Text(PlacementToStore(minimised)).substr(0, 4), "2,3,");
  }

  // Minimised from normal: its frame on the way to the task bar is no place.
  PlacementTracker tracker;
  tracker.Observe(Normal(kPlace), Clock::time_point());
  tracker.Observe(Minimised(wxRect(300, 600, 420, 260)), Clock::time_point() + 1s);
  EXPECT_EQ(Text(PlacementToStore(tracker.Placement(Minimised(wxRect(300, 600, 420, 260)), wxRect()))),
            "0,5,-1,-1,-1,-1,130,90,550,350");
}

TEST(PlacementTrackerTest, APlacementJustAppliedHoldsUntilTheWindowIsThereOrAWhileHasPassed) {
  const wxRect wmPlace(0, 0, 420, 260);
  struct Case {
    const char* name;
    bool placedMaximised;
    std::chrono::milliseconds seenAfter;
    wxRect normalAfterwards;
  } cases[] = {
      {"the window manager's own place, at once", false, 100ms, kPlace},
      {"the window manager's place, believed after a while", false, 2500ms, wmPlace},
      {"placed maximised, shown normally on the way", true, 100ms, kPlace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementTracker tracker;
    const Clock::time_point start;
    tracker.Placed(kPlace, c.placedMaximised, start);
    tracker.Observe(Normal(wmPlace), start + c.seenAfter);
    EXPECT_EQ(tracker.Normal(), c.normalAfterwards);
    if (c.placedMaximised) {
      // Not yet maximised: the place kept is the placement's.
      EXPECT_EQ(tracker.Placement(Normal(wmPlace), wxRect()).NormalRect(), kPlace);
    }
  }
  // Placed before its frame was known (the first window of a process), it
  // shows larger by the frame: it is placed once more, and only once; a
  // size far off is the window manager's own step.
  struct Again {
    wxSize shown;
    bool placedAgain;
  } agains[] = {{wxSize(422, 285), true}, {wxSize(420, 261), true}, {wxSize(800, 600), false}};
  for (const Again& again : agains) {
    SCOPED_TRACE(again.shown.x);
    PlacementTracker placed;
    placed.Placed(kPlace, false, Clock::time_point());
    const wxRect shown(kPlace.GetPosition(), again.shown);
    EXPECT_EQ(placed.Observe(Normal(shown), Clock::time_point() + 100ms).placeAgain, again.placedAgain);
    EXPECT_FALSE(placed.Observe(Normal(shown), Clock::time_point() + 200ms).placeAgain);
    EXPECT_EQ(placed.Normal(), kPlace);
  }

  // Seen at the placement's place before the window manager framed it (its
  // own rectangle as its frame's): not there yet; once framed a frame's
  // height larger, placed again.
  PlacementTracker unframed;
  unframed.Placed(kPlace, false, Clock::time_point());
  WindowObservation bare = Normal(kPlace);
  bare.framed = false;
  EXPECT_FALSE(unframed.Observe(bare, Clock::time_point() + 50ms).placeAgain);
  EXPECT_TRUE(unframed.Observe(Normal(wxRect(130, 90, 422, 285)), Clock::time_point() + 100ms).placeAgain);
  EXPECT_EQ(unframed.Normal(), kPlace);

  // Seen at the placement's place: from then on it moves with the window,
  // with no look at the end of the wait.
  PlacementTracker tracker;
  tracker.Placed(kPlace, false, Clock::time_point());
  EXPECT_EQ(tracker.Observe(Normal(kPlace), Clock::time_point() + 100ms).lookAgainIn, 0ms);
  tracker.Observe(Normal(wmPlace), Clock::time_point() + 200ms);
  EXPECT_EQ(tracker.Normal(), wmPlace);
}

// The size asked for puts the frame at the normal size: the window's own
// size less what the frame the server shows is off, whatever the toolkit
// believes of the frame (a window first shown maximised may never have
// learnt it).
TEST(PlacementTrackerTest, TheSizeAskedForPutsTheFrameAtTheTarget) {
  struct size_case {
    const char* name;
    wxSize now, shown, target, asked;
  };
  const size_case cases[] = {
      {"larger by a title bar and borders", {902, 665}, {904, 690}, {902, 665}, {900, 640}},
      {"at the target already", {900, 640}, {902, 665}, {902, 665}, {900, 640}},
      {"smaller than the target", {700, 500}, {702, 525}, {902, 665}, {900, 640}},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SizeToAskFor(c.now, c.shown, c.target), c.asked);
  }
}

TEST(PlacementTrackerTest, AWindowBackFromMaximisedAFewPixelsLargerIsPutBackToItsNormalSize) {
  PlacementTracker tracker;
  Clock::time_point now;
  tracker.Placed(kPlace, true, now);
  now += 100ms;
  EXPECT_FALSE(tracker.Observe(Maximised(), now).restartRestoreCheck);
  // Back, by the toolkit's guess larger by a frame it did not know (a
  // title bar): the look is started, the normal size stays, and the look
  // puts the window back.
  const wxRect larger(130, 90, 422, 285);
  now += 1s;
  EXPECT_TRUE(tracker.Observe(Normal(larger), now).restartRestoreCheck);
  EXPECT_EQ(tracker.Normal(), kPlace);
  EXPECT_EQ(tracker.RestoreCheck(Normal(larger)), kPlace.GetSize());
  // Its own late resize soon after: again the normal size, the look again.
  now += 1s;
  const PlacementTracker::Action late = tracker.Observe(Normal(larger), now);
  EXPECT_TRUE(late.ensureRestoreCheck);
  EXPECT_EQ(tracker.Normal(), kPlace);
  // At its size, or at one the user chose, the look does nothing.
  EXPECT_EQ(tracker.RestoreCheck(Normal(kPlace)), wxDefaultSize);
  EXPECT_EQ(tracker.RestoreCheck(Normal(wxRect(130, 90, 600, 400))), wxDefaultSize);
  EXPECT_EQ(tracker.RestoreCheck(Maximised()), wxDefaultSize);
  // Later the same pixels are the user's.
  now += 4s;
  EXPECT_FALSE(tracker.Observe(Normal(larger), now).ensureRestoreCheck);
  EXPECT_EQ(tracker.Normal(), larger);

  // Placed maximised before its size reached the window manager, it comes
  // back at the toolkit's default size, nowhere near its normal one: at
  // once, or a moment after it was seen back still as large as the screen
  // (the window manager says so before it moves the frame). That size is
  // the window manager's while the window keeps it, and the look puts the
  // window back; a size the user makes after it stays.
  const wxRect toolkits(130, 90, 1026, 789);
  const std::vector<std::vector<wxRect>> comingBack = {{toolkits}, {wxRect(1, 1, 1280, 1024), toolkits}};
  for (const std::vector<wxRect>& steps : comingBack) {
    SCOPED_TRACE(steps.size());
    PlacementTracker placed;
    Clock::time_point at;
    placed.Placed(kPlace, true, at);
    at += 100ms;
    placed.Observe(Maximised(), at);
    at += 1s;
    EXPECT_TRUE(placed.Observe(Normal(steps.front()), at).restartRestoreCheck);
    for (std::size_t i = 1; i < steps.size(); ++i) {
      at += 30ms;
      placed.Observe(Normal(steps[i]), at);
    }
    EXPECT_EQ(placed.Normal(), kPlace);
    EXPECT_EQ(placed.RestoreCheck(Normal(toolkits)), kPlace.GetSize());
    at += 100ms;
    EXPECT_TRUE(placed.Observe(Normal(toolkits), at).ensureRestoreCheck);
    EXPECT_EQ(placed.Normal(), kPlace);
    EXPECT_EQ(placed.RestoreCheck(Normal(wxRect(130, 90, 600, 400))), wxDefaultSize);
    // Maximised by the user and back at a size far off: the user's.
    at += 4s;
    placed.Observe(Normal(kPlace), at);
    at += 2s;
    placed.Observe(Maximised(), at);
    at += 1s;
    placed.Observe(Normal(toolkits), at);
    EXPECT_EQ(placed.Normal(), toolkits);
    EXPECT_EQ(placed.RestoreCheck(Normal(toolkits)), wxDefaultSize);
  }

  // The program busy while the window manager maximised the window it
  // placed and the user restored it: it reads the server only once the
  // window is back (wx still says maximised, then no longer), all before
  // the placement's wait ends, and no event follows. The end of the wait is
  // looked at, and the look puts the window back, from a few pixels off or
  // from the toolkit's default size.
  for (const wxRect& back : {larger, toolkits}) {
    SCOPED_TRACE(back.width);
    PlacementTracker busy;
    Clock::time_point at;
    busy.Placed(kPlace, true, at);
    WindowObservation wxStillMaximised = Normal(back);
    wxStillMaximised.maximized = true;
    at += 300ms;
    busy.Observe(wxStillMaximised, at);
    at += 10ms;
    const PlacementTracker::Action waiting = busy.Observe(Normal(back), at);
    ASSERT_GT(waiting.lookAgainIn, 0ms);
    at += waiting.lookAgainIn;
    EXPECT_TRUE(busy.Observe(Normal(back), at).restartRestoreCheck);
    EXPECT_EQ(busy.Normal(), kPlace);
    EXPECT_EQ(busy.RestoreCheck(Normal(back)), kPlace.GetSize());
  }

  // Maximised by the user (the frame known) and back: a few pixels are a
  // late step, a title bar's more is the user's own size.
  const wxRect fewPixels(130, 90, 422, 266);
  struct Case {
    wxRect back;
    wxRect normal;
  } cases[] = {{fewPixels, kPlace}, {larger, larger}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.back.height);
    PlacementTracker user;
    Clock::time_point at;
    user.Observe(Normal(kPlace), at);
    at += 2s;
    user.Observe(Maximised(), at);
    at += 1s;
    user.Observe(Normal(c.back), at);
    EXPECT_EQ(user.Normal(), c.normal);
  }
}

}  // namespace
