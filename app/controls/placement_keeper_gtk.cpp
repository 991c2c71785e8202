// The X side of CPlacementKeeper: where the window manager has the window's
// frame now, whether it holds the window maximised, and the configure and
// property events of the window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "app/controls/placement_keeper.h"

namespace {

// The window manager's own state of the window on the server, which it may
// set after the configures that maximise the window.
bool ServerSaysMaximized(GdkWindow* window) {
  GdkDisplay* display = gdk_window_get_display(window);
  Display* xdisplay = GDK_DISPLAY_XDISPLAY(display);
  const Atom state = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE");
  const Atom vert = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_MAXIMIZED_VERT");
  const Atom horz = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_MAXIMIZED_HORZ");
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  gdk_x11_display_error_trap_push(display);
  const int status = XGetWindowProperty(xdisplay, GDK_WINDOW_XID(window), state, 0, 64, False, XA_ATOM, &type,
                                        &format, &count, &after, &data);
  gdk_x11_display_error_trap_pop_ignored(display);
  bool maximized = false;
  if (status == Success && data != nullptr) {
    if (type == XA_ATOM && format == 32) {
      const auto* atoms = reinterpret_cast<const Atom*>(data);
      for (unsigned long i = 0; i < count; ++i) {
        if (atoms[i] == vert || atoms[i] == horz) maximized = true;
      }
    }
    XFree(data);
  }
  return maximized;
}

}  // namespace

void CPlacementKeeper::ReadServerFrame(WindowObservation& seen) const {
  GtkWidget* widget = window_->GetHandle();
  GdkWindow* window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return;
  seen.known = true;
  seen.viewable = gdk_window_is_viewable(window) != FALSE;
  seen.serverMaximized = ServerSaysMaximized(window);
  // Asks the X server (the window manager's frame, or its extents around
  // the window), not the last configure event the toolkit has read.
  GdkRectangle extents;
  gdk_window_get_frame_extents(window, &extents);
  seen.outer = wxRect(extents.x, extents.y, extents.width, extents.height);
  // Framed once the window manager has put the window into a window of its
  // own (its parent is no longer the root).
  Display* display = GDK_WINDOW_XDISPLAY(window);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  gdk_x11_display_error_trap_push(gdk_window_get_display(window));
  if (XQueryTree(display, GDK_WINDOW_XID(window), &root, &parent, &children, &count) != 0) {
    if (children != nullptr) XFree(children);
    seen.framed = parent != 0 && parent != root;
  }
  gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(window));
}

void CPlacementKeeper::ResizeFrameTo(const WindowObservation& seen, const wxSize& size) {
  GtkWidget* widget = window_->GetHandle();
  GdkWindow* window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  if (window == nullptr || !GTK_IS_WINDOW(widget)) return;
  // The window's own size on the server, less what its frame is off.
  const wxSize ask = SizeToAskFor(wxSize(gdk_window_get_width(window), gdk_window_get_height(window)),
                                  seen.outer.GetSize(), size);
  if (ask.x > 0 && ask.y > 0) gtk_window_resize(GTK_WINDOW(widget), ask.x, ask.y);
}

namespace {

gboolean TrackAfterEvent(GtkWidget*, GdkEvent*, gpointer keeper) {
  static_cast<CPlacementKeeper*>(keeper)->TrackFromToolkit();
  return FALSE;
}

}  // namespace

void CPlacementKeeper::TrackFromToolkit() {
  Track();
}

void CPlacementKeeper::WatchConfigures() {
  GtkWidget* widget = window_->GetHandle();
  if (widget == nullptr) return;
  // wx reports a move or size only when its own figures change; when they
  // changed before the window manager had put the frame there (a SetSize,
  // a configure read late), the configure that settles the frame brings
  // no wx event, so every configure of the window is looked at too, after
  // wx has taken it in.
  g_signal_connect_after(widget, "configure-event", G_CALLBACK(TrackAfterEvent), this);
  // The window manager's last word on a change may be a property (its
  // state, or the frame's extents around the window) that no configure
  // follows: those are looked at too.
  g_signal_connect_after(widget, "property-notify-event", G_CALLBACK(TrackAfterEvent), this);
}

void CPlacementKeeper::StopWatchingConfigures() {
  GtkWidget* widget = window_->GetHandle();
  if (widget != nullptr) g_signal_handlers_disconnect_by_data(widget, this);
}
