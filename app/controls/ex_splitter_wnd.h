#pragma once

// The splitter of the program's two-pane views (CViewSplit2H): a splitter
// whose bar the user drags, the panes following the bar while it moves (the
// toolkit draws the bar's feedback itself; there is no tracker drawn over
// the panes). Panes are never unsplit by a drag or a double click.
//
// User-interface thread only.

#include <wx/splitter.h>

class CExSplitterWnd : public wxSplitterWindow {
 public:
  CExSplitterWnd(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
};
