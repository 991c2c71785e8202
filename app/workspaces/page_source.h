#pragma once

// View Source: the source of the page a workspace shows, fetched again on
// a worker of its own (or, for a file address, the file itself), shown in
// the program's editor window or in the external editor the settings
// choose (both reached through the workspace host).
//
//   ViewPageSource("http://h/docs/page.html");   // a tab "h_docs_page.html" soon
//   if (GetPageSourceBusyFlag() != 0) ...        // View Source stays disabled
//   StopPageSource();                            // at exit: fetches aborted and joined
//
// A fetched page goes with the charset it declares or the detector finds
// (empty when detection fails or the fetch failed: an empty tab). For the
// external editor the bytes are written unchanged to a file in the
// program's temporary folder named after the address (one plain name:
// PageSourceFileName), and the editor gets its absolute path as its one
// argument. A file that cannot be made there shows nothing and starts no
// editor; a write that fails shows its error box (the path and the reason)
// and the editor still starts.
//
// Threads: ViewPageSource, StopPageSource and the delivery run on the
// user-interface thread; each fetch runs on a worker and comes back as a
// posted message, so nothing of the windows is touched off that thread.
// The busy flag may be read from any thread.

#include <wx/string.h>

#include <functional>
#include <string>

#include "app/utl/url_content.h"

void ViewPageSource(const wxString& url);

// The number of fetches running now (0: none).
int GetPageSourceBusyFlag();

// The fetch workers the process holds: running, or finished and not yet
// joined. A worker is joined as its page is delivered, so this is 0
// whenever no fetch runs. User-interface thread only.
int GetPageSourceWorkerCount();

// Aborts the running fetches and waits for their workers; nothing of them
// is delivered. Later calls fetch again.
void StopPageSource();

// The file and tab name of an address: its flat name (scheme dropped,
// slashes made "_") shortened in the middle to 30 characters, with control
// characters replaced by "_"; empty, "." and ".." become "page".
wxString PageSourceFileName(const wxString& url);

// How a worker reads an address (tests replace it; null: utl::ReadUrlContent).
using PageSourceReader =
    std::function<bool(const wxString& url, std::string& bytes, const utl::UrlReadLimits& limits)>;
void SetPageSourceReader(PageSourceReader reader);
