#pragma once

// Stand-in for the browser views, until they are built: a window that holds
// one engine browser (PluginProvider::create_browser) in a GtkFixed inside a
// wxNativeWindow, sized to the window by Browser::SetPositionAndSize. What
// is real: it sits in its workspace's browser-view list while it lives;
// WM_QV_LOADURL loads the workspace's address, WM_QV_RELOAD reloads (lParam
// the cache flag), WM_QV_STOP stops; a new view loads the workspace's
// address once its browser is ready; its progress is
// Browser::GetLoadProgress, its loaded flag is set by the document's
// completion and cleared by a navigation; a key typed inside its engine
// (0x830) becomes an engine key message (0xA00-0xA03) offered, on the
// user-interface thread after the engine's report returned, to every window
// from the view up its parent chain that takes key messages
// (key_message_handler.h) until one uses it. What is not: no scrolling, no
// rulers, no guides, no page sizes or layout records, no scripts, no
// focus handling; it draws nothing of its own (when its engine's
// host dies, the engine library paints its text on the embedding socket).
//
//   std::vector<qvengine::PluginProvider*> engines = ...;   // in engine-index order
//   SetStandinEngines(engines);                             // the main frame, once
//   auto* view = new CQVBrowserView(workspace, {tab, kWorkspaceModeView}, engines[0]);
//
// Engine events come through CQVBrowserListener (browser_listener.h) as its
// private messages: 0x750 marks the browser created, 0x760 not created, 0x700
// clears the loaded flag, 0x710 sets it, 0x720 marks the load started; the
// other engine events are not handled here. Nothing reaches the window once
// it is being destroyed.
//
// Threads: the user-interface thread.

#include <wx/panel.h>

#include <memory>
#include <vector>

#include "app/utl/private_message.h"
#include "app/workspaces/browser_listener.h"
#include "app/workspaces/browser_view_interface.h"
#include "engine/browser.h"

class wxNativeWindow;
struct _GtkWidget;

namespace qvengine {
class PluginProvider;
}

// The engines the stand-in workspaces show, in engine-index order (the
// main frame's engine list); empty until set. User-interface thread.
void SetStandinEngines(std::vector<qvengine::PluginProvider*> engines);
const std::vector<qvengine::PluginProvider*>& GetStandinEngines();

class CQVBrowserView : public wxPanel, public IQVBrowserView {
 public:
  CQVBrowserView(wxWindow* parent, const CQVWorkspaceKey& key, qvengine::PluginProvider* engine);
  ~CQVBrowserView() override;

  // IQVView
  CQVWorkspaceKey GetWorkspaceKey() const override { return key_; }
  wxEvtHandler* GetMessageTarget() override { return this; }
  int GetScrollPosX() const override { return 0; }
  int GetScrollPosY() const override { return 0; }
  int GetScrollLimitX() const override { return 0; }
  int GetScrollLimitY() const override { return 0; }
  wxPoint GetScrollOrigin() const override { return wxPoint(); }
  wxSize GetViewClientSize() const override { return GetClientSize(); }
  wxPoint ScreenToViewClient(const wxPoint& screen) const override { return ScreenToClient(screen); }
  wxSize GetDocumentSize() const override { return GetClientSize(); }
  void SetScrollX(int) override {}
  void SetScrollY(int) override {}
  void ScrollToY(int) override {}
  bool HasFocus() const override;
  bool IsImageView() const override { return false; }
  bool HasImage() const override { return false; }
  void RefreshDocumentSize() override {}
  void SetDocumentSize(const wxSize&) override {}
  void UpdatePositionAndSize() override;
  void RedrawParentAreas(const wxRect[3]) override {}
  void SetRulersSize(int, int) override {}
  void InsertGuideFromVerticalRuler(int) override {}
  void InsertGuideFromHorizontalRuler(int) override {}

  // IQVBrowserView
  bool IsBrowserCreated() const override { return created_; }
  qvengine::Browser& GetBrowser() override { return browser_; }
  bool IsPageLoaded() const override { return loaded_; }
  bool IsLoadStarted() const override { return started_; }
  const wxSize* GetPageSizeRecord() const override { return nullptr; }
  void FreePageSizeRecord() override {}
  void FreeLayoutRecord() override {}
  void SetBrowserSize(const wxSize&) override {}
  wxString GetBrowserName() const override;
  wxString RunJavaScript(const wxString&) override { return wxString(); }
  void EnableGuidePainting(bool) override {}

  qvengine::PluginProvider* GetEngine() const { return engine_; }
  // The load progress of the page (0-100); 0 until the browser is ready.
  int GetLoadProgress() const;
  // The GtkFixed that holds the engine's embedding socket.
  _GtkWidget* GetContainer() const { return fixed_; }

 private:
  void OnMessage(utl::PrivateMessageEvent& message);
  void OnSize(wxSizeEvent& event);
  void LoadWorkspaceUrl();
  void OfferEngineKey(int virtualKey, int flags);

 public:
  // The engine key message of an engine key event's flags (bits 8-9 1 down,
  // 2 up; bit 10 the system-key context); false for any other action.
  static bool EngineKeyMessage(int flags, unsigned int& message);

 private:
  CQVWorkspaceKey key_;
  qvengine::PluginProvider* engine_;
  wxNativeWindow* native_ = nullptr;
  _GtkWidget* fixed_ = nullptr;
  qvengine::Browser browser_;
  CQVEngineEventTarget target_{this};
  bool created_ = false;
  bool loaded_ = false;
  bool started_ = false;
};
