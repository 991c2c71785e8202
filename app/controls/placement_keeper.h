#pragma once

// Keeps track of where a top-level window is put (its normal place and
// whether it is maximised) so that the place can be kept in the profile and
// given back at the next start: the frames of the tool windows
// (CExFrameWnd) and the main window use one each. The rules live in
// PlacementTracker (placement_tracker.h); this class watches the window for
// it: wx's move, size and maximise events, and every configure and
// property change the X server sends the window (wx reports a move or size
// only when its own figures change, and the window manager's last word may
// be a property), with the frame read from the server each time.
//
//   frame->Create(...);
//   keeper_ = std::make_unique<CPlacementKeeper>(frame);
//   ...
//   keeper_->SetWindowPlacement(stored);        // at the start: placed and shown
//   WindowPlacement now = keeper_->GetWindowPlacement();   // at the close
//
// Made once the window exists, destroyed before it (it stops watching).
// User-interface thread only.

#include <wx/timer.h>
#include <wx/toplevel.h>

#include <chrono>
#include <functional>

#include "app/controls/placement_tracker.h"

class CPlacementKeeper {
 public:
  explicit CPlacementKeeper(wxTopLevelWindow* window);
  ~CPlacementKeeper();
  CPlacementKeeper(const CPlacementKeeper&) = delete;
  CPlacementKeeper& operator=(const CPlacementKeeper&) = delete;

  // The clock the window manager's steps are timed on: the steady clock
  // unless a test sets its own.
  void SetClock(std::function<PlacementTracker::Clock::time_point()> now) { now_ = std::move(now); }

  // The window's placement now.
  WindowPlacement GetWindowPlacement() const;
  // Moves the window to the placement's normal rectangle (moved onto a
  // monitor when it lies on none, KeepOnScreen) and shows it with showCmd.
  void SetWindowPlacement(const WindowPlacement& placement);
  // Shows the window with a show command (window_placement.h); -1 only
  // brings it to the front.
  void ShowWindowCmd(int showCmd);

  // Whether the look at the size of a window just back from maximised is
  // still to come.
  bool IsRestoreCheckPending() const { return restoreTimer_.IsRunning(); }

  // Called by the toolkit's configure and property events (the X side).
  void TrackFromToolkit();

 private:
  void OnSize(wxSizeEvent& event);
  void OnMove(wxMoveEvent& event);
  void OnMaximize(wxMaximizeEvent& event);
  void OnTimer(wxTimerEvent& event);
  void OnLookAgainTimer(wxTimerEvent& event);
  WindowObservation Observe() const;
  void Track();
  void OnRestoreTimer();
  // The X side: connects Track to the window's configure and property
  // events, and reads the frame from the server.
  void WatchConfigures();
  void StopWatchingConfigures();
  void ReadServerFrame(WindowObservation& seen) const;
  // Resizes the window so that its frame, seen at seen.outer, gets size.
  void ResizeFrameTo(const WindowObservation& seen, const wxSize& size);

  wxTopLevelWindow* window_;
  PlacementTracker tracker_;
  wxTimer restoreTimer_;
  // The look once a placement has waited its longest for the window manager.
  wxTimer lookAgainTimer_;
  std::function<PlacementTracker::Clock::time_point()> now_ = [] { return PlacementTracker::Clock::now(); };
};
