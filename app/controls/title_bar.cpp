/*
 * Paints a one-colour strip with a centred caption and reports its size to layout code. SetCaption
 * stores the text and asks for a repaint; OnPaint then takes both colours from the virtual
 * GetColors and draws the bar anew. The height is fixed at construction, while the layout methods
 * read the width from the top-level window at each call.
 */
#include "app/controls/title_bar.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include "app/controls/gdi_helpers.h"
#include "app/controls/gui_helpers.h"
#include "app/controls/screen_dpi.h"

CTitleBar::CTitleBar(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE),
      height_(MulDiv(13, ScreenDpiY(), 96)) {
  // wxAutoBufferedPaintDC needs this style; nothing erases the background first, so OnPaint must
  // cover the whole client area.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  CreateMessageFaceFont(font_, 80);
  // 13 pixels at 96 dpi, 16 at 120 dpi (16.25 rounded); the width is left free.
  SetMinSize(wxSize(-1, height_));
  Bind(wxEVT_PAINT, &CTitleBar::OnPaint, this);
}

void CTitleBar::SetCaption(const wchar_t* text) {
  SetCaption(text == nullptr ? wxString() : wxString(text));
}

void CTitleBar::SetCaption(const wxString& text) {
  caption_ = text;
  Refresh(true);
}

void CTitleBar::GetColors(std::uint32_t* text, std::uint32_t* back) const {
  *text = ColourToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  *back = ColourToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

wxSize CTitleBar::CalcFixedLayout(bool /*stretch*/, bool horizontal) const {
  const wxWindow* frame = wxGetTopLevelParent(const_cast<CTitleBar*>(this));
  if (frame == nullptr || !horizontal) return wxSize(0, 0);
  return wxSize(frame->GetClientSize().x, height_);
}

wxSize CTitleBar::CalcDynamicLayout(int /*length*/, unsigned int /*mode*/) const {
  const wxWindow* frame = wxGetTopLevelParent(const_cast<CTitleBar*>(this));
  if (frame == nullptr) return wxSize(0, 0);
  return wxSize(frame->GetClientSize().x, height_);
}

wxSize CTitleBar::DoGetBestSize() const {
  return CalcFixedLayout(true, true);
}

void CTitleBar::OnPaint(wxPaintEvent& /*event*/) {
  wxAutoBufferedPaintDC dc(this);
  std::uint32_t text = 0;
  std::uint32_t back = 0;
  GetColors(&text, &back);
  const wxSize client = GetClientSize();
  // The pen outlines the rectangle, so it takes the fill's colour to leave no visible edge.
  dc.SetPen(wxPen(ColorRefToColour(back)));
  dc.SetBrush(wxBrush(ColorRefToColour(back)));
  dc.DrawRectangle(0, 0, client.x, client.y);
  if (caption_.empty()) return;
  dc.SetFont(font_);
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(ColorRefToColour(text));
  // Centred across the client area with its left edge 4 pixels in, at the
  // top, one pixel above the bar's top edge.
  const wxRect area(4, -1, std::max(0, client.x - 4), client.y + 1);
  const wxSize extent = dc.GetTextExtent(caption_);
  // With a client width of 204 the area is 200 wide, so a 60-pixel caption starts at 4 + 70 = 74.
  // A caption wider than the area starts left of it and is cut at both ends.
  dc.DrawText(caption_, area.x + (area.width - extent.x) / 2, area.y);
}
