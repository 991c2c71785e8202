// The GTK side of CExView: greying out a scroll bar that stays shown, and
// room for both bars.
#include <gtk/gtk.h>

#include <algorithm>

#include "app/controls/ex_view.h"

void CExView::EnableBar(int orient, bool enable) {
  GtkRange* bar = m_scrollBar[orient == wxVERTICAL ? ScrollDir_Vert : ScrollDir_Horz];
  if (bar != nullptr) gtk_widget_set_sensitive(GTK_WIDGET(bar), enable);
}

void CExView::ShowClassicBars() {
  // Bars that always show take their own room beside the client area
  // instead of fading in over it.
  if (m_widget != nullptr && GTK_IS_SCROLLED_WINDOW(m_widget)) {
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(m_widget), FALSE);
  }
}

void CExView::DoMoveWindow(int x, int y, int width, int height) {
  if (m_widget != nullptr) {
    // The bars' own minimum, from the widget's class: the toolkit's public
    // measure also counts the widget's size request, which is the size the
    // window was last given, and with it a view could grow but never shrink.
    GtkWidgetClass* widgetClass = GTK_WIDGET_GET_CLASS(m_widget);
    int minimumWidth = 0, minimumHeight = 0, natural = 0;
    widgetClass->get_preferred_width(m_widget, &minimumWidth, &natural);
    widgetClass->get_preferred_height(m_widget, &minimumHeight, &natural);
    // A size the bars do not fit in passes by as a top-level window is
    // first shown or laid out: the window keeps the size it has in that
    // direction rather than shrink to the bars and grow again.
    int requestWidth = -1, requestHeight = -1;
    gtk_widget_get_size_request(m_widget, &requestWidth, &requestHeight);
    if (width < minimumWidth) width = std::max(minimumWidth, requestWidth);
    if (height < minimumHeight) height = std::max(minimumHeight, requestHeight);
  }
  CView::DoMoveWindow(x, y, width, height);
}
