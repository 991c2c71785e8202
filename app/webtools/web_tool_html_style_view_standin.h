#pragma once

// Stand-in for the inspector's Style tab, until the style view is built:
// an empty view that records the inspector's calls ("RefreshStyle",
// "ClearTree"). It shows no rules and edits nothing.
//
// User-interface thread only.

#include "app/controls/view.h"
#include "app/utl/call_record.h"

class CQVWebToolController;

class CQVWebToolHtmlStyleView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolHtmlStyleView);

 public:
  void AttachController(CQVWebToolController* controller) { controller_ = controller; }
  void RefreshStyle() { calls.Add("RefreshStyle"); }
  void ClearTree() { calls.Add("ClearTree"); }

  utl::CallRecord calls;

 private:
  CQVWebToolController* controller_ = nullptr;
};
