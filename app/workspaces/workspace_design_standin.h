#pragma once

// Stand-in for the Design workspace, until it is built: a view that shows its
// mode and its workspace's address, acting on the Design record only.
// ToggleEngine flips the engine's entry of engineShown, ToggleImagePanel
// flips imagePanelShown, GetPaneCount counts the shown engines (and the image
// pane unless enginesOnly). No browser frames, no image pane, no layout.
//
// Threads: the user-interface thread.

#include "app/workspaces/workspace.h"

class CQVWorkspaceDesign : public CQVWorkspace {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceDesign);

 public:
  CQVWorkspaceDesign();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  void ToggleEngine(int engineIndex) override;
  void ToggleImagePanel() override;
  int GetPaneCount(bool enginesOnly) override;

  // What the panel shows: "<mode>: <the workspace's address>".
  wxString GetCaption() const;

 private:
  void OnPaint(wxPaintEvent& event);
};
