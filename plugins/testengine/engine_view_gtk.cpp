#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "plugins/testengine/engine_view.h"

namespace testengine {

struct engine_view::parts {
  GtkWidget* fixed = nullptr;
  GtkWidget* area = nullptr;
  std::function<std::string()> caption;
  // Rows of the browser above the area (see place_area).
  int skipped = 0;
};

namespace {

// The area is a window of the X server, which holds at most 32767 pixels a
// side: of a browser longer than that, it holds the part from at most
// kMostAbove rows above the embedder's top on, and draws the browser's
// picture shifted up by the rows it leaves out, so that what shows is the
// browser's at any length (for panes up to kMostAbove rows).
constexpr int kMostAbove = 16384, kLongest = 32767;

void place_area(engine_view::parts& p, plugin_api::browser_rect rect, bool move) {
  const int top = std::max(rect.y, -kMostAbove);
  p.skipped = top - rect.y;
  if (move) gtk_fixed_move(GTK_FIXED(p.fixed), p.area, rect.x, top);
  gtk_widget_set_size_request(p.area, std::min(rect.width, kLongest),
                              std::clamp(rect.height - p.skipped, 0, kLongest));
}

gboolean draw_page(GtkWidget* area, cairo_t* cr, gpointer data) {
  auto* p = static_cast<engine_view::parts*>(data);
  const int width = gtk_widget_get_allocated_width(area);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_translate(cr, 0, -p->skipped);
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
  cairo_rectangle(cr, 0, 0, width, 40);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, 10, 26);
  const std::string text = p->caption ? p->caption() : std::string();
  cairo_show_text(cr, text.c_str());
  return FALSE;
}

}  // namespace

engine_view::engine_view(_GtkWidget* embedder, plugin_api::browser_rect rect,
                         std::function<std::string()> caption)
    : parts_(new parts) {
  parts_->caption = std::move(caption);
  parts_->fixed = gtk_fixed_new();
  parts_->area = gtk_drawing_area_new();
  g_object_ref_sink(parts_->fixed);
  // The area is ours too: the embedder (and with it the area) may be
  // destroyed from outside, when the owner's window goes, before the view.
  g_object_ref_sink(parts_->area);
  gtk_fixed_put(GTK_FIXED(parts_->fixed), parts_->area, 0, 0);
  place_area(*parts_, {0, 0, rect.width, rect.height}, false);
  g_signal_connect(parts_->area, "draw", G_CALLBACK(draw_page), parts_);
  if (embedder && GTK_IS_CONTAINER(embedder)) {
    gtk_container_add(GTK_CONTAINER(embedder), parts_->fixed);
    gtk_widget_show_all(parts_->fixed);
    if (gtk_widget_get_realized(embedder)) gtk_widget_realize(parts_->area);
  }
}

engine_view::~engine_view() {
  g_signal_handlers_disconnect_by_data(parts_->area, parts_);
  gtk_widget_destroy(parts_->fixed);
  g_object_unref(parts_->fixed);
  g_object_unref(parts_->area);
  delete parts_;
}

void engine_view::move(plugin_api::browser_rect rect) {
  // An embedder destroyed from outside (the owner's socket went while
  // requests for this browser still waited) took the area out of the fixed:
  // there is no place to move it to, only its size is kept. GtkFixed finds
  // no child record for a widget it does not hold and would read through a
  // null one.
  place_area(*parts_, rect, gtk_widget_get_parent(parts_->area) == parts_->fixed);
}

void engine_view::redraw() {
  gtk_widget_queue_draw(parts_->area);
}

int engine_view::window_id() const {
  GdkWindow* window = gtk_widget_get_window(parts_->area);
  if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return 0;
  return static_cast<int>(gdk_x11_window_get_xid(window));
}

}  // namespace testengine
