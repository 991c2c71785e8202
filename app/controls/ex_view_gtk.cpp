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
  GtkRequisition minimum{0, 0};
  if (m_widget != nullptr) gtk_widget_get_preferred_size(m_widget, &minimum, nullptr);
  CView::DoMoveWindow(x, y, std::max(width, minimum.width), std::max(height, minimum.height));
}
