/*
 * Adapts an AUI notebook so that its parent decides what happens to tabs: a press of the close
 * button is vetoed and reported, and a finished tab drag is reported after the notebook has
 * handled it. The tab strips are child windows that come and go, so HookStrips keeps weak
 * references to them in hooked_ and runs again after creation and page removal. That list serves
 * both the mouse hook and the search for a tab under a screen point.
 */
#include "app/controls/ex_tab_ctrl.h"

#include <wx/utils.h>

#include <algorithm>
#include <optional>

#include "app/controls/control_ids.h"
#include "app/controls/control_notify.h"
#include "app/controls/focus_return.h"
#include "app/utl/private_message.h"

namespace {

// The starting style only; the setters below change single bits of it later.
constexpr long kTabStyle = wxAUI_NB_BOTTOM | wxAUI_NB_TAB_MOVE | wxAUI_NB_CLOSE_ON_ACTIVE_TAB;

}  // namespace

CExMFCTabCtrl::CExMFCTabCtrl() = default;

bool CExMFCTabCtrl::Create(wxWindow* parent, wxWindowID id) {
  if (!wxAuiNotebook::Create(parent, id, wxDefaultPosition, wxDefaultSize, kTabStyle)) return false;
  Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &CExMFCTabCtrl::OnPageClose, this);
  Bind(wxEVT_AUINOTEBOOK_END_DRAG, &CExMFCTabCtrl::OnEndDrag, this);
  // The strips come and go with their tabs; each is taken in hand when it
  // is realised, and at once where it exists already.
  Bind(wxEVT_CREATE, &CExMFCTabCtrl::OnWindowCreate, this);
  HookStrips();
  return true;
}

int CExMFCTabCtrl::DoModifySelection(size_t n, bool events) {
  // The optional lives until the method returns, so the hold spans the notebook's whole page
  // change. A notebook that is on screen makes no hold.
  std::optional<FocusHold> hold;
  if (!IsShownOnScreen()) hold.emplace(this);
  return wxAuiNotebook::DoModifySelection(n, events);
}

void CExMFCTabCtrl::EnableActiveTabCloseButton(bool enable) {
  long style = GetWindowStyleFlag();
  style = enable ? (style | wxAUI_NB_CLOSE_ON_ACTIVE_TAB) : (style & ~wxAUI_NB_CLOSE_ON_ACTIVE_TAB);
  SetWindowStyleFlag(style);
}

void CExMFCTabCtrl::SetTabsAtTop(bool top) {
  // Top and bottom are separate bits, so both are cleared before one is set; otherwise the two
  // could be set together.
  const long style = GetWindowStyleFlag() & ~(wxAUI_NB_TOP | wxAUI_NB_BOTTOM);
  SetWindowStyleFlag(style | (top ? wxAUI_NB_TOP : wxAUI_NB_BOTTOM));
  Layout();
  Refresh();
}

void CExMFCTabCtrl::EnableTabDragging(bool enable) {
  const long style = GetWindowStyleFlag();
  SetWindowStyleFlag(enable ? (style | wxAUI_NB_TAB_MOVE) : (style & ~wxAUI_NB_TAB_MOVE));
}

// The result is the page's index in the notebook, not its place in the strip, as a split notebook
// has several strips. Hidden strips are passed over, and -1 means no tab is there.
int CExMFCTabCtrl::TabFromScreenPoint(const wxPoint& screen) const {
  for (const auto& strip : hooked_) {
    if (!strip || !strip->IsShown()) continue;
    const wxPoint at = strip->ScreenToClient(screen);
    wxWindow* page = nullptr;
    if (wxRect(strip->GetClientSize()).Contains(at) && strip->TabHitTest(at.x, at.y, &page) &&
        page != nullptr)
      return FindPage(page);
  }
  return -1;
}

bool CExMFCTabCtrl::RemovePage(size_t page) {
  const bool removed = wxAuiNotebook::RemovePage(page);
  // Removing the last page is announced as a change from page 0 to -1, so listeners learn that no
  // page is left.
  if (removed && GetPageCount() == 0) {
    wxAuiNotebookEvent changed(wxEVT_AUINOTEBOOK_PAGE_CHANGED, GetId());
    changed.SetSelection(-1);
    changed.SetOldSelection(static_cast<int>(page));
    changed.SetEventObject(this);
    ProcessWindowEvent(changed);
  }
  HookStrips();
  return removed;
}

// May be called at any time: references to destroyed strips are dropped, and a strip already in
// the list is left alone, since binding it twice would run the hook twice for each event.
void CExMFCTabCtrl::HookStrips() {
  hooked_.erase(
      std::remove_if(hooked_.begin(), hooked_.end(), [](const wxWeakRef<wxAuiTabCtrl>& s) { return !s; }),
      hooked_.end());
  for (wxWindow* child : GetChildren()) {
    auto* strip = wxDynamicCast(child, wxAuiTabCtrl);
    if (strip == nullptr) continue;
    bool known = false;
    for (const auto& s : hooked_) known = known || s.get() == strip;
    if (known) continue;
    hooked_.emplace_back(strip);
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP}) {
      strip->Bind(type, &CExMFCTabCtrl::OnStripMouse, this);
    }
  }
}

void CExMFCTabCtrl::OnStripMouse(wxMouseEvent& event) {
  // Skipped first, so the strip's own selecting and dragging still follow the hook.
  event.Skip();
  auto* strip = wxDynamicCast(event.GetEventObject(), wxAuiTabCtrl);
  if (mouseHook_ && strip != nullptr) mouseHook_(strip, event);
}

void CExMFCTabCtrl::OnWindowCreate(wxWindowCreateEvent& event) {
  event.Skip();
  // A strip is realised inside its own constructor, while it is still a
  // plain control to every type test: it is taken in hand once made.
  auto* window = wxDynamicCast(event.GetEventObject(), wxWindow);
  // Creation events also travel up from windows deeper inside the pages; only direct children can
  // be strips of this notebook.
  if (window != nullptr && window->GetParent() == this) CallAfter(&CExMFCTabCtrl::HookStrips);
}

void CExMFCTabCtrl::OnPageClose(wxAuiNotebookEvent& event) {
  // The close button never closes the tab here: the parent decides.
  event.Veto();
  // A notebook nested in a page sends its close event up through here too; it is not reported as a
  // tab of this one.
  if (event.GetEventObject() != this) return;
  const int active = GetSelection();
  if (active < 0) return;
  SendControlNotify(this, 0, EXTCN_CLOSETAB, active);
}

void CExMFCTabCtrl::OnEndDrag(wxAuiNotebookEvent& event) {
  event.Skip();
  // A drag begins only beyond the drag threshold; once the notebook has
  // moved the tab the parent hears where it was dropped.
  const wxPoint drop = wxGetMousePosition();
  // The report is deferred, and the control may be destroyed before it runs, hence the weak
  // reference. The drop point is read beforehand, as the pointer can move on meanwhile.
  wxWeakRef<CExMFCTabCtrl> self(this);
  CallAfter([self, drop] {
    if (!self || self->GetParent() == nullptr) return;
    // The y goes in the high 16 bits and x in the low: (300, 200) gives 200 * 65536 + 300 =
    // 13107500. On a screen left of or above the main one a coordinate is negative, -5 becoming
    // 65531, so the receiver must read each half as signed.
    const utl::LParam point = (static_cast<utl::LParam>(drop.y & 0xFFFF) << 16) | (drop.x & 0xFFFF);
    utl::SendPrivateMessage(self->GetParent(), WM_EX_MOVETABCOMPLETE,
                            static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(self.get())), point);
  });
}

void HideTabScrollButtons(wxAuiNotebook* tabs) {
  if (tabs == nullptr) return;
  const long style = tabs->GetWindowStyleFlag();
  const long hidden = style & ~(wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON);
  // The style is set only when a bit really goes, but the layout and repaint happen either way.
  if (hidden != style) tabs->SetWindowStyleFlag(hidden);
  tabs->Layout();
  tabs->Refresh();
}
