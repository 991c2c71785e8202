/*
 * Keeps two independent lists of guides, each with its marked indices and one selected index.
 * SelectOrInsert starts a drag, DragSelectedTo moves the selected guide and EndDrag lets go of it.
 * Lookups by position share HitTest, and single removals go through RemoveAt, which keeps the
 * stored indices in step with the vector. Edits made directly on a list do not touch painting, so
 * UpdatePainting has to follow them.
 */
#include "app/workspaces/guides_container.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "app/workspaces/context.h"
#include "engine/statistics/statistics_value.h"

bool CQVGuidesContainer::Impl::HitTest(int p, unsigned& index) const {
  for (std::size_t i = 0; i < guides_.size(); ++i) {
    const long long g = guides_[i].position;
    // Computed in 64 bits so that p near the ends of the int range cannot overflow; p = 100
    // matches guides from 96 to 104 inclusive.
    if (static_cast<long long>(p) - kGuideNearDistance <= g &&
        g <= static_cast<long long>(p) + kGuideNearDistance) {
      index = static_cast<unsigned>(i);
      return true;
    }
  }
  return false;
}

bool CQVGuidesContainer::Impl::RemoveNear(int p, int& removedPosition) {
  unsigned index = 0;
  if (!HitTest(p, index)) return false;
  removedPosition = guides_[index].position;
  RemoveAt(index);
  return true;
}

bool CQVGuidesContainer::Impl::MarkNear(int p) {
  unsigned index = 0;
  if (!HitTest(p, index)) return false;
  guides_[index].color = kGuideColorMarked;
  marked_.push_back(index);
  return true;
}

void CQVGuidesContainer::Impl::UnmarkAll() {
  for (Guide& guide : guides_) guide.color = kGuideColorRest;
  marked_.clear();
}

void CQVGuidesContainer::Impl::EndDrag() {
  // Must come before the reset below, since selected_ names the guide to remove; position 0 stays,
  // -1 goes.
  if (selected_ >= 0 && guides_[static_cast<unsigned>(selected_)].position < 0)
    RemoveAt(static_cast<unsigned>(selected_));
  selected_ = -1;
  // SelectOrAppend ends the old drag before it colours a guide, so at most one is blue; a selected
  // guide marked meanwhile stays green.
  for (Guide& guide : guides_) {
    if (guide.color == kGuideColorSelected) {
      guide.color = kGuideColorRest;
      break;
    }
  }
}

bool CQVGuidesContainer::Impl::DragSelectedTo(int p) {
  if (selected_ < 0) return false;
  Guide& guide = guides_[static_cast<unsigned>(selected_)];
  if (guide.position == p) return false;
  guide.position = p;
  return true;
}

bool CQVGuidesContainer::Impl::GetMeasuredDistance(int& distance) const {
  if (marked_.size() != 2) return false;
  const long long a = guides_[marked_[0]].position;
  const long long b = guides_[marked_[1]].position;
  // Guides at 10 and 15 give 4 (pixels 11 to 14); one guide marked twice gives -1, reported as 0.
  const long long between = std::llabs(a - b) - 1;
  distance = between < 1 ? 0 : static_cast<int>(between);
  return true;
}

bool CQVGuidesContainer::Impl::SelectOrAppend(int p) {
  // Comes before the hit test because it may remove a guide and shift the indices.
  EndDrag();
  unsigned index = 0;
  if (HitTest(p, index)) {
    guides_[index].color = kGuideColorSelected;
    selected_ = static_cast<int>(index);
    return false;
  }
  guides_.push_back({p, kGuideColorSelected});
  selected_ = static_cast<int>(guides_.size() - 1);
  return true;
}

void CQVGuidesContainer::Impl::RemoveAt(unsigned index) {
  guides_.erase(guides_.begin() + index);
  // Marks of the removed guide go; marks above it follow their guide down.
  marked_.erase(std::remove(marked_.begin(), marked_.end(), index), marked_.end());
  // With guide 1 removed, marks {0, 3} become {0, 2}.
  for (unsigned& mark : marked_) {
    if (mark > index) --mark;
  }
  const int removed = static_cast<int>(index);
  if (selected_ == removed) {
    selected_ = -1;
  } else if (selected_ > removed) {
    --selected_;
  }
}

void CQVGuidesContainer::Impl::Clear() {
  guides_.clear();
  marked_.clear();
  selected_ = -1;
}

CQVGuidesContainer::CQVGuidesContainer() : x_(std::make_shared<Impl>()), y_(std::make_shared<Impl>()) {}

void CQVGuidesContainer::SelectOrInsert(Impl& list, int p) {
  if (list.SelectOrAppend(p)) {
    // The count is the statistics' business: a statistics system that is
    // not running (before engine start-up, after its shut-down) costs the
    // count, never the guide.
    try {
      qvengine::get_statistics_value(u"insert_guide_n")++;
    } catch (const std::exception&) {
    }
  }
  UpdatePainting();
}

// Painting keeps its state until UpdatePainting is called.
void CQVGuidesContainer::Clear() {
  x_->Clear();
  y_->Clear();
}

void CQVGuidesContainer::UpdatePainting() const {
  CQVBrowserViewList& browsers = CQVContext::Instance().GetCurrentViewLists()->browserViews;
  if (IsEmpty()) {
    browsers.PauseGuidePainting();
  } else {
    browsers.ResumeGuidePainting();
  }
}
