/*
 * Reads the child's present place from its child properties, so the child must already be in the
 * layout.
 */
#include "plugins/webkit/layout_child.h"

#include <gtk/gtk.h>

namespace webkit_plugin {

void move_child(GtkLayout* layout, GtkWidget* child, int x, int y) {
  int atX = 0, atY = 0;
  gtk_container_child_get(GTK_CONTAINER(layout), child, "x", &atX, "y", &atY, nullptr);
  if (atX != x || atY != y) gtk_layout_move(layout, child, x, y);
}

}  // namespace webkit_plugin
