// Under a display: the embedding socket shows nothing but white while its
// host runs, and the crash text once the host was killed (read back from
// the screen).

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <signal.h>

#include <X11/Xlib.h>

#include <atomic>
#include <vector>
// X11's macros collide with names of the test library.
#undef None
#undef Bool

#include "engine/embedding_window.h"
#include "engine/gtk_thread.h"
#include "tests/support/engine_host_fixture.h"

#include "tests/support/gtk_pump.h"

namespace {

using qvengine::IpEmbeddingWindow;

using qv_test::pump_until;

struct ink {
  int white = 0;
  int dark = 0;   // pixels clearly darker than white
  int other = 0;  // pixels neither white nor dark
  int min_x = 1 << 30, min_y = 1 << 30;
};

ink read_ink(GtkWidget* widget) {
  ink result;
  GdkWindow* window = gtk_widget_get_window(widget);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 0, 0, width, height);
  if (shot == nullptr) return result;
  const int stride = gdk_pixbuf_get_rowstride(shot);
  const int channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      const int level = (p[0] + p[1] + p[2]) / 3;
      if (level < 100) {
        ++result.dark;
        result.min_x = std::min(result.min_x, x);
        result.min_y = std::min(result.min_y, y);
      } else if (level < 250) {
        ++result.other;
      } else {
        ++result.white;
      }
    }
  }
  g_object_unref(shot);
  return result;
}

TEST(EmbeddingWindowDisplayTest, CrashTextAppearsAfterTheHostIsKilled) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  qv_test::one_test_engine engine;
  ASSERT_TRUE(qvengine::gtk_thread::windows_available());
  ASSERT_NE(engine.provider, nullptr);
  qvengine::IpPluginManager& manager = engine.manager;
  auto provider = engine.provider;
  // The parking window is made on this thread once the context runs.
  ASSERT_TRUE(
      pump_until([&] { return provider->parking() != nullptr && provider->parking()->widget() != nullptr; }));

  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(top), 900, 120);
  gtk_window_move(GTK_WINDOW(top), 0, 0);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(top), box);
  gtk_widget_show_all(top);

  int repaints = 0;
  auto window = std::make_shared<IpEmbeddingWindow>(1, provider.get());
  window->set_repaint_request([&repaints](int id) { repaints += id; });
  ASSERT_TRUE(window->create(box));
  gtk_box_set_child_packing(GTK_BOX(box), window->widget(), TRUE, TRUE, 0, GTK_PACK_START);
  EXPECT_NE(window->socket_id(), 0u);

  // The host runs: white only.
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(window->widget()) && repaints > 0; }));
  gtk_widget_queue_draw(window->widget());
  pump_until([] { return false; }, std::chrono::milliseconds(200));
  const ink before = read_ink(window->widget());
  EXPECT_GT(before.white, 800 * 100);
  EXPECT_EQ(before.dark, 0);
  EXPECT_EQ(before.other, 0);
  EXPECT_TRUE(window->status_text().empty());

  // The host is killed: the watchdog sees it, the next draw shows the text.
  ::kill(provider->host_pid(), SIGKILL);
  ASSERT_TRUE(pump_until([&] { return provider->process_status() == qvengine::process_status::crashed; }));
  gtk_widget_queue_draw(window->widget());
  ink after;
  ASSERT_TRUE(pump_until([&] {
    after = read_ink(window->widget());
    return after.dark > 50;
  }));
  EXPECT_EQ(window->status_text(), tools::module_wstring(IpEmbeddingWindow::kCrashedText));
  // The text starts at (20, 20): nothing dark above or left of it.
  EXPECT_GE(after.min_x, 20);
  EXPECT_GE(after.min_y, 20);
  EXPECT_LT(after.min_x, 40);
  EXPECT_LT(after.min_y, 40);

  window.reset();
  gtk_widget_destroy(top);
  manager.ReleasePlugins();
  pump_until([] { return false; }, std::chrono::milliseconds(50));
}

TEST(EmbeddingWindowDisplayTest, ParkHidesAndTheSocketMayGoWithItsContainer) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  qvengine::gtk_thread::adopt_current_thread();
  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(top), box);
  gtk_widget_show_all(top);
  IpEmbeddingWindow window(2, [] { return qvengine::process_status::running; });
  ASSERT_TRUE(window.create(box));
  window.park();
  EXPECT_FALSE(gtk_widget_get_visible(window.widget()));
  // The container goes first: the window forgets its socket.
  gtk_widget_destroy(top);
  EXPECT_EQ(window.widget(), nullptr);
  EXPECT_EQ(window.socket_id(), 0u);
}

}  // namespace

namespace {

// A shown top-level window of the size holding one vertical box (a tab
// page, say); the box.
GtkWidget* shown_box(int width, int height) {
  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(top), width, height);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(top), box);
  gtk_widget_show_all(top);
  return box;
}

// The embedding window made in box and filling it; its socket once mapped,
// null when it was not made or never mapped.
GtkWidget* socket_filling(IpEmbeddingWindow& window, GtkWidget* box) {
  if (!window.create(box)) return nullptr;
  GtkWidget* socket = window.widget();
  gtk_box_set_child_packing(GTK_BOX(box), socket, TRUE, TRUE, 0, GTK_PACK_START);
  return pump_until([&] { return gtk_widget_get_mapped(socket) == TRUE; }) ? socket : nullptr;
}

TEST(EmbeddingWindowDisplayTest, SocketOutlivesItsPlug) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  qvengine::gtk_thread::adopt_current_thread();
  GtkWidget* box = shown_box(300, 200);
  GtkWidget* top = gtk_widget_get_toplevel(box);
  IpEmbeddingWindow window(4, [] { return qvengine::process_status::crashed; });
  GtkWidget* socket = socket_filling(window, box);
  ASSERT_NE(socket, nullptr);
  int added = 0;
  int removed = 0;
  g_signal_connect_swapped(socket, "plug-added", G_CALLBACK(+[](int* n) { ++*n; }), &added);
  // The window's own handler stops the emission (it keeps the socket), so
  // the removal is seen by an emission hook.
  const guint signal = g_signal_lookup("plug-removed", GTK_TYPE_SOCKET);
  const gulong hook = g_signal_add_emission_hook(
      signal, 0,
      +[](GSignalInvocationHint*, guint, const GValue*, gpointer data) -> gboolean {
        ++*static_cast<int*>(data);
        return TRUE;
      },
      &removed, nullptr);

  // A plug of this process stands in for the host's window.
  GtkWidget* plug = gtk_plug_new(static_cast<Window>(window.socket_id()));
  gtk_widget_show(plug);
  ASSERT_TRUE(pump_until([&] { return added == 1; }));
  gtk_widget_destroy(plug);
  ASSERT_TRUE(pump_until([&] { return removed == 1; }));
  g_signal_remove_emission_hook(signal, hook);
  pump_until([] { return false; }, std::chrono::milliseconds(100));
  // Still there, still ours, and it paints the status text.
  EXPECT_EQ(window.widget(), socket);
  EXPECT_NE(window.socket_id(), 0u);
  gtk_widget_queue_draw(socket);
  ASSERT_TRUE(pump_until([&] { return !window.status_text().empty(); }));
  EXPECT_EQ(window.status_text(), tools::module_wstring(IpEmbeddingWindow::kCrashedText));
  gtk_widget_destroy(top);
}

TEST(EmbeddingWindowDisplayTest, GlobalLoseFocusWithOurWidgetFocusedAsksNoHost) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  qv_test::one_test_engine engine;
  ASSERT_NE(engine.provider, nullptr);
  qvengine::IpPluginManager& manager = engine.manager;

  GtkWidget* top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(top), entry);
  gtk_widget_show_all(top);
  gtk_window_present(GTK_WINDOW(top));
  gtk_widget_grab_focus(entry);
  ASSERT_TRUE(pump_until([&] { return gtk_window_has_toplevel_focus(GTK_WINDOW(top)) == TRUE; }))
      << "the window manager never focused the window";
  ASSERT_TRUE(qvengine::detail::ui_has_focus_window());

  // Done runs at once, on this thread, before anything could be answered.
  int calls = 0;
  manager.GlobalLoseFocus([&calls] { ++calls; });
  EXPECT_EQ(calls, 1);
  gtk_widget_destroy(top);
  pump_until([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_FALSE(qvengine::detail::ui_has_focus_window());
}

// A plug of another X client, as a host process's is: a plain window made
// in the socket on a connection of its own, which sees its own structure
// events.
class ForeignPlug {
 public:
  ForeignPlug(unsigned long socket, int width, int height)
      : display_(XOpenDisplay(gdk_display_get_name(gdk_display_get_default()))) {
    if (display_ == nullptr) return;
    window_ = XCreateSimpleWindow(display_, socket, 0, 0, width, height, 0, 0, 0);
    XSelectInput(display_, window_, StructureNotifyMask);
    XFlush(display_);
  }
  ~ForeignPlug() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  ForeignPlug(const ForeignPlug&) = delete;
  ForeignPlug& operator=(const ForeignPlug&) = delete;

  bool ok() const { return display_ != nullptr && window_ != 0; }
  unsigned long window() const { return window_; }
  // Asks for a new size, as a plug's toplevel does when its content grows:
  // the socket's client gets the request, the window keeps its size.
  void ask_size(int width, int height) {
    XResizeWindow(display_, window_, width, height);
    XFlush(display_);
  }
  // The ConfigureNotify events of the plug's window received so far.
  std::vector<XConfigureEvent> take_configures() {
    std::vector<XConfigureEvent> seen;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ConfigureNotify && event.xconfigure.window == window_)
        seen.push_back(event.xconfigure);
    }
    return seen;
  }
  void size(int& width, int& height) const {
    XWindowAttributes attributes;
    width = height = 0;
    if (XGetWindowAttributes(display_, window_, &attributes) != 0) {
      width = attributes.width;
      height = attributes.height;
    }
  }

 private:
  Display* display_;
  unsigned long window_ = 0;
};

// A plug's toplevel paints nothing after a size request until a
// ConfigureNotify answers it. The request is answered at once, with the
// plug's present geometry, whether the socket is shown or in a hidden tab
// (where the socket itself would answer only once shown, and not always);
// the socket still sizes the plug to its allocation when it shows.
TEST(EmbeddingWindowDisplayTest, APlugsSizeRequestIsAnsweredAtOnceWhetherTheSocketIsShownOrHidden) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  qvengine::gtk_thread::adopt_current_thread();
  for (const bool hidden : {true, false}) {
    SCOPED_TRACE(hidden ? "a hidden socket" : "a shown socket");
    // The tab page that holds the socket.
    GtkWidget* page = shown_box(400, 200);
    GtkWidget* top = gtk_widget_get_toplevel(page);
    IpEmbeddingWindow window(6, [] { return qvengine::process_status::running; });
    GtkWidget* socket = socket_filling(window, page);
    ASSERT_NE(socket, nullptr);
    if (hidden) {
      gtk_widget_hide(page);
      ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(socket) == FALSE; }));
    }

    ForeignPlug plug(window.socket_id(), 200, 100);
    ASSERT_TRUE(plug.ok());
    ASSERT_TRUE(pump_until([&] { return gtk_socket_get_plug_window(GTK_SOCKET(socket)) != nullptr; }));
    pump_until([] { return false; }, std::chrono::milliseconds(100));
    plug.take_configures();

    int width = 0, height = 0;
    plug.size(width, height);
    plug.ask_size(width + 100, height + 50);
    std::vector<XConfigureEvent> answers;
    ASSERT_TRUE(pump_until([&] {
      for (const XConfigureEvent& answer : plug.take_configures()) answers.push_back(answer);
      return !answers.empty();
    })) << "the plug's size request stays unanswered";
    if (hidden) {
      // The socket decides the plug's size: nothing has changed yet, and
      // the answer says so.
      int now_width = 0, now_height = 0;
      plug.size(now_width, now_height);
      EXPECT_EQ(now_width, width);
      EXPECT_EQ(now_height, height);
      EXPECT_TRUE(answers.front().send_event);
      EXPECT_EQ(answers.front().width, width);
      EXPECT_EQ(answers.front().height, height);

      // Shown: the socket sizes the plug to its allocation, as before.
      gtk_widget_show(page);
      GtkAllocation allocation = {};
      ASSERT_TRUE(pump_until([&] {
        gtk_widget_get_allocation(socket, &allocation);
        plug.size(now_width, now_height);
        return gtk_widget_get_mapped(socket) && now_width == allocation.width &&
               now_height == allocation.height;
      })) << "plug "
          << now_width << "x" << now_height << ", socket " << allocation.width << "x" << allocation.height;
    }
    gtk_widget_destroy(top);
    pump_until([] { return false; }, std::chrono::milliseconds(50));
  }
}

}  // namespace
