// Which row a context menu is for and where it opens, for a request from
// the mouse and one from the keyboard, as one table.

#include "app/controls/context_menu_place.h"

#include <gtest/gtest.h>

namespace {

struct PlaceCase {
  const char* name;
  wxPoint eventPoint;
  wxRect selectedRow;
  bool rowAtPoint;
  wxPoint at;
};

// A view at (100, 200), 300 x 150 pixels on the screen: x 100-399, y
// 200-349.
const wxRect kView(100, 200, 300, 150);

TEST(ContextMenuPlaceTest, TheMouseChoosesTheRowUnderItAndTheKeyboardTheSelectedOne) {
  const PlaceCase cases[] = {
      {"a right-click: the row under the pointer, the menu at the pointer", wxPoint(250, 300),
       wxRect(120, 220, 80, 16), true, wxPoint(250, 300)},
      {"a right-click without a selected row", wxPoint(390, 340), wxRect(), true, wxPoint(390, 340)},
      {"the keyboard: right of the selected row, level with its top", wxDefaultPosition,
       wxRect(120, 220, 80, 16), false, wxPoint(200, 220)},
      {"the keyboard, a row wider than the view: on the view's right edge", wxDefaultPosition,
       wxRect(60, 260, 500, 16), false, wxPoint(399, 260)},
      {"the keyboard, the row cut by the view's top: on that edge", wxDefaultPosition,
       wxRect(150, 190, 80, 16), false, wxPoint(230, 200)},
      {"the keyboard, the row cut by the view's foot: level with its top", wxDefaultPosition,
       wxRect(150, 340, 80, 16), false, wxPoint(230, 340)},
      {"the keyboard without a selected row: the view's corner", wxDefaultPosition, wxRect(), false,
       wxPoint(102, 202)},
      {"the keyboard, the selected row scrolled out of the view: the view's corner", wxDefaultPosition,
       wxRect(120, 400, 80, 16), false, wxPoint(102, 202)},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ContextMenuPlace place = PlaceContextMenu(c.eventPoint, c.selectedRow, kView);
    EXPECT_EQ(place.rowAtPoint, c.rowAtPoint);
    EXPECT_EQ(place.at, c.at) << place.at.x << "," << place.at.y;
  }
}

}  // namespace
