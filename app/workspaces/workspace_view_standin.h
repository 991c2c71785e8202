#pragma once

// Stand-in for the View workspace, until it is built: a view that shows its
// mode and its workspace's address above its panes. SetContext makes one real
// browser view per engine of the main frame's engine list
// (browser_engines.h), each framed by its rulers, side by side in equal
// columns below the caption; each view is a CQVWorkspaceViewBrowserView,
// which loads the workspace's address once its browser is ready and opens the
// view's context menu. ToggleEngine flips the engine's entry of engineShown
// (no view is added or closed); ImportDesignPage is the real
// SyncWorkspaceUrl. There is no engine tab view and no keyboard switching
// between engines.
//
// Threads: the user-interface thread.

#include <vector>

#include "app/workspaces/browser_view_base.h"
#include "app/workspaces/workspace.h"

class CQVRulers;

// The browser view of a View workspace's engine: when its browser reports
// ready (from the current listener) it is marked created and loads the
// workspace's address; a right click in the engine opens its context menu
// (Cut, Copy, Paste, Rulers, View Source Code, Close); Close turns the
// engine off as its ribbon button does.
class CQVWorkspaceViewBrowserView : public CQVBrowserViewBase {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceViewBrowserView);

 public:
  static constexpr int ID_CLOSE_PANE = 32900;

  CQVWorkspaceViewBrowserView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

 private:
  void OnBrowserReady(utl::PrivateMessageEvent& message);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnClose(wxCommandEvent& event);
};

class CQVWorkspaceView : public CQVWorkspace {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceView);

 public:
  CQVWorkspaceView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  void SetContext(const CQVWorkspaceKey& key) override;
  void ToggleEngine(int engineIndex) override;
  void ImportDesignPage() override;

  // What the panel shows: "<mode>: <the workspace's address>".
  wxString GetCaption() const;

 private:
  void OnPaint(wxPaintEvent& event);

 public:
  // The browser views, in engine-index order, and the rulers around each.
  const std::vector<CQVBrowserViewBase*>& GetBrowserViews() const { return browserViews_; }
  const std::vector<CQVRulers*>& GetRulers() const { return rulers_; }

 private:
  std::vector<CQVBrowserViewBase*> browserViews_;
  std::vector<CQVRulers*> rulers_;
};
