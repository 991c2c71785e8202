#pragma once

// The console's wording of an engine's failure: the message of the error a
// script threw or did not parse with, marked as an error.
//
//   ConsoleErrorText("TypeError: undefined is not a function");  // as it is
//   ConsoleErrorText("plain");                                   // "Error: plain"
//
// A message that already begins with an error's name (a word ending in
// "Error", or "Exception", then a colon: "Error: boom", "SyntaxError: ...")
// is shown as it is; any other (a thrown string or number) gets "Error: "
// before it, and an empty one reads "Error", so that every failure reads as
// one.

#include <wx/string.h>

wxString ConsoleErrorText(const wxString& message);
