#include "app/workspaces/ruler_view.h"

#include <wx/dcbuffer.h>

#include "app/controls/focus_return.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/gui_helpers.h"
#include "app/controls/menu_resources.h"
#include "app/controls/message_boxes.h"
#include "app/workspaces/context.h"
#include "app/workspaces/ruler_scale.h"
#include "app/workspaces/workspace_host.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVRulerView, CView);

namespace {

// The scale: labels every 50 page pixels at zoom 1 and above, every 100
// below; ticks every 10 and 5 page pixels, starting this far from the
// ruler's outer edge.
constexpr int kLabelUnitZoomed = 50;
constexpr int kLabelUnitReduced = 100;
constexpr int kTickUnitLong = 10;
constexpr int kTickUnitShort = 5;
constexpr int kLongTickOffsetZoomed = 12;
constexpr int kTickOffset = 15;
// 7.5 points.
constexpr int kRulerFontTenths = 75;

CQVGuidesContainer::Impl& ListOf(CQVContext::Impl::Data& data, bool horizontal) {
  return horizontal ? data.guides.GetXList() : data.guides.GetYList();
}

}  // namespace

void ShowRulerDistance(int distance) {
  ShowDistanceMessage(distance);
}

CQVRulerView::CQVRulerView() = default;
CQVRulerView::~CQVRulerView() = default;

bool CQVRulerView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                          const wxString& name) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!CView::Create(parent, id, pos, size, style | wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, name))
    return false;
  focusReturn_ = std::make_unique<FocusReturn>(this);
  Bind(wxEVT_PAINT, &CQVRulerView::OnPaint, this);
  Bind(wxEVT_SET_FOCUS, &CQVRulerView::OnSetFocus, this);
  // A second press soon after the first is a press like any other: two
  // quick clicks insert or pick two guides.
  Bind(wxEVT_LEFT_DOWN, &CQVRulerView::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &CQVRulerView::OnLeftDown, this);
  Bind(wxEVT_MOTION, &CQVRulerView::OnMotion, this);
  Bind(wxEVT_LEFT_UP, &CQVRulerView::OnLeftUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CQVRulerView::OnCaptureLost, this);
  Bind(wxEVT_RIGHT_DOWN, &CQVRulerView::OnRightDown, this);
  Bind(wxEVT_RIGHT_DCLICK, &CQVRulerView::OnRightDown, this);
  Bind(wxEVT_RIGHT_UP, &CQVRulerView::OnRightUp, this);
  // The menu opens on the button's release; the toolkit's own request for
  // a context menu (on the press) goes no further, so no window around the
  // rulers opens a second one.
  Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
  return true;
}

void CQVRulerView::SetScrollAndZoom(int scrollPosition, float zoom) {
  // The scale is drawn from these two (the guides draw their own marks
  // again when they change): unchanged, it is not drawn again. A page
  // completion in every view applies the zoom again, and drawing both
  // rulers at once there held back the next engine's completion.
  if (scrollPosition == scrollPosition_ && zoom == zoom_) return;
  scrollPosition_ = scrollPosition;
  zoom_ = zoom;
  Refresh(false);
  Update();
}

void CQVRulerView::InsertGuide(int position) {
  CQVContext::Impl::Data& data = *CQVContext::Instance().GetCurrentData();
  CQVGuidesContainer::Impl& list = ListOf(data, horizontal_);
  data.guides.SelectOrInsert(list, position);
  list.EndDrag();
  data.guides.UpdatePainting();
  RedrawAround(RulerPixel(position));
}

void CQVRulerView::OnSetFocus(wxFocusEvent& event) {
  event.Skip();
  // Called from inside GTK's focus change: the keyboard goes back once it
  // is over.
  CallAfter([this] { focusReturn_->GiveBack(); });
}

int CQVRulerView::PagePosition(const wxPoint& mouse) const {
  const float zoom = CQVContext::Instance().GetCurrentData()->settings->zoom;
  return RulerMouseToPage(scrollPosition_, zoom, horizontal_ ? mouse.x : mouse.y);
}

int CQVRulerView::RulerPixel(int position) const {
  const float zoom = CQVContext::Instance().GetCurrentData()->settings->zoom;
  return RulerPageToPixel(position, scrollPosition_, zoom);
}

void CQVRulerView::RedrawAround(int pixel) {
  Refresh(false);
  wxWindow* parent = GetParent();
  if (parent == nullptr) return;
  wxRect areas[3];
  RulerRedrawAreas(horizontal_, pixel, wxRect(parent->GetClientSize()), areas);
  CQVContext::Instance().GetCurrentData()->lists.views.RedrawParentAreas(areas);
}

void CQVRulerView::OnLeftDown(wxMouseEvent& event) {
  event.Skip();
  if (!HasCapture()) CaptureMouse();
  CQVContext::Impl::Data& data = *CQVContext::Instance().GetCurrentData();
  if (data.settings->guidesShown == 0) {
    if (CQVWorkspaceHost* host = GetWorkspaceHost()) host->RunCommand(kGuidesShowCommand);
    return;
  }
  const int p = PagePosition(event.GetPosition());
  CQVGuidesContainer::Impl& list = ListOf(data, horizontal_);
  if (event.ControlDown()) {
    if (!list.MarkNear(p)) return;
    RedrawAround(horizontal_ ? event.GetX() : event.GetY());
    int distance = 0;
    if (!list.GetMeasuredDistance(distance)) return;
    // The two marked guides, to redraw them once they are red again.
    const std::vector<unsigned> marked = list.GetMarked();
    ShowRulerDistance(distance);
    // The box may have let anything run: the list is looked up again.
    CQVGuidesContainer::Impl& after = ListOf(*CQVContext::Instance().GetCurrentData(), horizontal_);
    after.UnmarkAll();
    for (unsigned index : marked) {
      if (index < after.GetGuides().size()) RedrawAround(RulerPixel(after.GetGuides()[index].position));
    }
    return;
  }
  data.guides.SelectOrInsert(list, p);
  RedrawAround(horizontal_ ? event.GetX() : event.GetY());
}

void CQVRulerView::OnMotion(wxMouseEvent& event) {
  event.Skip();
  if (!event.LeftIsDown() || event.ControlDown()) return;
  CQVContext::Impl::Data& data = *CQVContext::Instance().GetCurrentData();
  const int p = PagePosition(event.GetPosition());
  CQVGuidesContainer::Impl& list = ListOf(data, horizontal_);
  const int selected = list.GetSelected();
  const bool held = selected >= 0 && static_cast<unsigned>(selected) < list.GetGuides().size();
  const int before = held ? RulerPixel(list.GetGuides()[static_cast<unsigned>(selected)].position) : 0;
  if (!list.DragSelectedTo(p)) return;
  // What the guide leaves is drawn again too: the other panes' rulers and
  // views redraw only the areas given, and a quick drag moves the guide
  // further than its marker's box reaches.
  const int after = RulerPixel(p);
  if (held && before != after) RedrawAround(before);
  RedrawAround(after);
}

void CQVRulerView::EndDrag() {
  CQVContext::Impl::Data& data = *CQVContext::Instance().GetCurrentData();
  CQVGuidesContainer::Impl& list = ListOf(data, horizontal_);
  const int selected = list.GetSelected();
  const int pixel = selected >= 0 && static_cast<unsigned>(selected) < list.GetGuides().size()
                        ? RulerPixel(list.GetGuides()[static_cast<unsigned>(selected)].position)
                        : 0;
  list.EndDrag();
  data.guides.UpdatePainting();
  RedrawAround(pixel);
}

void CQVRulerView::OnLeftUp(wxMouseEvent& event) {
  event.Skip();
  if (HasCapture()) ReleaseMouse();
  EndDrag();
}

void CQVRulerView::OnCaptureLost(wxMouseCaptureLostEvent&) {
  // Another window took the mouse in the middle of a drag: the drag ends
  // where the guide is.
  EndDrag();
}

void CQVRulerView::OnRightDown(wxMouseEvent& event) {
  event.Skip();
  CQVContext::Impl::Data& data = *CQVContext::Instance().GetCurrentData();
  int removed = 0;
  rightClickRemoved_ = ListOf(data, horizontal_).RemoveNear(PagePosition(event.GetPosition()), removed);
  if (rightClickRemoved_) {
    data.guides.UpdatePainting();
    RedrawAround(RulerPixel(removed));
  }
}

void CQVRulerView::OnRightUp(wxMouseEvent& event) {
  event.Skip();
  if (!rightClickRemoved_) {
    const wxPoint screen = ClientToScreen(event.GetPosition());
    TrackMenuResource(IDR_RULERS, GetWorkspaceMainWindow(), screen.x, screen.y);
  }
  rightClickRemoved_ = false;
}

void CQVRulerView::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize client = GetClientSize();
  DrawScale(dc, client);
  if (CQVContext::Instance().GetCurrentData()->settings->guidesShown != 0) DrawGuideMarkers(dc);
}

void CQVRulerView::DrawScale(wxDC& dc, const wxSize& client) {
  dc.SetFont(MakePointFont(kRulerFontTenths, "Arial"));
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  dc.SetTextForeground(*wxBLACK);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(kRulerColorRef)));
  dc.DrawRectangle(wxPoint(0, 0), client);
  dc.SetBrush(*wxBLACK_BRUSH);

  const int extent = horizontal_ ? client.x : client.y;
  const int thickness = horizontal_ ? client.y : client.x;
  // A line one pixel thick across the ruler from offset to its inner edge,
  // at pixel c along its axis.
  auto line = [&](int c, int offset) {
    if (horizontal_) {
      dc.DrawRectangle(c, offset, 1, thickness - offset);
    } else {
      dc.DrawRectangle(offset, c, thickness - offset, 1);
    }
  };

  const bool zoomed = zoom_ >= 1.0f;
  // A scale whose step truncates to 0 yields no marks: it is not drawn.
  for (const RulerMark& mark :
       RulerScaleMarks(scrollPosition_, zoom_, zoomed ? kLabelUnitZoomed : kLabelUnitReduced, extent)) {
    line(mark.pixel, 0);
    if (horizontal_) {
      dc.DrawText(wxString::Format(" %d", mark.value), mark.pixel, -2);
    } else {
      // Turned by 90 degrees, reading upward, ending at the mark.
      const wxString text = wxString::Format("%d ", mark.value);
      dc.DrawRotatedText(text, -2, mark.pixel + dc.GetTextExtent(text).x, 90.0);
    }
  }
  for (const RulerMark& mark : RulerScaleMarks(scrollPosition_, zoom_, kTickUnitLong, extent))
    line(mark.pixel, zoomed ? kLongTickOffsetZoomed : kTickOffset);
  if (zoomed) {
    for (const RulerMark& mark : RulerScaleMarks(scrollPosition_, zoom_, kTickUnitShort, extent))
      line(mark.pixel, kTickOffset);
  }
}

void CQVRulerView::DrawGuideMarkers(wxDC& dc) {
  CQVContext::Impl::Data& data = *CQVContext::Instance().GetCurrentData();
  for (const CQVGuidesContainer::Guide& guide : ListOf(data, horizontal_).GetGuides()) {
    const int q = RulerPixel(guide.position);
    const wxColour colour(static_cast<unsigned long>(guide.color));
    dc.SetPen(wxPen(colour));
    dc.SetBrush(wxBrush(colour));
    if (horizontal_) {
      const wxPoint corners[] = {{q - 4, 9}, {q + 4, 9}, {q, 13}};
      dc.DrawPolygon(3, corners);
      dc.DrawLine(q, 14, q, 19);
    } else {
      const wxPoint corners[] = {{9, q - 4}, {9, q + 4}, {13, q}};
      dc.DrawPolygon(3, corners);
      dc.DrawLine(14, q, 19, q);
    }
  }
}
