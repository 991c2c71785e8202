// WebKit alone in a window of its own, for the benchmarks that set the
// program against the engine it embeds: one WebKitWebView filling an
// undecorated window of the size given, painting as the program's WebKit
// engine paints (no compositing), with nothing of the program around it.
//
//   qv_bench_bare_webkit WIDTH HEIGHT
//
// Reads commands on stdin, one a line:
//   load URL        loads the address
//   size W H        gives the window (and the view) a new size
// and writes on stdout, one a line:
//   window XID      once the window is mapped at its size (the X window)
//   finished URL    when a load finished
// It ends when stdin closes.

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Bare {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  int width = 0, height = 0;
  bool announced = false;
};

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

void Resize(Bare& bare, int width, int height) {
  bare.width = width;
  bare.height = height;
  gtk_widget_set_size_request(GTK_WIDGET(bare.view), width, height);
  gtk_window_resize(GTK_WINDOW(bare.window), width, height);
}

// The window is announced once it is mapped and its view has the size
// asked for (GTK sizes a window before it makes its X window).
void Announce(Bare& bare) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(bare.view), &allocation);
  GdkWindow* window = gtk_widget_get_window(bare.window);
  if (bare.announced || allocation.width != bare.width || allocation.height != bare.height ||
      window == nullptr || !GDK_IS_X11_WINDOW(window) || !gtk_widget_get_mapped(bare.window))
    return;
  bare.announced = true;
  Say("window " + std::to_string(gdk_x11_window_get_xid(window)));
}

void OnAllocated(GtkWidget*, GdkRectangle*, gpointer data) {
  Announce(*static_cast<Bare*>(data));
}

gboolean OnMapped(GtkWidget*, GdkEvent*, gpointer data) {
  Announce(*static_cast<Bare*>(data));
  return FALSE;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const gchar* uri = webkit_web_view_get_uri(view);
  Say(std::string("finished ") + (uri != nullptr ? uri : ""));
}

gboolean OnCommand(GIOChannel* channel, GIOCondition condition, gpointer data) {
  auto* bare = static_cast<Bare*>(data);
  gchar* line = nullptr;
  gsize length = 0;
  const GIOStatus status = (condition & G_IO_IN) != 0
                               ? g_io_channel_read_line(channel, &line, &length, nullptr, nullptr)
                               : G_IO_STATUS_EOF;
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  if (line == nullptr) return G_SOURCE_CONTINUE;
  std::string text(line, length);
  g_free(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (text.rfind("load ", 0) == 0) {
    webkit_web_view_load_uri(bare->view, text.c_str() + 5);
  } else if (text.rfind("size ", 0) == 0) {
    int width = 0, height = 0;
    if (std::sscanf(text.c_str() + 5, "%d %d", &width, &height) == 2 && width > 0 && height > 0) {
      bare->announced = false;
      Resize(*bare, width, height);
    }
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  // The program's WebKit engine paints without compositing; so does this.
  ::setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  gtk_init(&argc, &argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  Bare bare;
  bare.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(bare.window), FALSE);
  gtk_window_set_title(GTK_WINDOW(bare.window), "bare WebKit");
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  bare.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings));
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(bare.window), GTK_WIDGET(bare.view));
  g_signal_connect(bare.view, "load-changed", G_CALLBACK(OnLoadChanged), &bare);
  g_signal_connect(bare.view, "size-allocate", G_CALLBACK(OnAllocated), &bare);
  g_signal_connect(bare.window, "map-event", G_CALLBACK(OnMapped), &bare);
  Resize(bare, std::atoi(argv[1]), std::atoi(argv[2]));
  gtk_window_move(GTK_WINDOW(bare.window), 0, 0);
  gtk_widget_show_all(bare.window);

  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnCommand, &bare);
  gtk_main();
  g_io_channel_unref(input);
  gtk_widget_destroy(bare.window);
  return 0;
}
