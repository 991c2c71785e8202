#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <pango/pangocairo.h>

#include <cstring>

#include "engine/embedding_window.h"
#include "tools/utf_conversion.h"

namespace qvengine {

const char16_t IpEmbeddingWindow::kCrashedText[] =
    u"Plugin process has crashed. Please restart the application.";
const char16_t IpEmbeddingWindow::kHungTerminatedText[] =
    u"Plugin process has stopped responding and has been terminated. Please restart the application.";

namespace {

void AnswerSizeRequest(GdkDisplay* display, Window plug) {
  // A plug paints nothing from a size request on until a ConfigureNotify
  // answers it. GtkSocket answers only at its next allocation: a socket in
  // a hidden tab is not allocated until the tab is shown, and a request
  // after which the socket is not allocated again is never answered (as
  // happens to a plug that grows just after its tab is shown). The plug then
  // never paints; its window, shown in the tab, keeps the pixels of what
  // was shown there before. So every size request is answered at once with
  // the plug's own geometry, which the request cannot have changed (the
  // socket decides it): a plug that waits for nothing more takes an answer
  // of its own size as no change.
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  gdk_x11_display_error_trap_push(display);
  XWindowAttributes attributes;
  Window child = 0;
  XConfigureEvent configure;
  std::memset(&configure, 0, sizeof configure);
  // Root coordinates, as the ICCCM asks of a synthetic ConfigureNotify.
  if (XGetWindowAttributes(x, plug, &attributes) != 0 &&
      XTranslateCoordinates(x, plug, attributes.root, 0, 0, &configure.x, &configure.y, &child) != 0) {
    configure.type = ConfigureNotify;
    configure.event = plug;
    configure.window = plug;
    configure.width = attributes.width;
    configure.height = attributes.height;
    configure.border_width = attributes.border_width;
    configure.above = 0;
    configure.override_redirect = attributes.override_redirect;
    XSendEvent(x, plug, 0, NoEventMask, reinterpret_cast<XEvent*>(&configure));
  }
  gdk_x11_display_error_trap_pop_ignored(display);
}

GdkFilterReturn AnswerPlugSizeRequests(GdkXEvent* native, GdkEvent*, gpointer self) {
  const auto* event = static_cast<const XEvent*>(native);
  if (event->type != ConfigureRequest) return GDK_FILTER_CONTINUE;
  const XConfigureRequestEvent& request = event->xconfigurerequest;
  GtkWidget* socket = static_cast<IpEmbeddingWindow*>(self)->widget();
  GdkWindow* own = socket != nullptr ? gtk_widget_get_window(socket) : nullptr;
  if (own == nullptr || !GDK_IS_X11_WINDOW(own) || request.parent != GDK_WINDOW_XID(own) ||
      (request.value_mask & (CWWidth | CWHeight)) == 0)
    return GDK_FILTER_CONTINUE;
  AnswerSizeRequest(gdk_window_get_display(own), request.window);
  // GtkSocket still takes the request and sizes the plug at its next
  // allocation.
  return GDK_FILTER_CONTINUE;
}

}  // namespace

IpEmbeddingWindow::IpEmbeddingWindow(int browser_id, const process_status_source* status)
    : browser_id_(browser_id), status_([status] { return status->process_status(); }) {}

IpEmbeddingWindow::IpEmbeddingWindow(int browser_id, boost::function<process_status::E()> status)
    : browser_id_(browser_id), status_(std::move(status)) {}

IpEmbeddingWindow::~IpEmbeddingWindow() {
  if (socket_ == nullptr) return;
  GtkWidget* socket = socket_;
  socket_ = nullptr;
  gdk_window_remove_filter(nullptr, &AnswerPlugSizeRequests, this);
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
  // A display's filters see an event before its window's own: this one
  // sees the plug's requests before GtkSocket's filter takes them.
  gdk_window_add_filter(nullptr, &AnswerPlugSizeRequests, this);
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
    gdk_window_remove_filter(nullptr, &AnswerPlugSizeRequests, self);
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
