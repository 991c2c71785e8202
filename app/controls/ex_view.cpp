#include "app/controls/ex_view.h"

#include <wx/event.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CExView, CView);

namespace {

int BarIndex(int orient) {
  return orient == wxVERTICAL ? 1 : 0;
}

}  // namespace

CExView::CExView() = default;

bool CExView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long,
                     const wxString& name) {
  const long style = wxHSCROLL | wxVSCROLL | wxALWAYS_SHOW_SB | wxCLIP_CHILDREN | wxBORDER_NONE;
  if (!CView::Create(parent, id, pos, size, style, name)) return false;
  ShowClassicBars();
  Bind(wxEVT_SIZE, &CExView::OnSize, this);
  Bind(wxEVT_MOUSEWHEEL, &CExView::OnWheel, this);
  for (const wxEventTypeTag<wxScrollWinEvent>& type :
       {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
        wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
        wxEVT_SCROLLWIN_THUMBRELEASE}) {
    Bind(type, &CExView::OnScroll, this);
  }
  clientSize_ = GetClientSize();
  UpdateScrollBars();
  return true;
}

wxPoint CExView::GetScrollOrigin() const {
  return origin_;
}

wxSize CExView::GetDocumentSize() const {
  return documentSize_;
}

void CExView::SetDocumentSize(const wxSize& size) {
  documentSize_ = size;
  UpdateScrollBars();
}

void CExView::ScrollToX(int position) {
  origin_.x = -position;
  Refresh(false);
  SetBar(wxHORIZONTAL, position);
}

void CExView::ScrollToY(int position) {
  origin_.y = -position;
  Refresh(false);
  SetBar(wxVERTICAL, position);
}

void CExView::SetBar(int orient, int position) {
  SetScrollPos(orient, position, true);
  // The bar clamps the position to its range; what it took is the bar's
  // position from now on.
  barPos_[BarIndex(orient)] = GetScrollPos(orient);
}

void CExView::UpdateScrollBars() {
  for (int orient : {wxHORIZONTAL, wxVERTICAL}) {
    const int document = orient == wxHORIZONTAL ? documentSize_.x : documentSize_.y;
    const int page = std::max(0, orient == wxHORIZONTAL ? clientSize_.x : clientSize_.y);
    int& pos = barPos_[BarIndex(orient)];
    const int limit = std::max(0, document - page);
    pos = std::clamp(pos, 0, limit);
    SetScrollbar(orient, pos, page, std::max(0, document), true);
    pos = GetScrollPos(orient);
    EnableBar(orient, document > page);
  }
}

int CExView::GetBarPosition(int orient) const {
  return barPos_[BarIndex(orient)];
}

int CExView::GetBarLimit(int orient) const {
  const int document = orient == wxHORIZONTAL ? documentSize_.x : documentSize_.y;
  const int page = orient == wxHORIZONTAL ? clientSize_.x : clientSize_.y;
  return std::max(0, document - page);
}

void CExView::ScrollStep(int orient, int code, int thumb) {
  const int page = orient == wxHORIZONTAL ? clientSize_.x : clientSize_.y;
  const int to = ScrollStepPosition(code, GetBarPosition(orient), page, GetBarLimit(orient), thumb);
  if (orient == wxHORIZONTAL) {
    ScrollToX(to);
  } else {
    ScrollToY(to);
  }
}

bool CExView::WheelStep(int direction) {
  int to = 0;
  if (!WheelStepPosition(direction, GetBarPosition(wxVERTICAL), GetBarLimit(wxVERTICAL), to)) return false;
  ScrollToY(to);
  return true;
}

void CExView::OnSize(wxSizeEvent& event) {
  event.Skip();
  clientSize_ = GetClientSize();
  UpdateScrollBars();
}

void CExView::OnScroll(wxScrollWinEvent& event) {
  const wxEventType type = event.GetEventType();
  const int orient = event.GetOrientation();
  int code = SB_ENDSCROLL;
  if (type == wxEVT_SCROLLWIN_LINEUP) {
    code = SB_LINEUP;
  } else if (type == wxEVT_SCROLLWIN_LINEDOWN) {
    code = SB_LINEDOWN;
  } else if (type == wxEVT_SCROLLWIN_PAGEUP) {
    code = SB_PAGEUP;
  } else if (type == wxEVT_SCROLLWIN_PAGEDOWN) {
    code = SB_PAGEDOWN;
  } else if (type == wxEVT_SCROLLWIN_TOP) {
    code = SB_TOP;
  } else if (type == wxEVT_SCROLLWIN_BOTTOM) {
    code = SB_BOTTOM;
  } else if (type == wxEVT_SCROLLWIN_THUMBTRACK) {
    code = SB_THUMBTRACK;
  } else if (type == wxEVT_SCROLLWIN_THUMBRELEASE) {
    code = SB_THUMBPOSITION;
  }
  ScrollStep(orient, code, event.GetPosition());
  // The toolkit reports no separate end of a scroll: every step but a
  // thumb still being dragged ends here, which settles a step that ran past
  // either end of the bar.
  if (code != SB_THUMBTRACK) ScrollStep(orient, SB_ENDSCROLL);
}

void CExView::OnWheel(wxMouseEvent& event) {
  // The wheel scrolls the vertical bar only; a sideways wheel does nothing.
  if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
  int notches = wheel_.Add(event.GetWheelRotation());
  bool moved = true;
  for (; notches != 0 && moved; notches -= notches > 0 ? 1 : -1) moved = WheelStep(notches > 0 ? 1 : -1);
  // A notch the bar could not take goes on, as a wheel the view did not
  // handle; the bar itself cannot move that way either.
  if (!moved) event.Skip();
}
