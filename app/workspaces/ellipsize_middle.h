#pragma once

// Shortens a text for a caption by cutting out its middle.
//
//   EllipsizeMiddle(sixtyCharacters, 50);   // first 23 + "..." + last 23
//   EllipsizeMiddle("short", 50);           // "short"
//
// Pure; any thread.

#include <wx/string.h>

// The text itself when it has at most max characters; otherwise its first k
// and its last k characters joined by "...", k = max / 2 - 2 (integer
// division; 0 when that is negative).
wxString EllipsizeMiddle(const wxString& text, int max);
