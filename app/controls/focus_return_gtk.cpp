#include "app/controls/focus_return.h"

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace {

// The GtkWindow of the top-level window that holds window; null without one.
GtkWidget* TopGtkWindow(wxWindow* window) {
  wxWindow* top = window != nullptr ? wxGetTopLevelParent(window) : nullptr;
  GtkWidget* widget = top != nullptr ? top->GetHandle() : nullptr;
  return widget != nullptr && GTK_IS_WINDOW(widget) ? widget : nullptr;
}

// Whether widget is still in the GtkWindow top. A widget destroyed while
// someone still holds a reference has left its window.
bool StillIn(GtkWidget* widget, GtkWidget* top) {
  return widget != nullptr && !gtk_widget_in_destruction(widget) && gtk_widget_get_toplevel(widget) == top;
}

}  // namespace

struct FocusReturn::Impl {
  wxWindow* field = nullptr;
  GWeakRef window;      // the GtkWindow watched
  GWeakRef remembered;  // the widget that had the focus before the field
  gulong handler = 0;

  Impl() {
    g_weak_ref_init(&window, nullptr);
    g_weak_ref_init(&remembered, nullptr);
  }
  ~Impl() {
    if (auto* top = static_cast<GtkWidget*>(g_weak_ref_get(&window))) {
      if (handler != 0) g_signal_handler_disconnect(top, handler);
      g_object_unref(top);
    }
    g_weak_ref_clear(&window);
    g_weak_ref_clear(&remembered);
  }

  bool InField(GtkWidget* widget) const {
    GtkWidget* own = field->GetHandle();
    return widget != nullptr && own != nullptr && (widget == own || gtk_widget_is_ancestor(widget, own));
  }

  // "set-focus" runs before the window changes its focus widget, so the
  // window still names the widget that is losing it.
  static void OnSetFocus(GtkWindow* top, GtkWidget* next, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!self->InField(next)) return;
    GtkWidget* previous = gtk_window_get_focus(top);
    if (self->InField(previous)) return;  // moving inside the field
    g_weak_ref_set(&self->remembered, previous);
  }
};

FocusReturn::FocusReturn(wxWindow* field) : impl_(std::make_unique<Impl>()) {
  impl_->field = field;
  if (GtkWidget* widget = TopGtkWindow(field)) {
    g_weak_ref_set(&impl_->window, widget);
    impl_->handler = g_signal_connect(widget, "set-focus", G_CALLBACK(&Impl::OnSetFocus), impl_.get());
  }
}

FocusReturn::~FocusReturn() = default;

bool FocusReturn::HasWidget() const {
  auto* widget = static_cast<GtkWidget*>(g_weak_ref_get(&impl_->remembered));
  if (widget == nullptr) return false;
  g_object_unref(widget);
  return true;
}

bool FocusReturn::GiveBack() {
  auto* top = static_cast<GtkWidget*>(g_weak_ref_get(&impl_->window));
  auto* widget = static_cast<GtkWidget*>(g_weak_ref_get(&impl_->remembered));
  bool given = false;
  // A widget that has left the window is skipped like one that is gone.
  if (top != nullptr && StillIn(widget, top) && gtk_widget_get_realized(widget)) {
    if (GTK_IS_SOCKET(widget)) {
      // A socket is no stop of the window's Tab chain; it may take the
      // keyboard for this moment, then passes it to its plug over XEMBED.
      const gboolean focusable = gtk_widget_get_can_focus(widget);
      gtk_widget_set_can_focus(widget, TRUE);
      gtk_widget_grab_focus(widget);
      gtk_widget_set_can_focus(widget, focusable);
    } else {
      gtk_widget_grab_focus(widget);
    }
    given = true;
  }
  if (widget != nullptr) g_object_unref(widget);
  if (top != nullptr) g_object_unref(top);
  return given;
}

struct FocusHold::Impl {
  GWeakRef window;  // the GtkWindow
  GWeakRef held;    // its focus widget when the hold was made; none: empty

  Impl() {
    g_weak_ref_init(&window, nullptr);
    g_weak_ref_init(&held, nullptr);
  }
  ~Impl() {
    g_weak_ref_clear(&window);
    g_weak_ref_clear(&held);
  }
};

FocusHold::FocusHold(wxWindow* window) : impl_(std::make_unique<Impl>()) {
  GtkWidget* widget = TopGtkWindow(window);
  if (widget == nullptr) return;
  g_weak_ref_set(&impl_->window, widget);
  g_weak_ref_set(&impl_->held, gtk_window_get_focus(GTK_WINDOW(widget)));
}

FocusHold::~FocusHold() {
  auto* top = static_cast<GtkWidget*>(g_weak_ref_get(&impl_->window));
  if (top == nullptr) return;
  auto* held = static_cast<GtkWidget*>(g_weak_ref_get(&impl_->held));
  GtkWidget* now = gtk_window_get_focus(GTK_WINDOW(top));
  if (now != held) {
    // The widget that had it, while it is still in the window; else none.
    gtk_window_set_focus(GTK_WINDOW(top), StillIn(held, top) ? held : nullptr);
  }
  if (held != nullptr) g_object_unref(held);
  g_object_unref(top);
}

bool KeyboardInShownWidget(wxWindow* window) {
  GtkWidget* widget = TopGtkWindow(window);
  if (widget == nullptr) return false;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
  // Shown: the widget and every widget above it.
  return focus != nullptr && gtk_widget_is_visible(focus);
}
