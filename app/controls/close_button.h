#pragma once

// A small square button that paints a cross: the close button of the design
// workspace's panes. The cross is drawn pixel by pixel as four one-pixel
// lines (each stroke two pixels wide) from 3 to width - 3, black while the
// pointer is over the button at painting time, else in the text colour of
// GetColors. A click sends wxEVT_BUTTON with the button's id.
//
//   auto* close = new CCloseButton(pane, IDCLOSE, wxSize(16, 16));
//
// User-interface thread only.

#include <wx/image.h>
#include <wx/window.h>

#include <cstdint>

class CCloseButton : public wxWindow {
 public:
  CCloseButton(wxWindow* parent, wxWindowID id, const wxSize& size);

  // Text and back colours as 0x00BBGGRR; by default the system's window text
  // and button face.
  virtual void GetColors(std::uint32_t* text, std::uint32_t* back) const;

  // The button's picture: side x side pixels of back with the cross in
  // cross (0x00BBGGRR). Only the width is used: the button is square.
  static wxImage Render(int side, std::uint32_t cross, std::uint32_t back);

 private:
  void OnPaint(wxPaintEvent& event);
  void OnMouse(wxMouseEvent& event);

  bool pressed_ = false;
};
