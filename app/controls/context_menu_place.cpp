#include "app/controls/context_menu_place.h"

#include <algorithm>

ContextMenuPlace PlaceContextMenu(const wxPoint& eventPoint, const wxRect& selectedRow, const wxRect& view) {
  ContextMenuPlace place;
  if (eventPoint != wxDefaultPosition) {
    place.rowAtPoint = true;
    place.at = eventPoint;
    return place;
  }
  if (selectedRow.IsEmpty() || selectedRow.Intersect(view).IsEmpty()) {
    place.at = wxPoint(view.x + kContextMenuInset, view.y + kContextMenuInset);
    return place;
  }
  // Right of the row, level with its top; a row reaching past the view
  // (a long label, a row cut by the view's edge) puts it on that edge.
  place.at.x = std::min(selectedRow.GetRight() + 1, view.GetRight());
  place.at.y = std::clamp(selectedRow.y, view.y, view.GetBottom());
  return place;
}
