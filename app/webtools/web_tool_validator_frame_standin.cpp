/*
 * Builds an empty frame whose one menu command only appends a line to a call record; the handler
 * is bound after the base window is made, so a failed Create binds none.
 */
#include "app/webtools/web_tool_validator_frame_standin.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorFrame, CChildFrameWnd);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorViewFrame, CViewFrameWnd);

CQVWebToolValidatorFrame::CQVWebToolValidatorFrame() = default;

bool CQVWebToolValidatorFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                      long style, const wxString& name) {
  if (!CChildFrameWnd::Create(parent, id, pos, size, style, name)) return false;
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { calls.Add("ID_VALIDATOR_START"); }, ID_VALIDATOR_START);
  return true;
}
