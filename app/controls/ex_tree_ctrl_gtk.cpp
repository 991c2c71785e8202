// The GTK side of CExTreeCtrl: the row sync at the start of a frame, a
// label editor as tall as a row, and the drawing of texts and buttons
// through cairo and pango: texts laid out once where the device context's
// own drawing would lay them out twice (to draw and to measure), kept
// layouts for the texts that come back on many rows, and buttons rendered
// once.
#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <wx/dc.h>
#include <wx/dcgraph.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/renderer.h>
#include <wx/textctrl.h>

#include <unordered_map>
#include <vector>

#include "app/controls/ex_tree_ctrl.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/segment_layout_text.h"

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

namespace {

// The cairo context a device context draws through, or null.
cairo_t* CairoOf(wxDC& dc) {
  wxGraphicsContext* gc = dc.GetGraphicsContext();
  return gc != nullptr ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
}

bool HasLineBreak(const wxString& text) {
  return text.find_first_of("\r\n") != wxString::npos;
}

// A layout of text in font made as the toolkit's own text drawing makes
// its layouts (the font's description, then its underline and strike-out
// attributes), so the pixels are the same; but always left to right: a
// row whose text begins with a right-to-left letter stays a row read from
// the left (its markup in its order). The caller unrefs it.
PangoLayout* NewLayout(cairo_t* cr, const wxFont& font, const char* utf8, int length) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // The layout has a context of its own.
  pango_context_set_base_dir(pango_layout_get_context(layout), PANGO_DIRECTION_LTR);
  pango_layout_set_auto_dir(layout, FALSE);
  pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
  pango_layout_set_text(layout, utf8, length);
  font.GTKSetPangoAttrs(layout);
  return layout;
}

void SetSource(cairo_t* cr, const wxColour& colour) {
  cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                        colour.Alpha() / 255.0);
}

}  // namespace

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
    const wxCharBuffer data = text.utf8_str();
    PangoLayout* layout = NewLayout(cr, font, data, static_cast<int>(data.length()));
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
  cairo_t* cr = CairoOf(dc);
  if (cr == nullptr || !font.IsOk() || text.empty()) return false;
  if (layouts_ == nullptr) layouts_ = new TextLayouts;
  PangoLayout* layout = layouts_->Get(cr, which, font, text);
  cairo_save(cr);
  cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
  cairo_clip(cr);
  SetSource(cr, colour);
  cairo_move_to(cr, at.x, at.y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  return true;
}

bool CExTreeCtrl::DrawLabelText(wxDC& dc, const wxFont& font, const wxColour& colour, const wxString& text,
                                const wxPoint& at) {
  cairo_t* cr = CairoOf(dc);
  if (cr == nullptr || !font.IsOk() || HasLineBreak(text)) return false;
  if (text.empty()) return true;
  const wxCharBuffer data = text.utf8_str();
  PangoLayout* layout = NewLayout(cr, font, data, static_cast<int>(data.length()));
  SetSource(cr, colour);
  cairo_move_to(cr, at.x, at.y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  return true;
}

bool CExTreeCtrl::DrawSegments(wxDC& dc, const wxFont& font,
                               const std::vector<std::pair<wxString, std::uint32_t>>& segments,
                               const wxPoint& at, int right, const wxRect& row, int& end) {
  cairo_t* cr = CairoOf(dc);
  if (cr == nullptr || !font.IsOk()) return false;
  SegmentLayoutText text;
  if (!MakeSegmentLayoutText(segments, text)) return false;
  end = at.x;
  if (segments.empty() || at.x >= right) return true;
  PangoLayout* layout = NewLayout(cr, font, text.utf8.data(), static_cast<int>(text.utf8.size()));
  PangoAttrList* attributes = pango_layout_get_attributes(layout);
  attributes = attributes != nullptr ? pango_attr_list_copy(attributes) : pango_attr_list_new();
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const wxColour colour = ColorRefToColour(segments[i].second);
    PangoAttribute* foreground =
        pango_attr_foreground_new(colour.Red() * 257, colour.Green() * 257, colour.Blue() * 257);
    foreground->start_index = static_cast<guint>(text.Begin(i));
    foreground->end_index = static_cast<guint>(text.End(i));
    pango_attr_list_insert(attributes, foreground);
    // A colour alone would let the shaper join or kern the last letter of
    // one segment with the first of the next; a letter spacing of nothing
    // on every other segment makes each a run of its own.
    if (i % 2 == 1) {
      PangoAttribute* spacing = pango_attr_letter_spacing_new(0);
      spacing->start_index = static_cast<guint>(text.Begin(i));
      spacing->end_index = static_cast<guint>(text.End(i));
      pango_attr_list_insert(attributes, spacing);
    }
  }
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);

  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  end = at.x + width;
  const bool passes = end > right;
  if (passes) {
    // The segments that start at or past right are not drawn.
    for (std::size_t i = 1; i < segments.size(); ++i) {
      PangoRectangle position;
      pango_layout_index_to_pos(layout, text.Begin(i), &position);
      const int start = at.x + PANGO_PIXELS(position.x);
      if (start >= right) {
        end = start;
        break;
      }
    }
    cairo_save(cr);
    cairo_rectangle(cr, row.x, row.y, right - row.x, row.height + 1);
    cairo_clip(cr);
  }
  cairo_move_to(cr, at.x, at.y);
  pango_cairo_show_layout(cr, layout);
  if (passes) cairo_restore(cr);
  g_object_unref(layout);
  return true;
}

// The buttons as drawn over the window's background, one surface per look,
// size and background, made like the surface being painted so that copying
// one stays on the display's side. Owned by the control, used on the
// user-interface thread only.
class CExTreeCtrl::ButtonImages {
 public:
  ~ButtonImages() { Clear(); }
  void Clear() {
    for (Image& image : images_) cairo_surface_destroy(image.surface);
    images_.clear();
  }
  cairo_surface_t* Get(wxWindow* window, cairo_t* cr, const wxSize& size, bool expanded,
                       const wxColour& background) {
    for (const Image& image : images_) {
      if (image.size == size && image.expanded == expanded && image.background == background) {
        return image.surface;
      }
    }
    // Only a handful of looks exist; a new background colour starts afresh.
    if (images_.size() >= 8) Clear();
    cairo_surface_t* surface =
        cairo_surface_create_similar(cairo_get_target(cr), CAIRO_CONTENT_COLOR, size.x, size.y);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return nullptr;
    }
    cairo_t* own = cairo_create(surface);
    SetSource(own, background);
    cairo_paint(own);
    {
      wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(own));
      wxRendererNative::Get().DrawTreeItemButton(window, dc, wxRect(wxPoint(0, 0), size),
                                                 expanded ? int(wxCONTROL_EXPANDED) : 0);
    }
    cairo_destroy(own);
    cairo_surface_flush(surface);
    images_.push_back({size, expanded, background, surface});
    return surface;
  }

 private:
  struct Image {
    wxSize size;
    bool expanded;
    wxColour background;
    cairo_surface_t* surface;
  };
  std::vector<Image> images_;
};

void CExTreeCtrl::DrawButton(wxDC& dc, const wxRect& button, bool expanded) {
  cairo_t* cr = CairoOf(dc);
  if (cr != nullptr) {
    if (buttons_ == nullptr) buttons_ = new ButtonImages;
    cairo_surface_t* image = buttons_->Get(this, cr, button.GetSize(), expanded, GetBackgroundColour());
    if (image != nullptr) {
      cairo_save(cr);
      cairo_set_source_surface(cr, image, button.x, button.y);
      cairo_rectangle(cr, button.x, button.y, button.width, button.height);
      cairo_fill(cr);
      cairo_restore(cr);
      return;
    }
  }
  wxRendererNative::Get().DrawTreeItemButton(this, dc, button, expanded ? int(wxCONTROL_EXPANDED) : 0);
}

void CExTreeCtrl::DeleteButtonImages() {
  delete buttons_;
  buttons_ = nullptr;
}
