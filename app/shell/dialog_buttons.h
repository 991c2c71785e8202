#pragma once

// The OK and Cancel row of the shell's small dialogs: OK (IDC_OK) is the
// default button and the affirmative id, Cancel (IDC_CANCEL) the escape id
// and ends the dialog with wxID_CANCEL. The caller binds OK's click.
//
//   wxButton* ok = nullptr;
//   column->Add(MakeOkCancelRow(this, ok), 0, wxEXPAND | wxALL, 5);
//   ok->Bind(wxEVT_BUTTON, &MyDialog::OnOK, this);

class wxButton;
class wxDialog;
class wxSizer;

wxSizer* MakeOkCancelRow(wxDialog* dialog, wxButton*& ok);
