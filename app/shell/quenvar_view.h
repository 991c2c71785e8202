#pragma once

// The document's one view, hidden for the whole run (it has no window: the
// main frame's client area belongs to the workspace tabs). Its creation
// makes the main frame through the document manager; a frame that cannot be
// made fails the view, and with it the document.
//
// Threads: the user-interface thread.

#include <wx/docview.h>

class CQuenvarView : public wxView {
 public:
  CQuenvarView();

  bool OnCreate(wxDocument* doc, long flags) override;
  // Draws nothing.
  void OnDraw(wxDC* dc) override;
  // The main frame's caption follows the document's name: "Untitled - Quenvar".
  void OnChangeFilename() override;
};
