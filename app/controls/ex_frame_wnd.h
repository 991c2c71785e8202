#pragma once

// The base of the program's separate top-level tool windows (the project
// manager, the source editor). It remembers the window's place, size and
// show state in the profile between runs (its CPlacementKeeper,
// placement_keeper.h, follows them), restores them when the window is
// shown, keeps a remembered place that lies on no current monitor on the
// screen, and closes the window on Escape through the normal close path
// (so the place is written) when the window itself has the key; an Escape
// that an open menu of its menu bar holds only closes the menu.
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

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "app/controls/frame_wnd.h"
#include "app/controls/placement_keeper.h"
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
  void SetClock(std::function<std::chrono::steady_clock::time_point()> now) {
    now_ = std::move(now);
    if (keeper_ != nullptr) keeper_->SetClock(now_);
  }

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
  // Escape closes the frame (queued, through Close) when the frame itself
  // has the key: not while a menu or popup holds it, nor from a one-line
  // field (frame_keys.h).
  virtual bool PreTranslateKey(wxKeyEvent& event);

  void OnClose(wxCloseEvent& event);
  // Whether the look at the size of a window just back from maximised is
  // still to come.
  bool IsRestoreCheckPending() const { return keeper_ != nullptr && keeper_->IsRestoreCheckPending(); }

 private:
  void OnCharHook(wxKeyEvent& event);

  std::function<std::chrono::steady_clock::time_point()> now_;
  wxString section_;
  wxString entry_;
  PlacementProfile profile_;
  std::unique_ptr<CPlacementKeeper> keeper_;
};
