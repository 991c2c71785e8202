#include "app/controls/ribbon_address_bar_edit_ctrl.h"

#include <gtk/gtk.h>
#include <wx/settings.h>

#include <algorithm>

void CRibbonAddressBarEditCtrl::ShortenListRows() {
  GtkWidget* widget = GetHandle();
  if (widget == nullptr || !GTK_IS_CELL_LAYOUT(widget)) return;
  // The list opens as wide as its widest row asks, however long: each
  // row's text asks for the field's width at most (never more than the
  // screen's) and gives up its middle for "..." where it is longer.
  const int screen = wxSystemSettings::GetMetric(wxSYS_SCREEN_X, this);
  int width = GetSize().GetWidth();
  if (screen > 0 && (width <= 0 || width > screen)) width = screen;
  const int characters = std::max(8, width / std::max(1, GetCharWidth()));
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(widget));
  for (GList* cell = cells; cell != nullptr; cell = cell->next) {
    if (GTK_IS_CELL_RENDERER_TEXT(cell->data))
      g_object_set(cell->data, "ellipsize", PANGO_ELLIPSIZE_MIDDLE, "max-width-chars", characters, nullptr);
  }
  g_list_free(cells);
}

bool CRibbonAddressBarEditCtrl::IsListShown() const {
  gboolean shown = FALSE;
  if (GtkWidget* widget = GetHandle()) g_object_get(widget, "popup-shown", &shown, nullptr);
  return shown != FALSE;
}

void CRibbonAddressBarEditCtrl::CloseList() {
  if (IsListShown()) Dismiss();
}
