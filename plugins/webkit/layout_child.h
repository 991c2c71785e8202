#pragma once

// Moves a child of a GtkLayout only when it is not there already. GTK lays
// a layout's child out again on every gtk_layout_move, even to the place it
// has; the browser's view is placed again at each new document, band
// report and zoom, mostly where it stands, and each such layout of the
// WebKit view kept a new page's first paint waiting.
//
//   move_child(GTK_LAYOUT(layout), view, x, y);
//
// The user-interface thread of GTK.

typedef struct _GtkLayout GtkLayout;
typedef struct _GtkWidget GtkWidget;

namespace webkit_plugin {

void move_child(GtkLayout* layout, GtkWidget* child, int x, int y);

}  // namespace webkit_plugin
