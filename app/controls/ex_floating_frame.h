#pragma once

// The frame of a floating pane of the program's docking managers: the
// toolkit's small frame with its own caption, moved by a drag of that
// caption. It docks its pane again itself, through its manager:
//
// - a double-click on the caption docks the pane where it was docked
//   (CExDockingManager::DockBack), once the button is up;
// - a drag of the caption that ends (the button up, wherever the release
//   went) with the pointer near a side of the main window docks it at that
//   side (CExDockingManager::DockAtPointer); anywhere else it stays where
//   it was left.
//
// The toolkit's own docking while the frame moves (which needed slow small
// steps to notice the move at all) is not used. Made by the manager
// (CExDockingManager::CreateFloatingFrame) when a pane floats, destroyed by
// it when the pane docks.
//
// User-interface thread only.

#include <wx/aui/floatpane.h>
#include <wx/timer.h>

#include "app/controls/drag_watch.h"

class CExDockingManager;

class CExFloatingFrame : public wxAuiFloatingFrame {
 public:
  CExFloatingFrame(wxWindow* parent, CExDockingManager* owner, const wxAuiPaneInfo& pane);
  ~CExFloatingFrame() override;

  // The caption was double-clicked: the pane docks back once the button is
  // up.
  void OnCaptionDoubleClick();
  // The frame moved with the button down: a drag of the caption lasts.
  void OnCaptionDragged();
  // The pointer's buttons asked while a drag or double-click lasts (the
  // frame's timer calls it; tests too): with the button up, the pane docks
  // as the double-click or the drag's end asks. True when the pane docked.
  bool Poll(bool buttonDown, const wxPoint& pointer);

  // The height of the caption drawn at the top of the frame, borders
  // included: a point of the frame above it is on the caption.
  int GetCaptionDepth() const;
  // The frame's outer top-left corner on the screen, as the display has it
  // (the toolkit's own idea of it lags behind for a frame shown hidden
  // first).
  wxPoint GetFramePosition() const;

 protected:
  void OnMoveStart() override {}
  void OnMoving(const wxRect&, wxDirection) override {}
  void OnMoveFinished() override {}

 private:
  // Hears the caption's double-click where the toolkit draws the caption
  // (outside the client area, where no wx event comes), and keeps the frame
  // above the main window.
  void WatchCaption();
  void UnwatchCaption();

  CExDockingManager* owner_;
  wxWindow* paneWindow_;
  DragWatch watch_;
  wxTimer timer_;
  bool dockBack_ = false;
  unsigned long captionHandler_ = 0;
};
