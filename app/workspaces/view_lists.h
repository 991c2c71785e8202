#pragma once

// The three window lists of one workspace record: its frames, all its page
// views and its browser views. Destroyed with the record in reverse order of
// declaration: browser views first, then views, then frames; the windows are
// not touched.
//
//   CQVViewLists* lists = GetViewLists(key);
//   lists->browserViews.PostStop();
//   if (lists->GetViewCount() == 0) ...
//
// Each list has its own lock (see frame_list.h, view_list.h,
// browser_view_list.h); no list operation takes another list's lock.
//
// Threads: the user-interface thread.

#include <cstddef>

#include "app/workspaces/browser_view_list.h"
#include "app/workspaces/frame_list.h"
#include "app/workspaces/view_list.h"

struct CQVViewLists {
  CQVFrameList frames;
  CQVViewList views;
  CQVBrowserViewList browserViews;

  // The number of views in the view list, counted under its lock.
  std::size_t GetViewCount() const { return views.GetCount(); }
};
