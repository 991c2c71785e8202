#pragma once

// The Validator tab's editor: the validated page's source (or the fragment
// the user edits), with line numbers and HTML colours; disabled until a
// validation fills it. Save As (ID_FILE_SAVE_AS) asks for a file and writes
// the text there in the editor's charset, the page's own after Start.
//
//   view->SetContent(pageBytes, L"windows-1251");
//   view->SelectLine(12);
//   view->SaveAs();               // the save dialog, then SaveFile
//
// User-interface thread only.

#include <functional>

#include "app/editor/editor_view.h"

class CQVWebToolController;

class CQVWebToolValidatorEditView : public CEditorView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolValidatorEditView);

 public:
  CQVWebToolValidatorEditView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Selects the whole line (1-based) and scrolls it into view; a line
  // beyond the text selects nothing.
  void SelectLine(int line);
  // The save dialog ("HTML files", "All files"; overwriting asks first),
  // then SaveFile to the chosen path. Cancel changes nothing. Whether a
  // file was written.
  bool SaveAs();

  // Chooses the path to save to; empty: cancelled. The save dialog unless
  // set (tests set it).
  static std::function<wxString(wxWindow* parent)>& SavePathChooser();

  CQVWebToolController* controller = nullptr;
};

// The save dialog's filter: "HTML files (*.html)" and "All files (*.*)".
wxString ValidatorSaveFilter();
