#include "app/controls/pane_docking.h"

#include <wx/aui/framemanager.h>

#include <algorithm>
#include <cstdlib>

int PaneDocking::SideAt(const wxRect& window, const wxPoint& point, int band) {
  if (window.IsEmpty()) return wxAUI_DOCK_NONE;
  const int left = window.GetLeft(), top = window.GetTop();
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
  int nearest = band;
  for (const Edge& edge : edges) {
    if (!edge.along || std::abs(edge.distance) >= nearest) continue;
    nearest = std::abs(edge.distance);
    side = edge.side;
  }
  return side;
}

int PaneDocking::FitDepth(int wanted, int minimum, int room, int centreMinimum) {
  return std::max(minimum, std::min(wanted, room - centreMinimum));
}

wxSize PaneDocking::Minimum(const wxSize& pane, const std::vector<View>& views) {
  wxSize smallest(0, 0);
  for (const View& view : views) {
    if (view.size.x <= 0 || view.size.y <= 0) continue;
    // Height: the bars above keep theirs, the view takes what is left.
    if (view.minimum.y > 0) smallest.y = std::max(smallest.y, pane.y - view.size.y + view.minimum.y);
    // Width: the view keeps its share of the pane's width.
    if (view.minimum.x > 0) {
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
