#include "app/controls/tabbed_view.h"

#include <wx/menu.h>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/control_notify.h"
#include "app/controls/frame_wnd.h"
#include "app/controls/gui_helpers.h"

wxIMPLEMENT_DYNAMIC_CLASS(CTabbedView, CView);

namespace {

constexpr wxWindowID kTabControlId = 1;

// Whether window lies inside another tabbed view that is itself inside
// outer: that one keeps its own frame's view in step.
bool InsideInnerTabbedView(wxWindow* window, const CTabbedView* outer) {
  for (wxWindow* w = window; w != nullptr && w != outer; w = w->GetParent()) {
    if (w != window && wxDynamicCast(w, CTabbedView) != nullptr) return true;
  }
  return false;
}

}  // namespace

CTabbedView::CTabbedView() = default;

bool CTabbedView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name) {
  if (!CView::Create(parent, id, pos, size, style | wxCLIP_CHILDREN, name)) return false;
  auto* tabs = new CExMFCTabCtrl;
  if (!tabs->Create(this, kTabControlId)) {
    delete tabs;
    return false;
  }
  tabs_ = tabs;
  HideTabScrollButtons(tabs_);
  tabs_->SetTabStripMouseHook(
      [this](wxAuiTabCtrl* strip, wxMouseEvent& event) { OnStripMouse(strip, event); });
  Bind(wxEVT_SIZE, &CTabbedView::OnSize, this);
  Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CTabbedView::OnPageChanged, this);
  Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGING, &CTabbedView::OnPageChanging, this);
  Bind(EVT_CONTROL_NOTIFY, &CTabbedView::OnNotify, this);
  Bind(wxEVT_CHILD_FOCUS, &CTabbedView::OnChildFocus, this);
  return true;
}

int CTabbedView::AddView(const wxClassInfo* viewClass, const wxString& label) {
  CView* view = CView::CreateByClass(viewClass);
  if (tabs_ == nullptr || !view->Create(tabs_, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0)) {
    DestroyUncreatedWindow(view);
    return -1;
  }
  if (!tabs_->AddPage(view, label, false)) {
    view->Destroy();
    return -1;
  }
  // The notebook selects by itself the page whose child gets the keyboard:
  // a focus arriving late in a hidden tab (an engine's window asking for
  // it, the keyboard handed back after a menu) would switch tabs the user
  // never chose. Only the shown tab's focus goes on up.
  view->Bind(wxEVT_CHILD_FOCUS, [this, view](wxChildFocusEvent& event) {
    if (tabs_ != nullptr && tabs_->GetPageIndex(view) != tabs_->GetSelection()) return;
    event.Skip();
  });
  return static_cast<int>(tabs_->GetPageCount()) - 1;
}

void CTabbedView::ActivateNextTab() {
  if (tabs_ == nullptr || tabs_->GetPageCount() == 0) return;
  const int count = static_cast<int>(tabs_->GetPageCount());
  const int next = (tabs_->GetSelection() + 1) % count;
  if (next == tabs_->GetSelection()) {
    // One tab: activating it again still tells the frame and the view.
    ActiveTabChanged(next);
  } else {
    tabs_->SetSelection(static_cast<size_t>(next));
  }
}

CView* CTabbedView::GetTabView(int tab) const {
  if (tabs_ == nullptr || tab < 0 || tab >= static_cast<int>(tabs_->GetPageCount())) return nullptr;
  return dynamic_cast<CView*>(tabs_->GetPage(static_cast<size_t>(tab)));
}

void CTabbedView::OnActiveTabChanged(int) {}
void CTabbedView::OnActiveTabChanging(int) {}
void CTabbedView::CloseTab(int) {}
void CTabbedView::OnActiveViewChanged(CView*) {}

void CTabbedView::OnTabContextMenu(const wxPoint* point, int tab) {
  wxMenu menu;
  menu.Append(MenuIdOf(ID_FILE_CLOSE), "Close");
  const wxPoint at = point != nullptr ? ScreenToClient(*point) : wxDefaultPosition;
  if (PopupCommandMenuSelection(this, menu, at) == ID_FILE_CLOSE) CloseTab(tab);
}

void CTabbedView::ActiveTabChanged(int tab) {
  CView* view = tab >= 0 ? GetTabView(tab) : nullptr;
  if (CFrameWnd* frame = GetParentFrame()) frame->SetActiveView(view, true);
  OnActiveViewChanged(view);
  OnActiveTabChanged(tab);
}

void CTabbedView::OnSize(wxSizeEvent& event) {
  event.Skip();
  // One pixel beyond each edge but the top, so the control's own border
  // never shows.
  if (tabs_ != nullptr) {
    const wxSize size = GetClientSize();
    tabs_->SetSize(-1, -1, size.GetWidth() + 1, size.GetHeight() + 2);
  }
}

void CTabbedView::OnPageChanged(wxAuiNotebookEvent& event) {
  event.Skip();
  if (event.GetEventObject() != tabs_) return;  // a nested tab control's
  ActiveTabChanged(event.GetSelection());
}

void CTabbedView::OnPageChanging(wxAuiNotebookEvent& event) {
  event.Skip();
  if (event.GetEventObject() != tabs_) return;
  OnActiveTabChanging(event.GetSelection());
}

void CTabbedView::OnNotify(ControlNotifyEvent& event) {
  if (event.GetSender() == tabs_ && event.GetCode() == EXTCN_CLOSETAB) {
    CloseTab(static_cast<int>(event.GetExtra()));
    event.SetResult(1);
    return;
  }
  event.Skip();
}

void CTabbedView::OnChildFocus(wxChildFocusEvent& event) {
  event.Skip();
  // A press on the strip counts once, where it is pressed; focus landing
  // anywhere else in the tabs counts here.
  if (wxDynamicCast(event.GetWindow(), wxAuiTabCtrl) != nullptr) return;
  if (!InsideInnerTabbedView(event.GetWindow(), this)) MouseActivate();
}

void CTabbedView::OnStripMouse(wxAuiTabCtrl* strip, wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  const wxPoint screen = strip->ClientToScreen(event.GetPosition());
  // A second middle press soon after the first arrives as a middle double
  // click; it closes the tab under it as a press of its own would (the tabs
  // have moved up under the pointer when the first one closed).
  const bool middle = type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_DCLICK;
  if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || middle) MouseActivate();
  if (type == wxEVT_LEFT_DCLICK || middle) {
    const int tab = tabs_->TabFromScreenPoint(screen);
    if (tab >= 0) CloseTab(tab);
  } else if (type == wxEVT_RIGHT_UP && m_bTabContextMenu) {
    const int tab = tabs_->TabFromScreenPoint(screen);
    if (tab >= 0) OnTabContextMenu(&screen, tab);
  }
}

void CTabbedView::MouseActivate() {
  CView* view = tabs_ != nullptr ? GetTabView(tabs_->GetSelection()) : nullptr;
  CFrameWnd* frame = GetParentFrame();
  if (view == nullptr || frame == nullptr) return;
  if (frame->GetActiveView() == view) {
    // Active already, but the keyboard is elsewhere: the view hears of its
    // activation again, so it can take the keyboard back.
    wxWindow* focus = wxWindow::FindFocus();
    bool inside = false;
    for (wxWindow* w = focus; w != nullptr; w = w->GetParent()) inside = inside || w == view;
    if (!inside) view->OnActivateView(true, view, view);
  } else {
    frame->SetActiveView(view, true);
  }
}
