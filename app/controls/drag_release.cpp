/*
 * Turns motions, timer polls, the window's release and a lost capture into samples for one
 * DragWatch; the first sample that ends the drag clears it, so end_ cannot run twice for one drag.
 */
#include "app/controls/drag_release.h"

#include <wx/event.h>
#include <wx/utils.h>

#include <utility>

DragRelease::DragRelease(std::function<void(const wxPoint&)> end) : end_(std::move(end)) {
  timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(wxGetMouseState().LeftIsDown()); });
}

void DragRelease::Start(const wxPoint& at) {
  last_ = at;
  watch_.Start();
  timer_.Start(DragWatch::kPollMs);
}

bool DragRelease::OnMotion(const wxMouseEvent& event) {
  if (!watch_.IsDragging()) return true;
  if (watch_.Observe({DragWatch::kMotion, event.LeftIsDown()})) {
    Ended();
    return false;
  }
  // Reached with the button still down, so last_ never takes the position of the motion that
  // revealed the release.
  last_ = event.GetPosition();
  return true;
}

void DragRelease::OnRelease() {
  watch_.Observe({DragWatch::kRelease, false});
  timer_.Stop();
}

void DragRelease::OnCaptureLost() {
  watch_.Observe({DragWatch::kCaptureLost, false});
  timer_.Stop();
}

void DragRelease::Poll(bool buttonDown) {
  if (watch_.Observe({DragWatch::kPoll, buttonDown})) Ended();
}

void DragRelease::Ended() {
  // Stopped before end_ runs, so a drag that end_ might start keeps its timer.
  timer_.Stop();
  if (end_) end_(last_);
}
