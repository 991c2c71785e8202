// The GTK side of CExTreeCtrl: the row sync at the start of a frame, and a
// label editor as tall as a row.
#include <gtk/gtk.h>
#include <wx/textctrl.h>

#include "app/controls/ex_tree_ctrl.h"

// Runs the scheduled sync in the frame's update phase, before the window
// is laid out and painted, and only once.
struct TreeSyncTick {
  static gboolean Run(GtkWidget*, GdkFrameClock*, gpointer data) {
    auto* tree = static_cast<CExTreeCtrl*>(data);
    tree->syncTick_ = 0;
    tree->SyncRows();
    return G_SOURCE_REMOVE;
  }
};

void CExTreeCtrl::ScheduleSync() {
  GtkWidget* widget = GetHandle();
  if (syncTick_ != 0 || widget == nullptr) return;
  syncTick_ = gtk_widget_add_tick_callback(widget, &TreeSyncTick::Run, this, nullptr);
}

void CExTreeCtrl::CancelScheduledSync() {
  if (syncTick_ != 0 && GetHandle() != nullptr) gtk_widget_remove_tick_callback(GetHandle(), syncTick_);
  syncTick_ = 0;
}

// The desktop's entries are taller than a tree row; this one keeps only its
// text's height.
void MakeCompactEdit(wxTextCtrl* edit) {
  GtkWidget* widget = edit->GetHandle();
  if (widget == nullptr) return;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "entry { min-height: 0; padding: 0 2px; margin: 0; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}
