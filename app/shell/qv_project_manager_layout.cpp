/*
 * Scales fixed 96-dpi sizes to the screen's resolution and divides the list's width between its
 * two columns.
 */
#include "app/shell/qv_project_manager_layout.h"

#include "app/controls/gdi_helpers.h"

ProjectManagerLayout ProjectManagerLayoutFor(int dpiX, int dpiY) {
  ProjectManagerLayout layout;
  layout.buttonsRow = MulDiv(35, dpiY, 96);
  layout.buttonWidth = MulDiv(75, dpiX, 96);
  layout.buttonHeight = MulDiv(23, dpiY, 96);
  layout.buttonTop = MulDiv(5, dpiY, 96);
  // At 96 dpi OK spans 162 to 87 pixels from the right edge and Cancel 81 to 6.
  layout.okFromRight = MulDiv(162, dpiX, 96);
  layout.cancelFromRight = MulDiv(81, dpiX, 96);
  return layout;
}

void ProjectManagerColumns(int cx, int* name, int* path) {
  *name = MulDiv(cx, 1, 4);
  *path = cx - *name;
}
