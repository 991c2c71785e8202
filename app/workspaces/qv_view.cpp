/*
 * Keeps a page view's scroll position, content offset, rulers and guides in step with its
 * workspace. Scroll requests enter at ScrollToX and ScrollToY, which hand them to the workspace's
 * view list or straight to SetScrollX and SetScrollY; these move the base view, then the content,
 * then the ruler. Zooming, nudging and the scroll correction after a size change arrive as private
 * messages. The workspace data is used without a null check, so the key must name a registered
 * workspace by then. Bar and ruler commands act on the current workspace instead, whichever
 * workspace this view belongs to.
 */
#include "app/workspaces/qv_view.h"

#include <wx/dc.h>
#include <wx/window.h>

#include <cmath>
#include <mutex>

#include "app/controls/gdi_helpers.h"
#include "app/controls/scroll_steps.h"
#include "app/utl/private_message.h"
#include "app/workspaces/context.h"
#include "app/workspaces/guide_lines.h"
#include "app/workspaces/qv_frame.h"
#include "app/workspaces/ruler_view.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_messages.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVView, CExView);

namespace {

// The lists of the current workspace (the current tab in its current
// mode), which the bar and ruler commands switch whichever view they reach.
CQVViewLists& CurrentLists() {
  return *CQVContext::Instance().GetCurrentViewLists();
}

}  // namespace

CQVView::CQVView() = default;

bool CQVView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                     const wxString& name) {
  if (!CExView::Create(parent, id, pos, size, style, name)) return false;
  // Bound after the base's handlers, so these run first: the size is
  // passed on to the base, the wheel is not.
  Bind(wxEVT_SIZE, &CQVView::OnSize, this);
  Bind(wxEVT_MOUSEWHEEL, &CQVView::OnWheel, this);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVView::OnApplyZoom, this, WM_QV_APPLYZOOM);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVView::OnNudge, this, WM_QV_NUDGE);
  Bind(utl::EVT_PRIVATE_MESSAGE, &CQVView::OnAfterSize, this, WM_QV_AFTERSIZE);
  for (int command : {ID_SHOW_TITLEBARS, ID_SHOW_TOOLBARS, ID_SHOW_RULERS}) {
    Bind(wxEVT_MENU, &CQVView::OnShowBars, this, command);
    Bind(wxEVT_UPDATE_UI, &CQVView::OnUpdateShowBars, this, command);
  }
  Bind(wxEVT_UPDATE_UI, &CQVView::OnUpdate2dScrolling, this, ID_2D_SCROLLING);
  for (const wxEventTypeTag<wxMouseEvent>& type :
       {wxEVT_LEFT_DOWN, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_DCLICK, wxEVT_MOTION}) {
    Bind(type, &CQVView::OnMouse, this);
  }
  return true;
}

float CQVView::WorkspaceZoom() const {
  return GetContextData(key_)->settings->zoom;
}

void CQVView::SetScrollX(int x) {
  // The cast truncates: zoom 2.5 gives 2, so position 121 is dropped and 120 is taken. Below zoom
  // 1 it gives 0, and the test that follows must then skip the remainder, which would divide by
  // zero.
  const int whole = static_cast<int>(WorkspaceZoom());
  if (whole > 0 && x % whole != 0) return;
  // The qualified name matters: a plain ScrollToX would reach this class's override, which calls
  // back into this method when scrolling is not synchronized.
  CExView::ScrollToX(x);
  UpdatePositionAndSize();
  UpdateHorizontalRuler(x);
  // Paints the invalidated parts now rather than when the event queue is next idle, so the picture
  // keeps up during a run of scroll steps.
  Update();
}

void CQVView::SetScrollY(int y) {
  const int whole = static_cast<int>(WorkspaceZoom());
  if (whole > 0 && y % whole != 0) return;
  CExView::ScrollToY(y);
  UpdatePositionAndSize();
  UpdateVerticalRuler(y);
  Update();
}

void CQVView::ScrollToX(int x) {
  CQVContext::Impl::Data* data = GetContextData(key_);
  if (data->settings->synchronizedScrolling != 0) {
    data->lists.views.SyncScrollX(x);
  } else {
    SetScrollX(x);
  }
}

void CQVView::ScrollToY(int y) {
  CQVContext::Impl::Data* data = GetContextData(key_);
  if (data->settings->synchronizedScrolling != 0) {
    data->lists.views.SyncScrollY(y);
  } else {
    SetScrollY(y);
  }
}

bool CQVView::HasFocus() const {
  const wxWindow* focus = wxWindow::FindFocus();
  // The walk goes upward from this view, so focus on one of the view's own child windows does not
  // count.
  for (const wxWindow* window = this; window != nullptr; window = window->GetParent()) {
    if (window == focus) return true;
  }
  return false;
}

void CQVView::RefreshDocumentSize() {
  ApplyBrowserSize();
}

void CQVView::RedrawParentAreas(const wxRect[3]) {}

void CQVView::SetRulersSize(int idealSize, int minimumSize) {
  if (rulers_ != nullptr) rulers_->SetRulersSize(idealSize, minimumSize);
}

void CQVView::InsertGuideFromVerticalRuler(int position) {
  if (rulers_ != nullptr) rulers_->GetVerticalRuler()->InsertGuide(position);
}

void CQVView::InsertGuideFromHorizontalRuler(int position) {
  if (rulers_ != nullptr) rulers_->GetHorizontalRuler()->InsertGuide(position);
}

// The cursor is not touched here; it changes when OnMouse handles the next mouse event.
void CQVView::Toggle2dScrolling() {
  twoDScrolling_ = !twoDScrolling_;
}

// Null is accepted and leaves the view without rulers: both updates then return at once, and no
// shown state is applied.
void CQVView::SetRulers(CQVRulers* rulers) {
  rulers_ = rulers;
  UpdateHorizontalRuler(0);
  UpdateVerticalRuler(0);
  if (rulers_ != nullptr) rulers_->ShowRulers(GetContextData(key_)->lists.views.AreRulersShown() != 0);
}

void CQVView::RestoreScrollAfterSize() {
  // Everything starts at 0, and an axis whose remembered size is still 0 after the lookup is not
  // corrected below.
  int x = 0, y = 0, width = 0, height = 0;
  GetContextData(key_)->lists.views.GetRememberedScroll(x, y, width, height);
  const wxSize client = GetViewClientSizeKept();
  const wxSize document = GetDocumentSize();
  // The place on the page stays in the pane (scroll_steps.h): also where
  // the view kept its position itself, as it does at the page's end when
  // the pane grows shorter.
  if (width != 0) {
    const int kept = KeptScrollPosition(x, width, client.x, document.x);
    // Going through ScrollToX lets a synchronized workspace's view list take part in the
    // correction. The comparison avoids a scroll and a repaint when the position is already right.
    if (kept != GetScrollPosX()) ScrollToX(kept);
  }
  if (height != 0) {
    const int kept = KeptScrollPosition(y, height, client.y, document.y);
    if (kept != GetScrollPosY()) ScrollToY(kept);
  }
}

wxPoint CQVView::GetZoomedBaseOffset() const {
  const float zoom = WorkspaceZoom();
  // Truncation is toward zero, so at zoom 1.5 an offset of 3 becomes 4 and an offset of -3 becomes
  // -4.
  return wxPoint(static_cast<int>(static_cast<float>(baseOffset_.x) * zoom),
                 static_cast<int>(static_cast<float>(baseOffset_.y) * zoom));
}

void CQVView::SetBaseOffsetY(int y) {
  const wxPoint point(baseOffset_.x, y);
  // The content is told first, so an override of SetContentOffset still finds the previous value
  // in GetBaseOffset. UpdatePositionAndSize and the tool-bar text come after the store because
  // they need the new one.
  SetContentOffset(point);
  SetBaseOffset(point);
  UpdatePositionAndSize();
  ShowBaseOffsetY();
}

void CQVView::MoveContentTo(const wxPoint& offset) {
  SetContentOffset(offset);
  SetBaseOffset(offset);
  UpdatePositionAndSize();
  ShowBaseOffsetX();
  ShowBaseOffsetY();
}

void CQVView::ShowBaseOffsetX() {
  if (auto* frame = dynamic_cast<CQVFrame*>(GetParentFrame()))
    frame->SetToolBarText1(IntToString(baseOffset_.x));
}

void CQVView::ShowBaseOffsetY() {
  if (auto* frame = dynamic_cast<CQVFrame*>(GetParentFrame()))
    frame->SetToolBarText2(IntToString(baseOffset_.y));
}

void CQVView::UpdateHorizontalRuler(int scrollPos) {
  if (rulers_ == nullptr) return;
  rulers_->GetHorizontalRuler()->SetScrollAndZoom(scrollPos, WorkspaceZoom());
}

void CQVView::UpdateVerticalRuler(int scrollPos) {
  if (rulers_ == nullptr) return;
  rulers_->GetVerticalRuler()->SetScrollAndZoom(scrollPos, WorkspaceZoom());
}

void CQVView::DrawGuides(wxDC& dc) {
  CQVContext::Impl::Data* data = GetContextData(key_);
  const wxSize client = GetClientSize();
  const std::vector<CQVGuideLine> lines =
      CalculateGuideLines(data->guides, data->settings->zoom, GetScrollOrigin(), client);
  // The DC belongs to the caller, so the font and pen it came with are kept and selected again
  // after the last line.
  const wxFont previousFont = dc.GetFont();
  const wxPen previousPen = dc.GetPen();
  dc.SetFont(MakePointFont(kGuideLabelPointTenths, kGuideLabelFace));
  // Labels are drawn without a filled box behind them, so the page stays visible between the
  // letters.
  dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  for (const CQVGuideLine& line : lines) {
    // The cast selects the wxColour constructor that takes a packed number with red in the lowest
    // byte, so 0x0000FF is red and 0xFF0000 is blue.
    const wxColour colour(static_cast<unsigned long>(line.color));
    dc.SetPen(wxPen(colour));
    if (line.vertical)
      dc.DrawLine(line.offset, 0, line.offset, client.y);
    else
      dc.DrawLine(0, line.offset, client.x, line.offset);
    if (line.selected) {
      dc.SetTextForeground(colour);
      if (line.vertical)
        dc.DrawText(line.label, line.offset + kGuideLabelGap, kGuideLabelGap);
      else
        dc.DrawText(line.label, kGuideLabelGap, line.offset + kGuideLabelGap);
    }
  }
  dc.SetPen(previousPen);
  dc.SetFont(previousFont);
}

wxString CQVView::IntToString(int value) {
  return wxString::Format("%d", value);
}

void CQVView::OnSize(wxSizeEvent& event) {
  // The base keeps the client size and the bars once this returns; the
  // scroll position is restored after that, from the queue.
  event.Skip();
  UpdatePositionAndSize();
  utl::PostPrivateMessage(this, WM_QV_AFTERSIZE);
}

void CQVView::OnWheel(wxMouseEvent&) {
  // Page views scroll by wheel through the engines' reports or the main
  // window, never by themselves.
}

void CQVView::OnApplyZoom(utl::PrivateMessageEvent& message) {
  ApplyZoom();
  message.SetResult(0);
}

// The message's LParam picks the direction: 0 and 1 change x by -1 and +1, 2 and 3 do the same to
// y. With a base offset of (10, 4), a 3 gives (10, 5) and rewrites only the second tool-bar field.
// Other values change nothing but still answer 0, because the result is set before the switch.
void CQVView::OnNudge(utl::PrivateMessageEvent& message) {
  message.SetResult(0);
  wxPoint point = baseOffset_;
  switch (message.GetLParam()) {
    case 0:
      --point.x;
      break;
    case 1:
      ++point.x;
      break;
    case 2:
      --point.y;
      break;
    case 3:
      ++point.y;
      break;
    default:
      return;
  }
  SetContentOffset(point);
  SetBaseOffset(point);
  UpdatePositionAndSize();
  if (message.GetLParam() < 2) {
    ShowBaseOffsetX();
  } else {
    ShowBaseOffsetY();
  }
}

void CQVView::OnAfterSize(utl::PrivateMessageEvent& message) {
  RestoreScrollAfterSize();
  message.SetResult(0);
}

void CQVView::OnShowBars(wxCommandEvent& event) {
  CQVViewLists& lists = CurrentLists();
  switch (event.GetId()) {
    case ID_SHOW_TITLEBARS:
      lists.frames.ShowTitleBars(lists.frames.AreTitleBarsShown() == 0 ? 1 : 0);
      break;
    case ID_SHOW_TOOLBARS:
      lists.frames.ShowToolBars(lists.frames.AreToolBarsShown() == 0 ? 1 : 0);
      break;
    // Create binds this handler to three ids, so what remains here is ID_SHOW_RULERS; a fourth id
    // bound later would need its own case.
    default:
      lists.views.ShowRulers(lists.views.AreRulersShown() == 0 ? 1 : 0);
      break;
  }
}

void CQVView::OnUpdateShowBars(wxUpdateUIEvent& event) {
  CQVViewLists& lists = CurrentLists();
  switch (event.GetId()) {
    case ID_SHOW_TITLEBARS:
      event.Check(lists.frames.AreTitleBarsShown() != 0);
      break;
    case ID_SHOW_TOOLBARS:
      event.Check(lists.frames.AreToolBarsShown() != 0);
      break;
    default:
      event.Check(lists.views.AreRulersShown() != 0);
      break;
  }
}

void CQVView::OnUpdate2dScrolling(wxUpdateUIEvent& event) {
  // The mark shows this view's own flag, unlike the bar and ruler marks, which come from the
  // current workspace's lists.
  event.Check(twoDScrolling_);
}

// In 2D mode a left press sets the drag point and a move with the left button down scrolls; the
// middle button does the same in either mode. Those cases return without Skip, so the event goes
// no further. The rest is skipped on to the other handlers.
void CQVView::OnMouse(wxMouseEvent& event) {
  const wxPoint at = event.GetPosition();
  const bool inside = wxRect(GetClientSize()).Contains(at);
  const wxEventType type = event.GetEventType();
  if (twoDScrolling_) {
    if (inside) SetCursor(wxCursor(wxCURSOR_SIZING));
    // The second press of a quick pair arrives as a double click, not as a button-down event. Both
    // must set the drag point, or the next move would be measured from an old one.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
      dragPoint_ = at;
      return;
    }
    if (type == wxEVT_MOTION && event.LeftIsDown()) {
      DragScroll(at);
      return;
    }
  }
  if (type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_DCLICK) {
    dragPoint_ = at;
    SetCursor(wxCursor(wxCURSOR_SIZING));
    return;
  }
  if (type == wxEVT_MOTION && event.MiddleIsDown()) {
    SetCursor(wxCursor(wxCURSOR_SIZING));
    DragScroll(at);
    return;
  }
  // No button release is bound, so the sizing cursor left by a middle drag is dropped here, on the
  // first later event that is not part of a drag.
  if (!twoDScrolling_ && GetCursor().IsOk()) SetCursor(wxNullCursor);
  event.Skip();
}

void CQVView::DragScroll(const wxPoint& at) {
  // The difference is taken backwards: a pointer going from x 100 to x 90 gives a delta.x of 10.
  const wxPoint delta = dragPoint_ - at;
  // Moving the drag point with each event makes each one add only its own step; otherwise the
  // distance already scrolled would be counted again.
  dragPoint_ = at;
  GetContextData(key_)->lists.views.ScrollOthers(delta.x, delta.y, 1, nullptr);
}
