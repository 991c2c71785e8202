#pragma once

// The file name the CSS tab's Save As offers for a style sheet: the name
// the sheet has on its server, as a person would save it, never the whole
// address squeezed into one word.
//
//   StyleSheetFileName("http://127.0.0.1:8457/style.css");      // "style.css"
//   StyleSheetFileName("https://example.com/css/");             // "style.css"
//   StyleSheetFileName("http://x/a/my%20theme.css?v=3#top");    // "my theme.css"
//   StyleSheetFileName("http://x/theme");                       // "theme.css"
//   StyleBlockFileName("http://x/docs/about.html", 0);          // "about-style1.css"
//
// Pure; any thread.

#include <wx/string.h>

// The name offered when an address gives none.
inline constexpr const char* kDefaultStyleSheetFileName = "style.css";

// A linked or imported sheet, by its address: the last segment of the
// address's path (query and fragment left out, "\" read as "/", %XX
// decoded as UTF-8 where that gives UTF-8), without the characters a file
// name may not hold (< > : " / \ | ? * and control characters) and
// without blanks at either end; ".css" added to a name without an
// extension ("css" to one that ends in a dot), "style" put before one that
// begins with a dot. "style.css" for an address that ends in a folder,
// has no path (a host alone, "data:..."), or whose name is nothing but
// dots.
wxString StyleSheetFileName(const wxString& address);

// A <style> block of a page, by the page's address and the block's
// zero-based index: the page's name without its extension, "-style" and
// the block's one-based number, ".css" ("about-style1.css");
// "style<n>.css" when the page's address gives no name.
wxString StyleBlockFileName(const wxString& pageAddress, int index);
