#pragma once

// The keyboard focus on the host's side.
//
// Whether "a window of the host's main thread holds the focus": the host's
// windows are toplevels of its own (GTK) and, above all, the GtkPlugs it
// embeds into the main program's sockets. A plug holds the keyboard when its
// socket has the focus inside the owner's active window, which XEMBED tells
// the plug (focus-in), and GTK keeps as the plug's toplevel focus. So the
// host holds the focus when any of its toplevels has toplevel focus:
// gtk_window_has_toplevel_focus, which for a plug is the XEMBED focus and for
// an ordinary toplevel (a window the plugin opened) the window manager's.
// Without a display the host has no windows and nothing holds the focus.
//
//   if (!pluginhost::host_holds_focus())
//     pluginhost::drop_browser_focus(*data, std::chrono::steady_clock::now(), times.focus_settle);
//   if (pluginhost::hand_key_to_owner(event)) return;   // not the plugin's
//
// Threads: the GTK thread only (the main thread with a display).

#include <chrono>

#include "pluginhost/plugin_data.h"

union _GdkEvent;

namespace pluginhost {

// True when a toplevel of this process has toplevel focus (see above).
bool host_holds_focus();

// The main loop's focus check once the host holds no focus: every browser of
// the map with a hook listener whose plugin was last told it has the focus
// gets OnFocusChange(false). A browser already told it lost the focus is not
// told again, so the check costs the plugin nothing while the focus stays
// elsewhere. A browser given the focus less than settle before now is left
// alone: XEMBED hands a plug the keyboard only after a round trip through
// the owner (a click makes the plugin's widget take the focus, the plug asks
// its socket for it, the owner moves its focus to the socket and tells the
// plug), and taking the focus from the plugin in between would leave it
// without the keyboard it is about to get. Plugin data lock held by the
// caller.
void drop_browser_focus(PluginData& data, std::chrono::steady_clock::time_point now,
                        std::chrono::milliseconds settle);

// A key the X server delivered straight to one of the host's plugs although
// the plug does not hold the XEMBED focus. That happens when the X focus is
// the owner's toplevel window itself (a window manager puts it there when
// the user clicks into the window) and the pointer is over the plug, a
// descendant of it: the server gives the key to the window under the
// pointer. The key belongs to the owner: the same key goes to the plug's
// socket window as a core key event sent to the owner, whose GTK hands it to
// the toplevel's focus widget, and true tells the caller to drop the event.
// Keys the socket forwarded (sent events) and keys of a plug holding the
// focus are the plug's: false. A plug with the focus and the pointer over
// it gets its keys from the server alone (the owner never sees them), so
// nothing arrives twice.
bool hand_key_to_owner(_GdkEvent* event);

}  // namespace pluginhost
