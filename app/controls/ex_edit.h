#pragma once

// A one-line edit with the usual editing keys that reports Enter to its
// parent:
// - Ctrl+A selects all, Ctrl+C copies, Ctrl+V pastes, Ctrl+X cuts, Ctrl+Z
//   undoes (one step: the last typing run or the last other change; a second
//   Ctrl+Z brings it back); Ctrl with any other key is the field's own;
// - Enter sends EXEN_RETURN (ControlNotifyEvent) to the parent and inserts
//   nothing;
// - Tab, Up and Down stay in the field: dialogs and bars leave them to it.
//
// User-interface thread only.

#include <wx/textctrl.h>

class CExEdit : public wxTextCtrl {
 public:
  CExEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

  // Takes back the last change; a second call brings it back.
  void UndoLastChange();

 private:
  void OnKeyDown(wxKeyEvent& event);
  void OnChar(wxKeyEvent& event);
  void OnText(wxCommandEvent& event);

  // The text before the last change, and the text now (what the field held
  // when it last changed).
  wxString undoText_;
  long undoCaret_ = 0;
  wxString current_;
  // Typed characters run together into one change until something else
  // changes the text.
  bool typing_ = false;
  bool typingRun_ = false;
  bool undoing_ = false;
};
