/*
 * Turns plain rectangles, points and sizes into docking decisions. The end point of a drag is
 * matched to a side; SideDepths picks a depth for that side from its four slots, and FitDepth can
 * then bound it. A direction that is no side becomes -1 or wxAUI_DOCK_NONE on the way, so it never
 * indexes the table. The minimum sizes are worked out separately.
 */
#include "app/controls/pane_docking.h"

#include <wx/aui/framemanager.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

int PaneDocking::SideAt(const wxRect& window, const wxPoint& point, int band) {
  if (window.IsEmpty()) return wxAUI_DOCK_NONE;
  const int left = window.GetLeft(), top = window.GetTop();
  // One past the last pixel, so the distances below subtract 1 to be 0 on the last row or column.
  const int right = window.GetLeft() + window.GetWidth(), bottom = window.GetTop() + window.GetHeight();
  // Along an edge: between the window's two other edges, bands included.
  const bool alongX = point.x > left - band && point.x < right + band;
  const bool alongY = point.y > top - band && point.y < bottom + band;
  struct Edge {
    int side;
    int distance;
    bool along;
  };
  // The distance is signed to the inside: within band either way counts.
  const Edge edges[] = {{wxAUI_DOCK_TOP, point.y - top, alongX},
                        {wxAUI_DOCK_BOTTOM, bottom - 1 - point.y, alongX},
                        {wxAUI_DOCK_LEFT, point.x - left, alongY},
                        {wxAUI_DOCK_RIGHT, right - 1 - point.x, alongY}};
  int side = wxAUI_DOCK_NONE;
  // Starting at band with a strict comparison rejects a point exactly band away. On a tie the
  // earlier table entry stays: 10 pixels from both top and left docks at the top.
  int nearest = band;
  for (const Edge& edge : edges) {
    if (!edge.along || std::abs(edge.distance) >= nearest) continue;
    nearest = std::abs(edge.distance);
    side = edge.side;
  }
  return side;
}

int PaneDocking::FitDepth(int wanted, int minimum, int room, int centreMinimum) {
  // With wanted 500, minimum 100 and centreMinimum 200, a room of 600 gives 400, while a room of
  // 250 leaves 50 and gives 100.
  return std::max(minimum, std::min(wanted, room - centreMinimum));
}

namespace {

// The index of a side in a table of four, -1 for a direction that is no
// side.
int SideSlot(int side) {
  switch (side) {
    case wxAUI_DOCK_TOP:
      return 0;
    case wxAUI_DOCK_RIGHT:
      return 1;
    case wxAUI_DOCK_BOTTOM:
      return 2;
    case wxAUI_DOCK_LEFT:
      return 3;
    default:
      return -1;
  }
}

bool AcrossWindow(int side) {
  return side == wxAUI_DOCK_TOP || side == wxAUI_DOCK_BOTTOM;
}

int OppositeSide(int side) {
  switch (side) {
    case wxAUI_DOCK_TOP:
      return wxAUI_DOCK_BOTTOM;
    case wxAUI_DOCK_BOTTOM:
      return wxAUI_DOCK_TOP;
    case wxAUI_DOCK_LEFT:
      return wxAUI_DOCK_RIGHT;
    case wxAUI_DOCK_RIGHT:
      return wxAUI_DOCK_LEFT;
    default:
      return wxAUI_DOCK_NONE;
  }
}

}  // namespace

int PaneDocking::SideDepths::At(int side) const {
  const int index = SideSlot(side);
  return index < 0 ? -1 : depths_[index];
}

void PaneDocking::SideDepths::Keep(int side, int depth) {
  const int index = SideSlot(side);
  if (index >= 0 && depth > 0) depths_[index] = depth;
}

int PaneDocking::SideDepths::DockingDepth(int side, int from, int current, const wxSize& window) const {
  if (At(side) > 0) return At(side);
  if (At(OppositeSide(side)) > 0) return At(OppositeSide(side));
  // AcrossWindow is false for a direction that is no side too, so without the SideSlot test a
  // floating pane would pass as coming from the left or right.
  if (SideSlot(from) >= 0 && AcrossWindow(from) == AcrossWindow(side) && current > 0) return current;
  return (AcrossWindow(side) ? window.y : window.x) / 3;
}

bool PaneDocking::SideDepths::operator==(const SideDepths& other) const {
  return std::equal(std::begin(depths_), std::end(depths_), std::begin(other.depths_));
}

wxSize PaneDocking::Minimum(const wxSize& pane, const std::vector<View>& views) {
  wxSize smallest(0, 0);
  for (const View& view : views) {
    if (view.size.x <= 0 || view.size.y <= 0) continue;
    // Height: the bars above keep theirs, the view takes what is left.
    if (view.minimum.y > 0) smallest.y = std::max(smallest.y, pane.y - view.size.y + view.minimum.y);
    // Width: the view keeps its share of the pane's width.
    if (view.minimum.x > 0) {
      // Widened before multiplying so the product cannot overflow int. The division rounds up: a
      // view 300 wide in a pane of 1000 with minimum 100 needs 334, since 333 would leave it 99.9.
      const long long share = static_cast<long long>(pane.x) * view.minimum.x;
      smallest.x = std::max(smallest.x, static_cast<int>((share + view.size.x - 1) / view.size.x));
    }
  }
  return smallest;
}

wxSize PaneDocking::WindowMinimum(const wxSize& client, const wxSize& managed, const wxSize& managedMinimum) {
  return wxSize(std::max(0, client.x - managed.x + managedMinimum.x),
                std::max(0, client.y - managed.y + managedMinimum.y));
}
