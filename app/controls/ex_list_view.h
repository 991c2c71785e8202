#pragma once

// A view holding one report list (columns with a header, rows below): the
// base of the computed-style list and the validator's message list. The
// rows never flicker when the list repaints, and the area below and beside
// them shows the list's background colour (the list paints through one
// buffer, row by row over its background).
//
// A list whose rows are only read (RefuseRowChoice) never shows a row
// selected or current: no click or key chooses one, and the keys scroll.
//
//   view->RefuseRowChoice();   // once, after Create
//
// User-interface thread only.

#include <wx/listctrl.h>

#include "app/controls/view.h"

class CExListView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CExListView);

 public:
  CExListView();

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  wxListCtrl* GetListCtrl() const { return list_; }

  // From now on no row can be chosen. The list picks a row itself in
  // three places only: a mouse press on its rows, its taking the keyboard
  // (its first row becomes current) and the keys that move from the current
  // row. All three stop before its own code sees them: a press still gives
  // the list the keyboard, and the arrow keys, Page Up, Page Down, Home and
  // End scroll the rows. A row chosen in any other way (by a call) is taken
  // back once the list's event is over: the list keeps using its current
  // row while it sends the events of a change, and a change undone inside
  // them would leave it with a row it no longer has.
  void RefuseRowChoice();

 private:
  void OnRowChosen(wxListEvent& event);
  void OnButton(wxMouseEvent& event);
  void OnScrollKey(wxKeyEvent& event);
  // Clears every selected row and the current row.
  void TakeBackRows();

  wxListCtrl* list_ = nullptr;
  // A take-back waits for the end of the list's event.
  bool takeBackPending_ = false;
};
