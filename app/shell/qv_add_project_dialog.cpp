/*
 * Asks for a project's name and folder and refuses texts that another row of the caller's list
 * already has. The caller's values go from m_name and m_path into the fields in ShowModal and come
 * back in OnOK once every check has passed. The list is only read here; storing the result is left
 * to the caller.
 */
#include "app/shell/qv_add_project_dialog.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/controls/gui_helpers.h"
#include "app/controls/message_boxes.h"
#include "app/shell/dialog_buttons.h"

namespace {

constexpr int IDC_NAME = 1200;
constexpr int IDC_PATH = 1201;
constexpr int IDC_BROWSE = 1050;

// Shifts only A to Z, so the comparison does not depend on the locale; accented letters keep their
// case and stay different.
wxUniChar AsciiLower(wxUniChar c) {
  return (c >= 'A' && c <= 'Z') ? wxUniChar(c.GetValue() + ('a' - 'A')) : c;
}

}  // namespace

CQVAddProjectDialog::CQVAddProjectDialog(const wxString& title, wxListCtrl* list, wxWindow* owner)
    : wxDialog(owner, wxID_ANY, title), list_(list) {
  auto* grid = new wxFlexGridSizer(3, 5, 5);
  grid->AddGrowableCol(1);
  name_edit_ = new wxTextCtrl(this, IDC_NAME, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
  path_edit_ = new wxTextCtrl(this, IDC_PATH, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
  auto* browse = new wxButton(this, IDC_BROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  grid->Add(new wxStaticText(this, wxID_ANY, "Name:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(name_edit_, 1, wxEXPAND);
  // Fills the third cell of the name's row; without it the "Path:" label would land there and
  // shift the grid.
  grid->AddSpacer(0);
  grid->Add(new wxStaticText(this, wxID_ANY, "Path:"), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(path_edit_, 1, wxEXPAND);
  grid->Add(browse, 0, wxALIGN_CENTER_VERTICAL);

  wxButton* ok = nullptr;
  wxSizer* buttons = MakeOkCancelRow(this, ok);

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(grid, 1, wxEXPAND | wxALL, 10);
  column->Add(buttons, 0, wxEXPAND | wxALL, 5);
  SetSizerAndFit(column);

  ok->Bind(wxEVT_BUTTON, &CQVAddProjectDialog::OnOK, this);
  browse->Bind(wxEVT_BUTTON, &CQVAddProjectDialog::OnBrowse, this);
}

// The fields are filled here and not in the constructor, because callers set m_name and m_path
// after constructing the dialog.
int CQVAddProjectDialog::ShowModal() {
  name_edit_->SetValue(m_name);
  path_edit_->SetValue(m_path);
  name_edit_->SetFocus();
  CentreOnParent();
  return wxDialog::ShowModal();
}

bool CQVAddProjectDialog::EqualNoCase(const wxString& a, const wxString& b) {
  // With equal lengths the loop needs to test only the end of a.
  if (a.length() != b.length()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (AsciiLower(*i) != AsciiLower(*j)) return false;
  }
  return true;
}

bool CQVAddProjectDialog::IsListed(int column, const wxString& text) const {
  // Without a list nothing counts as a duplicate.
  if (list_ == nullptr) return false;
  for (long row = 0; row < list_->GetItemCount(); ++row) {
    if (row == edited_row_) continue;
    if (EqualNoCase(list_->GetItemText(row, column), text)) return true;
  }
  return false;
}

void CQVAddProjectDialog::OnOK(wxCommandEvent&) {
  const wxString name = name_edit_->GetValue();
  const wxString path = path_edit_->GetValue();
  if (name.empty()) {
    ShowEmptyProjectNameMessage(this);
    return;
  }
  if (IsListed(0, name)) {
    ShowDuplicateProjectNameMessage(name, this);
    return;
  }
  if (path.empty()) {
    ShowEmptyProjectPathMessage(this);
    return;
  }
  if (IsListed(1, path)) {
    ShowDuplicateProjectPathMessage(path, this);
    return;
  }
  // Written only now, so a refused OK or a Cancel leaves the caller's texts as they were.
  m_name = name;
  m_path = path;
  EndModal(wxID_OK);
}

void CQVAddProjectDialog::OnBrowse(wxCommandEvent&) {
  wxString folder = path_edit_->GetValue();
  // The picker gets the typed path and may change it; the field follows only when it reports a
  // choice.
  if (BrowseForFolder(this, folder)) path_edit_->SetValue(folder);
}
