/*
 * Reduces a key code to a small Key value, settles on a shown starting item, then lets a switch
 * pick a target row and a Rows helper look from there for an item that may become current. The
 * item store is only read: the caller applies the answer, in which at most one of current, expand
 * and collapse is set.
 */
#include "app/controls/tree_key_move.h"

#include <wx/defs.h>

#include <algorithm>

namespace {

enum class Key { kNone, kUp, kDown, kHome, kEnd, kPageUp, kPageDown, kLeft, kRight };

Key KeyOf(int code) {
  switch (code) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
      return Key::kUp;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
      return Key::kDown;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
      return Key::kHome;
    case WXK_END:
    case WXK_NUMPAD_END:
      return Key::kEnd;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
      return Key::kPageUp;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
      return Key::kPageDown;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
      return Key::kLeft;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
      return Key::kRight;
    default:
      return Key::kNone;
  }
}

// The rows of the tree as the keys see them.
class Rows {
 public:
  // Holds references to the store and the predicate and takes the row count once, so a Rows must
  // not outlive the call or a change to the tree.
  Rows(const TreeItemStore& items, const std::function<bool(HTREEITEM)>& selectable)
      : items_(items), selectable_(selectable), count_(static_cast<long>(items.GetRowCount())) {}

  long Count() const { return count_; }
  long RowOf(HTREEITEM item) const { return items_.GetRow(item); }
  // The null test comes first, so the predicate is never called with null.
  bool Selectable(HTREEITEM item) const { return item != nullptr && (!selectable_ || selectable_(item)); }
  // The first selectable row's item from row on, by step, while the row
  // stays within [low, high]; null for none.
  HTREEITEM Seek(long row, long step, long low, long high) const {
    // Bounds and start may lie outside the tree. Up from row 0 starts at -1, fails the loop test
    // and yields null, so no negative row reaches the cast below.
    low = std::max(low, 0L);
    high = std::min(high, count_ - 1);
    for (; row >= low && row <= high; row += step) {
      HTREEITEM item = items_.GetRowItem(static_cast<std::size_t>(row));
      if (Selectable(item)) return item;
    }
    return nullptr;
  }
  HTREEITEM SeekDown(long row) const { return Seek(row, 1, 0, count_ - 1); }
  HTREEITEM SeekUp(long row) const { return Seek(row, -1, 0, count_ - 1); }

 private:
  const TreeItemStore& items_;
  const std::function<bool(HTREEITEM)>& selectable_;
  long count_;
};

}  // namespace

TreeKeyMove FindTreeKeyMove(const TreeItemStore& items, HTREEITEM current, int key, std::size_t pageRows,
                            const std::function<bool(HTREEITEM)>& selectable) {
  TreeKeyMove move;
  const Key what = KeyOf(key);
  if (what == Key::kNone) return move;
  // Set before the empty tree returns, so the key still counts as handled there.
  move.navigation = true;
  const Rows rows(items, selectable);
  if (rows.Count() == 0) return move;
  const long last = rows.Count() - 1;

  // IsItem is asked first, so a stale handle never reaches IsShown or GetParent.
  HTREEITEM from = items.IsItem(current) ? current : nullptr;
  while (from != nullptr && !items.IsShown(from)) from = items.GetParent(from);
  if (from == nullptr) {
    move.current = what == Key::kEnd ? rows.SeekUp(last) : rows.SeekDown(0);
    return move;
  }
  // The move to the visible ancestor is the whole effect of this key press; nothing is folded or
  // unfolded.
  if (from != current && (what == Key::kLeft || what == Key::kRight)) {
    move.current = from;
    return move;
  }

  const long row = rows.RowOf(from);
  // With pageRows 20 a page is 19 rows; with 0 or 1 it is 1.
  const long page = std::max(1L, static_cast<long>(pageRows) - 1);
  switch (what) {
    case Key::kUp:
      move.current = rows.SeekUp(row - 1);
      break;
    case Key::kDown:
      move.current = rows.SeekDown(row + 1);
      break;
    case Key::kHome:
      move.current = rows.SeekDown(0);
      break;
    case Key::kEnd:
      move.current = rows.SeekUp(last);
      break;
    case Key::kPageUp: {
      // A page up, or the nearest selectable row below that but above here.
      const long goal = std::max(0L, row - page);
      move.current = rows.SeekUp(goal);
      // From row 10 with a page of 19 the goal is row 0. If that is not selectable, rows 1 to 9
      // are tried in turn; the bound row - 1 keeps the search from reaching the starting row.
      if (move.current == nullptr) move.current = rows.Seek(goal + 1, 1, 0, row - 1);
      break;
    }
    case Key::kPageDown: {
      const long goal = std::min(last, row + page);
      move.current = rows.SeekDown(goal);
      // The mirror case: from row 5 of 10 the goal is row 9, then rows 8 down to 6 are tried.
      if (move.current == nullptr) move.current = rows.Seek(goal - 1, -1, row + 1, last);
      break;
    }
    case Key::kLeft:
      // An expanded item without children has nothing to fold, so it takes the parent branch. A
      // parent that is not selectable leaves the current item alone; no higher ancestor is tried.
      if (items.HasChildren(from) && items.IsExpanded(from)) {
        move.collapse = from;
      } else if (HTREEITEM parent = items.GetParent(from); rows.Selectable(parent)) {
        move.current = parent;
      }
      break;
    case Key::kRight:
      if (!items.HasChildren(from)) break;
      if (!items.IsExpanded(from)) {
        move.expand = from;
      } else {
        // The first selectable row of its branch.
        HTREEITEM next = rows.SeekDown(row + 1);
        // With no selectable row inside the branch, SeekDown runs on past its end. Climbing the
        // parents accepts the row only if from is among them.
        for (HTREEITEM up = next; up != nullptr; up = items.GetParent(up)) {
          if (up == from) {
            move.current = next;
            break;
          }
        }
      }
      break;
    case Key::kNone:
      break;
  }
  return move;
}
