#pragma once

// Stand-in for the JavaScript console's frame, until the console is built:
// an empty frame in the web tool's Console tab (CQVWebToolConsoleViewFrame
// hosts it). FillBrowserCombo, AppendOutput and ClearOutput record their
// calls ("FillBrowserCombo", "AppendOutput <engine name>: <text>",
// "ClearOutput"); there is no "Send to" list, no input and no output shown.
//
// Threads: the user-interface thread.

#include "app/controls/child_frame_wnd.h"
#include "app/controls/view_frame_wnd.h"
#include "app/utl/call_record.h"

class CQVWebToolConsoleFrame : public CChildFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolConsoleFrame);

 public:
  CQVWebToolConsoleFrame();

  void FillBrowserCombo();
  // A console line of an engine's page, under the engine's name.
  void AppendOutput(const wxString& browserName, const wxString& text);
  // Empties the output.
  void ClearOutput();

  utl::CallRecord calls;
};

// The Console tab's view: hosts the console frame.
class CQVWebToolConsoleViewFrame : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolConsoleViewFrame);

 public:
  CQVWebToolConsoleViewFrame() { m_pFrameClass = wxCLASSINFO(CQVWebToolConsoleFrame); }
};
