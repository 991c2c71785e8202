// The tree's items without a window: nesting and order, the rows of the
// expanded branches (checked against a plain walk after every step of a
// long random run), handles that never come back, and trees of 100,000
// items and 100,000 levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/controls/tree_item_store.h"

namespace {

// The shown items, by a plain recursive walk of the public operations.
void ShownBelow(const TreeItemStore& items, HTREEITEM parent, std::vector<HTREEITEM>& out) {
  for (HTREEITEM child = items.GetFirstChild(parent); child != nullptr; child = items.GetNextSibling(child)) {
    out.push_back(child);
    if (items.IsExpanded(child)) ShownBelow(items, child, out);
  }
}

std::vector<HTREEITEM> Rows(const TreeItemStore& items) {
  std::vector<HTREEITEM> rows;
  for (std::size_t row = 0; row < items.GetRowCount(); ++row) rows.push_back(items.GetRowItem(row));
  return rows;
}

std::vector<std::string> Texts(const TreeItemStore& items, HTREEITEM parent) {
  std::vector<std::string> texts;
  for (HTREEITEM child = items.GetFirstChild(parent); child != nullptr; child = items.GetNextSibling(child)) {
    texts.push_back(items.GetText(child).ToStdString());
  }
  return texts;
}

TEST(TreeItemStoreTest, InsertsWhereItIsTold) {
  TreeItemStore items;
  HTREEITEM b = items.Insert(TVI_ROOT, TVI_LAST, "b");
  HTREEITEM a = items.Insert(nullptr, TVI_FIRST, "a");
  HTREEITEM d = items.Insert(TVI_ROOT, TVI_LAST, "d");
  HTREEITEM c = items.Insert(TVI_ROOT, b, "c");
  ASSERT_TRUE(a && b && c && d);
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), Texts(items, TVI_ROOT));
  HTREEITEM b1 = items.Insert(b, TVI_LAST, "b1", 2, 3, 77);
  HTREEITEM b0 = items.Insert(b, TVI_FIRST, "b0");
  EXPECT_EQ((std::vector<std::string>{"b0", "b1"}), Texts(items, b));
  EXPECT_EQ(b, items.GetParent(b1));
  EXPECT_EQ(nullptr, items.GetParent(b));
  EXPECT_EQ(b0, items.GetFirstChild(b));
  EXPECT_EQ(b1, items.GetNextSibling(b0));
  EXPECT_EQ(b0, items.GetPrevSibling(b1));
  EXPECT_EQ(a, items.GetRoot());
  EXPECT_EQ(1, items.GetLevel(b1));
  EXPECT_EQ(0, items.GetLevel(d));
  EXPECT_TRUE(items.HasChildren(b));
  EXPECT_FALSE(items.HasChildren(a));
  int image = 0, selected = 0;
  EXPECT_TRUE(items.GetImages(b1, image, selected));
  EXPECT_EQ(2, image);
  EXPECT_EQ(3, selected);
  EXPECT_EQ(77, items.GetData(b1));
  EXPECT_EQ(6u, items.GetCount());

  // An `after` that is not a child of the parent, or a parent that is no
  // item, inserts nothing.
  EXPECT_EQ(nullptr, items.Insert(b, c, "x"));
  EXPECT_EQ(nullptr, items.Insert(TVI_ROOT, b1, "x"));
  EXPECT_EQ(nullptr, items.Insert(reinterpret_cast<HTREEITEM>(0x1234), TVI_LAST, "x"));
  EXPECT_EQ(6u, items.GetCount());

  // Texts round-trip beyond ASCII.
  const wxString text = wxString::FromUTF8("<p class=\"\xC3\xA9t\xC3\xA9\">\xE2\x9C\x93");
  EXPECT_TRUE(items.SetText(a, text));
  EXPECT_EQ(text, items.GetText(a));
}

TEST(TreeItemStoreTest, RowsFollowExpandingAndCollapsing) {
  TreeItemStore items;
  HTREEITEM html = items.Insert(TVI_ROOT, TVI_LAST, "html");
  HTREEITEM head = items.Insert(html, TVI_LAST, "head");
  HTREEITEM title = items.Insert(head, TVI_LAST, "title");
  HTREEITEM body = items.Insert(html, TVI_LAST, "body");
  HTREEITEM p = items.Insert(body, TVI_LAST, "p");
  HTREEITEM tail = items.Insert(TVI_ROOT, TVI_LAST, "tail");
  EXPECT_EQ((std::vector<HTREEITEM>{html, tail}), Rows(items));
  EXPECT_EQ(-1, items.GetRow(head));
  EXPECT_FALSE(items.IsShown(head));

  EXPECT_TRUE(items.Expand(html, TVE_EXPAND));
  EXPECT_FALSE(items.Expand(html, TVE_EXPAND));
  EXPECT_EQ((std::vector<HTREEITEM>{html, head, body, tail}), Rows(items));
  // Expanding inside a shown branch splices the new rows in.
  EXPECT_TRUE(items.Expand(body, TVE_TOGGLE));
  EXPECT_EQ((std::vector<HTREEITEM>{html, head, body, p, tail}), Rows(items));
  EXPECT_EQ(3, items.GetRow(p));
  EXPECT_EQ(4, items.GetRow(tail));
  // Expanding a hidden item keeps its rows for when it is shown.
  EXPECT_TRUE(items.Expand(head, TVE_EXPAND));
  EXPECT_TRUE(items.Expand(html, TVE_COLLAPSE));
  EXPECT_EQ((std::vector<HTREEITEM>{html, tail}), Rows(items));
  EXPECT_TRUE(items.IsExpanded(body));
  EXPECT_TRUE(items.Expand(html, TVE_TOGGLE));
  EXPECT_EQ((std::vector<HTREEITEM>{html, head, title, body, p, tail}), Rows(items));
  EXPECT_EQ(TVIS_EXPANDED, items.GetState(html, TVIS_EXPANDED | TVIS_BOLD));

  // An item without children is never expanded.
  EXPECT_FALSE(items.Expand(p, TVE_EXPAND));
  EXPECT_FALSE(items.IsExpanded(p));
  EXPECT_FALSE(items.Expand(p, 0x77));

  // Deleting the last child collapses its parent.
  EXPECT_TRUE(items.Delete(p));
  EXPECT_FALSE(items.IsExpanded(body));
  items.Insert(body, TVI_LAST, "p2");
  EXPECT_EQ((std::vector<HTREEITEM>{html, head, title, body, tail}), Rows(items));
}

TEST(TreeItemStoreTest, RowsMatchAPlainWalkThroughARandomRun) {
  TreeItemStore items;
  std::mt19937 random(20240531);
  std::vector<HTREEITEM> live;
  for (int step = 0; step < 6000; ++step) {
    const int what = static_cast<int>(random() % 10);
    HTREEITEM some = live.empty() ? nullptr : live[random() % live.size()];
    if (what < 4 || live.empty()) {
      HTREEITEM parent = (live.empty() || random() % 4 == 0) ? TVI_ROOT : some;
      HTREEITEM after = TVI_LAST;
      if (random() % 3 == 0) after = TVI_FIRST;
      HTREEITEM child = items.GetFirstChild(parent);
      if (child != nullptr && random() % 3 == 0) after = child;
      HTREEITEM item = items.Insert(parent, after, "item " + std::to_string(step));
      ASSERT_NE(nullptr, item);
      live.push_back(item);
    } else if (what < 7) {
      items.Expand(some, random() % 2 ? TVE_TOGGLE : TVE_EXPAND);
    } else if (what < 9) {
      items.Expand(some, TVE_COLLAPSE);
    } else {
      ASSERT_TRUE(items.Delete(some));
      live.erase(std::remove_if(live.begin(), live.end(), [&](HTREEITEM h) { return !items.IsItem(h); }),
                 live.end());
    }
    // Rows asked for after some steps only, so that changes pile up too.
    if (step % 3 == 0) {
      std::vector<HTREEITEM> want;
      ShownBelow(items, TVI_ROOT, want);
      ASSERT_EQ(want, Rows(items)) << "step " << step;
      for (std::size_t row = 0; row < want.size(); row += 7) {
        ASSERT_EQ(static_cast<long>(row), items.GetRow(want[row])) << "step " << step;
      }
    }
    ASSERT_EQ(live.size(), items.GetCount());
  }
}

TEST(TreeItemStoreTest, AGoneItemsHandleNamesNothingAgain) {
  TreeItemStore items;
  HTREEITEM parent = items.Insert(TVI_ROOT, TVI_LAST, "parent");
  HTREEITEM child = items.Insert(parent, TVI_LAST, "child");
  items.Expand(parent, TVE_EXPAND);
  ASSERT_TRUE(items.Delete(parent));
  EXPECT_EQ(0u, items.GetCount());
  for (HTREEITEM gone : {parent, child}) {
    SCOPED_TRACE(gone == parent ? "parent" : "child");
    int image = 5, selected = 5;
    EXPECT_FALSE(items.IsItem(gone));
    EXPECT_EQ(nullptr, items.GetParent(gone));
    EXPECT_EQ(nullptr, items.GetFirstChild(gone));
    EXPECT_EQ(nullptr, items.GetNextSibling(gone));
    EXPECT_EQ(nullptr, items.GetPrevSibling(gone));
    EXPECT_EQ(wxString(), items.GetText(gone));
    EXPECT_EQ("", items.GetTextUtf8(gone));
    EXPECT_FALSE(items.SetText(gone, "x"));
    EXPECT_EQ(0, items.GetData(gone));
    EXPECT_FALSE(items.SetData(gone, 1));
    EXPECT_FALSE(items.GetImages(gone, image, selected));
    EXPECT_EQ(5, image);
    EXPECT_FALSE(items.SetImages(gone, 1, 1));
    EXPECT_FALSE(items.SetBold(gone, true));
    EXPECT_EQ(0u, items.GetState(gone, ~0u));
    EXPECT_FALSE(items.Expand(gone, TVE_TOGGLE));
    EXPECT_FALSE(items.IsShown(gone));
    EXPECT_EQ(-1, items.GetRow(gone));
    EXPECT_EQ(-1, items.GetLevel(gone));
    EXPECT_EQ(-1, items.GetCachedWidth(gone));
    items.SetCachedWidth(gone, 9);
    EXPECT_FALSE(items.Delete(gone));
    EXPECT_EQ(nullptr, items.Insert(gone, TVI_LAST, "x"));
  }
  // New items take the freed places under handles of their own, also
  // after the whole tree was emptied.
  std::set<HTREEITEM> seen{parent, child};
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 50; ++i) {
      HTREEITEM item = items.Insert(TVI_ROOT, TVI_LAST, "again");
      EXPECT_TRUE(seen.insert(item).second) << "a handle came back";
    }
    items.DeleteAll();
    EXPECT_EQ(0u, items.GetCount());
    EXPECT_EQ(0u, items.GetRowCount());
    EXPECT_EQ(nullptr, items.GetRoot());
  }
  for (HTREEITEM old : seen) EXPECT_FALSE(items.IsItem(old));
  // TVI_ROOT deletes everything.
  items.Insert(TVI_ROOT, TVI_LAST, "x");
  EXPECT_TRUE(items.Delete(TVI_ROOT));
  EXPECT_EQ(0u, items.GetCount());
}

TEST(TreeItemStoreTest, AHundredThousandItemsBranchByBranch) {
  constexpr int kBranches = 1000;
  constexpr int kPerBranch = 99;
  TreeItemStore items;
  std::vector<HTREEITEM> branches;
  for (int b = 0; b < kBranches; ++b) {
    HTREEITEM branch = items.Insert(TVI_ROOT, TVI_LAST, "<div id=b" + std::to_string(b) + ">");
    branches.push_back(branch);
    for (int i = 0; i < kPerBranch; ++i) items.Insert(branch, TVI_LAST, "<span>" + std::to_string(i));
  }
  ASSERT_EQ(100000u, items.GetCount());
  EXPECT_EQ(static_cast<std::size_t>(kBranches), items.GetRowCount());
  for (HTREEITEM branch : branches) items.Expand(branch, TVE_EXPAND);
  ASSERT_EQ(100000u, items.GetRowCount());
  // With the rows built, collapsing and expanding one branch in the middle
  // moves the rows after it.
  HTREEITEM middle = branches[kBranches / 2];
  EXPECT_TRUE(items.Expand(middle, TVE_COLLAPSE));
  EXPECT_EQ(100000u - kPerBranch, items.GetRowCount());
  EXPECT_EQ(static_cast<long>(kBranches / 2 * (kPerBranch + 1) + 1),
            items.GetRow(branches[kBranches / 2 + 1]));
  EXPECT_TRUE(items.Expand(middle, TVE_EXPAND));
  EXPECT_EQ(static_cast<long>((kBranches / 2 + 1) * (kPerBranch + 1)),
            items.GetRow(branches[kBranches / 2 + 1]));
  for (HTREEITEM branch : branches) items.Expand(branch, TVE_COLLAPSE);
  EXPECT_EQ(static_cast<std::size_t>(kBranches), items.GetRowCount());
  for (int b = 0; b < kBranches; b += 2) ASSERT_TRUE(items.Delete(branches[b]));
  EXPECT_EQ(50000u, items.GetCount());
  EXPECT_EQ(static_cast<std::size_t>(kBranches / 2), items.GetRowCount());
  EXPECT_EQ(branches[1], items.GetRowItem(0));
  items.DeleteAll();
  EXPECT_EQ(0u, items.GetCount());
  for (HTREEITEM branch : branches) EXPECT_FALSE(items.IsItem(branch));
}

TEST(TreeItemStoreTest, AHundredThousandLevelsDeep) {
  TreeItemStore items;
  HTREEITEM top = items.Insert(TVI_ROOT, TVI_LAST, "0");
  HTREEITEM at = top;
  for (int level = 1; level < 100000; ++level) {
    at = items.Insert(at, TVI_LAST, std::to_string(level));
    ASSERT_NE(nullptr, at);
  }
  EXPECT_EQ(99999, items.GetLevel(at));
  // Showing the deepest item expands every level above it.
  EXPECT_EQ(-1, items.GetRow(at));
  EXPECT_TRUE(items.ExpandAncestors(at));
  EXPECT_FALSE(items.ExpandAncestors(at));
  EXPECT_EQ(99999, items.GetRow(at));
  EXPECT_EQ(100000u, items.GetRowCount());
  // Collapsing the top hides them all at once.
  EXPECT_TRUE(items.Expand(top, TVE_COLLAPSE));
  EXPECT_EQ(1u, items.GetRowCount());
  EXPECT_TRUE(items.Delete(top));
  EXPECT_EQ(0u, items.GetCount());
  EXPECT_EQ(0u, items.GetRowCount());
}

TEST(TreeItemStoreTest, CachedWidthsAreForgottenWithTheirText) {
  TreeItemStore items;
  HTREEITEM item = items.Insert(TVI_ROOT, TVI_LAST, "label");
  EXPECT_EQ(-1, items.GetCachedWidth(item));
  items.SetCachedWidth(item, 40);
  EXPECT_EQ(40, items.GetCachedWidth(item));
  items.SetBold(item, false);
  EXPECT_EQ(40, items.GetCachedWidth(item));  // unchanged state
  items.SetBold(item, true);
  EXPECT_EQ(-1, items.GetCachedWidth(item));
  items.SetCachedWidth(item, 44);
  items.SetText(item, "longer label");
  EXPECT_EQ(-1, items.GetCachedWidth(item));
  items.SetCachedWidth(item, 50);
  items.ForgetCachedWidths();
  EXPECT_EQ(-1, items.GetCachedWidth(item));
}

TEST(TreeItemStoreTest, APendingTextIsGivenOnceWithoutChangingTheRows) {
  TreeItemStore items;
  HTREEITEM pending = items.InsertPending(TVI_ROOT, TVI_LAST, 7);
  HTREEITEM renamed = items.InsertPending(TVI_ROOT, TVI_LAST, 8);
  HTREEITEM plain = items.Insert(TVI_ROOT, TVI_LAST, "plain");
  ASSERT_NE(nullptr, pending);
  EXPECT_TRUE(items.IsTextPending(pending));
  EXPECT_FALSE(items.IsTextPending(plain));
  EXPECT_EQ("", items.GetTextUtf8(pending));
  EXPECT_EQ(7, items.GetData(pending));
  EXPECT_EQ(std::vector<HTREEITEM>({pending, renamed, plain}), Rows(items));

  const std::uint64_t version = items.GetRowsVersion();
  EXPECT_TRUE(items.FillText(pending, "<p>\xC3\xA9</p>"));
  EXPECT_FALSE(items.IsTextPending(pending));
  EXPECT_EQ("<p>\xC3\xA9</p>", items.GetTextUtf8(pending));
  EXPECT_EQ(version, items.GetRowsVersion());
  // Given once: later texts come through SetText, which counts.
  EXPECT_FALSE(items.FillText(pending, "again"));
  EXPECT_FALSE(items.FillText(plain, "again"));
  EXPECT_EQ("plain", items.GetTextUtf8(plain));

  // A text set before the pending one came replaces it for good.
  ASSERT_TRUE(items.SetText(renamed, "renamed"));
  EXPECT_FALSE(items.IsTextPending(renamed));
  EXPECT_FALSE(items.FillText(renamed, "late"));
  EXPECT_EQ("renamed", items.GetTextUtf8(renamed));

  // A deleted item's slot, reused, holds no pending text.
  HTREEITEM gone = items.InsertPending(TVI_ROOT, TVI_LAST, 9);
  ASSERT_TRUE(items.Delete(gone));
  EXPECT_FALSE(items.IsTextPending(gone));
  EXPECT_FALSE(items.FillText(gone, "x"));
  HTREEITEM reused = items.Insert(TVI_ROOT, TVI_LAST, "reused");
  EXPECT_FALSE(items.IsTextPending(reused));
  EXPECT_EQ("reused", items.GetTextUtf8(reused));
}

}  // namespace

TEST(TreeItemStoreTest, TextsStayRightThroughRenamesDeletesAndReuse) {
  // Items come and go and are renamed many times over: the room of gone
  // texts is reused, and every live item keeps its own text, also one
  // inserted with another item's text and the texts of a long run.
  TreeItemStore items;
  std::vector<std::pair<HTREEITEM, std::string>> live;
  std::mt19937 random(3);
  auto text = [&](int n) { return "item " + std::to_string(n) + std::string(random() % 60, 'x'); };
  for (int step = 0; step < 40000; ++step) {
    const unsigned action = random() % 10;
    if (action < 5 || live.empty()) {
      const std::string label = text(step);
      live.emplace_back(items.InsertUtf8(TVI_ROOT, TVI_LAST, label), label);
    } else if (action < 8) {
      const std::size_t at = random() % live.size();
      ASSERT_TRUE(items.Delete(live[at].first));
      live[at] = live.back();
      live.pop_back();
    } else if (action < 9) {
      auto& renamed = live[random() % live.size()];
      renamed.second = text(-step);
      ASSERT_TRUE(items.SetText(renamed.first, wxString::FromUTF8(renamed.second)));
    } else {
      // A copy of a live item's text, given as the store's own bytes.
      const auto& original = live[random() % live.size()];
      const std::string label = original.second;
      live.emplace_back(items.InsertUtf8(TVI_ROOT, TVI_LAST, items.GetTextUtf8(original.first)), label);
    }
    if (step % 997 == 0) {
      for (const auto& [item, label] : live) ASSERT_EQ(label, items.GetTextUtf8(item)) << step;
    }
  }
  ASSERT_EQ(live.size(), items.GetCount());
  for (const auto& [item, label] : live) {
    EXPECT_EQ(label, items.GetTextUtf8(item));
    EXPECT_EQ(wxString::FromUTF8(label), items.GetText(item));
  }
  // Most texts gone, so that the next text stored moves the rest together:
  // that next text is a live item's own (it must be read before it moves).
  items.DeleteAll();
  std::vector<HTREEITEM> many;
  for (int i = 0; i < 1000; ++i)
    many.push_back(items.Insert(TVI_ROOT, TVI_LAST, "number " + std::to_string(i) + std::string(30, '-')));
  for (int i = 0; i < 1000; ++i) {
    if (i != 999) items.Delete(many[i]);
  }
  HTREEITEM copied = items.InsertUtf8(TVI_ROOT, TVI_LAST, items.GetTextUtf8(many[999]));
  EXPECT_EQ("number 999" + std::string(30, '-'), items.GetTextUtf8(copied));
  EXPECT_EQ("number 999" + std::string(30, '-'), items.GetTextUtf8(many[999]));
  // A text longer than the store's blocks, and texts after DeleteAll.
  const std::string huge(200000, 'h');
  HTREEITEM big = items.InsertUtf8(TVI_ROOT, TVI_LAST, huge);
  EXPECT_EQ(huge, items.GetTextUtf8(big));
  items.DeleteAll();
  HTREEITEM after = items.Insert(TVI_ROOT, TVI_LAST, "after");
  EXPECT_EQ("after", items.GetTextUtf8(after));
  EXPECT_EQ("", items.GetTextUtf8(big));
}
