#pragma once

// Stand-in for the Compare workspace, until it is built: the stand-in panel
// of CQVWorkspace. ToggleEngine makes the engine the one compared (every
// entry of engineShown 0, the chosen one 1); ImportDesignPage records its
// call ("ImportDesignPage"), as there is no compare pane to load. No compare
// frame, no panes, no browsers.
//
// Threads: the user-interface thread.

#include "app/utl/call_record.h"
#include "app/workspaces/workspace_standin.h"

class CQVWorkspaceCompare : public CQVWorkspace {
 public:
  explicit CQVWorkspaceCompare(wxWindow* parent);

  void ToggleEngine(int engineIndex) override;
  void ImportDesignPage() override;

  utl::CallRecord calls;

 protected:
  wxString GetModeName() const override;
};
