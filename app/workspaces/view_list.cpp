/*
 * Passes rulers, reloads, zoom, guides, sizes and scroll positions on to a workspace's views, and
 * works out the positions where the views have to agree. SyncScrollX and SyncScrollY store a
 * position and the first view's client size; RescaleScroll turns these into a new position and
 * stores it through the same two methods. Wheel and key steps go instead to a view's own ScrollToX
 * or ScrollToY, which may come back into the list. The lock must therefore be recursive: a plain
 * mutex would deadlock on such nested calls.
 */
#include "app/workspaces/view_list.h"

#include <algorithm>

#include "app/controls/scroll_steps.h"
#include "app/utl/private_message.h"
#include "app/workspaces/view_interface.h"
#include "app/workspaces/workspace_messages.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// value within 0 .. limit (0 when the limit is below 0).
int WithinLimit(int value, int limit) {
  // The order matters for a negative limit: value 50 with limit -10 gives -10 from min, then 0
  // from max.
  return std::max(0, std::min(value, limit));
}

}  // namespace

void CQVViewList::Add(IQVView* view) {
  Guard guard(lock_);
  // A view listed twice would get each broadcast twice, and a relative ScrollOthers would move it
  // by double the distance.
  if (std::find(views_.begin(), views_.end(), view) == views_.end()) views_.push_back(view);
}

void CQVViewList::Remove(IQVView* view) {
  Guard guard(lock_);
  const auto found = std::find(views_.begin(), views_.end(), view);
  if (found != views_.end()) views_.erase(found);
}

std::size_t CQVViewList::GetCount() const {
  Guard guard(lock_);
  return views_.size();
}

bool CQVViewList::Contains(const IQVView* view) const {
  Guard guard(lock_);
  return std::find(views_.begin(), views_.end(), view) != views_.end();
}

void CQVViewList::ShowRulers(std::int32_t show) {
  Guard guard(lock_);
  // Stored even when the list is empty. Add does not apply the flag to a view that joins later.
  rulersShown_ = show;
  // Indexed because a view called here may change the list, which could invalidate an iterator.
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->SetRulersSize(show != 0 ? kRulerSize : 0, 0);
}

std::int32_t CQVViewList::AreRulersShown() const {
  Guard guard(lock_);
  return rulersShown_;
}

void CQVViewList::PostReload(std::int32_t useCache) {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i)
    utl::PostPrivateMessage(views_[i]->GetMessageTarget(), WM_QV_RELOAD, 0, useCache);
  // The engines get the reload at the main loop's next pass, not after its drawing.
  utl::HandlePostedSoon();
}

void CQVViewList::SendApplyZoom() {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i)
    utl::SendPrivateMessage(views_[i]->GetMessageTarget(), WM_QV_APPLYZOOM);
}

void CQVViewList::InsertGuideFromVerticalRulers(int position) {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->InsertGuideFromVerticalRuler(position);
}

void CQVViewList::InsertGuideFromHorizontalRulers(int position) {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->InsertGuideFromHorizontalRuler(position);
}

void CQVViewList::RedrawParentAreas(const wxRect areas[3]) {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->RedrawParentAreas(areas);
}

void CQVViewList::SyncScrollX(int x) {
  Guard guard(lock_);
  if (views_.empty()) return;
  // Stored as given, with no clamping here, and before the loop, so a view that calls back already
  // reads the new position.
  scrollX_ = x;
  // At x 0 the earlier width stays: after x 120 at width 800, a sync to 0 still leaves 800.
  if (x != 0) clientWidth_ = views_[0]->GetViewClientSize().x;
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->SetScrollX(x);
}

void CQVViewList::SyncScrollY(int y) {
  Guard guard(lock_);
  if (views_.empty()) return;
  scrollY_ = y;
  if (y != 0) clientHeight_ = views_[0]->GetViewClientSize().y;
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->SetScrollY(y);
}

bool CQVViewList::HasImageView() const {
  Guard guard(lock_);
  for (const IQVView* view : views_) {
    if (view->IsImageView()) return true;
  }
  return false;
}

void CQVViewList::ScrollByWheel(IQVView* source, short delta, std::int32_t synchronized) {
  Guard guard(lock_);
  IQVView* found = nullptr;
  for (std::size_t i = 0; i < views_.size() && found == nullptr; ++i) {
    // List order decides: a focused view ahead of source is taken instead of it. ScrollByStep, by
    // contrast, prefers source.
    if (views_[i] == source || views_[i]->HasFocus()) found = views_[i];
  }
  if (found == nullptr) return;

  // Every target is taken from the positions before this message moved any
  // view: in a synchronized workspace each ScrollToY moves all views, and
  // reading the next view's position after that would scroll the workspace
  // once per view instead of once.
  struct Move {
    IQVView* view;
    int y;
  };
  std::vector<Move> moves;
  // Plans one view's move, or none when it is already at the end. Going up from 20 gives 0; going
  // down from 100 with limit 110 gives 110. A delta of 0 counts as down.
  const auto plan = [&](IQVView* view) {
    const int position = view->GetScrollPosY();
    if (delta > 0) {
      if (position == 0) return;
      moves.push_back({view, position > kWheelStep ? position - kWheelStep : 0});
    } else {
      const int limit = view->GetScrollLimitY();
      if (position == limit) return;
      moves.push_back({view, std::min(position + kWheelStep, limit)});
    }
  };
  if (synchronized != 0) {
    for (std::size_t i = 0; i < views_.size(); ++i) plan(views_[i]);
  } else {
    plan(found);
  }
  // With two synchronized views at 100 and a wheel step up, both moves say 70, so the second
  // repeats the first instead of going on to 40.
  for (const Move& move : moves) {
    // A view that left the list meanwhile (on this thread) is not called.
    if (std::find(views_.begin(), views_.end(), move.view) != views_.end()) move.view->ScrollToY(move.y);
  }
}

void CQVViewList::ScrollByStep(IQVView* source, bool horizontal, int code) {
  Guard guard(lock_);
  // Until it is found in the list, source is only compared by address, so null or a view that has
  // left falls back to the focus.
  IQVView* found = std::find(views_.begin(), views_.end(), source) != views_.end() ? source : nullptr;
  for (std::size_t i = 0; i < views_.size() && found == nullptr; ++i) {
    if (views_[i]->HasFocus()) found = views_[i];
  }
  if (found == nullptr) return;
  // A page is the view's own: the views of a workspace need not be of one
  // size, and a synchronized workspace follows the view the step came to.
  const int position = horizontal ? found->GetScrollPosX() : found->GetScrollPosY();
  const int limit = horizontal ? found->GetScrollLimitX() : found->GetScrollLimitY();
  const wxSize client = found->GetViewClientSize();
  const int to = KeyScrollPosition(code, position, horizontal ? client.x : client.y, limit);
  if (to == position) return;
  if (horizontal) {
    found->ScrollToX(to);
  } else {
    found->ScrollToY(to);
  }
}

void CQVViewList::RescaleScroll() {
  Guard guard(lock_);
  if (views_.empty()) return;
  const wxSize client = views_[0]->GetViewClientSize();
  const wxSize document = views_[0]->GetDocumentSize();
  // Both axes are computed before either sync moves a view. A non-zero result is stored with the
  // new client size, so the next rescale starts from this one.
  const int x = KeptScrollPosition(scrollX_, clientWidth_, client.x, document.x);
  const int y = KeptScrollPosition(scrollY_, clientHeight_, client.y, document.y);
  SyncScrollX(x);
  SyncScrollY(y);
}

void CQVViewList::ResetScroll() {
  Guard guard(lock_);
  // A remembered 0 does not prove that the views are at 0, since ScrollOthers moves them without
  // storing anything. The stored client sizes are kept here.
  if (scrollX_ != 0) {
    scrollX_ = 0;
    for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->SetScrollX(0);
  }
  if (scrollY_ != 0) {
    scrollY_ = 0;
    for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->SetScrollY(0);
  }
}

void CQVViewList::ScrollOthers(int x, int y, std::int32_t relative, IQVView* except) {
  Guard guard(lock_);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    IQVView* view = views_[i];
    if (view == except) continue;
    if (relative != 0) {
      // Moving by 50 from 90 with limit 100 stops at 100; moving by -50 from 20 stops at 0. Both
      // targets are read before either axis is set.
      const int newX = WithinLimit(view->GetScrollPosX() + x, view->GetScrollLimitX());
      const int newY = WithinLimit(view->GetScrollPosY() + y, view->GetScrollLimitY());
      view->SetScrollX(newX);
      view->SetScrollY(newY);
    } else {
      // An absolute position is passed on unclamped.
      view->SetScrollX(x);
      view->SetScrollY(y);
    }
  }
}

void CQVViewList::EqualizeDocumentSizes() {
  Guard guard(lock_);
  wxSize largest(0, 0);
  for (std::size_t i = 0; i < views_.size(); ++i) {
    IQVView* view = views_[i];
    // A lone image view without an image still counts; skipping it would leave the maximum at 0 by
    // 0.
    if (view->IsImageView() && !view->HasImage() && views_.size() > 1) continue;
    // The previous call gave every view the common maximum, so without a refresh that old size
    // could be read back and never shrink.
    view->RefreshDocumentSize();
    const wxSize size = view->GetDocumentSize();
    // Each axis has its own maximum: 800 by 2000 and 1000 by 1500 give 1000 by 2000, a size
    // neither view has.
    largest.x = std::max(largest.x, size.x);
    largest.y = std::max(largest.y, size.y);
  }
  for (std::size_t i = 0; i < views_.size(); ++i) views_[i]->SetDocumentSize(largest);
}

void CQVViewList::GetRememberedScroll(int& x, int& y, int& clientWidth, int& clientHeight) const {
  Guard guard(lock_);
  // All four are copied under one lock, so no sync falls between them. With a position of 0, the
  // client size on that axis may date from an earlier position.
  x = scrollX_;
  y = scrollY_;
  clientWidth = clientWidth_;
  clientHeight = clientHeight_;
}
