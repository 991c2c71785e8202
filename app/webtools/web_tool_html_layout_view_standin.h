#pragma once

// Stand-in for the inspector's box-layout view, until the inspector is
// built: Refresh records its call ("Refresh 1" / "Refresh 0") and collects
// nothing from the engines and draws nothing. Not a window yet.
//
// Threads: the user-interface thread.

#include "app/utl/call_record.h"

class CQVWebToolHtmlLayoutView {
 public:
  void Refresh(bool flag);

  utl::CallRecord calls;
};
