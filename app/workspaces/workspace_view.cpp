/*
 * Builds one tab per engine and keeps the tabs in step with the engineShown flags of the
 * workspace's shared record. SetContext passes from the workspace to the tabbed view, which adds
 * each tab and attaches its browser view; the page is loaded later, once that view's engine
 * reports ready. A close request only posts the engine's command, and the tab goes when the
 * command comes back through ToggleEngine. Create must succeed before SetContext, since without
 * the tabbed view no tabs are built.
 */
#include "app/workspaces/workspace_view.h"

#include <wx/utils.h>

#include "app/controls/menu_resources.h"
#include "app/utl/key_state.h"
#include "app/utl/virtual_keys.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/context.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_host.h"
#include "app/workspaces/workspace_messages.h"

namespace {

// Accepts the plain and the system form of a key press, from the program's windows or from an
// engine. Other messages are turned away, so releasing a key does not switch tabs a second time.
bool IsKeyDownMessage(unsigned int message) {
  return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_QV_ENGINE_KEYDOWN ||
         message == WM_QV_ENGINE_SYSKEYDOWN;
}

}  // namespace

// The browser view.

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceViewBrowserView, CQVBrowserViewBase);

CQVWorkspaceViewBrowserView::CQVWorkspaceViewBrowserView() = default;

bool CQVWorkspaceViewBrowserView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style, const wxString& name) {
  if (!CQVBrowserViewBase::Create(parent, id, pos, size, style, name)) return false;
  // The message number serves as the event id, so this handler gets the ready report and no other
  // private message.
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVWorkspaceViewBrowserView::OnBrowserReady, this,
       WM_QV_ENGINE_BROWSERREADY);
  Bind(wxEVT_CONTEXT_MENU, &CQVWorkspaceViewBrowserView::OnContextMenu, this);
  Bind(wxEVT_MENU, &CQVWorkspaceViewBrowserView::OnClose, this, ID_CLOSE_PANE);
  return true;
}

void CQVWorkspaceViewBrowserView::OnBrowserReady(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  // The result is set before this check: a report from a listener that is no longer current is
  // still answered with 0, but marks nothing and loads nothing.
  if (!IsCurrentListener(message)) return;
  SetBrowserCreated(true);
  // Posted rather than sent, so the load starts after this handler has returned and finds the
  // browser already marked created.
  utl::PostPrivateMessage(this, WM_QV_LOADURL);
}

void CQVWorkspaceViewBrowserView::OnContextMenu(wxContextMenuEvent&) {
  TrackContextMenu(IDR_IMAGE_VIEW);
}

void CQVWorkspaceViewBrowserView::OnClose(wxCommandEvent&) {
  // The view is still inside its own menu event here. Posting lets that event finish before the
  // tab, and this view with it, is destroyed.
  PostEngineCommand(GetEngineIndex());
}

// A tab.

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceViewTabView, CView);

CQVWorkspaceViewTabView::CQVWorkspaceViewTabView() = default;

bool CQVWorkspaceViewTabView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style, const wxString& name) {
  if (!CView::Create(parent, id, pos, size, style | wxCLIP_CHILDREN, name)) return false;
  auto* rulers = new CQVRulers;
  // On failure the rulers destroy themselves.
  CView* view = rulers->Create(this, wxCLASSINFO(CQVWorkspaceViewBrowserView));
  if (view == nullptr) return false;
  // Both pointers are stored together, once both windows exist. The cast holds because the rulers
  // were told to make exactly this class. AddEngineTab and FindEngineTab use the browser view
  // unchecked, so a tab view is usable only after Create returned true.
  rulers_ = rulers;
  browserView_ = static_cast<CQVWorkspaceViewBrowserView*>(view);
  // The size handler is bound just below, so the first size has to be given by hand.
  rulers_->SetSize(GetClientSize());
  Bind(wxEVT_SIZE, &CQVWorkspaceViewTabView::OnSize, this);
  return true;
}

void CQVWorkspaceViewTabView::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (rulers_ != nullptr) rulers_->SetSize(0, 0, GetClientSize().x, GetClientSize().y);
}

// The tabbed view.

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceViewTabbedView, CTabbedView);

CQVWorkspaceViewTabbedView::CQVWorkspaceViewTabbedView() {
  m_bTabContextMenu = true;
}

bool CQVWorkspaceViewTabbedView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                        const wxSize& size, long style, const wxString& name) {
  if (!CTabbedView::Create(parent, id, pos, size, style, name)) return false;
  CExMFCTabCtrl* tabs = GetTabControl();
  tabs->EnableActiveTabCloseButton(true);
  HideTabScrollButtons(tabs);
  return true;
}

// Call it once per tabbed view: it adds tabs without looking for ones already there.
void CQVWorkspaceViewTabbedView::SetContext(const CQVWorkspaceKey& key) {
  key_ = key;
  CQVContext::Impl::Data* data = GetContextData(key_);
  const int engines = static_cast<int>(GetBrowserEngineCount());
  for (int i = 0; i < engines; ++i) {
    data->settings->engineShown[i] = 1;
    AddEngineTab(i);
  }
  // AddEngineTab activates each tab it adds, so with three engines tab 2 is in front at this
  // point; this brings tab 0 back.
  if (GetTabCount() > 0) ActivateTab(0);
}

void CQVWorkspaceViewTabbedView::AddEngineTab(int engineIndex) {
  CQVWorkspaceHost* host = GetWorkspaceHost();
  // Without a host the label is empty, but the tab is still made.
  const int tab = AddView(wxCLASSINFO(CQVWorkspaceViewTabView),
                          host != nullptr ? host->GetEngineName(engineIndex) : wxString());
  CQVWorkspaceViewTabView* view = GetEngineTab(tab);
  if (view == nullptr) return;
  view->GetBrowserView()->Attach(key_, engineIndex, view->GetRulers());
  ActivateTab(tab);
}

void CQVWorkspaceViewTabbedView::ToggleEngineTab(int engineIndex) {
  // A reference into the shared record, so the flip is stored at once. The index must lie within
  // engineShown; it is not checked here. A shown engine comes back as the last tab: with engines
  // 0, 1, 2, hiding and showing 0 leaves the order 1, 2, 0. Tabs are therefore found by engine
  // index and not by position.
  std::int32_t& shown = GetContextData(key_)->settings->engineShown[engineIndex];
  shown = shown != 0 ? 0 : 1;
  if (shown != 0) {
    AddEngineTab(engineIndex);
    return;
  }
  const int tab = FindEngineTab(engineIndex);
  // An engine whose tab could not be made has nothing to close; its flag has still been flipped.
  if (tab < 0) return;
  // The tab leaves the control with its window: the view, its rulers and
  // its browser view (which destroys the engine browser) go with it.
  GetTabControl()->DeletePage(static_cast<size_t>(tab));
}

void CQVWorkspaceViewTabbedView::CloseTab(int tab) {
  CQVWorkspaceViewTabView* view = GetEngineTab(tab);
  if (view == nullptr) return;
  // Turns the tab position into an engine index, as the command belongs to the engine: with the
  // tabs in the order 1, 2, 0, closing tab 2 posts the command of engine 0.
  PostEngineCommand(view->GetBrowserView()->GetEngineIndex());
}

bool CQVWorkspaceViewTabbedView::PreTranslateKeyMessage(unsigned int message, int virtualKey,
                                                        const int keys[3]) {
  if (!IsKeyDownMessage(message)) return false;
  const int count = GetTabCount();
  // Must come before the Shift+Tab step, whose remainder would otherwise divide by zero.
  if (count == 0) return false;
  const bool engine = message == WM_QV_ENGINE_KEYDOWN || message == WM_QV_ENGINE_SYSKEYDOWN;
  // The keyboard now; an engine's own record counts as well. Alt is the
  // left Alt key alone (the right one is often AltGr).
  const bool ctrl = keys[0] != 0 || wxGetKeyState(WXK_CONTROL);
  const bool shift = keys[2] != 0 || wxGetKeyState(WXK_SHIFT);
  // The flags in keys are Ctrl, Alt and Shift in that order. Ctrl and Shift count from either
  // source, Alt only when an engine sent the message.
  const bool alt = utl::IsLeftAltDown() || (engine && keys[1] != 0);
  const int active = GetActiveTab();
  if (shift && !ctrl && !alt && virtualKey == kVkTab) {
    // With three tabs, active 2 gives (2 + 1) % 3 = 0. No selection (-1) also gives 0.
    ActivateTab((active + 1) % count);
    return true;
  }
  if (ctrl && alt && virtualKey == kVkLeft) {
    // Both tab 0 and no selection (-1) step back to the last tab, 2 of three.
    ActivateTab(active <= 0 ? count - 1 : active - 1);
    return true;
  }
  if (ctrl && alt && virtualKey == kVkRight) {
    ActivateNextTab();
    return true;
  }
  return false;
}

CQVWorkspaceViewTabView* CQVWorkspaceViewTabbedView::GetEngineTab(int tab) const {
  // Null both when there is no view at that index and when the view is of another class, so
  // callers need one test.
  return dynamic_cast<CQVWorkspaceViewTabView*>(GetTabView(tab));
}

int CQVWorkspaceViewTabbedView::FindEngineTab(int engineIndex) const {
  for (int tab = 0; tab < GetTabCount(); ++tab) {
    CQVWorkspaceViewTabView* view = GetEngineTab(tab);
    if (view != nullptr && view->GetBrowserView()->GetEngineIndex() == engineIndex) return tab;
  }
  return -1;
}

int CQVWorkspaceViewTabbedView::GetTabCount() const {
  return static_cast<int>(GetTabControl()->GetPageCount());
}

int CQVWorkspaceViewTabbedView::GetActiveTab() const {
  return GetTabControl()->GetSelection();
}

void CQVWorkspaceViewTabbedView::ActivateTab(int tab) {
  // The control takes an unsigned index, in which -1 would become a huge number, so anything out
  // of range is dropped here.
  if (tab < 0 || tab >= GetTabCount()) return;
  GetTabControl()->SetSelection(static_cast<size_t>(tab));
}

// The workspace.

wxIMPLEMENT_DYNAMIC_CLASS(CQVWorkspaceView, CQVWorkspace);

CQVWorkspaceView::CQVWorkspaceView() = default;

bool CQVWorkspaceView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                              long style, const wxString& name) {
  if (!CQVWorkspace::Create(parent, id, pos, size, style | wxCLIP_CHILDREN, name)) return false;
  auto* tabs = new CQVWorkspaceViewTabbedView;
  if (!tabs->Create(this, 0, wxPoint(0, 0), GetClientSize())) {
    // Unlike the rulers, a tabbed view that failed to be created is deleted by its maker. tabs_ is
    // still null then, which the other methods test for.
    delete tabs;
    return false;
  }
  tabs_ = tabs;
  Bind(wxEVT_SIZE, &CQVWorkspaceView::OnSize, this);
  return true;
}

void CQVWorkspaceView::OnSize(wxSizeEvent& event) {
  event.Skip();
  if (tabs_ != nullptr) tabs_->SetSize(0, 0, GetClientSize().x, GetClientSize().y);
}

void CQVWorkspaceView::SetContext(const CQVWorkspaceKey& key) {
  CQVWorkspace::SetContext(key);
  if (tabs_ != nullptr) tabs_->SetContext(key);
}

void CQVWorkspaceView::ToggleEngine(int engineIndex) {
  if (tabs_ != nullptr) tabs_->ToggleEngineTab(engineIndex);
}

void CQVWorkspaceView::ImportDesignPage() {
  SyncWorkspaceUrl();
}

// The list is a snapshot made at each call. Hiding an engine destroys its view, so do not keep
// these pointers across a toggle.
std::vector<CQVBrowserViewBase*> CQVWorkspaceView::GetBrowserViews() const {
  std::vector<CQVBrowserViewBase*> views;
  for (int tab = 0; tabs_ != nullptr && tab < tabs_->GetTabCount(); ++tab) {
    if (CQVWorkspaceViewTabView* view = tabs_->GetEngineTab(tab)) views.push_back(view->GetBrowserView());
  }
  return views;
}

// Walks the tabs with the same test as GetBrowserViews, so entry i here surrounds entry i there as
// long as no tab was added or closed in between.
std::vector<CQVRulers*> CQVWorkspaceView::GetRulers() const {
  std::vector<CQVRulers*> rulers;
  for (int tab = 0; tabs_ != nullptr && tab < tabs_->GetTabCount(); ++tab) {
    if (CQVWorkspaceViewTabView* view = tabs_->GetEngineTab(tab)) rulers.push_back(view->GetRulers());
  }
  return rulers;
}
