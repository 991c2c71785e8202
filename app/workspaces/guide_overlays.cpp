#include "app/workspaces/guide_overlays.h"

#include <wx/font.h>
#include <wx/fontutil.h>

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include "app/controls/gdi_helpers.h"
#include "app/workspaces/view_interface.h"

// The windows are plain X windows, children of the X window of the host's
// GdkWindow, that GDK does not know. GDK clips the native windows it knows
// by the native siblings above them with shapes: a line made as a native
// GdkWindow would cut a hole through the socket's shape, and a click on the
// line would fall through that hole to the view instead of reaching the
// page. Windows of our own are stacked by the X server alone: the socket
// keeps its whole shape, and a line's empty input shape lets the click
// through to the page.
//
// The X server fills each window with its background pixel (the guide's
// colour), so no one paints them on an expose; a label's glyphs are its
// bounding shape. The windows select no events.

namespace {

// A COLORREF as a pixel of the visual.
unsigned long GuidePixel(GdkVisual* visual, QVColorRef color) {
  guint32 masks[3] = {};
  gint shifts[3] = {}, precisions[3] = {};
  gdk_visual_get_red_pixel_details(visual, &masks[0], &shifts[0], &precisions[0]);
  gdk_visual_get_green_pixel_details(visual, &masks[1], &shifts[1], &precisions[1]);
  gdk_visual_get_blue_pixel_details(visual, &masks[2], &shifts[2], &precisions[2]);
  unsigned long pixel = 0;
  for (int c = 0; c < 3; ++c) {
    const unsigned long channel = (color >> (8 * c)) & 0xFFu;
    const unsigned long value =
        precisions[c] >= 8 ? channel << (precisions[c] - 8) : channel >> (8 - precisions[c]);
    pixel |= (value << shifts[c]) & masks[c];
  }
  return pixel;
}

// The label's glyphs, drawn without antialiasing, as rectangles whose
// origin is the text's top-left corner; size receives the text's extent.
std::vector<XRectangle> LabelShape(const wxString& text, GdkRectangle& size) {
  static const wxFont font = MakePointFont(kGuideLabelPointTenths, kGuideLabelFace);
  cairo_surface_t* measure = cairo_image_surface_create(CAIRO_FORMAT_A1, 1, 1);
  cairo_t* cr = cairo_create(measure);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
  const wxScopedCharBuffer utf8 = text.utf8_str();
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.length()));
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(layout);
  PangoRectangle logical = {};
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  size.width = std::max(logical.width, 1);
  size.height = std::max(logical.height, 1);
  cairo_destroy(cr);
  cairo_surface_destroy(measure);

  cairo_surface_t* glyphs = cairo_image_surface_create(CAIRO_FORMAT_A1, size.width, size.height);
  cr = cairo_create(glyphs);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_move_to(cr, -logical.x, -logical.y);
  pango_cairo_update_layout(cr, layout);
  pango_cairo_show_layout(cr, layout);
  cairo_destroy(cr);
  cairo_surface_flush(glyphs);
  cairo_region_t* region = gdk_cairo_region_create_from_surface(glyphs);
  cairo_surface_destroy(glyphs);
  g_object_unref(layout);

  std::vector<XRectangle> rects(static_cast<std::size_t>(cairo_region_num_rectangles(region)));
  for (std::size_t i = 0; i < rects.size(); ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(region, static_cast<int>(i), &r);
    rects[i] = {static_cast<short>(r.x), static_cast<short>(r.y), static_cast<unsigned short>(r.width),
                static_cast<unsigned short>(r.height)};
  }
  cairo_region_destroy(region);
  return rects;
}

bool SameRect(const GdkRectangle& a, const GdkRectangle& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

struct CQVGuideOverlays::Impl {
  // One window: its X id and what it shows now.
  struct Pane {
    Window id = 0;
    GdkRectangle rect = {};
    QVColorRef color = 0;
    bool mapped = false;
  };
  // The windows of one line: its line and, for a selected guide, its label.
  struct Overlay {
    Pane line;
    Pane label;
    wxString labelText;
  };

  GtkWidget* host = nullptr;
  std::vector<CQVGuideLine> lines;
  wxSize client;
  bool paused = false;
  std::vector<Overlay> overlays;
  // The parent of the windows while they exist: the X window of the host's
  // GdkWindow, on GDK's connection.
  Display* display = nullptr;
  Window parent = 0;
  GdkVisual* visual = nullptr;

  ~Impl() { Detach(); }

  void Attach(GtkWidget* widget) {
    if (widget == host) return;
    Detach();
    if (widget == nullptr) return;
    host = widget;
    g_object_ref(host);
    g_signal_connect_after(host, "realize", G_CALLBACK(&Impl::OnHostChanged), this);
    g_signal_connect(host, "unrealize", G_CALLBACK(&Impl::OnHostUnrealize), this);
    g_signal_connect_after(host, "map", G_CALLBACK(&Impl::OnHostChanged), this);
    g_signal_connect_after(host, "unmap", G_CALLBACK(&Impl::OnHostChanged), this);
    g_signal_connect_after(host, "size-allocate", G_CALLBACK(&Impl::OnHostAllocate), this);
    g_signal_connect(host, "destroy", G_CALLBACK(&Impl::OnHostDestroy), this);
    if (GTK_IS_CONTAINER(host)) {
      g_signal_connect_after(host, "add", G_CALLBACK(&Impl::OnChildAdded), this);
      g_signal_connect(host, "remove", G_CALLBACK(&Impl::OnChildRemoved), this);
      gtk_container_forall(GTK_CONTAINER(host), &Impl::WatchChild, this);
    }
    Sync();
  }

  void Detach() {
    if (host == nullptr) return;
    DestroyWindows();
    if (GTK_IS_CONTAINER(host)) gtk_container_forall(GTK_CONTAINER(host), &Impl::UnwatchChild, this);
    g_signal_handlers_disconnect_by_data(host, this);
    g_object_unref(host);
    host = nullptr;
  }

  void DestroyWindows() {
    if (display != nullptr && !overlays.empty()) {
      // A window that went with its parent is no error of ours.
      GdkDisplay* gdkDisplay = gdk_x11_lookup_xdisplay(display);
      gdk_x11_display_error_trap_push(gdkDisplay);
      for (Overlay& overlay : overlays) {
        Destroy(overlay.label);
        Destroy(overlay.line);
      }
      gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
      XFlush(display);
    }
    overlays.clear();
    display = nullptr;
    parent = 0;
    visual = nullptr;
  }

  void Destroy(Pane& pane) {
    if (pane.id != 0) XDestroyWindow(display, pane.id);
    pane = Pane();
  }

  // Where the host's client area starts in its GdkWindow: a host without a
  // window of its own draws into its parent's at its allocation.
  GdkPoint Origin() const {
    if (gtk_widget_get_has_window(host)) return {0, 0};
    GtkAllocation allocation;
    gtk_widget_get_allocation(host, &allocation);
    return {allocation.x, allocation.y};
  }

  // Makes the windows match the lines, the host and the pause.
  void Sync() {
    if (host == nullptr) return;
    GdkWindow* window = gtk_widget_get_window(host);
    if (!gtk_widget_get_realized(host) || window == nullptr || !GDK_IS_X11_WINDOW(window)) {
      DestroyWindows();
      return;
    }
    // The socket makes its ancestors native when it is realized; without
    // one the host's window is made native here.
    const Window xid = gdk_x11_window_get_xid(window);
    if (xid != parent) {
      DestroyWindows();
      display = GDK_WINDOW_XDISPLAY(window);
      parent = xid;
      visual = gdk_window_get_visual(window);
    }
    while (overlays.size() > lines.size()) {
      Destroy(overlays.back().label);
      Destroy(overlays.back().line);
      overlays.pop_back();
    }
    overlays.resize(lines.size());
    const GdkPoint origin = Origin();
    const bool visible = !paused && gtk_widget_get_mapped(host);
    for (std::size_t i = 0; i < lines.size(); ++i) Apply(origin, visible, lines[i], overlays[i]);
    XFlush(display);
  }

  void Apply(const GdkPoint& origin, bool visible, const CQVGuideLine& line, Overlay& overlay) {
    GdkRectangle rect;
    if (line.vertical) {
      rect = {origin.x + line.offset, origin.y, 1, std::max(client.y, 1)};
    } else {
      rect = {origin.x, origin.y + line.offset, std::max(client.x, 1), 1};
    }
    Place(overlay.line, rect, line.color, visible);

    if (!line.selected || line.label.empty()) {
      Destroy(overlay.label);
      overlay.labelText.clear();
      return;
    }
    GdkRectangle labelRect = overlay.label.rect;
    std::vector<XRectangle> glyphs;
    const bool newText = overlay.label.id == 0 || line.label != overlay.labelText;
    if (newText) glyphs = LabelShape(line.label, labelRect);
    if (line.vertical) {
      labelRect.x = rect.x + kGuideLabelGap;
      labelRect.y = origin.y + kGuideLabelGap;
    } else {
      labelRect.x = origin.x + kGuideLabelGap;
      labelRect.y = rect.y + kGuideLabelGap;
    }
    Place(overlay.label, labelRect, line.color, visible);
    if (newText) {
      XShapeCombineRectangles(display, overlay.label.id, ShapeBounding, 0, 0, glyphs.data(),
                              static_cast<int>(glyphs.size()), ShapeSet, YXBanded);
      overlay.labelText = line.label;
    }
  }

  // Makes, moves, recolours, shows or hides one window.
  void Place(Pane& pane, const GdkRectangle& rect, QVColorRef color, bool visible) {
    if (pane.id == 0) {
      XSetWindowAttributes attributes = {};
      attributes.background_pixel = GuidePixel(visual, color);
      attributes.event_mask = 0;
      // Made on top of its siblings, above the socket.
      pane.id = XCreateWindow(display, parent, rect.x, rect.y, static_cast<unsigned>(rect.width),
                              static_cast<unsigned>(rect.height), 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWBackPixel | CWEventMask, &attributes);
      // No input: every click goes to the window below.
      XShapeCombineRectangles(display, pane.id, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
      pane.rect = rect;
      pane.color = color;
    } else {
      if (!SameRect(rect, pane.rect))
        XMoveResizeWindow(display, pane.id, rect.x, rect.y, static_cast<unsigned>(rect.width),
                          static_cast<unsigned>(rect.height));
      if (color != pane.color) {
        XSetWindowBackground(display, pane.id, GuidePixel(visual, color));
        XClearWindow(display, pane.id);
      }
      pane.rect = rect;
      pane.color = color;
    }
    if (visible != pane.mapped) {
      // Mapping keeps the window's place in the stack.
      if (visible)
        XMapWindow(display, pane.id);
      else
        XUnmapWindow(display, pane.id);
      pane.mapped = visible;
    }
  }

  void Raise() {
    if (display == nullptr) return;
    for (Overlay& overlay : overlays)
      if (overlay.line.id != 0) XRaiseWindow(display, overlay.line.id);
    for (Overlay& overlay : overlays)
      if (overlay.label.id != 0) XRaiseWindow(display, overlay.label.id);
    XFlush(display);
  }

  static void OnHostChanged(GtkWidget*, Impl* self) { self->Sync(); }
  static void OnHostAllocate(GtkWidget*, GdkRectangle*, Impl* self) {
    if (!self->overlays.empty()) self->Sync();
  }
  static void OnHostUnrealize(GtkWidget*, Impl* self) {
    // Before the host's X window (and with it ours) goes.
    self->DestroyWindows();
  }
  static void OnHostDestroy(GtkWidget*, Impl* self) { self->Detach(); }

  // A child mapped after the overlays (a socket made anew, one shown again)
  // was put on top of them: the overlays go back above it.
  static void WatchChild(GtkWidget* child, gpointer self) {
    g_signal_connect_after(child, "map", G_CALLBACK(&Impl::OnChildMapped), self);
  }
  static void UnwatchChild(GtkWidget* child, gpointer self) {
    g_signal_handlers_disconnect_by_data(child, self);
  }
  static void OnChildAdded(GtkContainer*, GtkWidget* child, Impl* self) {
    WatchChild(child, self);
    if (gtk_widget_get_mapped(child)) self->Raise();
  }
  static void OnChildRemoved(GtkContainer*, GtkWidget* child, Impl* self) { UnwatchChild(child, self); }
  static void OnChildMapped(GtkWidget*, Impl* self) { self->Raise(); }
};

CQVGuideOverlays::CQVGuideOverlays() : impl_(new Impl) {}

CQVGuideOverlays::~CQVGuideOverlays() = default;

void CQVGuideOverlays::Attach(_GtkWidget* host) {
  impl_->Attach(host);
}

void CQVGuideOverlays::Detach() {
  impl_->Detach();
}

_GtkWidget* CQVGuideOverlays::GetHost() const {
  return impl_->host;
}

void CQVGuideOverlays::Update(const std::vector<CQVGuideLine>& lines, const wxSize& clientSize) {
  impl_->lines = lines;
  impl_->client = clientSize;
  impl_->Sync();
}

void CQVGuideOverlays::UpdateFor(const IQVView& view) {
  Update(GetGuideOverlayLines(view), view.GetViewClientSize());
}

const std::vector<CQVGuideLine>& CQVGuideOverlays::GetLines() const {
  return impl_->lines;
}

void CQVGuideOverlays::Pause() {
  if (impl_->paused) return;
  impl_->paused = true;
  impl_->Sync();
}

void CQVGuideOverlays::Resume() {
  if (!impl_->paused) return;
  impl_->paused = false;
  impl_->Sync();
}

bool CQVGuideOverlays::IsPaused() const {
  return impl_->paused;
}

void CQVGuideOverlays::Raise() {
  impl_->Raise();
}

std::vector<unsigned long> CQVGuideOverlays::GetWindowIds() const {
  std::vector<unsigned long> ids;
  for (const Impl::Overlay& overlay : impl_->overlays)
    if (overlay.line.id != 0) ids.push_back(overlay.line.id);
  for (const Impl::Overlay& overlay : impl_->overlays)
    if (overlay.label.id != 0) ids.push_back(overlay.label.id);
  return ids;
}
