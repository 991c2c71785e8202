#pragma once

// The View workspace (mode 1): the page in every engine at full size, one
// engine per tab. CQVWorkspaceView fills itself with a
// CQVWorkspaceViewTabbedView (its first child, which takes the main frame's
// tab-switching keys); each tab is a CQVWorkspaceViewTabView holding the
// rulers around a CQVWorkspaceViewBrowserView. All tabs share the
// workspace's record, so navigation, zoom, sizes and scrolling reach every
// engine.
//
//   auto* view = static_cast<CQVWorkspace*>(CView::CreateByClass(wxCLASSINFO(CQVWorkspaceView)));
//   view->Create(frame, AFX_IDW_PANE_FIRST);
//   view->SetContext({tab, kWorkspaceModeView});   // one tab per engine, tab 0 active
//   view->ToggleEngine(1);                           // engine 1's tab goes (or comes, at the end)
//
// Closing a tab (its close button, a middle or double click, the tab menu's
// "Close", the page menu's "Close") does not close it here: the engine's
// ribbon command is posted to the main window, which turns the engine off
// through ToggleEngine, so the ribbon and the tabs agree.
//
// Tab keys: Shift+Tab activates the next tab (the first after the last);
// Ctrl+left Alt+Left the previous (the last before the first); Ctrl+left
// Alt+Right the next. The right Alt key never counts. The keys come from
// the main window's shortcuts (the program's own key presses) or from a
// browser view of a tab (keys typed inside an engine, whose flags count as
// well), each press by one road.
//
// Threads: the user-interface thread.

#include <vector>

#include "app/controls/tabbed_view.h"
#include "app/workspaces/browser_view_base.h"
#include "app/workspaces/key_message_handler.h"
#include "app/workspaces/workspace.h"

class CQVRulers;

// The browser view of a View workspace's tab: when its browser reports ready
// (from the current listener) it is marked created and loads the
// workspace's address; a right click in the engine opens the page menu
// (Cut, Copy, Paste, "Rulers", "View Source Code", "Close"); "Close" turns
// the engine off as its ribbon button does.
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

// One tab: the rulers over the whole tab around its browser view.
class CQVWorkspaceViewTabView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceViewTabView);

 public:
  CQVWorkspaceViewTabView();

  // The view's window, then the rulers around a new browser view. False
  // when either cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  CQVWorkspaceViewBrowserView* GetBrowserView() const { return browserView_; }
  CQVRulers* GetRulers() const { return rulers_; }

 private:
  void OnSize(wxSizeEvent& event);

  CQVRulers* rulers_ = nullptr;
  CQVWorkspaceViewBrowserView* browserView_ = nullptr;
};

class CQVWorkspaceViewTabbedView : public CTabbedView, public IQVKeyMessageHandler {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceViewTabbedView);

 public:
  CQVWorkspaceViewTabbedView();

  // The tabbed view with a close button on the active tab and no scroll
  // buttons.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Stores the key; every engine of the engine list, in index order, is
  // marked shown and gets its tab; then tab 0 is active.
  void SetContext(const CQVWorkspaceKey& key);
  // A new last tab for the engine, labelled with its browser name, its
  // browser view attached to the workspace; the tab becomes active.
  void AddEngineTab(int engineIndex);
  // Flips the engine's shown flag: shown, it gets a new last tab; hidden,
  // the first tab holding it is closed (its view, rulers and browser
  // destroyed) and leaves the tab control.
  void ToggleEngineTab(int engineIndex);

  // Posts the tab's engine command to the main window (see above).
  void CloseTab(int tab) override;

  // The tab-switching keys; true when the key switched tabs.
  bool PreTranslateKeyMessage(unsigned int message, int virtualKey, const int keys[3]) override;

  // The tab view of a tab; null when none.
  CQVWorkspaceViewTabView* GetEngineTab(int tab) const;
  // The tab that holds the engine; -1 when none.
  int FindEngineTab(int engineIndex) const;
  int GetTabCount() const;
  int GetActiveTab() const;
  void ActivateTab(int tab);

 private:
  CQVWorkspaceKey key_;
};

class CQVWorkspaceView : public CQVWorkspace {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceView);

 public:
  CQVWorkspaceView();

  // The view's window, then its tabbed view over the whole of it.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Stores the key and builds one tab per engine.
  void SetContext(const CQVWorkspaceKey& key) override;
  // Shows or hides the engine's tab.
  void ToggleEngine(int engineIndex) override;
  // Loads the Design workspace's page when it differs (SyncWorkspaceUrl).
  void ImportDesignPage() override;

  CQVWorkspaceViewTabbedView* GetTabbedView() const { return tabs_; }
  // The browser views and the rulers around them, in tab order.
  std::vector<CQVBrowserViewBase*> GetBrowserViews() const;
  std::vector<CQVRulers*> GetRulers() const;

 private:
  void OnSize(wxSizeEvent& event);

  CQVWorkspaceViewTabbedView* tabs_ = nullptr;
};
