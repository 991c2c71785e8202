/*
 * Lays out one or two panes around a bar the mouse cannot affect: the base class keeps the sash
 * position and split mode, and SizeWindows turns them into pane rectangles.
 */
#include "app/controls/static_splitter_wnd.h"

CStaticSplitterWnd::CStaticSplitterWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                       const wxSize& size)
    : wxSplitterWindow(parent, id, pos, size, wxSP_NOBORDER | wxSP_NOSASH | wxSP_LIVE_UPDATE) {
  SetMinimumPaneSize(0);
  // Every mouse event of the bar is taken here, so nothing drags, unsplits
  // or changes the cursor.
  for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK,
                                                   wxEVT_MOTION, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW}) {
    Bind(type, &CStaticSplitterWnd::OnMouse, this);
  }
}

// Not calling Skip() ends the event here: handlers bound at run time are tried before the base
// class's event table, so its dragging code never sees it.
void CStaticSplitterWnd::OnMouse(wxMouseEvent&) {}

bool CStaticSplitterWnd::SashHitTest(int, int) {
  return false;
}

void CStaticSplitterWnd::DrawSash(wxDC&) {
  // The gap shows the splitter's own background.
}

void CStaticSplitterWnd::SizeWindows() {
  wxWindow* first = GetWindow1();
  wxWindow* second = GetWindow2();
  const wxSize size = GetClientSize();
  if (first == nullptr) return;
  // Unsplit, the first pane takes the whole client area.
  if (!IsSplit() || second == nullptr) {
    first->SetSize(kBorderSize, kBorderSize, size.GetWidth() - 2 * kBorderSize,
                   size.GetHeight() - 2 * kBorderSize);
    return;
  }
  const int position = GetSashPosition();
  if (GetSplitMode() == wxSPLIT_VERTICAL) {
    first->SetSize(0, 0, position, size.GetHeight());
    // At width 200 and position 80 the second pane starts at 81 and is 119 wide. At position 200
    // the rest would be -1, which SetSize takes as a default size, hence the floor of 0.
    second->SetSize(position + kGapSize, 0, std::max(0, size.GetWidth() - position - kGapSize),
                    size.GetHeight());
  } else {
    first->SetSize(0, 0, size.GetWidth(), position);
    second->SetSize(0, position + kGapSize, size.GetWidth(),
                    std::max(0, size.GetHeight() - position - kGapSize));
  }
}
