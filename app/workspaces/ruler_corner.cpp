/*
 * Fills the cell between the rulers with their colour, opens their menu there and passes on any
 * keyboard focus that lands on it. Create makes the focus helper before it binds the focus
 * handler, whose deferred call uses the helper without a null check.
 */
#include "app/workspaces/ruler_corner.h"

#include <wx/dcclient.h>

#include "app/controls/focus_return.h"
#include "app/controls/gui_helpers.h"
#include "app/controls/menu_resources.h"
#include "app/workspaces/ruler_view.h"
#include "app/workspaces/workspace_host.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVRulerCorner, CView);

CQVRulerCorner::CQVRulerCorner() = default;
// Defined here, where FocusReturn is a complete type, because unique_ptr needs the full type to
// delete it.
CQVRulerCorner::~CQVRulerCorner() = default;

bool CQVRulerCorner::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                            long style, const wxString& name) {
  // With this style the background is not erased before painting, so OnPaint has to cover the
  // whole client area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  if (!CView::Create(parent, id, pos, size, style | wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, name))
    return false;
  focusReturn_ = std::make_unique<FocusReturn>(this);
  Bind(wxEVT_PAINT, &CQVRulerCorner::OnPaint, this);
  Bind(wxEVT_CONTEXT_MENU, &CQVRulerCorner::OnContextMenu, this);
  Bind(wxEVT_SET_FOCUS, &CQVRulerCorner::OnSetFocus, this);
  return true;
}

void CQVRulerCorner::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(CQVRulerView::kRulerColorRef)));
  dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
}

void CQVRulerCorner::OnContextMenu(wxContextMenuEvent& event) {
  // A request from the keyboard carries no point: the menu opens at the
  // pointer.
  const wxPoint at = event.GetPosition() == wxDefaultPosition ? wxGetMousePosition() : event.GetPosition();
  TrackMenuResource(IDR_RULERS, GetWorkspaceMainWindow(), at.x, at.y);
}

void CQVRulerCorner::OnSetFocus(wxFocusEvent& event) {
  event.Skip();
  // Focus is given back from the event queue, once the current change has finished, instead of
  // being moved again inside its own notification.
  CallAfter([this] { focusReturn_->GiveBack(); });
}
