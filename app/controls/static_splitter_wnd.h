#pragma once

// A splitter whose bar the mouse cannot move: the panes keep the sizes the
// code gives them (SetSashPosition), and the pointer over the bar stays an
// arrow. The bar between the panes is one pixel wide, with no border around
// the panes (bar 3, border share 0, gap 1 and border 0 pixels: the bar
// itself is drawn only while dragging, which never happens here, so the
// gap is what shows).
//
// User-interface thread only.

#include <wx/splitter.h>

class CStaticSplitterWnd : public wxSplitterWindow {
 public:
  static constexpr int kBarSize = 3;
  static constexpr int kBorderShare = 0;
  static constexpr int kGapSize = 1;
  static constexpr int kBorderSize = 0;

  CStaticSplitterWnd(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

 protected:
  void SizeWindows() override;
  bool SashHitTest(int x, int y) override;
  void DrawSash(wxDC& dc) override;

 private:
  void OnMouse(wxMouseEvent& event);
};
