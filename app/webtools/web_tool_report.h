#pragma once

// The web tool panes' lines of the program's geometry report
// (app/controls/layout_report.h), for every shown pane below window,
// docked or floating:
//   webtool_pane 0 ...       the pane's window; caption "open" or "folded"
//   webtool_button <id> ...  its caption's buttons while docked open, by
//                            the docking manager's button id (close, and
//                            the pin button that folds the pane)
//   webtool_strip 0 ...      the strip of a folded pane (a click opens it)
//   webtool_tab <index> ...  its tabs with their labels
//   console 1|2|<box> ...    the console's input and output with their
//                            texts, the Send to box with its value
//
// Threads: the user-interface thread.

#include <wx/string.h>

class wxWindow;

void DescribeWebTools(wxString& text, const wxWindow* window, const wxWindow* frame);
