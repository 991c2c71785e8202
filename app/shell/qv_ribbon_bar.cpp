/*
 * Moves a separate quick-access window around the ribbon within the sizer they share, switches the
 * panels between pinned and minimised, and offers both actions in a context menu. Right clicks on
 * the bar itself and context requests from ribbon controls inside it meet in
 * OnShowRibbonContextMenu, which builds the menu from the current state. OnCommand carries out the
 * two choices. The stored above-or-below flag decides both the menu's wording and the direction of
 * the next move.
 */
#include "app/shell/qv_ribbon_bar.h"

#include <wx/sizer.h>
#include <wx/textentry.h>

#include "app/controls/command_menu.h"
#include "app/shell/shell_ids.h"
#include "app/utl/string_table.h"

namespace {

constexpr unsigned int IDS_SHOW_BELOW = 659;
constexpr unsigned int IDS_SHOW_ABOVE = 660;
constexpr unsigned int IDS_MINIMIZE = 661;

}  // namespace

CQVRibbonBar::CQVRibbonBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style)
    : wxRibbonBar(parent, id, pos, size, style) {
  Bind(wxEVT_RIGHT_UP, &CQVRibbonBar::OnRightUp, this);
  Bind(wxEVT_CONTEXT_MENU, &CQVRibbonBar::OnContextMenu, this);
  Bind(wxEVT_MENU, &CQVRibbonBar::OnCommand, this);
}

void CQVRibbonBar::SetQuickAccessBar(wxWindow* row) {
  quickAccess_ = row;
  quickAccessOnTop_ = true;
}

void CQVRibbonBar::SetQuickAccessToolbarOnTop(bool onTop) {
  quickAccessOnTop_ = onTop;
  wxWindow* row = quickAccess_.get();
  wxSizer* sizer = GetContainingSizer();
  // The move needs both windows in one sizer; otherwise only the flag changes and the parent is
  // laid out.
  if (row != nullptr && sizer != nullptr && row->GetContainingSizer() == sizer) {
    wxSizerItem* item = sizer->GetItem(row);
    // Detach deletes the sizer item but not the window, so the item's settings are read first and
    // given to the new one.
    const int proportion = item->GetProportion();
    const int flag = item->GetFlag();
    const int border = item->GetBorder();
    sizer->Detach(row);
    size_t index = 0;
    // Counted after the row is out, so index is the ribbon's place without it: from [row, ribbon]
    // the ribbon is at 0, and the row goes in at 0 for above or at 1 for below.
    for (const wxSizerItem* child : sizer->GetChildren()) {
      if (child->GetWindow() == this) break;
      ++index;
    }
    sizer->Insert(onTop ? index : index + 1, row, proportion, flag, border);
  }
  if (GetParent() != nullptr) GetParent()->Layout();
}

wxRect CQVRibbonBar::GetPageTabRect(size_t index) const {
  if (index >= m_pages.GetCount() || !m_pages.Item(index).shown) return wxRect();
  return m_pages.Item(index).rect;
}

bool CQVRibbonBar::IsMinimized() const {
  const wxRibbonDisplayMode mode = GetDisplayMode();
  // A page expanded for the moment counts as minimised too, so ToggleMinimize pins the panels from
  // that state instead of hiding them.
  return mode == wxRIBBON_BAR_MINIMIZED || mode == wxRIBBON_BAR_EXPANDED;
}

void CQVRibbonBar::ToggleMinimize() {
  ShowPanels(IsMinimized() ? wxRIBBON_BAR_PINNED : wxRIBBON_BAR_MINIMIZED);
  if (GetParent() != nullptr) GetParent()->Layout();
}

void CQVRibbonBar::BuildContextMenu(wxMenu& menu) const {
  menu.Append(MenuIdOf(ID_RIBBON_QAT_TOGGLE),
              utl::LoadString(quickAccessOnTop_ ? IDS_SHOW_BELOW : IDS_SHOW_ABOVE));
  menu.AppendSeparator();
  menu.AppendCheckItem(MenuIdOf(ID_RIBBON_MINIMIZE), utl::LoadString(IDS_MINIMIZE));
  menu.Check(MenuIdOf(ID_RIBBON_MINIMIZE), IsMinimized());
}

void CQVRibbonBar::OnShowRibbonContextMenu(const wxPoint& screen) {
  // The ribbon has no key tips: nothing to end before the menu.
  wxMenu menu;
  BuildContextMenu(menu);
  PopupCommandMenu(this, menu, ScreenToClient(screen));
}

void CQVRibbonBar::OnRightUp(wxMouseEvent& event) {
  event.Skip();
  OnShowRibbonContextMenu(ClientToScreen(event.GetPosition()));
}

void CQVRibbonBar::OnContextMenu(wxContextMenuEvent& event) {
  // Pages, panels and button bars ask here; text fields and other controls
  // inside the ribbon keep their own menus.
  auto* source = wxDynamicCast(event.GetEventObject(), wxWindow);
  // The bar is a ribbon control as well, hence its own test: its right click is already answered
  // by OnRightUp.
  if (source == nullptr || source == this || wxDynamicCast(source, wxRibbonControl) == nullptr) {
    event.Skip();
    return;
  }
  wxPoint at = event.GetPosition();
  // A request from the keyboard carries no position; the menu then opens at the control's top left
  // corner.
  if (at == wxDefaultPosition) at = source->ClientToScreen(wxPoint(0, 0));
  OnShowRibbonContextMenu(at);
}

void CQVRibbonBar::OnCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_RIBBON_QAT_TOGGLE:
      SetQuickAccessToolbarOnTop(!quickAccessOnTop_);
      return;
    case ID_RIBBON_MINIMIZE:
      ToggleMinimize();
      return;
    default:
      event.Skip();
  }
}
