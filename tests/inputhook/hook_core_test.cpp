/*
 * Drives the routing core with integers in place of windows, so no display or toolkit is needed.
 * The fixture gives the core a parent lookup backed by a map and a message filter; tests register
 * listeners at the root ids, route numbered messages to windows below them, and check the recorded
 * calls, the rewritten message and the cache. Wheel parts, key flags and key values are checked
 * from tables.
 */
#include "inputhook/hook_core.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "inputhook/key_mapping.h"
#include "tests/inputhook/recording_listener.h"

namespace {

using hook_core::hook_message;
using hook_core::input_hook_core;
using hook_core::window_handle;
using qv_test::recording_listener;

// A window tree made of integers: parent[child] = parent.
class HookCoreTest : public ::testing::Test {
 protected:
  // The lookup captures this and reads parent_ only when the core calls it, so links added or
  // changed later take effect. An id with no entry yields null, which ends the walk upwards.
  HookCoreTest()
      : core_(
            [this](window_handle w) -> window_handle {
              ++parent_calls_;
              auto found = parent_.find(w);
              return found == parent_.end() ? nullptr : found->second;
            },
            hook_core::build_message_filter()) {
    // embedder 1 > 2 > 3 > 4; embedder 10 > 11; 20 unregistered.
    link(2, 1);
    link(3, 2);
    link(4, 3);
    link(11, 10);
  }

  // Handles are compared but never dereferenced, so any number will do except 0, since null stands
  // for no parent.
  static window_handle w(std::uintptr_t id) { return reinterpret_cast<window_handle>(id); }
  void link(std::uintptr_t child, std::uintptr_t parent) { parent_[w(child)] = w(parent); }

  // With the window's corner at 400,250, the screen point 500,300 lies at 100,50 inside it, hence
  // "(500,300 100,50)" in the expected lines.
  hook_message message(unsigned id, std::uintptr_t window) {
    hook_message m;
    m.message = id;
    m.window = w(window);
    m.screenX = 500;
    m.screenY = 300;
    m.windowLeft = 400;
    m.windowTop = 250;
    return m;
  }

  std::map<window_handle, window_handle> parent_;
  // Lets a test prove that a lookup was answered from the cache: no parent was asked for.
  int parent_calls_ = 0;
  input_hook_core core_;
  recording_listener first_;
  recording_listener second_;
};

TEST_F(HookCoreTest, FilterHoldsExactlyTheReportedMessages) {
  auto filter = hook_core::build_message_filter();
  const unsigned reported[] = {0x201, 0x202, 0x204, 0x205, 0x207, 0x208, 0x200,
                               0x20A, 0x2A3, 0x101, 0x100, 0x104, 0x105};
  int count = 0;
  // Counting the whole range and then checking the 13 listed ids together rule out an extra id
  // below 0x1000, which the list alone would not show.
  for (unsigned id = 0; id < 0x1000; ++id) {
    if (filter->contains(id)) ++count;
  }
  EXPECT_EQ(count, 13);
  for (unsigned id : reported) EXPECT_TRUE(filter->contains(id)) << std::hex << id;
  for (unsigned id : {0x203u, 0x206u, 0x209u, 0x102u, 0x20Eu, 0x2A4u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(filter->contains(id)) << std::hex << id;
  }
}

TEST_F(HookCoreTest, EachReportedMessageReachesItsOperation) {
  core_.register_embedder(w(1), &first_);
  struct row {
    unsigned id;
    const char* call;
  };
  const row rows[] = {
      {0x201, "button 1 down (500,300 100,50)"}, {0x202, "button 1 up (500,300 100,50)"},
      {0x204, "button 2 down (500,300 100,50)"}, {0x205, "button 2 up (500,300 100,50)"},
      {0x207, "button 4 down (500,300 100,50)"}, {0x208, "button 4 up (500,300 100,50)"},
      {0x200, "move 5 (500,300 100,50)"},        {0x2A3, "leave"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.call);
    // Cleared for each row, so the size check below speaks of this message alone.
    first_.calls.clear();
    hook_message m = message(r.id, 3);
    // left | middle is 1 | 4, the 5 in the "move 5" row.
    m.buttons = plugin_api::mouse_button::left | plugin_api::mouse_button::middle;
    // The message's own address serves as a distinct pointer, which must reach the listener
    // unchanged as its current message.
    m.native = &m;
    EXPECT_TRUE(core_.route_message(m));
    ASSERT_EQ(first_.calls.size(), 1u);
    EXPECT_EQ(first_.calls[0], r.call);
    EXPECT_EQ(first_.seenWindow, static_cast<_GtkWidget*>(w(3)));
    EXPECT_EQ(first_.seenMessage, static_cast<_GdkEvent*>(static_cast<void*>(&m)));
  }
}

TEST_F(HookCoreTest, UnreportedMessagesAndUnregisteredWindowsPass) {
  core_.register_embedder(w(1), &first_);
  for (unsigned id : {0x203u, 0x206u, 0x209u, 0x102u, 0x20Eu}) {
    hook_message m = message(id, 3);
    EXPECT_TRUE(core_.route_message(m));
    EXPECT_EQ(m.message, id);
  }
  hook_message elsewhere = message(0x201, 20);
  // Were the listener asked by mistake, its false would show up as a swallowed message.
  first_.answer = false;
  EXPECT_TRUE(core_.route_message(elsewhere));
  EXPECT_EQ(elsewhere.message, 0x201u);
  EXPECT_TRUE(first_.calls.empty());
  // A failed lookup leaves no cache entry behind.
  EXPECT_FALSE(core_.is_cached(w(20)));
}

// Routing from window 4 climbs to window 1 and must treat the null registered there as no
// listener, not call through it.
TEST_F(HookCoreTest, NullListenerIsIgnored) {
  core_.register_embedder(w(1), nullptr);
  hook_message m = message(0x201, 4);
  EXPECT_TRUE(core_.route_message(m));
  EXPECT_EQ(m.message, 0x201u);
}

// Swallowing has two visible effects: route_message() returns false, and the id in the caller's
// message is rewritten to 0.
TEST_F(HookCoreTest, SwallowedMessageBecomesNull) {
  core_.register_embedder(w(1), &first_);
  first_.answer = false;
  hook_message m = message(0x100, 2);
  EXPECT_FALSE(core_.route_message(m));
  EXPECT_EQ(m.message, 0u);
  ASSERT_EQ(first_.calls.size(), 1u);
}

TEST_F(HookCoreTest, ThrowingListenerLetsTheMessagePass) {
  core_.register_embedder(w(1), &first_);
  // Set to false to show that the exception overrides the answer: the message passes with its id
  // intact.
  first_.answer = false;
  first_.throws = true;
  hook_message m = message(0x201, 2);
  EXPECT_TRUE(core_.route_message(m));
  EXPECT_EQ(m.message, 0x201u);
  EXPECT_EQ(first_.calls.size(), 1u);
}

// Building the core without a filter is allowed; the error comes with the first routed message.
// The core is built outside the try block, so a throw from the constructor would fail the test.
// The text is compared too, so rewording it breaks this test.
TEST_F(HookCoreTest, MissingFilterIsALogicError) {
  input_hook_core broken([](window_handle) -> window_handle { return nullptr; }, nullptr);
  hook_message m = message(0x201, 1);
  try {
    broken.route_message(m);
    FAIL() << "no error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Invalid operation - accessing invalid service object");
  }
}

// The first message walks 4, 3, 2, 1 and caches the result for window 4. Unregistering has to drop
// that entry, or the last message would still reach a listener that is no longer registered.
TEST_F(HookCoreTest, NestedChildResolvesThroughCacheUntilUnregistered) {
  core_.register_embedder(w(1), &first_);
  hook_message m = message(0x201, 4);
  EXPECT_TRUE(core_.route_message(m));
  EXPECT_EQ(first_.calls.size(), 1u);
  EXPECT_TRUE(core_.is_cached(w(4)));

  // Second message: from the cache, no walk; even after re-parenting.
  parent_calls_ = 0;
  // Window 20 has no listener, so a fresh walk would find nothing; the second call recorded below
  // can only come from the cache.
  link(4, 20);
  hook_message again = message(0x202, 4);
  core_.route_message(again);
  EXPECT_EQ(parent_calls_, 0);
  EXPECT_EQ(first_.calls.size(), 2u);

  core_.unregister_embedder(w(1));
  EXPECT_FALSE(core_.is_cached(w(4)));
  hook_message after = message(0x201, 4);
  EXPECT_TRUE(core_.route_message(after));
  EXPECT_EQ(first_.calls.size(), 2u);
}

// Unregistering clears the cached windows of that embedder only: window 4 under 1 is dropped,
// window 11 under 10 stays.
TEST_F(HookCoreTest, UnregisteringOneEmbedderKeepsTheOthersCache) {
  core_.register_embedder(w(1), &first_);
  core_.register_embedder(w(10), &second_);
  hook_message a = message(0x201, 4), b = message(0x201, 11);
  core_.route_message(a);
  core_.route_message(b);
  core_.unregister_embedder(w(1));
  EXPECT_FALSE(core_.is_cached(w(4)));
  EXPECT_TRUE(core_.is_cached(w(11)));
  core_.unregister_embedder(w(99));  // absent: nothing happens
  EXPECT_EQ(core_.find_listener(w(11)), &second_);
}

// Window 3 is already cached when the listener is replaced, so the cached result must not keep
// leading to the old one.
TEST_F(HookCoreTest, RegisteringAgainReplacesTheListener) {
  core_.register_embedder(w(1), &first_);
  hook_message m = message(0x201, 3);
  core_.route_message(m);
  core_.register_embedder(w(1), &second_);
  hook_message n = message(0x201, 3);
  core_.route_message(n);
  EXPECT_EQ(first_.calls.size(), 1u);
  EXPECT_EQ(second_.calls.size(), 1u);
}

// The registration vanishes while route_message() is still running the listener's call. The core
// must therefore not rely on the entry once the call returns, and must still pass on the
// listener's answer.
TEST_F(HookCoreTest, ListenerMayUnregisterFromInsideACall) {
  struct unregistering : recording_listener {
    input_hook_core* core = nullptr;
    bool OnMouseLeave() override {
      core->unregister_embedder(reinterpret_cast<window_handle>(1));
      return true;
    }
  } listener;
  listener.core = &core_;
  core_.register_embedder(w(1), &listener);
  hook_message m = message(0x2A3, 2);
  EXPECT_TRUE(core_.route_message(m));
  EXPECT_EQ(core_.find_listener(w(2)), nullptr);
}

// The deltas are sent one message at a time; calls and remainder describe the state after the last
// one.
struct wheel_case {
  // Becomes the test's name suffix, so it must be unique within the table and hold only characters
  // GoogleTest accepts in a name.
  const char* name;
  std::vector<int> deltas;
  std::vector<std::string> calls;
  int remainder;
};

class WheelTest : public HookCoreTest, public ::testing::WithParamInterface<wheel_case> {};

// 120 units make a notch. Positive deltas turn away from the user and negative ones towards; what
// doesn't fill a notch is kept in the listener's wheelRemainder for the next message.
TEST_P(WheelTest, NotchesAndRemainder) {
  core_.register_embedder(w(1), &first_);
  for (int delta : GetParam().deltas) {
    hook_message m = message(0x20A, 2);
    m.wheelDelta = delta;
    bool pass = core_.route_message(m);
    // The listener answers true here, so every message passes.
    EXPECT_TRUE(pass);
  }
  EXPECT_EQ(first_.calls, GetParam().calls);
  EXPECT_EQ(first_.wheelRemainder, GetParam().remainder);
}

// Three times -50 gives -150: one notch towards the user and -30 left over. HalfThenBack ends at
// -60 and not 0, because a change of direction discards the old remainder before the new delta is
// added.
INSTANTIATE_TEST_SUITE_P(
    Cases, WheelTest,
    ::testing::Values(wheel_case{"HalfThenHalf", {60, 60}, {"wheel away 1 (500,300 100,50)"}, 0},
                      wheel_case{"HalfThenBack", {60, -60}, {}, -60},
                      wheel_case{"TwoNotches", {240}, {"wheel away 2 (500,300 100,50)"}, 0},
                      wheel_case{"ThreeTowardsUser", {-360}, {"wheel towards 3 (500,300 100,50)"}, 0},
                      wheel_case{"SmoothParts", {-50, -50, -50}, {"wheel towards 1 (500,300 100,50)"}, -30}),
    [](const ::testing::TestParamInfo<wheel_case>& info) { return std::string(info.param.name); });

// The first 60 completes no notch, so the listener isn't asked and the message passes whatever it
// would answer. The second makes 120, the listener is called, and its false swallows that message.
TEST_F(HookCoreTest, WheelWithoutWholeNotchIsNotSwallowed) {
  core_.register_embedder(w(1), &first_);
  first_.answer = false;
  hook_message m = message(0x20A, 2);
  m.wheelDelta = 60;
  EXPECT_TRUE(core_.route_message(m));
  hook_message n = message(0x20A, 2);
  n.wheelDelta = 60;
  EXPECT_FALSE(core_.route_message(n));
}

struct key_case {
  const char* name;
  unsigned message;
  hook_core::key_state keys;
  unsigned flags;
};

class KeyFlagsTest : public ::testing::TestWithParam<key_case> {};

// Bit 0x100 stands for a key going down and 0x200 for one going up; the system messages 0x104 and
// 0x105 add 0x400. The low bits hold the key state.
TEST_P(KeyFlagsTest, FlagsWord) {
  EXPECT_EQ(hook_core::make_key_flags(GetParam().message, GetParam().keys, 1), GetParam().flags);
}

// LeftAltSysDown is 0x10000 + 0x400 + 0x100 + 4 = 0x10504. The right Alt row has an empty key
// state, so it keeps the system mark but has no 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFlagsTest,
    ::testing::Values(key_case{"PlainDown", 0x100, {}, 0x10100}, key_case{"PlainUp", 0x101, {}, 0x10200},
                      key_case{"CtrlShiftDown", 0x100, {true, true, false, false, false}, 0x10103},
                      key_case{"LeftAltSysDown", 0x104, {false, false, true, false, false}, 0x10504},
                      key_case{"RightAltSysUpHasNoAltBit", 0x105, {}, 0x10600},
                      key_case{"CapsAndNumLock", 0x100, {false, false, false, true, true}, 0x10118}),
    [](const ::testing::TestParamInfo<key_case>& info) { return std::string(info.param.name); });

// Ties the flags word to routing: the id 0x100 and Ctrl held give 0x10101, passed on beside the
// virtual key.
TEST_F(HookCoreTest, KeyMessageCarriesVirtualKeyAndFlags) {
  core_.register_embedder(w(1), &first_);
  hook_message m = message(0x100, 2);
  m.virtualKey = 0x43;
  m.keys.ctrl = true;
  core_.route_message(m);
  ASSERT_EQ(first_.calls.size(), 1u);
  EXPECT_EQ(first_.calls[0], "key 0x43 0x10101");
}

// The first argument of focus_change() is the window that gains the focus, the second the one that
// loses it. Both are resolved to listeners first, and nothing is reported when they are the same.
TEST_F(HookCoreTest, FocusChangesBetweenListeners) {
  core_.register_embedder(w(1), &first_);
  core_.register_embedder(w(10), &second_);
  // Within one listener: nothing.
  core_.focus_change(w(4), w(2));
  EXPECT_TRUE(first_.calls.empty());
  // Unregistered to registered: only the gain.
  core_.focus_change(w(3), w(20));
  EXPECT_EQ(first_.calls, std::vector<std::string>{"focus gained"});
  // Registered to unregistered: only the loss.
  core_.focus_change(w(20), w(3));
  EXPECT_EQ(first_.calls, (std::vector<std::string>{"focus gained", "focus lost"}));
  // Between two listeners: loss first, then gain.
  std::vector<std::string> order;
  // Two separate call lists couldn't show which listener was told first, so both write into one
  // shared log.
  struct ordered : recording_listener {
    std::vector<std::string>* log;
    const char* name;
    bool OnFocusChange(bool gained) override {
      log->push_back(std::string(name) + (gained ? " gained" : " lost"));
      return true;
    }
  } a, b;
  a.log = b.log = &order;
  a.name = "a";
  b.name = "b";
  // Registering again replaces first_ and second_, which hear nothing of the last change.
  core_.register_embedder(w(1), &a);
  core_.register_embedder(w(10), &b);
  core_.focus_change(w(11), w(4));
  EXPECT_EQ(order, (std::vector<std::string>{"a lost", "b gained"}));
}

// Letters give the same code in either case, and a key value without a counterpart gives 0.
// Function keys keep their spacing: F6 lies five above F1 on both sides, 0xFFC3 to 0x75 and 0xFFBE
// to 0x70.
TEST(KeyMappingTest, KeyValuesToVirtualKeys) {
  struct row {
    unsigned keyval;
    unsigned vk;
  };
  const row rows[] = {{'a', 0x41},
                      {'Z', 0x5A},
                      {'7', 0x37},
                      {0xFFBE /*F1*/, 0x70},
                      {0xFFC3 /*F6*/, 0x75},
                      {0xFF51 /*Left*/, 0x25},
                      {0xFF53 /*Right*/, 0x27},
                      {0xFF0D /*Return*/, 0x0D},
                      {0xFFE3 /*Control_L*/, 0x11},
                      {0xFFE9 /*Alt_L*/, 0x12},
                      {0xFFB5 /*KP_5*/, 0x65},
                      {';', 0xBA},
                      {0xFFFF /*Delete*/, 0x2E},
                      {0x20AC /*EuroSign*/, 0}};
  for (const row& r : rows)
    EXPECT_EQ(hook_core::virtual_key_from_keyval(r.keyval), r.vk) << std::hex << r.keyval;
}

}  // namespace
