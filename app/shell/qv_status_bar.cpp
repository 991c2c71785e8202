/*
 * Paints the status bar's background itself: the window's own colour over the whole area, then the
 * chrome's bar face from the third pixel row down.
 */
#include "app/shell/qv_status_bar.h"

#include <wx/dc.h>

#include "app/controls/chrome_colors.h"

CQVStatusBar::CQVStatusBar(wxWindow* parent, wxWindowID id, long style) : CExStatusBar(parent, id, style) {
  SetBackgroundStyle(wxBG_STYLE_ERASE);
  Bind(wxEVT_ERASE_BACKGROUND, [this](wxEraseEvent& event) {
    wxDC* dc = event.GetDC();
    if (dc == nullptr) return;
    const wxSize client = GetClientSize();
    dc->SetBackground(wxBrush(GetBackgroundColour()));
    dc->Clear();
    const wxColour face = GetChromeColors().GetBarFace();
    dc->SetPen(wxPen(face));
    dc->SetBrush(wxBrush(face));
    // A bar two pixels high or less has no room below the strip.
    if (client.y > 2) dc->DrawRectangle(0, 2, client.x, client.y - 2);
  });
}
