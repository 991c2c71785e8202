/*
 * Shows the editor settings in three check boxes and a path field and gives the edited values back
 * through getters. InitPage creates the controls, loads them from the settings and binds the
 * change handlers last, so loading does not count as a change. The getters read the live controls
 * and therefore need InitPage to have run. The settings object is only read here; storing the
 * answers is left to the caller.
 */
#include "app/shell/qv_property_page_editor.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "app/controls/ex_edit.h"
#include "app/shell/general_settings.h"
#include "app/utl/string_table.h"

void CQVPropertyPageEditor::InitPage() {
  auto* general = new wxStaticBoxSizer(wxVERTICAL, this, "General");
  emptyDocument_ =
      new wxCheckBox(general->GetStaticBox(), IDC_EDITOR_EMPTY_DOCUMENT, "Start with empty document");
  lineNumbers_ = new wxCheckBox(general->GetStaticBox(), IDC_EDITOR_LINE_NUMBERS, "Line numbers");
  general->Add(emptyDocument_, 0, wxALL, 6);
  general->Add(lineNumbers_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);

  auto* externalGroup = new wxStaticBoxSizer(wxVERTICAL, this, "External Editor");
  wxWindow* box = externalGroup->GetStaticBox();
  external_ = new wxCheckBox(box, IDC_EDITOR_EXTERNAL, "Use the external editor");
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(box, wxID_ANY, "Path:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  path_ = new CExEdit(box, IDC_EDITOR_PATH, wxEmptyString, wxDefaultPosition, wxSize(320, -1));
  row->Add(path_, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(new wxButton(box, IDC_EDITOR_BROWSE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
           wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  externalGroup->Add(external_, 0, wxALL, 6);
  externalGroup->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 6);

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(general, 0, wxEXPAND | wxBOTTOM, 8);
  column->Add(externalGroup, 0, wxEXPAND);
  SetSizer(column);

  emptyDocument_->SetValue(settings_.EditorEmptyDocument != 0);
  lineNumbers_->SetValue(settings_.EditorLineNumbers != 0);
  external_->SetValue(settings_.ExternalEditor != 0);
  // ChangeValue sends no text event, unlike the SetValue in OnBrowse, which relies on one.
  path_->ChangeValue(settings_.ExternalEditorPath);

  // Check box events rise from the group boxes to the page, so one handler serves all three.
  Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { NotifyChanged(); });
  path_->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
    event.Skip();
    NotifyChanged();
  });
  Bind(wxEVT_BUTTON, &CQVPropertyPageEditor::OnBrowse, this, IDC_EDITOR_BROWSE);
}

void CQVPropertyPageEditor::OnBrowse(wxCommandEvent&) {
  wxString chosen;
  // A supplied chooser replaces the file dialog entirely; both report a cancel as an empty string.
  if (choose_) {
    chosen = choose_(this);
  } else {
    // In the filter, the text before the bar is the label and the lone * after it is the pattern,
    // which matches names without an extension too.
    wxFileDialog dialog(this, wxFileSelectorPromptStr, wxEmptyString, wxEmptyString,
                        utl::LoadString(602) + " (*)|*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK) chosen = dialog.GetPath();
  }
  // The edit's change notice enables Apply.
  if (!chosen.empty()) path_->SetValue(chosen);
}

// Any nonzero setting shows as checked but comes back as 1: a stored 5 is returned as 1.
std::int32_t CQVPropertyPageEditor::GetEmptyDocument() const {
  return emptyDocument_->GetValue() ? 1 : 0;
}

std::int32_t CQVPropertyPageEditor::GetLineNumbers() const {
  return lineNumbers_->GetValue() ? 1 : 0;
}

std::int32_t CQVPropertyPageEditor::GetExternalEditor() const {
  return external_->GetValue() ? 1 : 0;
}

// Returned whether or not the external editor is ticked, so unticking the box does not lose the
// path.
wxString CQVPropertyPageEditor::GetExternalEditorPath() const {
  return path_->GetValue();
}

// Gives null for every other id, including those of the path field and the browse button.
wxCheckBox* CQVPropertyPageEditor::GetBox(int id) const {
  switch (id) {
    case IDC_EDITOR_EMPTY_DOCUMENT:
      return emptyDocument_;
    case IDC_EDITOR_LINE_NUMBERS:
      return lineNumbers_;
    case IDC_EDITOR_EXTERNAL:
      return external_;
    default:
      return nullptr;
  }
}
