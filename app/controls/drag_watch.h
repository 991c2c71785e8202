#pragma once

// When the drag of a divider or splitter ends. A drag begins with the press
// that took the mouse and ends with the button's release, wherever that
// release went: over an engine's embedded window (another process's) the
// release may reach that process and never the window that drags, so the
// button state every motion carries and a poll of the pointer's buttons
// count as the release as well, and a capture the window lost ends the drag
// too. A drag that ended stays ended until the next Start.
//
//   DragWatch watch;
//   watch.Start();                                        // the press
//   if (watch.Observe({DragWatch::kMotion, event.LeftIsDown()})) EndDrag();
//   if (watch.Observe({DragWatch::kPoll, wxGetMouseState().LeftIsDown()})) EndDrag();
//
// Any thread; no window is needed.

class DragWatch {
 public:
  // How often the pointer's buttons are asked while a drag lasts.
  static constexpr int kPollMs = 50;

  enum Kind {
    // A motion the dragging window received.
    kMotion,
    // The pointer's buttons, asked of the display.
    kPoll,
    // The release the dragging window received itself.
    kRelease,
    // The window lost its capture of the mouse.
    kCaptureLost,
  };
  struct Sample {
    Kind kind;
    // Whether the dragging button is down in the sample (not read for a
    // release or a lost capture).
    bool buttonDown;
  };

  // A drag begins.
  void Start() { dragging_ = true; }
  // True when the drag ends with this sample: a release or a lost capture,
  // or a motion or poll with the button up. False while it goes on, and
  // for every sample while no drag lasts.
  bool Observe(const Sample& sample);
  bool IsDragging() const { return dragging_; }

 private:
  bool dragging_ = false;
};
