#include "app/controls/ex_splitter_wnd.h"

CExSplitterWnd::CExSplitterWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxSplitterWindow(parent, id, pos, size, wxSP_LIVE_UPDATE | wxSP_NOBORDER | wxCLIP_CHILDREN) {
  // A column may be dragged to nothing, but a drag never takes a pane away.
  SetMinimumPaneSize(0);
  Bind(wxEVT_SPLITTER_DOUBLECLICKED, [](wxSplitterEvent& event) { event.Veto(); });
  Bind(wxEVT_SPLITTER_UNSPLIT, [](wxSplitterEvent& event) { event.Veto(); });
}
