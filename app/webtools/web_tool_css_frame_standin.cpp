/*
 * Each request is answered only by adding its own text, the flag's value included, to the frame's
 * call record, so their order and arguments can be read back from calls.
 */
#include "app/webtools/web_tool_css_frame_standin.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolCssFrame, CChildFrameWnd);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolCssViewFrame, CViewFrameWnd);

CQVWebToolCssFrame::CQVWebToolCssFrame() = default;

void CQVWebToolCssFrame::FillStyleSheetList(bool keepSelection) {
  calls.Add(keepSelection ? "FillStyleSheetList keep" : "FillStyleSheetList");
}

void CQVWebToolCssFrame::Clear() {
  calls.Add("Clear");
}

void CQVWebToolCssFrame::ResetForText() {
  calls.Add("ResetForText");
}

void CQVWebToolCssFrame::CommitEditedSheets(int flag) {
  calls.Add(wxString::Format("CommitEditedSheets %d", flag));
}
