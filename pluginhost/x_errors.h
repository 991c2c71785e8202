#pragma once

// The plugin host's answer to X errors: its windows live inside sockets of
// the embedding program, which destroys a socket when its view goes, before
// the host has ended the browser in it. The host's windows in that socket
// go with it, and until the host has read their destruction its toolkit
// still makes requests to them (a plug hidden as its browser ends, a
// property of an embedded window); the display answers each with an error
// that the toolkit's default handling makes the end of the process, and of
// every other browser the host serves. The host ignores X errors instead.
//
//   pluginhost::ignore_x_errors(gdk_display_get_default());   // once, after gtk_init
//
// Errors caught by a trap of the host's own (gdk_x11_display_error_trap_push
// and its pop) still reach that trap.
//
// Threads: the GTK thread.

struct _GdkDisplay;

namespace pluginhost {

// From now on no X error of the display ends the process. Nothing without a
// display or for a display that is not an X11 one.
void ignore_x_errors(_GdkDisplay* display);

}  // namespace pluginhost
