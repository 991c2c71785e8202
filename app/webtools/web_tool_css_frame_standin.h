#pragma once

// Stand-in for the CSS tool of the web tool pane, until the CSS tab is
// built: an empty frame in the CSS tab (CQVWebToolCssViewFrame hosts it)
// that records what the controller and the tabbed view ask of it
// ("FillStyleSheetList", or "FillStyleSheetList keep" when the chosen sheet
// is kept, "Clear", "ResetForText", "CommitEditedSheets <flag>"); it lists
// no style sheet and edits nothing.
//
// Threads: the user-interface thread.

#include "app/controls/child_frame_wnd.h"
#include "app/controls/view_frame_wnd.h"
#include "app/utl/call_record.h"

class CQVWebToolCssFrame : public CChildFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolCssFrame);

 public:
  CQVWebToolCssFrame();

  // Refills the list of the background document's style sheets; with
  // keepSelection the chosen sheet stays chosen.
  void FillStyleSheetList(bool keepSelection);
  // Empties the tool / shows its state after a failed load.
  void Clear();
  void ResetForText();
  // Applies the sheets edited as text.
  void CommitEditedSheets(int flag);
  // The tool edits a sheet as text (never, as yet).
  bool IsTextMode() const { return false; }

  utl::CallRecord calls;
};

// The CSS tab's view: hosts the CSS frame.
class CQVWebToolCssViewFrame : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolCssViewFrame);

 public:
  CQVWebToolCssViewFrame() { m_pFrameClass = wxCLASSINFO(CQVWebToolCssFrame); }
};
