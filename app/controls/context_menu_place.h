#pragma once

// Where a view's context menu opens and which row it is for, decided
// without a window. A menu asked for with the mouse (the event carries the
// pointer's point) is for the row under that point and opens there. One
// asked for from the keyboard (Shift+F10 or the Menu key: the event
// carries no point) is for the view's selected row, wherever the pointer
// is, and opens beside that row: right of it, level with its top, inside
// the view (a menu with no room below is shown above that point by the
// toolkit, so it never covers the row); without a selected row on the
// screen, at the view's top left corner.
//
//   const ContextMenuPlace place = PlaceContextMenu(event.GetPosition(), selectedRowOnScreen, viewOnScreen);
//   if (place.rowAtPoint) ChooseRowAt(place.at);
//   PopupMenu(&menu, ScreenToClient(place.at));
//
// Every point and rectangle is in screen coordinates.

#include <wx/gdicmn.h>

struct ContextMenuPlace {
  // The menu is for the row at the point (a click); otherwise for the
  // selected row (none: the view as a whole).
  bool rowAtPoint = false;
  // The menu's top left corner.
  wxPoint at;
};

// How far inside the view a menu for no row opens from its corner.
constexpr int kContextMenuInset = 2;

// eventPoint: the context menu event's point (wxDefaultPosition from the
// keyboard). selectedRow: the selected row's rectangle (its label), empty
// when no row is selected. view: the view's client area.
ContextMenuPlace PlaceContextMenu(const wxPoint& eventPoint, const wxRect& selectedRow, const wxRect& view);
