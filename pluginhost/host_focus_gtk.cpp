#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include "pluginhost/host_focus.h"

namespace pluginhost {

bool host_holds_focus() {
  GList* toplevels = gtk_window_list_toplevels();
  bool held = false;
  for (GList* item = toplevels; item != nullptr && !held; item = item->next) {
    held = gtk_window_has_toplevel_focus(GTK_WINDOW(item->data)) != FALSE;
  }
  g_list_free(toplevels);
  return held;
}

bool hand_key_to_owner(GdkEvent* event) {
  if (event == nullptr || (event->type != GDK_KEY_PRESS && event->type != GDK_KEY_RELEASE)) return false;
  // A key the socket forwarded comes as a sent event: the owner gave it.
  if (event->key.send_event) return false;
  GtkWidget* widget = gtk_get_event_widget(event);
  if (widget == nullptr) return false;
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_PLUG(toplevel) || gtk_window_has_toplevel_focus(GTK_WINDOW(toplevel))) return false;
  GdkWindow* socket = gtk_plug_get_socket_window(GTK_PLUG(toplevel));
  GdkDisplay* display = gtk_widget_get_display(toplevel);
  if (socket == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;

  // The key as the core event the owner's socket window would have had;
  // sent with no event mask, it goes to the window's creator, the owner.
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  XKeyEvent key{};
  key.type = event->type == GDK_KEY_PRESS ? KeyPress : KeyRelease;
  key.display = xdisplay;
  key.window = GDK_WINDOW_XID(socket);
  key.root = GDK_WINDOW_XID(gdk_screen_get_root_window(gtk_widget_get_screen(toplevel)));
  key.subwindow = None;
  key.time = event->key.time;
  // Modifiers and buttons, and the keyboard group in bits 13-14.
  key.state = (event->key.state & 0x1FFF) | ((event->key.group & 3u) << 13);
  key.keycode = event->key.hardware_keycode;
  key.same_screen = True;
  gdk_x11_display_error_trap_push(display);
  XSendEvent(xdisplay, key.window, False, NoEventMask, reinterpret_cast<XEvent*>(&key));
  XFlush(xdisplay);
  gdk_x11_display_error_trap_pop_ignored(display);
  return true;
}

}  // namespace pluginhost
