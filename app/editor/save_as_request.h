#pragma once

// What the editor's Save As dialog shows when it opens: its title, the
// folder it opens in and the file name it offers, decided without a window.
//
//   SaveAsRequest request = MakeSaveAsRequest(view->GetPath(), view->GetDocumentName(), wxGetHomeDir());
//   wxFileDialog dialog(owner, request.title, request.folder, request.name, ...);
//
// A tab saved before opens in its file's folder and offers its file's name;
// one never saved (a new document, a page's source) offers its document
// name and opens in the fallback folder, as does a tab whose folder is gone.

#include <wx/string.h>

#include <functional>

struct SaveAsRequest {
  wxString title;
  wxString folder;
  wxString name;
};

// "Save As".
extern const char kSaveAsTitle[];

// The folder a Save As opens in after path was saved (empty: nothing was
// saved yet): path's folder while it is there, else fallbackFolder.
// folderExists answers whether a folder is there (null: the file system).
wxString SaveAsFolder(const wxString& path, const wxString& fallbackFolder,
                      const std::function<bool(const wxString&)>& folderExists = nullptr);

// The request for a tab with path (empty: never saved) and documentName.
// folderExists answers whether a folder is there (null: the file system).
SaveAsRequest MakeSaveAsRequest(const wxString& path, const wxString& documentName,
                                const wxString& fallbackFolder,
                                const std::function<bool(const wxString&)>& folderExists = nullptr);
