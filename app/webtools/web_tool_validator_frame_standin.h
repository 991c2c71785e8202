#pragma once

// Stand-in for the validator tool's frame, until the validator is built: an
// empty frame in the web tool's Validator tab (CQVWebToolValidatorViewFrame
// hosts it) whose command ID_VALIDATOR_START (a wxEVT_MENU event of that id)
// records "ID_VALIDATOR_START"; nothing is validated and no result is
// shown.
//
// Threads: the user-interface thread.

#include "app/controls/child_frame_wnd.h"
#include "app/controls/view_frame_wnd.h"
#include "app/utl/call_record.h"

// Starts validating the current page.
constexpr int ID_VALIDATOR_START = 32919;

class CQVWebToolValidatorFrame : public CChildFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolValidatorFrame);

 public:
  CQVWebToolValidatorFrame();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  utl::CallRecord calls;
};

// The Validator tab's view: hosts the validator frame.
class CQVWebToolValidatorViewFrame : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolValidatorViewFrame);

 public:
  CQVWebToolValidatorViewFrame() { m_pFrameClass = wxCLASSINFO(CQVWebToolValidatorFrame); }
};
