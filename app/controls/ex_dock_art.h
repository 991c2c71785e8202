#pragma once

// The art of the program's docking managers: the toolkit's own, with a
// picture of its own for the minimise button of a pane's caption (the
// toolkit draws that button as a second close button). A manager gets it
// with SetArtProvider, which takes ownership.
//
// The toolkit's manager lays out no minimise button in a docked pane's
// caption, only the pin button: a pane that wants one asks for the pin
// button as well, which this art draws as the minimise button.
//
//   manager.SetArtProvider(new CExDockArt);
//   manager.AddPane(window, wxAuiPaneInfo().Name("Tool").MinimizeButton(true).PinButton(true));
//
// What a press on the button does is its pane's rule (wxEVT_AUI_PANE_BUTTON
// with wxAUI_BUTTON_MINIMIZE, or wxAUI_BUTTON_PIN from the caption); the
// pane's handler must not let the manager float the pane for the pin.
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
