#pragma once

// Where a top-level window was put, decided from what it reports: the
// normal place (the outer rectangle while neither maximised nor minimised)
// and whether it is held maximised, as the profile keeps them
// (window_placement.h). A plain class: CPlacementKeeper (placement_keeper.h)
// feeds it what the window and the X server say and acts on its answers.
//
//   PlacementTracker tracker;
//   const PlacementTracker::Action action = tracker.Observe(observation, now);
//   if (action.restartRestoreCheck) timer.StartOnce(PlacementTracker::kRestoreCheckMs);
//   WindowPlacement placement = tracker.Placement(observation, window->GetRect());
//
// What a window reports while the window manager maps, frames, maximises or
// minimises it is not always where it is: a configure in other coordinates
// makes it report a place less the frame's border for a moment, a window
// manager reframes and moves a window one step before it says the window is
// maximised, a minimised window's frame may travel to the task bar, and a
// window placed maximised comes back a few pixels larger than its normal
// place (the toolkit's guess of a frame it did not have yet). The rules:
//  - only an observation of a viewable frame on the screen, neither
//    maximised nor minimised, moves the normal place;
//  - a place that changed less than kSettled before the window became
//    maximised was a step of maximising: the place before it stays;
//  - after a placement is applied (Placed), the window's places are the
//    window manager's until it shows the window in its frame at the
//    placement's normal place (or maximised, when placed maximised), for at
//    most kPlacing, and the window is observed once more when that ends
//    (Action::lookAgainIn): a busy program may read the server only after
//    the window manager's last word, and no event follows it;
//  - a window placed normally that shows, within kPlaceAgain, a frame's width
//    or height off the placement's size (placed before it was ever framed,
//    its frame unknown to the toolkit: the first window of a process) is
//    placed once more (Action::placeAgain), now that the frame is known;
//  - back from maximised, for kRestoring a size within kFrameSlack pixels of
//    the normal size (kFrameMost for a window placed maximised, sized before
//    its frame was known) is a late step of coming back: the normal size
//    stays, and RestoreCheck (kRestoreCheckMs after) says to put the window
//    back to it; a window placed maximised is put back as well from the
//    size the window manager first brings it back to, whatever it is (the
//    window manager never showed it at its normal size), while it keeps it;
//    the maximised frame's size (as the server had it while it held the
//    window maximised), seen a moment after the window manager says the
//    window is back, is not that size.
//
// Pure: no window, no clock of its own; any one thread.

#include <wx/gdicmn.h>

#include <chrono>

#include "app/controls/window_placement.h"

// What a window and the X server say about it at one moment.
struct WindowObservation {
  // wx's view: the window is shown, minimised, maximised.
  bool shown = false;
  bool iconized = false;
  bool maximized = false;
  // The server's view: the window is realised (known), mapped (viewable),
  // held maximised by the window manager, inside a frame of the window
  // manager's (framed; a window not yet framed reports its own rectangle
  // as its frame's), and its frame's rectangle on the screen (outer).
  bool known = false;
  bool viewable = false;
  bool serverMaximized = false;
  bool framed = false;
  wxRect outer;

  // A frame the window manager has put on the screen: realised, and larger
  // than the 1 x 1 pixels of a window not yet framed.
  bool FrameOnScreen() const { return known && outer.width > 1 && outer.height > 1; }
};

class PlacementTracker {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::milliseconds kSettled{500};
  static constexpr std::chrono::seconds kPlacing{2};
  static constexpr std::chrono::seconds kPlaceAgain{10};
  static constexpr std::chrono::seconds kRestoring{3};
  static constexpr int kRestoreCheckMs = 300;
  static constexpr int kFrameSlack = 16;
  // The most a window manager's frame adds to a window's width or height.
  static constexpr int kFrameMost = 64;

  // What the window should do after an observation.
  struct Action {
    // (Re)start the look at the size kRestoreCheckMs from now.
    bool restartRestoreCheck = false;
    // Start it unless it is pending already.
    bool ensureRestoreCheck = false;
    // Apply the placement's normal place (Normal()) once more.
    bool placeAgain = false;
    // Observe the window once more this long from now, unless a look is
    // pending already (zero: no need): a placement still waiting for the
    // window manager gives up then, and what the window shows counts.
    std::chrono::milliseconds lookAgainIn{0};
  };

  // Takes an observation made at now (a move, a size, a configure, a
  // change of state).
  Action Observe(const WindowObservation& seen, Clock::time_point now);
  // The look kRestoreCheckMs after coming back from maximised: the size to
  // put the window back to, or none (wxDefaultSize) when it has its
  // normal size, one the user chose, or is not shown normally.
  wxSize RestoreCheck(const WindowObservation& seen) const;
  // The placement to keep now; rect is wx's rectangle of the window, the
  // normal place before anything was observed.
  WindowPlacement Placement(const WindowObservation& seen, const wxRect& rect) const;
  // A placement was applied at now: its normal place, and whether it was
  // maximised.
  void Placed(const wxRect& normal, bool maximized, Clock::time_point now);

  bool HasNormal() const { return hasNormal_; }
  const wxRect& Normal() const { return normal_; }

 private:
  wxRect normal_;
  bool hasNormal_ = false;
  // The normal place before the last quick run of changes of it, and when
  // the normal place last changed.
  wxRect previousNormal_;
  bool hasPrevious_ = false;
  Clock::time_point normalAt_;
  bool placing_ = false;
  bool pendingMaximize_ = false;
  // The last placement's normal place, and until when a window shown a
  // frame's size off it is placed again (once).
  wxRect placedNormal_;
  Clock::time_point placeAgainUntil_;
  bool placedAgain_ = false;
  Clock::time_point placingUntil_;
  // Whether the window was maximised when it was last neither minimised
  // nor closed: a minimised window restores to this state.
  bool maximized_ = false;
  wxSize restoreSize_;
  int restoreSlack_ = kFrameSlack;
  // Placed maximised and not back from maximised since.
  bool placedMaximized_ = false;
  // The size the window manager first brought a window placed maximised
  // back to (none otherwise), and whether that size is still to be seen;
  // the frame's size while it was last maximised.
  wxSize managerBackSize_ = wxDefaultSize;
  bool awaitingManagerBack_ = false;
  wxSize maximizedSize_ = wxDefaultSize;
  Clock::time_point restoringUntil_;
};

// The size to give a window whose own size is now, in a frame the server
// shows at shown, to have the frame at target: now less the difference.
// Taken from what the server shows, not from the toolkit's idea of the
// frame around the window: a window first shown maximised may never have
// learnt it, and then a frame size given to the toolkit becomes the
// window's own size, in a frame larger than target.
wxSize SizeToAskFor(const wxSize& now, const wxSize& shown, const wxSize& target);

// The placement a window's close keeps: a minimised window is kept shown
// (SW_SHOW); one minimised from maximised (WPF_RESTORETOMAXIMIZED) is kept
// maximised, which wins.
WindowPlacement PlacementToStore(WindowPlacement current);

// The show command of an activation: -1 shows a hidden window normally
// (SW_SHOWNORMAL) and restores a minimised one (SW_RESTORE); a shown window
// keeps -1 (only brought to the front); any other command stays.
int ActivationShowCommand(int showCmd, bool shown, bool iconized);

// The placement an activation applies from the stored one: the stored show
// state for SW_SHOWNORMAL (a plain show restores the remembered state,
// maximised included), the given command for any other.
WindowPlacement PlacementToApply(WindowPlacement stored, int showCmd);
