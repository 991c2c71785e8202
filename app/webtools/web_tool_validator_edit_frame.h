#pragma once

// The right side of the Validator tab: holds the editor, made the first
// time the tab is shown (or a validation starts), not with the tab.
//
//   CQVWebToolValidatorEditView* editor = frame->EnsureEditView();
//
// User-interface thread only.

#include "app/controls/child_frame_wnd.h"
#include "app/controls/view_frame_wnd.h"

class CQVWebToolController;
class CQVWebToolValidatorEditView;

class CQVWebToolValidatorEditFrame : public CChildFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolValidatorEditFrame);

 public:
  CQVWebToolValidatorEditFrame();

  // The editor, made now when there is none yet (it then gets the
  // controller and goes into the controller's validator state); null when
  // it cannot be made.
  CQVWebToolValidatorEditView* EnsureEditView();
  CQVWebToolValidatorEditView* GetEditView() const;

  CQVWebToolController* controller = nullptr;
};

// The split's right pane: hosts the editor frame.
class CQVWebToolValidatorEditViewFrame : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolValidatorEditViewFrame);

 public:
  CQVWebToolValidatorEditViewFrame() { m_pFrameClass = wxCLASSINFO(CQVWebToolValidatorEditFrame); }
};
