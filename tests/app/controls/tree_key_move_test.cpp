// Where the navigation keys take a tree's current item, without a window:
// each key from each kind of row (first and last rows, folded and unfolded
// branches, rows that are not selectable, a current item hidden in a
// folded branch, none at all), as one table over one small tree.
#include <gtest/gtest.h>

#include <wx/defs.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/controls/tree_item_store.h"
#include "app/controls/tree_key_move.h"

namespace {

// The tree, its rows as shown (the names in brackets are not selectable):
//   a
//     a1
//     [a2]
//     a3        folded: a3x below it is hidden
//   b
//   [sep]
//   c
//     [c1]
class TreeKeyMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Add("a", TVI_ROOT);
    Add("a1", named_["a"]);
    Add("a2", named_["a"]);
    Add("a3", named_["a"]);
    Add("a3x", named_["a3"]);
    Add("b", TVI_ROOT);
    Add("sep", TVI_ROOT);
    Add("c", TVI_ROOT);
    Add("c1", named_["c"]);
    items_.Expand(named_["a"], TVE_EXPAND);
    items_.Expand(named_["c"], TVE_EXPAND);
  }

  void Add(const std::string& name, HTREEITEM parent) {
    HTREEITEM item = items_.Insert(parent, TVI_LAST, name);
    named_[name] = item;
    names_[item] = name;
  }
  // "-" for null.
  std::string Name(HTREEITEM item) const {
    if (item == nullptr) return "-";
    auto found = names_.find(item);
    return found == names_.end() ? "?" : found->second;
  }
  HTREEITEM Item(const std::string& name) const {
    auto found = named_.find(name);
    return found == named_.end() ? nullptr : found->second;
  }

  TreeItemStore items_;
  std::map<std::string, HTREEITEM> named_;
  std::map<HTREEITEM, std::string> names_;
  const std::function<bool(HTREEITEM)> selectable_ = [this](HTREEITEM item) {
    const std::string name = Name(item);
    return name != "a2" && name != "sep" && name != "c1";
  };
};

TEST_F(TreeKeyMoveTest, EachKeyFromEachKindOfRow) {
  struct Case {
    const char* name;
    std::string from;  // "" for no current item
    int key;
    std::size_t page;
    std::string current, expand, collapse;  // "-" for none
  };
  const Case cases[] = {
      {"Down to the first child", "a", WXK_DOWN, 10, "a1", "-", "-"},
      {"Down passes over a row that is not selectable", "a1", WXK_DOWN, 10, "a3", "-", "-"},
      {"Down passes over a folded branch", "a3", WXK_DOWN, 10, "b", "-", "-"},
      {"Down from the last selectable row stays", "c", WXK_DOWN, 10, "-", "-", "-"},
      {"the keypad's Down is Down", "a", WXK_NUMPAD_DOWN, 10, "a1", "-", "-"},
      {"Up passes over a row that is not selectable", "a3", WXK_UP, 10, "a1", "-", "-"},
      {"Up from a root to the row above it", "b", WXK_UP, 10, "a3", "-", "-"},
      {"Up from the first row stays", "a", WXK_UP, 10, "-", "-", "-"},
      {"Home", "c", WXK_HOME, 10, "a", "-", "-"},
      {"End: the last selectable row", "a1", WXK_END, 10, "c", "-", "-"},
      {"Page Down: a page less one row", "a", WXK_PAGEDOWN, 4, "a3", "-", "-"},
      {"Page Down stops at the last selectable row", "b", WXK_PAGEDOWN, 4, "c", "-", "-"},
      {"Page Down past the end", "a3", WXK_PAGEDOWN, 40, "c", "-", "-"},
      {"Page Up: a page less one row", "c", WXK_PAGEUP, 4, "a3", "-", "-"},
      {"Page Up onto a row not selectable goes further up", "c", WXK_PAGEUP, 5, "a1", "-", "-"},
      {"Page Up of one row at least", "a1", WXK_PAGEUP, 1, "a", "-", "-"},
      {"Left folds an unfolded item", "a", WXK_LEFT, 10, "-", "-", "a"},
      {"Left on a child goes to its parent", "a1", WXK_LEFT, 10, "a", "-", "-"},
      {"Left on a folded item with children goes to its parent", "a3", WXK_LEFT, 10, "a", "-", "-"},
      {"Left on a root without children stays", "b", WXK_LEFT, 10, "-", "-", "-"},
      {"Right unfolds a folded item", "a3", WXK_RIGHT, 10, "-", "a3", "-"},
      {"Right on an unfolded item goes to its first child", "a", WXK_RIGHT, 10, "a1", "-", "-"},
      {"Right over children none of which is selectable stays", "c", WXK_RIGHT, 10, "-", "-", "-"},
      {"Right on an item without children stays", "a1", WXK_RIGHT, 10, "-", "-", "-"},
      {"no current item: Down to the first row", "", WXK_DOWN, 10, "a", "-", "-"},
      {"no current item: Up to the first row too", "", WXK_UP, 10, "a", "-", "-"},
      {"no current item: End to the last", "", WXK_END, 10, "c", "-", "-"},
      {"a current item in a folded branch moves from the row shown", "a3x", WXK_DOWN, 10, "b", "-", "-"},
      {"Left from a hidden current item to the row shown", "a3x", WXK_LEFT, 10, "a3", "-", "-"},
      {"Right from a hidden current item to the row shown", "a3x", WXK_RIGHT, 10, "a3", "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TreeKeyMove move =
        FindTreeKeyMove(items_, c.from.empty() ? nullptr : Item(c.from), c.key, c.page, selectable_);
    EXPECT_TRUE(move.navigation);
    EXPECT_EQ(Name(move.current), c.current);
    EXPECT_EQ(Name(move.expand), c.expand);
    EXPECT_EQ(Name(move.collapse), c.collapse);
  }
}

TEST_F(TreeKeyMoveTest, OtherKeysDeletedItemsAndEmptyTrees) {
  // A key that is no navigation key is left to others.
  for (int key : {static_cast<int>('A'), static_cast<int>(WXK_RETURN), static_cast<int>(WXK_F3)}) {
    SCOPED_TRACE(key);
    const TreeKeyMove move = FindTreeKeyMove(items_, Item("a"), key, 10, selectable_);
    EXPECT_FALSE(move.navigation);
    EXPECT_EQ(move.current, nullptr);
  }
  // A deleted current item counts as none.
  HTREEITEM gone = Item("b");
  ASSERT_TRUE(items_.Delete(gone));
  EXPECT_EQ(Name(FindTreeKeyMove(items_, gone, WXK_DOWN, 10, selectable_).current), "a");
  // Without a test of selectable, every row is.
  EXPECT_EQ(Name(FindTreeKeyMove(items_, Item("a1"), WXK_DOWN, 10, nullptr).current), "a2");
  // An empty tree: the key is taken, nothing moves.
  TreeItemStore empty;
  const TreeKeyMove none = FindTreeKeyMove(empty, nullptr, WXK_HOME, 10, selectable_);
  EXPECT_TRUE(none.navigation);
  EXPECT_EQ(none.current, nullptr);
}

}  // namespace
