#pragma once

// The smallest size the toolkit lays a window's own widget out at without
// complaint: for a window that scrolls its contents in the toolkit's
// scrolled window, room for both of its scroll bars at their smallest side
// by side and one above the other (at least what the widget itself asks);
// (0, 0) for any other window, and without a display.
//
//   wxSize smallest = NativeScrollMinimum(tree);   // (61, 61) on the default theme
//
// User-interface thread only.

#include <wx/gdicmn.h>

class wxWindow;

wxSize NativeScrollMinimum(const wxWindow* window);
