#include "app/editor/save_as_request.h"

#include <wx/filefn.h>
#include <wx/filename.h>

const char kSaveAsTitle[] = "Save As";

wxString SaveAsFolder(const wxString& path, const wxString& fallbackFolder,
                      const std::function<bool(const wxString&)>& folderExists) {
  const wxString folder = wxPathOnly(path);
  const bool there = !folder.empty() && (folderExists ? folderExists(folder) : wxDirExists(folder));
  return there ? folder : fallbackFolder;
}

SaveAsRequest MakeSaveAsRequest(const wxString& path, const wxString& documentName,
                                const wxString& fallbackFolder,
                                const std::function<bool(const wxString&)>& folderExists) {
  SaveAsRequest request;
  request.title = kSaveAsTitle;
  request.folder = SaveAsFolder(path, fallbackFolder, folderExists);
  request.name = path.empty() ? documentName : wxFileName(path).GetFullName();
  // A name is one file's name: a caption that holds a folder separator
  // would name a file in another folder.
  request.name.Replace("/", "_");
  return request;
}
