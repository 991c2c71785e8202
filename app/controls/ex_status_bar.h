#pragma once

// The status bar of the editor and validator frames: its fields reach two
// pixels higher than those of a plain status bar with the same borders (the
// top inset is two pixels thinner), so two bars of text fit.
//
// User-interface thread only.

#include <wx/statusbr.h>

class CExStatusBar : public wxStatusBar {
 public:
  CExStatusBar(wxWindow* parent, wxWindowID id = wxID_ANY, long style = wxSTB_DEFAULT_STYLE);

  bool GetFieldRect(int field, wxRect& rect) const override;
};
