#include "app/controls/tool_tip_switch.h"

#include <gtk/gtk.h>
#include <wx/tooltip.h>

namespace {

void EnableTips(wxWindow* window, bool enable) {
  if (wxToolTip* tip = window->GetToolTip()) {
    if (enable) {
      // Applies the text again, which switches the widget's tip on when
      // there is one.
      tip->SetTip(tip->GetTip());
    } else if (GtkWidget* widget = window->GetConnectWidget()) {
      gtk_widget_set_has_tooltip(widget, FALSE);
      // The toolkit asks the widget under the pointer again: a tip of this
      // one that shows goes now, not at the pointer's next move.
      gtk_widget_trigger_tooltip_query(widget);
    }
  }
  for (wxWindow* child : window->GetChildren()) {
    if (!child->IsTopLevel()) EnableTips(child, enable);
  }
}

}  // namespace

void EnableWindowToolTips(wxWindow* top, bool enable) {
  if (top != nullptr) EnableTips(top, enable);
}
