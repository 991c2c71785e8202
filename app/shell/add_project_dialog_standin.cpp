/*
 * Asks for a project's name and path in a modal dialog: the caller sets m_name and m_path, calls
 * ShowModal, and reads them back after wxID_OK.
 */
#include "app/shell/add_project_dialog_standin.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CQVAddProjectDialog::CQVAddProjectDialog(const wxString& title, wxListCtrl* list, wxWindow* owner)
    : wxDialog(owner, wxID_ANY, title), list_(list) {
  auto* grid = new wxFlexGridSizer(2, 5, 5);
  grid->AddGrowableCol(1);
  nameEdit_ = new wxTextCtrl(this, 1200, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
  pathEdit_ = new wxTextCtrl(this, 1201, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
  grid->Add(new wxStaticText(this, wxID_ANY, "Name:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(nameEdit_, 1, wxEXPAND);
  grid->Add(new wxStaticText(this, wxID_ANY, "Path:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(pathEdit_, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 1, wxEXPAND | wxALL, 10);
  column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 10);
  SetSizerAndFit(column);
}

int CQVAddProjectDialog::ShowModal() {
  // The fields are refilled at each call, so text left from a cancelled showing is not seen again.
  nameEdit_->SetValue(m_name);
  pathEdit_->SetValue(m_path);
  nameEdit_->SetFocus();
  const int answer = wxDialog::ShowModal();
  // Any other answer leaves both members as the caller set them.
  if (answer == wxID_OK) {
    m_name = nameEdit_->GetValue();
    m_path = pathEdit_->GetValue();
  }
  return answer;
}
