#include "app/controls/command_menu.h"

#include <wx/menu.h>
#include <wx/window.h>

namespace {

// Commands from 32768 up take the menu ids from 0 up; the negative commands
// (-4 to -1000) take 32767 + id, the top of wx's range. wx's own ids (4999
// to 5999) are never the program's: they pass both ways unchanged.
constexpr int kHighBase = 32768;
constexpr int kNegativeBase = 32767;
constexpr int kLowestNegativeCommand = -1000;
constexpr int kHighestNegativeCommand = -4;

bool IsWxOwnId(int id) {
  return id >= wxID_LOWEST && id <= wxID_HIGHEST;
}

// Brings every item (sub-menus' too) up to date from the update handlers of
// owner and its parents for the item's command id: wx asks them with the
// item ids, which no window of the program answers, so checks and enabled
// states would otherwise stay as the menu was built.
void UpdateCommandItems(wxWindow* owner, wxMenu& menu) {
  for (wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSeparator()) continue;
    if (wxMenu* sub = item->GetSubMenu()) {
      UpdateCommandItems(owner, *sub);
      continue;
    }
    wxUpdateUIEvent update(CommandIdOf(item->GetId()));
    update.SetEventObject(&menu);
    if (!owner->HandleWindowEvent(update)) continue;
    if (update.GetSetText()) item->SetItemLabel(update.GetText());
    if (update.GetSetChecked() && item->IsCheckable()) item->Check(update.GetChecked());
    if (update.GetSetEnabled()) item->Enable(update.GetEnabled());
  }
}

}  // namespace

int MenuIdOf(int commandId) {
  if (commandId >= kHighBase) return commandId - kHighBase;
  if (commandId >= kLowestNegativeCommand && commandId <= kHighestNegativeCommand)
    return kNegativeBase + commandId;
  return commandId;
}

int CommandIdOf(int menuId) {
  if (menuId >= kNegativeBase + kLowestNegativeCommand && menuId <= kNegativeBase + kHighestNegativeCommand)
    return menuId - kNegativeBase;
  if (menuId >= 0 && menuId < kNegativeBase + kLowestNegativeCommand && !IsWxOwnId(menuId))
    return menuId + kHighBase;
  return menuId;
}

bool PopupCommandMenu(wxWindow* owner, wxMenu& menu, const wxPoint& at) {
  if (owner == nullptr) return false;
  // The menu is offered a choice first: it hands the owner the command's
  // own event in place of the item's.
  auto translate = [owner, &menu](wxCommandEvent& item) {
    wxCommandEvent command(wxEVT_MENU, CommandIdOf(item.GetId()));
    command.SetEventObject(&menu);
    command.SetInt(item.GetInt());
    command.SetString(item.GetString());
    owner->HandleWindowEvent(command);
  };
  UpdateCommandItems(owner, menu);
  menu.Bind(wxEVT_MENU, translate);
  const bool shown = owner->PopupMenu(&menu, at);
  menu.Unbind(wxEVT_MENU, translate);
  return shown;
}

int PopupCommandMenuSelection(wxWindow* owner, wxMenu& menu, const wxPoint& at) {
  if (owner == nullptr) return wxID_NONE;
  UpdateCommandItems(owner, menu);
  const int chosen = owner->GetPopupMenuSelectionFromUser(menu, at);
  return chosen == wxID_NONE ? wxID_NONE : CommandIdOf(chosen);
}
