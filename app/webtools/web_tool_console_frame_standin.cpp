/*
 * Replaces the console's operations with entries added to calls, so that a caller's use of the
 * console can be read back while no text is shown.
 */
#include "app/webtools/web_tool_console_frame_standin.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolConsoleFrame, CChildFrameWnd);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolConsoleViewFrame, CViewFrameWnd);

CQVWebToolConsoleFrame::CQVWebToolConsoleFrame() = default;

void CQVWebToolConsoleFrame::FillBrowserCombo() {
  calls.Add("FillBrowserCombo");
}

void CQVWebToolConsoleFrame::AppendOutput(const wxString& browserName, const wxString& text) {
  calls.Add("AppendOutput " + browserName + ": " + text);
}

void CQVWebToolConsoleFrame::ClearOutput() {
  calls.Add("ClearOutput");
}
