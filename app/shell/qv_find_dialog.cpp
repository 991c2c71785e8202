/*
 * Asks for a search text and the case option, and plugs the dialog into the web tool trees. The
 * check box lives on in the profile between runs of the dialog, while the text comes from the
 * caller each time. InstallWebTreeFindDialog registers a function that shows the dialog modally
 * and passes both answers back through its reference parameters.
 */
#include "app/shell/qv_find_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "app/shell/app_singletons.h"
#include "app/shell/dialog_buttons.h"
#include "app/shell/qv_profile.h"
#include "app/webtools/web_tree_view.h"

namespace {

constexpr int IDC_TEXT = 1200;
constexpr int IDC_MATCH_CASE = 1100;

}  // namespace

CQVFindDialog::CQVFindDialog(const wxString& initialText, wxWindow* owner)
    : wxDialog(owner, wxID_ANY, "Find"), focus_back_(owner), find_text_(initialText) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  text_edit_ = new wxTextCtrl(this, IDC_TEXT, initialText, wxDefaultPosition, wxSize(240, -1));
  row->Add(new wxStaticText(this, wxID_ANY, "Find:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  row->Add(text_edit_, 1, wxALIGN_CENTER_VERTICAL);
  match_case_box_ = new wxCheckBox(this, IDC_MATCH_CASE, "Match case");

  wxButton* ok = nullptr;
  wxSizer* buttons = MakeOkCancelRow(this, ok);

  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(row, 0, wxEXPAND | wxALL, 10);
  column->Add(match_case_box_, 0, wxLEFT | wxRIGHT, 10);
  column->Add(buttons, 0, wxEXPAND | wxALL, 5);
  SetSizerAndFit(column);

  ok->Bind(wxEVT_BUTTON, &CQVFindDialog::OnOK, this);

  match_case_box_->SetValue(GetAppProfile().GetProfileInt("Settings", "FindDialogMatchCase", 0) != 0);
  text_edit_->SetFocus();
  // Typing at once replaces the initial text.
  text_edit_->SelectAll();
  CentreOnParent();
}

CQVFindDialog::~CQVFindDialog() {
  // The weak reference becomes null when the owner is destroyed first, so no dead window is given
  // the focus.
  if (focus_back_) focus_back_->SetFocus();
}

void CQVFindDialog::OnOK(wxCommandEvent&) {
  match_case_ = match_case_box_->GetValue();
  GetAppProfile().WriteProfileInt("Settings", "FindDialogMatchCase", match_case_ ? 1 : 0);
  find_text_ = text_edit_->GetValue();
  EndModal(wxID_OK);
}

void InstallWebTreeFindDialog() {
  CQVWebTreeView::SetFindDialogRunner([](wxWindow* owner, wxString& text, bool& matchCase) {
    CQVFindDialog dialog(text, owner);
    // On Cancel text and matchCase stay untouched. Either way the dialog is a local object, so its
    // destructor has returned the focus before the tree goes on.
    if (dialog.ShowModal() != wxID_OK) return false;
    text = dialog.GetFindText();
    matchCase = dialog.GetMatchCase();
    return true;
  });
}
