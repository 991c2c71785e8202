/*
 * Implements the window operations twice, once with GTK and X11 and once as empty versions, and
 * lets make_input_window_ops choose by hasDisplay. Neither class keeps state between calls. The
 * GTK window operations act directly on the calling thread, whereas post hands its task to the
 * default main context and returns without waiting for it.
 */
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <utility>

#include "pluginhost/input_window_ops.h"

namespace pluginhost {

namespace {

// post runs the task on the caller's stack before it returns, so locks the caller holds are still
// held while the task runs.
class no_window_ops final : public input_window_ops {
 public:
  void show_pan_cursor(_GtkWidget*) override {}
  bool view_size(std::uint32_t, int&, int&) override { return false; }
  void deliver_click(_GtkWidget*, _GdkEvent*) override {}
  void redraw(_GtkWidget*) override {}
  void drop_keyboard(_GtkWidget*) override {}
  void watch_input(_GtkWidget*) override {}
  // Without a display nothing iterates the GTK main context.
  void post(std::function<void()> task) override { task(); }
};

class gtk_window_ops final : public input_window_ops {
 public:
  void show_pan_cursor(GtkWidget* window) override {
    if (window == nullptr) return;
    GdkWindow* gdkWindow = gtk_widget_get_window(window);
    // A widget that is not realized has no GdkWindow yet, so there is nothing to set a cursor on.
    if (gdkWindow == nullptr) return;
    GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(gdkWindow), "move");
    if (cursor == nullptr) cursor = gdk_cursor_new_for_display(gdk_window_get_display(gdkWindow), GDK_FLEUR);
    gdk_window_set_cursor(gdkWindow, cursor);
    if (cursor) g_object_unref(cursor);
  }

  bool view_size(std::uint32_t view, int& width, int& height) override {
    GdkDisplay* display = gdk_display_get_default();
    if (view == 0 || display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
    // The view belongs to another process and may be gone: its errors are
    // trapped, not fatal.
    gdk_x11_display_error_trap_push(display);
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    const Status ok = XGetGeometry(GDK_DISPLAY_XDISPLAY(display), static_cast<Window>(view), &root, &x, &y,
                                   &w, &h, &border, &depth);
    // XGetGeometry waits for the server's reply, so the error of a vanished view has arrived by
    // now. The pop stands first in the condition because || would skip it after a failed call and
    // leave the trap in place.
    const bool failed = gdk_x11_display_error_trap_pop(display) != 0 || ok == 0;
    if (failed) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
  }

  void deliver_click(GtkWidget* window, GdkEvent* release) override {
    if (window == nullptr || release == nullptr || release->type != GDK_BUTTON_RELEASE) return;
    // The press is built from the release, so both share window, position and time. Its button 1
    // bit is cleared because an event's state describes the moment before it, when the button was
    // not yet down.
    GdkEvent* press = gdk_event_copy(release);
    press->type = GDK_BUTTON_PRESS;
    press->button.state &= ~GDK_BUTTON1_MASK;
    GdkEvent* up = gdk_event_copy(release);
    gtk_main_do_event(press);
    gtk_main_do_event(up);
    gdk_event_free(press);
    gdk_event_free(up);
  }

  void redraw(GtkWidget* embedder) override {
    if (embedder) gtk_widget_queue_draw(embedder);
  }

  void drop_keyboard(GtkWidget* embedder) override {
    if (embedder == nullptr) return;
    GtkWidget* toplevel = gtk_widget_get_toplevel(embedder);
    // gtk_widget_get_toplevel returns the topmost ancestor even when that is not a window, hence
    // the check.
    if (GTK_IS_WINDOW(toplevel)) gtk_window_set_focus(GTK_WINDOW(toplevel), nullptr);
  }

  void watch_input(GtkWidget* embedder) override {
    if (embedder == nullptr) return;
    gtk_widget_add_events(embedder, GDK_POINTER_MOTION_MASK | GDK_BUTTON_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                        GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK |
                                        GDK_LEAVE_NOTIFY_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);
  }

  void post(std::function<void()> task) override {
    // An idle source of high priority: runs on the GTK thread in posting
    // order, never inside the caller's frame (the input hook's lock is not
    // held when it runs).
    auto* held = new std::function<void()>(std::move(task));
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_HIGH);
    // The second callback deletes the task when the source is destroyed, which is after its single
    // run, or with the context if it never ran.
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, g_main_context_default());
    // The context holds its own reference since the attach.
    g_source_unref(source);
  }
};

}  // namespace

std::shared_ptr<input_window_ops> make_input_window_ops(bool hasDisplay) {
  if (hasDisplay) return std::make_shared<gtk_window_ops>();
  return std::make_shared<no_window_ops>();
}

}  // namespace pluginhost
