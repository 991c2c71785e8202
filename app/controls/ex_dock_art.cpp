/*
 * Draws the minimise and pin buttons as a short bar and leaves the other buttons to
 * wxAuiDefaultDockArt, taking its colours from the art's current caption settings.
 */
#include "app/controls/ex_dock_art.h"

#include <wx/aui/framemanager.h>
#include <wx/dc.h>

void CExDockArt::DrawPaneButton(wxDC& dc, wxWindow* window, int button, int buttonState, const wxRect& rect,
                                wxAuiPaneInfo& pane) {
  if (button != wxAUI_BUTTON_MINIMIZE && button != wxAUI_BUTTON_PIN) {
    wxAuiDefaultDockArt::DrawPaneButton(dc, window, button, buttonState, rect, pane);
    return;
  }
  // A bar at the foot of the button, in the caption's text colour, on the
  // hover or press highlight the other buttons get.
  const bool active = pane.state & wxAuiPaneInfo::optionActive;
  const wxColour ink = GetColour(active ? wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR
                                        : wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR);
  wxRect box = rect;
  // Moves the highlight and the bar together, as both are placed from box.
  if (buttonState == wxAUI_BUTTON_STATE_PRESSED) box.Offset(1, 1);
  if (buttonState == wxAUI_BUTTON_STATE_HOVER || buttonState == wxAUI_BUTTON_STATE_PRESSED) {
    const wxColour base =
        GetColour(active ? wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR : wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR);
    // Below 100 ChangeLightness darkens, above it lightens: a press is darker than the caption, a
    // hover lighter.
    dc.SetBrush(wxBrush(base.ChangeLightness(buttonState == wxAUI_BUTTON_STATE_PRESSED ? 80 : 120)));
    dc.SetPen(wxPen(base.ChangeLightness(70)));
    dc.DrawRectangle(box.x, box.y, box.width - 1, box.height - 1);
  }
  const int width = box.width / 2;
  const int thickness = wxMax(2, box.height / 8);
  // Without this the bar would get an outline from the pen set before.
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(ink));
  // A 16 x 16 box at (0, 0) gets a bar 8 wide and 2 high at (4, 10).
  dc.DrawRectangle(box.x + (box.width - width) / 2, box.y + box.height * 2 / 3, width, thickness);
}
