/*
 * Shows a tree as rows of equal height in a scrolled window. items_ holds the structure, texts and
 * row order; m_itemDataMap holds optional records with colours, suffix, link and text runs. Item
 * changes go through ItemsChanged, which asks for a repaint and a later SyncRows; OnPaint syncs
 * itself when it comes first. Drawing, hit tests and the label editor share the positions from
 * GeometryOf. The highlighted row is dropItem_, set through Select and moved by keys. Edits and
 * key moves are reported to the parent by notifications, during which the parent may change the
 * tree.
 */
#include "app/controls/ex_tree_ctrl.h"

#include <wx/dcbuffer.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "app/controls/control_ids.h"
#include "app/controls/control_notify.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/row_link_fit.h"
#include "app/controls/tree_key_move.h"

// Defined with the toolkit's side (ex_tree_ctrl_gtk.cpp).
void MakeCompactEdit(wxTextCtrl* edit);

namespace {

// The wide characters appended to out as UTF-8. False (out then
// unspecified) when they hold something that is no Unicode scalar value,
// which the toolkit's own conversion is left to handle.
bool AppendUtf8(const wxChar* units, std::size_t count, std::string& out) {
  for (std::size_t i = 0; i < count; ++i) {
    const auto point = static_cast<std::uint32_t>(units[i]);
    if (point < 0x80) {
      out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (point >> 6)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
      // Surrogate halves are no characters of their own. Where wxChar is 16 bits wide, a character
      // above U+FFFF arrives as two of them and so takes the toolkit's conversion as well.
      if (point >= 0xD800 && point <= 0xDFFF) return false;
      // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (point >> 12)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point <= 0x10FFFF) {
      out.push_back(static_cast<char>(0xF0 | (point >> 18)));
      out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

// Where the parts of one row lie, in client coordinates.
struct CExTreeCtrl::Geometry {
  wxRect row;           // the full client width
  int contentLeft = 0;  // the icon's left edge, or the label's without an image list
  int buttonLeft = -1;  // the button cell's left edge; -1 when the row has no cell
  bool hasButton = false;
  wxRect label;
};

// The in-place editor: a text field over the label. Hiding it ends the
// edit with its text, as a field the owner hides from outside.
class CExTreeCtrl::LabelEdit : public wxTextCtrl {
 public:
  explicit LabelEdit(CExTreeCtrl* owner) : owner_(owner) {
    // Hidden before the native window exists, so it never flashes up at the default position. This
    // goes through Show below and calls EndEdit, which returns at once because EditLabel sets
    // editing_ only after making the field.
    Hide();
    Create(owner, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
           wxTE_PROCESS_ENTER | wxBORDER_SIMPLE);
    MakeCompactEdit(this);
    Bind(wxEVT_KEY_DOWN, &LabelEdit::OnKeyDown, this);
    Bind(wxEVT_KILL_FOCUS, &LabelEdit::OnKillFocus, this);
  }

  bool Show(bool show = true) override {
    const bool changed = wxTextCtrl::Show(show);
    if (!show && !quiet_) owner_->EndEdit(false);
    return changed;
  }

  // Hides the field without ending anything (the owner ends the edit).
  void HideQuietly() {
    quiet_ = true;
    Hide();
    quiet_ = false;
  }

 private:
  void OnKeyDown(wxKeyEvent& event) {
    // Enter ends the edit with its text and Escape without it. Neither is skipped, so the key goes
    // no further than this field.
    switch (event.GetKeyCode()) {
      case WXK_RETURN:
      case WXK_NUMPAD_ENTER:
        owner_->EndEdit(false);
        break;
      case WXK_ESCAPE:
        owner_->EndEdit(true);
        break;
      default:
        event.Skip();
    }
  }

  void OnKillFocus(wxFocusEvent& event) {
    event.Skip();
    // The focus is moving: end the edit once the move is done, unless by
    // then another edit runs or the field has the focus again.
    const unsigned int serial = owner_->editSerial_;
    CExTreeCtrl* owner = owner_;
    owner->CallAfter([owner, serial] {
      if (owner->editing_ && owner->editSerial_ == serial && wxWindow::FindFocus() != owner->edit_) {
        owner->EndEdit(false);
      }
    });
  }

  CExTreeCtrl* owner_;
  bool quiet_ = false;
};

CExTreeCtrl::CExTreeCtrl() = default;

CExTreeCtrl::CExTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style) {
  Create(parent, id, pos, size, style);
}

CExTreeCtrl::~CExTreeCtrl() {
  CancelScheduledSync();
  DeleteTextLayouts();
  DeleteButtonImages();
}

bool CExTreeCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style) {
  // Just these four style bits are kept; others are dropped without an error, and the window
  // itself is made with a fixed style of its own.
  options_ = style & (TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS | TVS_KEYSMOVE);
  if (!wxVScrolledWindow::Create(parent, id, pos, size,
                                 wxVSCROLL | wxHSCROLL | wxBORDER_NONE | wxWANTS_CHARS)) {
    return false;
  }
  // The system no longer erases the background, which the buffered paint needs, so OnPaint must
  // fill the whole update area itself.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
  Init();
  return true;
}

void CExTreeCtrl::Init() {
  // The row height must be known before SyncRows below hands over the row count, since the scroll
  // helper asks OnGetRowHeight for it.
  UpdateMetrics();
  Bind(wxEVT_PAINT, &CExTreeCtrl::OnPaint, this);
  Bind(wxEVT_LEFT_DOWN, &CExTreeCtrl::OnLeftDown, this);
  Bind(wxEVT_LEFT_DCLICK, &CExTreeCtrl::OnLeftDClick, this);
  Bind(wxEVT_MOTION, &CExTreeCtrl::OnMotion, this);
  Bind(wxEVT_LEAVE_WINDOW, &CExTreeCtrl::OnLeave, this);
  Bind(wxEVT_KEY_DOWN, &CExTreeCtrl::OnKeyDown, this);
  Bind(wxEVT_SIZE, &CExTreeCtrl::OnSize, this);
  // A new desktop theme draws the buttons anew.
  Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
    event.Skip();
    DeleteButtonImages();
    Refresh(false);
  });
  for (const wxEventTypeTag<wxScrollWinEvent>& type :
       {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
        wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
        wxEVT_SCROLLWIN_THUMBRELEASE}) {
    Bind(type, &CExTreeCtrl::OnHScroll, this);
  }
  SetCursorId(IDC_ARROW);
  SyncRows();
}

// ---------------------------------------------------------------------------
// Items

HTREEITEM CExTreeCtrl::InsertItem(const wxString& text, HTREEITEM parent, HTREEITEM after) {
  return InsertItem(text, -1, -1, parent, after);
}

HTREEITEM CExTreeCtrl::InsertItem(const wxString& text, int image, int selectedImage, HTREEITEM parent,
                                  HTREEITEM after) {
  HTREEITEM item = items_.Insert(parent, after, text, image, selectedImage);
  if (item != nullptr) ItemsChanged();
  return item;
}

bool CExTreeCtrl::DeleteItem(HTREEITEM item) {
  if (item == TVI_ROOT) return DeleteAllItems();
  if (!items_.IsItem(item)) return false;
  // An edit on this item or below it ends first, while its handle still names an item. The parent
  // is notified and may delete items itself, so the result of Delete is checked afterwards.
  CancelEditUnder(item);
  if (!items_.Delete(item)) return false;
  ItemsChanged();
  return true;
}

bool CExTreeCtrl::DeleteAllItems() {
  if (editing_) EndEdit(true);
  items_.DeleteAll();
  // Painting only raises widest_, so an emptied tree starts over at 0; otherwise the horizontal
  // bar would keep the width of rows that are gone. Deleting a single item leaves it as it is.
  widest_ = 0;
  hOffset_ = 0;
  ItemsChanged();
  return true;
}

unsigned int CExTreeCtrl::GetCount() const {
  return static_cast<unsigned int>(items_.GetCount());
}

HTREEITEM CExTreeCtrl::GetParentItem(HTREEITEM item) const {
  return items_.GetParent(item);
}

HTREEITEM CExTreeCtrl::GetChildItem(HTREEITEM item) const {
  return items_.GetFirstChild(item);
}

HTREEITEM CExTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  return items_.GetNextSibling(item);
}

HTREEITEM CExTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
  return items_.GetPrevSibling(item);
}

HTREEITEM CExTreeCtrl::GetRootItem() const {
  return items_.GetRoot();
}

HTREEITEM CExTreeCtrl::GetFirstVisibleItem() const {
  return items_.GetRowItem(GetVisibleRowsBegin());
}

HTREEITEM CExTreeCtrl::GetNextVisibleItem(HTREEITEM item) const {
  // Visible means having a row, also one scrolled out of view. An item without a row gives
  // nullptr.
  const long row = items_.GetRow(item);
  return row < 0 ? nullptr : items_.GetRowItem(static_cast<std::size_t>(row) + 1);
}

bool CExTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  return items_.HasChildren(item);
}

wxString CExTreeCtrl::GetItemText(HTREEITEM item) const {
  EnsureLabel(item);
  return items_.GetText(item);
}

bool CExTreeCtrl::SetItemText(HTREEITEM item, const wxString& text) {
  if (!items_.SetText(item, text)) return false;
  ItemsChanged();
  return true;
}

std::intptr_t CExTreeCtrl::GetItemData(HTREEITEM item) const {
  return items_.GetData(item);
}

bool CExTreeCtrl::SetItemData(HTREEITEM item, std::intptr_t data) {
  return items_.SetData(item, data);
}

bool CExTreeCtrl::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  return items_.GetImages(item, image, selectedImage);
}

bool CExTreeCtrl::SetItemImage(HTREEITEM item, int image, int selectedImage) {
  if (!items_.SetImages(item, image, selectedImage)) return false;
  Refresh(false);
  return true;
}

unsigned int CExTreeCtrl::GetItemState(HTREEITEM item, unsigned int mask) const {
  if (!items_.IsItem(item)) return 0;
  unsigned int state = items_.GetState(item, mask);
  // The drop highlight is one handle kept by the control, not a bit in items_, so it is added
  // here; the mask then removes it again when it was not asked for.
  if (item == dropItem_) state |= TVIS_DROPHILITED;
  return state & mask;
}

bool CExTreeCtrl::SetItemState(HTREEITEM item, unsigned int state, unsigned int mask) {
  if (!items_.IsItem(item)) return false;
  // The mask says which bits to change and state gives their new values: mask TVIS_BOLD with state
  // 0 makes the item plain again.
  if (mask & TVIS_BOLD) {
    items_.SetBold(item, (state & TVIS_BOLD) != 0);
    ItemsChanged();
  }
  if (mask & TVIS_DROPHILITED) {
    if (state & TVIS_DROPHILITED) {
      Select(item, TVGN_DROPHILITE);
    } else if (item == dropItem_) {
      Select(nullptr, TVGN_DROPHILITE);
    }
  }
  return true;
}

void CExTreeCtrl::SetImageList(wxImageList* images) {
  // The pointer is kept and the destructor does not delete the list, so it must stay alive while
  // the tree uses it. Its image height enters the row height, hence the new metrics.
  images_ = images;
  UpdateMetrics();
  ItemsChanged();
}

// ---------------------------------------------------------------------------
// Showing

bool CExTreeCtrl::Expand(HTREEITEM item, unsigned int code) {
  if (!items_.Expand(item, code)) return false;
  ItemsChanged();
  return true;
}

bool CExTreeCtrl::EnsureVisible(HTREEITEM item) {
  if (!items_.IsItem(item)) return false;
  if (items_.ExpandAncestors(item)) ItemsChanged();
  // Syncs now instead of waiting for the scheduled call: the scroll helper must know the rows that
  // were just opened before it can scroll to one of them.
  SyncRows();
  const long row = items_.GetRow(item);
  if (row < 0) return false;
  const std::size_t first = GetVisibleRowsBegin();
  // Counts whole rows and at least one, for a window lower than a row. With 10 whole rows from row
  // 5, rows 5 to 14 are shown; row 15 then scrolls to 15 + 1 - 10 = 6 and becomes the last whole
  // row, while row 3 scrolls to 3.
  const std::size_t whole = std::max(1u, GetVisibleCount());
  if (static_cast<std::size_t>(row) < first) {
    ScrollToRow(static_cast<std::size_t>(row));
  } else if (static_cast<std::size_t>(row) >= first + whole) {
    ScrollToRow(static_cast<std::size_t>(row) + 1 - whole);
  }
  // A label that lies beside the client area comes into it from the left.
  Geometry geometry;
  if (GeometryOf(item, row, geometry)) {
    const int clientWidth = GetClientSize().x;
    if (geometry.label.x < 0 || geometry.label.GetRight() >= clientWidth) {
      // The row may never have been painted, so its width may be missing from widest_. Without
      // this, ScrollHorizontally would limit the offset to the old content width. Adding hOffset_
      // turns the client position into one in the content.
      widest_ = std::max(widest_, geometry.label.GetRight() + 1 + hOffset_);
      UpdateHorizontalBar();
      // Leaves one indent of room to the left of the icon, or less when the content begins there.
      ScrollHorizontally(std::max(0, geometry.contentLeft + hOffset_ - kIndent));
    }
  }
  return true;
}

bool CExTreeCtrl::Select(HTREEITEM item, unsigned int code) {
  if (item != nullptr && !items_.IsItem(item)) return false;
  if (code == TVGN_DROPHILITE) {
    wxRect rect;
    // Two rows change their look, the one that loses the highlight and the one that gains it. Null
    // is a valid item here and clears the highlight.
    if (GetItemRect(GetDropHilightItem(), &rect, false)) RefreshRect(rect, false);
    dropItem_ = item;
    if (GetItemRect(item, &rect, false)) RefreshRect(rect, false);
    return true;
  }
  if (code == TVGN_FIRSTVISIBLE && item != nullptr) {
    if (!EnsureVisible(item)) return false;
    // EnsureVisible has opened the collapsed ancestors, so the item has a row and the cast cannot
    // turn -1 into a huge number. The row then moves to the top as far as the scroll range lets
    // it.
    ScrollToRow(static_cast<std::size_t>(items_.GetRow(item)));
    return true;
  }
  // TVGN_CARET and anything else: no item is ever selected.
  return false;
}

HTREEITEM CExTreeCtrl::GetDropHilightItem() const {
  // dropItem_ is not reset when its item is deleted, so it is checked against the tree before it
  // is handed out.
  return items_.IsItem(dropItem_) ? dropItem_ : nullptr;
}

unsigned int CExTreeCtrl::GetVisibleCount() const {
  // Whole rows only: a client height of 105 with rows of 20 gives 5.
  return static_cast<unsigned int>(std::max(0, GetClientSize().y / rowHeight_));
}

// ---------------------------------------------------------------------------
// Geometry

void CExTreeCtrl::UpdateMetrics() {
  const wxFont font = GetFont();
  boldFont_ = font.Bold();
  wxFont link = font;
  link.SetFaceName(DesktopFaceName("Arial"));
  link.SetWeight(wxFONTWEIGHT_BOLD);
  link.SetUnderlined(false);
  linkFont_ = link;
  link.SetUnderlined(true);
  linkHotFont_ = link;
  textHeight_ = std::max(1, GetCharHeight());
  int imageHeight = 0;
  if (images_ != nullptr && images_->GetImageCount() > 0) imageHeight = images_->GetSize().y;
  // Leaves 3 pixels beside the text and 2 beside an image: text of 15 with images of 16 gives
  // max(18, 18) = 18, and the text then starts (18 - 15) / 2 = 1 pixel down.
  rowHeight_ = std::max(textHeight_ + 3, imageHeight + 2);
  textTop_ = (rowHeight_ - textHeight_) / 2;
  // Widths and layouts measured with the previous fonts would misplace labels, links and suffixes,
  // so all the stored ones go, and widest_ with them.
  items_.ForgetCachedWidths();
  ForgetTextWidths();
  ForgetTextLayouts();
  widest_ = 0;
  // Every row's height changed: the scroll helper starts afresh.
  syncedVersion_ = ~0ull;
}

bool CExTreeCtrl::SetFont(const wxFont& font) {
  // The base answers false when the font did not change; the measured widths then stay in use.
  if (!wxVScrolledWindow::SetFont(font)) return false;
  UpdateMetrics();
  ItemsChanged();
  return true;
}

bool CExTreeCtrl::AcceptsFocus() const {
  return true;
}

void CExTreeCtrl::SetCanFocus(bool) {
  // The argument is ignored so that the tree goes on taking the keyboard whatever the base asks
  // for, also while its child, the label editor, can have the focus.
  wxVScrolledWindow::SetCanFocus(true);
}

wxCoord CExTreeCtrl::OnGetRowHeight(size_t) const {
  return rowHeight_;
}

int CExTreeCtrl::LabelTextWidth(HTREEITEM item) const {
  EnsureLabel(item);
  int width = items_.GetCachedWidth(item);
  // A negative width means not measured yet. A bold label is measured in the bold font, a plain
  // one in the window's own font, for which a null font stands.
  if (width >= 0) return width;
  const bool bold = items_.GetState(item, TVIS_BOLD) != 0;
  int height = 0;
  GetTextExtent(items_.GetText(item), &width, &height, nullptr, nullptr, bold ? &boldFont_ : nullptr);
  items_.SetCachedWidth(item, width);
  return width;
}

bool CExTreeCtrl::GeometryOf(HTREEITEM item, long row, Geometry& geometry) const {
  if (row < 0) return false;
  // Relative to the first row shown: with row 10 at the top and rows of 20, row 12 starts at 40
  // and row 9 at -20. Rows out of view therefore get rectangles too, outside the client area.
  const int top = static_cast<int>((row - static_cast<long>(GetVisibleRowsBegin())) * rowHeight_);
  geometry.row = wxRect(0, top, GetClientSize().x, rowHeight_);
  // Each cell is one indent wide. At level 0 without TVS_LINESATROOT there is no cell, so the
  // content starts at 0 and no button can appear; with that style there is one cell, with the
  // button at 0 and the content at kIndent, before scrolling.
  const int cells = items_.GetLevel(item) + ((options_ & TVS_LINESATROOT) ? 1 : 0);
  geometry.contentLeft = cells * kIndent - hOffset_;
  geometry.buttonLeft = cells > 0 ? geometry.contentLeft - kIndent : -1;
  geometry.hasButton = (options_ & TVS_HASBUTTONS) && cells > 0 && items_.HasChildren(item);
  int labelLeft = geometry.contentLeft;
  if (images_ != nullptr) labelLeft += images_->GetSize().x + kIconGap;
  // The 4 extra pixels are a margin of 2 on both sides of the text, which is drawn at label.x + 2.
  geometry.label = wxRect(labelLeft, top, LabelTextWidth(item) + 4, rowHeight_);
  return true;
}

bool CExTreeCtrl::GetItemRect(HTREEITEM item, wxRect* rect, bool textOnly) const {
  Geometry geometry;
  if (rect == nullptr || !GeometryOf(item, items_.GetRow(item), geometry)) return false;
  *rect = textOnly ? geometry.label : geometry.row;
  return true;
}

bool CExTreeCtrl::AlignedLabelRect(HTREEITEM item, wxRect& rect) const {
  wxRect parent;
  if (!GetItemRect(items_.GetParent(item), &parent, true) || !GetItemRect(item, &rect, true)) return false;
  // Keeps the item's own size and height on screen and takes just the left edge of its parent's
  // label. False when either of them has no row.
  rect.x = parent.x;
  return true;
}

int CExTreeCtrl::CachedTextWidth(Measure measure, const wxString& text, wxDC* dc) const {
  constexpr std::size_t kBound = 8192;
  // One map for each kind of measure, because the same text has other widths in another font or on
  // a drawing context.
  auto& widths = textWidths_[static_cast<int>(measure)];
  const auto found = widths.find(text);
  if (found != widths.end()) return found->second;
  int width = 0, height = 0;
  // A paint measure uses the font now selected in dc, and the map does not record which one. The
  // caller must therefore have selected the control's own font, as DrawSegmentsOneByOne does for
  // plainFont.
  if (measure == Measure::Paint && dc != nullptr) {
    wxCoord w = 0, h = 0;
    dc->GetTextExtent(text, &w, &h);
    width = w;
  } else {
    GetTextExtent(text, &width, &height, nullptr, nullptr, measure == Measure::Link ? &linkFont_ : nullptr);
  }
  // A full map is emptied as a whole, which bounds the memory without tracking use; texts still on
  // screen are measured again at the next paint.
  if (widths.size() >= kBound) widths.clear();
  widths.emplace(text, width);
  return width;
}

void CExTreeCtrl::ForgetTextWidths() const {
  for (auto& widths : textWidths_) widths.clear();
}

RowLinkFit CExTreeCtrl::LinkFit(const TREEITEMDATA& record, const wxRect& row, const wxRect& label) const {
  int labelRight = label.x + label.width;
  // The further end counts, since a suffix at a fixed x may end before the label does. GetRight is
  // the last pixel inside, so a suffix at 10 with width 5 gives 14, and the free room starts at
  // 15.
  if (!record.Suffix().empty()) labelRight = std::max(labelRight, SuffixRect(record, label).GetRight() + 1);
  return FitRowLink(record.Link(), labelRight, row.x + row.width,
                    [this](const wxString& text) { return CachedTextWidth(Measure::Link, text); });
}

wxRect CExTreeCtrl::LinkRect(const RowLinkFit& fit, const wxRect& row) const {
  const int right = row.x + row.width;
  return wxRect(fit.x, row.y + textTop_, right - fit.x, row.height);
}

wxRect CExTreeCtrl::ItemLinkRect(HTREEITEM item, RowLinkFit* fitOut) const {
  const TREEITEMDATA* record = RecordOf(item);
  wxRect row, label;
  if (record == nullptr || !GetItemRect(item, &row, false) || !GetItemRect(item, &label, true))
    return wxRect();
  const RowLinkFit fit = LinkFit(*record, row, label);
  // Written only when the item has a record and a row; otherwise the caller's value stands. An
  // empty result means that no link is shown.
  if (fitOut != nullptr) *fitOut = fit;
  return fit.shown.empty() ? wxRect() : LinkRect(fit, row);
}

wxString CExTreeCtrl::ToolTipAt(const wxPoint& point) const {
  unsigned int flags = 0;
  HTREEITEM item = HitTest(point, &flags);
  if (item == nullptr) return wxString();
  RowLinkFit fit;
  const wxRect link = ItemLinkRect(item, &fit);
  // A shortened link gives its full text and goes before the label's tip. The record exists here,
  // since without one the link rectangle would be empty.
  if (fit.shortened && !link.IsEmpty() && link.Contains(point)) return RecordOf(item)->Link();
  if ((flags & TVHT_ONITEMLABEL) != 0 && labelSource_ != nullptr && items_.IsItem(item)) {
    const TREEITEMDATA* record = RecordOf(item);
    return labelSource_->MakeItemToolTip(item, items_.GetData(item), record != nullptr ? record->kind : 0);
  }
  return wxString();
}

wxRect CExTreeCtrl::SuffixRect(const TREEITEMDATA& record, const wxRect& label) const {
  const int width = CachedTextWidth(Measure::Window, record.Suffix());
  // A fixed x puts the whole suffix there, whatever the label's length.
  const int left = record.SuffixX() >= 0 ? record.SuffixX() : label.x + label.width + 2;
  return wxRect(left, label.y + textTop_, width, label.height);
}

HTREEITEM CExTreeCtrl::HitTest(const wxPoint& point, unsigned int* flags) const {
  unsigned int where = 0;
  const wxSize client = GetClientSize();
  // Outside the client area the flags can combine, such as left and above for a corner, and there
  // is no item.
  if (point.x < 0) where |= TVHT_TOLEFT;
  if (point.x >= client.x) where |= TVHT_TORIGHT;
  if (point.y < 0) where |= TVHT_ABOVE;
  if (point.y >= client.y) where |= TVHT_BELOW;
  HTREEITEM item = nullptr;
  if (where == 0) {
    // The point is inside the client area here, so point.y is not negative and the division gives
    // the right row, also a partly shown one at the bottom.
    const long row = static_cast<long>(GetVisibleRowsBegin()) + point.y / rowHeight_;
    item = items_.GetRowItem(static_cast<std::size_t>(row));
    Geometry geometry;
    if (item == nullptr || !GeometryOf(item, row, geometry)) {
      item = nullptr;
      where = TVHT_NOWHERE;
    } else if (point.x < geometry.contentLeft) {
      where = geometry.hasButton && point.x >= geometry.buttonLeft ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    } else if (point.x < geometry.label.x) {
      where = TVHT_ONITEMICON;
    } else if (point.x < geometry.label.x + geometry.label.width) {
      where = TVHT_ONITEMLABEL;
    } else {
      where = TVHT_ONITEMRIGHT;
    }
    const TREEITEMDATA* record = item != nullptr ? RecordOf(item) : nullptr;
    // For an aligned item just the label moved under its parent's label counts. Elsewhere in the
    // row the flags become TVHT_NOWHERE while the item is still returned, so callers that need an
    // exact hit must look at the flags.
    if (record != nullptr && record->alignWithParent) {
      wxRect aligned;
      where = AlignedLabelRect(item, aligned) && aligned.Contains(point) ? TVHT_ONITEMLABEL : TVHT_NOWHERE;
    }
  }
  if (flags != nullptr) *flags = where;
  return item;
}

bool CExTreeCtrl::IsPointOnItemLink(HTREEITEM item, const wxPoint& point) const {
  const TREEITEMDATA* record = RecordOf(item);
  return record != nullptr && !record->Link().empty() && ItemLinkRect(item).Contains(point);
}

bool CExTreeCtrl::IsItemInTree(HTREEITEM item) const {
  return items_.IsItem(item);
}

// ---------------------------------------------------------------------------
// Records

CExTreeCtrl::TREEITEMDATA::TREEITEMDATA(const TREEITEMDATA& other)
    : textColor(other.textColor),
      bgColor(other.bgColor),
      kind(other.kind),
      strikeOut(other.strikeOut),
      flag(other.flag),
      selectable(other.selectable),
      alignWithParent(other.alignWithParent),
      defaultBg(other.defaultBg),
      runs(other.runs),
      rare_(other.rare_ != nullptr ? std::make_unique<Rare>(*other.rare_) : nullptr) {}

CExTreeCtrl::TREEITEMDATA& CExTreeCtrl::TREEITEMDATA::operator=(const TREEITEMDATA& other) {
  // Makes a full copy first and then moves it in, so the record stays as it was if copying fails.
  if (this != &other) *this = TREEITEMDATA(other);
  return *this;
}

CExTreeCtrl::TREEITEMDATA::Rare::Rare(const Rare& other)
    : suffix(other.suffix),
      link(other.link),
      font(other.font != nullptr ? std::make_unique<wxFont>(*other.font) : nullptr),
      suffixColor(other.suffixColor),
      suffixX(other.suffixX),
      linkColor(other.linkColor) {}

const CExTreeCtrl::TREEITEMDATA::Rare& CExTreeCtrl::TREEITEMDATA::RareDefaults() {
  // One shared set of defaults lets the readers return references also for records that have no
  // rare part.
  static const Rare defaults;
  return defaults;
}

CExTreeCtrl::TREEITEMDATA::Rare& CExTreeCtrl::TREEITEMDATA::MakeRare() {
  // The rare part gets its memory at the first set of a font, suffix or link; until then a record
  // holds a null pointer and reads the defaults.
  if (rare_ == nullptr) rare_ = std::make_unique<Rare>();
  return *rare_;
}

const wxFont& CExTreeCtrl::TREEITEMDATA::Font() const {
  // A rare part may exist for a suffix or link alone, without a font. wxNullFont then tells
  // ItemFont to use the control's font.
  return rare_ != nullptr && rare_->font != nullptr ? *rare_->font : wxNullFont;
}

void CExTreeCtrl::TREEITEMDATA::SetFont(const wxFont& font) {
  MakeRare().font = std::make_unique<wxFont>(font);
}

const wxString& CExTreeCtrl::TREEITEMDATA::Suffix() const {
  return rare_ != nullptr ? rare_->suffix : RareDefaults().suffix;
}

std::uint32_t CExTreeCtrl::TREEITEMDATA::SuffixColor() const {
  return rare_ != nullptr ? rare_->suffixColor : RareDefaults().suffixColor;
}

int CExTreeCtrl::TREEITEMDATA::SuffixX() const {
  return rare_ != nullptr ? rare_->suffixX : RareDefaults().suffixX;
}

void CExTreeCtrl::TREEITEMDATA::SetSuffix(const wxString& text, std::uint32_t color, int x) {
  Rare& rare = MakeRare();
  rare.suffix = text;
  rare.suffixColor = color;
  rare.suffixX = x;
}

const wxString& CExTreeCtrl::TREEITEMDATA::Link() const {
  return rare_ != nullptr ? rare_->link : RareDefaults().link;
}

std::uint32_t CExTreeCtrl::TREEITEMDATA::LinkColor() const {
  return rare_ != nullptr ? rare_->linkColor : RareDefaults().linkColor;
}

void CExTreeCtrl::TREEITEMDATA::SetLink(const wxString& text, std::uint32_t color) {
  Rare& rare = MakeRare();
  rare.link = text;
  rare.linkColor = color;
}

const CExTreeCtrl::TREEITEMDATA* CExTreeCtrl::RecordOf(HTREEITEM item) const {
  if (m_itemDataMap.empty()) return nullptr;
  auto found = m_itemDataMap.find(item);
  return found == m_itemDataMap.end() ? nullptr : &found->second;
}

CExTreeCtrl::TREEITEMDATA CExTreeCtrl::RecordOrDefault(HTREEITEM item) const {
  const TREEITEMDATA* record = RecordOf(item);
  return record != nullptr ? *record : TREEITEMDATA();
}

void CExTreeCtrl::StoreRecord(HTREEITEM item, const TREEITEMDATA& record) {
  // A record changes how a row looks, not which rows exist, so repainting the one row is enough
  // and no sync is asked for.
  m_itemDataMap[item] = record;
  wxRect row;
  if (IsFrozen()) {
    repaintOnThaw_ = true;
  } else if (GetItemRect(item, &row, false)) {
    RefreshRect(row, false);
  }
}

void CExTreeCtrl::SetItemTextColor(HTREEITEM item, std::uint32_t color) {
  ChangeRecord(item, [&](TREEITEMDATA& record) { record.textColor = color; });
}

void CExTreeCtrl::SetItemHighlight(HTREEITEM item) {
  ChangeRecord(item, [&](TREEITEMDATA& record) {
    record.bgColor = kHighlightColor;
    // With defaultBg off, DrawRecord fills the whole row with bgColor and DrawRow leaves out the
    // button and the icon.
    record.defaultBg = false;
  });
}

void CExTreeCtrl::SetItemSuffix(HTREEITEM item, const wxString* text, int x) {
  ChangeRecord(item, [&](TREEITEMDATA& record) {
    // A null text stores an empty suffix, which DrawRecord skips. SetItemLink turns null into an
    // empty text in the same way.
    record.SetSuffix(text != nullptr ? *text : wxString(), kSuffixColor, x);
  });
}

void CExTreeCtrl::SetItemLink(HTREEITEM item, const wxString* text) {
  ChangeRecord(
      item, [&](TREEITEMDATA& record) { record.SetLink(text != nullptr ? *text : wxString(), kLinkColor); });
}

void CExTreeCtrl::ClearItemFlag(HTREEITEM item) {
  ChangeRecord(item, [&](TREEITEMDATA& record) { record.flag = false; });
}

void CExTreeCtrl::SetItemNoSelection(HTREEITEM item) {
  ChangeRecord(item, [&](TREEITEMDATA& record) { record.selectable = false; });
}

void CExTreeCtrl::SetItemKind(HTREEITEM item, int kind) {
  ChangeRecord(item, [&](TREEITEMDATA& record) { record.kind = kind; });
}

void CExTreeCtrl::SetItemStrikeOut(HTREEITEM item, bool strike) {
  if (ChangeRecord(item, [&](TREEITEMDATA& record) { record.strikeOut = strike; })) Refresh(false);
}

HTREEITEM CExTreeCtrl::InsertSegmentedItem(std::vector<std::pair<wxString, std::uint32_t>> segments,
                                           HTREEITEM parent, bool alignWithParent) {
  wxString label;
  std::vector<SegmentRun> runs;
  runs.reserve(segments.size());
  std::size_t size = 0;
  for (const auto& segment : segments) size += segment.first.length();
  label.reserve(size);
  for (const auto& segment : segments) {
    label += segment.first;
    // Run lengths count the characters of the wxString, not UTF-8 bytes: "ab" and "cde" give the
    // label "abcde" with runs of 2 and 3, which CutSegments later cuts by the same count.
    runs.push_back({static_cast<std::uint32_t>(segment.first.length()), segment.second});
  }
  return InsertSegmentedLabel(label, std::move(runs), parent, alignWithParent);
}

HTREEITEM CExTreeCtrl::InsertSegmentedLabel(const wxString& label, std::vector<SegmentRun> runs,
                                            HTREEITEM parent, bool alignWithParent) {
  // The label is kept as UTF-8, encoded here in one pass; the record keeps
  // only the runs, the pieces' texts are cut from the label when drawn.
  std::string utf8;
  utf8.reserve(label.length());
  if (!AppendUtf8(label.wx_str(), label.length(), utf8)) {
    const wxScopedCharBuffer bytes = label.utf8_str();
    // Replaces whatever the failed attempt had already appended.
    utf8.assign(bytes.data(), bytes.length());
  }
  return InsertSegmentedUtf8(utf8, runs.data(), runs.size(), parent, alignWithParent);
}

SpanPool<CExTreeCtrl::SegmentRun>::Span CExTreeCtrl::StoreRuns(const SegmentRun* runs, std::size_t count) {
  if (items_.GetCount() == 0) {
    // Only records of items gone are left: their runs are never read again.
    runs_.Clear();
    runsCheckAt_ = 0;
  } else if (runs_.size() >= runsCheckAt_) {
    // Records leave with their owners' erase and clear, unseen here, after
    // their items were deleted: then count the runs live items still name,
    // and move those together when the rest is over half.
    if (items_.GetDeletions() != runsCheckedDeletions_) {
      runsCheckedDeletions_ = items_.GetDeletions();
      std::size_t live = 0;
      items_.ForEachItem([&](HTREEITEM item) {
        if (const TREEITEMDATA* record = RecordOf(item)) live += runs_.Size(record->runs);
      });
      // With 5000 runs in the pool, 2000 live ones lead to compacting, as 4000 is below 5000,
      // while 2600 do not. Pools under 4096 runs are left alone.
      if (runs_.size() >= 4096 && 2 * live < runs_.size()) {
        runs_.Compact([&](auto keep) {
          items_.ForEachItem([&](HTREEITEM item) {
            // The map is searched directly because keep needs the record's own span, not a
            // read-only one: the runs may get a new place in the pool.
            auto found = m_itemDataMap.find(item);
            if (found != m_itemDataMap.end()) keep(found->second.runs);
          });
        });
      }
    }
    // The next check waits until the pool has doubled, 5000 runs now meaning 10000 then, so the
    // walks over the tree stay rare while a large one is built.
    runsCheckAt_ = std::max<std::size_t>(4096, 2 * runs_.size());
  }
  return runs_.Add(runs, count);
}

CExTreeCtrl::TREEITEMDATA& CExTreeCtrl::NewRecord(HTREEITEM item) {
  // A new item has no record yet (handles are never reused); a record left
  // behind under its handle would start over from the defaults.
  auto placed = m_itemDataMap.try_emplace(item);
  TREEITEMDATA& record = placed.first->second;
  if (!placed.second) record = TREEITEMDATA();
  return record;
}

HTREEITEM CExTreeCtrl::InsertSegmentedUtf8(std::string_view utf8, const SegmentRun* runs,
                                           std::size_t runCount, HTREEITEM parent, bool alignWithParent) {
  // Stored before the item is inserted, so that StoreRuns still sees an empty tree as empty and
  // can start the pool over. If the insert fails, these runs belong to no record and wait for a
  // later clean-up.
  const SpanPool<SegmentRun>::Span stored = StoreRuns(runs, runCount);
  HTREEITEM item = items_.InsertUtf8(parent, TVI_LAST, utf8);
  if (item == nullptr) return nullptr;
  TREEITEMDATA& record = NewRecord(item);
  record.runs = stored;
  record.alignWithParent = alignWithParent;
  ItemsChanged();
  return item;
}

HTREEITEM CExTreeCtrl::InsertSegmentedLater(HTREEITEM parent, bool alignWithParent, std::intptr_t data,
                                            int kind) {
  HTREEITEM item = items_.InsertPending(parent, TVI_LAST, data);
  if (item == nullptr) return nullptr;
  TREEITEMDATA& record = NewRecord(item);
  // The data and the kind are needed from the start, because MakeLabel passes both to the label
  // source when the text is made.
  record.kind = kind;
  record.alignWithParent = alignWithParent;
  ItemsChanged();
  return item;
}

void CExTreeCtrl::MakeLabel(HTREEITEM item) {
  auto found = m_itemDataMap.find(item);
  TREEITEMDATA* record = found != m_itemDataMap.end() ? &found->second : nullptr;
  LabelSource::Label label;
  if (labelSource_ != nullptr) {
    label = labelSource_->MakeItemLabel(item, items_.GetData(item), record != nullptr ? record->kind : 0);
  }
  // Making room for the runs may move other records' runs, never a record
  // itself (entries stay put).
  const SpanPool<SegmentRun>::Span stored = StoreRuns(label.runs, label.runCount);
  items_.FillText(item, label.utf8);
  // A plain item without a record gets its text but no runs. Unlike RemakeLabel, no repaint or
  // sync is asked for here.
  if (record != nullptr) record->runs = stored;
}

bool CExTreeCtrl::RemakeLabel(HTREEITEM item) {
  if (!items_.IsItem(item)) return false;
  // A label not made yet is made from the data as it is when needed.
  if (items_.IsTextPending(item)) return true;
  auto found = m_itemDataMap.find(item);
  TREEITEMDATA* record = found != m_itemDataMap.end() ? &found->second : nullptr;
  LabelSource::Label label;
  if (labelSource_ != nullptr) {
    label = labelSource_->MakeItemLabel(item, items_.GetData(item), record != nullptr ? record->kind : 0);
  }
  // The same label again changes nothing (nor repaints).
  const bool sameRuns =
      record != nullptr && runs_.Size(record->runs) == label.runCount &&
      (label.runCount == 0 || std::equal(label.runs, label.runs + label.runCount, runs_.Data(record->runs)));
  // Without a record sameRuns is false, so such an item gets its text set and a repaint each time.
  if (sameRuns && items_.GetTextUtf8(item) == label.utf8) return true;
  const SpanPool<SegmentRun>::Span stored = StoreRuns(label.runs, label.runCount);
  items_.SetText(item, wxString::FromUTF8(label.utf8.data(), label.utf8.size()));
  if (record != nullptr) record->runs = stored;
  ItemsChanged();
  return true;
}

std::vector<std::pair<wxString, std::uint32_t>> CExTreeCtrl::CutSegments(
    const wxString& text, SpanPool<SegmentRun>::Span runs) const {
  std::vector<std::pair<wxString, std::uint32_t>> segments;
  const SegmentRun* run = runs_.Data(runs);
  const std::size_t count = runs_.Size(runs);
  segments.reserve(count);
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i, ++run) {
    // Keeps the start inside a text shorter than its runs: "abcd" with runs of 3, 3 and 2 gives
    // "abc", "d" and an empty piece, as the third start of 6 is cut back to 4.
    const std::size_t from = std::min<std::size_t>(at, text.length());
    segments.emplace_back(text.substr(from, run->length), run->color);
    at += run->length;
  }
  return segments;
}

std::vector<std::pair<wxString, std::uint32_t>> CExTreeCtrl::GetItemSegments(HTREEITEM item) const {
  EnsureLabel(item);
  // A record can outlive its item, and its runs may then point at pool space that has been reused.
  // The item is therefore checked before the record is read.
  const TREEITEMDATA* record = items_.IsItem(item) ? RecordOf(item) : nullptr;
  if (record == nullptr || runs_.Size(record->runs) == 0) return {};
  return CutSegments(items_.GetText(item), record->runs);
}

void CExTreeCtrl::SetItemKey(std::intptr_t key, HTREEITEM item) {
  m_keyMap[key] = item;
}

int CExTreeCtrl::FindContextItem(const wxPoint& screenPoint, HTREEITEM& item) {
  unsigned int flags = 0;
  HTREEITEM hit = HitTest(ScreenToClient(screenPoint), &flags);
  // The hit must be on the item itself, and the item must carry non-zero data. The result is 1 for
  // a top-level item, 2 for one below another and 0 for no hit, which also clears the remembered
  // item.
  if (hit != nullptr && (flags & TVHT_ONITEM) != 0 && items_.GetData(hit) != 0) {
    contextItem_ = hit;
    item = hit;
    return items_.GetParent(hit) != nullptr ? 2 : 1;
  }
  contextItem_ = nullptr;
  item = nullptr;
  return 0;
}

HTREEITEM CExTreeCtrl::GetContextItem() const {
  return items_.IsItem(contextItem_) ? contextItem_ : nullptr;
}

void CExTreeCtrl::SetCursorId(unsigned int id) {
  // The id is more than the cursor: OnMotion and DrawRecord read IDC_HAND as the pointer being
  // over a link. An id other than hand or wait is stored too and shows the arrow.
  cursorId_ = id;
  wxStockCursor stock = wxCURSOR_ARROW;
  if (id == IDC_HAND) stock = wxCURSOR_HAND;
  if (id == IDC_WAIT) stock = wxCURSOR_WAIT;
  SetCursor(wxCursor(stock));
}

// ---------------------------------------------------------------------------
// Rows and scroll bars

void CExTreeCtrl::ItemsChanged() {
  // A frozen window shows nothing new until it thaws: one repaint then
  // stands for every change made meanwhile (a build inserts thousands).
  if (IsFrozen()) {
    repaintOnThaw_ = true;
  } else {
    Refresh(false);
  }
  // The scroll helper learns the row count later. Code that needs the new rows at once has to call
  // SyncRows itself, as EnsureVisible does.
  ScheduleSync();
}

void CExTreeCtrl::DoThaw() {
  wxVScrolledWindow::DoThaw();
  // wx calls this once, when the last of nested freezes ends, so changes made under several of
  // them still give one repaint.
  if (repaintOnThaw_) {
    repaintOnThaw_ = false;
    Refresh(false);
  }
}

void CExTreeCtrl::SyncRows() {
  // The version spares the helper a new row count when no row came or went. UpdateMetrics sets
  // syncedVersion_ to a value that forces the call after a change of height.
  if (syncedVersion_ != items_.GetRowsVersion()) {
    syncedVersion_ = items_.GetRowsVersion();
    SetRowCount(items_.GetRowCount());
  }
  UpdateHorizontalBar();
  // Rows above the edited one may have come or gone, so the field is put back over its label.
  PlaceEdit();
}

void CExTreeCtrl::ScrollWindow(int dx, int dy, const wxRect* rect) {
  // Scrolling normally shifts the pixels and the child windows and repaints just the part that
  // comes in. While the label editor exists but is hidden, the whole window is repainted instead.
  if (edit_ != nullptr && !edit_->IsShown()) {
    Refresh(false);
    return;
  }
  wxVScrolledWindow::ScrollWindow(dx, dy, rect);
}

void CExTreeCtrl::RefreshAll() {
  // Inside a paint the window is being drawn already.
  if (inPaint_) {
    UpdateScrollbar();
    return;
  }
  wxVScrolledWindow::RefreshAll();
}

int CExTreeCtrl::ContentWidth() const {
  return widest_ + 4;
}

void CExTreeCtrl::UpdateHorizontalBar() {
  const int client = GetClientSize().x;
  const int content = ContentWidth();
  if (content > client && client > 0) {
    // With content of 300 in a client width of 200 the offset can be at most 100. If the window
    // grows to 250, an offset of 80 is cut to 50, so no empty strip appears at the right.
    const int offset = std::clamp(hOffset_, 0, content - client);
    if (offset != hOffset_) {
      hOffset_ = offset;
      Refresh(false);
    }
    SetScrollbar(wxHORIZONTAL, hOffset_, client, content);
  } else {
    if (hOffset_ != 0) {
      hOffset_ = 0;
      Refresh(false);
    }
    // A range of 0 removes the bar when everything fits.
    SetScrollbar(wxHORIZONTAL, 0, 0, 0);
  }
}

void CExTreeCtrl::ScrollHorizontally(int offset) {
  offset = std::clamp(offset, 0, std::max(0, ContentWidth() - GetClientSize().x));
  if (offset == hOffset_) return;
  hOffset_ = offset;
  SetScrollPos(wxHORIZONTAL, hOffset_);
  Refresh(false);
  PlaceEdit();
}

void CExTreeCtrl::OnHScroll(wxScrollWinEvent& event) {
  // The vertical bar belongs to the scroll helper.
  if (event.GetOrientation() != wxHORIZONTAL) {
    event.Skip();
    return;
  }
  const wxEventType type = event.GetEventType();
  const int page = GetClientSize().x;
  // Thumb events use the position they carry; the others replace it below. Values out of range are
  // fine, such as the full content width for the far end, since ScrollHorizontally limits them.
  int offset = event.GetPosition();
  if (type == wxEVT_SCROLLWIN_LINEUP) offset = hOffset_ - kIndent;
  if (type == wxEVT_SCROLLWIN_LINEDOWN) offset = hOffset_ + kIndent;
  if (type == wxEVT_SCROLLWIN_PAGEUP) offset = hOffset_ - page;
  if (type == wxEVT_SCROLLWIN_PAGEDOWN) offset = hOffset_ + page;
  if (type == wxEVT_SCROLLWIN_TOP) offset = 0;
  if (type == wxEVT_SCROLLWIN_BOTTOM) offset = ContentWidth();
  ScrollHorizontally(offset);
}

void CExTreeCtrl::OnSize(wxSizeEvent& event) {
  event.Skip();
  UpdateHorizontalBar();
  PlaceEdit();
}

// ---------------------------------------------------------------------------
// Drawing

wxFont CExTreeCtrl::ItemFont(HTREEITEM item, const TREEITEMDATA* record) const {
  const bool bold = items_.GetState(item, TVIS_BOLD) != 0;
  // The ordinary case uses the stored fonts and builds none. A font of the record or a strike-out
  // leads to a copy, so the changes below do not reach the record's font.
  if (record == nullptr || (!record->Font().IsOk() && !record->strikeOut))
    return bold ? boldFont_ : GetFont();
  wxFont font = record->Font().IsOk() ? record->Font() : GetFont();
  if (bold) font.SetWeight(wxFONTWEIGHT_BOLD);
  if (record->strikeOut) font.SetStrikethrough(true);
  return font;
}

wxFont CExTreeCtrl::LinkFont(bool underlined) const {
  return underlined ? linkHotFont_ : linkFont_;
}

void CExTreeCtrl::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  if (syncedVersion_ != items_.GetRowsVersion()) {
    // The rows changed after the frame began; the helper learns it now,
    // without asking for another paint.
    inPaint_ = true;
    SyncRows();
    inPaint_ = false;
  }
  const wxRect update = GetUpdateRegion().GetBox();
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(GetBackgroundColour()));
  dc.DrawRectangle(update);
  dc.SetFont(GetFont());
  const int widestBefore = widest_;
  const std::size_t first = GetVisibleRowsBegin();
  const std::size_t count = items_.GetRowCount();
  // The update area's top and bottom become row numbers: with row 100 first, rows of 20 and an
  // area from y 45 to 84, rows 102 to 104 are drawn. The loop also stops at the last row, as the
  // area may reach below it.
  const std::size_t from = first + static_cast<std::size_t>(std::max(0, update.y) / rowHeight_);
  const std::size_t to = first + static_cast<std::size_t>(std::max(0, update.GetBottom()) / rowHeight_);
  for (std::size_t row = from; row <= to && row < count; ++row) {
    const wxRect rowRect(0, static_cast<int>(row - first) * rowHeight_, GetClientSize().x, rowHeight_);
    DrawRow(dc, items_.GetRowItem(row), static_cast<long>(row), rowRect);
  }
  // A wider row than seen before widens the horizontal bar in the next frame.
  if (widest_ > widestBefore) ScheduleSync();
}

void CExTreeCtrl::DrawRow(wxDC& dc, HTREEITEM item, long row, const wxRect& rowRect) {
  EnsureLabel(item);
  Geometry geometry;
  if (!GeometryOf(item, row, geometry)) return;
  geometry.row = rowRect;
  const TREEITEMDATA* record = RecordOf(item);
  // A row filled with its record's background covers button and icon.
  if (record == nullptr || record->defaultBg) {
    if (geometry.hasButton) {
      // The largest square that leaves 6 pixels of the cell's width and 2 of the row's height
      // free, centred in both directions.
      const int size = std::min(kIndent - 6, rowHeight_ - 2);
      const wxRect button(geometry.buttonLeft + (kIndent - size) / 2, rowRect.y + (rowHeight_ - size) / 2,
                          size, size);
      DrawButton(dc, button, items_.IsExpanded(item));
    }
    if (images_ != nullptr) {
      int image = -1, selectedImage = -1;
      items_.GetImages(item, image, selectedImage);
      // The highlighted item shows its selected image. An index of -1 or past the end of the list
      // draws nothing and leaves the icon's room empty.
      const int index = item == dropItem_ ? selectedImage : image;
      if (index >= 0 && index < images_->GetImageCount()) {
        images_->Draw(index, dc, geometry.contentLeft, rowRect.y + (rowHeight_ - images_->GetSize().y) / 2,
                      wxIMAGELIST_DRAW_TRANSPARENT);
      }
    }
  }
  if (record != nullptr) {
    DrawRecord(dc, item, *record, geometry);
  } else if (!(editing_ && item == editingItem_)) {
    DrawBaseLabel(dc, item, geometry);
  }
  // Kept in content coordinates: a label at x 10 and 100 wide, scrolled by 30, ends at 140.
  // OnPaint compares the value afterwards to see whether the bar must grow.
  widest_ = std::max(widest_, geometry.label.x + geometry.label.width + hOffset_);
}

void CExTreeCtrl::DrawBaseLabel(wxDC& dc, HTREEITEM item, const Geometry& geometry) {
  const bool bold = items_.GetState(item, TVIS_BOLD) != 0;
  wxColour colour = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
  if (item == dropItem_) {
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.DrawRectangle(geometry.label);
    colour = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
  }
  const wxFont& font = bold ? boldFont_ : GetFont();
  const wxPoint at(geometry.label.x + 2, geometry.label.y + textTop_);
  // False means that nothing was drawn this way, and the text is then drawn through the dc.
  if (!DrawLabelText(dc, font, colour, items_.GetText(item), at)) {
    dc.SetFont(font);
    dc.SetTextForeground(colour);
    dc.DrawText(items_.GetText(item), at);
  }
}

void CExTreeCtrl::DrawRecord(wxDC& dc, HTREEITEM item, const TREEITEMDATA& record, const Geometry& geometry) {
  const wxFont font = ItemFont(item, &record);
  const bool plainFont = font == GetFont();
  const wxRect& label = geometry.label;
  dc.SetBrush(*wxWHITE_BRUSH);
  dc.DrawRectangle(label);
  // Painted after the white label box and over it, so a row with its own background has one colour
  // along its whole width. OnPaint has set a transparent pen, so neither box gets an outline.
  if (!record.defaultBg) {
    dc.SetBrush(wxBrush(ColorRefToColour(record.bgColor)));
    dc.DrawRectangle(geometry.row);
  }
  // The link takes the room the label and its suffix leave (FitRowLink).
  const RowLinkFit linkFit = LinkFit(record, geometry.row, label);
  // link.x is the right limit for the label and the suffix below, also when no link is shown.
  const wxRect link = LinkRect(linkFit, geometry.row);
  // A record with selectable off keeps its normal look even while its item is the highlighted one.
  const bool selected = item == dropItem_ && record.selectable;
  if (!(editing_ && item == editingItem_)) {
    if (selected) {
      wxRect rect = label;
      if (record.alignWithParent) AlignedLabelRect(item, rect);
      // With less than 5 pixels before the link neither the box nor the text is drawn. Otherwise
      // the box stops at the link: a label at 20 and 100 wide with a link at 90 gets a width of
      // 70. The text is in the highlight colour throughout, without the colours of its runs.
      if (rect.x + 5 <= link.x) {
        rect.width = std::min(rect.x + rect.width, link.x) - rect.x;
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.DrawRectangle(rect);
        DrawRecordText(dc, font, wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT),
                       items_.GetText(item), wxPoint(rect.x + 2, rect.y + textTop_));
      }
    } else if (label.x + 5 <= link.x) {
      wxRect rect = label;
      rect.width = std::min(rect.x + rect.width, link.x) - rect.x;
      if (runs_.Size(record.runs) == 0) {
        DrawRecordText(dc, font, ColorRefToColour(record.textColor), items_.GetText(item),
                       wxPoint(rect.x + 2, rect.y + textTop_));
      } else {
        int left = rect.x;
        wxRect parent;
        // An aligned item's pieces start at the left edge of its parent's label, while the right
        // limit still comes from the item's own label.
        if (record.alignWithParent && GetItemRect(items_.GetParent(item), &parent, true)) left = parent.x;
        const wxPoint at(left + 2, rect.y + textTop_);
        const int right = rect.x + rect.width;
        int end = at.x;
        const auto segments = CutSegments(items_.GetText(item), record.runs);
        // Tries to draw the pieces together and otherwise draws them one by one. Both ways set end
        // to where the text stopped, which can widen the horizontal bar.
        if (!DrawSegments(dc, font, segments, at, right,
                          wxRect(geometry.row.x, rect.y, geometry.row.width, rect.height), end)) {
          end = DrawSegmentsOneByOne(dc, font, plainFont, segments, at, right, rect.height);
        }
        widest_ = std::max(widest_, end + hOffset_);
      }
    }
  }
  if (!record.Suffix().empty()) {
    wxRect suffix = SuffixRect(record, label);
    if (suffix.x + 10 <= link.x) {
      suffix.width = std::min(suffix.x + suffix.width, link.x) - suffix.x;
      if (suffix.width > 0) {
        const wxColour colour = ColorRefToColour(record.SuffixColor());
        // The kept layout stands for the control's own font, so a bold, struck-out or record font
        // goes through the dc, clipped to the room before the link.
        if (!plainFont || !DrawKeptText(dc, KeptFont::Control, font, colour, record.Suffix(),
                                        suffix.GetPosition(), suffix)) {
          dc.SetFont(font);
          wxDCClipper clip(dc, suffix);
          dc.SetTextForeground(colour);
          dc.DrawText(record.Suffix(), suffix.x, suffix.y);
        }
      }
      widest_ = std::max(widest_, suffix.x + suffix.width + hOffset_);
    }
  }
  if (!linkFit.shown.empty()) {
    // Underlined only while both hold: the item is the hot one and the hand cursor shows.
    const bool hot = item == hotItem_ && cursorId_ == IDC_HAND;
    const wxColour colour = ColorRefToColour(record.LinkColor());
    if (!DrawKeptText(dc, hot ? KeptFont::LinkHot : KeptFont::Link, LinkFont(hot), colour, linkFit.shown,
                      link.GetPosition(), link)) {
      dc.SetFont(LinkFont(hot));
      wxDCClipper clip(dc, link);
      dc.SetTextForeground(colour);
      dc.DrawText(linkFit.shown, link.x, link.y);
    }
  }
}

void CExTreeCtrl::DrawRecordText(wxDC& dc, const wxFont& font, const wxColour& colour, const wxString& text,
                                 const wxPoint& at) {
  if (DrawLabelText(dc, font, colour, text, at)) return;
  dc.SetFont(font);
  dc.SetTextForeground(colour);
  dc.DrawText(text, at);
}

int CExTreeCtrl::DrawSegmentsOneByOne(wxDC& dc, const wxFont& font, bool plainFont,
                                      const std::vector<std::pair<wxString, std::uint32_t>>& segments,
                                      const wxPoint& at, int right, int height) {
  dc.SetFont(font);
  int x = at.x;
  for (const auto& segment : segments) {
    if (x >= right) break;
    // Measured in the control's own font only; another font is measured
    // each time.
    wxCoord width = 0, textHeight = 0;
    if (plainFont) {
      width = CachedTextWidth(Measure::Paint, segment.first, &dc);
    } else {
      dc.GetTextExtent(segment.first, &width, &textHeight);
    }
    dc.SetTextForeground(ColorRefToColour(segment.second));
    // Just the piece that crosses the limit is clipped: at x 80 with width 30 and right 100, 20
    // pixels of it show. The next piece would start at 110, so the loop ends there, and 110 is
    // returned.
    if (x + width <= right) {
      dc.DrawText(segment.first, x, at.y);
    } else {
      wxDCClipper clip(dc, wxRect(x, at.y - textTop_, right - x, height + 1));
      dc.DrawText(segment.first, x, at.y);
    }
    x += width;
  }
  return x;
}

// ---------------------------------------------------------------------------
// Input

void CExTreeCtrl::ForwardToParent(const wxMouseEvent& event) {
  wxWindow* parent = GetParent();
  if (parent == nullptr) return;
  // A copy, so that the new sender and id do not change the event the tree is still handling. The
  // position stays in the tree's own client coordinates.
  wxMouseEvent copy(event);
  copy.SetEventObject(this);
  copy.SetId(GetId());
  parent->GetEventHandler()->ProcessEvent(copy);
}

void CExTreeCtrl::OnLeftDown(wxMouseEvent& event) {
  // Takes the focus for the tree itself, not for a child. A label editor that had it loses it, and
  // its edit ends through OnKillFocus.
  SetFocusIgnoringChildren();
  unsigned int flags = 0;
  HTREEITEM item = HitTest(event.GetPosition(), &flags);
  // The branch opens or closes before the parent hears of the click, so the parent sees the tree
  // as it is afterwards. Clicks on buttons are forwarded too.
  if (item != nullptr && (flags & TVHT_ONITEMBUTTON)) Expand(item, TVE_TOGGLE);
  ForwardToParent(event);
}

void CExTreeCtrl::OnLeftDClick(wxMouseEvent& event) {
  unsigned int flags = 0;
  HTREEITEM item = HitTest(event.GetPosition(), &flags);
  // The first press of a double click came through OnLeftDown, so a double-clicked button toggles
  // twice, while a label toggles once, here.
  if (item != nullptr && (flags & (TVHT_ONITEMBUTTON | TVHT_ONITEMLABEL))) Expand(item, TVE_TOGGLE);
}

void CExTreeCtrl::OnMotion(wxMouseEvent& event) {
  event.Skip();
  const wxPoint point = event.GetPosition();
  HTREEITEM item = HitTest(point);
  if (item != nullptr && IsPointOnItemLink(item, point)) {
    // The hand cursor means that a link is already hot, so further moves over it repaint nothing.
    if (cursorId_ != IDC_HAND) {
      hotItem_ = item;
      const wxRect link = ItemLinkRect(item);
      if (!link.IsEmpty()) RefreshRect(link, false);
      SetCursorId(IDC_HAND);
    }
  } else if (cursorId_ == IDC_HAND) {
    hotItem_ = nullptr;
    Refresh(false);
    SetCursorId(IDC_ARROW);
  }
  const wxString tip = ToolTipAt(point);
  // The tip is touched only when its text changes; setting it on each move would disturb one that
  // is showing.
  if (tip != toolTip_) {
    toolTip_ = tip;
    if (tip.empty()) {
      UnsetToolTip();
    } else {
      SetToolTip(tip);
    }
  }
}

void CExTreeCtrl::OnLeave(wxMouseEvent& event) {
  event.Skip();
  if (!toolTip_.empty()) {
    toolTip_.clear();
    UnsetToolTip();
  }
  ForwardToParent(event);
}

bool CExTreeCtrl::MoveByKey(int key) {
  const std::function<bool(HTREEITEM)> selectable = [this](HTREEITEM item) {
    const TREEITEMDATA* record = RecordOf(item);
    // An item without a record can be chosen; just a record with selectable off rules one out.
    return record == nullptr || record->selectable;
  };
  const TreeKeyMove move = FindTreeKeyMove(items_, dropItem_, key, GetVisibleCount(), selectable);
  // False hands the key back to OnKeyDown. True means that it was used up, even if the highlight
  // had nowhere to go.
  if (!move.navigation) return false;
  // Opening and closing come before the move, since they decide which rows exist when
  // EnsureVisible runs.
  if (move.expand != nullptr) Expand(move.expand, TVE_EXPAND);
  if (move.collapse != nullptr) Expand(move.collapse, TVE_COLLAPSE);
  if (move.current == nullptr) return true;
  EnsureVisible(move.current);
  // The highlight is there already, so the parent gets no TVN_SELCHANGED for a move that changed
  // nothing.
  if (move.current == dropItem_) return true;
  SelectDropTarget(move.current);
  SendControlNotify(this, TVN_SELCHANGED, reinterpret_cast<long>(move.current));
  return true;
}

void CExTreeCtrl::OnKeyDown(wxKeyEvent& event) {
  if ((options_ & TVS_KEYSMOVE) != 0 && event.GetModifiers() == wxMOD_NONE && MoveByKey(event.GetKeyCode()))
    return;
  switch (event.GetKeyCode()) {
    case WXK_UP:
      ScrollRows(-1);
      break;
    case WXK_DOWN:
      ScrollRows(1);
      break;
    case WXK_PAGEUP: {
      // The mirror of a page down, which shows the last row (partly) shown
      // at the top: a page of whole rows up. (The scroll helper's own page
      // up moves by one row at most.)
      const std::size_t first = GetVisibleRowsBegin();
      const std::size_t page = std::max(1u, GetVisibleCount());
      // The comparison keeps the unsigned subtraction from wrapping round: from row 3 with a page
      // of 10 the view goes to row 0.
      ScrollToRow(first > page ? first - page : 0);
      break;
    }
    case WXK_PAGEDOWN:
      ScrollRowPages(1);
      break;
    case WXK_HOME:
      ScrollToRow(0);
      break;
    case WXK_END:
      // With no rows, GetRowCount() - 1 would wrap round to a huge row number.
      if (GetRowCount() > 0) ScrollToRow(GetRowCount() - 1);
      break;
    case WXK_LEFT:
      ScrollHorizontally(hOffset_ - kIndent);
      break;
    case WXK_RIGHT:
      ScrollHorizontally(hOffset_ + kIndent);
      break;
    default:
      event.Skip();
  }
}

// ---------------------------------------------------------------------------
// Label editing

wxTextCtrl* CExTreeCtrl::EditLabel(HTREEITEM item) {
  if (!(options_ & TVS_EDITLABELS) || !items_.IsItem(item)) return nullptr;
  // An edit of another item ends first, with its text. While ending_ is set this call comes from
  // within the parent's handling of TVN_ENDLABELEDIT, and that edit must not be ended a second
  // time.
  if (editing_ && !ending_) {
    if (item == editingItem_) return edit_;
    EndEdit(false);
    // The parent has just handled the end of the other edit and may have deleted this item. The
    // same check follows the notification below.
    if (!items_.IsItem(item)) return nullptr;
  }
  EnsureVisible(item);
  NMTVDISPINFO info;
  info.item = item;
  // Any answer other than 0 from the parent forbids the edit.
  if (SendControlNotify(this, TVN_BEGINLABELEDIT, reinterpret_cast<long>(&info)) != 0) return nullptr;
  if (!items_.IsItem(item)) return nullptr;
  if (edit_ == nullptr) edit_ = new LabelEdit(this);
  // A new number for each edit lets EndEdit and the queued focus check see that another one has
  // begun since.
  ++editSerial_;
  editing_ = true;
  editingItem_ = item;
  // The label's own font, also after the control's font changed.
  edit_->SetFont(GetFont());
  // ChangeValue sends no text event, unlike SetValue, so filling the field does not look like
  // typing.
  edit_->ChangeValue(GetItemText(item));
  // Placed before it is shown, so the field does not appear at the spot of the previous edit.
  PlaceEdit();
  edit_->Show();
  edit_->SetFocus();
  edit_->SelectAll();
  wxRect row;
  if (GetItemRect(item, &row, false)) RefreshRect(row, false);
  return edit_;
}

wxTextCtrl* CExTreeCtrl::GetEditControl() const {
  // The field stays alive, hidden, between edits, so editing_ decides and not the pointer.
  return editing_ ? edit_ : nullptr;
}

HTREEITEM CExTreeCtrl::GetEditingItem() const {
  return editing_ ? editingItem_ : nullptr;
}

bool CExTreeCtrl::EndEditLabelNow(bool cancel) {
  if (!editing_) return false;
  EndEdit(cancel);
  return true;
}

void CExTreeCtrl::EndEdit(bool cancel) {
  // ending_ stops a second end while the parent handles the first, for instance when its handler
  // hides the field.
  if (!editing_ || ending_) return;
  ending_ = true;
  const unsigned int serial = editSerial_;
  const HTREEITEM item = editingItem_;
  const wxString text = edit_->GetValue();
  NMTVDISPINFO info;
  info.item = item;
  // A null text tells the parent that the edit was cancelled. The pointer leads to a local string
  // and is good only during the notification.
  info.pszText = cancel ? nullptr : &text;
  // The parent stores the text; the item and the field stay reachable
  // while it handles the end.
  SendControlNotify(this, TVN_ENDLABELEDIT, reinterpret_cast<long>(&info));
  ending_ = false;
  // The parent may have begun another edit meanwhile: that one stays.
  if (serial != editSerial_) return;
  // Cleared before the focus moves and the field hides, since both can lead back into EndEdit,
  // which must then find no edit.
  editing_ = false;
  editingItem_ = nullptr;
  // The tree takes the keyboard before the field disappears; hiding a field that has the focus
  // could leave it with no useful window. A focus already elsewhere is left there.
  if (wxWindow::FindFocus() == edit_) SetFocusIgnoringChildren();
  edit_->HideQuietly();
  wxRect row;
  if (GetItemRect(item, &row, false)) RefreshRect(row, false);
}

void CExTreeCtrl::PlaceEdit() {
  if (!editing_ || edit_ == nullptr) return;
  wxRect label;
  // Without a row, as under a collapsed parent, the field stays where it was.
  if (!GetItemRect(editingItem_, &label, true)) return;
  const int client = GetClientSize().x;
  int width = 0, height = 0;
  GetTextExtent("MMMMMMMM", &width, &height);
  // Room for eight wide letters more than the label, at least 80 in all: a label of 60 with 80 for
  // the letters gives 140. If just 100 pixels are left in the client area the width becomes 100,
  // and it never drops below 20.
  width = std::max(label.width + width, 80);
  width = std::max(20, std::min(width, client - label.x));
  edit_->SetSize(label.x, label.y, width, rowHeight_);
}

void CExTreeCtrl::CancelEditUnder(HTREEITEM item) {
  if (!editing_) return;
  // Walks up from the edited item, starting with the item itself, so deleting a branch also
  // cancels an edit deep inside it.
  for (HTREEITEM at = editingItem_; at != nullptr; at = items_.GetParent(at)) {
    if (at == item) {
      EndEdit(true);
      return;
    }
  }
}
