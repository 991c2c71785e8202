#pragma once

// Stand-in for the Design workspace, until it is built: the stand-in panel
// of CQVWorkspace, acting on the Design record only. ToggleEngine flips the
// engine's entry of engineShown, ToggleImagePanel flips imagePanelShown,
// GetPaneCount counts the shown engines (and the image pane unless
// enginesOnly). No browser frames, no image pane, no layout.
//
// Threads: the user-interface thread.

#include "app/workspaces/workspace_standin.h"

class CQVWorkspaceDesign : public CQVWorkspace {
 public:
  explicit CQVWorkspaceDesign(wxWindow* parent);

  void ToggleEngine(int engineIndex) override;
  void ToggleImagePanel() override;
  int GetPaneCount(bool enginesOnly) override;

 protected:
  wxString GetModeName() const override;
};
