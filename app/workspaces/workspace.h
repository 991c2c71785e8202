#pragma once

// The base of the three workspace views of a tab (Design, View, Compare).
// The tab's frame creates each on first use by its run-time class, as a view
// with the frame's pane id, and calls SetContext with the tab key and the
// view's mode; from then on the main frame talks to a workspace only
// through these virtual operations, always on the active tab's current
// view. The base does nothing in them. Its one handler notes in the
// workspace's record the window of the workspace that last took the
// keyboard; the main frame gives it the keyboard again when the workspace
// is shown again.
//
//   CView* made = CView::CreateByClass(wxCLASSINFO(CQVWorkspaceView));
//   auto* workspace = static_cast<CQVWorkspace*>(made);
//   workspace->Create(frame, kPaneFirstId);
//   workspace->SetContext({tabKey, kWorkspaceModeView});
//
// Threads: the user-interface thread.

#include "app/controls/view.h"
#include "app/workspaces/workspace_key.h"

class CQVWorkspace : public CView {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspace);

 public:
  CQVWorkspace();

  // Stores the workspace key (tab key and mode).
  virtual void SetContext(const CQVWorkspaceKey& key);
  // Shows or hides an engine (engine index = position in the main frame's
  // engine list). Nothing in the base.
  virtual void ToggleEngine(int engineIndex);
  // Shows or hides the design image pane. Nothing in the base.
  virtual void ToggleImagePanel();
  // The number of shown panes, or of engine panes only. 0 in the base.
  virtual int GetPaneCount(bool enginesOnly);
  // Loads the Design workspace's page of the same tab into this workspace.
  // Nothing in the base.
  virtual void ImportDesignPage();

  const CQVWorkspaceKey& GetWorkspaceKey() const { return key_; }

  // Gives the keyboard to the window of the workspace that had it last
  // (noted in its record), and, the workspace being shown, to the
  // workspace itself when that left it in no shown widget of the window.
  // The main frame calls it when the workspace is shown, the web tool
  // pane when it closes, folds or floats with the keyboard in it.
  void TakeKeyboard();

 protected:
  void OnChildFocus(wxChildFocusEvent& event);

  CQVWorkspaceKey key_;
};
