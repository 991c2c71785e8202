#pragma once

// What the host's input handling does to windows, apart from its decisions:
// the pan cursor, the size of the main program's view, a click delivered
// straight to the plugin's widget, a redraw, the keyboard taken from the
// plugin, and a task on the GTK main context.
//
// The GTK implementation (input_window_ops_gtk.cpp) is used with a display;
// without one every window operation does nothing and tasks run at once, so
// the input logic runs and is tested without an X server.
//
// Threads: the window operations are called on the thread that routes the
// input (the GTK thread); post may be called from any thread.

#include <cstdint>
#include <functional>
#include <memory>

struct _GtkWidget;
union _GdkEvent;

namespace pluginhost {

class input_window_ops {
 public:
  virtual ~input_window_ops() = default;

  // Shows the all-directions move cursor over window (null: nothing).
  virtual void show_pan_cursor(_GtkWidget* window) = 0;
  // Client size of the main program's view, an X window of another process;
  // false when it cannot be read (gone, or no display).
  virtual bool view_size(std::uint32_t view, int& width, int& height) = 0;
  // Gives window a left click at the position of release (a button
  // release), past the input hook.
  virtual void deliver_click(_GtkWidget* window, _GdkEvent* release) = 0;
  // Invalidates embedder and everything in it.
  virtual void redraw(_GtkWidget* embedder) = 0;
  // Takes the keyboard focus away from the widgets inside embedder, so that
  // the plugin no longer holds it.
  virtual void drop_keyboard(_GtkWidget* embedder) = 0;
  // Makes embedder receive every kind of input the hook reports (moves,
  // wheel, leaving), whatever the plugin's widgets ask for themselves.
  virtual void watch_input(_GtkWidget* embedder) = 0;
  // Runs task on the GTK main context, later, in posting order.
  virtual void post(std::function<void()> task) = 0;
};

// The operations of this process: GTK ones with a display, empty ones (with
// tasks run at once) without.
std::shared_ptr<input_window_ops> make_input_window_ops(bool hasDisplay);

}  // namespace pluginhost
