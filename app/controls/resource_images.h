#pragma once

// Pictures named by resource id: PNG files "<id>.png" in the program's data
// folder (the folder "data" beside the program).
//
//   wxBitmap valid = LoadResourceBitmap(353, wxSize(15, 15));
//
// User-interface thread only.

#include <wx/bitmap.h>
#include <wx/string.h>

// The picture of the id scaled to size (unscaled for wxDefaultSize); not ok
// when the file is missing or unreadable.
wxBitmap LoadResourceBitmap(unsigned int id, const wxSize& size = wxDefaultSize);

// The folder the pictures are read from; tests point it at the build's data
// folder. Empty restores the folder beside the program.
void SetResourceFolder(const wxString& folder);
wxString GetResourceFolder();
