#pragma once

// Stand-in for the inspector's box-layout view, until the inspector is
// built: Refresh and ScrollToOrigin record their calls ("Refresh 1" /
// "Refresh 0", "ScrollToOrigin"); it collects nothing from the engines and
// draws nothing. Not a window yet.
//
// Threads: the user-interface thread.

#include "app/utl/call_record.h"

class CQVWebToolHtmlLayoutView {
 public:
  void Refresh(bool flag);
  // Both scroll positions back to 0 (the pane was docked again).
  void ScrollToOrigin();

  utl::CallRecord calls;
};
