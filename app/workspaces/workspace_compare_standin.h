#pragma once

// Stand-in for the Compare workspace, until it is built: a view that shows
// its mode and its workspace's address. ToggleEngine makes the engine the one
// compared (every entry of engineShown 0, the chosen one 1); ImportDesignPage
// records its call ("ImportDesignPage"), as there is no compare pane to load.
// No compare frame, no panes, no browsers.
//
// Threads: the user-interface thread.

#include "app/utl/call_record.h"
#include "app/workspaces/workspace.h"

class CQVWorkspaceCompare : public CQVWorkspace {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceCompare);

 public:
  CQVWorkspaceCompare();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  void ToggleEngine(int engineIndex) override;
  void ImportDesignPage() override;

  utl::CallRecord calls;

  // What the panel shows: "<mode>: <the workspace's address>".
  wxString GetCaption() const;

 private:
  void OnPaint(wxPaintEvent& event);
};
