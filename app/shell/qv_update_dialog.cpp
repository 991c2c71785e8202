/*
 * Asks a question in a modal dialog and returns the answer as the modal result.
 * AskDownloadNewVersion puts the version into the message text, builds the dialog on the stack and
 * runs it. Each button's id is itself the answer, while the close box and Escape share a fourth
 * value, so a caller can tell a dismissed dialog from a No.
 */
#include "app/shell/qv_update_dialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>

#include "app/controls/static_edit.h"
#include "app/utl/string_table.h"

namespace {

constexpr unsigned int IDS_NEW_VERSION_AVAILABLE = 802;

}  // namespace

CQVUpdateDialog::CQVUpdateDialog(wxWindow* parent, const wxString& message)
    : wxDialog(parent, wxID_ANY, "New Version", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      message_(message) {
  auto* group = new wxStaticBoxSizer(wxHORIZONTAL, this);
  group->Add(new wxStaticBitmap(group->GetStaticBox(), wxID_ANY,
                                wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)),
             0, wxALL | wxALIGN_CENTER_VERTICAL, 8);
  edit_ = new CStaticEdit(group->GetStaticBox(), IDC_UPDATE_MESSAGE, wxEmptyString, wxDefaultPosition,
                          wxSize(360, -1), wxTE_READONLY | wxBORDER_NONE);
  edit_->SetBackgroundColour(GetBackgroundColour());
  group->Add(edit_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 8);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(this, kUpdateYes, "Yes"), 0, wxALL, 4);
  buttons->Add(new wxButton(this, kUpdateLater, "Later"), 0, wxALL, 4);
  buttons->Add(new wxButton(this, kUpdateNo, "No"), 0, wxALL, 4);

  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(group, 1, wxEXPAND | wxALL, 8);
  top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 4);
  // Fitted while the edit is still empty, so the dialog's size follows the edit's 360-pixel width
  // and not the message's length.
  SetSizerAndFit(top);
  CentreOnParent();

  // The message goes in once the edit exists (the dialog's initialisation).
  edit_->ChangeValue(message_);
  for (int id : {kUpdateYes, kUpdateLater, kUpdateNo})
    Bind(wxEVT_BUTTON, &CQVUpdateDialog::OnButton, this, id);
  Bind(wxEVT_CLOSE_WINDOW, &CQVUpdateDialog::OnClose, this);
  // The hook sees a key before the focused control does, so Escape works wherever the focus is.
  Bind(wxEVT_CHAR_HOOK, &CQVUpdateDialog::OnCharHook, this);
  if (wxWindow* yes = FindWindow(kUpdateYes)) yes->SetFocus();
}

CQVUpdateDialog::~CQVUpdateDialog() = default;

void CQVUpdateDialog::OnButton(wxCommandEvent& event) {
  EndModal(event.GetId());
}

void CQVUpdateDialog::OnClose(wxCloseEvent&) {
  EndModal(kUpdateClosed);
}

void CQVUpdateDialog::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() == WXK_ESCAPE) {
    EndModal(kUpdateClosed);
    return;
  }
  // Other keys go on, or Tab and Enter would stop working in the dialog.
  event.Skip();
}

wxString UpdateQuestionText(const wxString& version) {
  wxString message = utl::LoadString(IDS_NEW_VERSION_AVAILABLE);
  // Replaces every "%1"; a string without one comes back unchanged and shows no version.
  message.Replace("%1", version);
  return message;
}

int AskDownloadNewVersion(wxWindow* parent, const wxString& version) {
  CQVUpdateDialog dialog(parent, UpdateQuestionText(version));
  return dialog.ShowModal();
}
