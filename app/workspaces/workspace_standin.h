#pragma once

// Stand-in for the base of the three workspace views, until the workspaces
// are built: a panel that shows its mode and its workspace's address (read
// from the record at every paint). Its virtual operations are the only way
// the main frame talks to a workspace; the base does nothing in them. There
// are no panes, no browsers, no rulers and no guides.
//
// Threads: the user-interface thread.

#include <wx/panel.h>
#include <wx/string.h>

#include "app/workspaces/workspace_key.h"

class CQVWorkspace : public wxPanel {
 public:
  explicit CQVWorkspace(wxWindow* parent);

  // Stores the workspace key.
  virtual void SetContext(const CQVWorkspaceKey& key);
  // Shows or hides an engine (engine index = position in the main frame's
  // engine list). Nothing in the base.
  virtual void ToggleEngine(int engineIndex);
  // Shows or hides the design image pane. Nothing in the base.
  virtual void ToggleImagePanel();
  // The number of shown panes, or of engine panes only. 0 in the base.
  virtual int GetPaneCount(bool enginesOnly);
  // Loads the Design workspace's page of the same tab. Nothing in the base.
  virtual void ImportDesignPage();

  const CQVWorkspaceKey& GetWorkspaceKey() const { return key_; }
  // What the panel shows: "<mode>: <the workspace's address>".
  wxString GetCaption() const;

 protected:
  // "Design", "View" or "Compare" (strings 541-543).
  virtual wxString GetModeName() const = 0;

  CQVWorkspaceKey key_;

 private:
  void OnPaint(wxPaintEvent& event);
};
