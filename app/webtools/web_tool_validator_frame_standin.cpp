#include "app/webtools/web_tool_validator_frame_standin.h"

CQVWebToolValidatorFrame::CQVWebToolValidatorFrame(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { calls.Add("ID_VALIDATOR_START"); }, ID_VALIDATOR_START);
}
