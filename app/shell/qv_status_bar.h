#pragma once

// The status bar of the source editor frame and of the validator's error
// frame: below its top two pixels it is painted in the chrome's bar face.
//
// User-interface thread only.

#include "app/controls/ex_status_bar.h"

class CQVStatusBar : public CExStatusBar {
 public:
  CQVStatusBar(wxWindow* parent, wxWindowID id = wxID_ANY, long style = wxSTB_DEFAULT_STYLE);
};
