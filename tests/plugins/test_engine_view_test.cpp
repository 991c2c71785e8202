// The test engine's picture of its page, inside a widget of the host, on a
// display.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <sstream>
#include <string>

#include "plugin_api/plugin_interface.h"

namespace {

struct quiet_listener : plugin_api::IPluginListenerApi, plugin_api::IBrowserIdListener {
  void OnNavigate(const char16_t*) override {}
  void OnDocumentComplete() override {}
  void OnMouseButton(int, int, int, int) override {}
  void OnBrowserReady(int) override {}
  void OnBrowserDestroyed() override { destroyed = true; }
  void OnConsoleMessage(const char16_t*) override {}
  void OnNavigateOfLoad(const char16_t*, unsigned) override {}
  void OnDocumentCompleteOfLoad(unsigned) override {}
  void set_instance_id(int h) override { handle = h; }
  int handle = -1;
  bool destroyed = false;
};

GtkWidget* only_child(GtkWidget* container) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  GtkWidget* child = children ? GTK_WIDGET(children->data) : nullptr;
  g_list_free(children);
  return child;
}

// Loads the test engine and initialises it with no parameters.
void load_test_engine(plugin_api::PluginApi& api) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  void* module = dlopen(QV_TESTENGINE_DIR "/testengine.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  void** slots = reinterpret_cast<void**>(&api);
  for (int i = 0; i < plugin_api::plugin_entry_count; ++i)
    slots[i] = dlsym(module, plugin_api::plugin_entry_names[i]);
  std::istringstream parameters("");
  tools::module_wstring error;
  ASSERT_TRUE(api.InitializePlugin(parameters, error));
}

TEST(TestEngineViewTest, DrawsItsPageInsideTheEmbedderAndLeavesWithTheBrowser) {
  plugin_api::PluginApi api{};
  ASSERT_NO_FATAL_FAILURE(load_test_engine(api));

  GtkWidget* embedder = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_realize(embedder);
  quiet_listener listener;
  ASSERT_TRUE(api.CreateBrowser(embedder, {0, 0, 320, 240}, &listener, &listener));
  GtkWidget* view = only_child(embedder);
  ASSERT_NE(view, nullptr);
  GtkWidget* area = only_child(view);
  ASSERT_TRUE(GTK_IS_DRAWING_AREA(area));
  api.LoadUri(listener.handle, u"http://a.test/");
  // A browser longer than an X window can be: the area stays within the
  // server's bounds and still draws the browser's picture where it lies.
  struct place_case {
    const char* name;
    plugin_api::browser_rect rect;
    int height;            // of the area
    std::uint32_t topRow;  // what its top rows show
  };
  const place_case cases[] = {
      {"a page", {10, 20, 200, 100}, 100, 0xD9D9D9},
      {"a long page at its top", {0, -20, 200, 69000}, 32767, 0xD9D9D9},
      {"a long page far down", {0, -50000, 200, 69000}, 32767, 0xFFFFFF},
  };
  for (const place_case& c : cases) {
    SCOPED_TRACE(c.name);
    api.SetPositionAndSize(listener.handle, c.rect, 0);
    int width = 0, height = 0;
    gtk_widget_get_size_request(area, &width, &height);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, c.height);

    GtkAllocation allocation{0, 0, 200, 100};
    gtk_widget_size_allocate(area, &allocation);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 100);
    cairo_t* cr = cairo_create(surface);
    gboolean handled = FALSE;
    g_signal_emit_by_name(area, "draw", cr, &handled);  // draws without mapping the window
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    auto pixel = [&](int x, int y) {
      return *reinterpret_cast<const uint32_t*>(pixels + y * stride + x * 4) & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(190, 90), 0xFFFFFFu);  // the page
    EXPECT_EQ(pixel(190, 5), c.topRow);    // the header bar, where it shows
    cairo_surface_destroy(surface);
  }

  api.DestroyBrowser(listener.handle);
  EXPECT_TRUE(listener.destroyed);
  EXPECT_EQ(only_child(embedder), nullptr);
  gtk_widget_destroy(embedder);
  api.DeinitializePlugin();
}

// Warnings and criticals of GObject and GTK (a freed widget touched, a
// widget moved in a container that no longer holds it).
int complaints = 0;
void count_complaint(const gchar*, GLogLevelFlags, const gchar*, gpointer) {
  ++complaints;
}

TEST(TestEngineViewTest, BrowserTakesRequestsAndEndsCleanlyAfterItsEmbedderWasDestroyedFromOutside) {
  plugin_api::PluginApi api{};
  ASSERT_NO_FATAL_FAILURE(load_test_engine(api));

  GtkWidget* embedder = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_realize(embedder);
  quiet_listener listener;
  ASSERT_TRUE(api.CreateBrowser(embedder, {0, 0, 320, 240}, &listener, &listener));
  // The owner's window goes first, and the host's embedder with it.
  gtk_widget_destroy(embedder);

  const GLogLevelFlags levels = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
  const guint gobject = g_log_set_handler("GLib-GObject", levels, count_complaint, nullptr);
  const guint gtk = g_log_set_handler("Gtk", levels, count_complaint, nullptr);
  complaints = 0;
  // Requests that were still on their way when the embedder went: the page
  // is moved, sized, drawn and zoomed with nothing to show it in.
  api.SetPositionAndSize(listener.handle, {10, 20, 200, 100}, 0);
  api.Redraw(listener.handle);
  api.SetZoomLevel(listener.handle, 2.0f);
  api.DestroyBrowser(listener.handle);
  g_log_remove_handler("Gtk", gtk);
  g_log_remove_handler("GLib-GObject", gobject);
  EXPECT_TRUE(listener.destroyed);
  EXPECT_EQ(0, complaints);
  api.DeinitializePlugin();
}

}  // namespace
