#pragma once

// Stand-in for the validator tool's frame, until the validator is built: an
// empty page of the web tool's tabbed view whose command ID_VALIDATOR_START
// (a wxEVT_MENU event of that id) records "ID_VALIDATOR_START"; nothing is
// validated and no result is shown.
//
// Threads: the user-interface thread.

#include <wx/panel.h>

#include "app/utl/call_record.h"

// Starts validating the current page.
constexpr int ID_VALIDATOR_START = 32919;

class CQVWebToolValidatorFrame : public wxPanel {
 public:
  explicit CQVWebToolValidatorFrame(wxWindow* parent);

  utl::CallRecord calls;
};
