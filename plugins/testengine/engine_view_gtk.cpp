#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "plugins/testengine/engine_view.h"

namespace testengine {

struct engine_view::parts {
  GtkWidget* fixed = nullptr;
  GtkWidget* area = nullptr;
  std::function<std::string()> caption;
};

namespace {

gboolean draw_page(GtkWidget* area, cairo_t* cr, gpointer data) {
  auto* p = static_cast<engine_view::parts*>(data);
  const int width = gtk_widget_get_allocated_width(area);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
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
  gtk_widget_set_size_request(parts_->area, rect.width, rect.height);
  gtk_fixed_put(GTK_FIXED(parts_->fixed), parts_->area, 0, 0);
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
  if (gtk_widget_get_parent(parts_->area) == parts_->fixed)
    gtk_fixed_move(GTK_FIXED(parts_->fixed), parts_->area, rect.x, rect.y);
  gtk_widget_set_size_request(parts_->area, rect.width, rect.height);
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
