// The WebKit plugin inside an owner window over XEMBED: an owner process
// (socket_owner.cpp) holds a GtkSocket in its toplevel, this process makes
// the GtkPlug from the socket's id as the host does and gives it to the
// plugin as its embedder; the page shows inside the owner's window without
// the browser's size reaching the owner, and a browser as tall as a very
// tall page shows each part of it where it lies. Run twice (one build, ctest's two
// tests): with compositing switched off as every other test runs WebKit,
// and, with QV_WEBKIT_USERS_ENVIRONMENT set, in the environment a user
// starts the program in, where the plugin alone decides how WebKit paints.

#include <dlfcn.h>
#include <gtest/gtest.h>  // before Xlib, whose macros clash with its names
#include <signal.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plugin_api/plugin_interface.h"
#include "plugins/webkit/layout_child.h"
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
  // Numbered reports are written down as the plain ones, with their numbers
  // kept apart.
  void OnNavigateOfLoad(const char16_t* url, unsigned load) override {
    navigated.push_back(load);
    OnNavigate(url);
  }
  void OnDocumentCompleteOfLoad(unsigned load) override {
    completed.push_back(load);
    OnDocumentComplete();
  }
  void set_instance_id(int id) override { handle = id; }

  bool saw(const std::string& report) const {
    for (const std::string& r : reports) {
      if (r == report) return true;
    }
    return false;
  }

  std::vector<std::string> reports;
  std::vector<unsigned> navigated, completed;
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

// A page 70,000 pixels tall: bands of 1,000 pixels, band n in stripe
// colour n % 7.
const int kStripes[7][3] = {{200, 0, 0},   {0, 150, 0},   {0, 0, 200}, {180, 180, 0},
                            {0, 160, 160}, {160, 0, 160}, {90, 60, 30}};
std::string TallPage() {
  std::string page = "<!DOCTYPE html><style>html, body { margin: 0 } div { height: 1000px }</style>";
  for (int band = 0; band < 70; ++band) {
    const int* c = kStripes[band % 7];
    page += "<div style='background: rgb(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
            std::to_string(c[2]) + ")'></div>";
  }
  return page;
}

// The toolkit's drawing failures logged so far (any thread); every message
// still goes on to the default writer.
std::atomic<int> g_drawingFailures{0};
GLogWriterOutput CountDrawingFailures(GLogLevelFlags level, const GLogField* fields, gsize count,
                                      gpointer data) {
  for (gsize i = 0; i < count; ++i) {
    if (std::strcmp(fields[i].key, "MESSAGE") != 0 || fields[i].length != -1) continue;
    if (std::strstr(static_cast<const char*>(fields[i].value), "drawing failure") != nullptr)
      ++g_drawingFailures;
  }
  return g_log_writer_default(level, fields, count, data);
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
  g_log_set_writer_func(CountDrawingFailures, nullptr, nullptr);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  void* library = dlopen(QV_OUTPUT_DIR "/plugins/webkit.so", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  std::istringstream parameters("");
  tools::module_wstring error;
  ASSERT_TRUE(entry<plugin_api::InitializePlugin_fn>(library, "InitializePlugin")(parameters, error));

  qv_test::page_server server(
      std::map<std::string, std::string>{{"/colour",
                                          "<!DOCTYPE html><style>html, body { margin: 0; height: 100% } "
                                          "body { background: rgb(200, 40, 120) }</style>"},
                                         {"/tall", TallPage()}});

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
  // The navigation and the completion name the same load.
  ASSERT_EQ(r.navigated.size(), 1u);
  EXPECT_GT(r.navigated[0], 0u);
  EXPECT_EQ(r.completed, r.navigated);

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

  // A browser as tall as a page of 70,000 pixels, moved as the program
  // scrolls it, far beyond what WebKit can draw in one piece: every part of
  // the page shows where the browser's rectangle puts it, back and forth,
  // WebKit's view never longer than it can draw, and no drawing fails.
  g_drawingFailures = 0;
  const std::string tall = server.url("/tall");
  const std::u16string tallWide(tall.begin(), tall.end());
  r.reports.clear();
  entry<plugin_api::LoadUri_fn>(library, "LoadUri")(r.handle, tallWide.c_str());
  ASSERT_TRUE(run_until([&] { return r.saw("complete"); }));
  auto setRect = entry<plugin_api::SetPositionAndSize_fn>(library, "SetPositionAndSize");
  // The owner's 240 rows lie inside one stripe at each of these tops.
  for (int top : {100, 30100, 51100, 69700, 12100, 100}) {
    SCOPED_TRACE(top);
    setRect(r.handle, {0, -top, 320, 70000}, 0);
    const int* c = kStripes[(top / 1000) % 7];
    EXPECT_TRUE(run_until([&] {
      return (share = qv_test::colour_share(ownerWindow, c[0], c[1], c[2])) >= 0.95;
    })) << "the owner shows "
        << share << " of the stripe's colour";
    EXPECT_LE(gtk_widget_get_allocated_height(view), 16384);
  }
  EXPECT_EQ(g_drawingFailures.load(), 0);
  // The page held at its band takes back a scroll of its own (here a
  // script's): it reports where it is two frames later.
  auto run = entry<plugin_api::RunJavaScript_fn>(library, "RunJavaScript");
  plugin_api::ScriptResultCallback unanswered;
  const auto scrollReport = [&](const char16_t* script) {
    r.reports.clear();
    run(r.handle, script, &unanswered);
    std::string at;
    run_until([&] {
      for (const std::string& report : r.reports)
        if (report.rfind("console at ", 0) == 0) at = report.substr(11);
      return !at.empty();
    });
    return at;
  };
  const char16_t* afterTwoFrames =
      u"requestAnimationFrame(function () { requestAnimationFrame(function () { "
      u"console.log('at ' + window.scrollY); }); });";
  setRect(r.handle, {0, -30100, 320, 70000}, 0);
  const int* stripe = kStripes[30 % 7];
  ASSERT_TRUE(
      run_until([&] { return qv_test::colour_share(ownerWindow, stripe[0], stripe[1], stripe[2]) >= 0.95; }));
  const std::string held = scrollReport(afterTwoFrames);
  EXPECT_NE(held, "0");
  EXPECT_EQ(scrollReport((u"window.scrollTo(0, 0); " + std::u16string(afterTwoFrames)).c_str()), held);
  EXPECT_GE(qv_test::colour_share(ownerWindow, stripe[0], stripe[1], stripe[2]), 0.95);
  // A short browser again shows the page from its top, unscrolled.
  setRect(r.handle, {0, 0, 320, 240}, 0);
  EXPECT_TRUE(run_until([&] { return qv_test::colour_share(ownerWindow, 200, 0, 0) >= 0.95; }));
  EXPECT_EQ(scrollReport(afterTwoFrames), "0");
  // A browser shorter than the owner's window: below it the owner shows
  // white, as the program's views do around a page.
  setRect(r.handle, {0, 0, 320, 120}, 0);
  EXPECT_TRUE(run_until([&] { return qv_test::colour_share(ownerWindow, 255, 255, 255) >= 0.4; }))
      << qv_test::colour_share(ownerWindow, 255, 255, 255) << " of the window white";
  EXPECT_GE(qv_test::colour_share(ownerWindow, 200, 0, 0), 0.4) << "the page's top above it";

  entry<plugin_api::DestroyBrowser_fn>(library, "DestroyBrowser")(r.handle);
  EXPECT_EQ(r.reports.back(), "destroyed");
  EXPECT_EQ(gtk_bin_get_child(GTK_BIN(plug)), nullptr);
  const std::size_t reported = r.reports.size();
  idle_pass();
  EXPECT_EQ(r.reports.size(), reported);  // nothing after OnBrowserDestroyed

  entry<plugin_api::DeinitializePlugin_fn>(library, "DeinitializePlugin")();
  gtk_widget_destroy(plug);
}

// The browser's view is placed again at every new document, band and zoom,
// mostly where it stands: only a move to another place lays it out again.
TEST(WebKitLayoutChildTest, AMoveToWhereTheChildIsLaysNothingOutAgain) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkWidget* window = gtk_offscreen_window_new();
  GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
  GtkWidget* child = gtk_drawing_area_new();
  gtk_widget_set_size_request(child, 40, 30);
  gtk_layout_put(GTK_LAYOUT(layout), child, 0, 0);
  gtk_container_add(GTK_CONTAINER(window), layout);
  gtk_window_resize(GTK_WINDOW(window), 200, 100);
  int layouts = 0;
  g_signal_connect(
      child, "size-allocate",
      G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer count) { ++*static_cast<int*>(count); }), &layouts);
  gtk_widget_show_all(window);
  ASSERT_TRUE(run_until([&] { return layouts > 0; }));
  struct step {
    int x, y;
    bool laidOut;
  };
  const step steps[] = {{10, 20, true}, {10, 20, false}, {10, 21, true}, {11, 21, true}, {11, 21, false}};
  // Two frames of the window's clock: its layout runs in each.
  const auto two_frames = [&] {
    int frames = 0;
    const guint id = gtk_widget_add_tick_callback(
        layout,
        [](GtkWidget*, GdkFrameClock*, gpointer count) -> gboolean {
          ++*static_cast<int*>(count);
          return G_SOURCE_CONTINUE;
        },
        &frames, nullptr);
    const bool ran = run_until([&] { return frames >= 2; });
    gtk_widget_remove_tick_callback(layout, id);
    return ran;
  };
  for (const step& s : steps) {
    SCOPED_TRACE(std::to_string(s.x) + ", " + std::to_string(s.y));
    const int before = layouts;
    webkit_plugin::move_child(GTK_LAYOUT(layout), child, s.x, s.y);
    ASSERT_TRUE(two_frames());
    EXPECT_EQ(layouts > before, s.laidOut);
    GtkAllocation at;
    gtk_widget_get_allocation(child, &at);
    EXPECT_EQ(at.x, s.x);
    EXPECT_EQ(at.y, s.y);
  }
  gtk_widget_destroy(window);
}

}  // namespace
