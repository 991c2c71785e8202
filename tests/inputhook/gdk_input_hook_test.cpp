// The toolkit side of the input hook, on real widgets of a display: GDK
// events made by the test go through the library's exported filter.

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "inputhook/gdk_input_hook_gtk.h"
#include "plugin_api/input_hook.h"
#include "tests/inputhook/recording_listener.h"

extern "C" {
void register_embedder(GtkWidget* embedder, plugin_api::HookListener* listener);
void unregister_embedder(GtkWidget* embedder);
// Returns 1 to let the event go on and 0 when a listener swallowed it.
int filter_input_event(GdkEvent* event);
}

namespace {

using qv_test::recording_listener;

// Only window_ is registered, so whatever the listener records for a nested widget was found by
// walking up from it. other_ is the unregistered counterpart for focus moves. Tests build events
// by hand and pass them straight to the filter, then compare the listener's text lines.
class GdkInputHookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }

  void SetUp() override {
    // registered: window > box > (event box, entry A, entry B); other: window > entry C.
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    events_ = gtk_event_box_new();
    gtk_widget_set_size_request(events_, 100, 100);
    entryA_ = gtk_entry_new();
    entryB_ = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(box), events_);
    gtk_container_add(GTK_CONTAINER(box), entryA_);
    gtk_container_add(GTK_CONTAINER(box), entryB_);
    gtk_container_add(GTK_CONTAINER(window_), box);
    other_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    entryC_ = gtk_entry_new();
    gtk_container_add(GTK_CONTAINER(other_), entryC_);
    // Realised, never mapped: a window manager never moves the real focus
    // into these windows, so only the test's own focus changes happen.
    gtk_widget_show_all(box);
    gtk_widget_show(entryC_);
    // Realising creates the GDK windows. Before that gtk_widget_get_window() returns null and the
    // event builders below would have no window to refer to.
    for (GtkWidget* w : {window_, events_, entryA_, entryB_, other_, entryC_}) gtk_widget_realize(w);
    register_embedder(window_, &listener_);
  }

  // Unregistering comes before the widgets die, and the final drain runs idle work still queued,
  // such as a delayed focus loss, so that it can't spill into the next test.
  void TearDown() override {
    unregister_embedder(window_);
    gtk_widget_destroy(window_);
    gtk_widget_destroy(other_);
    drain();
  }

  static void drain() {
    // FALSE means don't block: the loop ends as soon as nothing is ready to run.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  static GdkEvent* pointer_event(GdkEventType type, GtkWidget* widget) {
    GdkEvent* event = gdk_event_new(type);
    // gdk_event_free() drops a reference on the event's window, so the event needs one of its own;
    // without it the widget's window would be released too early.
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    return event;
  }

  // The fixed positions, 110,220 on the screen and 10,20 in the window, are why the expected lines
  // end in "(110,220 10,20)".
  static GdkEvent* button(GdkEventType type, GtkWidget* widget, guint number) {
    GdkEvent* event = pointer_event(type, widget);
    event->button.button = number;
    event->button.x = 10;
    event->button.y = 20;
    event->button.x_root = 110;
    event->button.y_root = 220;
    return event;
  }

  GdkEvent* key(GdkEventType type, guint keyval, guint state) {
    GdkEvent* event = gdk_event_new(type);
    // The event names the toplevel window, not the focused entry, so the filter has to find the
    // focus widget itself.
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window_)));
    event->key.keyval = keyval;
    event->key.state = state;
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    // Takes the first key of the current keymap that yields keyval. If there is none,
    // hardware_keycode stays zero, as gdk_event_new() left it.
    if (gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &count) && count > 0) {
      event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    }
    g_free(keys);
    return event;
  }

  // Takes ownership: the event is freed here, so a test that needs its address afterwards must
  // call filter_input_event() itself.
  static int filter(GdkEvent* event) {
    int result = filter_input_event(event);
    gdk_event_free(event);
    return result;
  }

  // Goes through the widget's own focus handling and not through filter_input_event(), so the hook
  // must notice these changes by another way than the filter.
  static void focus(GtkWidget* widget, bool in) {
    GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
    event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->focus_change.in = in;
    gtk_widget_send_focus_change(widget, event);
    gdk_event_free(event);
  }

  // The containers own their children, so destroying window_ and other_ in TearDown takes the
  // event box and the entries with them.
  GtkWidget* window_ = nullptr;
  GtkWidget* events_ = nullptr;
  GtkWidget* entryA_ = nullptr;
  GtkWidget* entryB_ = nullptr;
  GtkWidget* other_ = nullptr;
  GtkWidget* entryC_ = nullptr;
  recording_listener listener_;
};

TEST_F(GdkInputHookTest, ButtonsOfANestedWidgetReachTheListener) {
  // Kept alive past the call, because seenMessage is compared with its address.
  GdkEvent* press = button(GDK_BUTTON_PRESS, events_, 1);
  EXPECT_EQ(filter_input_event(press), 1);
  ASSERT_EQ(listener_.calls.size(), 1u);
  EXPECT_EQ(listener_.calls[0], "button 1 down (110,220 10,20)");
  EXPECT_EQ(listener_.seenWindow, events_);
  EXPECT_EQ(listener_.seenMessage, press);
  gdk_event_free(press);

  // GDK numbers the right button 3 and the middle one 2, while the listener gets 2 for right and 4
  // for middle. These values can be combined as bits, as the move test does.
  EXPECT_EQ(filter(button(GDK_BUTTON_RELEASE, events_, 3)), 1);
  EXPECT_EQ(filter(button(GDK_BUTTON_PRESS, events_, 2)), 1);
  EXPECT_EQ(listener_.calls[1], "button 2 up (110,220 10,20)");
  EXPECT_EQ(listener_.calls[2], "button 4 down (110,220 10,20)");
}

// GDK sends the double and triple press events in addition to the ordinary presses, so reporting
// them would count a click twice. They still return 1 and go on to the widgets.
TEST_F(GdkInputHookTest, DoubleClicksAndHorizontalScrollAreNotReported) {
  EXPECT_EQ(filter(button(GDK_2BUTTON_PRESS, events_, 1)), 1);
  EXPECT_EQ(filter(button(GDK_3BUTTON_PRESS, events_, 1)), 1);
  GdkEvent* scroll = pointer_event(GDK_SCROLL, events_);
  scroll->scroll.direction = GDK_SCROLL_LEFT;
  EXPECT_EQ(filter(scroll), 1);
  EXPECT_TRUE(listener_.calls.empty());
}

TEST_F(GdkInputHookTest, WheelAndSwallowing) {
  listener_.answer = false;
  GdkEvent* down = pointer_event(GDK_SCROLL, events_);
  down->scroll.direction = GDK_SCROLL_DOWN;
  EXPECT_EQ(filter(down), 0);
  GdkEvent* smooth = pointer_event(GDK_SCROLL, events_);
  smooth->scroll.direction = GDK_SCROLL_SMOOTH;
  // Half a notch is 60 of the 120 units that make a whole one. It ends up in wheelRemainder, and
  // since the listener isn't asked, its answer of false can't swallow the event.
  smooth->scroll.delta_y = -0.5;  // half a notch away from the user: passes, nothing reported
  EXPECT_EQ(filter(smooth), 1);
  ASSERT_EQ(listener_.calls.size(), 1u);
  // rfind() with position 0 only matches at the start, so this is a prefix test that leaves the
  // coordinates out.
  EXPECT_EQ(listener_.calls[0].rfind("wheel towards 1", 0), 0u) << listener_.calls[0];
  EXPECT_EQ(listener_.wheelRemainder, 60);
}

TEST_F(GdkInputHookTest, MoveCarriesHeldButtonsAndLeaveIntoChildIsNotLeaving) {
  GdkEvent* move = pointer_event(GDK_MOTION_NOTIFY, events_);
  // Left is 1 and middle is 4, so the move is reported with 5.
  move->motion.state = GDK_BUTTON1_MASK | GDK_BUTTON2_MASK;
  move->motion.x = 1;
  move->motion.y = 2;
  move->motion.x_root = 51;
  move->motion.y_root = 62;
  filter(move);
  GdkEvent* inferior = pointer_event(GDK_LEAVE_NOTIFY, events_);
  // An inferior crossing means the pointer went into a child window and is still inside the
  // widget, so only the ancestor crossing below counts as leaving.
  inferior->crossing.detail = GDK_NOTIFY_INFERIOR;
  filter(inferior);
  GdkEvent* leave = pointer_event(GDK_LEAVE_NOTIFY, events_);
  leave->crossing.detail = GDK_NOTIFY_ANCESTOR;
  filter(leave);
  EXPECT_EQ(listener_.calls, (std::vector<std::string>{"move 5 (51,62 1,2)", "leave"}));
}

// The low bit of the flags is Ctrl, 0x100 marks a press and 0x200 a release. F10 also carries
// 0x400, the system key mark, even with no modifier held, where F6 does not.
TEST_F(GdkInputHookTest, KeysGoToTheFocusWidgetWithVirtualKeyAndFlags) {
  gtk_window_set_focus(GTK_WINDOW(window_), entryA_);
  listener_.answer = false;
  EXPECT_EQ(filter(key(GDK_KEY_PRESS, GDK_KEY_c, GDK_CONTROL_MASK)), 0);
  listener_.answer = true;
  EXPECT_EQ(filter(key(GDK_KEY_RELEASE, GDK_KEY_c, GDK_CONTROL_MASK)), 1);
  EXPECT_EQ(filter(key(GDK_KEY_PRESS, GDK_KEY_F6, 0)), 1);
  EXPECT_EQ(filter(key(GDK_KEY_PRESS, GDK_KEY_F10, 0)), 1);
  ASSERT_EQ(listener_.calls.size(), 4u);
  EXPECT_EQ(listener_.calls[0], "key 0x43 0x10101");
  EXPECT_EQ(listener_.calls[1], "key 0x43 0x10201");
  EXPECT_EQ(listener_.calls[2], "key 0x75 0x10100");
  EXPECT_EQ(listener_.calls[3], "key 0x79 0x10500");
  EXPECT_EQ(listener_.seenWindow, entryA_);
}

// The modifier mask is the same for both Alt keys, so D alone can't tell them apart; the hook has
// to remember which Alt went down. Each Alt is released before the next sequence, or the right one
// would still be held when the left is tried.
TEST_F(GdkInputHookTest, LeftAltIsToldFromRightAlt) {
  gtk_window_set_focus(GTK_WINDOW(window_), entryA_);
  filter(key(GDK_KEY_PRESS, GDK_KEY_Alt_R, 0));
  filter(key(GDK_KEY_PRESS, GDK_KEY_d, GDK_MOD1_MASK));
  filter(key(GDK_KEY_RELEASE, GDK_KEY_Alt_R, GDK_MOD1_MASK));
  filter(key(GDK_KEY_PRESS, GDK_KEY_Alt_L, 0));
  filter(key(GDK_KEY_PRESS, GDK_KEY_d, GDK_MOD1_MASK));
  filter(key(GDK_KEY_RELEASE, GDK_KEY_Alt_L, GDK_MOD1_MASK));
  ASSERT_EQ(listener_.calls.size(), 6u);
  EXPECT_EQ(listener_.calls[1], "key 0x44 0x10500");  // right Alt + D: system key, no Alt bit
  // The event's state is 0 here, since GDK reports the modifiers as they were before the press;
  // the Alt bit comes from the key itself.
  EXPECT_EQ(listener_.calls[3], "key 0x12 0x10504");  // left Alt itself goes down held
  EXPECT_EQ(listener_.calls[4], "key 0x44 0x10504");  // left Alt + D
}

// When a widget loses the focus it isn't yet known whether another one of the same listener will
// gain it. The loss is therefore held back until a gain elsewhere or an idle main loop settles it.
TEST_F(GdkInputHookTest, FocusMovesAreReportedOncePerListenerChange) {
  focus(entryA_, true);  // from nowhere into the registered window
  EXPECT_EQ(listener_.calls, std::vector<std::string>{"focus gained"});
  focus(entryA_, false);
  focus(entryB_, true);  // within one listener: nothing
  drain();
  EXPECT_EQ(listener_.calls.size(), 1u);
  focus(entryB_, false);
  focus(entryC_, true);  // to an unregistered window: the loss only
  drain();
  EXPECT_EQ(listener_.calls, (std::vector<std::string>{"focus gained", "focus lost"}));
  focus(entryC_, false);
  drain();
  focus(entryA_, true);
  focus(entryA_, false);  // the process loses the focus: reported once idle
  // Still three calls: the second loss is pending until drain() lets the main loop go idle.
  EXPECT_EQ(listener_.calls.size(), 3u);
  drain();
  EXPECT_EQ(listener_.calls,
            (std::vector<std::string>{"focus gained", "focus lost", "focus gained", "focus lost"}));
}

TEST_F(GdkInputHookTest, UnregisteredWindowAndThrowingListenerPass) {
  listener_.answer = false;
  listener_.throws = true;
  // The listener would answer false, but its exception counts as letting the event pass.
  EXPECT_EQ(filter(button(GDK_BUTTON_PRESS, events_, 1)), 1);
  listener_.throws = false;
  // TearDown unregisters the same window again, so a second call must do nothing.
  unregister_embedder(window_);
  EXPECT_EQ(filter(button(GDK_BUTTON_PRESS, events_, 1)), 1);
  // Only the throwing call is recorded, because the listener notes a call before it throws.
  EXPECT_EQ(listener_.calls.size(), 1u);
  EXPECT_EQ(filter_input_event(nullptr), 1);
}

}  // namespace
