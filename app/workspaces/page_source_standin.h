#pragma once

// Stand-in for the page source, until it is built: ViewPageSource counts
// "view_source_code_n" and records the address; nothing is read or fetched,
// no hidden window is made and no editor opens. The busy flag is 0
// unless a test sets it (SetPageSourceBusyFlag).
//
//   ViewPageSource("http://a.test/");
//   PageSourceCalls().Lines();     // {"http://a.test/"}
//
// Threads: the user-interface thread (the flag may be read from any).

#include <wx/string.h>

#include "app/utl/call_record.h"

void ViewPageSource(const wxString& url);

// 1 while a page-source fetch runs; the main frame disables View Source
// while it is set. Nothing fetches here: it stays 0 unless a test sets it.
int GetPageSourceBusyFlag();
// Sets the busy flag, for tests of what depends on it.
void SetPageSourceBusyFlag(int busy);

// The addresses given to ViewPageSource (process-wide).
utl::CallRecord& PageSourceCalls();
