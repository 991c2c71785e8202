#pragma once

// The tree control of the program's inspector trees (the HTML element tree,
// the CSS rule and property trees, the inspector's style view), drawn whole
// by this class and fast with tens of thousands of items: only the rows on
// the screen are drawn, and the items live in a TreeItemStore
// (tree_item_store.h, which states the costs).
//
//   CExTreeCtrl* tree = view->GetTreeCtrl();
//   HTREEITEM rule = tree->InsertSegmentedItem({{"a.link", 0x00DC6400}}, TVI_ROOT, false);
//   tree->SetItemSuffix(rule, " {", -1);                // grey, just after the label
//   tree->SetItemLink(rule, "site.css (line 12)");      // blue, right-aligned
//   tree->SelectDropTarget(rule);                        // the owner's "current" item
//
// The base look, which an item without a record keeps: rows of one height,
// an expand button for every item with children (root items too when the
// control has TVS_LINESATROOT; no lines), the item's icon from the image
// list, and the label in the control's font and the window text colour;
// the drop-highlighted item's label in the system's highlight colours.
// Geometry, in pixels, fixed by this control:
//   - indent: 19 per level; a root item's content starts 19 from the left
//     edge with TVS_LINESATROOT (the button cell), at 0 without;
//   - the button cell is the indent column before an item's content, the
//     button drawn in its middle;
//   - icon: the image list's width, then a gap of 3 before the label;
//   - label rectangle: the label's text extent in the control's font (bold
//     when TVIS_BOLD) plus 2 on either side, the row's full height; the
//     text starts 2 in and (rows - text height) / 2 down, 1 when the row
//     is sized for the text;
//   - rows: max(text height + 3, image height + 2) tall, the full client
//     width (the row rectangle).
//
// Records: owners decorate items through two public maps they own,
// m_itemDataMap (the drawing record per item, found through the item's
// slot: tree_item_map.h) and m_keyMap (an owner's key, as a rule the item
// data, to the item: tree_key_map.h). The control never removes entries;
// owners remove an item's record and key when they delete it and empty both
// maps when they empty the tree. Item handles are never reused, so a record
// left behind never decorates a new item. A record draws over the base look:
// a segmented or coloured or struck-out label, a row in a background colour
// (across its full width, button and icon area included), a grey suffix
// after the label or at a fixed x, and a blue link right-aligned in the row
// that underlines and shows the hand cursor while the pointer is over it.
// The link never covers the label and a suffix after it: it takes the room
// they leave, shortened in its middle with "…" when it does not fit, and
// not shown without room for that (row_link_fit.h).
// A segmented label is drawn left to right in its segments' order, each
// segment isolated from the others' writing direction
// (segment_layout_text.h).
//
// Selection: there is none. Clicks select nothing; owners mark their
// current item with the drop-highlight, which is drawn in the selected look
// unless its record says the item is not selectable. The keys Up, Down,
// Page Up, Page Down, Home, End, Left and Right scroll, unless the control
// has TVS_KEYSMOVE: then, without Ctrl, Alt or Shift, they move the
// drop-highlight from row to row, fold and unfold as tree_key_move.h says
// (items that are not selectable are passed over), bring the new current
// item into view and send the parent TVN_SELCHANGED with it (with Ctrl
// they still scroll).
// A click on a button, or a double click on a label, expands or collapses.
// Every left-button press, and the pointer leaving the control, go on to
// the parent window as the same mouse event with the same client point.
//
// Label editing (with TVS_EDITLABELS): EditLabel puts a text field over the
// label and sends the parent TVN_BEGINLABELEDIT; Enter, losing the focus or
// hiding the field end the edit with its text, Escape (or deleting the
// item) with none; the parent gets TVN_ENDLABELEDIT (ControlNotifyEvent,
// extra = NMTVDISPINFO*) and stores the text itself. GetEditingItem and
// GetEditControl answer while the edit runs, also while the parent handles
// the end. Keys typed into the field reach the parent's char hook first
// (wxEVT_CHAR_HOOK propagates up from the field).
//
// Redraw off and on: Freeze() and Thaw(); changes made while frozen ask
// for no repaint each, the window is repainted once when it thaws (a build
// of thousands of items pays for one).
// Tool tips (ToolTipAt): over a shortened link its whole text; over a label
// made by the label source, what the source gives for it (nothing by
// default).
// User-interface thread only.

#include <wx/font.h>
#include <wx/string.h>
#include <wx/vscroll.h>
#include <wx/weakref.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/controls/span_pool.h"
#include "app/controls/tree_item_map.h"
#include "app/controls/tree_item_store.h"
#include "app/controls/tree_key_map.h"

class wxImageList;
class wxTextCtrl;
struct RowLinkFit;
class wxDC;
class wxColour;

// Options of the control (window style bits).
constexpr long TVS_HASBUTTONS = 0x0001;   // expand buttons
constexpr long TVS_LINESATROOT = 0x0008;  // a button cell for root items too
constexpr long TVS_EDITLABELS = 0x0200;   // EditLabel works
// This control's own: the navigation keys move the drop-highlighted item.
constexpr long TVS_KEYSMOVE = 0x10000;

// Hit-test flags.
constexpr unsigned int TVHT_NOWHERE = 0x0001;  // below the last row
constexpr unsigned int TVHT_ONITEMICON = 0x0002;
constexpr unsigned int TVHT_ONITEMLABEL = 0x0004;
constexpr unsigned int TVHT_ONITEMINDENT = 0x0008;  // left of the content, not on a button
constexpr unsigned int TVHT_ONITEMBUTTON = 0x0010;
constexpr unsigned int TVHT_ONITEMRIGHT = 0x0020;      // right of the label
constexpr unsigned int TVHT_ONITEMSTATEICON = 0x0040;  // never: there are no state images
constexpr unsigned int TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr unsigned int TVHT_ABOVE = 0x0100;
constexpr unsigned int TVHT_BELOW = 0x0200;
constexpr unsigned int TVHT_TORIGHT = 0x0400;
constexpr unsigned int TVHT_TOLEFT = 0x0800;

// Select codes.
constexpr unsigned int TVGN_FIRSTVISIBLE = 0x0005;
constexpr unsigned int TVGN_DROPHILITE = 0x0008;
constexpr unsigned int TVGN_CARET = 0x0009;

// Cursor ids of the control's cursor.
constexpr unsigned int IDC_ARROW = 32512;
constexpr unsigned int IDC_WAIT = 32514;
constexpr unsigned int IDC_HAND = 32649;

// What TVN_BEGINLABELEDIT and TVN_ENDLABELEDIT carry.
struct NMTVDISPINFO {
  HTREEITEM item = nullptr;
  // At the end of an edit: the field's text when the edit was committed,
  // null when it was cancelled. Null at the beginning.
  const wxString* pszText = nullptr;
};

class CExTreeCtrl : public wxVScrolledWindow {
 public:
  // The per-item drawing record (a value, copied in and out of the map).
  // Colours are COLORREF values (0x00BBGGRR, gdi_helpers.h).
  // A piece of a segmented label: its length in characters and its colour.
  struct SegmentRun {
    std::uint32_t length = 0;
    std::uint32_t color = 0;
    bool operator==(const SegmentRun& other) const { return length == other.length && color == other.color; }
  };

  // The record keeps what most items use in place; the font, the suffix
  // and the link, which few items carry, live in a part of their own made
  // when one of them is first set (an item of the HTML tab's element tree
  // holds its colour runs and nothing of that part). Read them through the
  // getters, which give the defaults while the part is absent.
  struct TREEITEMDATA {
    std::uint32_t textColor = 0;       // a label without segments
    std::uint32_t bgColor = 0xFFFFFF;  // the row's and the text's background
    int kind = 0;                      // an owner's item kind
    bool strikeOut = false;
    bool flag = true;              // an owner's flag; cleared by ClearItemFlag, drawn by nobody
    bool selectable = true;        // false: never the selected look
    bool alignWithParent = false;  // segments drawn and hit at the parent's label left
    bool defaultBg = true;         // false: the whole row is filled with bgColor
    // The label's colours, piece by piece: each run colours the next
    // `length` characters of the item's text (GetItemSegments gives the
    // pieces as texts). Runs past the text's end colour nothing. The runs
    // themselves are kept by the control (RunsOf), end to end with the
    // other items'; the record names them.
    SpanPool<SegmentRun>::Span runs;

    TREEITEMDATA() = default;
    TREEITEMDATA(const TREEITEMDATA& other);
    TREEITEMDATA& operator=(const TREEITEMDATA& other);
    TREEITEMDATA(TREEITEMDATA&&) noexcept = default;
    TREEITEMDATA& operator=(TREEITEMDATA&&) noexcept = default;

    // Replaces the control's font when ok; not ok by default.
    const wxFont& Font() const;
    void SetFont(const wxFont& font);
    // A grey text after the label; empty by default, colour 0.
    const wxString& Suffix() const;
    std::uint32_t SuffixColor() const;
    // The suffix's left edge in client pixels; -1 (the default) follows the
    // label. (The web tools call it the number kept beside the suffix.)
    int SuffixX() const;
    void SetSuffix(const wxString& text, std::uint32_t color, int x);
    // A text right-aligned in the row; empty by default, blue.
    const wxString& Link() const;
    std::uint32_t LinkColor() const;
    void SetLink(const wxString& text, std::uint32_t color);
    // Whether the font, suffix or link part is held (one of them was set).
    bool HasRareFields() const { return rare_ != nullptr; }

   private:
    // The font by pointer: it is seldom set, and so the part fits a
    // smaller allocation.
    struct Rare {
      wxString suffix;
      wxString link;
      std::unique_ptr<wxFont> font;  // null: no font of its own
      std::uint32_t suffixColor = 0;
      int suffixX = -1;
      std::uint32_t linkColor = 0xFF0000;
      Rare() = default;
      Rare(const Rare& other);
      Rare& operator=(const Rare&) = delete;
    };
    Rare& MakeRare();
    static const Rare& RareDefaults();

    std::unique_ptr<Rare> rare_;
  };

  // SetItemHighlight's background, RGB(230, 230, 245).
  static constexpr std::uint32_t kHighlightColor = 0xF5E6E6;
  // SetItemSuffix's colour, RGB(50, 50, 50).
  static constexpr std::uint32_t kSuffixColor = 0x323232;
  // SetItemLink's colour, blue.
  static constexpr std::uint32_t kLinkColor = 0xFF0000;
  static constexpr int kIndent = 19;
  static constexpr int kIconGap = 3;

  CExTreeCtrl();
  CExTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = TVS_HASBUTTONS | TVS_LINESATROOT);
  ~CExTreeCtrl() override;

  // The window, with the options of style (TVS_ bits; other bits are
  // ignored). False when it cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = TVS_HASBUTTONS | TVS_LINESATROOT);

  // Items -------------------------------------------------------------
  HTREEITEM InsertItem(const wxString& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(const wxString& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  // Deletes the item with its descendants (TVI_ROOT: all). An edit of an
  // item that goes is cancelled first.
  bool DeleteItem(HTREEITEM item);
  bool DeleteAllItems();
  unsigned int GetCount() const;

  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetChildItem(HTREEITEM item) const;  // TVI_ROOT: the first root item
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetRootItem() const;
  HTREEITEM GetFirstVisibleItem() const;               // the item of the top row on the screen
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const;  // the next row's item
  bool ItemHasChildren(HTREEITEM item) const;

  wxString GetItemText(HTREEITEM item) const;
  bool SetItemText(HTREEITEM item, const wxString& text);
  std::intptr_t GetItemData(HTREEITEM item) const;
  bool SetItemData(HTREEITEM item, std::intptr_t data);
  bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  bool SetItemImage(HTREEITEM item, int image, int selectedImage);
  // TVIS_BOLD, TVIS_EXPANDED and TVIS_DROPHILITED.
  unsigned int GetItemState(HTREEITEM item, unsigned int mask) const;
  // Sets the states of mask to those of state: TVIS_BOLD and
  // TVIS_DROPHILITED (TVIS_EXPANDED through Expand).
  bool SetItemState(HTREEITEM item, unsigned int state, unsigned int mask);

  // The image list of the icons (not owned); null removes it.
  void SetImageList(wxImageList* images);
  wxImageList* GetImageList() const { return images_; }

  // Showing ----------------------------------------------------------
  bool Expand(HTREEITEM item, unsigned int code);
  // Expands the item's ancestors and scrolls its row into view.
  bool EnsureVisible(HTREEITEM item);
  // TVGN_DROPHILITE: the item (or null) becomes the drop-highlighted one;
  // TVGN_FIRSTVISIBLE: its row scrolls to the top; TVGN_CARET: nothing (no
  // item is ever selected), false.
  bool Select(HTREEITEM item, unsigned int code);
  bool SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
  bool SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
  HTREEITEM GetDropHilightItem() const;
  HTREEITEM GetSelectedItem() const { return nullptr; }
  // Rows that fit the client area whole.
  unsigned int GetVisibleCount() const;
  int GetRowHeight() const { return rowHeight_; }
  int GetIndent() const { return kIndent; }
  // The horizontal scroll offset (content moved left by it).
  int GetHorizontalOffset() const { return hOffset_; }

  // Geometry ---------------------------------------------------------
  // The label rectangle (textOnly) or the row rectangle of an item whose
  // ancestors are expanded, in client coordinates (outside the client area
  // when its row is scrolled away); false otherwise.
  bool GetItemRect(HTREEITEM item, wxRect* rect, bool textOnly) const;
  // The item under a client point and where on it (TVHT_ flags); an item
  // whose record aligns with its parent counts only its aligned label.
  HTREEITEM HitTest(const wxPoint& point, unsigned int* flags = nullptr) const;
  // Whether the point lies on the item's link (its record has a link text
  // and some of it shows).
  bool IsPointOnItemLink(HTREEITEM item, const wxPoint& point) const;
  // The tool tip at a client point: a shortened link's whole text over the
  // link, the label source's tip over a label; empty for none.
  wxString ToolTipAt(const wxPoint& point) const;
  // Whether the item is in the tree; false for null and deleted items.
  bool IsItemInTree(HTREEITEM item) const;

  // Records ------------------------------------------------------------
  // Each setter takes the item's record (defaults when it has none),
  // changes one thing and stores it back; nothing for an item that is not
  // in the tree.
  void SetItemTextColor(HTREEITEM item, std::uint32_t color);
  void SetItemHighlight(HTREEITEM item);
  // text null: no suffix. x: the suffix's left edge, -1 just after the label.
  void SetItemSuffix(HTREEITEM item, const wxString* text, int x);
  void SetItemSuffix(HTREEITEM item, const wxString& text, int x) { SetItemSuffix(item, &text, x); }
  void SetItemLink(HTREEITEM item, const wxString* text);
  void SetItemLink(HTREEITEM item, const wxString& text) { SetItemLink(item, &text); }
  void ClearItemFlag(HTREEITEM item);
  void SetItemNoSelection(HTREEITEM item);
  void SetItemKind(HTREEITEM item, int kind);
  // Also repaints the control.
  void SetItemStrikeOut(HTREEITEM item, bool strike);

  // A new last child of parent labelled with the segments' texts together
  // (no image, data 0), its record holding the segments and the align flag.
  HTREEITEM InsertSegmentedItem(std::vector<std::pair<wxString, std::uint32_t>> segments, HTREEITEM parent,
                                bool alignWithParent);
  // The same, the label given whole with the runs that colour it (the
  // runs' lengths need not add up to the label's).
  HTREEITEM InsertSegmentedLabel(const wxString& label, std::vector<SegmentRun> runs, HTREEITEM parent,
                                 bool alignWithParent);
  // As InsertSegmentedLabel, the label given as its UTF-8 bytes
  // (well-formed), the runs counting its characters (both copied).
  HTREEITEM InsertSegmentedUtf8(std::string_view utf8, const SegmentRun* runs, std::size_t runCount,
                                HTREEITEM parent, bool alignWithParent);
  // Where the labels of items inserted with InsertSegmentedLater come from.
  // The control asks once per item, when the label is first needed: drawn,
  // measured, hit-tested, read (GetItemText, GetItemSegments) or edited.
  // MakeItemLabel answers the label's UTF-8 bytes (well-formed) and the runs
  // that colour it, made from the item's data and the kind its record
  // holds; both are copied before the control asks again. It must not
  // change the tree.
  class LabelSource {
   public:
    struct Label {
      std::string_view utf8;
      const SegmentRun* runs = nullptr;
      std::size_t runCount = 0;
    };
    virtual Label MakeItemLabel(HTREEITEM item, std::intptr_t data, int kind) = 0;
    // The tool tip over the item's label: what its label leaves out, or
    // empty (the default) for none.
    virtual wxString MakeItemToolTip(HTREEITEM, std::intptr_t, int) { return wxString(); }

   protected:
    ~LabelSource() = default;
  };
  // The source of the labels still to be made (not owned); null makes them
  // empty.
  void SetLabelSource(LabelSource* source) { labelSource_ = source; }
  // As InsertSegmentedUtf8, the label and its runs made by the label source
  // when first needed (a tree of thousands of items pays for the labels of
  // the rows shown); the record holds kind as the item's kind.
  HTREEITEM InsertSegmentedLater(HTREEITEM parent, bool alignWithParent, std::intptr_t data, int kind);
  // An item of InsertSegmentedLater whose data now reads otherwise: its
  // label is asked for again (at once when it was made already, else when
  // first needed) and shown. The label source must make the item's label
  // for as long as the item lives. False for no item.
  bool RemakeLabel(HTREEITEM item);
  // The pieces of a segmented item's label with their colours, cut from its
  // text by its record's runs; empty for an item without runs.
  std::vector<std::pair<wxString, std::uint32_t>> GetItemSegments(HTREEITEM item) const;
  // m_keyMap[key] = item.
  void SetItemKey(std::intptr_t key, HTREEITEM item);

  // The item an owner's context menu acts on: the item at the screen point
  // when the point is on its icon or label and its item data is not 0 (it
  // becomes the context item and goes to item; 2 when it has a parent, 1
  // for a root item); otherwise 0, and the context item and item become
  // null. Selects nothing. (The web tools call it SelectItemAtPoint.)
  int FindContextItem(const wxPoint& screenPoint, HTREEITEM& item);
  HTREEITEM GetContextItem() const;

  // The cursor over the control: IDC_ARROW, IDC_HAND (while a link is hot)
  // or IDC_WAIT.
  unsigned int GetCursorId() const { return cursorId_; }
  void SetCursorId(unsigned int id);

  // Label editing ----------------------------------------------------
  // Starts editing the item's label (ending a running edit with its text
  // first); the field, or null without TVS_EDITLABELS, for no item, or when
  // the parent refused.
  wxTextCtrl* EditLabel(HTREEITEM item);
  // The field while an edit runs, else null.
  wxTextCtrl* GetEditControl() const;
  // The item being edited, else null.
  HTREEITEM GetEditingItem() const;
  // Ends a running edit: with its text, or cancelled.
  bool EndEditLabelNow(bool cancel);

  // The records and keys of the owners: maps with the operations of
  // std::unordered_map the owners use (tree_item_map.h, tree_key_map.h).
  TreeItemMap<TREEITEMDATA> m_itemDataMap;
  TreeKeyMap m_keyMap;

  // Read access to the items (tests, the owners' searches). A label still
  // to be made (InsertSegmentedLater) reads empty there: GetItemText makes
  // it.
  const TreeItemStore& GetItems() const { return items_; }

  bool SetFont(const wxFont& font) override;

  // The control takes the focus itself, also while its label editor exists.
  // (As a panel with a focusable child it would pass the focus on to the
  // editor, which would then keep it from the click that ends an edit.)
  bool AcceptsFocus() const override;
  void SetCanFocus(bool canFocus) override;

  // Moves the shown rows by dy pixels, as the scroll helper asks. While
  // the label editor is hidden the rows are drawn again instead: the
  // toolkit would be asked to move the hidden field along with them,
  // which it refuses with a warning at every step.
  void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

 protected:
  wxCoord OnGetRowHeight(size_t row) const override;
  void RefreshAll() override;
  void DoThaw() override;

 private:
  class LabelEdit;
  friend class LabelEdit;
  friend struct TreeSyncTick;
  struct Geometry;

  void Init();
  // The record of an item, or null.
  const TREEITEMDATA* RecordOf(HTREEITEM item) const;
  TREEITEMDATA RecordOrDefault(HTREEITEM item) const;
  void StoreRecord(HTREEITEM item, const TREEITEMDATA& record);
  // The record of an item just inserted, with the defaults.
  TREEITEMDATA& NewRecord(HTREEITEM item);
  // The setters' one road: change(record) on the item's record (made from
  // the defaults when it has none), then stored; false, and nothing
  // changed, for a handle that is no item.
  template <class Change>
  bool ChangeRecord(HTREEITEM item, Change change) {
    if (!items_.IsItem(item)) return false;
    TREEITEMDATA record = RecordOrDefault(item);
    change(record);
    StoreRecord(item, record);
    return true;
  }

  // Layout.
  void UpdateMetrics();
  int LabelTextWidth(HTREEITEM item) const;
  bool GeometryOf(HTREEITEM item, long row, Geometry& geometry) const;
  bool AlignedLabelRect(HTREEITEM item, wxRect& rect) const;
  // Where a row's link stands and what of it shows, after its label
  // (label: the label rectangle) and suffix.
  RowLinkFit LinkFit(const TREEITEMDATA& record, const wxRect& row, const wxRect& label) const;
  // The link's rectangle in its row: from the fit's left edge to the row's
  // right end.
  wxRect LinkRect(const RowLinkFit& fit, const wxRect& row) const;
  // The same for an item of the tree; empty when it has no row or no link
  // shows; the fit goes to fit when given.
  wxRect ItemLinkRect(HTREEITEM item, RowLinkFit* fit = nullptr) const;
  wxRect SuffixRect(const TREEITEMDATA& record, const wxRect& label) const;
  int TextTop() const { return textTop_; }
  // Brings the scroll helper's row count and the horizontal bar in line
  // with the items; cheap when nothing changed.
  void SyncRows();
  // After a change to the items: a repaint, and the rows brought in line
  // before the next frame is drawn (ScheduleSync).
  void ItemsChanged();
  // Asks for SyncRows at the start of the window's next frame, before it
  // is laid out and painted (once, however many changes come first).
  void ScheduleSync();
  void CancelScheduledSync();
  void UpdateHorizontalBar();
  void ScrollHorizontally(int offset);
  int ContentWidth() const;

  // Drawing.
  void OnPaint(wxPaintEvent& event);
  void DrawRow(wxDC& dc, HTREEITEM item, long row, const wxRect& rowRect);
  void DrawBaseLabel(wxDC& dc, HTREEITEM item, const Geometry& geometry);
  void DrawRecord(wxDC& dc, HTREEITEM item, const TREEITEMDATA& record, const Geometry& geometry);
  wxFont ItemFont(HTREEITEM item, const TREEITEMDATA* record) const;
  wxFont LinkFont(bool underlined) const;
  // The width of a text in one of the drawing's fonts, measured once and
  // kept: the same tags, suffixes and links come back on row after row, and
  // each measuring lays the text out anew. Cleared with the font.
  enum class Measure { Window, Link, Paint };
  int CachedTextWidth(Measure measure, const wxString& text, wxDC* dc = nullptr) const;
  void ForgetTextWidths() const;
  // Draws a text that comes back on many rows (a suffix, a link) from a
  // layout kept per font and text, clipped to clip. False, drawing nothing,
  // where the device context has no graphics context to draw through.
  enum class KeptFont { Control, Link, LinkHot };
  class TextLayouts;
  bool DrawKeptText(wxDC& dc, KeptFont which, const wxFont& font, const wxColour& colour,
                    const wxString& text, const wxPoint& at, const wxRect& clip);
  void ForgetTextLayouts();
  void DeleteTextLayouts();
  // Draws a label's text at a point in a font and colour as the device
  // context's own text drawing does, without also measuring it. False,
  // drawing nothing, where the context has no graphics context to draw
  // through or the text holds a line break (the context's drawing splits
  // the lines).
  bool DrawLabelText(wxDC& dc, const wxFont& font, const wxColour& colour, const wxString& text,
                     const wxPoint& at);
  // The pieces of a label cut by runs (GetItemSegments).
  std::vector<std::pair<wxString, std::uint32_t>> CutSegments(const wxString& text,
                                                              SpanPool<SegmentRun>::Span runs) const;
  // Makes the item's label when it is still to be made (a no-op check
  // otherwise). Const as the readers that need it: the label is the item's
  // from its insert on, only made late.
  void EnsureLabel(HTREEITEM item) const {
    if (items_.IsTextPending(item)) const_cast<CExTreeCtrl*>(this)->MakeLabel(item);
  }
  void MakeLabel(HTREEITEM item);
  // The runs a record names, copied in after the runs of every record of
  // a live item when the rest is over half of them.
  SpanPool<SegmentRun>::Span StoreRuns(const SegmentRun* runs, std::size_t count);
  // Draws a label's segments one after the other from at, each in its
  // colour, as one layout laid out once: each segment is shaped on its own,
  // so every one lands where drawing it alone after the ones before would
  // put it (a struck-out font's line runs on unbroken across them). The
  // segments that start before right are drawn, clipped at right (and to
  // the row's height) when they pass it; end becomes where the last of
  // them ends. False, drawing nothing, as DrawLabelText.
  bool DrawSegments(wxDC& dc, const wxFont& font,
                    const std::vector<std::pair<wxString, std::uint32_t>>& segments, const wxPoint& at,
                    int right, const wxRect& row, int& end);
  // Draws an item's expand button over the window's background: rendered
  // once per look and size, then copied.
  void DrawButton(wxDC& dc, const wxRect& button, bool expanded);
  // A record's label text in its font and colour: DrawLabelText, or the
  // device context's own drawing where that draws nothing.
  void DrawRecordText(wxDC& dc, const wxFont& font, const wxColour& colour, const wxString& text,
                      const wxPoint& at);
  // The segments through the device context's own drawing, one text after
  // the other (where DrawSegments draws nothing); answers where the last
  // drawn ends.
  int DrawSegmentsOneByOne(wxDC& dc, const wxFont& font, bool plainFont,
                           const std::vector<std::pair<wxString, std::uint32_t>>& segments, const wxPoint& at,
                           int right, int height);
  class ButtonImages;
  void DeleteButtonImages();

  // Input.
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftDClick(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  // TVS_KEYSMOVE's move for a key; false for a key that moves nothing in
  // a tree (it goes on as before).
  bool MoveByKey(int key);
  void OnHScroll(wxScrollWinEvent& event);
  void OnSize(wxSizeEvent& event);
  void ForwardToParent(const wxMouseEvent& event);

  // Editing.
  void EndEdit(bool cancel);
  void PlaceEdit();
  // Cancels a running edit when the item or one of its ancestors is item.
  void CancelEditUnder(HTREEITEM item);

  TreeItemStore items_;
  LabelSource* labelSource_ = nullptr;
  // The segmented items' runs (their records name them); looked over for
  // room left by items gone once they reach runsCheckAt_ after items were
  // deleted (the store's count of deletions then: runsCheckedDeletions_).
  SpanPool<SegmentRun> runs_;
  std::size_t runsCheckAt_ = 0;
  std::uint64_t runsCheckedDeletions_ = 0;
  long options_ = 0;
  wxImageList* images_ = nullptr;
  HTREEITEM dropItem_ = nullptr;
  HTREEITEM contextItem_ = nullptr;
  HTREEITEM hotItem_ = nullptr;
  unsigned int cursorId_ = IDC_ARROW;
  // The tool tip set last (empty: none).
  wxString toolTip_;

  int rowHeight_ = 16;
  int textHeight_ = 13;
  int textTop_ = 1;
  int hOffset_ = 0;
  wxFont boldFont_;
  wxFont linkFont_;
  wxFont linkHotFont_;

  std::uint64_t syncedVersion_ = ~0ull;
  unsigned int syncTick_ = 0;  // the toolkit's id of the scheduled sync; 0 for none
  bool inPaint_ = false;
  // Items changed while the window was frozen: it repaints when it thaws.
  bool repaintOnThaw_ = false;
  // The widest row drawn since the tree was last emptied (content
  // coordinates): the horizontal bar's range.
  int widest_ = 0;
  // CachedTextWidth's memory, one map per measure, each emptied when it
  // grows past a bound.
  mutable std::unordered_map<wxString, int> textWidths_[3];
  TextLayouts* layouts_ = nullptr;   // owned; made at the first kept text
  ButtonImages* buttons_ = nullptr;  // owned; made at the first button drawn

  LabelEdit* edit_ = nullptr;
  HTREEITEM editingItem_ = nullptr;
  bool editing_ = false;
  bool ending_ = false;
  unsigned int editSerial_ = 0;
};
