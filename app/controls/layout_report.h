#pragma once

// Lines of the program's geometry report, which the program writes for its
// tests when asked to (one window or part of a window per line):
//
//   <kind> <id> <x> <y> <width> <height> <caption>
//
// in the client coordinates of the main frame. The main window's ribbon
// and the panes below it each add their own lines with these helpers.
//
//   layout_report::AddLine(text, "console", 1, layout_report::InFrame(input, wxPoint(), frame),
//                          input->GetSize(), layout_report::OneLine(input->GetText()));
//
// Threads: the user-interface thread.

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

namespace layout_report {

// A point of a window's client area in the frame's client area, from the
// positions the toolkit keeps for each window (no question to the X
// server, so it is cheap enough for every idle time). A window inside a
// top-level window of its own (a page the folded ribbon drops down, a
// floating pane) is placed through the screen.
wxPoint InFrame(const wxWindow* window, wxPoint point, const wxWindow* frame);

// Appends one line; nothing for an empty size.
void AddLine(wxString& text, const char* kind, int id, const wxPoint& at, const wxSize& size,
             const wxString& caption);

// A text as one caption of the report: "\\" for a backslash, "\\n" for a
// line break.
wxString OneLine(const wxString& text);

}  // namespace layout_report
