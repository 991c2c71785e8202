#pragma once

// "Insert Guide": the position of a new guide in pixels and its
// orientation, asked by the Insert Guide command.
//
//   CQVAddGuideDialog dialog(mainWindow);
//   if (dialog.ShowModal() == wxID_OK && dialog.GetPosition() >= 0)
//     Insert(dialog.GetOrientation(), dialog.GetPosition());
//
// Controls: group "Position" (label "Position:", edit 1200, label "px"),
// group "Orientation" (radio buttons 1150 "Horizontal", 1151 "Vertical"),
// OK (1) and Cancel (2). The orientation chosen last is preselected: OK
// writes it to the profile value "AddGuideOrientation" of section
// "Settings" (0 horizontal, 1 vertical); Cancel stores nothing.
//
// User-interface thread only.

#include <wx/dialog.h>

class wxRadioButton;
class wxTextCtrl;

class CQVAddGuideDialog : public wxDialog {
 public:
  explicit CQVAddGuideDialog(wxWindow* owner = nullptr);

  // After OK: 0 horizontal, 1 vertical.
  int GetOrientation() const { return orientation_; }
  // After OK: the typed position, or -1 when the field was empty.
  int GetPosition() const { return position_; }

  // A typed position: white space at both ends dropped; -1 when nothing is
  // left; else the decimal number at its start (an optional sign and
  // digits, read up to the first other character, held within int), 0
  // when it does not start with one.
  static int ParsePosition(const wxString& text);

 private:
  void OnOK(wxCommandEvent& event);

  wxRadioButton* horizontal_;
  wxRadioButton* vertical_;
  wxTextCtrl* position_edit_;
  int orientation_ = 0;
  int position_ = -1;
};
