/*
 * Turns a list of command ids and one picture strip into a flat tool bar whose buttons carry three
 * pictures each. CreateForDpi picks the resource by screen resolution, CreateBar makes the window
 * and gives it the drawing art, and LoadResource adds the items, has LoadImages cut the strip and
 * then calls Realize to lay them out. When painting, the art reads an item's state and takes the
 * picture LoadImages stored for it. The items must exist before LoadImages runs, since it walks
 * them. MakeControlSlot later turns one item into the holder of a child control.
 */
#include "app/controls/ex_tool_bar.h"

#include <wx/aui/framemanager.h>
#include <wx/dc.h>
#include <wx/settings.h>

#include "app/controls/en_bitmap.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/resource_images.h"
#include "app/controls/screen_dpi.h"
#include "app/controls/tool_bar_resources.h"
#include "app/utl/string_table.h"

namespace {

// The kind wx's tool bar gives an item that holds a control (its own value
// after its last public kind).
constexpr int wxITEM_CONTROL_KIND = wxITEM_MAX;

// Paints the bar's face flat in the bar's face colour and each button with
// the picture of its state: disabled, hot (hovered or pressed: the plain
// picture) or normal.
class ExToolBarArt : public wxAuiDefaultToolBarArt {
 public:
  explicit ExToolBarArt(const CExToolBar* bar) : bar_(bar) {}

  // The clone keeps pointing at the same bar and asks that one for its face colour.
  wxAuiToolBarArt* Clone() override { return new ExToolBarArt(bar_); }

  void DrawBackground(wxDC& dc, wxWindow* /*wnd*/, const wxRect& rect) override { Fill(dc, rect); }
  void DrawPlainBackground(wxDC& dc, wxWindow* /*wnd*/, const wxRect& rect) override { Fill(dc, rect); }

  void DrawButton(wxDC& dc, wxWindow* wnd, const wxAuiToolBarItem& item, const wxRect& rect) override {
    Fill(dc, rect);
    const int state = item.GetState();
    const bool disabled = (state & wxAUI_BUTTON_STATE_DISABLED) != 0;
    const bool hot = !disabled && (state & (wxAUI_BUTTON_STATE_HOVER | wxAUI_BUTTON_STATE_PRESSED)) != 0;
    // A checked button gets the edge but keeps its normal picture unless it is also hovered or
    // pressed; a disabled one is never hot.
    if (hot || (state & wxAUI_BUTTON_STATE_CHECKED) != 0) {
      // A flat button's raised edge: one pixel in the shadow colour.
      dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
      dc.SetBrush(*wxTRANSPARENT_BRUSH);
      dc.DrawRectangle(rect);
    }
    const wxBitmapBundle& look = disabled ? item.GetDisabledBitmapBundle()
                                 : hot    ? item.GetHoverBitmapBundle()
                                          : item.GetBitmapBundle();
    wxBitmap picture = look.IsOk() ? look.GetBitmapFor(wnd) : wxBitmap();
    // A look that is unset or yields no bitmap falls back to the normal picture. With no picture
    // at all, just the face and the edge are painted.
    if (!picture.IsOk() && item.GetBitmapBundle().IsOk()) picture = item.GetBitmapFor(wnd);
    if (!picture.IsOk()) return;
    // Centred in the item: a 16 pixel picture in a 24 pixel wide rectangle starts 4 pixels in. The
    // last argument applies the mask, so the magenta parts stay unpainted.
    dc.DrawBitmap(picture, rect.x + (rect.width - picture.GetWidth()) / 2,
                  rect.y + (rect.height - picture.GetHeight()) / 2, true);
  }

 private:
  // The pen takes the face colour too, because DrawRectangle outlines with it and another pen
  // would leave a frame around the area.
  void Fill(wxDC& dc, const wxRect& rect) {
    const wxColour face = bar_->GetFaceColour();
    dc.SetPen(wxPen(face));
    dc.SetBrush(wxBrush(face));
    dc.DrawRectangle(rect);
  }

  const CExToolBar* bar_;
};

// One button's part of a strip (or an empty bitmap past its end).
wxBitmap Piece(const wxImage& strip, int index, int cx, int cy) {
  // With a 64 pixel wide strip and cx 16, index 3 ends at 64 and fits; index 4 would need 80 and
  // gives an empty bitmap.
  if (!strip.IsOk() || (index + 1) * cx > strip.GetWidth() || cy > strip.GetHeight()) return wxBitmap();
  wxImage piece = strip.GetSubImage(wxRect(index * cx, 0, cx, cy));
  piece.SetMaskColour(255, 0, 255);
  return wxBitmap(piece);
}

}  // namespace

ToolBarChoice ChooseToolBarResource(int dpiX, int dpiY, unsigned int id96, unsigned int id120,
                                    unsigned int idLarge, int cx, int cy) {
  ToolBarChoice choice{id96, cx, cy};
  // The vertical resolution alone picks the set, and the bounds are exclusive: 120 dpi still takes
  // id120 and 96 dpi still takes id96.
  if (dpiY > 120) {
    choice.id = idLarge;
  } else if (dpiY > 96) {
    choice.id = id120;
  }
  // The ids are compared, not the resolution, so a set sharing the 96 set's id keeps the unscaled
  // size. With its own id, 16 becomes 20 at 120 dpi and 24 at 144 dpi.
  if (choice.id != id96) {
    choice.cx = MulDiv(cx, dpiX, 96);
    choice.cy = MulDiv(cy, dpiY, 96);
  }
  return choice;
}

CExToolBar::CExToolBar() = default;

wxColour CExToolBar::GetFaceColour() const {
  return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
}

bool CExToolBar::CreateBar(wxWindow* parent) {
  if (!Create(parent, kToolBarId, wxDefaultPosition, wxDefaultSize,
              wxAUI_TB_HORIZONTAL | wxAUI_TB_PLAIN_BACKGROUND | wxAUI_TB_NO_AUTORESIZE)) {
    return false;
  }
  // The tool bar takes ownership of the art and deletes it, so the art's plain pointer back to the
  // bar is enough.
  SetArtProvider(new ExToolBarArt(this));
  // The pointer arriving over a button makes it hot at once, also when no
  // motion follows the arrival (a warped pointer).
  Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& event) {
    event.Skip();
    SetHoverItem(FindToolByPosition(event.GetX(), event.GetY()));
  });
  return true;
}

bool CExToolBar::CreateForDpi(wxWindow* parent, unsigned int id96, unsigned int id120, unsigned int idLarge,
                              int cx, int cy) {
  // When the resource is unknown the window has already been made; false then leaves an empty bar
  // with its parent.
  if (!CreateBar(parent)) return false;
  const ToolBarChoice choice =
      ChooseToolBarResource(ScreenDpiX(), ScreenDpiY(), id96, id120, idLarge, cx, cy);
  return LoadResource(choice.id, choice.cx, choice.cy);
}

bool CExToolBar::CreateToolBar(wxWindow* parent, unsigned int id, int cx, int cy) {
  return CreateBar(parent) && LoadResource(id, cx, cy);
}

bool CExToolBar::LoadResource(unsigned int id, int cx, int cy) {
  const std::vector<int>* buttons = FindToolBarResource(id);
  if (buttons == nullptr) return false;
  resourceId_ = id;
  SetToolBitmapSize(wxSize(cx, cy));
  for (int command : *buttons) {
    if (command == 0) {
      AddSeparator();
      continue;
    }
    const wxString text = utl::LoadString(static_cast<unsigned int>(command));
    // "Save the file\nSave" gives the status text "Save the file" and the tip "Save"; a text
    // without a line break serves as both.
    const wxString status = text.BeforeFirst('\n');
    const wxString tip = text.Contains("\n") ? text.AfterFirst('\n') : text;
    AddTool(command, wxEmptyString, wxNullBitmap, wxNullBitmap, wxITEM_NORMAL, tip, status, nullptr);
  }
  LoadImages(id, cx, cy);
  Realize();
  return true;
}

void CExToolBar::LoadImages(unsigned int bitmapId, int cx, int cy) {
  imageSize_ = wxSize(cx, cy);
  wxBitmap plain = LoadResourceBitmap(bitmapId);
  if (!plain.IsOk()) return;
  wxImage strip = plain.ConvertToImage();
  // Without alpha, transparency comes from the mask colour alone, which Piece sets.
  if (strip.HasAlpha()) strip.ClearAlpha();
  if (strip.GetHeight() != cy) {
    // A picture of another size than the bar's images: scaled without
    // smoothing so that magenta stays exactly magenta.
    const int count = strip.GetWidth() / std::max(1, strip.GetHeight());
    strip.Rescale(count * cx, cy, wxIMAGE_QUALITY_NEAREST);
  }

  CEnBitmap grey(0xFFFFFF);
  grey.SetImage(strip);
  const wxImage disabled = MakeDisabledImage(&grey) ? grey.GetImage() : strip;
  CEnBitmap light(0xFFFFFF);
  light.SetImage(strip);
  const wxImage normal = MakeNormalImage(&light) ? light.GetImage() : strip;

  // Counts buttons apart from items, because separators have no piece in the strip: button,
  // separator, button take pieces 0 and 1.
  int picture = 0;
  for (size_t i = 0; i < m_items.GetCount(); ++i) {
    wxAuiToolBarItem& item = m_items[i];
    if (item.GetKind() != wxITEM_NORMAL && item.GetKind() != wxITEM_CHECK && item.GetKind() != wxITEM_RADIO) {
      continue;
    }
    item.SetHoverBitmap(Piece(strip, picture, cx, cy));
    item.SetDisabledBitmap(Piece(disabled, picture, cx, cy));
    item.SetBitmap(Piece(normal, picture, cx, cy));
    ++picture;
  }
  Refresh();
}

bool CExToolBar::MakeControlSlot(int index, int id, wxWindow* control, int width) {
  if (index < 0 || static_cast<size_t>(index) >= m_items.GetCount()) return false;
  wxAuiToolBarItem& item = m_items[static_cast<size_t>(index)];
  item.SetKind(wxITEM_CONTROL_KIND);
  item.SetId(id);
  item.SetWindow(control);
  item.SetBitmap(wxBitmapBundle());
  item.SetDisabledBitmap(wxBitmapBundle());
  item.SetHoverBitmap(wxBitmapBundle());
  item.SetShortHelp(wxEmptyString);
  // The width is fixed by the caller and the height follows the control; -1 leaves the height open
  // when there is no control.
  item.SetMinSize(wxSize(width, control != nullptr ? control->GetBestSize().y : -1));
  if (control != nullptr) control->SetMinSize(wxSize(width, -1));
  // Lays the items out again, so rectangles read earlier through GetItemRectByIndex no longer
  // hold.
  Realize();
  return true;
}

wxRect CExToolBar::GetItemRectByIndex(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_items.GetCount()) return wxRect();
  // An item has no sizer item until Realize has laid it out; an empty rectangle is returned then.
  return m_items[static_cast<size_t>(index)].GetSizerItem() != nullptr
             ? m_items[static_cast<size_t>(index)].GetSizerItem()->GetRect()
             : wxRect();
}
