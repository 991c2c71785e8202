#include "app/webtools/web_tool_console_frame_standin.h"

CQVWebToolConsoleFrame::CQVWebToolConsoleFrame(wxWindow* parent) : wxPanel(parent, wxID_ANY) {}

void CQVWebToolConsoleFrame::FillBrowserCombo() {
  calls.Add("FillBrowserCombo");
}
