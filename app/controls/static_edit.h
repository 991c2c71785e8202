#pragma once

// A read-only one-line text that the mouse never reaches: clicks and drags
// over it neither place a caret nor select; its owner fills it by code.
//
// User-interface thread only.

#include <wx/textctrl.h>

class CStaticEdit : public wxTextCtrl {
 public:
  CStaticEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

 private:
  void OnMouse(wxMouseEvent& event);
};
