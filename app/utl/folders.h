#pragma once

// Folders and file names of the program. Every function runs on the thread
// that calls it; GetTempFolder is safe to call from several threads.
//
//   wxString settings = utl::GetUserDataFolder() + "config.ini";   // ~/.config/Quenvar/config.ini
//   wxString copy = utl::GetTempFolder() + "page.html";            // /tmp/Quenvar-a1B2c3/page.html
//   utl::DeleteFolder(utl::GetTempFolder());                       // at exit
//
// Folder results end in "/", so callers append bare file names.

#include <wx/string.h>

namespace utl {

// The folder of the program file, ending in "/"; empty when it is unknown.
wxString GetModuleFolder();

// This process's private temporary folder, ending in "/": made with mkdtemp
// (mode 0700, name "Quenvar-" and six random characters) under $TMPDIR, or
// under /tmp when $TMPDIR is unset or unusable. One folder per process: the
// first call makes it, later calls return it, and a call after it was
// deleted (or replaced by anything but this user's private folder) makes a
// new one. Empty when no folder can be made.
wxString GetTempFolder();

// The per-user folder: $XDG_CONFIG_HOME/Quenvar/ when $XDG_CONFIG_HOME is an
// absolute path, else ~/.config/Quenvar/ ($HOME, else the password entry). Missing levels are created with
// mode 0700; existing ones are left as they are; failures are ignored.
// Empty only when neither variable names a home.
wxString GetUserDataFolder();

// The last component of path: white space around it and trailing "/" are
// dropped first. False (name unchanged) when path holds no "/" then, also
// for a path of only slashes or white space.
bool GetFileNameFromPath(const wxString& path, wxString& name);

// Deletes the folder with everything in it. Symbolic links inside are
// removed as links, never followed; a folder given as a link is removed as
// that link. Failures are ignored and the rest is still deleted; an empty
// text does nothing.
void DeleteFolder(const wxString& folder);

}  // namespace utl
