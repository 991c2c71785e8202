#pragma once

// Stand-in for the View workspace, until it is built: the stand-in panel of
// CQVWorkspace. ToggleEngine flips the engine's entry of engineShown (no
// tab is added or closed); ImportDesignPage is the real SyncWorkspaceUrl.
// There is no engine tab view: SetContext adds no tabs, since the engine
// list does not exist yet.
//
// Threads: the user-interface thread.

#include "app/workspaces/workspace_standin.h"

class CQVWorkspaceView : public CQVWorkspace {
 public:
  explicit CQVWorkspaceView(wxWindow* parent);

  void ToggleEngine(int engineIndex) override;
  void ImportDesignPage() override;

 protected:
  wxString GetModeName() const override;
};
