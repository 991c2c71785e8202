#pragma once

// The sizes of the project manager's parts, from the screen's resolution
// (MulDiv(size, dpi, 96), rounded to the nearest pixel).
//
//   ProjectManagerLayout layout = ProjectManagerLayoutFor(120, 120);
//   okButton->SetSize(clientWidth - layout.okFromRight, layout.buttonTop, layout.buttonWidth,
//   layout.buttonHeight);
//
// Pure arithmetic: any thread.

struct ProjectManagerLayout {
  int buttonsRow = 0;  // height of the row under the list
  int buttonWidth = 0;
  int buttonHeight = 0;
  int buttonTop = 0;
  int okFromRight = 0;  // OK's left edge this far left of the row's right edge
  int cancelFromRight = 0;
};

ProjectManagerLayout ProjectManagerLayoutFor(int dpiX, int dpiY);

// The list's column widths for a list cx pixels wide: a quarter (rounded)
// and the rest.
void ProjectManagerColumns(int cx, int* name, int* path);
