#pragma once

// Native windows beneath wx: the X11 id of a top-level window, and bringing
// the program's window to the front when the user starts it again.
// User-interface thread.

#include <cstdint>

class wxTopLevelWindow;
class wxWindow;

namespace utl {

// An X11 window id as it crosses processes: 32 bits, 0 for none.
using WindowId = std::uint32_t;

// The X11 id of the window's own X window; 0 when it has none (not
// realised, or no display).
WindowId NativeWindowId(wxWindow* window);

// Restores the frame from minimised, shows and raises it, and asks the
// window manager to activate it (_NET_ACTIVE_WINDOW as a pager would, since
// the request comes from the user); a modal dialog of the program that is
// open is brought forward and activated instead of the frame. Nothing
// happens without a display.
void ActivateMainWindow(wxTopLevelWindow* frame);

}  // namespace utl
