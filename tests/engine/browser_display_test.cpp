// Under a display: the host's browser window really sits inside the
// caller's window (the X11 window tree), follows its size, and leaves it
// when the browser ends. Creations still waiting to run when their provider
// goes leave the caller's window alone.

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <string>
#include <thread>

// Before the windows helpers, whose detail namespace hides the task queue's.
#include "engine/browser.h"
#include "engine/embedding_window.h"
#include "engine/gtk_thread.h"
#include "engine/plugin_provider.h"
#include "engine/provider_browsers.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/support/engine_host_fixture.h"
#include "tools/task_queue.h"
#include "tools/windows_task_queue.h"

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

// A host process that is always running, for browsers made without one.
struct running_status : qvengine::process_status_source {
  qvengine::process_status::E process_status() const override { return qvengine::process_status::running; }
};

TEST(BrowserDisplayTest, HostWindowSitsInsideTheCallersWindowAndFollowsItsSize) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  qv_test::one_test_engine engine;
  ASSERT_TRUE(qvengine::gtk_thread::windows_available());
  ASSERT_NE(engine.provider, nullptr);
  qvengine::IpPluginManager& manager = engine.manager;
  auto provider = engine.provider;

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

// A view that holds the socket in a GtkFixed places its browser while GTK
// lays the fixed out (the toolkit's size events come during that layout):
// the socket's size asked for then may be dropped, and the placement asked
// again once the layout is over, unchanged, still gives the socket the
// fixed's size.
TEST(BrowserDisplayTest, ASocketPlacedDuringItsContainersLayoutTakesTheContainersSize) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  qv_test::one_test_engine engine;
  ASSERT_TRUE(qvengine::gtk_thread::windows_available());
  ASSERT_NE(engine.provider, nullptr);
  auto provider = engine.provider;

  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(top), 400, 300);
  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(top), fixed);
  gtk_widget_show_all(top);
  ASSERT_TRUE(pump_until(
      [&] { return gtk_widget_get_mapped(top) && gtk_widget_get_allocated_height(fixed) == 300; }));

  auto listener = std::make_shared<qv_test::recording_listener>();
  qvengine::Browser browser;
  provider->create_browser(fixed, {0, 0, 400, 300}, listener, browser);
  ASSERT_TRUE(pump_until([&] { return listener->calls().size() >= 1; }));
  ASSERT_EQ(listener->calls().front(), "ready window");
  auto window = provider->embedding_window_of(browser.browser_id());
  ASSERT_TRUE(window);
  GtkWidget* socket = window->widget();
  browser.SetPositionAndSize({0, 0, 400, 300}, true);
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_allocated_height(socket) == 300; }));

  // Each new size of the fixed places the browser from inside the layout.
  struct placing {
    qvengine::Browser* browser;
    int placements = 0;
  } during{&browser};
  const gulong handler = g_signal_connect(
      fixed, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* allocation, gpointer data) {
        auto* p = static_cast<placing*>(data);
        p->browser->SetPositionAndSize({0, 0, allocation->width, allocation->height}, true);
        ++p->placements;
      }),
      &during);
  struct Case {
    int width, height;
  };
  for (const Case& c : {Case{500, 350}, Case{560, 380}, Case{600, 420}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const int before = during.placements;
    gtk_window_resize(GTK_WINDOW(top), c.width, c.height);
    ASSERT_TRUE(pump_until([&] {
      return during.placements > before && gtk_widget_get_allocated_width(fixed) == c.width &&
             gtk_widget_get_allocated_height(fixed) == c.height;
    }));
    // The layout is over: the view places the browser once more, as it was.
    browser.SetPositionAndSize({0, 0, c.width, c.height}, true);
    EXPECT_TRUE(pump_until([&] {
      return gtk_widget_get_allocated_width(socket) == c.width &&
             gtk_widget_get_allocated_height(socket) == c.height;
    })) << "the socket is "
        << gtk_widget_get_allocated_width(socket) << "x" << gtk_widget_get_allocated_height(socket);
  }
  g_signal_handler_disconnect(fixed, handler);

  browser.DestroyBrowser();
  ASSERT_TRUE(pump_until([&] { return !provider->has_browser(browser.browser_id()); }));
  window.reset();
  gtk_widget_destroy(top);
  engine.manager.ReleasePlugins();
  pump_until([] { return false; }, std::chrono::milliseconds(50));
}

// A slow host (each placement takes longer than its turn at the channel)
// still has placements of a browser waiting when the caller's window goes
// with the browser: the host's plug goes with the caller's socket before the
// host has taken the rest. The host takes them without a window, ends that
// browser and makes the next one.
TEST(BrowserDisplayTest, AHostOutlivesItsPlugGoingWhilePlacementsForItStillWait) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  qv_test::one_test_engine engine("hang=SetPositionAndSize\nhang_ms=150\n");
  ASSERT_TRUE(qvengine::gtk_thread::windows_available());
  ASSERT_NE(engine.provider, nullptr);
  qvengine::IpPluginManager& manager = engine.manager;
  auto provider = engine.provider;
  auto shown_window = [] {
    GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(top), 400, 300);
    gtk_widget_show_all(top);
    return top;
  };

  GtkWidget* first = shown_window();
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(first); }));
  auto listener = std::make_shared<qv_test::recording_listener>();
  qvengine::Browser browser;
  provider->create_browser(first, {0, 0, 400, 300}, listener, browser);
  ASSERT_TRUE(pump_until([&] { return !listener->calls().empty(); }));
  ASSERT_EQ(listener->calls().front(), "ready window");
  const ::Window socket = provider->embedding_window_of(browser.browser_id())->socket_id();
  ASSERT_TRUE(pump_until([&] { return !children_of(socket).empty(); })) << "the plug is in the socket";

  for (int x = 1; x <= 5; ++x) browser.SetBaseBrowserOffset(x, 0);
  browser.DestroyBrowser();
  gtk_widget_destroy(first);

  GtkWidget* second = shown_window();
  auto next = std::make_shared<qv_test::recording_listener>();
  qvengine::Browser again;
  provider->create_browser(second, {0, 0, 400, 300}, next, again);
  ASSERT_TRUE(pump_until([&] { return !next->calls().empty(); })) << "the host made no next browser";
  EXPECT_EQ(next->calls().front(), "ready window");
  EXPECT_TRUE(provider->is_process_running());

  again.DestroyBrowser();
  gtk_widget_destroy(second);
  manager.ReleasePlugins();
  pump_until([] { return false; }, std::chrono::milliseconds(50));
}

// Browsers turned on and off fast: every creation waits in the window task
// queue and on the GTK thread, and the provider's browsers may be gone before
// any of them runs (the provider was released meanwhile). Kept, the creations
// of the browsers still wanted put their sockets into the caller's container
// and, with no host to ask, tell their listener; gone, they do nothing. The
// browsers live in storage of the test, whose bytes are overwritten as soon
// as they are gone, as memory handed out again would be: a creation that
// still reached into them would not pass by luck.
TEST(BrowserDisplayTest, CreationsWhoseBrowsersAreGoneBeforeTheyRunDoNothing) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  qvengine::gtk_thread::adopt_current_thread();
  ASSERT_TRUE(qvengine::gtk_thread::windows_available());
  running_status status;
  struct case_t {
    const char* name;
    bool browsers_kept;
    std::size_t sockets;
  };
  const case_t cases[] = {{"browsers kept", true, 4}, {"browsers gone", false, 0}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(top), fixed);
    gtk_window_set_default_size(GTK_WINDOW(top), 300, 200);
    gtk_widget_show_all(top);
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(fixed); }));

    tools::windows::windows_task_queue window_queue;
    window_queue.start();
    tools::task_queue notifications;
    alignas(qvengine::provider_browsers) unsigned char storage[sizeof(qvengine::provider_browsers)];
    auto* browsers = new (storage) qvengine::provider_browsers(&window_queue, &notifications, status);
    bool browsers_gone = false;
    auto end_browsers = [&] {
      if (browsers_gone) return;
      browsers->~provider_browsers();
      std::memset(storage, 0xA5, sizeof storage);
      browsers_gone = true;
    };
    auto listener = std::make_shared<qv_test::recording_listener>();
    // On, off, on, off ... : every second browser is destroyed before its
    // creation ran.
    for (int i = 0; i < 8; ++i) {
      const int id = browsers->reserve_id();
      browsers->create(id, fixed, {0, 0, 100, 80}, listener);
      if (i % 2 == 1) browsers->destroy_browser(id);
    }
    if (!c.browsers_kept) end_browsers();

    // The queue runs its tasks in order, and the GTK thread its pieces: once
    // this marker's piece ran, every creation has had its turn.
    bool marker_ran = false;
    window_queue.post([&marker_ran] { qvengine::gtk_thread::post([&marker_ran] { marker_ran = true; }); });
    ASSERT_TRUE(pump_until([&] { return marker_ran; }));

    GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
    EXPECT_EQ(g_list_length(children), c.sockets);
    g_list_free(children);
    EXPECT_EQ(listener->count("ready null"), c.sockets) << "no host: each creation still wanted says so";
    EXPECT_EQ(listener->calls().size(), c.sockets);

    end_browsers();
    window_queue.stop();
    gtk_widget_destroy(top);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
}

// A creation waits for its piece on the GTK thread. When the GTK thread
// itself ends the browsers or stops the window queue, it runs no piece until
// that is done: the creation stops waiting then, instead of holding the
// queue (and a stopping GTK thread) until its time limit.
TEST(BrowserDisplayTest, ACreationWaitingForTheGtkThreadLetsTheBrowsersGoAndTheQueueStop) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  qvengine::gtk_thread::adopt_current_thread();
  ASSERT_TRUE(qvengine::gtk_thread::windows_available());
  running_status status;
  // Half the creation's own limit: a wait that reaches it was not cut short.
  const auto bound = std::chrono::seconds(qvengine::provider_browsers::kEmbedWaitSeconds / 2);
  for (const bool stop_queue : {false, true}) {
    SCOPED_TRACE(stop_queue ? "window queue stopped" : "browsers gone");
    GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(top), fixed);
    gtk_widget_show_all(top);
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(fixed); }));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }

    tools::windows::windows_task_queue window_queue;
    window_queue.start();
    tools::task_queue notifications;
    auto browsers = std::make_unique<qvengine::provider_browsers>(&window_queue, &notifications, status);
    auto listener = std::make_shared<qv_test::recording_listener>();
    // The queue holds the creation until the test lets it go.
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    window_queue.post([held] { held.wait(); });
    browsers->create(browsers->reserve_id(), fixed, {0, 0, 100, 80}, listener);
    const int waiting = qvengine::gtk_thread::pieces_waiting();
    release.set_value();
    // The creation has posted its piece and waits: the GTK thread (this one)
    // iterates nothing meanwhile, so the piece stays queued. The display's
    // own events may be pending as well; they are not what is waited for.
    ASSERT_TRUE(
        qv_test::eventually([&] { return qvengine::gtk_thread::pieces_waiting() == waiting + 1; }, bound))
        << "the creation posted no piece";

    if (stop_queue) {
      std::future<void> stopped = std::async(std::launch::async, [&] { window_queue.stop(); });
      EXPECT_EQ(stopped.wait_for(bound), std::future_status::ready) << "the stop waited for the creation";
      stopped.wait();
      browsers.reset();
    } else {
      browsers.reset();
      // The queue's next task runs once the creation stopped waiting.
      std::promise<void> next;
      std::future<void> ran = next.get_future();
      window_queue.post([&next] { next.set_value(); });
      EXPECT_EQ(ran.wait_for(bound), std::future_status::ready) << "the queue still waited for the creation";
      ran.wait();
      window_queue.stop();
    }
    // The piece runs now and, its browsers gone, makes no socket.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
    EXPECT_EQ(g_list_length(children), 0u);
    g_list_free(children);
    gtk_widget_destroy(top);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
}

}  // namespace
