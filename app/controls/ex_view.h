#pragma once

// A view with a scroll model of its own: a document size in pixels, the
// client size, and a scroll origin that is always the negated positions of
// the two scroll bars. It is the base of every view that shows page content;
// those views override the two scroll operations (to scroll several views
// in step and move an embedded engine window) and SetDocumentSize (to pass
// the size on). The base keeps the bars, the wheel and the bars' scroll
// events consistent with the model; it never scrolls, moves or lays out its
// child windows.
//
//   class CPageView : public CExView {
//     wxDECLARE_DYNAMIC_CLASS(CPageView);
//    public:
//     void ScrollToY(int position) override {
//       CExView::ScrollToY(position);                 // origin.y = -position
//       MoveEngineWindow(GetScrollOrigin());
//     }
//   };
//   view->SetDocumentSize(wxSize(1200, 3000));        // bars follow
//
// Both bars always show; a bar that cannot scroll (document not larger
// than the client) is disabled. A bar step moves by the step table of
// scroll_steps.h: 30 pixels a line, the client size a page, and the end of
// every step re-applies the bar's own position. The wheel scrolls the
// vertical bar 30 pixels per notch (touchpad deltas are added up to
// notches of 120) and never leaves [0, limit].
//
// User-interface thread only.

#include <wx/gdicmn.h>

#include "app/controls/scroll_steps.h"
#include "app/controls/view.h"

class wxMouseEvent;
class wxScrollWinEvent;
class wxSizeEvent;

class CExView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CExView);

 public:
  CExView();

  // The style is the view's own whatever is asked: both bars always shown,
  // children clipped, no border.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Where document point (0, 0) is drawn in client coordinates: the negated
  // bar positions as last set by ScrollToX / ScrollToY.
  virtual wxPoint GetScrollOrigin() const;
  virtual wxSize GetDocumentSize() const;
  // Stores the size, then UpdateScrollBars.
  virtual void SetDocumentSize(const wxSize& size);
  // origin.x = -position (not clamped); the client area is repainted; the
  // horizontal bar moves to position as far as its range allows.
  virtual void ScrollToX(int position);
  // The same for y and the vertical bar.
  virtual void ScrollToY(int position);

  // Sets both bars from the document and client sizes (range 0 to document
  // size - 1, page = client size), keeping their positions as far as the
  // new ranges allow; a bar that cannot scroll is disabled. Derived views
  // call it after changing the document size themselves.
  void UpdateScrollBars();

  // The client size as of the last size event.
  wxSize GetViewClientSizeKept() const { return clientSize_; }
  // A bar's position (wxHORIZONTAL or wxVERTICAL) and the largest position
  // it allows (document size - client size, at least 0).
  int GetBarPosition(int orient) const;
  int GetBarLimit(int orient) const;

  // One step of a bar (ScrollBarCode), as the bars' own scroll events run
  // it; thumb is the position a thumb step carries.
  void ScrollStep(int orient, int code, int thumb = 0);
  // One wheel notch on the vertical bar (direction > 0 away from the user);
  // false when the bar is at that end and nothing moved.
  bool WheelStep(int direction);

 protected:
  // The toolkit's window is never made smaller than its two bars need (a
  // top-level window passes through a size of a pixel or two as it is first
  // shown); the size the view reports stays the one asked for.
  void DoMoveWindow(int x, int y, int width, int height) override;

 private:
  void OnSize(wxSizeEvent& event);
  void OnScroll(wxScrollWinEvent& event);
  void OnWheel(wxMouseEvent& event);
  // Applies a position to one bar; the origin takes the position as given.
  void SetBar(int orient, int position);
  // Greys a bar out (or back), the bar itself still shown.
  void EnableBar(int orient, bool enable);
  // Gives the bars room of their own beside the client area.
  void ShowClassicBars();

  wxPoint origin_;
  wxSize documentSize_;
  wxSize clientSize_;
  // The bars' positions as this view last set them. The toolkit moves a bar
  // on its own before it reports a step; steps start from these.
  int barPos_[2] = {0, 0};
  WheelNotches wheel_;
};
