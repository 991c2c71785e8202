#include <gdk/gdkx.h>

#include "pluginhost/x_errors.h"

namespace pluginhost {

void ignore_x_errors(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  // A trap that is never popped: it takes every error no newer trap takes.
  gdk_x11_display_error_trap_push(display);
}

}  // namespace pluginhost
