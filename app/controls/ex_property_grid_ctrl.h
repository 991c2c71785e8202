#pragma once

// A property grid that reports a choice made in a property's drop-down list:
// the property first takes the chosen value (the grid's own handling), then
// the parent gets EXPGN_OPTIONSELECTED (ControlNotifyEvent), once per choice.
// Values typed or toggled in other editors report nothing of this kind.
//
// User-interface thread only.

#include <wx/propgrid/propgrid.h>

class CExMFCPropertyGridCtrl : public wxPropertyGrid {
 public:
  CExMFCPropertyGridCtrl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize, long style = wxPG_DEFAULT_STYLE);

 private:
  void OnChanged(wxPropertyGridEvent& event);
};
