/*
 * Builds a right-aligned button row for a modal dialog and hands the OK button back through ok.
 */
#include "app/shell/dialog_buttons.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>

#include "app/shell/app_command_ids.h"

wxSizer* MakeOkCancelRow(wxDialog* dialog, wxButton*& ok) {
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  ok = new wxButton(dialog, IDC_OK, "OK");
  auto* cancel = new wxButton(dialog, IDC_CANCEL, "Cancel");
  buttons->AddStretchSpacer();
  buttons->Add(ok, 0, wxALL, 5);
  buttons->Add(cancel, 0, wxALL, 5);
  ok->SetDefault();
  dialog->SetAffirmativeId(IDC_OK);
  dialog->SetEscapeId(IDC_CANCEL);
  // EndModal gets wxID_CANCEL, not the button's own id, so ShowModal callers compare with the
  // standard value.
  cancel->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->EndModal(wxID_CANCEL); });
  return buttons;
}
