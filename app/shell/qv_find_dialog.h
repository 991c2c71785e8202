#pragma once

// "Find": the text the web tools' find commands search for, with "Match
// case".
//
//   CQVFindDialog dialog(selection, this);
//   if (dialog.ShowModal() == wxID_OK) Find(dialog.GetFindText(), dialog.GetMatchCase());
//
// Controls: label "Find:", edit 1200 (filled with the initial text); check
// box 1100 "Match case", preset from the profile value
// "FindDialogMatchCase" of section "Settings"; OK (1), Cancel (2). OK
// writes the check box to that value; Cancel stores nothing. When the
// dialog goes, the keyboard focus goes back to the owner (when it still
// exists).
//
// User-interface thread only.

#include <wx/dialog.h>
#include <wx/weakref.h>

class wxCheckBox;
class wxTextCtrl;

class CQVFindDialog : public wxDialog {
 public:
  CQVFindDialog(const wxString& initialText, wxWindow* owner);
  ~CQVFindDialog() override;

  // After OK: a copy of the typed text.
  wxString GetFindText() const { return find_text_; }
  // After OK: whether "Match case" was checked.
  bool GetMatchCase() const { return match_case_; }

 private:
  void OnOK(wxCommandEvent& event);

  wxWeakRef<wxWindow> focus_back_;
  wxString find_text_;
  bool match_case_ = false;
  wxTextCtrl* text_edit_;
  wxCheckBox* match_case_box_;
};

// Has the web tool trees show this dialog for their Find (idempotent).
void InstallWebTreeFindDialog();
