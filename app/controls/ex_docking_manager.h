#pragma once

// The docking manager of the program's panes: the toolkit's, able to say
// where it laid out a pane's caption button.
//
//   CExDockingManager manager;
//   manager.SetManagedWindow(frame);
//   wxRect close = manager.GetPaneButtonRect(pane, wxAUI_BUTTON_CLOSE);
//
// Threads: the user-interface thread.

#include <wx/aui/framemanager.h>

class CExDockingManager : public wxAuiManager {
 public:
  // The rectangle of button (wxAUI_BUTTON_*) in the caption of the pane
  // whose window is paneWindow, in the managed window's client
  // coordinates, as the last layout placed it; empty when the pane is not
  // docked and shown or has no such button (a floating pane's caption is
  // its own window's).
  wxRect GetPaneButtonRect(const wxWindow* paneWindow, int button) const;
};
