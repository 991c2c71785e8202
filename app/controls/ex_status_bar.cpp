/*
 * Moves the top of a field up by at most two pixels, keeping its bottom edge where it was.
 */
#include "app/controls/ex_status_bar.h"

CExStatusBar::CExStatusBar(wxWindow* parent, wxWindowID id, long style) : wxStatusBar(parent, id, style) {}

bool CExStatusBar::GetFieldRect(int field, wxRect& rect) const {
  if (!wxStatusBar::GetFieldRect(field, rect)) return false;
  const int raise = std::min(2, rect.y);
  rect.y -= raise;
  rect.height += raise;
  return true;
}
