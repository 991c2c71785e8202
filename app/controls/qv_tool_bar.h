#pragma once

// The tool bar of the tool windows, the workspace frames and the project
// manager: a CExToolBar whose face is the chrome's bar face, and the
// functions that put a label, an edit or a combo box into a slot of it.
//
//   auto* bar = new CQVToolBar;
//   bar->CreateToolBar(frame, IDR_PROJECT_MANAGER_BAR, 24, 24);
//   CTBEdit* size = InsertToolBarEdit(*bar, 3, ID_WIDTH);       // 40 pixels wide
//   CTBStatic* label = InsertToolBarLabel(*bar, "Width:", 0, 2, ID_WIDTH_LABEL);
//
// The placing functions turn the button at index into a slot of the
// control's width with the given id and make the control there, a child of
// the bar (the bar owns it; the functions answer the control, null when it
// could not be made). The bar lays its slots out itself, so a control fills
// its slot: there is no separate inset inside the slot.
//
// User-interface thread only.

#include <wx/string.h>

#include "app/controls/ex_tool_bar.h"

class CTBComboBox;
class CTBEdit;
class CTBStatic;

class CQVToolBar : public CExToolBar {
 public:
  wxColour GetFaceColour() const override;
};

// A label as wide as text in the bar's font (an empty text: a slot of
// width 0).
CTBStatic* InsertToolBarLabel(CQVToolBar& bar, const wxString& text, long style, int index, int id);
// An edit in a slot 40 pixels wide, framed by one pixel of the chrome's
// edit-frame colour.
CTBEdit* InsertToolBarEdit(CQVToolBar& bar, int index, int id);
// A combo box of width pixels with its field MulDiv(13, dpi, 96) high (or
// as low as the desktop's combo boxes go).
CTBComboBox* InsertToolBarComboBox(CQVToolBar& bar, int id, long style, int index, int width);
// The width of a tool bar's combo box that leaves its text the room a box
// of `width` pixels leaves on desktops whose drop-down button and frame
// take 21 pixels: this toolkit's button and frame are wider, and a narrow
// box would show only the first letters of its choice.
int ToolBarComboBoxWidthForText(CQVToolBar& bar, int width);
