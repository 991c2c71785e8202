#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <pango/pangocairo.h>

#include "engine/embedding_window.h"
#include "tools/utf_conversion.h"

namespace qvengine {

const char16_t IpEmbeddingWindow::kCrashedText[] =
    u"Plugin process has crashed. Please restart the application.";
const char16_t IpEmbeddingWindow::kHungTerminatedText[] =
    u"Plugin process has stopped responding and has been terminated. Please restart the application.";

IpEmbeddingWindow::IpEmbeddingWindow(int browser_id, const process_status_source* status)
    : browser_id_(browser_id), status_([status] { return status->process_status(); }) {}

IpEmbeddingWindow::IpEmbeddingWindow(int browser_id, boost::function<process_status::E()> status)
    : browser_id_(browser_id), status_(std::move(status)) {}

IpEmbeddingWindow::~IpEmbeddingWindow() {
  if (socket_ == nullptr) return;
  GtkWidget* socket = socket_;
  socket_ = nullptr;
  g_signal_handlers_disconnect_by_data(socket, this);
  gtk_widget_destroy(socket);
  g_object_unref(socket);
}

bool IpEmbeddingWindow::create(GtkWidget* container) {
  if (container == nullptr || socket_ != nullptr || !GTK_IS_CONTAINER(container)) return false;
  GtkWidget* socket = gtk_socket_new();
  // Our own reference: the container may be destroyed before the browser's
  // last reply arrives.
  g_object_ref_sink(socket);
  socket_ = socket;
  gtk_widget_set_app_paintable(socket, TRUE);
  g_signal_connect(socket, "draw", G_CALLBACK(&IpEmbeddingWindow::on_draw), this);
  g_signal_connect(socket, "plug-removed", G_CALLBACK(&IpEmbeddingWindow::on_plug_removed), this);
  g_signal_connect(socket, "destroy", G_CALLBACK(&IpEmbeddingWindow::on_destroy), this);
  gtk_container_add(GTK_CONTAINER(container), socket);
  gtk_widget_show(socket);
  gtk_widget_realize(socket);
  return true;
}

void IpEmbeddingWindow::park() {
  if (socket_ != nullptr) gtk_widget_hide(socket_);
}

unsigned long IpEmbeddingWindow::socket_id() const {
  if (socket_ == nullptr || !gtk_widget_get_realized(socket_)) return 0;
  return gtk_socket_get_id(GTK_SOCKET(socket_));
}

const tools::module_wstring& IpEmbeddingWindow::choose_status_text() {
  if (status_text_.empty() && status_) {
    switch (status_()) {
      case process_status::crashed:
        status_text_ = kCrashedText;
        break;
      case process_status::hung_terminated:
        status_text_ = kHungTerminatedText;
        break;
      default:
        break;
    }
  }
  return status_text_;
}

int IpEmbeddingWindow::on_draw(GtkWidget*, void* cairo, void* self) {
  static_cast<IpEmbeddingWindow*>(self)->draw(cairo);
  return FALSE;
}

int IpEmbeddingWindow::on_plug_removed(GtkWidget*, void*) {
  // The socket outlives its plug: it shows the status text.
  return TRUE;
}

void IpEmbeddingWindow::on_destroy(GtkWidget* widget, void* self) {
  auto* window = static_cast<IpEmbeddingWindow*>(self);
  if (window->socket_ == widget) {
    // The container went first: forget the widget, drop our reference.
    window->socket_ = nullptr;
    g_signal_handlers_disconnect_by_data(widget, self);
    g_object_unref(widget);
  }
}

void IpEmbeddingWindow::draw(void* context) {
  if (repaint_request_) repaint_request_(browser_id_);
  auto* cr = static_cast<cairo_t*>(context);
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
  cairo_paint(cr);
  const tools::module_wstring& text = choose_status_text();
  if (!text.empty()) {
    const tools::module_string utf8 = tools::windows::utf16_to_utf8(text);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans 12");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_move_to(cr, 20, 20);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
  }
  cairo_restore(cr);
}

void register_embedding_window_class() {}

}  // namespace qvengine
