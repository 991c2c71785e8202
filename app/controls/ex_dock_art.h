#pragma once

// The art of the program's docking managers: the toolkit's own, with a
// picture of its own for the minimise button of a pane's caption (the
// toolkit draws that button as a second close button). A manager gets it
// with SetArtProvider, which takes ownership.
//
//   manager.SetArtProvider(new CExDockArt);
//   manager.AddPane(window, wxAuiPaneInfo().Name("Tool").MinimizeButton(true));
//
// What a press on the button does is its pane's rule (wxEVT_AUI_PANE_BUTTON
// with wxAUI_BUTTON_MINIMIZE); the manager itself does nothing with it.
//
// User-interface thread only.

// The pane record first: the art's header names it without declaring it.
#include <wx/aui/framemanager.h>

#include <wx/aui/dockart.h>

class CExDockArt : public wxAuiDefaultDockArt {
 public:
  void DrawPaneButton(wxDC& dc, wxWindow* window, int button, int buttonState, const wxRect& rect,
                      wxAuiPaneInfo& pane) override;
};
