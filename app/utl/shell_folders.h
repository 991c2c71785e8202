#pragma once

// The shell's folders, its file-dialog filter and its Open dialog.
//
//   wxString config = GetAppDataFolder() + "config.ini";
//   wxString page = utl::ChooseFileToOpen(frame);   // empty: cancelled
//
// Any thread, but for ChooseFileToOpen (the user-interface thread).

#include <wx/string.h>

class wxWindow;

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

// "Open", the title of the program's open-file dialogs.
extern const char kOpenDialogTitle[];

// Asks for an existing file with the program's open dialog (titled
// kOpenDialogTitle, filtered by GetFileDialogFilter) over owner (null: no
// parent); its path, or empty when the user cancelled.
wxString ChooseFileToOpen(wxWindow* owner);

}  // namespace utl
