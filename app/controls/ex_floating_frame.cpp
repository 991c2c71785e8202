/*
 * A double-click or drag of the caption starts a watch, and a timer then polls the mouse until the
 * watch reports its end. Poll then asks the manager to dock the pane, with dockBack_ choosing its
 * old place over the side under the pointer.
 */
#include "app/controls/ex_floating_frame.h"

#include <wx/utils.h>

#include "app/controls/ex_docking_manager.h"

CExFloatingFrame::CExFloatingFrame(wxWindow* parent, CExDockingManager* owner, const wxAuiPaneInfo& pane)
    : wxAuiFloatingFrame(parent, owner, pane), owner_(owner), paneWindow_(pane.window) {
  Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
    event.Skip();
    // Moves made while the left button is up start no watch.
    if (wxGetMouseState().LeftIsDown()) OnCaptionDragged();
  });
  timer_.Bind(wxEVT_TIMER,
              [this](wxTimerEvent&) { Poll(wxGetMouseState().LeftIsDown(), wxGetMousePosition()); });
  WatchCaption();
}

CExFloatingFrame::~CExFloatingFrame() {
  timer_.Stop();
  UnwatchCaption();
}

void CExFloatingFrame::OnCaptionDoubleClick() {
  dockBack_ = true;
  watch_.Start();
  timer_.Start(DragWatch::kPollMs);
}

void CExFloatingFrame::OnCaptionDragged() {
  if (watch_.IsDragging()) return;
  watch_.Start();
  timer_.Start(DragWatch::kPollMs);
}

bool CExFloatingFrame::Poll(bool buttonDown, const wxPoint& pointer) {
  if (!watch_.Observe({DragWatch::kPoll, buttonDown})) return false;
  timer_.Stop();
  const bool back = dockBack_;
  // Cleared before docking, so that a later plain drag is not taken for a double-click.
  dockBack_ = false;
  // Docking destroys this frame (later, as a top-level window goes): only
  // the manager is used from here on.
  return back ? owner_->DockBack(paneWindow_) : owner_->DockAtPointer(paneWindow_, pointer);
}
