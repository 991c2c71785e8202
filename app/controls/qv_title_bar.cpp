/*
 * Takes its colours from the chrome at each GetColors call, keeping no copy, and answers a
 * context-menu event with a popup menu tied to main_.
 */
#include "app/controls/qv_title_bar.h"

#include "app/controls/chrome_colors.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/gui_helpers.h"
#include "app/controls/menu_resources.h"

CQVTitleBar::CQVTitleBar(wxWindow* parent, wxWindowID id) : CTitleBar(parent, id) {
  Bind(wxEVT_CONTEXT_MENU, &CQVTitleBar::OnContextMenu, this);
}

void CQVTitleBar::GetColors(std::uint32_t* text, std::uint32_t* back) const {
  const ChromeColors& chrome = GetChromeColors();
  ChromeColors::TitleBarColors(ColourToColorRef(chrome.GetBarFace()), ColourToColorRef(chrome.GetBarText()),
                               text, back);
}

void CQVTitleBar::OnContextMenu(wxContextMenuEvent& event) {
  wxPoint at = event.GetPosition();
  // A menu asked for from the keyboard has no mouse position; it opens at the bar's top left
  // corner.
  if (at == wxDefaultPosition) at = ClientToScreen(wxPoint(0, 0));
  TrackMenuResource(IDR_TITLE_BAR, main_, at.x, at.y);
}
