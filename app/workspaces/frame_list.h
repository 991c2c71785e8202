#pragma once

// The frames of one workspace (design browser frames, the design image
// frame, compare frames) and whether their title and tool bars are shown.
// Frames join in their creation and leave in their destruction; the list
// never owns them and never touches them when it goes.
//
//   CQVFrameList& frames = GetViewLists(key)->frames;
//   frames.Add(this);                       // in the frame's creation
//   frames.ShowTitleBars(!frames.AreTitleBarsShown());
//   frames.Remove(this);                    // in its destruction
//
// Locking: every operation holds the list's recursive lock from entry to
// return, calls into frames included, so a broadcast is atomic against Add
// and Remove; a frame called from a broadcast may call back into the list on
// the same thread. Loops re-read the size on every step.
//
// Threads: the user-interface thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class IQVFrame;

class CQVFrameList {
 public:
  CQVFrameList() = default;
  CQVFrameList(const CQVFrameList&) = delete;
  CQVFrameList& operator=(const CQVFrameList&) = delete;

  // Appends the frame, also when it is present already.
  void Add(IQVFrame* frame);
  // Removes the first occurrence; nothing when absent.
  void Remove(IQVFrame* frame);
  std::size_t GetCount() const;

  // Stores the flag, then every frame's ShowTitleBar(show) (0 hides, 1 shows).
  void ShowTitleBars(std::int32_t show);
  // Stores the flag, then every frame's ShowToolBar(show).
  void ShowToolBars(std::int32_t show);
  // The last values given to ShowTitleBars and ShowToolBars (1 at first).
  std::int32_t AreTitleBarsShown() const;
  std::int32_t AreToolBarsShown() const;

  // For callers that read several values under one lock.
  std::recursive_mutex& GetLock() const { return lock_; }

 private:
  std::vector<IQVFrame*> frames_;
  std::int32_t titleBarsShown_ = 1;
  std::int32_t toolBarsShown_ = 1;
  mutable std::recursive_mutex lock_;
};
