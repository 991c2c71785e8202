#pragma once

// A combo box inside a tool bar, in the sans face at 7.5 points. While Ctrl
// is down, A selects all of the field's text, C copies, V pastes, X cuts and
// Z undoes, in the field that has the keyboard. A read-only box
// (wxCB_READONLY) is a list to choose from, with no text to edit: a
// right-click on it or the menu key shows no text menu, and the request
// goes on to its parents (a tool bar's own menu) as from any other child.
//
// User-interface thread only.

#include <wx/combobox.h>

class CTBComboBox : public wxComboBox {
 public:
  CTBComboBox(wxWindow* parent, wxWindowID id, long style, int width);

  // Selects the first item after the item at index after (-1: from the
  // first) whose text begins with prefix, ignoring case, wrapping around to
  // the items up to after; its index, or wxNOT_FOUND (the selection then
  // stays as it was).
  int SelectString(int after, const wxString& prefix);

 private:
  void OnKeyDown(wxKeyEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
};
