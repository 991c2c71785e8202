/*
 * Builds the edit menu for a single showing and pops it up over the owner, with the screen point
 * turned into the owner's client coordinates.
 */
#include "app/controls/edit_context_menu.h"

#include <wx/menu.h>
#include <wx/window.h>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"

bool BuildEditContextMenu(wxMenu& menu) {
  const struct {
    int id;
    const char* text;
  } items[] = {{ID_EDIT_UNDO, "Undo\tCtrl+Z"},
               {ID_EDIT_REDO, "Redo\tCtrl+Y"},
               {ID_EDIT_CUT, "Cut\tCtrl+X"},
               {ID_EDIT_COPY, "Copy\tCtrl+C"},
               {ID_EDIT_PASTE, "Paste\tCtrl+V"}};
  for (const auto& item : items) {
    // The entry carries the id MenuIdOf gives, not the ID_EDIT_ value itself; a null from Append
    // stops the build and leaves the earlier entries in menu.
    if (menu.Append(MenuIdOf(item.id), item.text) == nullptr) return false;
  }
  // The separator goes in front of Cut: Undo, Redo, separator, Cut, Copy, Paste.
  return menu.InsertSeparator(2) != nullptr;
}

void ShowEditContextMenu(wxWindow* owner, int x, int y) {
  if (owner == nullptr) return;
  wxMenu menu;
  if (!BuildEditContextMenu(menu)) return;
  PopupCommandMenu(owner, menu, owner->ScreenToClient(wxPoint(x, y)));
}
