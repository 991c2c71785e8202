#pragma once

// What the program's docking panes decide about their places and sizes,
// without a window:
//
// - where a floating pane docks when the drag of its caption ends: at the
//   side of the main window whose edge the pointer is near (within kBand
//   pixels inside the window, or as far outside it along that edge), the
//   nearest edge where two bands meet; elsewhere it keeps floating;
// - how deep a docked pane lies across its dock (its height at the top or
//   bottom, its width at a side): the depth the user gave it, but never
//   less than the pane's minimum, and never so deep that the centre of the
//   window keeps less than its minimum (the pane's minimum wins over the
//   centre's);
// - the depth a pane takes when it docks at another side (SideDepths): the
//   one it had when it last lay at that side; at a side it never lay at,
//   the one it had at the opposite side, else the depth it has now when it
//   comes from that axis, else a third of the window across that side;
// - the smallest size of a pane whose tools stack bars above one view that
//   takes the rest of the height (every extra pixel of height reaches the
//   view) and share the width among side-by-side views in proportions (a
//   view keeps its share of every width): from the pane's size now and each
//   view's size and smallest size now;
// - the smallest client area of a window whose managed part must keep its
//   minimum: the window's other parts keep their sizes.
//
//   int side = PaneDocking::SideAt(mainWindowOnScreen, wxGetMousePosition());
//   if (side != wxAUI_DOCK_NONE) pane.Dock().Direction(side);
//   int depth = PaneDocking::FitDepth(wanted, paneMinimum, roomAcross, centreMinimum);
//
// Any thread; no window is needed.

#include <wx/gdicmn.h>

#include <vector>

class PaneDocking {
 public:
  // How near an edge the pointer docks a floating pane.
  static constexpr int kBand = 40;

  // The side (wxAUI_DOCK_TOP, _RIGHT, _BOTTOM, _LEFT) of window (a
  // rectangle on the screen) that a drag ending at point docks at, or
  // wxAUI_DOCK_NONE.
  static int SideAt(const wxRect& window, const wxPoint& point, int band = kBand);

  // The depth a docked pane takes: wanted, cut to what room (the managed
  // window's extent across the dock, less what the other docks on that
  // axis take) leaves the centre, never below minimum.
  static int FitDepth(int wanted, int minimum, int room, int centreMinimum);

  // The depths one pane keeps at the sides of the window (wxAUI_DOCK_TOP,
  // _RIGHT, _BOTTOM, _LEFT), each the depth it had when it last lay docked
  // there; none (-1) at a side it never lay at.
  //
  //   depths.Keep(pane.dock_direction, depthNow);       // leaving a side
  //   const int depth = depths.DockingDepth(side, pane.dock_direction, depthNow, window);
  class SideDepths {
   public:
    // The depth kept for side; -1 for none or for a direction that is no
    // side.
    int At(int side) const;
    // Keeps depth for side; nothing for a direction that is no side or a
    // depth of 0 or less.
    void Keep(int side, int depth);
    // The depth a pane that lies at from with depth current takes when it
    // docks at side, in a managed window of that client size: the depth
    // kept for side; without one, the one kept for the opposite side, else
    // current when side lies on from's axis, else a third of the window
    // across side.
    int DockingDepth(int side, int from, int current, const wxSize& window) const;

    bool operator==(const SideDepths& other) const;

   private:
    int depths_[4] = {-1, -1, -1, -1};
  };

  // One view inside a pane: its size now and the smallest the toolkit
  // draws it at.
  struct View {
    wxSize size;
    wxSize minimum;
  };
  // The pane's smallest size (its own size now is pane): no view below its
  // minimum. Views with no size yet (never laid out) or no minimum say
  // nothing; without any, (0, 0).
  static wxSize Minimum(const wxSize& pane, const std::vector<View>& views);

  // The smallest client area of a window of client size now whose part
  // managed (its size now) needs at least managedMinimum.
  static wxSize WindowMinimum(const wxSize& client, const wxSize& managed, const wxSize& managedMinimum);
};
