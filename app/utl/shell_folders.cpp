/*
 * Passes on the program's folders and turns a filter made of string-table labels into the wildcard
 * of the open dialog. ChooseFileToOpen chains the rest: GetFileDialogFilter builds the text,
 * FileDialogWildcard rewrites it for wxFileDialog, and the chosen path or an empty string comes
 * back.
 */
#include "app/utl/shell_folders.h"

#include <wx/filedlg.h>
#include <wx/tokenzr.h>

#include <vector>

#include "app/utl/folders.h"
#include "app/utl/string_table.h"

wxString GetAppDataFolder() {
  return utl::GetUserDataFolder();
}

wxString GetAppTempFolder() {
  return utl::GetTempFolder();
}

wxString GetFileDialogFilter() {
  return utl::LoadString(600) + " (*.*)|*.*|" + utl::LoadString(604) + " (*.html)|*.html|" +
         utl::LoadString(603) + " (*.txt)|*.txt|" + utl::LoadString(606) + " (*.xml)|*.xml||";
}

namespace utl {

wxString FileDialogWildcard(const wxString& filter) {
  std::vector<wxString> entries;
  // Empty tokens are kept, so an empty label still takes its place and the odd indexes below stay
  // patterns.
  wxStringTokenizer parts(filter, "|", wxTOKEN_RET_EMPTY_ALL);
  while (parts.HasMoreTokens()) entries.push_back(parts.GetNextToken());
  while (!entries.empty() && entries.back().empty()) entries.pop_back();
  wxString wildcard;
  for (size_t i = 0; i < entries.size(); ++i) {
    wxString entry = entries[i];
    // Odd entries are patterns, possibly several joined by ";".
    if (i % 2 == 1) {
      wxStringTokenizer patterns(entry, ";", wxTOKEN_RET_EMPTY_ALL);
      wxString joined;
      for (bool first = true; patterns.HasMoreTokens(); first = false) {
        wxString pattern = patterns.GetNextToken();
        // "All files (*.*)|*.*||" becomes "All files (*.*)|*": the label at index 0 keeps its
        // "*.*", the pattern at index 1 does not.
        if (pattern == "*.*") pattern = "*";
        if (!first) joined += ';';
        joined += pattern;
      }
      entry = joined;
    }
    if (i > 0) wildcard += '|';
    wildcard += entry;
  }
  return wildcard;
}

const char kOpenDialogTitle[] = "Open";

wxString ChooseFileToOpen(wxWindow* owner) {
  wxFileDialog dialog(owner, kOpenDialogTitle, wxEmptyString, wxEmptyString,
                      FileDialogWildcard(GetFileDialogFilter()), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
  if (dialog.ShowModal() != wxID_OK) return wxString();
  return dialog.GetPath();
}

}  // namespace utl
