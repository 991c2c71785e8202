#include "app/webtools/web_tool_console_frame_standin.h"

CQVWebToolConsoleFrame::CQVWebToolConsoleFrame(wxWindow* parent) : wxPanel(parent, wxID_ANY) {}

void CQVWebToolConsoleFrame::FillBrowserCombo() {
  calls.Add("FillBrowserCombo");
}

void CQVWebToolConsoleFrame::AppendOutput(const wxString& browserName, const wxString& text) {
  calls.Add("AppendOutput " + browserName + ": " + text);
}

void CQVWebToolConsoleFrame::ClearOutput() {
  calls.Add("ClearOutput");
}
