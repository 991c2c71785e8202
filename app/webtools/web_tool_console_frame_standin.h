#pragma once

// Stand-in for the JavaScript console's frame, until the console is built:
// an empty page of the web tool's tabbed view. FillBrowserCombo and
// AppendOutput record their calls ("FillBrowserCombo", "AppendOutput
// <engine name>: <text>"); there is no "Send to" list, no input and no
// output shown.
//
// Threads: the user-interface thread.

#include <wx/panel.h>

#include "app/utl/call_record.h"

class CQVWebToolConsoleFrame : public wxPanel {
 public:
  explicit CQVWebToolConsoleFrame(wxWindow* parent);

  void FillBrowserCombo();
  // A console line of an engine's page, under the engine's name.
  void AppendOutput(const wxString& browserName, const wxString& text);
  // Empties the output.
  void ClearOutput();

  utl::CallRecord calls;
};
