#include "app/controls/ribbon_address_bar_edit_ctrl.h"

#include <gtk/gtk.h>

bool CRibbonAddressBarEditCtrl::IsListShown() const {
  gboolean shown = FALSE;
  if (GtkWidget* widget = GetHandle()) g_object_get(widget, "popup-shown", &shown, nullptr);
  return shown != FALSE;
}

void CRibbonAddressBarEditCtrl::CloseList() {
  if (IsListShown()) Dismiss();
}
