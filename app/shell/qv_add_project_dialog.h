#pragma once

// The project dialog: the name and folder of a project, for the project
// manager's Add ("Add Project") and Edit ("Edit Project").
//
//   CQVAddProjectDialog dialog(utl::LoadString(629), rows, this);
//   dialog.m_name = rows->GetItemText(row, 0);
//   dialog.m_path = rows->GetItemText(row, 1);
//   dialog.SetEditedRow(row);
//   if (dialog.ShowModal() == wxID_OK) Store(dialog.m_name, dialog.m_path);
//
// Controls: label "Name:", edit 1200; label "Path:", edit 1201; button 1050
// "..." (the folder picker, BrowseForFolder; a chosen folder replaces the
// path's text); OK (1) and Cancel (2).
//
// OK checks, in this order, and at the first failure shows its message
// (owned by the dialog) and leaves the dialog open: the name is empty; a
// listed row's name (column 0) equals it; the path is empty; a listed row's
// path (column 1) equals it. Equal means equal with A-Z and a-z counted the
// same; other characters must match exactly; nothing is trimmed and the
// folder is not checked. Every row of the list is compared except, when a
// row is being edited (SetEditedRow), that row; a dialog that adds compares
// every row, whichever row happens to be selected. When all checks pass the
// texts go to m_name and m_path and ShowModal answers wxID_OK.
//
// User-interface thread only; the list control belongs to the caller and
// outlives the dialog.

#include <wx/dialog.h>

class wxListCtrl;
class wxTextCtrl;

class CQVAddProjectDialog : public wxDialog {
 public:
  CQVAddProjectDialog(const wxString& title, wxListCtrl* list, wxWindow* owner);

  // The row being edited, left out of the duplicate checks; -1 (the
  // default) when adding.
  void SetEditedRow(long row) { edited_row_ = row; }

  // Shows the fields filled from m_name and m_path; on OK they hold the
  // fields' texts. wxID_OK or wxID_CANCEL.
  int ShowModal() override;

  // Whether a and b are equal with ASCII letters compared without case.
  static bool EqualNoCase(const wxString& a, const wxString& b);

  wxString m_name;
  wxString m_path;

 private:
  void OnOK(wxCommandEvent& event);
  void OnBrowse(wxCommandEvent& event);
  // Whether a row other than the edited one holds text in the column.
  bool IsListed(int column, const wxString& text) const;

  wxListCtrl* list_;
  long edited_row_ = -1;
  wxTextCtrl* name_edit_;
  wxTextCtrl* path_edit_;
};
