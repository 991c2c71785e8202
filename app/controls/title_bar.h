#pragma once

// The thin bar above a pane: as wide as its frame's client area,
// MulDiv(13, vertical dpi, 96) pixels high, with a centred caption at its
// top in the message face at 8 points. Its colours come from GetColors, so
// derived bars recolour it without touching the painting.
//
//   auto* bar = new CTitleBar(frame);
//   bar->SetCaption("Internet Explorer");
//   sizer->Add(bar, 0, wxEXPAND);                  // best size: CalcFixedLayout(true, true)
//
// User-interface thread only.

#include <wx/font.h>
#include <wx/window.h>

class CTitleBar : public wxWindow {
 public:
  explicit CTitleBar(wxWindow* parent, wxWindowID id = wxID_ANY);

  // Stores the text (empty for null) and repaints the whole bar.
  void SetCaption(const wchar_t* text);
  void SetCaption(const wxString& text);
  const wxString& GetCaption() const { return caption_; }

  // Text and back colours as 0x00BBGGRR; by default the system's window text
  // and button face.
  virtual void GetColors(std::uint32_t* text, std::uint32_t* back) const;

  // (frame client width, bar height) for a horizontal request; (0, 0) for a
  // vertical one or without a frame (the nearest top-level window).
  wxSize CalcFixedLayout(bool stretch, bool horizontal) const;
  // (frame client width, bar height) whatever the mode; (0, 0) without frame.
  wxSize CalcDynamicLayout(int length, unsigned int mode) const;

  int GetBarHeight() const { return height_; }

 protected:
  wxSize DoGetBestSize() const override;

 private:
  void OnPaint(wxPaintEvent& event);

  wxString caption_;
  wxFont font_;
  int height_;
};
