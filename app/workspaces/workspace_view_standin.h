#pragma once

// Stand-in for the View workspace, until it is built: the stand-in panel of
// CQVWorkspace. SetContext makes one stand-in browser view
// (browser_view_standin.h) per engine of GetStandinEngines, side by side in
// equal columns below the caption, each loading the workspace's address.
// ToggleEngine flips the engine's entry of engineShown (no view is added or
// closed); ImportDesignPage is the real SyncWorkspaceUrl. There is no
// engine tab view.
//
// Threads: the user-interface thread.

#include <vector>

#include "app/workspaces/workspace_standin.h"

class CQVBrowserView;

class CQVWorkspaceView : public CQVWorkspace {
 public:
  explicit CQVWorkspaceView(wxWindow* parent);

  void SetContext(const CQVWorkspaceKey& key) override;
  void ToggleEngine(int engineIndex) override;
  void ImportDesignPage() override;

 protected:
  wxString GetModeName() const override;

 public:
  // The browser views, in engine-index order.
  const std::vector<CQVBrowserView*>& GetBrowserViews() const { return browserViews_; }

 private:
  std::vector<CQVBrowserView*> browserViews_;
};
