#pragma once

// Menus that carry the program's command ids. wx takes menu item ids from 0
// to 32766 only, while the program's commands use ids from 32768 up and two
// negative ones (-107, -108). A menu item therefore carries the command's
// menu id (MenuIdOf), and the command event that reaches the windows
// carries the command id again: menus shown with PopupCommandMenu turn each
// choice back into a wxEVT_MENU event of the command id before any window
// sees it.
//
//   wxMenu menu;
//   menu.Append(MenuIdOf(ID_EDIT_COPY), "Copy");
//   PopupCommandMenu(owner, menu, where);                  // owner gets wxEVT_MENU ID_EDIT_COPY
//   int chosen = PopupCommandMenuSelection(owner, menu, where);   // ID_EDIT_COPY, or wxID_NONE
//
// The program's command ids are 32768 and above, or -4 to -1000; wx's own
// ids (4999 to 5999) pass unchanged both ways. User-interface thread only.

#include <wx/gdicmn.h>

class wxMenu;
class wxWindow;

// The menu item id of a command id, and back. Ids that are no program
// command (wxID_NONE, wx's own ids, wx's automatic negative ids) stay as
// they are.
int MenuIdOf(int commandId);
int CommandIdOf(int menuId);

// Shows the menu at a point of owner (client coordinates) and returns when
// it has closed; a choice reaches owner (and then its parents) as a
// wxEVT_MENU event of the command id. Before it shows, each item's check,
// enabled state and text come from the wxEVT_UPDATE_UI handlers of owner
// and its parents for the item's command id. Whether the menu was shown.
bool PopupCommandMenu(wxWindow* owner, wxMenu& menu, const wxPoint& at = wxDefaultPosition);

// Shows the menu (its items brought up to date as above) and returns the
// chosen command id; wxID_NONE when nothing was chosen. No command event is
// sent.
int PopupCommandMenuSelection(wxWindow* owner, wxMenu& menu, const wxPoint& at = wxDefaultPosition);
