#pragma once

// Stand-in for the JavaScript console's frame, until the console is built:
// an empty page of the web tool's tabbed view. FillBrowserCombo records its
// call ("FillBrowserCombo"); there is no "Send to" list, no input and no
// output.
//
// Threads: the user-interface thread.

#include <wx/panel.h>

#include "app/utl/call_record.h"

class CQVWebToolConsoleFrame : public wxPanel {
 public:
  explicit CQVWebToolConsoleFrame(wxWindow* parent);

  void FillBrowserCombo();

  utl::CallRecord calls;
};
