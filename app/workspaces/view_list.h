#pragma once

// All page views of one workspace (its browser views and the design image
// view): rulers, reload, zoom, guide insertion, document sizes and the
// scrolling that keeps the views in step. Views join when they are attached
// and leave when their window is destroyed; the list never owns them and
// never touches them when it goes.
//
//   CQVViewList& views = GetViewLists(key)->views;
//   views.SyncScrollY(120);                 // every view to y 120, remembered
//   views.ScrollByWheel(source, 120, settings->synchronizedScrolling);
//   views.EqualizeDocumentSizes();          // all get the largest document size
//
// The list remembers the last scroll position given to SyncScrollX and
// SyncScrollY (0 = none) with the first view's client size at that time, so
// that RescaleScroll can keep the place on the page when the panes change
// size.
//
// Locking: every operation holds the list's recursive lock from entry to
// return, calls into views included, so a broadcast is atomic against Add
// and Remove; a view called from a broadcast may call back into the list on
// the same thread (ScrollToY does, through SyncScrollY). Loops re-read the
// size on every step. Messages are sent or posted to each view's message
// target (app/utl/private_message.h); a sent one is handled with the lock
// held.
//
// Threads: the user-interface thread.

#include <wx/gdicmn.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class IQVView;

class CQVViewList {
 public:
  // The ruler row and column size while the rulers are shown.
  static constexpr int kRulerSize = 19;
  // Pixels one wheel message scrolls, whatever its delta.
  static constexpr int kWheelStep = 30;

  CQVViewList() = default;
  CQVViewList(const CQVViewList&) = delete;
  CQVViewList& operator=(const CQVViewList&) = delete;

  // Appends the view unless it is present.
  void Add(IQVView* view);
  // Removes the first occurrence; nothing when absent.
  void Remove(IQVView* view);
  std::size_t GetCount() const;
  bool Contains(const IQVView* view) const;
  // Whether one of the views is the design image view.
  bool HasImageView() const;

  // Stores the flag and sets every view's ruler row and column to
  // kRulerSize (minimum 0) when show is non-zero, to 0 otherwise.
  void ShowRulers(std::int32_t show);
  // The last value given to ShowRulers (1 at first).
  std::int32_t AreRulersShown() const;

  // Posts WM_QV_RELOAD (lParam = useCache: kReloadUsingCache or
  // kReloadBypassingCache, workspace_messages.h) to every view.
  void PostReload(std::int32_t useCache);
  // Sends WM_QV_APPLYZOOM to every view.
  void SendApplyZoom();
  // Every view's vertical / horizontal ruler inserts a guide at position.
  void InsertGuideFromVerticalRulers(int position);
  void InsertGuideFromHorizontalRulers(int position);
  // Every view's RedrawParentAreas(areas).
  void RedrawParentAreas(const wxRect areas[3]);

  // Every view to x (SetScrollX). Remembers x; with x non-zero also the
  // first view's client width. Nothing at all on an empty list.
  void SyncScrollX(int x);
  // The same vertically.
  void SyncScrollY(int y);
  // One wheel message, kWheelStep pixels: the first view that is source or
  // has the focus scrolls up (delta > 0, not above 0) or down (not past its
  // limit) with ScrollToY; with synchronized every view does, each from the
  // position it had before the message. Nothing when no view qualifies.
  void ScrollByWheel(IQVView* source, short delta, std::int32_t synchronized);
  // One scroll-bar step (scroll_steps.h: a line, a page, the top or the end)
  // on one axis, as a key takes it: the source (or, when it is not in the
  // list, the first view with the focus) moves by it with its own page
  // size, kept within 0 .. its limit, through ScrollToX or ScrollToY (so a
  // synchronized workspace moves along). Nothing when no view qualifies or
  // the step would not move it.
  void ScrollByStep(IQVView* source, bool horizontal, int code);
  // The remembered position kept for the first view's client size now
  // (KeptScrollPosition, scroll_steps.h: the same place on the page, the
  // document's end still shown when it was) and every view scrolled there
  // (SyncScrollX, SyncScrollY).
  void RescaleScroll();
  // Forgets a remembered position and scrolls every view to 0 on that axis;
  // an axis with nothing remembered is left alone.
  void ResetScroll();
  // Every view but except (null: none) to (x, y); with relative, moves each
  // by (x, y) from its own position, kept within 0 .. its limits. The
  // remembered position does not change.
  void ScrollOthers(int x, int y, std::int32_t relative, IQVView* except);
  // Every view gets the largest document size among the views (each first
  // refreshes its own). An image view without an image is left out of the
  // maximum when other views exist, but gets the size too.
  void EqualizeDocumentSizes();

  // The remembered scroll position and the client size it was taken at.
  void GetRememberedScroll(int& x, int& y, int& clientWidth, int& clientHeight) const;

  // For callers that read several values under one lock.
  std::recursive_mutex& GetLock() const { return lock_; }

 private:
  std::vector<IQVView*> views_;
  std::int32_t scrollX_ = 0;
  std::int32_t scrollY_ = 0;
  std::int32_t clientWidth_ = 0;
  std::int32_t clientHeight_ = 0;
  std::int32_t rulersShown_ = 1;
  mutable std::recursive_mutex lock_;
};
