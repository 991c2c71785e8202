#pragma once

// Where a navigation key takes a tree's current item, and which item it
// folds or unfolds: the rule of the owner-drawn tree (CExTreeCtrl) for
// trees whose keys move their current item, without a window.
//
//   TreeKeyMove move = FindTreeKeyMove(items, current, WXK_RIGHT, 20, selectable);
//   if (move.expand != nullptr) items.Expand(move.expand, TVE_EXPAND);
//   if (move.current != nullptr) MakeCurrent(move.current);
//
// The keys, as in every tree a desktop user knows: Up and Down go to the row
// above or below; Home and End to the first and the last row; Page Up and
// Page Down a page of rows up or down (a page less one row, at least one);
// Left folds an unfolded item with children, else goes to its parent; Right
// unfolds a folded item with children, else goes to its first child. Only
// rows shown (every ancestor unfolded) are reached, and rows whose item is
// not selectable (a placeholder, a separator) are passed over: a move that
// would land on one goes on in its direction, and stays where it is when
// there is no selectable row that way. With no current item, or one that
// is no longer in the tree, any key but End goes to the first selectable
// row and End to the last. A current item hidden in a folded branch: Left
// and Right go to its nearest shown ancestor, the other keys move from
// there.
//
// Pure: reads the items only. The numeric keypad's arrows and Home, End,
// Page Up and Page Down count as the main ones.

#include <cstddef>
#include <functional>

#include "app/controls/tree_item_store.h"

struct TreeKeyMove {
  // The key is one of the navigation keys (the tree takes it, whether or
  // not anything moves).
  bool navigation = false;
  // The new current item; null: the current item stays.
  HTREEITEM current = nullptr;
  // The item to unfold, or to fold; null for none.
  HTREEITEM expand = nullptr;
  HTREEITEM collapse = nullptr;
};

// The move of key (a wx key code) from current; pageRows is the number of
// whole rows the tree's window shows. selectable (null: every item is)
// tells the items that may become current.
TreeKeyMove FindTreeKeyMove(const TreeItemStore& items, HTREEITEM current, int key, std::size_t pageRows,
                            const std::function<bool(HTREEITEM)>& selectable);
