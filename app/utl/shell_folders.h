#pragma once

// The shell's folders and its file-dialog filter.
//
//   wxString config = GetAppDataFolder() + "config.ini";
//   wxFileDialog dialog(frame, wxEmptyString, wxEmptyString, wxEmptyString,
//                       utl::FileDialogWildcard(GetFileDialogFilter()), wxFD_OPEN);
//
// Any thread.

#include <wx/string.h>

// The per-user folder (utl::GetUserDataFolder), ending in "/"; the levels
// are created when missing.
wxString GetAppDataFolder();

// This process's private temporary folder (utl::GetTempFolder), ending in
// "/". The main frame deletes it at exit.
wxString GetAppTempFolder();

// "All files (*.*)|*.*|HTML files (*.html)|*.html|Text files (*.txt)|*.txt|
// XML files (*.xml)|*.xml||" from strings 600, 604, 603 and 606; a string
// missing from the string table gives an empty label.
wxString GetFileDialogFilter();

namespace utl {

// A filter of description and pattern pairs separated by "|" as a
// wxFileDialog wildcard: trailing empty entries are dropped, and the pattern
// "*.*" becomes "*" (on this platform "*.*" would hide files without a dot).
// Descriptions are kept as they are.
wxString FileDialogWildcard(const wxString& filter);

}  // namespace utl
