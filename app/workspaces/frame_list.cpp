/*
 * Holds frame pointers in the order they were added and passes bar visibility on to them. Add
 * doesn't call the new frame, so one that joins after a broadcast has to ask for the current flags
 * itself. A frame must be removed before it is destroyed, as broadcasts call through the stored
 * pointers.
 */
#include "app/workspaces/frame_list.h"

#include <algorithm>

#include "app/workspaces/frame_interface.h"

namespace {
using Guard = std::lock_guard<std::recursive_mutex>;
}

void CQVFrameList::Add(IQVFrame* frame) {
  Guard guard(lock_);
  frames_.push_back(frame);
}

void CQVFrameList::Remove(IQVFrame* frame) {
  Guard guard(lock_);
  const auto found = std::find(frames_.begin(), frames_.end(), frame);
  if (found != frames_.end()) frames_.erase(found);
}

std::size_t CQVFrameList::GetCount() const {
  Guard guard(lock_);
  return frames_.size();
}

void CQVFrameList::ShowTitleBars(std::int32_t show) {
  Guard guard(lock_);
  // Set before the loop, so a frame that asks back during the broadcast gets the new value.
  titleBarsShown_ = show;
  for (std::size_t i = 0; i < frames_.size(); ++i) frames_[i]->ShowTitleBar(show);
}

void CQVFrameList::ShowToolBars(std::int32_t show) {
  Guard guard(lock_);
  toolBarsShown_ = show;
  // Goes by index because a frame may call Add from here, and a growing vector would invalidate
  // iterators.
  for (std::size_t i = 0; i < frames_.size(); ++i) frames_[i]->ShowToolBar(show);
}

std::int32_t CQVFrameList::AreTitleBarsShown() const {
  Guard guard(lock_);
  return titleBarsShown_;
}

std::int32_t CQVFrameList::AreToolBarsShown() const {
  Guard guard(lock_);
  return toolBarsShown_;
}
