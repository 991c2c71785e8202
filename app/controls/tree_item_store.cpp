/*
 * Keeps a tree as numbered slots linked by parent, child and sibling numbers, with slot 0 as the
 * invisible root. Public calls first turn a handle into a slot through SlotOf, which refuses stale
 * or foreign values, and then work on slot numbers. Texts lie in a shared pool that StoreText may
 * compact, so live slots have to hold valid spans whenever a text is stored. The list of shown
 * rows is derived from the links and expanded flags: structural changes call RowsChanged, and the
 * row getters rebuild the list when they next need it. Expand instead patches a valid list and
 * lowers staleFrom_, after which GetRow renumbers only as far as it has to.
 */
#include "app/controls/tree_item_store.h"

#include <algorithm>
#include <utility>

namespace {

// A slot whose generation reached this is retired, so no handle repeats.
constexpr std::uint32_t kLastGeneration = 0xFFFFFFF0u;

}  // namespace

// The root is marked expanded so that CollectShown(0) descends into it. Its parent stays -1, and
// walks up the tree stop at slot 0.
TreeItemStore::TreeItemStore() {
  nodes_.emplace_back();
  nodes_[0].used = 1;
  nodes_[0].expanded = 1;
}

// Splits a handle into its slot (low 32 bits) and generation (high 32 bits). Since TVI_ROOT
// answers 0, callers that need a real item test for slot > 0, not slot >= 0.
std::int32_t TreeItemStore::SlotOf(HTREEITEM item) const {
  if (item == nullptr) return -1;
  if (item == TVI_ROOT) return 0;
  const auto value = reinterpret_cast<std::uintptr_t>(item);
  const std::uint64_t slot = value & 0xFFFFFFFFu;
  const auto generation = static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) >> 32);
  // Slot 0 is reached through TVI_ROOT alone, so a value with a zero low half is refused like one
  // past the end. The bounds test must come before nodes_ is indexed.
  if (slot == 0 || slot >= nodes_.size()) return -1;
  const Node& node = nodes_[slot];
  // After slot 5 is freed and reused, its generation has gone from 1 to 2, so the old handle
  // 0x100000005 fails here while 0x200000005 passes.
  if (!node.used || node.generation != generation) return -1;
  return static_cast<std::int32_t>(slot);
}

std::int32_t TreeItemStore::ParentSlotOf(HTREEITEM parent) const {
  if (parent == nullptr || parent == TVI_ROOT) return 0;
  const std::int32_t slot = SlotOf(parent);
  // A live parent has a slot above 0; a stale handle becomes -1, so that a failed lookup is not
  // taken for the root.
  return slot > 0 ? slot : -1;
}

HTREEITEM TreeItemStore::HandleOf(std::int32_t slot) const {
  // Links use -1 for none and 0 for the root, and both become null here. This lets the walking
  // methods pass a link straight in without testing it.
  if (slot <= 0) return nullptr;
  const std::uint64_t value =
      (static_cast<std::uint64_t>(nodes_[slot].generation) << 32) | static_cast<std::uint32_t>(slot);
  return reinterpret_cast<HTREEITEM>(static_cast<std::uintptr_t>(value));
}

HTREEITEM TreeItemStore::Insert(HTREEITEM parent, HTREEITEM after, const wxString& text, int image,
                                int selectedImage, std::intptr_t data) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  return InsertUtf8(parent, after, std::string_view(utf8.data(), utf8.length()), image, selectedImage, data);
}

SpanPool<char>::Span TreeItemStore::StoreText(std::string_view utf8) {
  if (!texts_.WantsCompacting()) return texts_.Add(utf8.data(), utf8.size());
  std::string copy;
  if (texts_.Holds(utf8.data())) {
    // Another item's text moves with the rest: copied first.
    copy.assign(utf8);
    utf8 = copy;
  }
  // Only slots marked used have their text kept. Callers therefore have to drop an old text before
  // coming here, and a slot being filled by InsertUtf8 is not yet marked used.
  texts_.Compact([&](auto keep) {
    for (std::size_t slot = 1; slot < nodes_.size(); ++slot) {
      if (nodes_[slot].used) keep(nodes_[slot].text);
    }
  });
  return texts_.Add(utf8.data(), utf8.size());
}

HTREEITEM TreeItemStore::InsertUtf8(HTREEITEM parent, HTREEITEM after, std::string_view utf8, int image,
                                    int selectedImage, std::intptr_t data) {
  const std::int32_t p = ParentSlotOf(parent);
  // Both parent and after are checked before a slot is taken, so a refused insert leaves the store
  // as it was.
  if (p < 0) return nullptr;
  std::int32_t prev;  // the sibling the new item follows; -1 for the first place
  if (after == TVI_FIRST) {
    prev = -1;
  } else if (after == TVI_LAST || after == nullptr) {
    prev = nodes_[p].last;
  } else {
    prev = SlotOf(after);
    // A sibling under another parent is refused, as linking to it would join two child lists. The
    // test prev <= 0 also catches stale handles and TVI_ROOT.
    if (prev <= 0 || nodes_[prev].parent != p) return nullptr;
  }
  std::int32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<std::int32_t>(nodes_.size());
    nodes_.emplace_back();
  }
  Node& node = nodes_[slot];
  // The text is stored while used is still 0, so a compaction inside StoreText passes over this
  // half-filled slot.
  node.text = StoreText(utf8);
  node.data = data;
  node.image = image;
  node.selectedImage = selectedImage;
  node.parent = p;
  // A reused slot still has its former item's links, row and flags, so each is set again. The
  // generation is left alone because FreeSlot or DeleteAll has already advanced it.
  node.first = node.last = -1;
  node.row = -1;
  node.width = -1;
  node.level = p == 0 ? 0 : nodes_[p].level + 1;
  node.used = 1;
  node.expanded = 0;
  node.bold = 0;
  node.pending = 0;
  Node& up = nodes_[p];
  node.prev = prev;
  // With children A and B, inserting C after A gives prev = A and next = B; then A.next and B.prev
  // are pointed at C. At either end there is no neighbour, and the parent's first or last is set
  // instead.
  node.next = prev < 0 ? up.first : nodes_[prev].next;
  if (node.prev >= 0) {
    nodes_[node.prev].next = slot;
  } else {
    up.first = slot;
  }
  if (node.next >= 0) {
    nodes_[node.next].prev = slot;
  } else {
    up.last = slot;
  }
  ++count_;
  // An item added below a collapsed ancestor has no row, so the list stays valid and filling a
  // closed branch causes no rebuild.
  if (SlotShown(slot)) RowsChanged();
  return HandleOf(slot);
}

HTREEITEM TreeItemStore::InsertPending(HTREEITEM parent, HTREEITEM after, std::intptr_t data) {
  HTREEITEM item = InsertUtf8(parent, after, std::string_view(), -1, -1, data);
  // Set after the insert, because InsertUtf8 clears the flag.
  if (item != nullptr) nodes_[SlotOf(item)].pending = 1;
  return item;
}

// Releases the slot's text and ends its current handle, but leaves the links alone: unlinking is
// up to Delete.
void TreeItemStore::FreeSlot(std::int32_t slot) {
  Node& node = nodes_[slot];
  texts_.Release(node.text);
  node.text = {};
  node.used = 0;
  node.expanded = 0;
  ++node.generation;
  if (node.generation < kLastGeneration) free_.push_back(slot);
  --count_;
  ++deletions_;
}

bool TreeItemStore::Delete(HTREEITEM item) {
  if (item == TVI_ROOT) {
    DeleteAll();
    return true;
  }
  const std::int32_t slot = SlotOf(item);
  if (slot <= 0) return false;
  // Has to be asked before the parent's expanded flag may be cleared below, or a shown item would
  // count as hidden and the row list would keep freed slots.
  if (SlotShown(slot)) RowsChanged();
  // Unlink the item from its siblings, then free its subtree without
  // recursion (a deep page must not exhaust the stack).
  Node& node = nodes_[slot];
  const std::int32_t p = node.parent;
  if (node.prev >= 0) {
    nodes_[node.prev].next = node.next;
  } else {
    nodes_[p].first = node.next;
  }
  if (node.next >= 0) {
    nodes_[node.next].prev = node.prev;
  } else {
    nodes_[p].last = node.prev;
  }
  // Keeps the rule that an expanded item has children. The root is left out, since it must stay
  // expanded even when empty.
  if (p > 0 && nodes_[p].first < 0) nodes_[p].expanded = 0;
  std::int32_t at = slot;
  for (;;) {
    // Down to a leaf, free it, then go on with its next sibling or up.
    while (nodes_[at].first >= 0) at = nodes_[at].first;
    // The starting item's own next still names a sibling outside the subtree, so it is ignored.
    // For A with children B and C, the order is B, C, then A, which ends the loop.
    const std::int32_t next = at == slot ? -1 : nodes_[at].next;
    const std::int32_t parent = nodes_[at].parent;
    const bool done = at == slot;
    FreeSlot(at);
    if (done) break;
    if (next >= 0) {
      at = next;
    } else {
      // Without this the descent above would enter the freed children again instead of treating
      // the parent as a leaf.
      nodes_[parent].first = -1;  // every child of parent is gone
      at = parent;
    }
  }
  return true;
}

void TreeItemStore::DeleteAll() {
  free_.clear();
  // Runs from the highest slot down to 1, so the lowest number ends up at the back of free_ and is
  // handed out first. With four slots the order is 3, 2, 1, and the root is not touched.
  for (std::size_t slot = nodes_.size(); slot-- > 1;) {
    Node& node = nodes_[slot];
    if (node.used) {
      // The spans are just dropped here, as texts_.Clear() below empties the pool in one go.
      node.text = {};
      node.used = 0;
      node.expanded = 0;
      ++node.generation;
    }
    // Slots that were already unused are pushed as well, because free_ was cleared at the start.
    // Retired ones stay out.
    if (node.generation < kLastGeneration) free_.push_back(static_cast<std::int32_t>(slot));
  }
  nodes_[0].first = nodes_[0].last = -1;
  texts_.Clear();
  // Must come before count_ is reset.
  deletions_ += count_;
  count_ = 0;
  RowsChanged();
}

HTREEITEM TreeItemStore::GetParent(HTREEITEM item) const {
  const std::int32_t slot = SlotOf(item);
  // A root item's parent is slot 0, which HandleOf turns into null, so callers don't see the
  // invisible root.
  return slot > 0 ? HandleOf(nodes_[slot].parent) : nullptr;
}

HTREEITEM TreeItemStore::GetFirstChild(HTREEITEM item) const {
  const std::int32_t slot = ParentSlotOf(item);
  return slot >= 0 ? HandleOf(nodes_[slot].first) : nullptr;
}

HTREEITEM TreeItemStore::GetNextSibling(HTREEITEM item) const {
  const std::int32_t slot = SlotOf(item);
  return slot > 0 ? HandleOf(nodes_[slot].next) : nullptr;
}

HTREEITEM TreeItemStore::GetPrevSibling(HTREEITEM item) const {
  const std::int32_t slot = SlotOf(item);
  return slot > 0 ? HandleOf(nodes_[slot].prev) : nullptr;
}

bool TreeItemStore::HasChildren(HTREEITEM item) const {
  const std::int32_t slot = SlotOf(item);
  return slot > 0 && nodes_[slot].first >= 0;
}

int TreeItemStore::GetLevel(HTREEITEM item) const {
  const std::int32_t slot = SlotOf(item);
  return slot > 0 ? static_cast<int>(nodes_[slot].level) : -1;
}

wxString TreeItemStore::GetText(HTREEITEM item) const {
  const std::int32_t slot = SlotOf(item);
  if (slot <= 0) return wxString();
  return wxString::FromUTF8(texts_.Data(nodes_[slot].text), texts_.Size(nodes_[slot].text));
}

std::string_view TreeItemStore::GetTextUtf8(HTREEITEM item) const {
  const std::int32_t slot = SlotOf(item);
  if (slot <= 0) return {};
  return {texts_.Data(nodes_[slot].text), texts_.Size(nodes_[slot].text)};
}

bool TreeItemStore::SetText(HTREEITEM item, const wxString& text) {
  const std::int32_t slot = SlotOf(item);
  if (slot <= 0) return false;
  const wxScopedCharBuffer utf8 = text.utf8_str();
  texts_.Release(nodes_[slot].text);
  // The released span is emptied before StoreText, whose compaction would otherwise keep it as the
  // text of a live item.
  nodes_[slot].text = {};
  nodes_[slot].text = StoreText(std::string_view(utf8.data(), utf8.length()));
  nodes_[slot].width = -1;
  nodes_[slot].pending = 0;
  // A new text alters how a row looks but not which rows exist, so only the version moves and the
  // list stays valid.
  ++rowsVersion_;
  return true;
}

bool TreeItemStore::FillText(HTREEITEM item, std::string_view utf8) {
  const std::int32_t slot = SlotOf(item);
  if (slot <= 0 || !nodes_[slot].pending) return false;
  // A pending text is empty: nothing to release.
  nodes_[slot].text = StoreText(utf8);
  nodes_[slot].width = -1;
  nodes_[slot].pending = 0;
  return true;
}

std::intptr_t TreeItemStore::GetData(HTREEITEM item) const {
  const std::int32_t slot = SlotOf(item);
  return slot > 0 ? nodes_[slot].data : 0;
}

bool TreeItemStore::SetData(HTREEITEM item, std::intptr_t data) {
  const std::int32_t slot = SlotOf(item);
  if (slot <= 0) return false;
  nodes_[slot].data = data;
  return true;
}

bool TreeItemStore::GetImages(HTREEITEM item, int& image, int& selectedImage) const {
  const std::int32_t slot = SlotOf(item);
  if (slot <= 0) return false;
  image = nodes_[slot].image;
  selectedImage = nodes_[slot].selectedImage;
  return true;
}

bool TreeItemStore::SetImages(HTREEITEM item, int image, int selectedImage) {
  const std::int32_t slot = SlotOf(item);
  if (slot <= 0) return false;
  nodes_[slot].image = image;
  nodes_[slot].selectedImage = selectedImage;
  return true;
}

unsigned int TreeItemStore::GetState(HTREEITEM item, unsigned int mask) const {
  const std::int32_t slot = SlotOf(item);
  if (slot <= 0) return 0;
  unsigned int state = 0;
  if (nodes_[slot].bold) state |= TVIS_BOLD;
  if (nodes_[slot].expanded) state |= TVIS_EXPANDED;
  return state & mask;
}

bool TreeItemStore::SetBold(HTREEITEM item, bool bold) {
  const std::int32_t slot = SlotOf(item);
  if (slot <= 0) return false;
  if (nodes_[slot].bold != (bold ? 1u : 0u)) {
    nodes_[slot].bold = bold ? 1 : 0;
    // The label's width may differ in bold, so it has to be measured again.
    nodes_[slot].width = -1;
    ++rowsVersion_;
  }
  return true;
}

bool TreeItemStore::IsExpanded(HTREEITEM item) const {
  const std::int32_t slot = SlotOf(item);
  return slot > 0 && nodes_[slot].expanded;
}

// Climbs from the parent, so the item's own expanded flag plays no part. The cost grows with the
// item's level.
bool TreeItemStore::SlotShown(std::int32_t slot) const {
  for (std::int32_t up = nodes_[slot].parent; up > 0; up = nodes_[up].parent) {
    if (!nodes_[up].expanded) return false;
  }
  return true;
}

bool TreeItemStore::IsShown(HTREEITEM item) const {
  const std::int32_t slot = SlotOf(item);
  return slot > 0 && SlotShown(slot);
}

void TreeItemStore::RowsChanged() {
  // Until the rebuild rows_ may still name freed slots, so any reader has to check rowsValid_
  // first.
  rowsValid_ = false;
  ++rowsVersion_;
}

// Appends the shown descendants but not slot itself. If html holds head and body, and body is
// expanded and holds p, the result is head, body, p. The climb from p stops at html, so html's own
// siblings are not visited.
void TreeItemStore::CollectShown(std::int32_t slot, std::vector<std::int32_t>& out) const {
  if (!nodes_[slot].expanded) return;
  // Pre-order without recursion: down into expanded items, else along and up.
  std::int32_t at = nodes_[slot].first;
  while (at >= 0) {
    out.push_back(at);
    const Node& node = nodes_[at];
    if (node.expanded && node.first >= 0) {
      at = node.first;
      continue;
    }
    while (at != slot && nodes_[at].next < 0) at = nodes_[at].parent;
    if (at == slot) break;
    at = nodes_[at].next;
  }
}

void TreeItemStore::BuildRows() const {
  rows_.clear();
  CollectShown(0, rows_);
  rowsValid_ = true;
  // Resetting this to 0 makes NumberRows number the whole new list.
  staleFrom_ = 0;
  NumberRows();
}

void TreeItemStore::NumberRows() const {
  for (std::size_t row = staleFrom_; row < rows_.size(); ++row) {
    const_cast<Node&>(nodes_[rows_[row]]).row = static_cast<std::int32_t>(row);
  }
  staleFrom_ = rows_.size();
}

bool TreeItemStore::Expand(HTREEITEM item, unsigned int code) {
  const std::int32_t slot = SlotOf(item);
  if (slot <= 0) return false;
  Node& node = nodes_[slot];
  bool expand;
  if (code == TVE_TOGGLE) {
    expand = !node.expanded;
  } else if (code == TVE_EXPAND) {
    expand = true;
  } else if (code == TVE_COLLAPSE) {
    expand = false;
  } else {
    return false;
  }
  if (expand == static_cast<bool>(node.expanded)) return false;
  // Refusing to expand a childless item keeps the rule that Delete also upholds.
  if (expand && node.first < 0) return false;
  // With no valid list to patch, changing the flag is enough: the next rebuild reads it.
  if (!rowsValid_) {
    node.expanded = expand ? 1 : 0;
    ++rowsVersion_;
    return true;
  }
  // Below a collapsed ancestor no row changes, so neither the list nor the version is touched.
  if (!SlotShown(slot)) {
    node.expanded = expand ? 1 : 0;
    return true;
  }
  const long row = GetRow(item);
  ++rowsVersion_;
  if (expand) {
    // Must be set before CollectShown, which returns nothing for a collapsed slot. Descendants
    // that were left expanded bring their own rows back too.
    node.expanded = 1;
    std::vector<std::int32_t> added;
    CollectShown(slot, added);
    rows_.insert(rows_.begin() + row + 1, added.begin(), added.end());
  } else {
    const std::uint32_t level = node.level;
    // Shown descendants follow the item directly and have higher levels. With levels 0, 1, 2, 1, 0
    // and the first row collapsing, end stops at 4 and rows 1 to 3 are erased.
    std::size_t end = static_cast<std::size_t>(row) + 1;
    while (end < rows_.size() && nodes_[rows_[end]].level > level) ++end;
    rows_.erase(rows_.begin() + row + 1, rows_.begin() + static_cast<std::ptrdiff_t>(end));
    node.expanded = 0;
  }
  // Rows up to and including this one keep their numbers; those after it have shifted. The minimum
  // preserves an earlier stale point that GetRow has not yet worked past.
  staleFrom_ = std::min(staleFrom_, static_cast<std::size_t>(row) + 1);
  return true;
}

bool TreeItemStore::ExpandAncestors(HTREEITEM item) {
  const std::int32_t slot = SlotOf(item);
  if (slot <= 0) return false;
  bool changed = false;
  for (std::int32_t up = nodes_[slot].parent; up > 0; up = nodes_[up].parent) {
    if (!nodes_[up].expanded) {
      nodes_[up].expanded = 1;
      changed = true;
    }
  }
  // Several branches may open at once, so the list is rebuilt once later instead of being patched
  // for each ancestor.
  if (changed) RowsChanged();
  return changed;
}

std::size_t TreeItemStore::GetRowCount() const {
  if (!rowsValid_) BuildRows();
  return rows_.size();
}

HTREEITEM TreeItemStore::GetRowItem(std::size_t row) const {
  if (!rowsValid_) BuildRows();
  return row < rows_.size() ? HandleOf(rows_[row]) : nullptr;
}

long TreeItemStore::GetRow(HTREEITEM item) const {
  const std::int32_t slot = SlotOf(item);
  // Hidden items are answered before any rebuild, so asking about one does not cost a pass over
  // the rows.
  if (slot <= 0 || !SlotShown(slot)) return -1;
  if (!rowsValid_) BuildRows();
  const std::int32_t row = nodes_[slot].row;
  // The stored number is trusted only if that row really holds this slot, since a patch in Expand
  // can leave old numbers behind.
  if (row >= 0 && static_cast<std::size_t>(row) < rows_.size() && rows_[row] == slot) return row;
  // Rows before staleFrom_ carry their numbers, so the item lies beyond:
  // number on from there until it comes (items asked for from the top down
  // number each row once).
  for (std::size_t at = staleFrom_; at < rows_.size(); ++at) {
    const_cast<Node&>(nodes_[rows_[at]]).row = static_cast<std::int32_t>(at);
    // After a change at row 5, staleFrom_ is 6. Asking for the item at row 8 numbers rows 6, 7 and
    // 8 and leaves 9 here, so the next call starts there.
    staleFrom_ = at + 1;
    if (rows_[at] == slot) return static_cast<long>(at);
  }
  return -1;
}

int TreeItemStore::GetCachedWidth(HTREEITEM item) const {
  const std::int32_t slot = SlotOf(item);
  return slot > 0 ? nodes_[slot].width : -1;
}

void TreeItemStore::SetCachedWidth(HTREEITEM item, int width) const {
  // A cache beside the item's value: keeping it changes nothing callers see.
  const std::int32_t slot = SlotOf(item);
  if (slot > 0) const_cast<Node&>(nodes_[slot]).width = width;
}

void TreeItemStore::ForgetCachedWidths() {
  // Covers unused slots as well, which does no harm because InsertUtf8 sets the width to -1
  // anyway.
  for (std::size_t slot = 0; slot < nodes_.size(); ++slot) nodes_[slot].width = -1;
}
