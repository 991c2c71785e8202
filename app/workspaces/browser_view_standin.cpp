/*
 * Embeds one engine browser in a wxWidgets panel and turns the engine's reports into view state.
 * The constructor enters the panel in its workspace's lists and asks the engine for a browser; the
 * ready report then sets created_, and until that happens sizing, loading, reloading and stopping
 * do not reach the browser. Reports and commands both arrive as private messages in OnMessage.
 * Keys typed inside the engine take a separate path: they are turned into an engine key message
 * and offered up the parent chain later.
 */
#include "app/workspaces/browser_view_standin.h"

#include <wx/nativewin.h>

#include <gtk/gtk.h>

#include "app/utl/module_text.h"
#include "app/workspaces/context.h"
#include "app/workspaces/key_message_handler.h"
#include "app/workspaces/workspace_messages.h"
#include "engine/plugin_provider.h"

namespace {

// The list is built on first use, so it exists no matter which static initialiser or window asks
// for it first.
std::vector<qvengine::PluginProvider*>& Engines() {
  static std::vector<qvengine::PluginProvider*> engines;
  return engines;
}

}  // namespace

void SetStandinEngines(std::vector<qvengine::PluginProvider*> engines) {
  Engines() = std::move(engines);
}

const std::vector<qvengine::PluginProvider*>& GetStandinEngines() {
  return Engines();
}

CQVBrowserView::CQVBrowserView(wxWindow* parent, const CQVWorkspaceKey& key, qvengine::PluginProvider* engine)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCLIP_CHILDREN),
      key_(key),
      engine_(engine) {
  // A GTK widget put straight into a wx window stays 1 x 1 pixels: the
  // browser's socket goes into a GtkFixed that a wxNativeWindow holds.
  fixed_ = gtk_fixed_new();
  gtk_widget_show(fixed_);
  native_ = new wxNativeWindow(this, wxID_ANY, fixed_);
  Bind(wxEVT_SIZE, &CQVBrowserView::OnSize, this);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVBrowserView::OnMessage, this);

  CQVViewLists* lists = GetViewLists(key_);
  lists->browserViews.Add(this);
  lists->views.Add(this);
  if (engine_ != nullptr) {
    // A panel that has not been laid out may measure 0, so the sides are raised to at least 1: 0 x
    // 0 asks for a 1 x 1 browser. The size is sent again when the browser reports ready.
    const wxSize size = GetClientSize();
    engine_->create_browser(fixed_, {0, 0, std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 1)},
                            std::make_shared<CQVBrowserListener>(target_.id()), browser_);
  }
}

CQVBrowserView::~CQVBrowserView() {
  // The constructor entered this pointer in both lists; it must leave both, or they would go on
  // pointing at a destroyed view.
  CQVViewLists* lists = GetViewLists(key_);
  lists->browserViews.Remove(this);
  lists->views.Remove(this);
  // The test is on the id and not on created_, so a browser that has an id but has not yet
  // reported ready is destroyed too.
  if (browser_.browser_id() > 0) browser_.DestroyBrowser();
}

bool CQVBrowserView::HasFocus() const {
  // Climbs from the focused window, so focus in a child of the panel counts as the view's own.
  // With nothing focused the loop does not run and the answer is false.
  for (wxWindow* w = wxWindow::FindFocus(); w != nullptr; w = w->GetParent()) {
    if (w == this) return true;
  }
  return false;
}

wxString CQVBrowserView::GetBrowserName() const {
  if (!created_ || engine_ == nullptr) return wxString();
  return utl::ToWxString(engine_->browser_name());
}

int CQVBrowserView::GetLoadProgress() const {
  return created_ ? browser_.GetLoadProgress() : 0;
}

void CQVBrowserView::UpdatePositionAndSize() {
  const wxSize size = GetClientSize();
  // The native holder follows the panel at once, the browser only after it is ready. A resize
  // before that is made up for by the call in the BROWSERREADY case.
  native_->SetSize(size);
  if (created_ && browser_.IsValid())
    browser_.SetPositionAndSize({0, 0, std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 1)}, true);
}

void CQVBrowserView::OnSize(wxSizeEvent& event) {
  event.Skip();
  UpdatePositionAndSize();
}

void CQVBrowserView::LoadWorkspaceUrl() {
  // A load asked for too early is dropped without loss: the ready report calls this again and
  // reads the workspace's address at that moment.
  if (!created_ || !browser_.IsValid()) return;
  loaded_ = false;
  browser_.LoadUri(utl::ToUtf16As<tools::module_wstring>(GetContextData(key_)->settings.GetUrl()));
}

void CQVBrowserView::OnMessage(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  switch (message.GetMessage()) {
    case WM_QV_ENGINE_BROWSERREADY:
      created_ = true;
      UpdatePositionAndSize();
      LoadWorkspaceUrl();
      return;
    case WM_QV_ENGINE_BROWSERDESTROYED:
      created_ = false;
      return;
    case WM_QV_ENGINE_NAVIGATE:
      loaded_ = false;
      return;
    case WM_QV_ENGINE_DOCUMENTCOMPLETE:
      loaded_ = true;
      return;
    case WM_QV_ENGINE_LOADSTARTED:
      started_ = true;
      return;
    case WM_QV_LOADURL:
      LoadWorkspaceUrl();
      return;
    case WM_QV_RELOAD:
      if (created_ && browser_.IsValid()) browser_.Reload(message.GetLParam() != 0);
      return;
    case WM_QV_STOP:
      if (created_ && browser_.IsValid()) browser_.Stop();
      return;
    case WM_QV_ENGINE_KEYEVENT:
      if (const auto* key = message.LParamAs<CQVKeyEvent>()) OfferEngineKey(key->virtualKey, key->flags);
      return;
    default:
      message.Skip();
  }
}

bool CQVBrowserView::EngineKeyMessage(int flags, unsigned int& message) {
  // Flags 0x501 give (0x501 >> 8) & 3 = 1, a key-down, and bit 0x400 is set, so the message is
  // WM_QV_ENGINE_SYSKEYDOWN. Actions 0 and 3 leave the message untouched.
  const int action = (flags >> 8) & 3;
  const bool system = (flags & 0x400) != 0;
  if (action == 1) {
    message = system ? WM_QV_ENGINE_SYSKEYDOWN : WM_QV_ENGINE_KEYDOWN;
  } else if (action == 2) {
    message = system ? WM_QV_ENGINE_SYSKEYUP : WM_QV_ENGINE_KEYUP;
  } else {
    return false;
  }
  return true;
}

void CQVBrowserView::OfferEngineKey(int virtualKey, int flags) {
  unsigned int message = 0;
  if (!EngineKeyMessage(flags, message)) return;
  // The engine's thread waits for this handler: the key is offered later,
  // on this thread, once the handler has returned, so no shortcut runs while
  // an engine thread is held.
  CallAfter([this, message, virtualKey, flags] {
    // Handlers expect Ctrl, Alt, Shift, but the flags hold Alt in bit 2 and Shift in bit 1, hence
    // the crossed shifts: flags 0x105 become {1, 1, 0}.
    const int keys[3] = {flags & 1, (flags >> 2) & 1, (flags >> 1) & 1};
    for (wxWindow* w = this; w != nullptr; w = w->GetParent()) {
      auto* handler = dynamic_cast<IQVKeyMessageHandler*>(w);
      if (handler != nullptr && handler->PreTranslateKeyMessage(message, virtualKey, keys)) return;
    }
  });
}
