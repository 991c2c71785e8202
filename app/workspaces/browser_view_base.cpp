#include "app/workspaces/browser_view_base.h"

#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/nativewin.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/menu_resources.h"
#include "app/controls/scroll_steps.h"
#include "app/utl/module_text.h"
#include "app/utl/url_helpers.h"
#include "app/utl/virtual_keys.h"
#include "app/workspaces/automatic_height.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/context.h"
#include "app/workspaces/engine_viewport.h"
#include "app/workspaces/guide_lines.h"
#include "app/workspaces/guide_overlays.h"
#include "app/workspaces/key_message_handler.h"
#include "app/workspaces/page_source.h"
#include "app/workspaces/run_javascript_sync.h"
#include "app/workspaces/web_tool_pane.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_host.h"
#include "app/workspaces/workspace_messages.h"
#include "engine/css_package.h"
#include "engine/plugin_provider.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVBrowserViewBase, CQVView);

wxMenu* CQVBrowserViewBase::openMenu_ = nullptr;

namespace {

// The key flags of an engine key event.
constexpr int kFlagCtrl = 0x1;
constexpr int kFlagShift = 0x2;
constexpr int kFlagAlt = 0x4;
constexpr int kFlagSystemKey = 0x400;

// A browser taller than its view by more rows than these gets the view's
// height back when a new page is asked for. Painting that many rows of a
// browser as wide as the default (1,280 pixels) takes WebKit about as long
// as laying the page before it out again at the new height and waiting for
// its next frame, which giving the height back costs.
constexpr int kRowsWorthAHeightRestart = 2048;

// The container got its new size from GTK's layout, which comes after the
// wx size event: the engine's socket takes the container's allocation only
// when the engine is placed, so the view places it again.
void OnContainerAllocated(GtkWidget*, GdkRectangle* allocation, gpointer view) {
  static_cast<CQVBrowserViewBase*>(view)->OnContainerSized(wxSize(allocation->width, allocation->height));
}

// Whether a reported address is the one a load asked for: the engines
// give the scheme and host in lower case and may add or drop a trailing
// "/" or the scheme of a typed address. An empty asked address (a reload)
// is whatever page the browser shows.
bool SameLoadAddress(const wxString& asked, const wxString& reported) {
  return asked.empty() || utl::StripUrlScheme(utl::LowerSchemeAndHost(asked)) ==
                              utl::StripUrlScheme(utl::LowerSchemeAndHost(reported));
}

// The answer of a synchronous script started by a browser view.
class BrowserScriptAnswer : public IQVScriptAnswer {
 public:
  explicit BrowserScriptAnswer(PendingJavaScript pending) : pending_(std::move(pending)) {}
  CQVScriptAnswer Wait() override {
    const qvengine::detail2::script_answer answer = pending_.WaitAnswer();
    return {utl::ToWxString(answer.text), answer.failed};
  }

 private:
  PendingJavaScript pending_;
};

}  // namespace

CQVBrowserViewBase::CQVBrowserViewBase() = default;

CQVBrowserViewBase::~CQVBrowserViewBase() {
  if (attached_) {
    CQVViewLists* lists = GetViewLists(GetWorkspaceKey());
    lists->views.Remove(this);
    lists->browserViews.Remove(this);
  }
  if (fixed_ != nullptr) g_signal_handlers_disconnect_by_data(fixed_, this);
  // No overlay window outlives the view.
  overlays_.reset();
  created_ = false;
  browser_.DestroyBrowser();
}

void CQVBrowserViewBase::OnContainerSized(const wxSize& size) {
  if (size == containerSize_) return;
  containerSize_ = size;
  UpdateGuideOverlays();
  // The socket takes the container's size when the engine is placed; a
  // size the socket asks for while GTK is still laying the container out
  // may be lost (and asked again unchanged, it is never applied): the
  // engine is placed once the layout is over.
  if (placeAfterLayout_) return;
  placeAfterLayout_ = true;
  CallAfter([this] {
    placeAfterLayout_ = false;
    if (CreatedAndValid() && engineFollowsScroll_) PlaceEngine(GetScrollOrigin());
  });
}

bool CQVBrowserViewBase::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                long style, const wxString& name) {
  if (!CQVView::Create(parent, id, pos, size, style, name)) return false;
  SetBackgroundColour(*wxWHITE);
  // A GTK widget put straight into a wx window stays 1 x 1 pixels: the
  // engine's socket goes into a GtkFixed that a wxNativeWindow holds, sized
  // to the client area by the view itself, never from its best size.
  fixed_ = gtk_fixed_new();
  gtk_widget_show(fixed_);
  native_ = new wxNativeWindow(this, wxID_ANY, fixed_);
  native_->SetBackgroundColour(*wxWHITE);
  g_signal_connect(fixed_, "size-allocate", G_CALLBACK(OnContainerAllocated), this);
  overlays_ = std::make_unique<CQVGuideOverlays>();
  overlays_->Attach(fixed_);
  SizeContainer();
  Bind(wxEVT_SIZE, &CQVBrowserViewBase::OnSize, this);
  Bind(wxEVT_PAINT, &CQVBrowserViewBase::OnPaint, this);
  for (int command : {ID_EDIT_COPY, ID_EDIT_PASTE, ID_EDIT_CUT})
    Bind(wxEVT_MENU, &CQVBrowserViewBase::OnClipboard, this, command);
  Bind(wxEVT_MENU, &CQVBrowserViewBase::OnViewSource, this, ID_VIEW_SOURCE_CODE);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVBrowserViewBase::OnMessage, this);
  return true;
}

void CQVBrowserViewBase::Attach(const CQVWorkspaceKey& key, int engineIndex, CQVRulers* rulers) {
  SetWorkspaceKey(key);
  engineIndex_ = engineIndex;
  const CQVContextData& settings = GetContextData(key)->settings;
  browserSize_ = wxSize(settings->browserWidth, settings->browserHeight);
  ApplyBrowserSize();
  SetRulers(rulers);
  utl::PostPrivateMessage(this, WM_QV_CREATEBROWSER);
  CQVViewLists* lists = GetViewLists(key);
  lists->views.Add(this);
  lists->browserViews.Add(this);
  attached_ = true;
}

bool CQVBrowserViewBase::CreatedAndValid() const {
  return created_ && browser_.IsValid();
}

bool CQVBrowserViewBase::IsCurrentListener(const utl::PrivateMessageEvent& message) const {
  return currentListener_ != 0 && message.GetWParam() == currentListener_;
}

CQVBrowserViewBase::FirstNavigation CQVBrowserViewBase::TakeFirstNavigation() {
  if (!ignoreNextNavigation_) return FirstNavigation::kNone;
  ignoreNextNavigation_ = false;
  // The loads asked for are forgotten when the browser is made: one still
  // unreported names such a load.
  const bool ownLoad = !askedLoads_.empty();
  askedLoads_.clear();
  return ownLoad ? FirstNavigation::kOwnLoad : FirstNavigation::kEngineStartPage;
}

bool CQVBrowserViewBase::TakeIgnoreNextNavigation() {
  const bool first = TakeFirstNavigation() != FirstNavigation::kNone;
  // A view that handles navigation itself takes every report as the one of
  // the loads it asked for.
  askedLoads_.clear();
  return first;
}

void CQVBrowserViewBase::CreateEngineBrowser() {
  auto listener = std::make_shared<CQVBrowserListener>(target_.id());
  currentListener_ = reinterpret_cast<utl::WParam>(listener.get());
  listeners_.push_back(listener);
  ignoreNextNavigation_ = true;
  // Only a load asked of this browser makes its first navigation the
  // view's own; one asked of the browser before it does not.
  askedLoads_.clear();
  supersededLoad_ = false;
  freshBrowser_ = true;
  qvengine::PluginProvider* engine = GetBrowserEngine(engineIndex_);
  if (engine == nullptr) return;
  SizeContainer();
  const wxPoint origin = GetScrollOrigin();
  engineSize_ = wxSize(std::max(browserSize_.x, 1), std::max(browserSize_.y, 1));
  engine->create_browser(fixed_, {origin.x, origin.y, engineSize_.x, engineSize_.y}, std::move(listener),
                         browser_);
  ReportEngineSize();
  // The new socket is the container's newest child: the guide lines go
  // above it again.
  if (overlays_) overlays_->Raise();
}

void CQVBrowserViewBase::OnCreateBrowser() {
  if (GetContextData(GetWorkspaceKey())->settings->automaticSize != 0)
    browserSize_.y = GetViewClientSizeKept().y;
  CreateEngineBrowser();
}

void CQVBrowserViewBase::RecreateBrowser(int engineIndex) {
  if (!browser_.IsValid()) return;
  created_ = false;
  browser_.DestroyBrowser();
  browser_ = qvengine::Browser();
  engineIndex_ = engineIndex;
  CreateEngineBrowser();
}

void CQVBrowserViewBase::ViewSource() {
  ViewPageSource(GetContextData(GetWorkspaceKey())->settings.GetUrl());
}

void CQVBrowserViewBase::SetDocumentSize(const wxSize& size) {
  CQVView::SetDocumentSize(size);
  if (CreatedAndValid()) browser_.SetDocumentSizeLimits(size.x, size.y);
}

void CQVBrowserViewBase::SizeContainer() {
  if (native_ == nullptr) return;
  const wxSize client = GetClientSize();
  native_->SetSize(0, 0, std::max(client.x, 1), std::max(client.y, 1));
}

void CQVBrowserViewBase::UpdateGuideOverlays() {
  if (!overlays_) return;
  // The window's own client size: the scroll model keeps the size of the
  // last size event only once that event has been through every handler,
  // and the lines are placed while it still is on its way.
  const wxSize client = GetClientSize();
  overlays_->Update(GetGuideOverlayLines(GetWorkspaceKey(), GetScrollOrigin(), client), client);
}

void CQVBrowserViewBase::UpdatePositionAndSize() {
  SizeContainer();
  UpdateGuideOverlays();
  if (!CreatedAndValid()) return;
  if (engineFollowsScroll_) PlaceEngine(GetScrollOrigin());
  Refresh(false);
}

void CQVBrowserViewBase::PlaceEngine(const wxPoint& origin) {
  browser_.SetPositionAndSize({origin.x, origin.y, browserSize_.x, browserSize_.y}, true);
  engineSize_ = browserSize_;
  ReportEngineSize();
}

void CQVBrowserViewBase::ReportEngineSize() {
  if (engineSize_ != wxSize(0, 0)) ReportEngineViewport(GetWorkspaceKey(), engineSize_, WorkspaceZoom());
}

void CQVBrowserViewBase::RedrawParentAreas(const wxRect areas[3]) {
  // A guide moved on the rulers: the lines over the page follow at once.
  UpdateGuideOverlays();
  wxWindow* parent = GetParent();
  if (parent == nullptr) return;
  parent->RefreshRect(areas[2], false);
  parent->RefreshRect(areas[1], false);
  parent->Update();
  parent->RefreshRect(areas[0], false);
}

void CQVBrowserViewBase::FreeLayoutRecord() {
  layout_.reset();
}

wxString CQVBrowserViewBase::GetBrowserName() const {
  if (!CreatedAndValid()) return wxString();
  const qvengine::PluginProvider* engine = browser_.GetBrowserPlugin();
  return engine != nullptr ? utl::ToWxString(engine->browser_name()) : wxString();
}

wxString CQVBrowserViewBase::RunJavaScript(const wxString& script) {
  if (!CreatedAndValid()) return wxString();
  return utl::ToWxString(RunJavaScriptSync(browser_, utl::ToUtf16As<tools::module_wstring>(script)));
}

std::unique_ptr<IQVScriptAnswer> CQVBrowserViewBase::StartJavaScript(const wxString& script) {
  if (!CreatedAndValid()) return std::make_unique<BrowserScriptAnswer>(PendingJavaScript());
  return std::make_unique<BrowserScriptAnswer>(
      StartJavaScriptSync(browser_, utl::ToUtf16As<tools::module_wstring>(script)));
}

void CQVBrowserViewBase::EnableGuidePainting(bool on) {
  if (!overlays_) return;
  if (on) {
    overlays_->Resume();
  } else {
    overlays_->Pause();
  }
  UpdateGuideOverlays();
}

void CQVBrowserViewBase::Toggle2dScrolling() {
  CQVView::Toggle2dScrolling();
  if (CreatedAndValid()) browser_.Set2dScrollingState(Is2dScrolling());
}

void CQVBrowserViewBase::SetRulers(CQVRulers* rulers) {
  CQVView::SetRulers(rulers);
  // The guide lines show while the workspace has guides; the guides
  // switch the painting of every view on and off as they come and go.
  const CQVGuidesContainer& guides = GetContextData(GetWorkspaceKey())->guides;
  EnableGuidePainting(!guides.GetXList().IsEmpty() || !guides.GetYList().IsEmpty());
}

void CQVBrowserViewBase::ApplyZoom() {
  if (CreatedAndValid()) {
    browser_.SetZoomLevel(WorkspaceZoom());
    // The engine lays the page out at its size over the new zoom, whether
    // or not the placing below gives it its size again.
    ReportEngineSize();
  }
  UpdatePositionAndSize();
  UpdateHorizontalRuler(GetScrollPosX());
  UpdateVerticalRuler(GetScrollPosY());
}

void CQVBrowserViewBase::ApplyBrowserSize() {
  SetDocumentSize(browserSize_);
}

void CQVBrowserViewBase::SetBaseOffset(const wxPoint& offset) {
  CQVView::SetBaseOffset(offset);
  if (CreatedAndValid()) {
    const wxPoint zoomed = GetZoomedBaseOffset();
    browser_.SetBaseBrowserOffset(zoomed.x, zoomed.y);
  }
}

void CQVBrowserViewBase::UpdateCss(const css::css_package& package) {
  if (CreatedAndValid()) browser_.UpdateCss(package);
}

void CQVBrowserViewBase::MarkHtmlElement(const html::HtmlNode* node) {
  if (CreatedAndValid()) browser_.MarkHtmlElement(node, false);
}

void CQVBrowserViewBase::RequestLayoutInfo(const html::HtmlNode* node) {
  layout_.reset();
  if (node != nullptr && CreatedAndValid()) browser_.RequestLayoutInfo(node);
}

void CQVBrowserViewBase::TrackContextMenu(unsigned int menuId) {
  std::unique_ptr<wxMenu> menu = LoadMenuResourcePopup(menuId);
  if (!menu || openMenu_ != nullptr) return;
  openMenu_ = menu.get();
  PopupCommandMenu(this, *menu, ScreenToClient(wxGetMousePosition()));
  openMenu_ = nullptr;
}

void CQVBrowserViewBase::OnSize(wxSizeEvent& event) {
  // CQVView's handler (bound before this one) runs after it and places the
  // engine; the container is sized first so the socket takes the new size.
  event.Skip();
  SizeContainer();
  // The client size kept is still the old one: the base keeps the new one
  // last.
  FollowClientHeight(GetViewClientSizeKept().y, GetClientSize().y);
}

void CQVBrowserViewBase::FollowClientHeight(int before, int now) {
  if (!attached_) return;
  CQVContextData& settings = GetContextData(GetWorkspaceKey())->settings;
  if (settings->automaticSize == 0) return;
  const AutomaticHeight::Follow follow = AutomaticHeight::OnClientHeight(browserSize_.y, before, now);
  if (follow.height != browserSize_.y) {
    // Placed at that height by CQVView's handler, which comes next.
    browserSize_.y = follow.height;
    SetDocumentSize(browserSize_);
  }
  if (follow.measure) {
    settings->pageSizeApplied = 0;
    settings->pageSizeRequested = 0;
  }
}

void CQVBrowserViewBase::OnPaint(wxPaintEvent&) {
  // The engine's window covers the page area and the white background the
  // rest; the guides are windows of their own above the engine, brought up
  // to date with every repaint (the workspace repaints its views when its
  // guides change).
  wxPaintDC dc(this);
  UpdateGuideOverlays();
}

void CQVBrowserViewBase::OnClipboard(wxCommandEvent& event) {
  if (!CreatedAndValid()) return;
  switch (event.GetId()) {
    case ID_EDIT_COPY:
      browser_.ClipboardAction(plugin_api::clipboard_action::copy);
      break;
    case ID_EDIT_PASTE:
      browser_.ClipboardAction(plugin_api::clipboard_action::paste);
      break;
    default:
      browser_.ClipboardAction(plugin_api::clipboard_action::cut);
      break;
  }
}

void CQVBrowserViewBase::OnViewSource(wxCommandEvent&) {
  ViewSource();
}

void CQVBrowserViewBase::OnMessage(utl::PrivateMessageEvent& message) {
  // A load this view asks for is underway from the request on, not only
  // from the engine's navigation report (which a slow server holds back):
  // the page-loaded flag is cleared at once, so Stop stays available.
  switch (message.GetMessage()) {
    case WM_QV_LOADURL:
      if (CreatedAndValid()) LoadAddress(GetContextData(GetWorkspaceKey())->settings.GetUrl());
      break;
    case WM_QV_LOADURLSTRING:
      if (const auto* url = message.LParamAs<wxString>(); url != nullptr && CreatedAndValid())
        LoadAddress(*url);
      break;
    case WM_QV_RELOAD:
      if (CreatedAndValid()) {
        pageLoaded_ = false;
        askedLoads_.push_back(wxString());
        browser_.Reload(message.GetLParam() != 0);
      }
      break;
    case WM_QV_STOP:
      if (CreatedAndValid()) {
        browser_.Stop();
        pageLoaded_ = true;
      }
      break;
    case WM_QV_CREATEBROWSER:
      OnCreateBrowser();
      break;
    case WM_QV_ENGINE_NAVIGATE:
      OnNavigate(message);
      break;
    case WM_QV_ENGINE_DOCUMENTCOMPLETE:
      OnDocumentComplete();
      break;
    case WM_QV_ENGINE_LOADSTARTED:
      loadStarted_ = true;
      break;
    case WM_QV_ENGINE_CONTEXTMENU:
      if (const auto* point = message.LParamAs<CQVEnginePoint>()) {
        contextMenuPoint_ = wxPoint(point->x, point->y);
        // The engine's thread waits for this handler: the menu opens after
        // it, at the pointer.
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, GetId(), wxGetMousePosition());
        menu.SetEventObject(this);
        GetEventHandler()->AddPendingEvent(menu);
      }
      break;
    case WM_QV_ENGINE_ENDMENU:
      if (openMenu_ != nullptr && openMenu_->m_menu != nullptr) gtk_menu_popdown(GTK_MENU(openMenu_->m_menu));
      break;
    case WM_QV_ENGINE_BROWSERDESTROYED:
      break;
    case WM_QV_ENGINE_PAGESIZE:
      if (const auto* size = message.LParamAs<CQVPageSize>()) {
        pageSize_ = std::make_unique<wxSize>(size->width, size->height);
        // Engines answer only the main window's request. An answer that
        // comes once its timer stopped waiting (an engine slow under load)
        // was left out of the size applied: the next tick applies the
        // sizes again with it.
        CQVContextData& settings = GetContextData(GetWorkspaceKey())->settings;
        if (settings->automaticSize == 1 && settings->pageSizeRequested != 0 &&
            settings->pageSizeApplied != 0)
          settings->pageSizeApplied = 0;
      }
      break;
    case WM_QV_ENGINE_LAYOUTINFO:
      if (const auto* layout = message.LParamAs<qvengine::box_model>()) {
        layout_ = std::make_unique<qvengine::box_model>(*layout);
        if (IQVWebToolPane* pane = CQVContext::Instance().GetTab(GetWorkspaceKey().tab)->webToolPane)
          pane->RefreshLayoutView(false);
      }
      break;
    case WM_QV_ENGINE_MOUSEWHEEL:
      if (const auto* wheel = message.LParamAs<CQVWheelValue>()) {
        CQVContext::Impl::Data* data = GetContextData(GetWorkspaceKey());
        data->lists.views.ScrollByWheel(this, static_cast<short>(wheel->value & 0xFFFF),
                                        data->settings->synchronizedScrolling);
      }
      break;
    case WM_QV_ENGINE_PAN:
      if (const auto* point = message.LParamAs<CQVEnginePoint>()) OnPan(point->x, point->y);
      break;
    case WM_QV_ENGINE_KEYEVENT:
      if (const auto* key = message.LParamAs<CQVKeyEvent>()) OnEngineKey(key->virtualKey, key->flags);
      break;
    default:
      // The base's messages (zoom, nudge, after-size) and the workspace
      // views' own.
      message.Skip();
      return;
  }
  message.SetResult(0);
}

void CQVBrowserViewBase::LoadAddress(const wxString& url) {
  const tools::module_wstring address = utl::ToUtf16As<tools::module_wstring>(url);
  // A script address runs in the page shown: no navigation and no
  // completion follow it, so the page stays loaded, or loading, as it was.
  const bool newPage = !qvengine::Browser::RunsInShownPage(address);
  if (newPage) {
    pageLoaded_ = false;
    askedLoads_.push_back(url);
  }
  browser_.LoadUri(address);
  // After the load is asked for: the engine lays the page before it out at
  // the new height while it waits for the new page. Not later: WebKit does
  // not draw a view that shrinks as (or after) the new page commits for
  // about 150 ms, and the page's height is measured only once its view is
  // no taller than the page.
  if (newPage) RestartAutomaticHeight();
}

void CQVBrowserViewBase::RestartAutomaticHeight() {
  CQVContextData& settings = GetContextData(GetWorkspaceKey())->settings;
  const int height = GetViewClientSizeKept().y;
  if (settings->automaticSize == 0 || height <= 0 || browserSize_.y - height <= kRowsWorthAHeightRestart)
    return;
  // Measured again once every page of the workspace has loaded, also when
  // the load is stopped before its page comes and the page before it stays.
  settings->pageSizeApplied = 0;
  settings->pageSizeRequested = 0;
  browserSize_.y = height;
  // The scroll bars take the shorter browser, and the view a position
  // within it (a new address takes the workspace to its top anyway).
  ApplyBrowserSize();
  CExView::ScrollToY(GetScrollPosY());
  UpdatePositionAndSize();
  UpdateVerticalRuler(GetScrollPosY());
}

void CQVBrowserViewBase::OnNavigate(utl::PrivateMessageEvent& message) {
  const auto* record = message.LParamAs<CQVNavigateRecord>();
  if (!IsCurrentListener(message) || record == nullptr) return;
  pageLoaded_ = false;
  if (IsSupersededLoad(record->url)) return;
  supersededLoad_ = false;
  const CQVWorkspaceKey key = GetWorkspaceKey();
  const FirstNavigation first = TakeFirstNavigation();
  // A start page of the engine's own, before any load this view asked for
  // since the browser was made: nothing changes.
  if (first == FirstNavigation::kEngineStartPage) return;
  if (first == FirstNavigation::kNone && askedLoads_.empty() && record->urlChanged != 0) {
    // The engine went somewhere by itself: the workspace follows, in every
    // other view; this one shows the page already.
    NavigateWorkspace(key, record->url, true, true, this);
  } else {
    // A load this view asked for, or the same address again: shown here,
    // never broadcast. The engines report no start page of their own, so a
    // new browser's first navigation is mostly the view's own load of the
    // workspace's address, and is shown as any such load.
    askedLoads_.clear();
  }
  CQVContext& context = CQVContext::Instance();
  if (key.tab == context.GetCurrentTabKey() && key.mode == context.GetTab(key.tab)->mode)
    NotifyAddressBarUrl(record->url);
  if (CQVWorkspaceHost* host = GetWorkspaceHost()) host->SetTabCaption(key.tab, record->url);
  CQVContextData& settings = GetContextData(key)->settings;
  if (settings->automaticSize != 0) {
    settings->pageSizeApplied = 0;
    settings->pageSizeRequested = 0;
  }
}

bool CQVBrowserViewBase::IsSupersededLoad(const wxString& url) {
  if (askedLoads_.size() < 2) return false;
  // The latest load asked for that this address can be: the last one asked
  // for (or none at all, a redirect) is the load the view waits for.
  auto match = askedLoads_.end();
  for (auto asked = askedLoads_.begin(); asked != askedLoads_.end(); ++asked)
    if (SameLoadAddress(*asked, url)) match = asked;
  if (match == askedLoads_.end() || match + 1 == askedLoads_.end()) return false;
  // An earlier load, which the browser had started before the later one
  // was asked of it: nothing shows it, and the view goes on waiting for
  // the later one.
  askedLoads_.erase(askedLoads_.begin(), match + 1);
  supersededLoad_ = true;
  return true;
}

void CQVBrowserViewBase::OnDocumentComplete() {
  // The completion of a superseded load: the page asked for later is still
  // on its way.
  if (supersededLoad_) {
    supersededLoad_ = false;
    return;
  }
  const css::css_package& package = GetContextData(GetWorkspaceKey())->css;
  // Edits made with the CSS tools survive reloads and navigation.
  if (!package.empty() && CreatedAndValid()) browser_.UpdateCss(package);
  ApplyZoom();
  pageLoaded_ = true;
}

void CQVBrowserViewBase::OnPan(int x, int y) {
  // The engine moved its page itself: the view and the rulers follow
  // without moving the engine back.
  engineFollowsScroll_ = false;
  SetScrollX(-x);
  SetScrollY(-y);
  CQVContext::Impl::Data* data = GetContextData(GetWorkspaceKey());
  if (data->settings->synchronizedScrolling != 0) data->lists.views.ScrollOthers(-x, -y, 0, this);
  engineFollowsScroll_ = true;
}

bool CQVBrowserViewBase::EngineKeyMessage(int flags, unsigned int& message) {
  const int action = (flags >> 8) & 3;
  const bool system = (flags & kFlagSystemKey) != 0;
  if (action == 1) {
    message = system ? WM_QV_ENGINE_SYSKEYDOWN : WM_QV_ENGINE_KEYDOWN;
  } else if (action == 2) {
    message = system ? WM_QV_ENGINE_SYSKEYUP : WM_QV_ENGINE_KEYUP;
  } else {
    return false;
  }
  return true;
}

void CQVBrowserViewBase::OnEngineKey(int virtualKey, int flags) {
  unsigned int message = 0;
  if (!EngineKeyMessage(flags, message)) return;
  if (message == WM_QV_ENGINE_SYSKEYDOWN && virtualKey == kVkF4 && (flags & kFlagAlt) != 0) {
    if (CQVWorkspaceHost* host = GetWorkspaceHost()) host->CloseMainWindow();
    return;
  }
  // The engine's thread waits for this handler: the key is offered later,
  // on this thread, once the handler has returned, so no shortcut runs
  // while an engine thread is held.
  CallAfter([this, message, virtualKey, flags] {
    const int keys[3] = {(flags & kFlagCtrl) != 0, (flags & kFlagAlt) != 0, (flags & kFlagShift) != 0};
    for (wxWindow* window = this; window != nullptr; window = window->GetParent()) {
      auto* handler = dynamic_cast<IQVKeyMessageHandler*>(window);
      if (handler != nullptr && handler->PreTranslateKeyMessage(message, virtualKey, keys)) return;
    }
    if (message == WM_QV_ENGINE_KEYDOWN) ScrollByEngineKey(virtualKey, keys);
  });
}

void CQVBrowserViewBase::ScrollByEngineKey(int virtualKey, const int keys[3]) {
  CQVContext::Impl::Data* data = GetContextData(GetWorkspaceKey());
  KeyScrollStep step;
  if (!KeyScrollStepFor(virtualKey, keys[0] != 0, keys[1] != 0, keys[2] != 0, step)) return;
  if (PageFocusTakesKeys()) return;
  data->lists.views.ScrollByStep(this, step.horizontal, step.code);
}

bool CQVBrowserViewBase::PageFocusTakesKeys() {
  // From the page script's last report: a page busy in a long script never
  // holds a key up.
  return CreatedAndValid() && browser_.FocusTakesKeys();
}
