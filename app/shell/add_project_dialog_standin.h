#pragma once

// Stand-in for the project dialog (name and folder of a project) until the
// shell's dialogs are built. It shows the two fields, OK and Cancel, and
// hands back what was typed. It does NOT check that a name or a path is
// already listed, has no folder picker ("..."), and keeps no dialog
// template's layout.
//
// User-interface thread only.

#include <wx/dialog.h>

class wxListCtrl;
class wxTextCtrl;

class CQVAddProjectDialog : public wxDialog {
 public:
  CQVAddProjectDialog(const wxString& title, wxListCtrl* list, wxWindow* owner);

  // Shows the fields filled from name and path; on OK they hold the
  // fields' texts. wxID_OK or wxID_CANCEL.
  int ShowModal() override;

  wxString m_name;
  wxString m_path;

 private:
  wxListCtrl* list_;
  wxTextCtrl* nameEdit_;
  wxTextCtrl* pathEdit_;
};
