// The WebKit plugin inside an owner window over XEMBED: an owner process
// (socket_owner.cpp) holds a GtkSocket in its toplevel, this process makes
// the GtkPlug from the socket's id as the host does and gives it to the
// plugin as its embedder; the page shows inside the owner's window without
// the browser's size reaching the owner. Run twice (one build, ctest's two
// tests): with compositing switched off as every other test runs WebKit,
// and, with QV_WEBKIT_USERS_ENVIRONMENT set, in the environment a user
// starts the program in, where the plugin alone decides how WebKit paints.

#include <dlfcn.h>
#include <gtest/gtest.h>  // before Xlib, whose macros clash with its names
#include <signal.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plugin_api/plugin_interface.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/eventually.h"
#include "tests/support/text.h"
#include "tests/support/window_capture.h"

namespace {

using namespace std::chrono_literals;

struct recorder : plugin_api::IPluginListenerApi, plugin_api::IBrowserIdListener {
  void OnNavigate(const char16_t* url) override { reports.push_back("navigate " + qv_test::narrow(url)); }
  void OnDocumentComplete() override { reports.push_back("complete"); }
  void OnMouseButton(int, int, int, int) override { reports.push_back("button"); }
  void OnBrowserReady(int window) override {
    readyWindow = window;
    reports.push_back("ready");
  }
  void OnBrowserDestroyed() override { reports.push_back("destroyed"); }
  void OnConsoleMessage(const char16_t* text) override {
    reports.push_back("console " + qv_test::narrow(text));
  }
  void set_instance_id(int id) override { handle = id; }

  bool saw(const std::string& report) const {
    for (const std::string& r : reports) {
      if (r == report) return true;
    }
    return false;
  }

  std::vector<std::string> reports;
  int handle = -1;
  int readyWindow = -1;
};

// Runs the GTK main loop until done() holds; false after the bound.
bool run_until(const std::function<bool()>& done, std::chrono::milliseconds bound = 20s) {
  // A tick keeps the blocking iteration from waiting past the bound.
  guint tick = g_timeout_add(
      20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  const bool ok = qv_test::eventually(done, bound, [] { g_main_context_iteration(nullptr, TRUE); });
  g_source_remove(tick);
  return ok;
}

// Runs the main loop until everything pending before now has run.
void idle_pass() {
  bool ran = false;
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &ran, nullptr);
  run_until([&] { return ran; });
}

template <class Fn>
Fn entry(void* library, const char* name) {
  return reinterpret_cast<Fn>(dlsym(library, name));
}

TEST(WebKitEmbeddingTest, ThePageShowsInsideTheOwnersWindowWhichKeepsItsSizeAndFocusMovesOnRequest) {
  // Run as the program runs it (compositing off), or, with
  // QV_WEBKIT_USERS_ENVIRONMENT set, as the user's environment leaves it.
  if (std::getenv("QV_WEBKIT_USERS_ENVIRONMENT") != nullptr) {
    unsetenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  } else {
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  }
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  void* library = dlopen(QV_OUTPUT_DIR "/plugins/webkit.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  std::istringstream parameters("");
  tools::module_wstring error;
  ASSERT_TRUE(entry<plugin_api::InitializePlugin_fn>(library, "InitializePlugin")(parameters, error));

  qv_test::page_server server(
      std::map<std::string, std::string>{{"/colour",
                                          "<!DOCTYPE html><style>html, body { margin: 0; height: 100% } "
                                          "body { background: rgb(200, 40, 120) }</style>"}});

  // The owner, in a process of its own.
  FILE* ownerProcess = popen(QV_TEST_BINARY_DIR "/qv_test_socket_owner", "r");
  ASSERT_NE(ownerProcess, nullptr);
  unsigned long socketId = 0, ownerWindow = 0;
  int ownerPid = 0;
  ASSERT_EQ(std::fscanf(ownerProcess, "%lu %lu %d", &socketId, &ownerWindow, &ownerPid), 3);
  struct owner_end {
    FILE* process;
    int pid;
    ~owner_end() {
      kill(pid, SIGTERM);
      pclose(process);
    }
  } ownerEnd{ownerProcess, ownerPid};

  // The host's side: a plug made from the socket's id.
  GtkWidget* plug = gtk_plug_new(socketId);
  gtk_widget_show(plug);
  ASSERT_TRUE(run_until([&] { return gtk_plug_get_embedded(GTK_PLUG(plug)); }));

  recorder r;
  // Far larger than the owner's window, as a browser sized to its page is.
  ASSERT_TRUE(
      entry<plugin_api::CreateBrowser_fn>(library, "CreateBrowser")(plug, {0, 0, 1600, 1200}, &r, &r));
  ASSERT_GT(r.handle, 0);
  ASSERT_TRUE(run_until([&] { return r.saw("ready"); }));
  EXPECT_EQ(r.readyWindow, static_cast<int>(gdk_x11_window_get_xid(gtk_widget_get_window(plug))));

  const std::string url = server.url("/colour");
  const std::u16string wide(url.begin(), url.end());
  entry<plugin_api::LoadUri_fn>(library, "LoadUri")(r.handle, wide.c_str());
  ASSERT_TRUE(run_until([&] { return r.saw("complete"); }));
  EXPECT_TRUE(r.saw("navigate " + url));

  double share = 0;
  run_until([&] { return (share = qv_test::colour_share(ownerWindow, 200, 40, 120)) >= 0.95; }, 10s);
  EXPECT_GE(share, 0.95);

  // Moved and still larger than the owner: the owner keeps its size.
  GtkWidget* layout = gtk_bin_get_child(GTK_BIN(plug));
  ASSERT_NE(layout, nullptr);
  GList* children = gtk_container_get_children(GTK_CONTAINER(layout));
  ASSERT_NE(children, nullptr);
  GtkWidget* view = GTK_WIDGET(children->data);
  g_list_free(children);
  EXPECT_TRUE(run_until([&] { return gtk_widget_get_allocated_width(view) == 1600; }));
  entry<plugin_api::SetPositionAndSize_fn>(library, "SetPositionAndSize")(r.handle, {-100, -50, 1700, 1300},
                                                                          0);
  EXPECT_TRUE(run_until([&] { return gtk_widget_get_allocated_height(view) == 1300; }));
  idle_pass();
  int width = 0, height = 0;
  ASSERT_TRUE(qv_test::window_size(ownerWindow, width, height));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  EXPECT_GE(qv_test::colour_share(ownerWindow, 200, 40, 120), 0.95);

  // Focus: asked for on every pass of the host's loop, so repeating a
  // request changes nothing; from another thread it is carried out on the
  // GTK thread.
  auto focus = entry<plugin_api::EnableBrowserFocus_fn>(library, "EnableBrowserFocus");
  focus(r.handle, true);
  EXPECT_TRUE(gtk_widget_is_focus(view));
  focus(r.handle, true);
  EXPECT_TRUE(gtk_widget_is_focus(view));
  focus(r.handle, false);
  EXPECT_FALSE(gtk_widget_is_focus(view));
  std::thread([&] { focus(r.handle, true); }).join();
  EXPECT_TRUE(run_until([&] { return gtk_widget_is_focus(view); }));
  std::thread([&] { focus(r.handle, false); }).join();
  EXPECT_TRUE(run_until([&] { return !gtk_widget_is_focus(view); }));

  entry<plugin_api::DestroyBrowser_fn>(library, "DestroyBrowser")(r.handle);
  EXPECT_EQ(r.reports.back(), "destroyed");
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(plug)), nullptr);
  const std::size_t reported = r.reports.size();
  idle_pass();
  EXPECT_EQ(r.reports.size(), reported);  // nothing after OnBrowserDestroyed

  entry<plugin_api::DeinitializePlugin_fn>(library, "DeinitializePlugin")();
  gtk_widget_destroy(plug);
}

}  // namespace
