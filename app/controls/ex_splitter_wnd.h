#pragma once

// The splitter of the program's two-pane views (CViewSplit2H): a splitter
// whose bar the user drags, the panes following the bar while it moves (the
// toolkit draws the bar's feedback itself; there is no tracker drawn over
// the panes). Panes are never unsplit by a drag or a double click. A drag
// ends when the button goes up, wherever the release went (DragRelease):
// the bar stays where the pointer last was with the button down, and the
// mouse is let go of.
//
// User-interface thread only.

#include <wx/splitter.h>

#include "app/controls/drag_release.h"

class CExSplitterWnd : public wxSplitterWindow {
 public:
  CExSplitterWnd(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

  // Whether a drag of the bar lasts.
  bool IsDragging() const { return release_.IsDragging(); }
  // The drag's watch (tests drive its poll).
  DragRelease& GetDragRelease() { return release_; }

 private:
  // Ends the drag whose release went elsewhere, at a point.
  void FinishDrag(const wxPoint& at);

  DragRelease release_;
};
