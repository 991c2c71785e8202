#include "app/controls/ex_splitter_wnd.h"

CExSplitterWnd::CExSplitterWnd(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxSplitterWindow(parent, id, pos, size, wxSP_LIVE_UPDATE | wxSP_NOBORDER | wxCLIP_CHILDREN),
      release_([this](const wxPoint& at) { FinishDrag(at); }) {
  // A column may be dragged to nothing, but a drag never takes a pane away.
  SetMinimumPaneSize(0);
  Bind(wxEVT_SPLITTER_DOUBLECLICKED, [](wxSplitterEvent& event) { event.Veto(); });
  Bind(wxEVT_SPLITTER_UNSPLIT, [](wxSplitterEvent& event) { event.Veto(); });
  // Bound on the splitter itself, these run before the toolkit's handling
  // of the bar.
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
    // A capture still held from a drag whose end never came is let go of
    // before the press takes the mouse again.
    if (HasCapture()) FinishDrag(release_.GetLastPoint());
    if (IsSplit() && SashHitTest(event.GetX(), event.GetY())) release_.Start(event.GetPosition());
    event.Skip();
  });
  Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
    if (release_.OnMotion(event)) event.Skip();
  });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& event) {
    release_.OnRelease();
    event.Skip();
  });
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent& event) {
    release_.OnCaptureLost();
    event.Skip();
  });
}

void CExSplitterWnd::FinishDrag(const wxPoint& at) {
  if (!HasCapture()) return;
  // The toolkit's end of the drag, as the release there would have made it.
  wxMouseEvent release(wxEVT_LEFT_UP);
  release.SetPosition(at);
  release.SetEventObject(this);
  ProcessWindowEvent(release);
  // A splitter that was not dragging does not let go of the mouse itself.
  if (HasCapture()) ReleaseMouse();
}
