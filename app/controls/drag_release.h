#pragma once

// Ends a window's drag of a divider when the button goes up, wherever the
// release went (DragWatch decides): the window hands it the drag's press,
// motions, its own release and a lost capture; while the drag lasts it asks
// the pointer's buttons every DragWatch::kPollMs milliseconds. When the
// drag ends by anything but the window's own release, the owner's end is
// called once, with the last point (the window's client coordinates) the
// pointer reached with the button down: the owner finishes the drag there
// as a release would, and lets go of the mouse.
//
//   DragRelease release([this](const wxPoint& at) { FinishAt(at); });
//   // in the window's handlers:
//   release.Start(event.GetPosition());          // the press that began a drag
//   if (!release.OnMotion(event)) return;        // the drag is over
//   release.OnRelease();  release.OnCaptureLost();
//
// Lives as long as its window (a member of it). User-interface thread only.

#include <wx/gdicmn.h>
#include <wx/timer.h>

#include <functional>

#include "app/controls/drag_watch.h"

class wxMouseEvent;

class DragRelease {
 public:
  explicit DragRelease(std::function<void(const wxPoint&)> end);
  DragRelease(const DragRelease&) = delete;
  DragRelease& operator=(const DragRelease&) = delete;

  // A drag began at a point of the window.
  void Start(const wxPoint& at);
  // A motion the window received: true while the drag goes on (or none
  // lasts), false when it ended the drag (the end was called).
  bool OnMotion(const wxMouseEvent& event);
  // The window's own release, and its lost capture: the drag is over, the
  // window's own handling finishes it.
  void OnRelease();
  void OnCaptureLost();
  // The poll's sample, as the timer takes it (tests call it directly).
  void Poll(bool buttonDown);

  bool IsDragging() const { return watch_.IsDragging(); }
  const wxPoint& GetLastPoint() const { return last_; }

 private:
  void Ended();

  std::function<void(const wxPoint&)> end_;
  DragWatch watch_;
  wxTimer timer_;
  wxPoint last_;
};
