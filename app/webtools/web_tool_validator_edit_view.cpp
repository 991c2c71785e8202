/*
 * Puts a page's source into the general editor view: line numbers are on, input stays off at
 * first, one line can be selected, and the text can be saved under a path the user picks. The
 * settable function and the dialog both deliver that path, and an empty one ends the save before
 * SaveFile runs.
 */
#include "app/webtools/web_tool_validator_edit_view.h"

#include <wx/filedlg.h>
#include <wx/stc/stc.h>

#include "app/editor/editor_ids.h"
#include "app/utl/shell_folders.h"
#include "app/utl/string_table.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolValidatorEditView, CEditorView);

wxString ValidatorSaveFilter() {
  return utl::LoadString(604) + " (*.html)|*.html|" + utl::LoadString(600) + " (*.*)|*.*||";
}

// The static is made at the first call and returned by reference, so one assignment changes the
// path source for all editors.
std::function<wxString(wxWindow* parent)>& CQVWebToolValidatorEditView::SavePathChooser() {
  static std::function<wxString(wxWindow*)> chooser;
  return chooser;
}

CQVWebToolValidatorEditView::CQVWebToolValidatorEditView() = default;

bool CQVWebToolValidatorEditView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style, const wxString& name) {
  if (!CEditorView::Create(parent, id, pos, size, style, name)) return false;
  SetLineNumbers(true);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { SaveAs(); }, ID_FILE_SAVE_AS);
  // Nothing to edit until a validation fills it.
  Disable();
  return true;
}

void CQVWebToolValidatorEditView::SelectLine(int line) {
  wxStyledTextCtrl* edit = GetRichEditCtrl();
  if (line <= 0 || line > edit->GetLineCount()) return;
  GoToLine(line);
  edit->SetSelection(edit->PositionFromLine(line - 1), edit->GetLineEndPosition(line - 1));
}

bool CQVWebToolValidatorEditView::SaveAs() {
  wxString path;
  if (SavePathChooser()) {
    path = SavePathChooser()(this);
  } else {
    wxFileDialog dialog(this, wxString(), wxString(), wxString(),
                        utl::FileDialogWildcard(ValidatorSaveFilter()), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() == wxID_OK) path = dialog.GetPath();
  }
  if (path.empty()) return false;
  return SaveFile(path);
}
