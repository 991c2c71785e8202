/*
 * Empties, fills with placeholder rows and searches a tree control. The three ways of emptying all
 * end in ClearTree, which first calls the OnClearTree hook, so the loaded flag and last found item
 * never outlast the rows. Find walks from the first root, while FindNext walks the same order but
 * stays silent until it has passed m_hLastFound. Both record a hit before calling OnItemFound.
 */
#include "app/webtools/web_tree_view.h"

#include <wx/arrstr.h>

#include <utility>

#include "app/controls/message_boxes.h"
#include "app/utl/string_table.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebTreeView, CExTreeView);

namespace {

constexpr unsigned int kLoadingString = 633;

CQVWebTreeView::FindDialogRunner& Runner() {
  static CQVWebTreeView::FindDialogRunner runner;
  return runner;
}

}  // namespace

void CQVWebTreeView::SetFindDialogRunner(FindDialogRunner runner) {
  Runner() = std::move(runner);
}

bool CQVWebTreeView::RunFindDialog(wxWindow* owner, wxString& text, bool& matchCase) {
  // The first test matters because calling an empty std::function throws.
  return Runner() && Runner()(owner, text, matchCase);
}

CQVWebTreeView::CQVWebTreeView() = default;

CQVWebTreeView::~CQVWebTreeView() = default;

bool CQVWebTreeView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                            long style, const wxString& name) {
  if (!CExTreeView::Create(parent, id, pos, size, style, name)) return false;
  m_pTree = GetTreeCtrl();
  return m_pTree != nullptr;
}

void CQVWebTreeView::OnClearTree() {
  m_bLoaded = 0;
  m_hLastFound = nullptr;
  m_bSkipToLastFound = 0;
}

void CQVWebTreeView::OnItemFound(HTREEITEM) {}

void CQVWebTreeView::ClearTree() {
  // Comes before the null test, so the search state is reset even when there is no tree.
  OnClearTree();
  if (m_pTree == nullptr) return;
  m_pTree->Freeze();
  m_pTree->m_itemDataMap.clear();
  m_pTree->m_keyMap.clear();
  m_pTree->DeleteItem(TVI_ROOT);
  m_pTree->Thaw();
}

void CQVWebTreeView::InsertPlaceholder(const wxString& text) {
  m_pTree->SetImageList(nullptr);
  HTREEITEM item = m_pTree->InsertItem(text, TVI_ROOT, TVI_LAST);
  m_pTree->SetItemTextColor(item, kPlaceholderColor);
  m_pTree->SetItemNoSelection(item);
}

void CQVWebTreeView::ShowLoading() {
  if (m_pTree == nullptr) return;
  m_pTree->SetCursorId(IDC_WAIT);
  // ClearTree, not Clear, which would put the arrow cursor back over the wait cursor just set.
  ClearTree();
  InsertPlaceholder(utl::LoadString(kLoadingString) + "...");
}

void CQVWebTreeView::Clear() {
  ClearTree();
  if (m_pTree != nullptr) m_pTree->SetCursorId(IDC_ARROW);
}

void CQVWebTreeView::ResetForText() {
  Clear();
}

void CQVWebTreeView::ShowText(const wxString& text) {
  ResetForText();
  if (m_pTree == nullptr) return;
  // A row a line: a row shows one.
  for (const wxString& line : wxSplit(text, '\n', '\0')) InsertPlaceholder(line);
}

bool CQVWebTreeView::CanFind() const {
  // The count alone is not enough: a loading or message row also counts, but m_bLoaded is 0 then.
  return m_bLoaded != 0 && m_pTree != nullptr && m_pTree->GetCount() != 0;
}

bool CQVWebTreeView::CanFindNext() const {
  return CanFind() && m_hLastFound != nullptr;
}

bool CQVWebTreeView::Matches(HTREEITEM item) const {
  const wxString label = m_pTree->GetItemText(item);
  if (m_bMatchCase != 0) return label.Find(m_strFindText) != wxNOT_FOUND;
  return label.Lower().Find(m_strFindText.Lower()) != wxNOT_FOUND;
}

HTREEITEM CQVWebTreeView::SearchSubtree(HTREEITEM top) {
  // Pre-order over the subtree without recursion: pages nest deeply.
  HTREEITEM item = top;
  while (item != nullptr) {
    if (m_bSkipToLastFound != 0) {
      // The last found item only ends the skipping and is not tested itself, so its first child is
      // the next candidate.
      if (item == m_hLastFound) m_bSkipToLastFound = 0;
    } else if (Matches(item)) {
      return item;
    }
    HTREEITEM next = m_pTree->GetChildItem(item);
    if (next == nullptr) {
      // Up to the nearest ancestor (within the subtree) with a next sibling.
      for (HTREEITEM at = item; at != nullptr && at != top; at = m_pTree->GetParentItem(at)) {
        next = m_pTree->GetNextSiblingItem(at);
        if (next != nullptr) break;
      }
    }
    item = next;
  }
  return nullptr;
}

HTREEITEM CQVWebTreeView::SearchFromTop() {
  // An empty text would be found in every label.
  if (m_pTree == nullptr || m_strFindText.empty()) return nullptr;
  for (HTREEITEM root = m_pTree->GetRootItem(); root != nullptr; root = m_pTree->GetNextSiblingItem(root)) {
    if (HTREEITEM found = SearchSubtree(root)) return found;
  }
  return nullptr;
}

HTREEITEM CQVWebTreeView::SearchAfterLastFound() {
  if (m_pTree == nullptr || m_strFindText.empty() || m_hLastFound == nullptr) return nullptr;
  // Only ClearTree resets the handle, so it may name an item that was removed singly.
  if (!m_pTree->IsItemInTree(m_hLastFound)) return nullptr;
  // Climbs to the root above the last found item; earlier roots hold nothing that comes after it.
  HTREEITEM root = m_hLastFound;
  while (HTREEITEM parent = m_pTree->GetParentItem(root)) root = parent;
  // Every item up to the last found one is passed over, that one included
  // (whether or not it still matches).
  m_bSkipToLastFound = 1;
  HTREEITEM found = nullptr;
  for (; root != nullptr && found == nullptr; root = m_pTree->GetNextSiblingItem(root))
    found = SearchSubtree(root);
  // Left set, the flag would make the next SearchFromTop pass over items without testing them.
  m_bSkipToLastFound = 0;
  return found;
}

void CQVWebTreeView::ShowFound(HTREEITEM item) {
  m_pTree->SelectDropTarget(item);
  m_pTree->EnsureVisible(item);
}

ContextMenuPlace CQVWebTreeView::PlaceMenu(const wxContextMenuEvent& event, wxRect& row) {
  row = wxRect();
  // The default position marks a menu opened from the keyboard. The row is scrolled into view
  // before it is measured, and a failure at any step empties the rectangle again.
  if (event.GetPosition() == wxDefaultPosition && m_pTree != nullptr) {
    HTREEITEM selected = m_pTree->GetDropHilightItem();
    if (selected != nullptr && m_pTree->EnsureVisible(selected) && m_pTree->GetItemRect(selected, &row, true))
      row.SetPosition(m_pTree->ClientToScreen(row.GetPosition()));
    else
      row = wxRect();
  }
  const wxWindow* area = m_pTree != nullptr ? static_cast<wxWindow*>(m_pTree) : this;
  return PlaceContextMenu(event.GetPosition(), row,
                          wxRect(area->ClientToScreen(wxPoint()), area->GetClientSize()));
}

void CQVWebTreeView::GiveFocusToTree() {
  if (m_pTree != nullptr) m_pTree->SetFocus();
}

void CQVWebTreeView::Find() {
  if (m_pTree == nullptr || !Runner()) return;
  // The dialog edits copies, so Cancel leaves the stored text and case setting alone.
  wxString text = m_strFindText;
  bool matchCase = m_bMatchCase != 0;
  if (!Runner()(this, text, matchCase) || text.empty()) return;
  // Stored before the search, so a text that is not found is still offered next time; m_hLastFound
  // then keeps its old value.
  m_strFindText = text;
  m_bMatchCase = matchCase ? 1 : 0;
  if (HTREEITEM found = SearchFromTop()) {
    ShowFound(found);
    m_hLastFound = found;
    OnItemFound(found);
    return;
  }
  ShowNotFoundMessage(m_strFindText);
  GiveFocusToTree();
}

void CQVWebTreeView::FindNext() {
  if (m_pTree == nullptr) return;
  HTREEITEM found = SearchAfterLastFound();
  // Null also when there is no last found item, so the question is asked then too.
  if (found == nullptr) {
    const int answer = AskContinueFromBeginning(m_strFindText);
    GiveFocusToTree();
    if (answer != IDYES) return;
    // Starting over may land on the same item again if it is the only match.
    found = SearchFromTop();
    if (found == nullptr) {
      ShowNotFoundMessage(m_strFindText);
      GiveFocusToTree();
      return;
    }
  }
  ShowFound(found);
  m_hLastFound = found;
  OnItemFound(found);
}
