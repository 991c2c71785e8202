// Under a display with a window manager: a real test-engine browser embedded
// in this process's window, driven with xdotool. Clicks, wheel notches, keys
// and pan drags inside it reach this process's listener with their exact
// arguments; Ctrl+C becomes a copy in the engine; F6 hands the keyboard back
// to this process, which then moves its own focus; Browser::SetFocus gives
// the engine the keyboard until this process takes it back, which the host
// tells the engine. Keys reach whoever holds the keyboard, wherever the
// pointer is.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

// Before the windows helpers, whose detail namespace hides the task queue's.
#include "engine/browser.h"
#include "engine/embedding_window.h"
#include "engine/gtk_thread.h"
#include "engine/plugin_provider.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/support/engine_host_fixture.h"

#include <gtest/gtest.h>

// After GoogleTest: X11 (through gdkx.h) defines None, Bool and other plain
// names as macros.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include "tests/support/gtk_pump.h"
#include "tests/support/text.h"

namespace {

using qv_test::pump_until;

// Runs xdotool with the given arguments (fixed texts and numbers only).
bool xdo(const std::string& arguments) {
  gdk_display_flush(gdk_display_get_default());
  return std::system(("xdotool " + arguments).c_str()) == 0;
}

std::string at(int x, int y) {
  return std::to_string(x) + " " + std::to_string(y);
}

// An xdotool move of the pointer to a screen position, done when the command
// returns. xdotool's --sync waits for the pointer to move, which it never
// does when it is there already (the wait then runs into xdotool's own
// limit of many seconds), so that move goes without it.
std::string move_to(int x, int y) {
  GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
  int px = -1, py = -1;
  gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &px, &py);
  return std::string(px == x && py == y ? "mousemove " : "mousemove --sync ") + at(x, y);
}

std::size_t count_of(const qv_test::recording_listener& l, const std::string& line) {
  std::size_t n = 0;
  for (const auto& c : l.calls()) n += c == line;
  return n;
}

// Flags of the first key-down report of virtual key vk after index from;
// -1 when there is none.
long key_down_flags(const qv_test::recording_listener& l, unsigned vk, std::size_t from = 0) {
  const auto calls = l.calls();
  const std::string prefix = "key " + std::to_string(vk) + " ";
  for (std::size_t i = from; i < calls.size(); ++i) {
    if (calls[i].compare(0, prefix.size(), prefix) != 0) continue;
    const long flags = std::stol(calls[i].substr(prefix.size()));
    if ((flags & 0x300) == 0x100) return flags;
  }
  return -1;
}

class BrowserInputDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    qv_test::install_folder::set_entries({""});
    manager_ = std::make_unique<qvengine::IpPluginManager>(qv_test::install_folder::environment());
    manager_->LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
    ASSERT_EQ(manager_->browser_plugins().size(), 1u);
    provider_ = manager_->browser_plugins().at(0);

    // The owner's window: an entry of its own above the view.
    top_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(top_), 400, 340);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    entry_ = gtk_entry_new();
    view_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), entry_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), view_, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(top_), box);
    gtk_widget_show_all(top_);
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(top_); }));

    provider_->create_browser(view_, {0, 0, 400, 300}, listener_, browser_);
    ASSERT_TRUE(pump_until([&] { return !listener_->calls().empty(); }));
    ASSERT_EQ(listener_->calls().front(), "ready window");
    window_ = provider_->embedding_window_of(browser_.browser_id());
    ASSERT_TRUE(window_);
    socket_ = window_->widget();
    ASSERT_TRUE(pump_until([&] { return gtk_socket_get_plug_window(GTK_SOCKET(socket_)) != nullptr; }));
    ASSERT_TRUE(
        pump_until([&] { return gdk_window_is_viewable(gtk_socket_get_plug_window(GTK_SOCKET(socket_))); }));
    gdk_window_get_origin(gtk_widget_get_window(socket_), &originX_, &originY_);
    const unsigned long xid = gdk_x11_window_get_xid(gtk_widget_get_window(top_));
    ASSERT_TRUE(xdo("windowactivate --sync " + std::to_string(xid)));
    ASSERT_TRUE(pump_until([&] { return gtk_window_is_active(GTK_WINDOW(top_)); }));
    // The browser takes input once the host's window has settled in the
    // socket: wheel notches until the first one is reported.
    bool settled = false;
    for (int i = 0; i < 50 && !settled; ++i) {
      ASSERT_TRUE(xdo(to_browser(20 + i % 2, 20) + " click 4"));
      settled =
          pump_until([&] { return count_of(*listener_, "wheel 1") > 0; }, std::chrono::milliseconds(200));
    }
    ASSERT_TRUE(settled);
  }

  void TearDown() override {
    if (browser_.browser_id() > 0) browser_.DestroyBrowser();
    if (provider_) pump_until([&] { return !provider_->has_browser(browser_.browser_id()); });
    window_.reset();
    if (top_) gtk_widget_destroy(top_);
    if (manager_) manager_->ReleasePlugins();
    pump_until([] { return false; }, std::chrono::milliseconds(50));
  }

  bool wait_line(const std::string& line, std::size_t count = 1) {
    return pump_until([&] { return count_of(*listener_, line) >= count; });
  }

  // Screen position of a point of the browser, and a move there.
  std::string in_browser(int x, int y) const { return at(originX_ + x, originY_ + y); }
  std::string to_browser(int x, int y) const { return move_to(originX_ + x, originY_ + y); }

  // The test engine's journal of calls, and clearing it.
  std::string journal() const {
    bool found = false;
    const tools::module_wstring text = provider_->q_get_string(9001, tools::module_wstring(), &found);
    return qv_test::narrow(text);
  }
  void clear_journal() const {
    bool ok = false;
    provider_->q_set_string(9001, tools::module_wstring(), &ok);
  }
  // The EnableBrowserFocus calls of the journal, as their flags ("1 0").
  std::string focus_calls() const {
    std::istringstream lines(journal());
    std::string line, out;
    const std::string prefix = "EnableBrowserFocus 101 ";
    while (std::getline(lines, line)) {
      if (line.compare(0, prefix.size(), prefix) == 0)
        out += (out.empty() ? "" : " ") + line.substr(prefix.size());
    }
    return out;
  }

  // Key-down reports of virtual key vk after index from.
  std::size_t key_downs(unsigned vk, std::size_t from) const {
    const auto calls = listener_->calls();
    std::size_t n = 0;
    for (std::size_t i = from; i < calls.size(); ++i) {
      const std::string prefix = "key " + std::to_string(vk) + " ";
      if (calls[i].compare(0, prefix.size(), prefix) == 0 &&
          (std::stol(calls[i].substr(prefix.size())) & 0x300) == 0x100)
        ++n;
    }
    return n;
  }

  // A wheel notch away from the user, and its report: everything the host
  // sent before it has been handed to the listener.
  void marker() {
    const std::size_t before = count_of(*listener_, "wheel 1");
    ASSERT_TRUE(xdo(to_browser(20, 20) + " click 4"));
    ASSERT_TRUE(wait_line("wheel 1", before + 1));
  }

  qv_test::install_folder install_;
  std::unique_ptr<qvengine::IpPluginManager> manager_;
  std::shared_ptr<qvengine::PluginProvider> provider_;
  std::shared_ptr<qv_test::recording_listener> listener_ = std::make_shared<qv_test::recording_listener>();
  qvengine::Browser browser_;
  std::shared_ptr<qvengine::IpEmbeddingWindow> window_;
  GtkWidget* top_ = nullptr;
  GtkWidget* entry_ = nullptr;
  GtkWidget* view_ = nullptr;
  GtkWidget* socket_ = nullptr;
  int originX_ = 0, originY_ = 0;
};

TEST_F(BrowserInputDisplayTest, ClicksAndWheelNotchesReachTheListener) {
  ASSERT_TRUE(xdo(to_browser(50, 40) + " click 1"));
  EXPECT_TRUE(wait_line("button 0 0 50 40"));
  EXPECT_TRUE(wait_line("button 0 1 50 40"));
  ASSERT_TRUE(xdo(to_browser(60, 45) + " click 3"));
  EXPECT_TRUE(wait_line("button 1 0 60 45"));
  EXPECT_TRUE(wait_line("button 1 1 60 45"));
  ASSERT_TRUE(xdo("click 2"));
  EXPECT_TRUE(wait_line("button 2 0 60 45"));
  EXPECT_TRUE(wait_line("button 2 1 60 45"));

  // Towards the user (down) is negative.
  ASSERT_TRUE(xdo("click 5"));
  EXPECT_TRUE(wait_line("wheel -1"));
  marker();

  // A double click is two clicks; the double-click event itself and the
  // side buttons are not reported.
  const std::size_t downs = count_of(*listener_, "button 0 0 60 45");
  const std::size_t ups = count_of(*listener_, "button 0 1 60 45");
  ASSERT_TRUE(xdo(to_browser(60, 45) + " click --repeat 2 --delay 60 1"));
  ASSERT_TRUE(xdo("click 8"));
  marker();
  EXPECT_EQ(downs + 2, count_of(*listener_, "button 0 0 60 45"));
  EXPECT_EQ(ups + 2, count_of(*listener_, "button 0 1 60 45"));
  EXPECT_EQ(0u, listener_->starting_with("button 3").size());
  if (HasFailure()) {
    for (const auto& c : listener_->calls()) std::printf("  %s\n", c.c_str());
  }
}

TEST_F(BrowserInputDisplayTest, PanModeDragsThePageWithinItsBounds) {
  const int id = browser_.browser_id();
  provider_->set_document_size_limits(1000, 1500, id);
  provider_->set_2d_scrolling_state(true, id);
  marker();  // the requests are in before the drag

  ASSERT_TRUE(
      xdo(to_browser(200, 150) + " mousedown 1 mousemove --sync " + in_browser(100, 100) + " mouseup 1"));
  EXPECT_TRUE(wait_line("pan -100 -50"));
  // In pan mode the press is reported but the plugin does not get it.
  EXPECT_TRUE(wait_line("button 0 0 200 150"));

  // Far to the left: the page stops at the view's width minus the document's.
  const int viewWidth = gdk_window_get_width(gtk_widget_get_window(view_));
  const std::string clamped = "pan " + std::to_string(viewWidth - 1000) + " -50";
  ASSERT_TRUE(
      xdo(to_browser(390, 150) + " mousedown 1 mousemove --sync " + at(0, originY_ + 150) + " mouseup 1"));
  EXPECT_TRUE(wait_line(clamped)) << clamped;

  // Further left changes nothing: no pan report.
  const std::size_t pans = listener_->starting_with("pan").size();
  ASSERT_TRUE(
      xdo(to_browser(390, 150) + " mousedown 1 mousemove --sync " + at(0, originY_ + 150) + " mouseup 1"));
  marker();
  EXPECT_EQ(pans, listener_->starting_with("pan").size());

  provider_->set_2d_scrolling_state(false, id);
}

TEST_F(BrowserInputDisplayTest, KeysReachTheListenerAndF6HandsTheKeyboardBack) {
  // The owner gives the browser the keyboard: its socket takes the focus,
  // which XEMBED passes on to the host's window.
  browser_.SetFocus();
  ASSERT_TRUE(pump_until([&] { return gtk_widget_has_focus(socket_); }));
  // Clicking focuses the browser for the plugin.
  ASSERT_TRUE(xdo(to_browser(50, 40) + " click 1"));
  ASSERT_TRUE(wait_line("button 0 1 50 40"));

  // Ctrl+C, typed with the pointer over the browser: reported once (Ctrl
  // held, going down) and carried out as a copy.
  ASSERT_TRUE(xdo("key ctrl+c"));
  ASSERT_TRUE(pump_until([&] { return key_down_flags(*listener_, 0x43) >= 0; }));
  const long copyFlags = key_down_flags(*listener_, 0x43);
  EXPECT_EQ(0x101, copyFlags & ~0x18L) << "Ctrl and key down, nothing beyond the documented bits";
  EXPECT_EQ(0, copyFlags & ~0x71FL);
  EXPECT_NE(std::string::npos, journal().find("ClipboardAction")) << journal();

  // Ctrl+Z passes as a key report too.
  ASSERT_TRUE(xdo("key ctrl+z"));
  ASSERT_TRUE(pump_until([&] { return key_down_flags(*listener_, 0x5A) >= 0; }));
  marker();
  EXPECT_EQ(1u, key_downs(0x43, 0)) << "a key of a focused browser under the pointer arrives once";
  EXPECT_EQ(1u, key_downs(0x5A, 0));

  // F6: the host lets go of the keyboard and reports the key; this process,
  // as the owner, then moves its own focus.
  ASSERT_TRUE(xdo("key F6"));
  ASSERT_TRUE(pump_until([&] { return key_down_flags(*listener_, 0x75) >= 0; }));
  EXPECT_EQ(0x100, key_down_flags(*listener_, 0x75) & ~0x18L);
  EXPECT_NE(std::string::npos, journal().find("EnableBrowserFocus 101 0"))
      << "the plugin was told it lost the focus";
  gtk_widget_grab_focus(entry_);
  ASSERT_TRUE(pump_until([&] { return gtk_widget_has_focus(entry_); }));

  // A key typed now reaches the owner, not the browser, though the pointer
  // is still over the browser (where the X server hands keys to the host's
  // window, which passes them back).
  const std::size_t before = listener_->calls().size();
  ASSERT_TRUE(xdo("type q"));
  ASSERT_TRUE(pump_until([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(entry_))) == "q"; }));
  marker();
  EXPECT_EQ(0u, key_downs(0x51, before));
  EXPECT_EQ("q", std::string(gtk_entry_get_text(GTK_ENTRY(entry_)))) << "once";
}

TEST_F(BrowserInputDisplayTest, SetFocusGivesTheEngineTheKeyboardUntilTheOwnerTakesItBack) {
  gtk_widget_grab_focus(entry_);
  ASSERT_TRUE(pump_until([&] { return gtk_widget_has_focus(entry_); }));
  clear_journal();

  browser_.SetFocus();
  ASSERT_TRUE(pump_until([&] { return gtk_widget_has_focus(socket_); }));
  // A key typed with the pointer away from the browser reaches the engine
  // through the socket, and the plugin gets the focus.
  const std::size_t before = listener_->calls().size();
  ASSERT_TRUE(xdo("mousemove --sync 2 2 type k"));
  ASSERT_TRUE(pump_until([&] { return key_downs(0x4B, before) == 1; }));
  EXPECT_EQ("1", focus_calls());
  // With the pointer over the browser too, once each.
  ASSERT_TRUE(xdo(to_browser(60, 50) + " type k"));
  ASSERT_TRUE(pump_until([&] { return key_downs(0x4B, before) >= 2; }));
  marker();
  EXPECT_EQ(2u, key_downs(0x4B, before));
  EXPECT_EQ("", std::string(gtk_entry_get_text(GTK_ENTRY(entry_))));
  EXPECT_EQ("1", focus_calls()) << "the host's window holds the focus";

  // The owner takes its keyboard back: the host sees its window lose the
  // focus and tells the plugin.
  gtk_widget_grab_focus(entry_);
  EXPECT_TRUE(pump_until([&] { return focus_calls() == "1 0"; })) << journal();
  const std::size_t after = listener_->calls().size();
  ASSERT_TRUE(xdo("type j"));
  ASSERT_TRUE(pump_until([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(entry_))) == "j"; }));
  marker();
  EXPECT_EQ(0u, key_downs(0x4A, after));
}

}  // namespace
