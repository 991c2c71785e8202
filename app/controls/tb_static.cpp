/*
 * Dresses a static text as a tool-bar label, its font and background colour set once, at
 * construction.
 */
#include "app/controls/tb_static.h"

#include "app/controls/chrome_colors.h"
#include "app/controls/gui_helpers.h"

CTBStatic::CTBStatic(wxWindow* parent, wxWindowID id, const wxString& text, long style)
    : wxStaticText(parent, id, text, wxDefaultPosition, wxDefaultSize, style) {
  wxFont font;
  CreateMessageFaceFont(font, 80);
  SetFont(font);
  SetBackgroundColour(GetChromeColors().GetBarFace());
}
