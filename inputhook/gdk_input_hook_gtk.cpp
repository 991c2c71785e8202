#include "inputhook/gdk_input_hook_gtk.h"

#include <gdk/gdkkeysyms.h>

#include <set>

#include "inputhook/inputhook_export.h"
#include "inputhook/key_mapping.h"
#include "plugin_api/input_hook.h"

namespace hook_core {

namespace {

// State of the library beside the core, on the GTK thread.
struct gtk_side {
  // Left Alt is told from right Alt by its own key events.
  bool left_alt_down = false;
  // A focus-out waits for the focus-in that usually follows, so that a move
  // between two widgets of one listener is one change, not two.
  GtkWidget* pending_lost = nullptr;
  guint pending_idle = 0;
  bool hooks_installed = false;
  // Widgets whose destruction removes them from the cache.
  std::set<GtkWidget*> watched;
};

gtk_side& side() {
  static gtk_side instance;
  return instance;
}

void on_widget_finalized(gpointer, GObject* object) {
  auto* widget = reinterpret_cast<GtkWidget*>(object);
  side().watched.erase(widget);
  process_hook().forget_window(widget);
}

// The widget whose focus-out waits; held weakly, so a widget finalised in
// between is never looked at.
void set_pending_lost(GtkWidget* widget) {
  GtkWidget*& pending = side().pending_lost;
  if (pending == widget) return;
  if (pending) g_object_remove_weak_pointer(G_OBJECT(pending), reinterpret_cast<gpointer*>(&pending));
  pending = widget;
  if (pending) g_object_add_weak_pointer(G_OBJECT(pending), reinterpret_cast<gpointer*>(&pending));
}

void watch_cached(window_handle window) {
  auto* widget = static_cast<GtkWidget*>(window);
  if (side().watched.insert(widget).second) g_object_weak_ref(G_OBJECT(widget), on_widget_finalized, nullptr);
}

int button_message(guint button, GdkEventType type) {
  // GDK buttons: 1 left, 2 middle, 3 right.
  if (type == GDK_BUTTON_PRESS) {
    return button == 1   ? wm_lbuttondown
           : button == 2 ? wm_mbuttondown
           : button == 3 ? wm_rbuttondown
                         : wm_null;
  }
  if (type == GDK_BUTTON_RELEASE) {
    return button == 1 ? wm_lbuttonup : button == 2 ? wm_mbuttonup : button == 3 ? wm_rbuttonup : wm_null;
  }
  // Double and triple clicks keep their own ids, which are never reported.
  return button == 1 ? wm_lbuttondblclk : button == 2 ? wm_mbuttondblclk : wm_rbuttondblclk;
}

int held_buttons(guint state) {
  int buttons = 0;
  if (state & GDK_BUTTON1_MASK) buttons |= plugin_api::mouse_button::left;
  if (state & GDK_BUTTON3_MASK) buttons |= plugin_api::mouse_button::right;
  if (state & GDK_BUTTON2_MASK) buttons |= plugin_api::mouse_button::middle;
  return buttons;
}

void set_pointer(hook_message& message, double x, double y, double xRoot, double yRoot) {
  message.screenX = static_cast<int>(xRoot);
  message.screenY = static_cast<int>(yRoot);
  message.windowLeft = static_cast<int>(xRoot - x);
  message.windowTop = static_cast<int>(yRoot - y);
}

// The unshifted key value of a key event, so that shifted symbols map to
// their key.
guint base_keyval(const GdkEventKey& key) {
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(key.window));
  guint keyval = 0;
  if (keymap &&
      gdk_keymap_translate_keyboard_state(keymap, key.hardware_keycode, GdkModifierType(0), 0, &keyval,
                                          nullptr, nullptr, nullptr) &&
      keyval != 0) {
    return keyval;
  }
  return key.keyval;
}

void translate_key(const GdkEventKey& key, hook_message& message) {
  const bool down = key.type == GDK_KEY_PRESS;
  guint keyval = base_keyval(key);
  key_state keys;
  keys.ctrl = (key.state & GDK_CONTROL_MASK) != 0;
  keys.shift = (key.state & GDK_SHIFT_MASK) != 0;
  bool anyAlt = (key.state & GDK_MOD1_MASK) != 0;
  // The event's state is the one before the event: a modifier key's own
  // event counts as held when it goes down.
  switch (keyval) {
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
      keys.ctrl = down;
      break;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
      keys.shift = down;
      break;
    case GDK_KEY_Alt_L:
      side().left_alt_down = down;
      anyAlt = down;
      break;
    case GDK_KEY_Alt_R:
      anyAlt = down;
      break;
    default:
      break;
  }
  keys.left_alt = anyAlt && side().left_alt_down;
  keys.caps_lock = (key.state & GDK_LOCK_MASK) != 0;
  keys.num_lock = (key.state & GDK_MOD2_MASK) != 0;
  const bool system = (anyAlt && !keys.ctrl) || keyval == GDK_KEY_F10;
  if (down) {
    message.message = system ? wm_syskeydown : wm_keydown;
  } else {
    message.message = system ? wm_syskeyup : wm_keyup;
  }
  message.virtualKey = virtual_key_from_keyval(keyval);
  message.keys = keys;
  message.repeat = 1;
}

// The widget a key event is for: the focus widget of the toplevel it was
// aimed at.
GtkWidget* key_target(GtkWidget* widget) {
  if (widget == nullptr) return nullptr;
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  if (GTK_IS_WINDOW(toplevel)) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(toplevel));
    if (focus) return focus;
  }
  return widget;
}

gboolean report_pending_loss(gpointer) {
  side().pending_idle = 0;
  GtkWidget* lost = side().pending_lost;
  set_pending_lost(nullptr);
  if (lost) process_hook().focus_change(nullptr, lost);
  return G_SOURCE_REMOVE;
}

gboolean on_focus_signal(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
  const bool focusIn = GPOINTER_TO_INT(data) != 0;
  if (count < 1) return TRUE;
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  if (widget == nullptr) return TRUE;
  if (focusIn) {
    GtkWidget* lost = side().pending_lost;
    set_pending_lost(nullptr);
    if (side().pending_idle) {
      g_source_remove(side().pending_idle);
      side().pending_idle = 0;
    }
    if (lost != widget) process_hook().focus_change(widget, lost);
  } else {
    GtkWidget* earlier = side().pending_lost;
    set_pending_lost(widget);
    if (earlier && earlier != widget) process_hook().focus_change(nullptr, earlier);
    if (side().pending_idle == 0)
      side().pending_idle = g_idle_add_full(G_PRIORITY_HIGH, report_pending_loss, nullptr, nullptr);
  }
  return TRUE;  // stay installed
}

}  // namespace

input_hook_core& process_hook() {
  static input_hook_core core(
      [](window_handle window) -> window_handle {
        return gtk_widget_get_parent(static_cast<GtkWidget*>(window));
      },
      build_message_filter());
  static bool observed = [] {
    core.set_cache_observer(watch_cached);
    return true;
  }();
  (void)observed;
  return core;
}

bool translate_event(GdkEvent* event, hook_message& message) {
  message.native = event;
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
      message.message = button_message(event->button.button, event->type);
      set_pointer(message, event->button.x, event->button.y, event->button.x_root, event->button.y_root);
      break;
    case GDK_MOTION_NOTIFY:
      message.message = wm_mousemove;
      message.buttons = held_buttons(event->motion.state);
      set_pointer(message, event->motion.x, event->motion.y, event->motion.x_root, event->motion.y_root);
      break;
    case GDK_SCROLL: {
      set_pointer(message, event->scroll.x, event->scroll.y, event->scroll.x_root, event->scroll.y_root);
      const GdkScrollDirection direction = event->scroll.direction;
      if (direction == GDK_SCROLL_UP || direction == GDK_SCROLL_DOWN) {
        message.message = wm_mousewheel;
        message.wheelDelta = direction == GDK_SCROLL_UP ? 120 : -120;
      } else if (direction == GDK_SCROLL_SMOOTH && event->scroll.delta_y != 0) {
        // Smooth deltas: one unit is one notch; the core adds up the parts.
        message.message = wm_mousewheel;
        message.wheelDelta = static_cast<int>(-event->scroll.delta_y * 120.0);
      } else {
        message.message = wm_mousehwheel;  // horizontal: never reported
      }
      break;
    }
    case GDK_LEAVE_NOTIFY:
      // Moving into a child window is not leaving.
      if (event->crossing.detail == GDK_NOTIFY_INFERIOR) return false;
      message.message = wm_mouseleave;
      set_pointer(message, event->crossing.x, event->crossing.y, event->crossing.x_root,
                  event->crossing.y_root);
      break;
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      translate_key(event->key, message);
      break;
    default:
      return false;
  }
  GtkWidget* widget = gtk_get_event_widget(event);
  if (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE) widget = key_target(widget);
  message.window = widget;
  return widget != nullptr;
}

void install_focus_hooks() {
  if (side().hooks_installed) return;
  side().hooks_installed = true;
  gpointer widgetClass = g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("focus-in-event", GTK_TYPE_WIDGET), 0, on_focus_signal,
                             GINT_TO_POINTER(1), nullptr);
  g_signal_add_emission_hook(g_signal_lookup("focus-out-event", GTK_TYPE_WIDGET), 0, on_focus_signal,
                             GINT_TO_POINTER(0), nullptr);
  g_type_class_unref(widgetClass);
}

bool filter_event(GdkEvent* event) {
  if (event == nullptr) return true;
  hook_message message;
  if (!translate_event(event, message)) return true;
  return process_hook().route_message(message);
}

}  // namespace hook_core

extern "C" {

QV_INPUTHOOK_API void register_embedder(GtkWidget* embedder, plugin_api::HookListener* listener) {
  hook_core::install_focus_hooks();
  hook_core::process_hook().register_embedder(embedder, listener);
}

QV_INPUTHOOK_API void unregister_embedder(GtkWidget* embedder) {
  hook_core::process_hook().unregister_embedder(embedder);
}

QV_INPUTHOOK_API void set_input_thread_id(std::uint32_t threadId) {
  hook_core::process_hook().set_input_thread_id(threadId);
}

QV_INPUTHOOK_API int filter_input_event(GdkEvent* event) {
  try {
    return hook_core::filter_event(event) ? 1 : 0;
  } catch (...) {
    // Nothing may cross the toolkit's C callback: the event passes.
    return 1;
  }
}

}  // extern "C"

// The declared export types and the definitions must agree.
static_assert(std::is_same<decltype(&register_embedder), plugin_api::register_embedder_fn>::value, "");
static_assert(std::is_same<decltype(&unregister_embedder), plugin_api::unregister_embedder_fn>::value, "");
static_assert(std::is_same<decltype(&set_input_thread_id), plugin_api::set_input_thread_id_fn>::value, "");
static_assert(std::is_same<decltype(&filter_input_event), plugin_api::filter_input_event_fn>::value, "");
