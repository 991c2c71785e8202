#pragma once

// The docking manager of the program's panes: the toolkit's, with what its
// panes need of it beyond the toolkit's own handling.
//
//   CExDockingManager manager;
//   manager.SetManagedWindow(frame);
//   manager.SetCentreMinimum(wxSize(240, 180));
//   manager.AddPane(tool, wxAuiPaneInfo().Name("Tool").Bottom().BestSize(800, 200));
//   manager.UpdateFitted();
//   wxRect close = manager.GetPaneButtonRect(tool, wxAUI_BUTTON_CLOSE);
//
// - Dividers: the drag of a dock's divider follows the pointer while the
//   button is down and ends when it goes up, wherever the release went
//   (DragRelease): over an engine's embedded window the release may reach
//   the engine's process instead, and the drag ends all the same, where the
//   pointer last was with the button down. The mouse stays taken for the
//   whole drag (the toolkit's own live drag lets go of it and takes it again
//   at every motion, and a release in between went to whatever window lay
//   under the pointer). A capture lost ends the drag. Every layout makes
//   the manager's parts anew, also one between the press and the first
//   motion (a resize of the window, a pane shown): the divider dragged is
//   found again in the last layout before each step of the drag, by its
//   place in the parts and then by its dock and pane; a layout without it
//   ends the drag where it is.
// - Depths: a docked pane keeps the depth across its dock (its height at
//   the top or bottom, its width at a side) the user gave it, in its best
//   size, also while it is hidden, folded or floating (the toolkit forgets
//   a dock whose panes are all hidden, and made it again from the best
//   size). A dock never takes the centre below its minimum: the window's
//   resizes and a divider's drag fit it (PaneDocking::FitDepth), and the
//   depth the user wants comes back when the window grows again.
// - Floating: a floating pane's frame (CExFloatingFrame) docks it again
//   where it was docked by a double-click on its caption, or at a side of
//   the main window when the drag of its caption ends near that side
//   (PaneDocking::SideAt). Each side keeps its own depth: a pane docked at
//   another side takes the depth it last had there
//   (PaneDocking::SideDepths), and the side it left keeps the one it had.
//
// Threads: the user-interface thread.

#include <wx/aui/framemanager.h>

#include <map>

#include "app/controls/drag_release.h"
#include "app/controls/pane_docking.h"

class CExDockingManager : public wxAuiManager {
 public:
  CExDockingManager();

  // The rectangle of button (wxAUI_BUTTON_*) in the caption of the pane
  // whose window is paneWindow, in the managed window's client
  // coordinates, as the last layout placed it; empty when the pane is not
  // docked and shown or has no such button (a floating pane's caption is
  // its own window's).
  wxRect GetPaneButtonRect(const wxWindow* paneWindow, int button) const;

  // The floating panes' frames are CExFloatingFrame.
  wxAuiFloatingFrame* CreateFloatingFrame(wxWindow* parent, const wxAuiPaneInfo& pane) override;

  // A floating pane docks again where it was docked (its direction, layer,
  // row and position), or at a side (wxAUI_DOCK_*): a side of another
  // direction puts it outermost there, a third of the window deep. The
  // manager is laid out again. False (nothing done) for a window that is
  // no floating pane of this manager.
  bool DockBack(wxWindow* paneWindow);
  bool DockAt(wxWindow* paneWindow, int direction);
  // The drag of a floating pane's caption ended with the pointer at a point
  // of the screen: the pane docks at the side of the main window (the
  // managed window's top-level window) there, if any. True when it docked.
  bool DockAtPointer(wxWindow* paneWindow, const wxPoint& screenPoint);

  // The smallest size the centre keeps (default (0, 0)).
  void SetCentreMinimum(const wxSize& minimum) { centreMinimum_ = minimum; }
  const wxSize& GetCentreMinimum() const { return centreMinimum_; }
  // The depth the dock of the pane of paneWindow takes when it is shown
  // docked (its best size across the dock, with caption and borders);
  // -1 for a window that is no pane of this manager.
  int GetPaneDepth(wxWindow* paneWindow);
  // Makes the pane of paneWindow take depth across its dock when it is
  // next laid out docked (sets its best size). Nothing for an unknown
  // window or a depth of 0 or less.
  void SetPaneDepth(wxWindow* paneWindow, int depth);
  // The depths the pane of paneWindow keeps at each side: the one it takes
  // at its own side (GetPaneDepth) and those it last had at the others.
  // None for a window that is no pane of this manager.
  PaneDocking::SideDepths GetPaneSideDepths(wxWindow* paneWindow);
  // Makes the pane of paneWindow keep those depths (a state read from the
  // profile): at its own side, when given, as SetPaneDepth.
  void SetPaneSideDepths(wxWindow* paneWindow, const PaneDocking::SideDepths& depths);
  // The depth the dock holding the pane takes now; -1 while the pane is
  // not docked and shown.
  int GetDockDepth(wxWindow* paneWindow) const;
  // Takes the depth every shown docked pane has now as the depth it keeps
  // (a layout loaded from a saved perspective, a divider's drag).
  void AdoptDockDepths();
  // Fits every dock of resizable panes into the managed window: each
  // takes the depth its panes keep, cut so that the centre keeps its
  // minimum, never below its own minimum. True when a dock changed (the
  // caller lays out again).
  bool FitDocks();
  // Update, then again when fitting the docks changed one.
  void UpdateFitted();
  // The managed window's smallest size: the centre's minimum and every
  // shown pane docked at a side at its minimum with its caption, borders
  // and divider. A hidden pane asks for no room: a window the user made
  // small while the pane was closed stays as small, and grows only when
  // the pane is shown in it.
  wxSize GetLayoutMinimum() const;

 private:
  // What the caption and borders add to a pane's depth in a dock of that
  // direction.
  int Decoration(const wxAuiPaneInfo& pane, int direction) const;
  // The depth of the divider beside a dock of resizable panes.
  int SashSize() const;
  // What the docks on the axis of dock other than dock take, dividers
  // included.
  int OtherDocksDepth(const wxAuiDockInfo& dock) const;
  int Room(const wxAuiDockInfo& dock) const;
  // The depth a dock's panes keep.
  int WantedDepth(const wxAuiDockInfo& dock) const;

  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnSize(wxSizeEvent& event);
  // A divider's live drag at the pointer of event, the mouse kept taken.
  void ResizeTo(wxMouseEvent& event);
  // Ends the action the release of which went elsewhere, at a point.
  void FinishDrag(const wxPoint& at);
  // After a divider's drag: the docks fitted (the centre keeps its
  // minimum), and the depths they have are the ones kept.
  void KeepDraggedDepths();
  // Points the toolkit's drag (m_actionPart, m_currentDragItem) at the
  // divider pressed, in the parts of the last layout. False when no drag
  // of a divider lasts, or when the layout has no such divider any more:
  // the drag has then ended and the mouse is let go of.
  bool FindDraggedDivider();

  // The divider a press took for a drag: its index in the parts then, and
  // what it divides (its part's type, its dock, the pane it follows).
  struct DraggedDivider {
    int index = -1;
    int type = -1;
    int direction = 0, layer = 0, row = 0;
    const wxWindow* pane = nullptr;
  };
  // Whether a part of the last layout is that divider.
  static bool IsDivider(const wxAuiDockUIPart& part, const DraggedDivider& divider);

  DragRelease release_;
  DraggedDivider divider_;
  // The depths each pane (by name) had at the sides it left.
  std::map<wxString, PaneDocking::SideDepths> sideDepths_;
  wxSize centreMinimum_{0, 0};
};
