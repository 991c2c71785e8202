#pragma once

// The base of the program's separate top-level tool windows (the project
// manager, the source editor). It remembers the window's place, size and
// show state in the profile between runs, restores them when the window is
// shown, keeps a remembered place that lies on no current monitor on the
// screen, and closes the window on Escape through the normal close path
// (so the place is written).
//
//   auto* frame = new CMyToolFrame;
//   frame->SetPlacementProfileKey("Settings", "EditorWindowState", profile);
//   if (!frame->Create(IDR_EDITOR, wxCLASSINFO(CMyView), "Editor")) frame->Destroy();
//
// The placement is one profile string of ten numbers (window_placement.h).
// While the entry is empty, or without a profile, nothing is read or
// written. A derived frame makes its bars in OnCreateFrame (called by
// Create before the view); its size and style come from PreCreateWindow.
//
// User-interface thread only.

#include <wx/frame.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <utility>

#include "app/controls/frame_wnd.h"
#include "app/controls/window_placement.h"

class wxKeyEvent;

// How a frame reaches the profile: read gives false when the value is
// missing; either may be empty (no profile: nothing read or written).
struct PlacementProfile {
  std::function<bool(const wxString& section, const wxString& entry, wxString& value)> read;
  std::function<void(const wxString& section, const wxString& entry, const wxString& value)> write;
};

class CExFrameWnd : public wxFrame, public CFrameWnd {
 public:
  CExFrameWnd();
  ~CExFrameWnd() override;

  void SetPlacementProfileKey(const wxString& section, const wxString& entry, PlacementProfile profile);
  // The clock the frame times the window manager's steps on (how long a
  // place has held, how long a placement just applied is waited for): the
  // steady clock unless a test sets its own before Create.
  void SetClock(std::function<std::chrono::steady_clock::time_point()> now) { now_ = std::move(now); }

  // Makes the window (no parent), OnCreateFrame, then the view of viewClass
  // as the frame's main pane, its initial update, and shows the frame
  // (ActivateFrame(-1)). False when any step fails; the window, when made,
  // is then destroyed by the caller.
  bool Create(unsigned int resourceId, const wxClassInfo* viewClass, const wxString& title);

  // False when the entry is empty, there is no profile, the value is
  // missing or empty, or it holds fewer than ten numbers.
  bool ReadWindowPlacement(WindowPlacement* placement) const;
  void WriteWindowPlacement(const WindowPlacement* placement);

  // The window's placement now.
  WindowPlacement GetWindowPlacement() const;
  // Moves the window to the placement's normal rectangle (kept on screen)
  // and shows it with showCmd.
  void SetWindowPlacement(const WindowPlacement& placement);
  // Shows the window with a show command (window_placement.h); -1 only
  // brings it to the front.
  void ShowWindowCmd(int showCmd);

  // -1 shows a hidden window normally and restores a minimised one; any
  // other command applies the remembered placement (with the command in
  // place of its show state unless it is SW_SHOWNORMAL) or, without one,
  // shows the window with the command.
  virtual void ActivateFrame(int showCmd = -1);

 protected:
  // The frame's size and style before it is made.
  virtual void PreCreateWindow(wxSize& size, long& style);
  // The frame's own bars, after the window and before the view. False
  // fails Create.
  virtual bool OnCreateFrame() { return true; }
  // A key before any window of the frame handles it; true when taken.
  // Escape closes the frame (queued, through Close).
  virtual bool PreTranslateKey(wxKeyEvent& event);

  void OnClose(wxCloseEvent& event);
  // Whether the look at the size of a window just back from maximised is
  // still to come.
  bool IsRestoreCheckPending() const { return restoreTimer_.IsRunning(); }

 private:
  void OnCharHook(wxKeyEvent& event);
  void Track();
  // The window's frame as the X server has it now: known once the
  // window is realised; viewable while it is mapped (not minimised);
  // maximised as the window manager states it; outer is the frame's
  // rectangle on the screen.
  struct ServerFrame {
    bool known = false;
    bool viewable = false;
    bool maximized = false;
    wxRect outer;
  };
  ServerFrame ReadServerFrame() const;
  // A frame the window manager has put on the screen: realised, and
  // larger than the 1 x 1 pixels of a window not yet framed.
  static bool IsFrameOnScreen(const ServerFrame& frame) {
    return frame.known && frame.outer.width > 1 && frame.outer.height > 1;
  }
  // Calls Track on every configure event of the window.
  void WatchConfigures();

  std::function<std::chrono::steady_clock::time_point()> now_ = [] {
    return std::chrono::steady_clock::now();
  };
  wxString section_;
  wxString entry_;
  PlacementProfile profile_;
  // The outer rectangle while neither maximised nor minimised.
  wxRect normal_;
  bool hasNormal_ = false;
  // The normal place before the last quick run of changes of it, and when
  // the normal place last changed.
  wxRect previousNormal_;
  bool hasPrevious_ = false;
  std::chrono::steady_clock::time_point normalAt_;
  // A placement was applied and the window manager has not yet shown the
  // window at its normal place (or maximised, when pendingMaximize_), so
  // what the frame reports is not taken as the normal place; for at most
  // until placingUntil_.
  bool placing_ = false;
  bool pendingMaximize_ = false;
  std::chrono::steady_clock::time_point placingUntil_;
  // Whether the window was maximised when it was last neither moved to
  // the task bar nor closed: a minimised window restores to this state.
  bool maximized_ = false;
  // Puts a window just back from maximised at its normal size once the
  // window manager and the toolkit have settled it.
  void OnRestoreTimer();
  wxTimer restoreTimer_;
  wxSize restoreSize_;
  // Until when a size a few pixels off restoreSize_ is a late step of
  // coming back from maximised, not a size of the user's.
  std::chrono::steady_clock::time_point restoringUntil_;
};
