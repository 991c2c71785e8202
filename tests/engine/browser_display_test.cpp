// Under a display: the host's browser window really sits inside the
// caller's window (the X11 window tree), follows its size, and leaves it
// when the browser ends.

#include <memory>

// Before the windows helpers, whose detail namespace hides the task queue's.
#include "engine/browser.h"
#include "engine/embedding_window.h"
#include "engine/gtk_thread.h"
#include "engine/plugin_provider.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/support/engine_host_fixture.h"

#include <gtest/gtest.h>

// After GoogleTest: X11 defines None, Bool and other plain names as macros.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
// X11's macros collide with names of the test library.
#undef None
#undef Bool

#include "tests/support/gtk_pump.h"

namespace {

using qv_test::pump_until;

// The X11 children of a window, with their sizes.
struct child_window {
  ::Window id;
  int width;
  int height;
};
std::vector<child_window> children_of(::Window parent) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XSync(display, False);
  ::Window root = 0, up = 0, *list = nullptr;
  unsigned count = 0;
  std::vector<child_window> out;
  if (!XQueryTree(display, parent, &root, &up, &list, &count)) return out;
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(display, list[i], &a)) out.push_back({list[i], a.width, a.height});
  }
  if (list) XFree(list);
  return out;
}

TEST(BrowserDisplayTest, HostWindowSitsInsideTheCallersWindowAndFollowsItsSize) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  qv_test::install_folder install;
  qv_test::install_folder::set_entries({""});
  qvengine::IpPluginManager manager(qv_test::install_folder::environment());
  ASSERT_TRUE(qvengine::gtk_thread::windows_available());
  manager.LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
  ASSERT_EQ(manager.browser_plugins().size(), 1u);
  auto provider = manager.browser_plugins().at(0);

  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(top), 400, 300);
  gtk_widget_show_all(top);
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(top); }));

  auto listener = std::make_shared<qv_test::recording_listener>();
  qvengine::Browser browser;
  provider->create_browser(top, {0, 0, 400, 300}, listener, browser);
  ASSERT_TRUE(pump_until([&] { return listener->calls().size() >= 1; }));
  EXPECT_EQ(listener->calls().front(), "ready window");

  auto window = provider->embedding_window_of(browser.browser_id());
  ASSERT_TRUE(window);
  const ::Window socket = window->socket_id();
  ASSERT_NE(socket, 0u);
  // The socket is a child of the caller's window, the host's plug a child
  // of the socket.
  const ::Window caller = gdk_x11_window_get_xid(gtk_widget_get_window(top));
  bool socket_inside = false;
  for (const auto& c : children_of(caller)) socket_inside |= c.id == socket;
  EXPECT_TRUE(socket_inside);
  ASSERT_TRUE(pump_until([&] { return !children_of(socket).empty(); }));

  // The caller's window grows: so does the host's.
  gtk_window_resize(GTK_WINDOW(top), 500, 350);
  browser.SetPositionAndSize({0, 0, 500, 350}, true);
  ASSERT_TRUE(pump_until([&] {
    const auto plugs = children_of(socket);
    return !plugs.empty() && plugs.front().width == 500 && plugs.front().height == 350;
  }));

  // The browser ends: its socket is hidden at once and then goes.
  browser.DestroyBrowser();
  EXPECT_FALSE(gtk_widget_get_visible(window->widget()));
  ASSERT_TRUE(pump_until([&] { return !provider->has_browser(1); }));
  window.reset();

  gtk_widget_destroy(top);
  manager.ReleasePlugins();
  pump_until([] { return false; }, std::chrono::milliseconds(50));
}

}  // namespace
