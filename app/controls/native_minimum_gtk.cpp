#include "app/controls/native_minimum.h"

#include <gtk/gtk.h>
#include <wx/window.h>

#include <algorithm>

namespace {

// A widget's own smallest size, without the size wx requested for it (the
// toolkit reports the larger of the two).
void OwnMinimum(GtkWidget* widget, int& width, int& height) {
  int natural = 0;
  GTK_WIDGET_GET_CLASS(widget)->get_preferred_width(widget, &width, &natural);
  GTK_WIDGET_GET_CLASS(widget)->get_preferred_height(widget, &height, &natural);
}

}  // namespace

wxSize NativeScrollMinimum(const wxWindow* window) {
  GtkWidget* widget = window != nullptr ? window->GetHandle() : nullptr;
  if (widget == nullptr || !GTK_IS_SCROLLED_WINDOW(widget)) return wxSize(0, 0);
  int width = 0, height = 0;
  OwnMinimum(widget, width, height);
  // Both bars may show at once: the vertical one is as tall as the widget
  // less the horizontal one, and the other way round.
  GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(widget);
  GtkWidget* vertical = gtk_scrolled_window_get_vscrollbar(scrolled);
  GtkWidget* horizontal = gtk_scrolled_window_get_hscrollbar(scrolled);
  if (vertical != nullptr && horizontal != nullptr) {
    // A bar's length at its smallest, its thickness as it is drawn when
    // shown (a bar that only hints at itself while idle reports less).
    int verticalWidth = 0, verticalHeight = 0, horizontalWidth = 0, horizontalHeight = 0, smallest = 0;
    gtk_widget_get_preferred_width(vertical, &smallest, &verticalWidth);
    verticalWidth = std::max(verticalWidth, smallest);
    gtk_widget_get_preferred_height(vertical, &verticalHeight, &smallest);
    gtk_widget_get_preferred_width(horizontal, &horizontalWidth, &smallest);
    gtk_widget_get_preferred_height(horizontal, &smallest, &horizontalHeight);
    horizontalHeight = std::max(horizontalHeight, smallest);
    width = std::max(width, horizontalWidth + verticalWidth);
    height = std::max(height, verticalHeight + horizontalHeight);
  }
  return wxSize(width, height);
}
