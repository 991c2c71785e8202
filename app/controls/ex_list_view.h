#pragma once

// A view holding one report list (columns with a header, rows below): the
// base of the computed-style list. The rows never flicker when the list
// repaints, and the area below and beside them shows the list's background
// colour (the list paints through one buffer, row by row over its
// background).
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

 private:
  wxListCtrl* list_ = nullptr;
};
