// The caption of a floating pane's frame where the toolkit draws it: the
// small frame draws its caption in an event box around its client area,
// whose presses the toolkit's own handler takes (it starts the move) before
// any wx event; the box's first signal for every event ("event") comes
// before that handler and sees the double-click.

#include <gtk/gtk.h>
#include <wx/toplevel.h>

#include "app/controls/ex_floating_frame.h"

namespace {

GtkWidget* CaptionBox(GtkWidget* frame) {
  if (frame == nullptr || !GTK_IS_BIN(frame)) return nullptr;
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(frame));
  return box != nullptr && GTK_IS_EVENT_BOX(box) ? box : nullptr;
}

gboolean OnBoxEvent(GtkWidget* box, GdkEvent* event, gpointer data) {
  if (event->type != GDK_2BUTTON_PRESS || event->button.button != 1) return FALSE;
  if (event->button.window != gtk_widget_get_window(box)) return FALSE;
  auto* frame = static_cast<CExFloatingFrame*>(data);
  if (event->button.y < frame->GetCaptionDepth()) frame->OnCaptionDoubleClick();
  // The toolkit's own handling goes on (the press starts a move that the
  // release ends where it began).
  return FALSE;
}

}  // namespace

int CExFloatingFrame::GetCaptionDepth() const {
  return m_miniEdge + m_miniTitle;
}

wxPoint CExFloatingFrame::GetFramePosition() const {
  // The client area sits inside the border, below the caption.
  return ClientToScreen(wxPoint(0, 0)) - wxPoint(m_miniEdge, GetCaptionDepth());
}

void CExFloatingFrame::WatchCaption() {
  if (GtkWidget* box = CaptionBox(GetHandle()))
    captionHandler_ = g_signal_connect(box, "event", G_CALLBACK(OnBoxEvent), this);
  // The frame stays above the main window, also when it was made before
  // the main window showed (a pane that floated when the program last
  // ended): its parent inside the main window is no window of its own.
  wxWindow* top = GetParent() != nullptr ? wxGetTopLevelParent(GetParent()) : nullptr;
  if (top != nullptr && top != this && GTK_IS_WINDOW(top->GetHandle()) && GTK_IS_WINDOW(GetHandle()))
    gtk_window_set_transient_for(GTK_WINDOW(GetHandle()), GTK_WINDOW(top->GetHandle()));
}

void CExFloatingFrame::UnwatchCaption() {
  GtkWidget* box = CaptionBox(GetHandle());
  if (box != nullptr && captionHandler_ != 0) g_signal_handler_disconnect(box, captionHandler_);
  captionHandler_ = 0;
}
