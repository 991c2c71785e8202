#pragma once

// Stand-in for the background page validation, until the validator is
// built. StartPageValidation only records its call: it starts no worker,
// asks no validation service and sends no WM_QV_VALIDATIONSTATE, so a
// workspace's validation state stays as it was.
//
//   StartPageValidation(key, "http://a.test/");
//   PageValidationCalls().Lines();    // {"0 0 http://a.test/"}
//
// Threads: the user-interface thread.

#include <wx/string.h>

#include "app/utl/call_record.h"
#include "app/workspaces/workspace_key.h"

// Records "<tab> <mode> <url>".
void StartPageValidation(const CQVWorkspaceKey& key, const wxString& url);

// The calls so far (process-wide).
utl::CallRecord& PageValidationCalls();
