// The GTK side of CExTreeCtrl: the row sync at the start of a frame, a
// label editor as tall as a row, and the texts drawn from kept layouts.
#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <wx/dc.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/textctrl.h>

#include <unordered_map>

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

// Layouts of the texts that come back on row after row, each laid out once
// in its font and drawn again wherever it appears. Owned by the control,
// used on the user-interface thread only.
class CExTreeCtrl::TextLayouts {
 public:
  ~TextLayouts() { Clear(); }
  void Clear() {
    for (auto& kept : layouts_) g_object_unref(kept.second);
    layouts_.clear();
  }
  PangoLayout* Get(cairo_t* cr, KeptFont which, const wxFont& font, const wxString& text) {
    constexpr std::size_t kBound = 1024;
    wxString key(wxUniChar(static_cast<int>(which) + 1));
    key += text;
    const auto found = layouts_.find(key);
    if (found != layouts_.end()) {
      // A context with another transform or font options lays it out anew.
      pango_cairo_update_layout(cr, found->second);
      return found->second;
    }
    if (layouts_.size() >= kBound) Clear();
    // Made as the toolkit's own text drawing makes its layouts, so the
    // pixels are the same.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
    const wxCharBuffer data = text.utf8_str();
    pango_layout_set_text(layout, data, static_cast<int>(data.length()));
    font.GTKSetPangoAttrs(layout);
    layouts_.emplace(key, layout);
    return layout;
  }

 private:
  std::unordered_map<wxString, PangoLayout*> layouts_;
};

void CExTreeCtrl::ForgetTextLayouts() {
  if (layouts_ != nullptr) layouts_->Clear();
}

void CExTreeCtrl::DeleteTextLayouts() {
  delete layouts_;
  layouts_ = nullptr;
}

bool CExTreeCtrl::DrawKeptText(wxDC& dc, KeptFont which, const wxFont& font, const wxColour& colour,
                               const wxString& text, const wxPoint& at, const wxRect& clip) {
  wxGraphicsContext* gc = dc.GetGraphicsContext();
  auto* cr = gc != nullptr ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
  if (cr == nullptr || !font.IsOk() || text.empty()) return false;
  if (layouts_ == nullptr) layouts_ = new TextLayouts;
  PangoLayout* layout = layouts_->Get(cr, which, font, text);
  cairo_save(cr);
  cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                        colour.Alpha() / 255.0);
  cairo_move_to(cr, at.x, at.y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  return true;
}
