#pragma once

// The browser view of one pane of a Compare workspace. Unlike the other
// workspaces' views it shows the pane's own address, not the workspace's:
// its navigations go into the pane's history, address box and current
// address (CQVWorkspaceCompareBrowserFrame), never to the workspace, the
// main window's address bar or the tab caption; and it keeps a CSS package
// of its own, applied again whenever a page of this pane completes.
//
//   view->SetNavigationFlags(true, false, false);   // clear CSS, no history, reset scroll
//   utl::SendPrivateMessage(view, WM_QV_LOADURLSTRING, 0, utl::CopyOf(url));
//
// The three navigation flags are one-shot: every navigation event of the
// current listener sets them back to add to history, clear CSS and reset
// the scroll position, and the fresh-browser flag to 0, whatever the event
// led to. The first navigation after a browser is made or remade is the
// load this view asked for when its browser reported ready (the pane's
// current address): it changes neither the history nor the address, so
// switching the engine keeps both panes where they are.
//
// Keys (own key-downs through the char hook, and WM_QV_ENGINE_KEYDOWN from
// the engine, offered first to this view): Ctrl+O opens a file, Ctrl+R and
// Ctrl+F5 reload with LPARAM 0, F5 reloads with LPARAM 1 (each as Refresh
// does: the scroll position stays, the history gains nothing), Ctrl+U
// shows the pane's address in the page-source window. A key press reaches the view
// by one road only, so it acts once.
//
// Threads: the user-interface thread.

#include <functional>

#include "app/workspaces/browser_view_base.h"
#include "app/workspaces/key_message_handler.h"
#include "engine/css_package.h"

class CQVWorkspaceCompareBrowserFrame;

class CQVWorkspaceCompareBrowserView : public CQVBrowserViewBase, public IQVKeyMessageHandler {
  wxDECLARE_DYNAMIC_CLASS(CQVWorkspaceCompareBrowserView);

 public:
  static constexpr int ID_FILE_OPEN = 57601;
  static constexpr int ID_SYNCHRONIZED_SCROLLING = 32928;
  static constexpr int ID_VIEW_IN_DESIGN = 32929;

  // What the Open command asks the user: a path to open, empty when the
  // user cancelled. Tests put a chooser of their own in (null restores the
  // system's file dialog).
  using FileChooser = std::function<wxString(wxWindow* owner)>;
  static void SetFileChooser(FileChooser chooser);

  CQVWorkspaceCompareBrowserView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The pane's own address in the page-source window.
  void ViewSource() override;
  // As the base's; a switch that comes before the view's first browser
  // exists is kept and made once that browser reports ready, so an engine
  // chosen at once after the workspace opened is not lost.
  void RecreateBrowser(int engineIndex) override;

  // The next navigation: whether its address joins the pane's history,
  // whether the pane's CSS package is emptied, whether the scroll position
  // stays.
  void SetNavigationFlags(bool addToHistory, bool clearCss, bool keepScroll);
  bool GetAddToHistory() const { return addToHistory_; }
  bool GetClearCss() const { return clearCss_; }
  bool GetKeepScroll() const { return keepScroll_; }

  // The CSS changes of this pane's page.
  css::css_package& GetCssPackage() { return css_; }
  const css::css_package& GetCssPackage() const { return css_; }

  // The Open command: the file dialog, then the chosen file's address.
  void OpenFile();
  // A reload of the pane's page with the engine's flag (posted), keeping
  // the scroll position and adding nothing to the history, as Refresh.
  void Reload(int flag);

  // IQVKeyMessageHandler: the keys of the table above, as key-downs of the
  // program (WM_KEYDOWN) or of the engine (WM_QV_ENGINE_KEYDOWN).
  bool PreTranslateKeyMessage(unsigned int message, int virtualKey, const int keys[3]) override;

 private:
  CQVWorkspaceCompareBrowserFrame* GetPaneFrame() const;
  void OnBrowserReady(utl::PrivateMessageEvent& message);
  void OnNavigate(utl::PrivateMessageEvent& message);
  void OnDocumentComplete(utl::PrivateMessageEvent& message);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnCommand(wxCommandEvent& event);
  void OnUpdateSynchronizedScrolling(wxUpdateUIEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void ResetNavigationFlags();

  bool addToHistory_ = true;
  bool clearCss_ = true;
  bool keepScroll_ = false;
  // The engine asked for before the first browser existed; -1 for none.
  int pendingEngine_ = -1;
  css::css_package css_;
};
