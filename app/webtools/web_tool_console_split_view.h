#pragma once

// The console's two panes side by side: the output on the left (a third
// of the width at first), the input on the right; the split is kept in the
// profile ("Settings\WebTool", "WtConsoleClientWidth", "WtConsoleSplitPos").
//
// User-interface thread only.

#include "app/controls/view_split_2h.h"

class CQVWebToolConsoleSplitView : public CViewSplit2H {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolConsoleSplitView);

 public:
  CQVWebToolConsoleSplitView();
};
