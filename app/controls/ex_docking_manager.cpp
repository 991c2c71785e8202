#include "app/controls/ex_docking_manager.h"

#include <wx/aui/dockart.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>

#include "app/controls/ex_floating_frame.h"
#include "app/controls/pane_docking.h"

namespace {

bool AtSide(int direction) {
  return direction == wxAUI_DOCK_TOP || direction == wxAUI_DOCK_BOTTOM || direction == wxAUI_DOCK_LEFT ||
         direction == wxAUI_DOCK_RIGHT;
}

bool Across(int direction) {
  return direction == wxAUI_DOCK_TOP || direction == wxAUI_DOCK_BOTTOM;
}

// A pane's size across a dock of that direction.
int DepthOf(const wxSize& size, int direction) {
  return Across(direction) ? size.y : size.x;
}

}  // namespace

CExDockingManager::CExDockingManager() : release_([this](const wxPoint& at) { FinishDrag(at); }) {
  // No share of the window caps a new dock: FitDocks keeps the centre's
  // minimum instead.
  SetDockSizeConstraint(1.0, 1.0);
  // Bound on the manager itself, these run before its own handlers.
  Bind(wxEVT_LEFT_DOWN, &CExDockingManager::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CExDockingManager::OnLeftUp, this);
  Bind(wxEVT_MOTION, &CExDockingManager::OnMotion, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &CExDockingManager::OnCaptureLost, this);
  Bind(wxEVT_SIZE, &CExDockingManager::OnSize, this);
}

wxRect CExDockingManager::GetPaneButtonRect(const wxWindow* paneWindow, int button) const {
  for (size_t i = 0; i < m_uiParts.GetCount(); ++i) {
    const wxAuiDockUIPart& part = m_uiParts.Item(i);
    if (part.type != wxAuiDockUIPart::typePaneButton || part.pane == nullptr) continue;
    if (part.pane->window == paneWindow && part.button == button) return part.rect;
  }
  return wxRect();
}

wxAuiFloatingFrame* CExDockingManager::CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) {
  return new CExFloatingFrame(parent, this, pane);
}

bool CExDockingManager::DockBack(wxWindow* paneWindow) {
  wxAuiPaneInfo& pane = GetPane(paneWindow);
  if (!pane.IsOk() || !pane.IsFloating()) return false;
  if (!AtSide(pane.dock_direction)) pane.Bottom();
  pane.Dock();
  UpdateFitted();
  return true;
}

bool CExDockingManager::DockAt(wxWindow* paneWindow, int direction) {
  wxAuiPaneInfo& pane = GetPane(paneWindow);
  if (!pane.IsOk() || !pane.IsFloating() || !AtSide(direction)) return false;
  if (direction != pane.dock_direction) {
    // The side left keeps the depth the pane had there; the new one gives
    // back the depth the pane had when it last lay there.
    PaneDocking::SideDepths& kept = sideDepths_[pane.name];
    const int current = GetPaneDepth(paneWindow);
    kept.Keep(pane.dock_direction, current);
    const wxSize window = m_frame != nullptr ? m_frame->GetClientSize() : wxSize(0, 0);
    const int depth = kept.DockingDepth(direction, pane.dock_direction, current, window);
    pane.Direction(direction).Layer(0).Row(0).Position(0);
    SetPaneDepth(paneWindow, depth);
  }
  pane.Dock();
  UpdateFitted();
  return true;
}

bool CExDockingManager::DockAtPointer(wxWindow* paneWindow, const wxPoint& screenPoint) {
  const wxWindow* top = m_frame != nullptr ? wxGetTopLevelParent(m_frame) : nullptr;
  if (top == nullptr) return false;
  const wxRect window(top->ClientToScreen(wxPoint(0, 0)), top->GetClientSize());
  const int side = PaneDocking::SideAt(window, screenPoint);
  return side != wxAUI_DOCK_NONE && DockAt(paneWindow, side);
}

int CExDockingManager::Decoration(const wxAuiPaneInfo& pane, int direction) const {
  int size = 0;
  if (pane.HasBorder()) size += 2 * m_art->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
  if (pane.HasCaption() && Across(direction)) size += m_art->GetMetric(wxAUI_DOCKART_CAPTION_SIZE);
  return size;
}

int CExDockingManager::SashSize() const {
  return m_art->GetMetric(wxAUI_DOCKART_SASH_SIZE);
}

int CExDockingManager::GetPaneDepth(wxWindow* paneWindow) {
  const wxAuiPaneInfo& pane = GetPane(paneWindow);
  if (!pane.IsOk()) return -1;
  return DepthOf(pane.best_size, pane.dock_direction) + Decoration(pane, pane.dock_direction);
}

void CExDockingManager::SetPaneDepth(wxWindow* paneWindow, int depth) {
  wxAuiPaneInfo& pane = GetPane(paneWindow);
  if (!pane.IsOk() || depth <= 0) return;
  const int inside = std::max(1, depth - Decoration(pane, pane.dock_direction));
  if (Across(pane.dock_direction))
    pane.best_size.y = inside;
  else
    pane.best_size.x = inside;
}

PaneDocking::SideDepths CExDockingManager::GetPaneSideDepths(wxWindow* paneWindow) {
  const wxAuiPaneInfo& pane = GetPane(paneWindow);
  if (!pane.IsOk()) return PaneDocking::SideDepths();
  const auto found = sideDepths_.find(pane.name);
  PaneDocking::SideDepths depths = found != sideDepths_.end() ? found->second : PaneDocking::SideDepths();
  depths.Keep(pane.dock_direction, GetPaneDepth(paneWindow));
  return depths;
}

void CExDockingManager::SetPaneSideDepths(wxWindow* paneWindow, const PaneDocking::SideDepths& depths) {
  const wxAuiPaneInfo& pane = GetPane(paneWindow);
  if (!pane.IsOk()) return;
  sideDepths_[pane.name] = depths;
  SetPaneDepth(paneWindow, depths.At(pane.dock_direction));
}

int CExDockingManager::GetDockDepth(wxWindow* paneWindow) const {
  for (size_t i = 0; i < m_docks.GetCount(); ++i) {
    const wxAuiDockInfo& dock = m_docks.Item(i);
    for (size_t j = 0; j < dock.panes.GetCount(); ++j)
      if (dock.panes.Item(j)->window == paneWindow) return dock.size;
  }
  return -1;
}

void CExDockingManager::AdoptDockDepths() {
  for (size_t i = 0; i < m_docks.GetCount(); ++i) {
    const wxAuiDockInfo& dock = m_docks.Item(i);
    if (!AtSide(dock.dock_direction) || dock.fixed || dock.toolbar || dock.size <= 0) continue;
    for (size_t j = 0; j < dock.panes.GetCount(); ++j) {
      wxAuiPaneInfo& pane = *dock.panes.Item(j);
      if (pane.IsShown() && pane.IsDocked() && pane.IsResizable()) SetPaneDepth(pane.window, dock.size);
    }
  }
}

int CExDockingManager::OtherDocksDepth(const wxAuiDockInfo& dock) const {
  int depth = 0;
  for (size_t i = 0; i < m_docks.GetCount(); ++i) {
    const wxAuiDockInfo& other = m_docks.Item(i);
    if (&other == &dock || !AtSide(other.dock_direction) ||
        Across(other.dock_direction) != dock.IsHorizontal())
      continue;
    depth += other.size + (other.resizable && !other.fixed ? SashSize() : 0);
  }
  return depth;
}

int CExDockingManager::Room(const wxAuiDockInfo& dock) const {
  if (m_frame == nullptr) return 0;
  const wxSize client = m_frame->GetClientSize();
  return (dock.IsHorizontal() ? client.y : client.x) - OtherDocksDepth(dock) - SashSize();
}

int CExDockingManager::WantedDepth(const wxAuiDockInfo& dock) const {
  int wanted = 0;
  for (size_t j = 0; j < dock.panes.GetCount(); ++j) {
    const wxAuiPaneInfo& pane = *dock.panes.Item(j);
    const int inside = DepthOf(pane.best_size, dock.dock_direction);
    if (inside > 0) wanted = std::max(wanted, inside + Decoration(pane, dock.dock_direction));
  }
  return wanted;
}

bool CExDockingManager::FitDocks() {
  if (m_frame == nullptr) return false;
  bool changed = false;
  const int centre[2] = {centreMinimum_.x, centreMinimum_.y};
  for (size_t i = 0; i < m_docks.GetCount(); ++i) {
    wxAuiDockInfo& dock = m_docks.Item(i);
    if (!AtSide(dock.dock_direction) || dock.fixed || dock.toolbar || dock.panes.IsEmpty()) continue;
    const int wanted = WantedDepth(dock);
    if (wanted <= 0) continue;
    const int depth =
        PaneDocking::FitDepth(wanted, dock.min_size, Room(dock), centre[dock.IsHorizontal() ? 1 : 0]);
    if (depth != dock.size) {
      dock.size = depth;
      changed = true;
    }
  }
  return changed;
}

void CExDockingManager::UpdateFitted() {
  Update();
  if (FitDocks()) Update();
}

wxSize CExDockingManager::GetLayoutMinimum() const {
  wxSize minimum = centreMinimum_;
  for (size_t i = 0; i < m_panes.GetCount(); ++i) {
    const wxAuiPaneInfo& pane = m_panes.Item(i);
    if (!pane.IsDocked() || !AtSide(pane.dock_direction) || pane.IsToolbar()) continue;
    if (!pane.IsShown()) continue;
    const wxSize size = pane.IsFixed() ? pane.best_size : pane.min_size;
    const int inside = std::max(0, DepthOf(size, pane.dock_direction));
    const int depth = inside + Decoration(pane, pane.dock_direction) + (pane.IsFixed() ? 0 : SashSize());
    if (Across(pane.dock_direction))
      minimum.y += depth;
    else
      minimum.x += depth;
  }
  return minimum;
}

void CExDockingManager::OnLeftDown(wxMouseEvent& event) {
  // A capture still held from a drag whose end never came is let go of
  // before the press takes the mouse again.
  if (m_frame != nullptr && m_frame->HasCapture()) {
    m_frame->ReleaseMouse();
    m_action = actionNone;
  }
  // The toolkit's handling, right after this one and in the same layout,
  // takes the part here for its drag: what it divides is noted now, for
  // finding it again after the layouts to come.
  divider_ = DraggedDivider();
  const wxAuiDockUIPart* part = HitTest(event.GetX(), event.GetY());
  if (part != nullptr &&
      (part->type == wxAuiDockUIPart::typeDockSizer || part->type == wxAuiDockUIPart::typePaneSizer)) {
    divider_.index = m_uiParts.Index(*part);
    divider_.type = part->type;
    if (part->dock != nullptr) {
      divider_.direction = part->dock->dock_direction;
      divider_.layer = part->dock->dock_layer;
      divider_.row = part->dock->dock_row;
    }
    divider_.pane = part->pane != nullptr ? part->pane->window : nullptr;
  }
  event.Skip();
  // The toolkit's handling, after this one, begins the drag (or not).
  CallAfter([this] {
    if (m_action != actionNone && !release_.IsDragging() && wxGetMouseState().LeftIsDown())
      release_.Start(m_actionStart);
  });
}

void CExDockingManager::OnLeftUp(wxMouseEvent& event) {
  release_.OnRelease();
  if (m_action != actionResize) {
    event.Skip();
    return;
  }
  if (!FindDraggedDivider()) return;
  // The toolkit's end of the drag, then the depth it left is kept.
  wxAuiManager::OnLeftUp(event);
  KeepDraggedDepths();
}

bool CExDockingManager::IsDivider(const wxAuiDockUIPart& part, const DraggedDivider& divider) {
  return part.type == divider.type && part.dock != nullptr &&
         part.dock->dock_direction == divider.direction && part.dock->dock_layer == divider.layer &&
         part.dock->dock_row == divider.row &&
         (part.pane != nullptr ? part.pane->window : nullptr) == divider.pane;
}

bool CExDockingManager::FindDraggedDivider() {
  if (m_action != actionResize) return false;
  const int count = static_cast<int>(m_uiParts.GetCount());
  int found = -1;
  if (divider_.index >= 0 && divider_.index < count && IsDivider(m_uiParts.Item(divider_.index), divider_))
    found = divider_.index;
  for (int i = 0; i < count && found < 0; ++i) {
    if (IsDivider(m_uiParts.Item(i), divider_)) found = i;
  }
  if (found < 0) {
    // The divider went with a layout: nothing is left to drag.
    m_actionPart = nullptr;
    m_currentDragItem = -1;
    m_action = actionNone;
    if (m_frame != nullptr && m_frame->HasCapture()) m_frame->ReleaseMouse();
    release_.OnRelease();
    return false;
  }
  divider_.index = found;
  m_currentDragItem = found;
  m_actionPart = &m_uiParts.Item(found);
  return true;
}

void CExDockingManager::KeepDraggedDepths() {
  AdoptDockDepths();
  if (FitDocks()) {
    Update();
    Repaint();
  }
  AdoptDockDepths();
}

void CExDockingManager::OnMotion(wxMouseEvent& event) {
  if (m_action == actionNone) {
    event.Skip();
    return;
  }
  if (!release_.IsDragging()) release_.Start(event.LeftIsDown() ? event.GetPosition() : m_actionStart);
  // A motion with the button up: the release went elsewhere, and the drag
  // has ended (FinishDrag) before anything follows the pointer.
  if (!release_.OnMotion(event)) return;
  if (m_action == actionResize && HasLiveResize()) {
    ResizeTo(event);
    return;
  }
  // The toolkit's own drag (a hint, no live resize) follows its part too.
  if (m_action == actionResize && !FindDraggedDivider()) return;
  event.Skip();
}

void CExDockingManager::ResizeTo(wxMouseEvent& event) {
  const wxPoint position = event.GetPosition();
  if (m_lastMouseMove == position) return;
  m_lastMouseMove = position;
  // The parts are made anew by every layout, the toolkit's drag's part
  // with them.
  if (!FindDraggedDivider()) return;
  DoEndResizeAction(event);
  // The depth dragged is the one wanted now; it never takes the centre.
  KeepDraggedDepths();
}

void CExDockingManager::FinishDrag(const wxPoint& at) {
  if (m_action == actionNone) return;
  if (m_action == actionResize && m_frame != nullptr && m_frame->HasCapture()) {
    if (!FindDraggedDivider()) return;
    // As the release would have: the divider stays where the pointer last
    // was with the button down, and the mouse is let go of.
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetPosition(at);
    release.SetEventObject(m_frame);
    wxAuiManager::OnLeftUp(release);
    KeepDraggedDepths();
    return;
  }
  // A press on a caption or a button whose release went elsewhere does
  // nothing; the mouse is let go of.
  if (m_frame != nullptr && m_frame->HasCapture()) m_frame->ReleaseMouse();
  m_action = actionNone;
  m_currentDragItem = -1;
  HideHint();
}

void CExDockingManager::OnCaptureLost(wxMouseCaptureLostEvent& event) {
  release_.OnCaptureLost();
  event.Skip();
}

void CExDockingManager::OnSize(wxSizeEvent& event) {
  // The toolkit lays the frame out after this; a dock that no longer fits
  // (or may grow back) needs the whole layout.
  if (m_frame != nullptr && FitDocks()) Update();
  event.Skip();
}
