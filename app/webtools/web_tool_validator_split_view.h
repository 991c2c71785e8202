#pragma once

// The Validator tab's two sides: the messages with their summary on the
// left, the editor on the right, half and half at first; the split is kept
// in the profile ("Settings\WebTool", "WtValidatorClientWidth",
// "WtValidatorSplitPos").
//
// User-interface thread only.

#include "app/controls/view_split_2h.h"

class CQVWebToolValidatorSplitView : public CViewSplit2H {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolValidatorSplitView);

 public:
  CQVWebToolValidatorSplitView();
};
