#pragma once

// The project manager: a top-level window (no menu bar, 600 x 400 at first,
// "Project Manager") in which the user adds, edits and removes projects; the
// changes reach the project list only through its OK button. At most one
// exists: ShowProjectManager opens it or brings the open one back. It
// remembers its place in profile.ini (section "Settings", entry
// "ProjectManagerWindowState") and closes on Escape.
//
//   ShowProjectManager(GetProjectList());              // the Project Manager command
//   CloseProjectManager(GetProjectList());             // the main window closing
//
// Keys the window did not use set the key-passed-over flag (Escape clears
// it), which the main window's shortcuts read and clear, so a key typed
// here does not also act as a main-window shortcut.
//
// User-interface thread only.

#include "app/controls/ex_frame_wnd.h"

class CQVToolBar;
class CQVProjectManagerSplitView;
class ProjectList;

class CQVProjectManagerFrame : public CExFrameWnd {
 public:
  explicit CQVProjectManagerFrame(ProjectList& list);
  // Clears the project list's window pointer before anything else.
  ~CQVProjectManagerFrame() override;

  CQVToolBar* GetProjectToolBar() const { return toolBar_; }
  CQVProjectManagerSplitView* GetSplitView() const;

  // The window OK tells that the projects changed; the application's top
  // window when none is set.
  void SetMainWindow(wxWindow* main) { main_ = main; }
  wxWindow* GetMainWindow() const { return main_; }
  ProjectList& GetProjectList() const { return list_; }

 protected:
  void PreCreateWindow(wxSize& size, long& style) override;
  bool OnCreateFrame() override;
  bool PreTranslateKey(wxKeyEvent& event) override;

 private:
  ProjectList& list_;
  CQVToolBar* toolBar_ = nullptr;
  wxWindow* main_ = nullptr;
};

// Opens the project manager for list, or brings the open one back
// (restored when minimised). mainWindow gets the projects-changed message
// (the application's top window when null).
void ShowProjectManager(ProjectList& list, wxWindow* mainWindow = nullptr);
// Closes the open project manager now, through its close path (its changes
// are dropped, its place is written); the list lets go of it at once and
// the window itself is destroyed at the next idle time. Nothing when none
// is open.
void CloseProjectManager(ProjectList& list);

// The key-passed-over flag of the project manager (0 at start).
int& ProjectManagerKeyPassedOver();
