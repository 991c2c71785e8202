/*
 * Paints a label over a gradient bitmap that is built once and then reused. The first paint with a
 * non-empty client area makes the bitmap, and the first paint with a face name set makes the font.
 * Changing the face, height or weight after that has no effect on the font, while the label and
 * textColor are read at every paint.
 */
#include "app/controls/property_static.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "app/controls/caption_gradient.h"
#include "app/controls/gdi_helpers.h"

CPropertyStatic::CPropertyStatic(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                                 const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE),
      textColor(ColourToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE))) {
  wxControl::SetLabel(text);
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CPropertyStatic::OnPaint, this);
}

void CPropertyStatic::SetLabel(const wxString& text) {
  wxControl::SetLabel(text);
  Refresh();
}

wxSize CPropertyStatic::DoGetBestSize() const {
  // The taller of the two font heights counts: fontHeight 12 and a character height of 15 give 15
  // + 8 = 23 pixels.
  return wxSize(200, std::max(fontHeight, GetCharHeight()) + 8);
}

void CPropertyStatic::MakeBackground() {
  const wxSize size = GetClientSize();
  // With no area background_ stays not ok, so the next paint tries again.
  if (size.GetWidth() <= 0 || size.GetHeight() <= 0) return;
  const CaptionGradient gradient(size.GetWidth(),
                                 ColourToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
  wxBitmap bitmap(size.GetWidth(), size.GetHeight(), 24);
  wxMemoryDC dc(bitmap);
  dc.SetPen(*wxTRANSPARENT_PEN);
  for (const CaptionGradient::Strip& strip : gradient.GetStrips()) {
    dc.SetBrush(wxBrush(ColorRefToColour(strip.color)));
    // A strip's right edge is exclusive: left 10 and right 14 fill 4 pixels.
    dc.DrawRectangle(strip.left, 0, strip.right - strip.left, size.GetHeight());
  }
  if (gradient.GetBlackWidth() > 0) {
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.DrawRectangle(0, 0, gradient.GetBlackWidth(), size.GetHeight());
  }
  // The bitmap must leave the memory DC before it is drawn through another one.
  dc.SelectObject(wxNullBitmap);
  background_ = bitmap;
}

void CPropertyStatic::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (!background_.IsOk()) MakeBackground();
  if (background_.IsOk()) dc.DrawBitmap(background_, 0, 0);

  if (faceName.empty()) {
    dc.SetFont(GetParent() != nullptr ? GetParent()->GetFont() : GetFont());
  } else {
    if (!font_.IsOk()) {
      font_ = wxFont(wxFontInfo().FaceName(DesktopFaceName(faceName)));
      font_.SetPixelSize(wxSize(0, fontHeight));
      font_.SetNumericWeight(fontWeight);
    }
    dc.SetFont(font_);
  }
  wxRect text(GetClientSize());
  text.x += 5;
  // Narrowed by as much as it was moved, so the right edge stays at the client edge.
  text.width -= 5;
  dc.SetTextForeground(ColorRefToColour(textColor));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.DrawLabel(GetLabelText(), text, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
}
