/*
 * Drives the browser of one Compare pane. A load begins by setting the navigation flags and
 * sending WM_QV_LOADURLSTRING; the engine's navigate report then uses up those flags and updates
 * the pane's frame, and the completion report applies CSS and zoom. An engine switch passes
 * through RecreateBrowser and comes back as a ready report, which loads the pane's current address
 * again. Create has to succeed first, because it binds the handlers for these reports. Menu
 * commands and shortcuts share the same methods, so both behave alike.
 */
#include "app/workspaces/compare_browser_view.h"

#include <wx/menu.h>

#include "app/controls/menu_resources.h"
#include "app/utl/shell_folders.h"
#include "app/utl/url_helpers.h"
#include "app/utl/virtual_keys.h"
#include "app/workspaces/compare_frames.h"
#include "app/workspaces/context.h"
#include "app/workspaces/page_source.h"
#include "app/workspaces/workspace_host.h"
#include "app/workspaces/workspace_messages.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceCompareBrowserView, CQVBrowserViewBase);

namespace {

// The letter keys of the view's shortcuts.
constexpr int kVkO = 'O';
constexpr int kVkR = 'R';
constexpr int kVkU = 'U';
// Reload flags of the shortcuts, as the engines take them.
constexpr int kReloadF5 = 1;
constexpr int kReloadCtrl = 0;

wxString ChooseWithDialog(wxWindow* owner) {
  return utl::ChooseFileToOpen(owner);
}

// An empty function means that no chooser was set, and OpenFile then falls back to the system
// dialog.
CQVWorkspaceCompareBrowserView::FileChooser& Chooser() {
  static CQVWorkspaceCompareBrowserView::FileChooser chooser;
  return chooser;
}

}  // namespace

void CQVWorkspaceCompareBrowserView::SetFileChooser(FileChooser chooser) {
  Chooser() = std::move(chooser);
}

CQVWorkspaceCompareBrowserView::CQVWorkspaceCompareBrowserView() = default;

bool CQVWorkspaceCompareBrowserView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                            const wxSize& size, long style, const wxString& name) {
  if (!CQVBrowserViewBase::Create(parent, id, pos, size, style, name)) return false;
  // Bound after the base's handler, so these run first and the base never
  // sees the events they take.
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceCompareBrowserView::OnBrowserReady, this,
       WM_QV_ENGINE_BROWSERREADY);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceCompareBrowserView::OnNavigate, this, WM_QV_ENGINE_NAVIGATE);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceCompareBrowserView::OnDocumentComplete, this,
       WM_QV_ENGINE_DOCUMENTCOMPLETE);
  Bind(wxEVT_CONTEXT_MENU, &CQVWorkspaceCompareBrowserView::OnContextMenu, this);
  // One handler serves the three commands and tells them apart by id; a fourth id added here would
  // land in OnCommand's default case and toggle synchronized scrolling.
  for (int command : {ID_FILE_OPEN, ID_SYNCHRONIZED_SCROLLING, ID_VIEW_IN_DESIGN})
    Bind(wxEVT_MENU, &CQVWorkspaceCompareBrowserView::OnCommand, this, command);
  Bind(wxEVT_UPDATE_UI, &CQVWorkspaceCompareBrowserView::OnUpdateSynchronizedScrolling, this,
       ID_SYNCHRONIZED_SCROLLING);
  // The char hook comes before ordinary key events and travels up from the focused window, so the
  // shortcuts also work while a child of the view has the focus.
  Bind(wxEVT_CHAR_HOOK, &CQVWorkspaceCompareBrowserView::OnCharHook, this);
  return true;
}

// The view is not a direct child of its frame, since the rulers window stands between them, so the
// whole parent chain is searched. Callers must expect null when no pane frame is found.
CQVWorkspaceCompareBrowserFrame* CQVWorkspaceCompareBrowserView::GetPaneFrame() const {
  for (wxWindow* window = GetParent(); window != nullptr; window = window->GetParent()) {
    if (auto* frame = dynamic_cast<CQVWorkspaceCompareBrowserFrame*>(window)) return frame;
  }
  return nullptr;
}

// Call this before the load message is sent: OnNavigate reads the flags when the engine reports
// the navigation, not when the load is requested.
void CQVWorkspaceCompareBrowserView::SetNavigationFlags(bool addToHistory, bool clearCss, bool keepScroll) {
  addToHistory_ = addToHistory;
  clearCss_ = clearCss;
  keepScroll_ = keepScroll;
}

void CQVWorkspaceCompareBrowserView::ResetNavigationFlags() {
  SetNavigationFlags(true, true, false);
  SetFreshBrowser(false);
}

void CQVWorkspaceCompareBrowserView::ViewSource() {
  if (CQVWorkspaceCompareBrowserFrame* frame = GetPaneFrame()) ViewPageSource(frame->GetCurrentUrl());
}

// While no valid browser exists only the latest request is kept: asking for engine 1 and then 2
// leaves 2 pending. Once a browser is valid, the switch is made directly and an older pending
// request is dropped.
void CQVWorkspaceCompareBrowserView::RecreateBrowser(int engineIndex) {
  if (GetBrowser().IsValid()) {
    pendingEngine_ = -1;
    CQVBrowserViewBase::RecreateBrowser(engineIndex);
  } else {
    pendingEngine_ = engineIndex;
  }
}

void CQVWorkspaceCompareBrowserView::OnBrowserReady(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  // A late report from a browser that has been replaced must not mark the present one as created.
  if (!IsCurrentListener(message)) return;
  SetBrowserCreated(true);
  if (pendingEngine_ >= 0) {
    const int engine = pendingEngine_;
    // Cleared before the switch, so that the next ready report finds -1 and goes on to the load
    // instead of switching again. If the pending engine is the one already running, nothing is
    // remade and the load below follows at once.
    pendingEngine_ = -1;
    if (engine != GetEngineIndex()) {
      // The new browser reports ready in turn and loads the pane's address.
      CQVBrowserViewBase::RecreateBrowser(engine);
      return;
    }
  }
  CQVWorkspaceCompareBrowserFrame* frame = GetPaneFrame();
  if (frame == nullptr) return;
  // The pane keeps its own page across an engine change.
  SetNavigationFlags(true, true, keepScroll_);
  utl::SendPrivateMessage(this, WM_QV_LOADURLSTRING, 0, utl::CopyOf(frame->GetCurrentUrl()));
}

void CQVWorkspaceCompareBrowserView::OnNavigate(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  const auto* record = message.LParamAs<CQVNavigateRecord>();
  // Reports from another listener return before the flags are touched, so they cannot use up the
  // flags meant for the current browser's navigation.
  if (!IsCurrentListener(message) || record == nullptr) return;
  SetPageLoaded(false);
  // The first navigation of a new browser is this view's own load of the
  // pane's address: nothing changes but the flags.
  if (TakeIgnoreNextNavigation()) {
    ResetNavigationFlags();
    return;
  }
  const CQVWorkspaceKey key = GetWorkspaceKey();
  CQVContext::Impl::Data* data = GetContextData(key);
  // For a fresh browser the scroll position and the CSS package are left alone, which keeps the
  // package for OnDocumentComplete to apply to the page.
  if (!IsFreshBrowser()) {
    if (!keepScroll_) {
      // With synchronized scrolling the reset goes through the workspace's view list, so that the
      // views stay together; otherwise only this view returns to 0, 0.
      if (data->settings->synchronizedScrolling != 0) {
        data->lists.views.ResetScroll();
      } else {
        SetScrollX(0);
        SetScrollY(0);
      }
    }
    if (clearCss_) css_.clear();
  }
  // The address is taken from the engine's record, not from what was last requested, so the
  // history, the current address and the box all show where the browser really went.
  if (CQVWorkspaceCompareBrowserFrame* frame = GetPaneFrame()) {
    if (addToHistory_) frame->GetHistory().Add(record->url);
    frame->SetCurrentUrl(record->url);
    frame->SetAddressText(record->url);
  }
  if (data->settings->automaticSize != 0) {
    data->settings->pageSizeApplied = 0;
    data->settings->pageSizeRequested = 0;
  }
  ResetNavigationFlags();
}

void CQVWorkspaceCompareBrowserView::OnDocumentComplete(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  if (!IsCurrentListener(message)) return;
  if (!css_.empty()) {
    // UpdateCss works from a copy, so its input stays the same even if css_ changes during the
    // call.
    const css::css_package copy = css_;
    UpdateCss(copy);
  }
  ApplyZoom();
  // Set last, so that IsPageLoaded turns true only after the CSS and the zoom were applied.
  // ImportDesignPage relies on this to decide whether it must apply the CSS itself.
  SetPageLoaded(true);
}

void CQVWorkspaceCompareBrowserView::OnContextMenu(wxContextMenuEvent&) {
  TrackContextMenu(IDR_VIEW_BROWSER);
}

void CQVWorkspaceCompareBrowserView::OpenFile() {
  CQVWorkspaceCompareBrowserFrame* frame = GetPaneFrame();
  const wxString path = Chooser() ? Chooser()(frame) : ChooseWithDialog(frame);
  // A cancelled dialog ends here, before the flags are set, so the current page and any load under
  // way are unaffected.
  if (path.empty()) return;
  wxString url;
  utl::PathToFileUrl(url, path);
  SetNavigationFlags(true, true, false);
  utl::SendPrivateMessage(this, WM_QV_LOADURLSTRING, 0, utl::CopyOf(url));
}

void CQVWorkspaceCompareBrowserView::Reload(int flag) {
  // As the Refresh button: the page stays where it is scrolled to and its
  // address does not join the history a second time.
  SetNavigationFlags(false, true, true);
  // Posted rather than sent, so the reload starts after the key or menu handler that asked for it
  // has returned. The flags set above wait for the resulting navigation.
  utl::PostPrivateMessage(this, WM_QV_RELOAD, 0, flag);
}

void CQVWorkspaceCompareBrowserView::OnCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_FILE_OPEN:
      OpenFile();
      break;
    case ID_VIEW_IN_DESIGN:
      if (CQVWorkspaceCompareBrowserFrame* frame = GetPaneFrame()) {
        if (CQVWorkspaceHost* host = GetWorkspaceHost()) host->ImportToDesign(frame->GetCurrentUrl());
      }
      break;
    // Of the three bound ids only ID_SYNCHRONIZED_SCROLLING gets here. The setting belongs to the
    // workspace and not to the view, so toggling it in one pane changes it for the other as well.
    default: {
      std::int32_t& synchronized = GetContextData(GetWorkspaceKey())->settings->synchronizedScrolling;
      synchronized = synchronized != 0 ? 0 : 1;
      break;
    }
  }
}

void CQVWorkspaceCompareBrowserView::OnUpdateSynchronizedScrolling(wxUpdateUIEvent& event) {
  event.Check(GetContextData(GetWorkspaceKey())->settings->synchronizedScrolling == 1);
}

// Returns true when the key was used, which stops the caller from offering it further. Only
// keys[0], Ctrl, is looked at here; OnCharHook sorts out Alt before it calls.
bool CQVWorkspaceCompareBrowserView::PreTranslateKeyMessage(unsigned int message, int virtualKey,
                                                            const int keys[3]) {
  if (message != WM_KEYDOWN && message != WM_QV_ENGINE_KEYDOWN) return false;
  const bool ctrl = keys[0] != 0;
  if (ctrl) {
    switch (virtualKey) {
      case kVkO:
        OpenFile();
        return true;
      case kVkR:
      case kVkF5:
        Reload(kReloadCtrl);
        return true;
      case kVkU:
        ViewSource();
        return true;
      default:
        // Other Ctrl combinations stay unused, so they remain available to the windows further up.
        return false;
    }
  }
  if (virtualKey == kVkF5) {
    Reload(kReloadF5);
    return true;
  }
  return false;
}

void CQVWorkspaceCompareBrowserView::OnCharHook(wxKeyEvent& event) {
  // Zero stands for a key this view has no use for. Lower-case letters are folded to upper case to
  // match the shortcut constants: 'r' is 114, and 114 - 97 + 65 gives 82, 'R'.
  int virtualKey = 0;
  const int code = event.GetKeyCode();
  if (code == WXK_F5) {
    virtualKey = kVkF5;
  } else if (code >= 'a' && code <= 'z') {
    virtualKey = code - 'a' + 'A';
  } else if (code >= 'A' && code <= 'Z') {
    virtualKey = code;
  }
  const int keys[3] = {event.ControlDown() ? 1 : 0, event.AltDown() ? 1 : 0, event.ShiftDown() ? 1 : 0};
  // Skip passes an unused key on to the normal handling; without it, typing in the page or moving
  // by keyboard would stop here. Alt combinations are always passed on.
  if (virtualKey == 0 || keys[1] != 0 || !PreTranslateKeyMessage(WM_KEYDOWN, virtualKey, keys)) event.Skip();
}
