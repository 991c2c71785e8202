// The host's X errors on a display: a request to one of its windows that the
// embedding program destroyed fails at the display, and the host goes on.

#include <gtest/gtest.h>

// After GoogleTest: X11 defines None, Bool and other plain names as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "pluginhost/x_errors.h"

namespace {

// A window that existed and was destroyed, as a host's plug is with the
// socket it sat in.
::Window destroyed_window(Display* x) {
  const ::Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(x, window);
  XSync(x, False);
  return window;
}

// What a plug does as it is hidden: it writes its embedding information.
void write_embedding_info(Display* x, ::Window window) {
  const Atom info = XInternAtom(x, "_XEMBED_INFO", False);
  const long data[2] = {0, 0};
  XChangeProperty(x, window, info, info, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(data),
                  2);
}

TEST(HostXErrorsTest, ARequestToADestroyedWindowLeavesTheHostRunningAndItsOwnTrapsWorking) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GdkDisplay* display = gdk_display_get_default();
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  pluginhost::ignore_x_errors(display);

  // The toolkit's default handling ends the process at the error, which
  // arrives during the round trip.
  write_embedding_info(x, destroyed_window(x));
  XSync(x, False);

  // The host's own trap still gets its error, and the display still serves.
  gdk_x11_display_error_trap_push(display);
  write_embedding_info(x, destroyed_window(x));
  EXPECT_EQ(gdk_x11_display_error_trap_pop(display), BadWindow);
  gdk_x11_display_error_trap_push(display);
  write_embedding_info(x, DefaultRootWindow(x));
  EXPECT_EQ(gdk_x11_display_error_trap_pop(display), Success);
}

}  // namespace
