#pragma once

// What the workspace's frame list (CQVFrameList, frame_list.h) calls on a
// workspace frame. CQVFrame, the base of the design browser frames, the
// design image frame and the compare frames, implements it; the list holds
// frames only by this interface and never owns them.
//
//   class CQVFrame : public wxWindow, public IQVFrame {
//     void ShowTitleBar(int show) override;   // shows or hides the title bar pane, re-lays out
//     void ShowToolBar(int show) override;
//   };
//
// Threads: the user-interface thread; the list calls these with its lock held.

class IQVFrame {
 public:
  virtual ~IQVFrame() = default;

  // 0 hides, 1 shows the frame's title bar pane (when it has one) and lays
  // the frame out again.
  virtual void ShowTitleBar(int show) = 0;
  // The same for the frame's tool bar pane.
  virtual void ShowToolBar(int show) = 0;

 protected:
  IQVFrame() = default;
  IQVFrame(const IQVFrame&) = default;
  IQVFrame& operator=(const IQVFrame&) = default;
};
