/*
 * Tells whether a toplevel window of this process has the keyboard focus on a widget that is not a
 * GtkSocket.
 */
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include "engine/gtk_thread.h"
#include "engine/plugin_manager.h"

namespace qvengine {
namespace detail {

bool ui_has_focus_window() {
  if (!gtk_thread::windows_available()) return false;
  bool has_focus = false;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* item = toplevels; item != nullptr && !has_focus; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (!gtk_window_has_toplevel_focus(window)) continue;
    GtkWidget* focus = gtk_window_get_focus(window);
    // A focused GtkSocket passes the keys to the window embedded in it, so it does not count.
    has_focus = focus != nullptr && !GTK_IS_SOCKET(focus);
  }
  g_list_free(toplevels);
  return has_focus;
}

}  // namespace detail
}  // namespace qvengine
