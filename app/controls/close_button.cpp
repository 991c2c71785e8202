#include "app/controls/close_button.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "app/controls/gdi_helpers.h"

namespace {

// A one-pixel line from (x0, y0) towards (x1, y1), the end point left out,
// as the system's line drawing sets it for the diagonals the cross uses.
void Line(wxImage& image, int x0, int y0, int x1, int y1, std::uint32_t colour) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  for (int i = 0; i < steps; ++i) {
    const int x = x0 + (x1 - x0) * i / steps;
    const int y = y0 + (y1 - y0) * i / steps;
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) continue;
    image.SetRGB(x, y, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  }
}

}  // namespace

CCloseButton::CCloseButton(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxWindow(parent, id, wxDefaultPosition, size, wxBORDER_NONE) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetMinSize(size);
  Bind(wxEVT_PAINT, &CCloseButton::OnPaint, this);
  Bind(wxEVT_ENTER_WINDOW, &CCloseButton::OnMouse, this);
  Bind(wxEVT_LEAVE_WINDOW, &CCloseButton::OnMouse, this);
  Bind(wxEVT_LEFT_DOWN, &CCloseButton::OnMouse, this);
  Bind(wxEVT_LEFT_UP, &CCloseButton::OnMouse, this);
}

void CCloseButton::GetColors(std::uint32_t* text, std::uint32_t* back) const {
  *text = ColourToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  *back = ColourToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

wxImage CCloseButton::Render(int side, std::uint32_t cross, std::uint32_t back) {
  if (side <= 0) return wxImage();
  wxImage image(side, side, false);
  image.SetRGB(wxRect(0, 0, side, side), back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF);
  const int n = side - 3;
  Line(image, 3, 3, n, n, cross);
  Line(image, 4, 3, n + 1, n, cross);
  Line(image, n - 1, 3, 2, n, cross);
  Line(image, n, 3, 3, n, cross);
  return image;
}

void CCloseButton::OnPaint(wxPaintEvent& /*event*/) {
  wxPaintDC dc(this);
  std::uint32_t text = 0;
  std::uint32_t back = 0;
  GetColors(&text, &back);
  const wxSize client = GetClientSize();
  // The cross is black while the pointer is inside the button now.
  const wxPoint pointer = ScreenToClient(wxGetMousePosition());
  const bool inside = wxRect(client).Contains(pointer);
  dc.SetPen(wxPen(ColorRefToColour(back)));
  dc.SetBrush(wxBrush(ColorRefToColour(back)));
  dc.DrawRectangle(0, 0, client.x, client.y);
  const wxImage picture = Render(client.x, inside ? 0 : text, back);
  if (picture.IsOk()) dc.DrawBitmap(wxBitmap(picture), 0, 0, false);
}

void CCloseButton::OnMouse(wxMouseEvent& event) {
  event.Skip();
  if (event.GetEventType() == wxEVT_LEFT_DOWN) {
    pressed_ = true;
    CaptureMouse();
    return;
  }
  if (event.GetEventType() == wxEVT_LEFT_UP) {
    if (HasCapture()) ReleaseMouse();
    const bool click = pressed_ && wxRect(GetClientSize()).Contains(event.GetPosition());
    pressed_ = false;
    // The pointer may have left while the button held it.
    Refresh(false);
    if (click) {
      wxCommandEvent pressed(wxEVT_BUTTON, GetId());
      pressed.SetEventObject(this);
      ProcessWindowEvent(pressed);
    }
    return;
  }
  // Entering or leaving repaints, so the cross follows the pointer.
  Refresh(false);
}
