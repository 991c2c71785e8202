#pragma once

// The items of the program's owner-drawn tree (CExTreeCtrl): their nesting,
// texts, item data, images and states, and the rows that the expanded
// branches show. No window: the control draws and hit-tests from it, and
// tests reach it without a display.
//
//   TreeItemStore items;
//   HTREEITEM html = items.Insert(TVI_ROOT, TVI_LAST, "<html>");
//   HTREEITEM body = items.Insert(html, TVI_LAST, "<body>");
//   items.Expand(html, TVE_EXPAND);
//   for (size_t row = 0; row < items.GetRowCount(); ++row) Draw(items.GetRowItem(row));
//
// Handles: an item's handle is never given to another item while the store
// lives (a slot's generation counts its reuses; a slot whose count is used
// up is never reused). Every operation given a deleted item's handle, or any
// other value that names no item, answers as for no item (null, false, 0,
// -1) and touches nothing. TVI_ROOT and null stand for the invisible root
// wherever a parent is asked for.
//
// Costs: inserting an item and deleting one (with each of its descendants)
// take constant time per item; DeleteAll empties the store in one pass.
// The rows of the expanded branches are kept as a list: expanding or
// collapsing a shown item changes the list in place, in proportion to the
// rows it shows or hides; other changes to shown items mark the list for a
// rebuild, done once (in proportion to the rows shown) when rows are next
// asked for. Memory per item: one slot of 64 bytes (slots are allocated
// 512 at a time) and the text's UTF-8 bytes, kept end to end with the other
// items' texts (the room of deleted items' texts is reused when it is over
// half the whole; DeleteAll keeps the room for the next items).
//
// One thread at a time (the control's: the user-interface thread).

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/controls/chunked_vector.h"
#include "app/controls/span_pool.h"

struct TreeItemTag;
// An item of a CExTreeCtrl; null for none.
using HTREEITEM = TreeItemTag*;

// Stand-ins for the root and for the first and last place among siblings.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<std::intptr_t>(-0x0FFFE));

// Expand codes.
constexpr unsigned int TVE_COLLAPSE = 0x0001;
constexpr unsigned int TVE_EXPAND = 0x0002;
constexpr unsigned int TVE_TOGGLE = 0x0003;

// Item states the tree keeps.
constexpr unsigned int TVIS_DROPHILITED = 0x0008;
constexpr unsigned int TVIS_BOLD = 0x0010;
constexpr unsigned int TVIS_EXPANDED = 0x0020;

class TreeItemStore {
 public:
  TreeItemStore();

  // A new item with the text, as a child of parent (TVI_ROOT or null: a
  // root item), placed after the sibling `after` (TVI_FIRST, TVI_LAST, or a
  // child of parent). Null when parent or after names no such item.
  HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, const wxString& text, int image = -1,
                   int selectedImage = -1, std::intptr_t data = 0);
  // As Insert, with the text given as its UTF-8 bytes (copied).
  HTREEITEM InsertUtf8(HTREEITEM parent, HTREEITEM after, std::string_view utf8, int image = -1,
                       int selectedImage = -1, std::intptr_t data = 0);
  // As InsertUtf8, for an item whose text is made when it is first needed:
  // the text reads empty and IsTextPending answers true until FillText
  // gives it (or SetText replaces it).
  HTREEITEM InsertPending(HTREEITEM parent, HTREEITEM after, std::intptr_t data);
  // Deletes the item and all its descendants; TVI_ROOT deletes every item.
  // A parent that loses its last child is collapsed. False for no item.
  bool Delete(HTREEITEM item);
  void DeleteAll();
  std::size_t GetCount() const { return count_; }
  // How many items were ever deleted (DeleteAll's too).
  std::uint64_t GetDeletions() const { return deletions_; }
  bool IsItem(HTREEITEM item) const { return SlotOf(item) > 0; }
  // The number of the slot a handle value stands for, whether or not it
  // names an item: the handles one slot gives out over time differ only in
  // their generation. Small numbers for the items of a store (up to the
  // most items it has held at once); the root stand-ins give large ones.
  static std::size_t SlotNumberOf(HTREEITEM item) {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(item) & 0xFFFFFFFFu);
  }

  // Calls each(item) for every item, in no particular order; each must not
  // insert or delete.
  template <class Each>
  void ForEachItem(Each&& each) const {
    for (std::size_t slot = 1; slot < nodes_.size(); ++slot) {
      if (nodes_[slot].used) each(HandleOf(static_cast<std::int32_t>(slot)));
    }
  }

  // Walking; null when there is none (or for no item).
  HTREEITEM GetParent(HTREEITEM item) const;      // null for a root item
  HTREEITEM GetFirstChild(HTREEITEM item) const;  // TVI_ROOT or null: the first root item
  HTREEITEM GetNextSibling(HTREEITEM item) const;
  HTREEITEM GetPrevSibling(HTREEITEM item) const;
  HTREEITEM GetRoot() const { return GetFirstChild(nullptr); }
  bool HasChildren(HTREEITEM item) const;
  // 0 for a root item, one more per level; -1 for no item.
  int GetLevel(HTREEITEM item) const;

  wxString GetText(HTREEITEM item) const;
  bool SetText(HTREEITEM item, const wxString& text);
  // The text's UTF-8 bytes (no copy, valid until the next insert, delete
  // or text change); empty for no item.
  std::string_view GetTextUtf8(HTREEITEM item) const;
  bool IsTextPending(HTREEITEM item) const {
    const std::int32_t slot = SlotOf(item);
    return slot > 0 && nodes_[slot].pending;
  }
  // Gives a pending item its text (UTF-8 bytes, copied), which it was
  // meant to have all along: no change of the rows (GetRowsVersion stays).
  // False, and nothing done, for an item whose text is not pending.
  bool FillText(HTREEITEM item, std::string_view utf8);
  std::intptr_t GetData(HTREEITEM item) const;
  bool SetData(HTREEITEM item, std::intptr_t data);
  bool GetImages(HTREEITEM item, int& image, int& selectedImage) const;
  bool SetImages(HTREEITEM item, int image, int selectedImage);
  // TVIS_BOLD and TVIS_EXPANDED (the drop-highlight is the control's).
  unsigned int GetState(HTREEITEM item, unsigned int mask) const;
  bool SetBold(HTREEITEM item, bool bold);
  bool IsExpanded(HTREEITEM item) const;

  // TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE; false when nothing changed (an
  // item without children is never expanded).
  bool Expand(HTREEITEM item, unsigned int code);
  // Expands every ancestor of the item, so that it has a row; in proportion
  // to its level. False when nothing changed (or for no item).
  bool ExpandAncestors(HTREEITEM item);
  // Whether every ancestor of the item is expanded (it has a row).
  bool IsShown(HTREEITEM item) const;

  // Rows: the shown items from the top, each expanded item followed by its
  // children's rows.
  std::size_t GetRowCount() const;
  HTREEITEM GetRowItem(std::size_t row) const;  // null past the end
  // The item's row; -1 when it is not shown (or no item).
  long GetRow(HTREEITEM item) const;

  // A cached width the control keeps per item (its label's extent); -1 when
  // not known. Changing the text forgets it.
  int GetCachedWidth(HTREEITEM item) const;
  void SetCachedWidth(HTREEITEM item, int width) const;
  void ForgetCachedWidths();

  // A number that changes whenever the rows may have changed (items shown,
  // hidden, added, removed or renamed).
  std::uint64_t GetRowsVersion() const { return rowsVersion_; }

 private:
  struct Node {
    std::intptr_t data = 0;
    SpanPool<char>::Span text;  // UTF-8, in texts_
    std::uint32_t generation = 1;
    std::int32_t parent = -1, first = -1, last = -1, prev = -1, next = -1;
    std::int32_t image = -1, selectedImage = -1;
    std::int32_t row = -1;    // the row as last numbered; checked before use
    std::int32_t width = -1;  // the control's cached label width
    std::uint32_t level : 24;
    std::uint32_t used : 1;
    std::uint32_t expanded : 1;
    std::uint32_t bold : 1;
    std::uint32_t pending : 1;  // the text is still to be made (FillText)
    Node() : level(0), used(0), expanded(0), bold(0), pending(0) {}
  };

  // The slot of a live item, 0 for the root stand-ins, -1 for anything
  // else. Slot 0 is the invisible root.
  std::int32_t SlotOf(HTREEITEM item) const;
  std::int32_t ParentSlotOf(HTREEITEM parent) const;  // root for TVI_ROOT and null
  HTREEITEM HandleOf(std::int32_t slot) const;
  bool SlotShown(std::int32_t slot) const;
  void FreeSlot(std::int32_t slot);
  // The bytes in texts_, after making room of released texts when that is
  // worth it.
  SpanPool<char>::Span StoreText(std::string_view utf8);
  void RowsChanged();
  void BuildRows() const;
  void NumberRows() const;
  // The rows of slot's shown descendants, in order.
  void CollectShown(std::int32_t slot, std::vector<std::int32_t>& out) const;

  // Slots in chunks of 512: a slot never moves, growing copies none.
  ChunkedVector<Node, 9> nodes_;
  SpanPool<char> texts_;
  std::vector<std::int32_t> free_;
  std::size_t count_ = 0;
  std::uint64_t deletions_ = 0;
  mutable std::vector<std::int32_t> rows_;
  mutable bool rowsValid_ = true;
  // Rows from here on may carry stale numbers in their nodes.
  mutable std::size_t staleFrom_ = 0;
  std::uint64_t rowsVersion_ = 0;
};
