#include "app/shell/quenvar_tabbed_view.h"

#include <wx/toplevel.h>

#include "app/utl/main_frame_messages.h"
#include "app/workspaces/context.h"
#include "app/workspaces/ellipsize_middle.h"
#include "app/workspaces/workspace_change.h"
#include "app/workspaces/workspace_container.h"
#include "app/workspaces/workspace_dummy_frame.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQuenvarTabbedView, CTabbedView);

namespace {

constexpr int kCaptionLength = 50;

}  // namespace

CQuenvarTabbedView::CQuenvarTabbedView() {
  m_bTabContextMenu = true;
}

CQuenvarTabbedView::~CQuenvarTabbedView() {
  DestroyChildren();
  CQVContext& context = CQVContext::Instance();
  for (const auto& tab : tabWindows_) context.EraseTab(tab.first);
}

bool CQuenvarTabbedView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                long style, const wxString& name) {
  if (!CTabbedView::Create(parent, id, pos, size, style, name)) return false;
  UpdateStripVisibility();
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQuenvarTabbedView::OnSetWorkspaceMode, this, utl::WM_QV_SETWORKSPACEMODE);
  return true;
}

void CQuenvarTabbedView::UpdateStripVisibility() {
  CExMFCTabCtrl* tabs = GetTabControl();
  if (tabs == nullptr) return;
  // Hidden while a single tab (or none) exists.
  tabs->SetTabCtrlHeight(tabs->GetPageCount() > 1 ? -1 : 0);
  HideTabScrollButtons(tabs);
}

int CQuenvarTabbedView::AddWorkspaceTab() {
  CExMFCTabCtrl* tabs = GetTabControl();
  if (tabs == nullptr) return -1;
  const wxString label = EllipsizeMiddle("about:blank", kCaptionLength);
  auto* container = new CQVWorkspaceContainer(tabs);
  if (!tabs->AddPage(container, label, false)) {
    container->Destroy();
    return -1;
  }
  const int index = static_cast<int>(tabs->GetPageCount()) - 1;
  const std::int32_t key = nextTabKey_;
  tabWindows_[key] = container;
  container->tabKey = key;
  container->GetFrame()->SetContext(key);
  UpdateStripVisibility();
  if (tabs->GetSelection() == index) {
    // The control made the tab the active one on its own, before it had
    // its key (or while its frame was being made): announced now, once.
    if (lastAnnounced_ != key) AnnounceTab(index);
    ActiveTabChanged(index);
  } else {
    tabs->SetSelection(static_cast<size_t>(index));
  }
  ++nextTabKey_;
  return index;
}

CQVWorkspaceContainer* CQuenvarTabbedView::GetContainer(int tab) const {
  CExMFCTabCtrl* tabs = GetTabControl();
  if (tabs == nullptr || tab < 0 || tab >= static_cast<int>(tabs->GetPageCount())) return nullptr;
  return dynamic_cast<CQVWorkspaceContainer*>(tabs->GetPage(static_cast<size_t>(tab)));
}

int CQuenvarTabbedView::FindTab(std::int32_t tabKey) const {
  const auto found = tabWindows_.find(tabKey);
  if (found == tabWindows_.end() || found->second == nullptr) return -1;
  return GetTabControl()->GetPageIndex(found->second);
}

void CQuenvarTabbedView::SetTabCaption(std::int32_t tabKey, const wxString& text) {
  wxWindow*& window = tabWindows_[tabKey];
  if (window == nullptr) return;
  CExMFCTabCtrl* tabs = GetTabControl();
  for (size_t i = 0; i < tabs->GetPageCount(); ++i) {
    if (tabs->GetPage(i) == window) {
      // Every engine's navigation names the tab again, mostly with the
      // caption it has: the strip is laid out and drawn only for a change.
      const wxString caption = EllipsizeMiddle(text, kCaptionLength);
      if (tabs->GetPageText(i) != caption) tabs->SetPageText(i, caption);
      return;
    }
  }
}

void CQuenvarTabbedView::OnActiveTabChanging(int tab) {
  // The tab shown already is no change (the control announces some
  // selections of the active tab again).
  if (tab == GetTabControl()->GetSelection()) return;
  AnnounceTab(tab);
}

void CQuenvarTabbedView::AnnounceTab(int tab) {
  CQVWorkspaceContainer* container = GetContainer(tab);
  if (container == nullptr || container->tabKey == -1) return;
  CQVContext& context = CQVContext::Instance();
  CQVWorkspaceChange change;
  change.previousTab = context.GetCurrentTabKey();
  change.previousMode = context.GetTab(change.previousTab)->mode;
  change.newTab = container->tabKey;
  change.newMode = context.GetTab(change.newTab)->mode;
  context.SetCurrentTabKey(change.newTab);
  lastAnnounced_ = change.newTab;
  wxEvtHandler* receiver = receiver_ != nullptr ? receiver_ : wxGetTopLevelParent(this);
  utl::SendPrivateMessage(receiver, utl::WM_QV_WORKSPACECHANGED, 0, utl::CopyOf(change));
}

void CQuenvarTabbedView::CloseTab(int tab) {
  CQVWorkspaceContainer* container = GetContainer(tab);
  if (container == nullptr) return;
  const std::int32_t key = container->tabKey;
  CExMFCTabCtrl* tabs = GetTabControl();
  // The tab leaves the control before its window is closed (the control
  // must not hold a destroyed page); the control activates another tab and
  // that change is announced before the closed tab's record goes.
  tabs->RemovePage(static_cast<size_t>(tab));
  container->Close(true);
  UpdateStripVisibility();
  tabs->Layout();
  tabWindows_.erase(key);
  CQVContext::Instance().EraseTab(key);
}

void CQuenvarTabbedView::OnSetWorkspaceMode(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  CExMFCTabCtrl* tabs = GetTabControl();
  const int active = tabs != nullptr ? tabs->GetSelection() : -1;
  CQVWorkspaceContainer* container = GetContainer(active);
  if (container == nullptr) return;
  utl::SendPrivateMessage(container, utl::WM_QV_SETWORKSPACEMODE,
                          static_cast<std::intptr_t>(message.GetWParam()), message.GetLParam());
}
