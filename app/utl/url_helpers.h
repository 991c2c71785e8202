#pragma once

// Address helpers of the program. All functions are pure and run on any
// thread.
//
//   utl::LowerSchemeAndHost("HTTP://User@Example.COM:80/Docs/A.html")
//       // "http://User@example.com:80/Docs/A.html"
//
// Paths and queries keep their case: file systems and most web servers tell
// "A.html" from "a.html". Where the program compares or stores addresses
// without regard to case, it lower-cases with LowerSchemeAndHost, never the
// whole address.

#include <wx/string.h>

namespace utl {

// The address with its scheme and host in lower case; user name, password,
// port, path, query and fragment unchanged. Text without a scheme comes
// back unchanged; a scheme without "//" has only its scheme lower-cased.
wxString LowerSchemeAndHost(const wxString& url);

}  // namespace utl
