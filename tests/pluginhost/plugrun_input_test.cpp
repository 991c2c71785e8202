// plugrun's input handling end to end: a test owner drives a browser's hook
// listener through the host's "input" test command and watches the events
// on the channel and the test engine's journal. Built twice: without a
// display (the protocol alone) and, with QV_INPUT_ON_DISPLAY, under X, where
// the focus hand-back runs as a task of the GTK main context and panning
// clamps against a real X window standing for the main program's view.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#ifdef QV_INPUT_ON_DISPLAY
#include <X11/Xlib.h>
#endif

#include "tests/support/host_driver.h"

namespace {

using namespace std::chrono_literals;
using qv_test::as_message;
using qv_test::bytes;
using qv_test::host_driver;
using qv_test::narrow;
namespace kind = qvengine::plugin_event;

constexpr unsigned ctrl = 1, shift = 2, key_down = 1u << 8, key_up = 2u << 8, repeat_one = 1u << 16;
constexpr std::int32_t browser_id = 3;

std::vector<std::int32_t> fields(const bytes& payload) {
  auto m = as_message(payload);
  m.read<std::int32_t>();
  std::vector<std::int32_t> out;
  for (std::size_t at = 4; at + 4 <= payload.size(); at += 4) out.push_back(m.read<std::int32_t>());
  return out;
}

class PlugrunInputTest : public ::testing::Test {
 protected:
  PlugrunInputTest() : host_("direct", on_display()) {}

  static bool on_display() {
#ifdef QV_INPUT_ON_DISPLAY
    return true;
#else
    return false;
#endif
  }

  void SetUp() override {
    ASSERT_TRUE(host_.wait_event(kind::host_started));
    ASSERT_TRUE(qv_test::load(host_, qv_test::testengine_path, "").ok);
    ASSERT_TRUE(host_.request(qvengine::make_message(qvengine::get_version_summary_request())));
  }

  void create(std::int32_t guiView, int width, int height) {
    qvengine::create_browser_record r;
    r.browser_id = browser_id;
    r.gui_view_window = guiView;
    r.width = width;
    r.height = height;
    auto reply = host_.request(qvengine::make_message(r));
    ASSERT_TRUE(reply);
    ASSERT_TRUE(host_.wait_event(kind::browser_ready));
    qvengine::set_position_and_size_request size;
    size.browser_id = browser_id;
    size.width = width;
    size.height = height;
    host_.send(qvengine::make_message(size));
    clear_journal();
  }

  // One input call; its result (true: the plugin would see the input).
  bool input(const std::u16string& op, std::vector<std::int32_t> args) {
    tools::ipc::omessage m;
    m.append<std::int32_t>(4002).append_wstring(std::u16string(u"input"));
    m.append<std::int32_t>(browser_id).append_wstring(op);
    for (std::int32_t a : args) m.append<std::int32_t>(a);
    auto reply = host_.request(m);
    EXPECT_TRUE(reply && reply->size() == 1);
    return reply && !reply->empty() && (*reply)[0] != 0;
  }

  // Test command "focus_window": whether a window of the host counts as
  // holding the keyboard focus. Answered once the host has taken it.
  void focus_window(bool held) {
    tools::ipc::omessage m;
    m.append<std::int32_t>(4002).append_wstring(std::u16string(u"focus_window")).append<bool>(held);
    ASSERT_TRUE(host_.request(m));
  }

  std::vector<std::int32_t> next(std::int32_t k) {
    bytes payload;
    if (!host_.wait_event(k, &payload)) return {};
    return fields(payload);
  }

  void clear_journal() {
    qvengine::query_set_request clear;
    clear.key = 9001;
    clear.value.type = qvengine::query_value_type::string_value;
    host_.request(qvengine::make_message(clear));
  }
  std::string journal() {
    qvengine::query_get_request r;
    r.key = 9001;
    r.type = qvengine::query_value_type::string_value;
    auto reply = host_.request(qvengine::make_message(r));
    qvengine::query_get_reply answer;
    answer.value.type = qvengine::query_value_type::string_value;
    if (reply) qvengine::read_query_get_reply(as_message(*reply), answer);
    return narrow(answer.value.string_value);
  }

  // Asks for the journal until it reads expected (each answer comes from a
  // later pass of the host's main loop); false after a generous bound.
  bool journal_becomes(const std::string& expected) {
    // Each answer comes from a later pass of the host's main loop: no pause
    // between the questions.
    std::string now;
    qv_test::eventually([&] { return (now = journal()) == expected; }, 10s, [] {});
    EXPECT_EQ(expected, now);
    return now == expected;
  }

  host_driver host_;
};

TEST_F(PlugrunInputTest, ClicksWheelAndKeysBecomeEventsAndTheClipboardKeysActInTheEngine) {
  create(0, 300, 200);
  EXPECT_TRUE(input(u"button", {1, 1, 140, 90, 40, 30}));
  EXPECT_EQ((std::vector<std::int32_t>{browser_id, 0, 0, 40, 30}), next(kind::mouse_button));
  EXPECT_FALSE(input(u"button", {2, 0, 140, 90, 41, 31}));
  EXPECT_EQ((std::vector<std::int32_t>{browser_id, 1, 1, 41, 31}), next(kind::mouse_button));

  EXPECT_FALSE(input(u"wheel", {1, 3}));
  EXPECT_EQ((std::vector<std::int32_t>{browser_id, -3}), next(kind::mouse_wheel));

  clear_journal();
  EXPECT_FALSE(input(u"key", {0x43, static_cast<std::int32_t>(ctrl | key_down | repeat_one)}));
  EXPECT_EQ((std::vector<std::int32_t>{browser_id, 0x43, static_cast<std::int32_t>(ctrl | key_down)}),
            next(kind::key));
  EXPECT_NE(std::string::npos, journal().find("ClipboardAction 101 0"));

  clear_journal();
  EXPECT_TRUE(input(u"key", {0x5A, static_cast<std::int32_t>(ctrl | key_down | repeat_one)}));
  EXPECT_FALSE(input(u"key", {0x5A, static_cast<std::int32_t>(ctrl | shift | key_down | repeat_one)}));
  EXPECT_TRUE(input(u"key", {0x5A, static_cast<std::int32_t>(ctrl | shift | key_up | repeat_one)}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(browser_id, next(kind::key).at(0));
  EXPECT_EQ(std::string::npos, journal().find("ClipboardAction"));
}

TEST_F(PlugrunInputTest, F6TellsTheEngineAfterThePluginLetGoOfTheKeyboard) {
  create(0, 300, 200);
  // The host's window holds the keyboard, so only F6 takes it away.
  focus_window(true);
  // A click gives the plugin the focus first.
  input(u"button", {1, 1, 10, 10, 10, 10});
  next(kind::mouse_button);
  clear_journal();
  EXPECT_EQ("", journal()) << "the plugin keeps the focus";
  // The key leaves the plugin: the plugin itself never gets it.
  EXPECT_FALSE(input(u"key", {0x75, static_cast<std::int32_t>(key_down | repeat_one)}));
  EXPECT_EQ((std::vector<std::int32_t>{browser_id, 0x75, static_cast<std::int32_t>(key_down)}),
            next(kind::key));
  // By the time the engine has the event, the plugin was told.
  EXPECT_NE(std::string::npos, journal().find("EnableBrowserFocus 101 0"));
}

TEST_F(PlugrunInputTest, TheMainLoopTellsThePluginItLostTheFocusOnceNoHostWindowHoldsIt) {
  create(0, 300, 200);
  focus_window(true);
  input(u"button", {1, 1, 10, 10, 10, 10});
  next(kind::mouse_button);
  // Every request is answered in a pass of the main loop that checks the
  // focus afterwards: the journal asked for next has seen that check.
  EXPECT_EQ("EnableBrowserFocus 101 1", journal());

  // No window of the host holds the focus any more (without a display the
  // host has none): once the focus given by the click has settled, the
  // plugin is told.
  focus_window(false);
  EXPECT_TRUE(journal_becomes("EnableBrowserFocus 101 1\nEnableBrowserFocus 101 0"));

  // A key gives the focus back for a moment; the check takes it again.
  clear_journal();
  input(u"key", {0x4B, static_cast<std::int32_t>(key_down | repeat_one)});
  next(kind::key);
  EXPECT_TRUE(journal_becomes("EnableBrowserFocus 101 1\nEnableBrowserFocus 101 0"));
}

TEST_F(PlugrunInputTest, PanModeMovesThePageAndKeepsOnePanOriginRequestOutstanding) {
  std::int32_t view = 0;
#ifdef QV_INPUT_ON_DISPLAY
  // The main program's view: a plain X window of 800 x 600.
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
  XSync(display, False);
  view = static_cast<std::int32_t>(window);
#endif
  create(view, 1000, 1500);
  qvengine::set_2d_scrolling_state_request pan;
  pan.browser_id = browser_id;
  pan.on = true;
  host_.send(qvengine::make_message(pan));

  EXPECT_FALSE(input(u"button", {1, 1, 500, 500, 0, 0}));
  EXPECT_EQ(0, next(kind::mouse_button).at(2));
  EXPECT_FALSE(input(u"move", {1, 470, 460}));
  EXPECT_EQ((std::vector<std::int32_t>{browser_id, -30, -40}), next(kind::pan_origin));
  EXPECT_NE(std::string::npos, journal().find("SetPositionAndSize 101 -30 -40 1000 1500"));

  // Far to the left: with a view the page stops at 800 - 1000.
  EXPECT_FALSE(input(u"move", {1, 100, 460}));
  EXPECT_FALSE(input(u"move", {1, 50, 460}));
  EXPECT_FALSE(host_.wait_event(kind::pan_origin, nullptr, 200ms)) << "the first request is not answered yet";
  ASSERT_EQ(1u, host_.unanswered());
  ASSERT_TRUE(host_.answer_oldest());
  const std::int32_t expectedX = on_display() ? -200 : -450;
  EXPECT_EQ((std::vector<std::int32_t>{browser_id, expectedX, -40}), next(kind::pan_origin));

  // Release: the plugin does not get it, pan mode stays.
  EXPECT_FALSE(input(u"button", {1, 0, 50, 460, 0, 0}));
  EXPECT_EQ(1, next(kind::mouse_button).at(2));
  // An unchanged origin sends nothing, even after the reply.
  ASSERT_TRUE(host_.answer_oldest());
  EXPECT_FALSE(input(u"move", {0, 50, 460}));
  EXPECT_FALSE(host_.wait_event(kind::pan_origin, nullptr, 200ms));

  pan.on = false;
  host_.send(qvengine::make_message(pan));
  EXPECT_TRUE(input(u"move", {1, 0, 0})) << "outside pan mode the plugin gets the moves";
#ifdef QV_INPUT_ON_DISPLAY
  XDestroyWindow(display, window);
  XCloseDisplay(display);
#endif
}

}  // namespace
