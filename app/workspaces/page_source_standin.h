#pragma once

// Stand-in for the page source, until it is built: ViewPageSource counts
// "view_source_code_n" and records the address; nothing is read or fetched,
// no hidden window is made and no editor opens. The busy flag stays 0.
//
//   ViewPageSource("http://a.test/");
//   PageSourceCalls().Lines();     // {"http://a.test/"}
//
// Threads: the user-interface thread (the flag may be read from any).

#include <wx/string.h>

#include "app/utl/call_record.h"

void ViewPageSource(const wxString& url);

// 1 while a page-source fetch runs; the main frame disables View Source
// while it is set. Always 0 here.
int GetPageSourceBusyFlag();

// The addresses given to ViewPageSource (process-wide).
utl::CallRecord& PageSourceCalls();
