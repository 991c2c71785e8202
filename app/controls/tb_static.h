#pragma once

// A label inside a tool bar: the message face at 8 points on the chrome's
// bar face.
//
// User-interface thread only.

#include <wx/stattext.h>

class CTBStatic : public wxStaticText {
 public:
  CTBStatic(wxWindow* parent, wxWindowID id, const wxString& text, long style);
};
