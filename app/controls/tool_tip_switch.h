#pragma once

// Switches the tool tips of a top-level window off and on: those of the
// window and of every window in it, other top-level windows (its dialogs)
// left alone. Switching off hides a tip that shows at once, and none shows
// until they are switched on again; the tips' texts stay.
//
//   frame->Bind(wxEVT_ACTIVATE, [frame](wxActivateEvent& event) {
//     event.Skip();
//     EnableWindowToolTips(frame, event.GetActive());   // no tips over a dialog
//   });
//
// A window that sets its tip again while they are off shows it again.
// User-interface thread only.

#include <wx/window.h>

void EnableWindowToolTips(wxWindow* top, bool enable);
