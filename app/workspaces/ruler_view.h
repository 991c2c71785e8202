#pragma once

// One ruler of a page view: page pixels at the view's zoom and scroll
// position, with the markers of the current workspace's guides, and the
// place where the user works on them with the mouse:
//   - a left click selects the guide near the page position under the
//     mouse or inserts one there; moving with the button held drags it; the
//     release ends the drag (a guide dragged before the page's start goes);
//   - Ctrl with a left click marks a guide for measuring; the second mark
//     shows the distance between the two (ShowRulerDistance);
//   - a right-button press removes the guide near the mouse; a right click
//     that removed nothing opens the rulers' menu (IDR_RULERS) for the main
//     window;
//   - while the workspace's guides are hidden, a left click only asks the
//     main window to show them (kGuidesShowCommand).
// The horizontal ruler (above the view) edits the workspace's x list, the
// vertical one (left of it) the y list. All mouse work applies to the
// current workspace (the current tab in its current mode) and its zoom.
//
// The ruler never keeps the keyboard: it does not take it on a click, and
// when it gets it anyway it hands it back to the widget that had it.
//
// Made by CQVRulers (rulers.h); the page view writes its scroll position
// and zoom with SetScrollAndZoom. User-interface thread only.

#include <memory>

#include "app/controls/view.h"

class FocusReturn;

class CQVRulerView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CQVRulerView);

 public:
  // The command a click sends to the main window while guides are hidden.
  static constexpr int kGuidesShowCommand = 32796;
  // The ruler's face.
  static constexpr unsigned long kRulerColorRef = 0xFFFBFB;  // 0x00BBGGRR: RGB(251, 251, 255)

  CQVRulerView();
  ~CQVRulerView() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // True for the ruler above the view (set by CQVRulers before Create).
  void SetHorizontal(bool horizontal) { horizontal_ = horizontal; }
  bool IsHorizontal() const { return horizontal_; }

  // The content view's scroll position along this ruler's axis (screen
  // pixels) and its zoom; the ruler is drawn again at once.
  void SetScrollAndZoom(int scrollPosition, float zoom);
  int GetScrollPosition() const { return scrollPosition_; }
  float GetZoom() const { return zoom_; }

  // A guide at a page position from outside the ruler (the ribbon's
  // insert command through the view list): selected or inserted as by a
  // click, then released at once, so it ends unselected.
  void InsertGuide(int position);

  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSetFocus(wxFocusEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);

  void DrawScale(wxDC& dc, const wxSize& client);
  void DrawGuideMarkers(wxDC& dc);
  // The page position of a mouse position on this ruler, at the current
  // workspace's zoom.
  int PagePosition(const wxPoint& mouse) const;
  // The ruler pixel of a page position at the current workspace's zoom.
  int RulerPixel(int position) const;
  // Lets every view of the current workspace redraw the areas a guide at
  // the ruler pixel touches, and draws this ruler again.
  void RedrawAround(int pixel);
  void EndDrag();

  bool horizontal_ = true;
  int scrollPosition_ = 0;
  float zoom_ = 1.0f;
  bool rightClickRemoved_ = false;
  std::unique_ptr<FocusReturn> focusReturn_;
};

// Shows the distance between two guides marked for measuring: the
// program's information box "distance: %dpx" (ShowDistanceMessage,
// message_boxes.h), modal for the main window.
void ShowRulerDistance(int distance);
