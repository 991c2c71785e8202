#pragma once

// A placeholder view that draws nothing of its own: the pane shows its
// plain background until a real view takes its place.
//
// User-interface thread only.

#include "app/controls/view.h"

class CEmptyView : public CView {
  wxDECLARE_DYNAMIC_CLASS(CEmptyView);

 public:
  CEmptyView();

  // A borderless child window, whatever style is asked.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;
};
