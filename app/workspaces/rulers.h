#pragma once

// The 2 x 2 grid that frames a page view with rulers: the corner at (0, 0),
// the horizontal ruler at (0, 1) above the view, the vertical ruler at
// (1, 0) left of it and the view itself at (1, 1). Row 0 and column 0 are
// the ruler thickness (kRulerThickness while shown, 0 while hidden); a bar
// of kBarWidth pixels in the grid's own face separates them from the view
// while they are shown, and nothing while hidden. The bars are part of the
// grid, not handles: no size changes with the mouse.
//
//   auto* rulers = new CQVRulers;
//   CView* view = rulers->Create(frame, wxCLASSINFO(CQVBrowserView));   // rulers hidden
//   rulers->ShowRulers(true);                 // what the view decides when it gets its rulers
//   rulers->GetHorizontalRuler()->SetScrollAndZoom(120, 2.0f);
//
// The grid owns its four cells as child windows; it is destroyed with its
// frame. User-interface thread only.

#include <wx/window.h>

class CView;
class CQVRulerCorner;
class CQVRulerView;
class wxClassInfo;

class CQVRulers : public wxWindow {
 public:
  static constexpr int kRulerThickness = 19;
  static constexpr int kBarWidth = 1;

  CQVRulers();

  // Makes the grid window in parent (clipping its siblings), the corner,
  // both rulers and a view of viewClass (a CView class made by run-time
  // class) in the view's cell, with the rulers hidden. Returns the view;
  // null when a window could not be made (the grid is then destroyed, and
  // this object with it) or the class is no view class.
  CView* Create(wxWindow* parent, const wxClassInfo* viewClass, wxWindowID id = wxID_ANY);

  // Row 0 and column 0 to kRulerThickness (show) or 0.
  void ShowRulers(bool show);
  // Row 0 and column 0 to idealSize, or 0 when that is below minimumSize.
  void SetRulersSize(int idealSize, int minimumSize);
  int GetRulersSize() const { return rulerSize_; }

  CQVRulerCorner* GetCorner() const { return corner_; }
  CQVRulerView* GetHorizontalRuler() const { return horizontal_; }
  CQVRulerView* GetVerticalRuler() const { return vertical_; }
  CView* GetContentView() const { return view_; }

 private:
  // Places the four cells for the client size and the ruler size.
  void LayoutCells();
  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);

  int rulerSize_ = 0;
  CQVRulerCorner* corner_ = nullptr;
  CQVRulerView* horizontal_ = nullptr;
  CQVRulerView* vertical_ = nullptr;
  CView* view_ = nullptr;
};
