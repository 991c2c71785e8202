#pragma once

// A caption strip: its text, left-aligned 5 pixels in and vertically
// centred, over a gradient that fades from the button-face colour at the
// right edge to black at the left (CaptionGradient). The gradient is made at
// the first paint at the then client size and kept: a later resize paints
// the same picture at (0, 0).
//
//   auto* caption = new CPropertyStatic(page, wxID_ANY, "General");
//   caption->faceName = "Arial";      // before the first paint
//   caption->fontHeight = 16;
//
// User-interface thread only.

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/font.h>

#include <cstdint>

class CPropertyStatic : public wxControl {
 public:
  CPropertyStatic(wxWindow* parent, wxWindowID id, const wxString& text,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  // Read at the first paint. An empty face uses the parent's font.
  wxString faceName;
  int fontHeight = 12;      // pixels
  int fontWeight = 400;     // 100 to 900
  std::uint32_t textColor;  // COLORREF; the button face at construction

  void SetLabel(const wxString& text) override;

  // The gradient picture, once made; not ok before the first paint.
  const wxBitmap& GetBackgroundBitmap() const { return background_; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);
  void MakeBackground();

  wxBitmap background_;
  wxFont font_;
};
