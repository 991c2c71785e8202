/*
 * Finds the X11 window beneath a wx window and brings the program's window to the front.
 * ActivateMainWindow first makes the frame visible, then prefers an open modal dialog as the
 * target and sends the window manager a _NET_ACTIVE_WINDOW message for it. GdkWindowOf guards the
 * X11 calls: it gives null for a window without an X11 GDK window, and both entry points then skip
 * them.
 */
#include "app/utl/window_activation.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace utl {

namespace {

GdkWindow* GdkWindowOf(wxWindow* window) {
  if (window == nullptr) return nullptr;
  GtkWidget* widget = window->GetHandle();
  if (widget == nullptr) return nullptr;
  GdkWindow* gdk = gtk_widget_get_window(widget);
  if (gdk == nullptr || !GDK_IS_X11_WINDOW(gdk)) return nullptr;
  return gdk;
}

// A modal dialog of the program that is shown, if any.
wxTopLevelWindow* OpenModalDialog() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* dialog = wxDynamicCast(window, wxDialog);
    if (dialog != nullptr && dialog->IsModal() && dialog->IsShown()) return dialog;
  }
  return nullptr;
}

void AskToActivate(GdkWindow* gdk) {
  Display* display = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gdk));
  const Window xid = gdk_x11_window_get_xid(gdk);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = xid;
  event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;  // source: a pager, i.e. the user's own request
  event.xclient.data.l[1] = static_cast<long>(gdk_x11_get_server_time(gdk));
  event.xclient.data.l[2] = 0;
  // The message goes to the root window with both substructure masks, which is where a window
  // manager listens for such requests; XFlush below sends it without waiting for further X
  // traffic.
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(display);
}

}  // namespace

WindowId NativeWindowId(wxWindow* window) {
  GdkWindow* gdk = GdkWindowOf(window);
  return gdk == nullptr ? 0 : static_cast<WindowId>(gdk_x11_window_get_xid(gdk));
}

void ActivateMainWindow(wxTopLevelWindow* frame) {
  if (frame == nullptr || frame->GetHandle() == nullptr) return;
  if (frame->IsIconized()) frame->Iconize(false);
  if (!frame->IsShown()) frame->Show();
  frame->Raise();
  wxTopLevelWindow* target = OpenModalDialog();
  if (target == nullptr) target = frame;
  target->Raise();
  if (GdkWindow* gdk = GdkWindowOf(target)) AskToActivate(gdk);
}

}  // namespace utl
