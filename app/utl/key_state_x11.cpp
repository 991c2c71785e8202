#include "app/utl/key_state.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace utl {

bool IsLeftAltDown() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = gdk_x11_display_get_xdisplay(display);
  const KeyCode code = XKeysymToKeycode(x, XK_Alt_L);
  if (code == 0) return false;
  // The server's key map: one bit per key code, down or up now.
  char keys[32] = {};
  XQueryKeymap(x, keys);
  return (keys[code / 8] & (1 << (code % 8))) != 0;
}

}  // namespace utl
