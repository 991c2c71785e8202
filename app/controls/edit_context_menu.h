#pragma once

// The program's short edit menu: "Undo\tCtrl+Z", "Redo\tCtrl+Y", a separator,
// "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V", always all six, always
// enabled. The chosen command goes to owner as a wxEVT_MENU event of its id
// (ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE),
// offered to owner and then to its parents; a frame (CFrameWnd) offers it to
// its active view first.
//
//   ShowEditContextMenu(GetParentFrameWindow(), screen.x, screen.y);
//
// Returns when the menu has closed. User-interface thread only.

class wxMenu;
class wxWindow;

// Shows the menu at the screen point; nothing when owner is null.
void ShowEditContextMenu(wxWindow* owner, int x, int y);

// Fills menu with the six entries in their order, under their menu ids
// (command_menu.h); false when one could not be added (the menu is then not
// to be shown).
bool BuildEditContextMenu(wxMenu& menu);
