// The host's input handling without a display: a real plugin_host on a
// channel the test owns, one browser record with a recording plugin, and
// window operations that record what they are asked and keep posted tasks
// until the test runs them.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "engine/catalogue/catalogue_messages.h"
#include "pluginhost/plugin_host.h"
#include "pluginhost/plugrun_hook_listener.h"
#include "pluginhost/plugrun_listener.h"
#include "tests/support/host_driver.h"

namespace {

using namespace std::chrono_literals;
using plugin_api::key_flags;
using plugin_api::MouseCoords;
using pluginhost::PlugRunHookListener;
namespace event_kind = qvengine::plugin_event;
using mb = plugin_api::mouse_button;
namespace vk = pluginhost::vk;

// What the plugin was asked, in order ("focus 7 1", "pos 7 x y w h",
// "clip 7 0"), and the order of everything the test watches.
std::vector<std::string> calls;

void fake_set_position(int handle, plugin_api::browser_rect r, int) {
  calls.push_back("pos " + std::to_string(handle) + " " + std::to_string(r.x) + " " + std::to_string(r.y) +
                  " " + std::to_string(r.width) + " " + std::to_string(r.height));
}
void fake_focus(int handle, bool on) {
  calls.push_back("focus " + std::to_string(handle) + " " + (on ? "1" : "0"));
}
void fake_clipboard(int handle, int action) {
  calls.push_back("clip " + std::to_string(handle) + " " + std::to_string(action));
}

class recording_ops final : public pluginhost::input_window_ops {
 public:
  void show_pan_cursor(_GtkWidget*) override { ++cursors; }
  bool view_size(std::uint32_t view, int& w, int& h) override {
    if (view != viewId) return false;
    w = viewWidth;
    h = viewHeight;
    return true;
  }
  void deliver_click(_GtkWidget*, _GdkEvent*) override { calls.push_back("click"); }
  void redraw(_GtkWidget*) override { ++redraws; }
  void drop_keyboard(_GtkWidget*) override { calls.push_back("drop keyboard"); }
  void watch_input(_GtkWidget*) override {}
  void post(std::function<void()> task) override { tasks.push_back(std::move(task)); }

  void run_tasks() {
    while (!tasks.empty()) {
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
    }
  }

  std::uint32_t viewId = 0x400007;
  int viewWidth = 800;
  int viewHeight = 600;
  int cursors = 0;
  int redraws = 0;
  std::deque<std::function<void()>> tasks;
};

struct received {
  std::int32_t kind;
  std::vector<std::int32_t> fields;  // the 32-bit fields after the kind
};

class PlugRunHookListenerTest : public ::testing::Test {
 protected:
  PlugRunHookListenerTest()
      : name_(qv_test::numeric_channel_name()),
        owner_(name_.c_str(), tools::ipc::queue_side::owner),
        terminator_(quit_, 60s, [] {}),
        host_(name_.c_str(), quit_, terminator_, getppid(), false) {
    calls.clear();
    owner_.set_message_handler([this](tools::ipc::imessage message) {
      received r;
      r.kind = message.read<std::int32_t>();
      for (std::size_t at = 4; at + 4 <= message.size(); at += 4)
        r.fields.push_back(message.read<std::int32_t>());
      if (message.get_responder()) requests_.push_back(message.get_responder());
      events_.push_back(r);
      if (r.kind != event_kind::host_started) calls.push_back("event " + std::to_string(r.kind));
    });
    {
      auto data = host_.plugin_data();
      data->loaded = true;
      data->api.ClipboardAction = fake_clipboard;
    }
  }

  // A browser record like create_browser makes it.
  std::shared_ptr<PlugRunHookListener> make_browser(bool mobile = false, bool hookClick = true, int id = 3,
                                                    int handle = 7) {
    browser_ = std::make_shared<pluginhost::PluginBrowser>();
    browser_->host = &host_;
    browser_->id = id;
    browser_->handle = handle;
    browser_->state = pluginhost::state_ready;
    browser_->guiView = ops_->viewId;
    browser_->listener = std::make_shared<pluginhost::PlugRunListener>(*browser_);
    browser_->api.SetPositionAndSize = fake_set_position;
    browser_->api.EnableBrowserFocus = fake_focus;
    browser_->width = 1000;
    browser_->height = 1500;
    browser_->hookListener = std::make_shared<PlugRunHookListener>(hookClick, browser_, mobile, ops_);
    return browser_->hookListener;
  }

  // Every event sent so far (waits until the host has sent count of them
  // besides event 1).
  const std::vector<received>& events(std::size_t count) {
    qv_test::eventually([&] { return other_events() >= count; }, 10s,
                        [&] {
                          owner_.receive(boost::posix_time::microsec_clock::universal_time() +
                                         boost::posix_time::milliseconds(50));
                        });
    return events_;
  }
  // Takes whatever is already in the queue.
  const std::vector<received>& drain() {
    while (owner_.receive(boost::posix_time::microsec_clock::universal_time())) {
    }
    return events_;
  }
  std::vector<received> of_kind(std::int32_t kind) {
    std::vector<received> out;
    for (const auto& e : drain())
      if (e.kind == kind) out.push_back(e);
    return out;
  }
  std::size_t other_events() const {
    std::size_t n = 0;
    for (const auto& e : events_) n += e.kind != event_kind::host_started;
    return n;
  }
  // Answers the oldest pan-origin request and lets the host take the reply.
  void answer_pan() {
    drain();
    ASSERT_FALSE(requests_.empty());
    requests_.front().respond(tools::ipc::omessage());
    requests_.erase(requests_.begin());
    host_.channel().receive(boost::posix_time::microsec_clock::universal_time() +
                            boost::posix_time::seconds(5));
  }

  static MouseCoords at(int x, int y) { return MouseCoords{x, y, x - 100, y - 50}; }
  static unsigned down(unsigned mods = 0) { return mods | key_flags::key_down | (1u << 16); }
  static unsigned up(unsigned mods = 0) { return mods | key_flags::key_up | (1u << 16); }

  std::string name_;
  tools::ipc::channel_manager owner_;
  std::atomic<bool> quit_{false};
  pluginhost::self_terminator terminator_;
  pluginhost::plugin_host host_;
  std::shared_ptr<recording_ops> ops_ = std::make_shared<recording_ops>();
  std::shared_ptr<pluginhost::PluginBrowser> browser_;
  std::vector<received> events_;
  std::vector<tools::ipc::responder> requests_;
};

TEST_F(PlugRunHookListenerTest, ButtonsAreReportedAndOnlyTheLeftOneReachesThePlugin) {
  auto hook = make_browser();
  struct button_case {
    int button;
    bool down;
    int reportedButton;
    int action;
    bool passes;
    const char* focus;
  } cases[] = {
      {mb::left, true, 0, 0, true, "focus 7 1"},    {mb::left, false, 0, 1, true, "focus 7 1"},
      {mb::right, true, 1, 0, false, "focus 7 0"},  {mb::right, false, 1, 1, false, "focus 7 0"},
      {mb::middle, true, 2, 0, false, "focus 7 1"}, {mb::middle, false, 2, 1, false, "focus 7 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + (c.down ? " down" : " up"));
    calls.clear();
    events_.clear();
    EXPECT_EQ(c.passes, hook->OnMouseButton(c.button, c.down, at(130, 90)));
    const auto& got = events(1);
    ASSERT_EQ(1u, other_events());
    const received& e = got.back();
    EXPECT_EQ(event_kind::mouse_button, e.kind);
    EXPECT_EQ((std::vector<std::int32_t>{3, c.reportedButton, c.action, 30, 40}), e.fields);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(c.focus, calls.front()) << "the plugin hears of the focus first";
  }
}

// The plugin's own reports: a button the engine side does not know
// (button 3) or an action other than down and up (2) is dropped, and so are
// the navigations, completions and console lines of a browser the host is
// closing, while its destruction is still reported. Each case's reports are
// followed by a left button's release, which always goes out: the events
// before it are the case's own.
TEST_F(PlugRunHookListenerTest, TheListenerDropsUnknownButtonsAndAClosingBrowsersPageReports) {
  make_browser();
  plugin_api::IPluginListenerApi& listener = *browser_->listener;
  struct report_case {
    const char* name;
    int state;
    std::function<void(plugin_api::IPluginListenerApi&)> report;
    // The events the reports send before the marker: kind, then the first
    // fields.
    std::vector<std::vector<std::int32_t>> sent;
  } cases[] = {
      {"button 3 down", pluginhost::state_ready, [](auto& l) { l.OnMouseButton(3, 0, 10, 20); }, {}},
      {"left button, action 2", pluginhost::state_ready, [](auto& l) { l.OnMouseButton(0, 2, 10, 20); }, {}},
      {"right button up",
       pluginhost::state_ready,
       [](auto& l) { l.OnMouseButton(1, 1, 10, 20); },
       {{event_kind::mouse_button, 3, 1, 1, 10, 20}}},
      {"a ready browser's page reports",
       pluginhost::state_ready,
       [](auto& l) {
         l.OnNavigate(u"http://a/");
         l.OnDocumentComplete();
         l.OnConsoleMessage(u"");
       },
       {{event_kind::navigate, 3}, {event_kind::document_complete, 3, 0}, {event_kind::console_message, 3}}},
      {"a ready browser's numbered load",
       pluginhost::state_ready,
       [](auto& l) {
         l.OnNavigateOfLoad(u"http://a/", 7);
         l.OnDocumentCompleteOfLoad(7);
       },
       {{event_kind::navigate, 3}, {event_kind::document_complete, 3, 7}}},
      {"a closing browser's page reports",
       pluginhost::state_closing,
       [](auto& l) {
         l.OnNavigate(u"http://a/");
         l.OnDocumentComplete();
         l.OnNavigateOfLoad(u"http://a/", 8);
         l.OnDocumentCompleteOfLoad(8);
         l.OnConsoleMessage(u"the page says hello");
       },
       {}},
      {"a closing browser's destruction",
       pluginhost::state_closing,
       [](auto& l) { l.OnBrowserDestroyed(); },
       {{event_kind::browser_destroyed, 3}}},
  };
  for (const report_case& c : cases) {
    SCOPED_TRACE(c.name);
    drain();
    events_.clear();
    browser_->state = c.state;
    c.report(listener);
    listener.OnMouseButton(0, 1, 1, 2);
    const std::vector<received>& got = events(c.sent.size() + 1);
    std::vector<std::vector<std::int32_t>> sent;
    for (const received& e : got) {
      if (e.kind == event_kind::host_started) continue;
      std::vector<std::int32_t> line{e.kind};
      line.insert(line.end(), e.fields.begin(), e.fields.end());
      sent.push_back(line);
    }
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), std::vector<std::int32_t>({event_kind::mouse_button, 3, 0, 1, 1, 2}));
    sent.pop_back();
    // Text events: the kind and the browser id (the text's own bytes follow).
    for (std::vector<std::int32_t>& line : sent)
      if (line[0] == event_kind::navigate || line[0] == event_kind::console_message) line.resize(2);
    EXPECT_EQ(sent, c.sent);
  }
  EXPECT_EQ(browser_->state, pluginhost::state_destroyed);
}

TEST_F(PlugRunHookListenerTest, WheelSendsSignedNotchesAndNeverReachesThePlugin) {
  auto hook = make_browser();
  EXPECT_FALSE(hook->OnMouseWheel(true, 3, at(0, 0)));
  EXPECT_FALSE(hook->OnMouseWheel(false, 1, at(0, 0)));
  const auto& got = events(2);
  ASSERT_EQ(2u, other_events());
  EXPECT_EQ(event_kind::mouse_wheel, got[1].kind);
  EXPECT_EQ((std::vector<std::int32_t>{3, -3}), got[1].fields);
  EXPECT_EQ((std::vector<std::int32_t>{3, 1}), got[2].fields);
}

TEST_F(PlugRunHookListenerTest, KeysAreReportedWithTheEventFlagsAndFilteredForThePlugin) {
  auto hook = make_browser();
  const unsigned ctrl = key_flags::ctrl, shift = key_flags::shift, alt = key_flags::left_alt;
  struct key_case {
    const char* name;
    unsigned key;
    unsigned flags;
    bool passes;
    const char* clipboard;  // expected ClipboardAction call, or ""
  } cases[] = {
      {"plain letter", 0x4B, down(), true, ""},
      {"Ctrl+C copies", vk::c, down(ctrl), false, "clip 7 0"},
      {"Ctrl+V pastes", vk::v, down(ctrl), false, "clip 7 1"},
      {"Ctrl+X cuts", vk::x, down(ctrl), false, "clip 7 2"},
      {"Ctrl+Shift+C copies too", vk::c, down(ctrl | shift), false, "clip 7 0"},
      {"Ctrl+Z passes", vk::z, down(ctrl), true, ""},
      {"Ctrl+Shift+Z is swallowed", vk::z, down(ctrl | shift), false, ""},
      {"Ctrl+left Alt+A is swallowed", vk::a, down(ctrl | alt), false, ""},
      {"Ctrl+Y passes", vk::y, down(ctrl), true, ""},
      {"Ctrl+Right passes", vk::right, down(ctrl), true, ""},
      {"Ctrl+Left passes", vk::left, down(ctrl), true, ""},
      {"Ctrl+Home passes", vk::home, down(ctrl), true, ""},
      {"Ctrl+End passes", vk::end, down(ctrl), true, ""},
      {"Ctrl+Shift+End passes", vk::end, down(ctrl | shift), true, ""},
      {"Ctrl+K is swallowed", 0x4B, down(ctrl), false, ""},
      {"Ctrl+C going up passes", vk::c, up(ctrl), true, ""},
      {"left Alt+F4 is swallowed", vk::f4, down(alt | key_flags::system_key), false, ""},
      {"F4 alone passes", vk::f4, down(), true, ""},
      {"Caps and Num Lock are only flags", 0x41, down(key_flags::caps_lock | key_flags::num_lock), true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    events_.clear();
    EXPECT_EQ(c.passes, hook->OnKey(c.key, c.flags));
    const auto& got = events(1);
    ASSERT_EQ(1u, other_events());
    EXPECT_EQ(event_kind::key, got.back().kind);
    // The repeat count of the hook (bits 16-31) is not part of the event.
    EXPECT_EQ((std::vector<std::int32_t>{3, static_cast<std::int32_t>(c.key),
                                         static_cast<std::int32_t>(c.flags & 0xFFFFu)}),
              got.back().fields);
    EXPECT_EQ("focus 7 1", calls.front());
    bool clipped = false;
    for (const auto& call : calls) clipped |= call.rfind("clip", 0) == 0;
    if (*c.clipboard) {
      EXPECT_NE(std::find(calls.begin(), calls.end(), c.clipboard), calls.end());
    } else {
      EXPECT_FALSE(clipped);
    }
  }
}

TEST_F(PlugRunHookListenerTest, FocusShortcutsHandTheKeyboardBackBeforeTheEngineHearsOfThem) {
  auto hook = make_browser();
  struct shortcut {
    const char* name;
    unsigned key;
    unsigned flags;
  } shortcuts[] = {
      {"F6", vk::f6, down()},
      {"Ctrl+L", vk::l, down(key_flags::ctrl)},
      {"left Alt+D", vk::d, down(key_flags::left_alt | key_flags::system_key)},
  };
  for (const auto& s : shortcuts) {
    SCOPED_TRACE(s.name);
    calls.clear();
    events_.clear();
    EXPECT_FALSE(hook->OnKey(s.key, s.flags)) << "the engine's page gets a key that leaves it";
    drain();
    EXPECT_EQ(0u, other_events()) << "no 2003 before the focus moved";
    ASSERT_EQ(1u, ops_->tasks.size());
    ops_->run_tasks();
    events(1);
    ASSERT_EQ(1u, other_events());
    EXPECT_EQ((std::vector<std::string>{"focus 7 1", "drop keyboard", "focus 7 0", "event 2003"}), calls);
    EXPECT_FALSE(browser_->focused);
  }
  // Not shortcuts: Alt+D with the right Alt (no left Alt bit), F6 going up,
  // L without Ctrl.
  calls.clear();
  hook->OnKey(vk::d, down(key_flags::system_key));
  hook->OnKey(vk::f6, up());
  hook->OnKey(vk::l, down());
  EXPECT_TRUE(ops_->tasks.empty());
}

TEST_F(PlugRunHookListenerTest, FocusTaskOutlivesTheBrowserRecordAndItsListener) {
  make_browser();
  std::weak_ptr<PlugRunHookListener> weakHook = browser_->hookListener;
  browser_->hookListener->OnKey(vk::f6, down());
  ASSERT_EQ(1u, ops_->tasks.size());
  // The browser ends before the task runs: the record leaves every list.
  std::weak_ptr<pluginhost::PluginBrowser> weakBrowser = browser_;
  browser_->state = pluginhost::state_destroyed;
  browser_.reset();
  EXPECT_FALSE(weakHook.expired()) << "the task holds the listener";
  EXPECT_FALSE(weakBrowser.expired()) << "the task holds the record";
  calls.clear();
  ops_->run_tasks();
  events(1);
  EXPECT_EQ((std::vector<std::string>{"drop keyboard", "event 2003"}), calls)
      << "a destroyed browser gets no EnableBrowserFocus";
  EXPECT_TRUE(weakHook.expired());
  EXPECT_TRUE(weakBrowser.expired());
}

// Moves the time a browser was given the focus back by age.
void age_focus(pluginhost::PluginBrowser& browser, std::chrono::milliseconds age) {
  browser.focusGivenAt -= std::chrono::duration_cast<std::chrono::steady_clock::duration>(age).count();
}

TEST_F(PlugRunHookListenerTest, FocusCheckTellsEachFocusedPluginBrowserOnceWhenNoHostWindowHoldsTheFocus) {
  // In the browser map: a focused browser, an unfocused one, and a focused
  // record without a hook listener.
  auto focusedHook = make_browser(false, true, 3, 7);
  auto focused = browser_;
  make_browser(false, true, 4, 8);
  auto unfocused = browser_;
  make_browser(false, true, 5, 9);
  auto unhooked = browser_;
  unhooked->hookListener.reset();
  unhooked->focused = true;
  focusedHook->OnFocusChange(true);
  age_focus(*focused, 1s);
  {
    auto data = host_.plugin_data();
    data->browsers[3] = focused;
    data->browsers[4] = unfocused;
    data->browsers[5] = unhooked;
  }

  calls.clear();
  host_.set_focus_stand_in(true);
  host_.check_focus();
  EXPECT_TRUE(calls.empty()) << "a window of the host holds the focus";

  // Without a display no window of the host holds it.
  host_.set_focus_stand_in(false);
  host_.check_focus();
  EXPECT_EQ((std::vector<std::string>{"focus 7 0"}), calls);
  EXPECT_FALSE(focused->focused);
  EXPECT_TRUE(unhooked->focused) << "no hook listener, nothing to tell";

  // Pass after pass without the focus: the plugin was told already.
  host_.check_focus();
  host_.check_focus();
  EXPECT_EQ(1u, calls.size());

  // A click gives the plugin the focus again. While the owner may still be
  // handing the keyboard over, the check leaves it; after that it tells.
  focusedHook->OnMouseButton(mb::left, true, at(10, 10));
  calls.clear();
  host_.check_focus();
  EXPECT_TRUE(calls.empty()) << "a focus just given settles first";
  EXPECT_TRUE(focused->focused);
  age_focus(*focused, pluginhost::host_timing().focus_settle);
  host_.check_focus();
  EXPECT_EQ((std::vector<std::string>{"focus 7 0"}), calls);

  host_.plugin_data()->browsers.clear();
}

TEST_F(PlugRunHookListenerTest, PanModeDragsWithinTheViewAndPacesOriginRequests) {
  auto hook = make_browser();
  hook->set_2d_scrolling_state(true);
  EXPECT_TRUE(hook->pan_mode());
  EXPECT_EQ(1, ops_->cursors);

  EXPECT_FALSE(hook->OnMouseButton(mb::left, true, at(500, 500)));
  EXPECT_TRUE(hook->button_down());
  calls.clear();
  // Drag 30 left and 40 up: the page follows.
  EXPECT_FALSE(hook->OnMouseMove(mb::left, at(470, 460)));
  EXPECT_EQ((std::vector<std::string>{"pos 7 -30 -40 1000 1500"}), calls);
  EXPECT_EQ(1, ops_->redraws);
  auto pans = of_kind(event_kind::pan_origin);
  ASSERT_EQ(1u, pans.size());
  EXPECT_EQ((std::vector<std::int32_t>{3, -30, -40}), pans[0].fields);

  // Further moves while the reply is awaited: no second request...
  hook->OnMouseMove(mb::left, at(400, 460));
  hook->OnMouseMove(mb::left, at(100, 460));  // far past the right edge: x stops at 800 - 1000
  EXPECT_EQ(1u, of_kind(event_kind::pan_origin).size());
  // ...until the reply, which sends the latest origin only.
  answer_pan();
  pans = of_kind(event_kind::pan_origin);
  ASSERT_EQ(2u, pans.size());
  EXPECT_EQ((std::vector<std::int32_t>{3, -200, -40}), pans[1].fields);

  // Dragging right past the left edge stops at 0; down past the top at 0.
  answer_pan();
  hook->OnMouseMove(mb::left, at(2000, 2000));
  EXPECT_EQ(0, browser_->x);
  EXPECT_EQ(0, browser_->y);
  answer_pan();
  // A step whose clamped origin does not change calls nothing and sends nothing.
  const auto before = of_kind(event_kind::pan_origin).size();
  calls.clear();
  hook->OnMouseMove(mb::left, at(2100, 2100));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(before, of_kind(event_kind::pan_origin).size());

  // Release: not delivered to a non-mobile plugin, pan mode stays.
  EXPECT_FALSE(hook->OnMouseButton(mb::left, false, at(2100, 2100)));
  EXPECT_FALSE(hook->button_down());
  EXPECT_TRUE(hook->pan_mode());
  EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "click"));

  hook->set_2d_scrolling_state(false);
  EXPECT_FALSE(hook->pan_mode());
  EXPECT_TRUE(hook->OnMouseMove(mb::left, at(0, 0))) << "outside pan mode the plugin gets the moves";
}

TEST_F(PlugRunHookListenerTest, PageNarrowerThanTheViewStaysAtTheOriginAndLimitsCountAsContent) {
  auto hook = make_browser();
  browser_->width = 600;           // narrower than the view (800)
  browser_->docLimitHeight = 900;  // content height 900 against a view of 600
  hook->set_2d_scrolling_state(true);
  hook->OnMouseButton(mb::left, true, at(500, 500));
  hook->OnMouseMove(mb::left, at(100, 100));
  EXPECT_EQ(0, browser_->x);
  EXPECT_EQ(-300, browser_->y) << "clamped at view height - document limit";
}

TEST_F(PlugRunHookListenerTest, MobilePluginGetsAClickForAPressWithoutMoveInPanMode) {
  for (bool mobile : {true, false}) {
    SCOPED_TRACE(mobile ? "mobile" : "not mobile");
    auto hook = make_browser(mobile);
    hook->set_2d_scrolling_state(true);
    calls.clear();
    events_.clear();
    hook->OnMouseButton(mb::left, true, at(300, 300));
    hook->OnMouseButton(mb::left, false, at(300, 300));
    const bool clicked = std::find(calls.begin(), calls.end(), "click") != calls.end();
    EXPECT_EQ(mobile, clicked);
    const auto buttons = of_kind(event_kind::mouse_button);
    ASSERT_EQ(2u, buttons.size());
    EXPECT_EQ(0, buttons[0].fields[2]);
    EXPECT_EQ(1, buttons[1].fields[2]);
    // Pan mode on, press, release; none for a mobile plugin.
    EXPECT_EQ(mobile ? 0 : 3, ops_->cursors);
    ops_->cursors = 0;
  }
}

TEST_F(PlugRunHookListenerTest, MiddleButtonPansUntilReleaseOrLeave) {
  auto hook = make_browser();
  EXPECT_FALSE(hook->OnMouseButton(mb::middle, true, at(500, 500)));
  EXPECT_TRUE(hook->middle_pan());
  EXPECT_TRUE(hook->throttle().running());
  EXPECT_FALSE(hook->OnMouseMove(mb::middle, at(490, 480)));
  EXPECT_EQ(-10, browser_->x);
  EXPECT_EQ(-20, browser_->y);
  EXPECT_FALSE(hook->OnMouseButton(mb::middle, false, at(490, 480)));
  EXPECT_FALSE(hook->middle_pan());
  EXPECT_FALSE(hook->throttle().running());

  // Leaving the window ends a middle pan...
  hook->OnMouseButton(mb::middle, true, at(500, 500));
  EXPECT_FALSE(hook->OnMouseLeave());
  EXPECT_FALSE(hook->middle_pan());
  EXPECT_FALSE(hook->button_down());
  // ...but only clears the drag in pan mode.
  hook->set_2d_scrolling_state(true);
  hook->OnMouseButton(mb::left, true, at(500, 500));
  hook->OnMouseLeave();
  EXPECT_TRUE(hook->pan_mode());
  EXPECT_FALSE(hook->button_down());
}

TEST_F(PlugRunHookListenerTest, MoveWithTheMiddleButtonHeldStartsAPanOnlyWithHookClick) {
  {
    auto hook = make_browser(false, true);
    EXPECT_FALSE(hook->OnMouseMove(mb::middle, at(10, 10)));
    EXPECT_TRUE(hook->middle_pan());
    // Turning pan mode on during a middle pan makes it pan mode.
    hook->set_2d_scrolling_state(true);
    EXPECT_TRUE(hook->pan_mode());
    EXPECT_FALSE(hook->middle_pan());
  }
  {
    auto hook = make_browser(false, false);
    EXPECT_TRUE(hook->OnMouseMove(mb::middle, at(10, 10)));
    EXPECT_FALSE(hook->middle_pan());
    // In pan mode without hookClick, moves without a drag reach the plugin.
    hook->set_2d_scrolling_state(true);
    EXPECT_TRUE(hook->OnMouseMove(0, at(10, 10)));
  }
}

TEST(PanOriginMessageTest, UnchangedOriginBuildsNothingAndAChangedOneBecomesTheSentOne) {
  pluginhost::MouseMoveMessageData data;
  data.browserId = 9;
  EXPECT_FALSE(pluginhost::send_pan_origin(data));
  data.originX = -5;
  data.originY = 7;
  auto message = pluginhost::send_pan_origin(data);
  ASSERT_TRUE(message);
  qvengine::pan_origin_event event;
  tools::ipc::imessage in(message->data(), message->size(), nullptr, 0);
  EXPECT_EQ(event_kind::pan_origin, in.read<std::int32_t>());
  qvengine::read_fields(in, event);
  EXPECT_EQ(9, event.browser_id);
  EXPECT_EQ(-5, event.first);
  EXPECT_EQ(7, event.second);
  EXPECT_EQ(-5, data.sentX);
  EXPECT_FALSE(pluginhost::send_pan_origin(data));
}

}  // namespace
