/*
 * Keeps a tree of CSS rules and declarations in step with the css model behind it while the user
 * edits, switches, adds and removes them. Each rule built here takes three root rows (rule,
 * closing brace, separator) with its declarations and an add row beneath it, and the index
 * arithmetic rests on that. ApplySelector and ApplyProperty write the model, then the row, then
 * tell the workspace. An edit runs from BeginEdit through timer previews to CommitSession or
 * CancelEdit; m_edit holds its session and m_bCommitting shuts out nested commits. Record decides
 * whether a user's change may stand.
 */
#include "app/webtools/css_tree_view.h"

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <stdexcept>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/menu_resources.h"
#include "app/controls/message_boxes.h"
#include "app/controls/resource_images.h"
#include "app/utl/module_text.h"
#include "app/utl/string_table.h"
#include "app/workspaces/workspace_css.h"
#include "halcyne/css/css_at_rule.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_property_values.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVCssTreeView, CQVWebTreeView);

namespace {

constexpr unsigned int kDependsOnLayoutString = 658;

tools::module_wstring ToModule(const wxString& text) {
  return utl::ToUtf16As<tools::module_wstring>(text);
}

// Trim edits its string in place; taking the text by value keeps the caller's copy as it was.
wxString Trimmed(wxString text) {
  return text.Trim(true).Trim(false);
}

// A position query that finds nothing.
struct NoSuchItem : std::exception {
  const char* what() const noexcept override { return ""; }
};

// A rule's own state follows its declarations: off exactly when it has
// some and all of them are off (the sheet's text keeps no other state: a
// rule reads back off when all its declarations are written off). A rule
// without declarations keeps its state.
void DeriveRuleEntityState(css::CssEntity* rule) {
  const css::detail::CssEntityContainer* list = rule != nullptr ? rule->as_container() : nullptr;
  if (list == nullptr) return;
  bool any = false, anyOn = false;
  for (const css::CssEntityPtr& child : list->children()) {
    // Only declarations count: a rule that holds nothing but other children leaves any false and
    // keeps its state. With one declaration on and one off anyOn is true and the rule is on; with
    // both off it goes off.
    if (child->as_property() == nullptr) continue;
    any = true;
    anyOn = anyOn || child->is_enabled();
  }
  if (any && rule->is_enabled() != anyOn) rule->set_enabled(anyOn);
}

}  // namespace

const char* const CQVCssTreeView::kNotRecordedNotice =
    "This change could not be recorded for Undo, so it was not made.";
const char* const CQVCssTreeView::kUndoFailedNotice =
    "The change could not be undone. The undo history has been emptied.";
const char* const CQVCssTreeView::kRedoFailedNotice =
    "The change could not be redone. The undo history has been emptied.";

CQVCssTreeView::CQVCssTreeView() : m_previewTimer(this, kPreviewTimerId) {}

CQVCssTreeView::~CQVCssTreeView() {
  // The undo manager belongs to this view, which deletes it here. The methods that use
  // m_pUndoManager take null to mean that no history is kept.
  m_previewTimer.Stop();
  delete m_pUndoManager;
  m_pUndoManager = nullptr;
}

long CQVCssTreeView::PreCreateWindow(long style) {
  // TVS_EDITLABELS is the tree style that permits editing labels in place, which BeginEdit relies
  // on for its field.
  return CQVWebTreeView::PreCreateWindow(style) | TVS_EDITLABELS;
}

bool CQVCssTreeView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                            long style, const wxString& name) {
  // The base creates the tree, so it has to succeed before m_pTree is given its images below.
  if (!CQVWebTreeView::Create(parent, id, pos, size, style, name)) return false;
  m_imageList.Create(16, 16, true, 1);
  wxBitmap strip = LoadResourceBitmap(kIconsBitmap);
  if (strip.IsOk()) {
    // Cuts the strip into whole 16-pixel icons, left to right, so an image index is the icon's
    // place in the strip. A strip 50 pixels wide gives icons at 0, 16 and 32; the last 2 pixels
    // are left out. If the strip does not load, the list stays empty and creation goes on.
    for (int x = 0; x + 16 <= strip.GetWidth(); x += 16) {
      wxBitmap icon = strip.GetSubBitmap(wxRect(x, 0, 16, 16));
      // Magenta is the mask colour: its pixels become transparent.
      m_imageList.Add(icon, wxColour(255, 0, 255));
    }
  }
  m_pTree->SetImageList(&m_imageList);
  Bind(wxEVT_TIMER, &CQVCssTreeView::OnTimerEvent, this, kPreviewTimerId);
  Bind(wxEVT_CONTEXT_MENU, &CQVCssTreeView::OnContextMenu, this);
  for (unsigned int command :
       {ID_ADD_RULE_BEFORE, ID_ADD_RULE_AFTER, ID_ADD_RULE_TO_END, ID_ADD_PROPERTY_BEFORE,
        ID_ADD_PROPERTY_AFTER, ID_ADD_PROPERTY_TO_END, ID_REMOVE_RULE, ID_REMOVE_PROPERTY,
        static_cast<unsigned int>(ID_EDIT_FIND), ID_FIND_NEXT}) {
    Bind(wxEVT_MENU, &CQVCssTreeView::OnCommand, this, static_cast<int>(command));
  }
  Bind(wxEVT_UPDATE_UI, &CQVCssTreeView::OnUpdateFind, this, ID_EDIT_FIND);
  return true;
}

// No menu at this level. On null OnContextMenu skips the event, so that it can travel on to other
// handlers; a view with a menu returns one here and gives up its ownership through the unique_ptr.
std::unique_ptr<wxMenu> CQVCssTreeView::MakeContextMenu(const wxPoint&) {
  return nullptr;
}

void CQVCssTreeView::OnContextMenu(wxContextMenuEvent& event) {
  wxRect row;
  const ContextMenuPlace place = PlaceMenu(event, row);
  // The menu's commands act on the row it is for, found as a right-click
  // on it finds it; without a row, at a point just outside the tree.
  wxPoint hit = place.at;
  if (!place.rowAtPoint && m_pTree != nullptr)
    hit =
        row.IsEmpty() ? m_pTree->ClientToScreen(wxPoint(-1, -1)) : wxPoint(row.x + 1, row.y + row.height / 2);
  std::unique_ptr<wxMenu> menu = MakeContextMenu(hit);
  if (menu == nullptr) {
    event.Skip();
    return;
  }
  // The keyboard goes to the tree itself (SetFocus would pick its open
  // edit's field) before the menu takes it, so that it comes back there
  // when the menu closes. Left in the field it would go nowhere: the field
  // loses it to the menu, the edit ends and hides the field, and the
  // toolkit then keeps the keyboard in no widget.
  if (m_pTree != nullptr && wxWindow::FindFocus() != m_pTree) m_pTree->SetFocusIgnoringChildren();
  // The menu opens at place.at even when it was built for another point: hit only tells
  // MakeContextMenu which row is meant, while place.at is where the user expects the menu.
  PopupCommandMenu(this, *menu, ScreenToClient(place.at));
}

void CQVCssTreeView::OnClearTree() {
  CQVWebTreeView::OnClearTree();
  // The items are about to go: no edit of them may commit.
  m_previewTimer.Stop();
  m_edit = EditSession();
  m_hNewItem = nullptr;
  // The serials are keyed by handles of the items being cleared, so they go with them; the undo
  // history is emptied too, as its steps were recorded against this content.
  m_itemSerials.clear();
  if (m_pUndoManager != nullptr) m_pUndoManager->Clear();
}

// Hook for "the CSS has changed". It can come twice for one action: a commit that removes an item
// calls it from RemoveRule or RemoveProperty and again at the end of CommitSession, so an override
// has to stand being repeated.
void CQVCssTreeView::OnCssChanged() {}

// Hook for the end of an edit, committed or cancelled. By then m_edit is empty and m_bCommitting
// is false, so an override can start another edit.
void CQVCssTreeView::OnEditEnded() {}

// ---------------------------------------------------------------------------
// Propagation and recording

void CQVCssTreeView::PropagateCssEntity(css::CssEntity* entity) {
  // The Propagate methods hand changes on to the workspace. This one is called when the model
  // already holds the new state, since only the entity is passed and no old or new value.
  UpdateWorkspaceCssEntity(entity);
}

void CQVCssTreeView::PropagateStyleSheet(css::CssEntity* sheet) {
  UpdateWorkspaceCss(sheet);
}

void CQVCssTreeView::PropagateInlineStyleRemoval(css::CssRule* rule) {
  // RemoveRule calls this while the rule is still attached to its element, before the style is
  // taken out of the HTML.
  RemoveWorkspaceInlineStyle(rule);
}

// True means the caller's change may stand, which includes a view without a history, where capture
// is not even called. On false the notice is already on its way, and the caller has to leave the
// change undone or take it back. Removals and icon clicks record before they change anything;
// committed edits record afterwards, because their step needs the new state.
bool CQVCssTreeView::Record(const std::function<CQVCssUndoRedoManager::CCommand*()>& capture) {
  if (m_pUndoManager == nullptr) return true;
  if (m_pUndoManager->Record(capture)) return true;
  ShowHistoryNotice(kNotRecordedNotice);
  return false;
}

void CQVCssTreeView::ShowHistoryNotice(const wxString& text) {
  // The box is modal and would run its own event loop in the middle of a commit or a label edit.
  // CallAfter holds it back until the present event is done; the text is captured by value because
  // the caller's string may be gone by then.
  CallAfter([this, text] { QVMessageBox(wxGetTopLevelParent(this), text, wxOK | wxICON_WARNING); });
}

// ---------------------------------------------------------------------------
// Queries

css::CssEntity* CQVCssTreeView::EntityOf(HTREEITEM item) const {
  // The membership test comes first because callers may hold a handle whose item has been deleted.
  // The item data is a plain pointer to an entity that the model owns, so it is valid only as long
  // as the model keeps that entity.
  if (m_pTree == nullptr || !m_pTree->IsItemInTree(item)) return nullptr;
  return reinterpret_cast<css::CssEntity*>(m_pTree->GetItemData(item));
}

int CQVCssTreeView::KindOf(HTREEITEM item) const {
  if (m_pTree == nullptr) return kKindNone;
  // Uses find rather than the index operator, so that asking about an item makes no record for it.
  // An item without a record has kind kKindNone.
  const auto found = m_pTree->m_itemDataMap.find(item);
  return found == m_pTree->m_itemDataMap.end() ? kKindNone : found->second.kind;
}

bool CQVCssTreeView::IsRuleItem(HTREEITEM item) const {
  return item != nullptr && KindOf(item) == kKindRule;
}

bool CQVCssTreeView::IsPropertyItem(HTREEITEM item) const {
  const int kind = item != nullptr ? KindOf(item) : kKindNone;
  // Declarations carry one of two kinds, depending on m_bStyleMode when they were bound; code that
  // handles declarations asks here rather than comparing with one kind.
  return kind == kKindProperty || kind == kKindStyleProperty;
}

bool CQVCssTreeView::RuleHasNoProperties(HTREEITEM ruleItem) const {
  // The add row is no declaration, so a rule whose only child is that row counts as having none.
  for (HTREEITEM child = m_pTree->GetChildItem(ruleItem); child != nullptr;
       child = m_pTree->GetNextSiblingItem(child)) {
    if (IsPropertyItem(child)) return false;
  }
  return true;
}

HTREEITEM CQVCssTreeView::NextRuleItem(HTREEITEM ruleItem) const {
  HTREEITEM at = ruleItem;
  // Three steps lead from a rule over its closing brace and its separator to the next rule. After
  // the last rule the walk runs out and the answer is null.
  for (int i = 0; i < 3 && at != nullptr; ++i) at = m_pTree->GetNextSiblingItem(at);
  return at;
}

HTREEITEM CQVCssTreeView::NextPropertyItem(HTREEITEM propertyItem) const {
  HTREEITEM next = m_pTree->GetNextSiblingItem(propertyItem);
  // The row after the last declaration is normally the add row, which gives null here, as does the
  // lack of any further row.
  return IsPropertyItem(next) ? next : nullptr;
}

HTREEITEM CQVCssTreeView::FindRuleItem(css::CssEntity* entity) const {
  for (HTREEITEM at = m_pTree->GetChildItem(TVI_ROOT); at != nullptr; at = m_pTree->GetNextSiblingItem(at)) {
    if (IsRuleItem(at) && EntityOf(at) == entity) return at;
  }
  return nullptr;
}

bool CQVCssTreeView::RootItemsCurrent() const {
  // The cached root rows hold good only while the tree reports the same rows version as when they
  // were collected.
  return m_bRootItemsKnown && m_pTree != nullptr &&
         m_nRootItemsVersion == m_pTree->GetItems().GetRowsVersion();
}

const std::vector<HTREEITEM>& CQVCssTreeView::RootItems() const {
  // Collects the root rows once and reuses them until the rows version moves, so that repeated
  // index lookups need not walk the siblings each time. m_pTree must exist. The reference is to
  // the cache itself, so its contents change at the next rebuild.
  if (!RootItemsCurrent()) {
    m_rootItems.clear();
    for (HTREEITEM at = m_pTree->GetChildItem(TVI_ROOT); at != nullptr; at = m_pTree->GetNextSiblingItem(at))
      m_rootItems.push_back(at);
    m_nRootItemsVersion = m_pTree->GetItems().GetRowsVersion();
    m_bRootItemsKnown = true;
  }
  return m_rootItems;
}

HTREEITEM CQVCssTreeView::RuleItemAt(int index) const {
  if (index < 0 || m_pTree == nullptr) throw NoSuchItem();
  const std::vector<HTREEITEM>& roots = RootItems();
  // Three root rows per rule: index 2 looks at position 6. With two rules there are six rows, 0 to
  // 5, so that index throws.
  const std::size_t position = static_cast<std::size_t>(index) * 3;
  if (position >= roots.size()) throw NoSuchItem();
  return roots[position];
}

HTREEITEM CQVCssTreeView::PropertyItemAt(int ruleIndex, int propertyIndex) const {
  HTREEITEM rule = RuleItemAt(ruleIndex);
  if (propertyIndex < 0) throw NoSuchItem();
  // Steps over child rows without looking at their kind. This matches PropertyIndexOf because the
  // declarations stand before the add row; a new kind of row placed among them would shift the two
  // apart.
  HTREEITEM at = m_pTree->GetChildItem(rule);
  for (int i = 0; i < propertyIndex && at != nullptr; ++i) at = m_pTree->GetNextSiblingItem(at);
  if (at == nullptr) throw NoSuchItem();
  return at;
}

// Accepts a rule's row or one of its declarations and gives the rule's place among the rules;
// throws NoSuchItem for other rows, such as a brace, a separator or the add row.
int CQVCssTreeView::RuleIndexOf(HTREEITEM item) const {
  HTREEITEM rule = nullptr;
  if (IsRuleItem(item)) {
    rule = item;
  } else if (IsPropertyItem(item)) {
    rule = m_pTree->GetParentItem(item);
  }
  if (rule == nullptr) throw NoSuchItem();
  const std::vector<HTREEITEM>& roots = RootItems();
  const auto found = std::find(roots.begin(), roots.end(), rule);
  if (found == roots.end()) throw NoSuchItem();
  const std::ptrdiff_t position = found - roots.begin();
  // The inverse of RuleItemAt: position 6 gives index 2. A position that is no multiple of three
  // means the rows are not in their groups of three, and no index would be right.
  if (position % 3 != 0) throw NoSuchItem();
  return static_cast<int>(position / 3);
}

int CQVCssTreeView::PropertyIndexOf(HTREEITEM propertyItem) const {
  if (!IsPropertyItem(propertyItem)) throw NoSuchItem();
  int index = 0;
  // Counts the declarations that stand before the item; rows of other kinds do not raise the
  // index.
  for (HTREEITEM at = m_pTree->GetChildItem(m_pTree->GetParentItem(propertyItem)); at != nullptr;
       at = m_pTree->GetNextSiblingItem(at)) {
    if (at == propertyItem) return index;
    if (IsPropertyItem(at)) ++index;
  }
  throw NoSuchItem();
}

void CQVCssTreeView::RenameItem(HTREEITEM item, const wxString& text) {
  // A new label leaves the list of root rows as it was. If the cache was current before the text
  // was set, the version is carried over, so that renames during typing do not force a rebuild. A
  // cache that was already stale must stay stale, hence the test before SetItemText.
  const bool current = RootItemsCurrent();
  m_pTree->SetItemText(item, text);
  if (current) m_nRootItemsVersion = m_pTree->GetItems().GetRowsVersion();
}

wxString CQVCssTreeView::GetPropertyName(css::CssEntity* property) const {
  css::CssProperty* p = property != nullptr ? property->as_property() : nullptr;
  return p != nullptr ? utl::ToWxString(p->name()) : wxString();
}

HTREEITEM CQVCssTreeView::RuleOf(HTREEITEM item) const {
  if (item == nullptr || m_pTree == nullptr || !m_pTree->IsItemInTree(item)) return nullptr;
  // The tree has two levels, so an item's rule is its parent or, at the root, the item itself.
  // That holds for brace and separator rows too: they come back as they are, and callers that need
  // a rule must still ask IsRuleItem.
  HTREEITEM parent = m_pTree->GetParentItem(item);
  return parent != nullptr ? parent : item;
}

HTREEITEM CQVCssTreeView::ContextRule() const {
  return m_pTree != nullptr ? RuleOf(m_pTree->GetContextItem()) : nullptr;
}

HTREEITEM CQVCssTreeView::GetEditItem() const {
  return m_pTree != nullptr ? m_pTree->GetEditingItem() : nullptr;
}

wxString CQVCssTreeView::RuleLabel(const wxString& selector) {
  return Trimmed(selector);
}

// ---------------------------------------------------------------------------
// Items

CExTreeCtrl::TREEITEMDATA& CQVCssTreeView::ItemRecord(HTREEITEM item) {
  // Callers fetch the record in order to change how the row looks, so the repaint is asked for
  // here. The index operator makes a record when there is none; plain questions go through KindOf
  // instead.
  m_pTree->Refresh(false);
  return m_pTree->m_itemDataMap[item];
}

void CQVCssTreeView::SetSuffix(HTREEITEM item, const wxString& suffix, int x) {
  CExTreeCtrl::TREEITEMDATA& record = ItemRecord(item);
  record.SetSuffix(suffix, CExTreeCtrl::kSuffixColor, x);
}

wxString CQVCssTreeView::RuleSuffix(const css::CssEntity* rule, bool dependsOnLayout) {
  wxString suffix(" {");
  // Without a rule the suffix is just the opening brace, and dependsOnLayout is not looked at.
  // Otherwise the preludes of the enclosing blocks follow the brace, then the layout note in
  // brackets.
  if (rule == nullptr) return suffix;
  const std::u16string blocks = css::enclosing_block_preludes(*rule);
  if (!blocks.empty()) suffix += "   " + utl::ToWxString(blocks);
  if (dependsOnLayout) suffix += "   (" + utl::LoadString(kDependsOnLayoutString) + ")";
  return suffix;
}

void CQVCssTreeView::SetRuleSuffix(HTREEITEM ruleItem, const css::CssEntity* rule, bool dependsOnLayout) {
  SetSuffix(ruleItem, RuleSuffix(rule, dependsOnLayout), -1);
}

// Ties a row to its entity in both directions: the item data leads from row to entity, the key
// from entity to row, which is how RemoveRule finds the rows of nested rules. With a null entity
// the row gets its kind and null data, loses any serial, and no key is set.
void CQVCssTreeView::BindItem(HTREEITEM item, int kind, css::CssEntity* entity) {
  ItemRecord(item).kind = kind;
  m_pTree->SetItemData(item, reinterpret_cast<std::intptr_t>(entity));
  if (entity != nullptr) {
    m_pTree->SetItemKey(reinterpret_cast<std::intptr_t>(entity), item);
    m_itemSerials[item] = entity->serial();
  } else {
    m_itemSerials.erase(item);
  }
}

std::uint64_t CQVCssTreeView::SerialOf(HTREEITEM item) const {
  // Answers from the view's own map without touching the entity; 0 stands for a row that has no
  // serial.
  const auto found = m_itemSerials.find(item);
  return found != m_itemSerials.end() ? found->second : 0;
}

std::vector<css::CssEntity*> CQVCssTreeView::GetAddedProperties() const {
  std::vector<css::CssEntity*> alive;
  alive.reserve(m_addedProperties.size());
  // Only weak references are kept, so a declaration removed since it was added drops out here by
  // itself. The pointers returned own nothing: they are good only while the model holds the
  // declarations.
  for (const std::weak_ptr<css::CssEntity>& property : m_addedProperties)
    if (std::shared_ptr<css::CssEntity> held = property.lock()) alive.push_back(held.get());
  return alive;
}

bool CQVCssTreeView::HasLook(HTREEITEM item, int image, std::uint32_t color) const {
  int shown = -1, selected = -1;
  // Both images, plain and selected, and the text colour must match; a row without a record counts
  // as different. The Show...Look methods use this to leave a row alone when nothing would change,
  // which saves the repaint ItemRecord asks for.
  if (!m_pTree->GetItemImage(item, shown, selected) || shown != image || selected != image) return false;
  const auto found = m_pTree->m_itemDataMap.find(item);
  return found != m_pTree->m_itemDataMap.end() && found->second.textColor == color;
}

void CQVCssTreeView::ShowRuleLook(HTREEITEM ruleItem, bool on) {
  const int image = on ? kImageOn : kImageOff;
  const std::uint32_t color = on ? kRuleColor : kGreyColor;
  if (HasLook(ruleItem, image, color)) return;
  m_pTree->SetItemImage(ruleItem, image, image);
  ItemRecord(ruleItem).textColor = color;
}

void CQVCssTreeView::ShowPropertyLook(HTREEITEM propertyItem, bool on) {
  const int image = on ? kImageOn : kImageOff;
  const std::uint32_t color = on ? kPropertyColor : kGreyColor;
  if (HasLook(propertyItem, image, color)) return;
  m_pTree->SetItemImage(propertyItem, image, image);
  ItemRecord(propertyItem).textColor = color;
}

HTREEITEM CQVCssTreeView::InsertAddItem(HTREEITEM ruleItem) {
  HTREEITEM item = m_pTree->InsertItem(wxString(), kImageAdd, kImageAdd, ruleItem, TVI_LAST);
  CExTreeCtrl::TREEITEMDATA& record = ItemRecord(item);
  record.selectable = false;
  // The kind is what tells this row apart later: OnItemIconClick adds a declaration when it is
  // clicked, and AddPropertyToEnd looks for it to keep it last.
  record.kind = kKindAdd;
  return item;
}

HTREEITEM CQVCssTreeView::InsertClosingItem(HTREEITEM after) {
  HTREEITEM item = m_pTree->InsertItem(wxString(), kImageNone, kImageNone, TVI_ROOT, after);
  // The brace is drawn as a suffix of an empty label. The row is given no kind, and
  // RemoveRuleItems counts on that when it clears a rule's closing rows.
  SetSuffix(item, wxString("}"), kClosingSuffixX);
  ItemRecord(item).selectable = false;
  return item;
}

HTREEITEM CQVCssTreeView::InsertSeparatorItem(HTREEITEM after) {
  HTREEITEM item = m_pTree->InsertItem(wxString(), kImageNone, kImageNone, TVI_ROOT, after);
  ItemRecord(item).selectable = false;
  return item;
}

// Builds all the rows of an existing rule and returns its separator, the row after which the next
// rule belongs; a caller can pass the result on as the next call's after. Children that are not
// declarations get no row here.
HTREEITEM CQVCssTreeView::InsertRuleItems(HTREEITEM after, css::CssRule* rule) {
  HTREEITEM item = m_pTree->InsertItem(Trimmed(utl::ToWxString(rule->selector_text())), kImageNone,
                                       kImageNone, TVI_ROOT, after);
  bool hasProperties = false;
  for (const css::CssEntityPtr& child : rule->children()) {
    css::CssProperty* property = child->as_property();
    if (property == nullptr) continue;
    hasProperties = true;
    HTREEITEM propertyItem = m_pTree->InsertItem(
        FormatPropertyLabel(utl::ToWxString(property->name()), utl::ToWxString(property->value()), false),
        item, TVI_LAST);
    ShowPropertyLook(propertyItem, property->is_enabled());
    BindItem(propertyItem, kKindProperty, property);
  }
  // The on or off icon is for rules that have declarations to switch. A rule without any keeps the
  // empty image and gets only its text colour.
  if (hasProperties)
    ShowRuleLook(item, rule->is_enabled());
  else
    ItemRecord(item).textColor = kRuleColor;
  SetRuleSuffix(item, rule);
  BindItem(item, kKindRule, rule);
  InsertAddItem(item);
  m_pTree->Expand(item, TVE_EXPAND);
  return InsertSeparatorItem(InsertClosingItem(item));
}

// Completes the row of a rule just made in the model and opens its selector for editing. The item
// has to be in the tree already, at its final place, since the brace and the separator are
// inserted after it.
void CQVCssTreeView::InitRuleItem(HTREEITEM item, css::CssRule* rule) {
  ShowRuleLook(item, true);
  SetRuleSuffix(item, rule);
  InsertAddItem(item);
  HTREEITEM closing = InsertClosingItem(item);
  HTREEITEM separator = InsertSeparatorItem(closing);
  // Scrolling to the separator rather than to the rule brings the end of the new block into view.
  m_pTree->EnsureVisible(separator);
  BindItem(item, kKindRule, rule);
  m_pTree->Expand(item, TVE_EXPAND);
  // Must be set before BeginEdit, which compares the item with m_hNewItem to learn that this is a
  // new one; otherwise leaving the selector empty would be treated as removing an existing rule.
  m_hNewItem = item;
  BeginEdit(item);
}

void CQVCssTreeView::InitPropertyItem(HTREEITEM item, css::CssProperty* property) {
  ShowPropertyLook(item, true);
  if (m_bStyleMode) {
    BindItem(item, kKindStyleProperty, property);
    // Remembers what was added in style mode for GetAddedProperties, through a weak reference so
    // that the list keeps no removed declaration alive.
    if (property != nullptr) m_addedProperties.push_back(property->weak_from_this());
  } else {
    BindItem(item, kKindProperty, property);
  }
  // As for a new rule, this has to precede BeginEdit, so that the session is marked new.
  m_hNewItem = item;
  BeginEdit(item);
}

// ---------------------------------------------------------------------------
// Model

css::CssRule* CQVCssTreeView::CreateRuleAtEnd(css::CssEntity* container) {
  css::detail::CssEntityContainer* list = container != nullptr ? container->as_container() : nullptr;
  if (list == nullptr) return nullptr;
  // The rule starts with an empty selector, to be filled in by the edit that follows. The list
  // takes a share in it, so the plain pointer returned stays valid after the local one goes, for
  // as long as the rule is in the list.
  std::shared_ptr<css::CssRule> rule = css::CssRule::create(tools::module_wstring());
  list->push_back(rule, true);
  return rule.get();
}

css::CssRule* CQVCssTreeView::CreateRuleBefore(css::CssEntity* container, css::CssEntity* entity) {
  css::detail::CssEntityContainer* list = container != nullptr ? container->as_container() : nullptr;
  if (list == nullptr || entity == nullptr) return nullptr;
  std::shared_ptr<css::CssRule> rule = css::CssRule::create(tools::module_wstring());
  // The entity's own block takes the new rule (a rule of an @media gets
  // its neighbour inside the @media).
  list->insert(css::iterator_of(entity, css::CssEntityType::all), rule, true);
  return rule.get();
}

css::CssRule* CQVCssTreeView::CreateRuleAfter(css::CssEntity* container, css::CssEntity* entity) {
  css::detail::CssEntityContainer* list = container != nullptr ? container->as_container() : nullptr;
  if (list == nullptr || entity == nullptr) return nullptr;
  std::shared_ptr<css::CssRule> rule = css::CssRule::create(tools::module_wstring());
  // Inserting works before a position, so "after" means before the entity's successor. When there
  // is no successor the rule is appended, to the entity's own block and not to container: after
  // the last rule of an @media the new one still lands inside that @media.
  css::CssEntityIterator at = css::iterator_of(entity, css::CssEntityType::all);
  if (at.at_end()) {
    list->push_back(rule, true);
  } else {
    ++at;
    if (at.at_end()) {
      // After the last child of the entity's own block.
      css::detail::CssEntityContainer* own = entity->parent()->as_container();
      own->push_back(rule, true);
    } else {
      list->insert(at, rule, true);
    }
  }
  return rule.get();
}

css::CssProperty* CQVCssTreeView::CreatePropertyAtEnd(css::CssRule* rule, const wxString& name,
                                                      const wxString& value) {
  if (rule == nullptr) return nullptr;
  auto property = css::CssProperty::create(ToModule(name), ToModule(value), rule->is_inline_style());
  rule->push_back(property, true);
  return property.get();
}

css::CssProperty* CQVCssTreeView::CreatePropertyBefore(css::CssRule* rule, css::CssEntity* property,
                                                       const wxString& name, const wxString& value) {
  if (rule == nullptr || property == nullptr) return nullptr;
  auto made = css::CssProperty::create(ToModule(name), ToModule(value), rule->is_inline_style());
  rule->insert(css::iterator_of(property, css::CssEntityType::all), made, true);
  return made.get();
}

css::CssProperty* CQVCssTreeView::CreatePropertyAfter(css::CssRule* rule, css::CssEntity* property,
                                                      const wxString& name, const wxString& value) {
  if (rule == nullptr || property == nullptr) return nullptr;
  auto made = css::CssProperty::create(ToModule(name), ToModule(value), rule->is_inline_style());
  // Takes the same way as CreateRuleAfter. With declarations a and b, after a means before b, and
  // after b means appending to the rule.
  css::CssEntityIterator at = css::iterator_of(property, css::CssEntityType::all);
  if (!at.at_end()) ++at;
  if (at.at_end()) {
    rule->push_back(made, true);
  } else {
    rule->insert(at, made, true);
  }
  return made.get();
}

// ---------------------------------------------------------------------------
// Adding

void CQVCssTreeView::AddRuleBefore(HTREEITEM ruleItem) {
  css::CssEntity* target = EntityOf(ruleItem);
  if (!IsRuleItem(ruleItem) || target == nullptr) return;
  css::CssRule* rule = CreateRuleBefore(m_pStyleSheet, target);
  if (rule == nullptr) return;
  // The tree inserts after a given row. The row before a rule is the previous rule's separator, so
  // the new rule lands between the two groups; the first rule has no row before it and uses
  // TVI_FIRST.
  HTREEITEM previous = m_pTree->GetPrevSiblingItem(ruleItem);
  HTREEITEM item = m_pTree->InsertItem(wxString(), TVI_ROOT, previous != nullptr ? previous : TVI_FIRST);
  InitRuleItem(item, rule);
}

void CQVCssTreeView::AddRuleAfter(HTREEITEM ruleItem) {
  css::CssEntity* target = EntityOf(ruleItem);
  if (!IsRuleItem(ruleItem) || target == nullptr) return;
  // The rows are looked up before the model is touched: without a separator to insert after, the
  // method leaves with the model unchanged.
  HTREEITEM closing = m_pTree->GetNextSiblingItem(ruleItem);
  HTREEITEM separator = closing != nullptr ? m_pTree->GetNextSiblingItem(closing) : nullptr;
  if (separator == nullptr) return;
  css::CssRule* rule = CreateRuleAfter(m_pStyleSheet, target);
  if (rule == nullptr) return;
  HTREEITEM item = m_pTree->InsertItem(wxString(), TVI_ROOT, separator);
  InitRuleItem(item, rule);
}

void CQVCssTreeView::AddRuleToEnd() {
  css::CssRule* rule = CreateRuleAtEnd(m_pStyleSheet);
  if (rule == nullptr) return;
  HTREEITEM item = m_pTree->InsertItem(wxString(), TVI_ROOT, TVI_LAST);
  InitRuleItem(item, rule);
}

void CQVCssTreeView::AddPropertyBefore(HTREEITEM ruleItem, HTREEITEM propertyItem) {
  // The declaration must be a child of this very rule. This also catches the null that
  // OnAddPropertyBefore passes when the context row is a rule.
  if (!IsRuleItem(ruleItem) || !IsPropertyItem(propertyItem) ||
      m_pTree->GetParentItem(propertyItem) != ruleItem)
    return;
  css::CssRule* rule = EntityOf(ruleItem) != nullptr ? EntityOf(ruleItem)->as_rule() : nullptr;
  if (rule == nullptr) return;
  css::CssProperty* property = CreatePropertyBefore(rule, EntityOf(propertyItem), wxString(), wxString());
  if (property == nullptr) return;
  HTREEITEM previous = m_pTree->GetPrevSiblingItem(propertyItem);
  HTREEITEM item = m_pTree->InsertItem(wxString(), ruleItem, previous != nullptr ? previous : TVI_FIRST);
  InitPropertyItem(item, property);
}

void CQVCssTreeView::AddPropertyAfter(HTREEITEM ruleItem, HTREEITEM propertyItem) {
  if (!IsRuleItem(ruleItem) || !IsPropertyItem(propertyItem) ||
      m_pTree->GetParentItem(propertyItem) != ruleItem)
    return;
  css::CssRule* rule = EntityOf(ruleItem) != nullptr ? EntityOf(ruleItem)->as_rule() : nullptr;
  if (rule == nullptr) return;
  css::CssProperty* property = CreatePropertyAfter(rule, EntityOf(propertyItem), wxString(), wxString());
  if (property == nullptr) return;
  HTREEITEM item = m_pTree->InsertItem(wxString(), ruleItem, propertyItem);
  InitPropertyItem(item, property);
}

void CQVCssTreeView::AddPropertyToEnd(HTREEITEM ruleItem) {
  if (!IsRuleItem(ruleItem)) return;
  css::CssRule* rule = EntityOf(ruleItem) != nullptr ? EntityOf(ruleItem)->as_rule() : nullptr;
  if (rule == nullptr) return;
  // Keeps the add row last. Children a, add become a, add, new; then the old add row, now just
  // before the new item, is deleted and another is appended, which leaves a, new, add. Only a row
  // of kind kKindAdd is deleted, so a rule without one loses nothing.
  HTREEITEM item = m_pTree->InsertItem(wxString(), ruleItem, TVI_LAST);
  HTREEITEM previous = m_pTree->GetPrevSiblingItem(item);
  if (previous != nullptr && KindOf(previous) == kKindAdd) {
    m_pTree->m_itemDataMap.erase(previous);
    m_pTree->DeleteItem(previous);
  }
  css::CssProperty* property = CreatePropertyAtEnd(rule, wxString(), wxString());
  InsertAddItem(ruleItem);
  InitPropertyItem(item, property);
}

// ---------------------------------------------------------------------------
// Changes

void CQVCssTreeView::ShowRuleState(HTREEITEM ruleItem, bool on) {
  // Sets the model and the row together, unlike ShowRuleLook, which changes only the row. Neither
  // tells the workspace; that is left to the caller.
  if (css::CssEntity* rule = EntityOf(ruleItem)) rule->set_enabled(on);
  ShowRuleLook(ruleItem, on);
}

void CQVCssTreeView::ShowPropertyState(HTREEITEM propertyItem, bool on) {
  if (css::CssEntity* property = EntityOf(propertyItem)) property->set_enabled(on);
  ShowPropertyLook(propertyItem, on);
}

// Brings a rule's state and icon in line with its declaration rows: on as soon as one of them is
// on, off when none is. A rule with no declarations loses its icon, and its model state is left
// alone.
void CQVCssTreeView::SyncRuleState(HTREEITEM ruleItem) {
  if (!IsRuleItem(ruleItem)) return;
  if (RuleHasNoProperties(ruleItem)) {
    m_pTree->SetItemImage(ruleItem, -1, -1);
    return;
  }
  bool anyOn = false;
  for (HTREEITEM child = m_pTree->GetChildItem(ruleItem); child != nullptr && !anyOn;
       child = m_pTree->GetNextSiblingItem(child)) {
    css::CssEntity* property = IsPropertyItem(child) ? EntityOf(child) : nullptr;
    anyOn = property != nullptr && property->is_enabled();
  }
  ShowRuleState(ruleItem, anyOn);
}

void CQVCssTreeView::SetRuleEnabled(HTREEITEM ruleItem, bool on) {
  // A rule without declarations has nothing to switch and shows no icon, so it is left as it is.
  if (!IsRuleItem(ruleItem) || RuleHasNoProperties(ruleItem)) return;
  if (m_bStyleMode) {
    // The model as the CSS tab switches it: the rule and every declaration
    // of it, also those this tree leaves out (an ancestor's declarations
    // that are not inherited). The look follows from the element's
    // summary (OnCssChanged).
    if (css::CssEntity* rule = EntityOf(ruleItem)) {
      rule->set_enabled(on);
      if (const css::detail::CssEntityContainer* list = rule->as_container()) {
        for (const css::CssEntityPtr& child : list->children())
          if (child->as_property() != nullptr) child->set_enabled(on);
      }
    }
  } else {
    ShowRuleState(ruleItem, on);
    for (HTREEITEM child = m_pTree->GetChildItem(ruleItem); child != nullptr;
         child = m_pTree->GetNextSiblingItem(child)) {
      if (IsPropertyItem(child)) ShowPropertyState(child, on);
    }
  }
  // One call for the rule covers all its declarations, which have been switched by now; they are
  // not passed on one by one.
  PropagateCssEntity(EntityOf(ruleItem));
  OnCssChanged();
}

void CQVCssTreeView::SetPropertyEnabled(HTREEITEM propertyItem, bool on) {
  css::CssEntity* property = IsPropertyItem(propertyItem) ? EntityOf(propertyItem) : nullptr;
  if (property == nullptr) return;
  if (m_bStyleMode) {
    property->set_enabled(on);
    // In style mode the row is not touched here; its look comes from OnCssChanged, and only the
    // rule's state in the model is derived anew. Otherwise the rows are updated directly and
    // SyncRuleState does the same from them.
    DeriveRuleEntityState(property->parent());
  } else {
    ShowPropertyState(propertyItem, on);
    SyncRuleState(m_pTree->GetParentItem(propertyItem));
  }
  PropagateCssEntity(property);
  OnCssChanged();
}

// Serves the preview, the commit and the way back to the starting selector alike. It therefore
// neither records a step nor calls OnCssChanged; callers do so where it is due. The model gets the
// text as typed, while the label is trimmed.
void CQVCssTreeView::ApplySelector(HTREEITEM ruleItem, const wxString& text) {
  css::CssEntity* entity = IsRuleItem(ruleItem) ? EntityOf(ruleItem) : nullptr;
  css::CssRule* rule = entity != nullptr ? entity->as_rule() : nullptr;
  if (rule == nullptr) return;
  rule->set_selector_text(ToModule(text));
  RenameItem(ruleItem, RuleLabel(text));
  PropagateCssEntity(rule);
}

// The counterpart of ApplySelector for a declaration, with the same split of duties. Name and
// value come from SplitPropertyText and go into the model untrimmed; FormatPropertyLabel trims
// them for the row.
void CQVCssTreeView::ApplyProperty(HTREEITEM propertyItem, const wxString& name, const wxString& value) {
  css::CssEntity* entity = IsPropertyItem(propertyItem) ? EntityOf(propertyItem) : nullptr;
  css::CssProperty* property = entity != nullptr ? entity->as_property() : nullptr;
  if (property == nullptr) return;
  property->set_name(ToModule(name));
  property->set_value(ToModule(value));
  RenameItem(propertyItem, FormatPropertyLabel(name, value, false));
  PropagateCssEntity(property);
}

// Takes a rule out of the tree and the model. The rows go first, while the rule and those nested
// in it still exist, because their pointers are needed to find rows and keys. isNew leaves out
// telling the workspace about the style sheet; it makes no difference for an inline style.
void CQVCssTreeView::RemoveRule(HTREEITEM ruleItem, bool isNew) {
  css::CssEntity* entity = IsRuleItem(ruleItem) ? EntityOf(ruleItem) : nullptr;
  css::CssRule* rule = entity != nullptr ? entity->as_rule() : nullptr;
  if (rule == nullptr) return;
  m_pTree->Freeze();
  // The rules nested in it go with it: their items first.
  for (css::CssRule* nested : css::listed_rules(*rule)) {
    const auto found = m_pTree->m_keyMap.find(reinterpret_cast<std::intptr_t>(nested));
    if (found != m_pTree->m_keyMap.end() && found->second != nullptr &&
        m_pTree->IsItemInTree(found->second) && IsRuleItem(found->second))
      RemoveRuleItems(found->second, nested);
  }
  RemoveRuleItems(ruleItem, rule);
  m_pTree->Thaw();
  if (rule->is_inline_style()) {
    PropagateInlineStyleRemoval(rule);
    css::remove_inline_style_from_html(rule);
  } else {
    // Has to be asked before the rule is erased, since afterwards there is no parent left to find
    // the sheet through.
    css::CssEntity* sheet = rule->parent(css::CssEntityType::style_sheet);
    // Keeps the rule alive until the propagation is done.
    css::CssEntityPtr kept = css::erase_from_parent(rule);
    if (!isNew && sheet != nullptr) PropagateStyleSheet(sheet);
  }
  OnCssChanged();
}

// Drops a rule's rows along with their records and keys. A key left behind would lead from the
// pointer of a deleted entity to a deleted row.
void CQVCssTreeView::RemoveRuleItems(HTREEITEM ruleItem, css::CssRule* rule) {
  HTREEITEM closing = m_pTree->GetNextSiblingItem(ruleItem);
  // Both rows are found before either is deleted, as the separator is reached through the brace.
  HTREEITEM separator = closing != nullptr ? m_pTree->GetNextSiblingItem(closing) : nullptr;
  for (HTREEITEM item : {separator, closing}) {
    // Only rows without a kind are deleted, so if the brace or separator is not there, a
    // neighbouring rule is not taken in its place.
    if (item == nullptr || KindOf(item) != kKindNone) continue;
    m_pTree->m_itemDataMap.erase(item);
    m_pTree->DeleteItem(item);
  }
  for (HTREEITEM child = m_pTree->GetChildItem(ruleItem); child != nullptr;
       child = m_pTree->GetNextSiblingItem(child)) {
    m_pTree->m_itemDataMap.erase(child);
    if (css::CssEntity* property = EntityOf(child))
      m_pTree->m_keyMap.erase(reinterpret_cast<std::intptr_t>(property));
  }
  m_pTree->m_itemDataMap.erase(ruleItem);
  m_pTree->m_keyMap.erase(reinterpret_cast<std::intptr_t>(rule));
  if (m_hNewItem == ruleItem) m_hNewItem = nullptr;
  // Deleting the rule's row takes its children along, which is why the loop above only clears
  // their records and keys.
  m_pTree->DeleteItem(ruleItem);
}

void CQVCssTreeView::RemoveProperty(HTREEITEM propertyItem) {
  css::CssEntity* property = IsPropertyItem(propertyItem) ? EntityOf(propertyItem) : nullptr;
  if (property == nullptr) return;
  HTREEITEM ruleItem = m_pTree->GetParentItem(propertyItem);
  m_pTree->m_itemDataMap.erase(propertyItem);
  if (m_hNewItem == propertyItem) m_hNewItem = nullptr;
  m_pTree->DeleteItem(propertyItem);
  // Comes after the row is deleted, so that it no longer counts: if the only declaration that was
  // on is removed, the rule goes off; if the last one is removed, the rule loses its icon.
  if (!m_bStyleMode) SyncRuleState(ruleItem);
  m_pTree->m_keyMap.erase(reinterpret_cast<std::intptr_t>(property));
  // The parent is read before the declaration is erased from it. kept then holds the declaration
  // until the method ends, and the style mode rule state is derived from the declarations that
  // remain.
  css::CssEntity* rule = property->parent();
  css::CssEntityPtr kept = css::erase_from_parent(property);
  if (m_bStyleMode) DeriveRuleEntityState(rule);
  if (rule != nullptr) PropagateCssEntity(rule);
  OnCssChanged();
}

// ---------------------------------------------------------------------------
// Clicks and commands

void CQVCssTreeView::OnItemLabelClick(HTREEITEM item) {
  if (IsRuleItem(item) || IsPropertyItem(item)) BeginEdit(item);
}

// Clicks on icons: a rule's or declaration's icon switches it, the add row's icon appends a
// declaration. Switching is recorded first, while the old state can still be captured, and a
// refused record leaves everything as it was.
void CQVCssTreeView::OnItemIconClick(HTREEITEM item) {
  if (IsRuleItem(item)) {
    int image = -1, selected = -1;
    // A rule's click goes by the icon the user sees, read here before anything changes: one shown
    // as off is switched on, otherwise it is switched off.
    m_pTree->GetItemImage(item, image, selected);
    if (!Record([&] {
          // The unique_ptr frees the command if Capture throws; only a complete command is
          // released to the manager.
          auto command = std::make_unique<CQVCssUndoRedoManager::CChangeRuleStateCmd>(this);
          command->Capture(item);
          return command.release();
        }))
      return;
    m_pTree->SelectDropTarget(item);
    SetRuleEnabled(item, image == kImageOff);
  } else if (IsPropertyItem(item)) {
    css::CssEntity* property = EntityOf(item);
    if (property == nullptr) return;
    if (!Record([&] { return new CQVCssUndoRedoManager::CChangePropertyStateCmd(this, item); })) return;
    m_pTree->SelectDropTarget(item);
    SetPropertyEnabled(item, !property->is_enabled());
  } else if (KindOf(item) == kKindAdd) {
    AddPropertyToEnd(m_pTree->GetParentItem(item));
  }
}

void CQVCssTreeView::OnCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case ID_ADD_RULE_BEFORE:
      OnAddRuleBefore();
      break;
    case ID_ADD_RULE_AFTER:
      OnAddRuleAfter();
      break;
    case ID_ADD_RULE_TO_END:
      OnAddRuleToEnd();
      break;
    case ID_ADD_PROPERTY_BEFORE:
      OnAddPropertyBefore();
      break;
    case ID_ADD_PROPERTY_AFTER:
      OnAddPropertyAfter();
      break;
    case ID_ADD_PROPERTY_TO_END:
      OnAddPropertyToEnd();
      break;
    case ID_REMOVE_RULE:
      OnRemoveRule();
      break;
    case ID_REMOVE_PROPERTY:
      OnRemoveProperty();
      break;
    case ID_EDIT_FIND:
      // The check is repeated here because a command can arrive without its menu entry having been
      // updated, and OnUpdateFind is bound only for ID_EDIT_FIND.
      if (CanFind()) Find();
      break;
    case ID_FIND_NEXT:
      if (CanFindNext()) FindNext();
      break;
    default:
      event.Skip();
  }
}

void CQVCssTreeView::OnUpdateFind(wxUpdateUIEvent& event) {
  event.Enable(CanFind());
}

void CQVCssTreeView::OnAddRuleBefore() {
  AddRuleBefore(ContextRule());
}

void CQVCssTreeView::OnAddRuleAfter() {
  AddRuleAfter(ContextRule());
}

void CQVCssTreeView::OnAddRuleToEnd() {
  AddRuleToEnd();
}

void CQVCssTreeView::OnAddPropertyBefore() {
  HTREEITEM context = m_pTree->GetContextItem();
  // RuleOf gives back a root row itself, so a context row equal to its rule is no declaration and
  // null is passed, which makes AddPropertyBefore do nothing. An add row gets through here but is
  // turned away there by its kind.
  AddPropertyBefore(ContextRule(), RuleOf(context) != context ? context : nullptr);
}

void CQVCssTreeView::OnAddPropertyAfter() {
  HTREEITEM context = m_pTree->GetContextItem();
  AddPropertyAfter(ContextRule(), RuleOf(context) != context ? context : nullptr);
}

void CQVCssTreeView::OnAddPropertyToEnd() {
  AddPropertyToEnd(ContextRule());
}

void CQVCssTreeView::OnRemoveRule() {
  HTREEITEM item = m_pTree->GetContextItem();
  if (!IsRuleItem(item) || !m_pTree->IsItemInTree(item)) return;
  // The step is taken while the rule is still whole, because the command has to capture what it
  // will restore. If that is refused, nothing has been removed yet.
  if (!Record([&] { return new CQVCssUndoRedoManager::CRemoveRuleCmd(this, item); })) return;
  RemoveRule(item, false);
}

void CQVCssTreeView::OnRemoveProperty() {
  HTREEITEM item = m_pTree->GetContextItem();
  if (!IsPropertyItem(item) || !m_pTree->IsItemInTree(item)) return;
  if (!Record([&] { return new CQVCssUndoRedoManager::CRemovePropertyCmd(this, item); })) return;
  RemoveProperty(item);
}

void CQVCssTreeView::Undo() {
  // An open edit is committed first, so that its step is in the history and is the one undone;
  // undoing beneath an open field could also take away the item being edited.
  if (GetEditItem() != nullptr) CommitEdit();
  if (m_pUndoManager != nullptr && m_pUndoManager->Undo() == CQVCssUndoRedoManager::Step::failed)
    ShowHistoryNotice(kUndoFailedNotice);
}

void CQVCssTreeView::Redo() {
  // As in Undo, the open edit is finished before the history moves.
  if (GetEditItem() != nullptr) CommitEdit();
  if (m_pUndoManager != nullptr && m_pUndoManager->Redo() == CQVCssUndoRedoManager::Step::failed)
    ShowHistoryNotice(kRedoFailedNotice);
}

// ---------------------------------------------------------------------------
// Editing

bool CQVCssTreeView::SplitPropertyText(const wxString& text, wxString* name, wxString* value) {
  if (text.empty()) return false;
  // The first separator divides the text: "background:url(a:b)" gives the name "background" and
  // the value "url(a:b)". Every terminator is taken out of the value, not only a last one, and
  // neither part is trimmed.
  const int colon = text.Find(kNameSeparator);
  if (colon == wxNOT_FOUND) return false;
  wxString n = text.Left(colon);
  wxString v = text.Mid(colon + 1);
  v.Replace(wxString(kTerminator), wxString());
  // The parts are handed out once a separator is found, even when the answer is false because one
  // of them is blank. StepValue depends on that to learn the name in "width:".
  if (name != nullptr) *name = n;
  if (value != nullptr) *value = v;
  return !Trimmed(n).empty() && !Trimmed(v).empty();
}

wxString CQVCssTreeView::FormatPropertyLabel(const wxString& name, const wxString& value, bool editForm) {
  // The field shows the parts as stored, "color:red"; the row shows them trimmed and spaced,
  // "color: red;". Keeping the stored form in the field lets SplitPropertyText give back exactly
  // the stored parts.
  if (editForm) return name + kNameSeparator + value;
  return Trimmed(name) + kNameSeparator + " " + Trimmed(value) + kTerminator;
}

// Opens the field for a rule's selector or a declaration. The order matters: finish any other
// edit, build the session from the model, take the undo snapshot, publish the session in m_edit,
// and only then open the field and start the preview timer.
void CQVCssTreeView::BeginEdit(HTREEITEM item) {
  if (m_pTree == nullptr || !(IsRuleItem(item) || IsPropertyItem(item))) return;
  HTREEITEM open = m_pTree->GetEditingItem();
  if (open == item) return;
  // The open edit ends, and is committed, before this one begins.
  if (open != nullptr && !m_bCommitting) {
    m_pTree->EndEditLabelNow(false);
    // Committing the other edit can remove items, and this one may have been among them.
    if (!m_pTree->IsItemInTree(item)) return;
  }
  EditSession session;
  session.item = item;
  session.isNew = item == m_hNewItem;
  session.rule = IsRuleItem(item);
  css::CssEntity* entity = EntityOf(item);
  if (session.rule) {
    css::CssRule* rule = entity != nullptr ? entity->as_rule() : nullptr;
    // The starting text comes from the model, not from the row, whose label has been trimmed.
    session.startText = rule != nullptr ? utl::ToWxString(rule->selector_text()) : wxString();
  } else {
    css::CssProperty* property = entity != nullptr ? entity->as_property() : nullptr;
    if (property != nullptr) {
      session.startText =
          FormatPropertyLabel(utl::ToWxString(property->name()), utl::ToWxString(property->value()), true);
    }
  }
  // An existing item's edit is recorded from its snapshot: an item whose
  // snapshot cannot be taken is not opened (a new item's step is taken
  // whole at its commit).
  if (m_pUndoManager != nullptr && !session.isNew) {
    try {
      if (session.rule) {
        session.ruleEdit.CaptureBefore(this, item);
      } else {
        session.propertyEdit.CaptureBefore(this, item);
      }
      session.snapshot = true;
    } catch (const std::exception&) {
      ShowHistoryNotice(kNotRecordedNotice);
      return;
    }
  }
  m_pTree->SetFocus();
  m_strEditStartText = session.startText;
  m_ruleEdit = session.ruleEdit;
  m_propertyEdit = session.propertyEdit;
  // Set before the field opens, so that an end reported from within EditLabel finds its session.
  // If that happens, m_edit no longer names this item, and the test below leaves the field alone.
  m_edit = session;
  m_pTree->SelectDropTarget(item);
  wxTextCtrl* edit = m_pTree->EditLabel(item);
  if (edit != nullptr && m_edit.item == item) {
    // The field opens with the row's label, so an existing declaration is changed from "color:
    // red;" to its edit form "color:red". ChangeValue raises no text event. The call after it
    // selects the whole text.
    if (!session.rule && !session.isNew) edit->ChangeValue(session.startText);
    edit->SetSelection(-1, -1);
  }
  // The preview compares with what this edit began with (a text left from
  // an earlier edit would hide a first change that happens to equal it).
  m_strLastEditText = edit != nullptr && m_edit.item == item ? edit->GetValue() : session.startText;
  m_previewTimer.Start(kPreviewPeriodMs);
}

void CQVCssTreeView::OnItemLabelEdited(NMTVDISPINFO* info) {
  // A commit that is running finishes alone: an edit ending inside it (a
  // field hidden, an item removed) commits nothing more.
  if (m_bCommitting || info == nullptr) return;
  // An end that does not belong to the current session is ignored. CancelEdit uses this: it
  // empties m_edit before closing the field, so the closing commits nothing.
  if (info->item == nullptr || info->item != m_edit.item) return;
  // The session is copied out and m_edit emptied before anything is committed, so that whatever
  // the commit sets off finds no edit under way.
  const EditSession session = m_edit;
  m_edit = EditSession();
  m_previewTimer.Stop();
  if (m_hNewItem == session.item) m_hNewItem = nullptr;
  // A cancel (Escape in the field, the item deleted, the tree emptied)
  // commits nothing.
  if (info->pszText == nullptr) {
    OnEditEnded();
    return;
  }
  bool removed = false, refused = false;
  m_bCommitting = true;
  CommitSession(session, *info->pszText, removed, refused);
  m_bCommitting = false;
  // These results are left for CommitEdit and CommitAndAdvance, which start the commit through the
  // tree control and get no return value from it.
  m_bLastCommitted = true;
  m_bLastNew = session.isNew;
  m_bLastRemoved = removed;
  m_bLastRefused = refused;
  OnEditEnded();
}

// Carries out a finished edit. A usable text is applied and then recorded; a blank selector, or a
// declaration lacking a name or value, removes the item. removed and refused tell the caller which
// way it went, and both can be true when a new item is taken back.
void CQVCssTreeView::CommitSession(const EditSession& session, const wxString& text, bool& removed,
                                   bool& refused) {
  removed = false;
  refused = false;
  HTREEITEM item = session.item;
  if (!m_pTree->IsItemInTree(item)) return;
  using Manager = CQVCssUndoRedoManager;
  if (session.rule) {
    if (!Trimmed(text).empty()) {
      if (text != session.startText) {
        ApplySelector(item, text);
      } else {
        RenameItem(item, RuleLabel(text));
      }
      // A new rule without declarations shows no icon, as a shown one.
      if (session.isNew && RuleHasNoProperties(item)) m_pTree->SetItemImage(item, kImageNone, kImageNone);
      const bool recorded = Record([&]() -> Manager::CCommand* {
        if (session.isNew) {
          auto command = std::make_unique<Manager::CAddRuleCmd>(this);
          command->Capture(item);
          return command.release();
        }
        // Without a snapshot from BeginEdit there is no old state to go back to, so no step is
        // made; nor is one made when the state after the edit equals the one before.
        if (!session.snapshot) return nullptr;
        Manager::RuleEditRecord record = session.ruleEdit;
        record.CaptureAfter(this, item);
        // Keeps the finished record, both before and after, in the member that BeginEdit had
        // filled with the first half.
        m_ruleEdit = record;
        return record.Differs() ? new Manager::CEditRuleCmd(this, record) : nullptr;
      });
      if (!recorded) {
        // Taken back: a new rule goes (the engines told), an edited one
        // gets its selector back.
        refused = true;
        if (session.isNew) {
          RemoveRule(item, false);
          removed = true;
        } else {
          ApplySelector(item, session.startText);
        }
      }
    } else if (!session.isNew && !Record([&] { return new Manager::CRemoveRuleCmd(this, item); })) {
      refused = true;
      ApplySelector(item, session.startText);
    } else {
      // A new rule left blank gets here without a record: its adding was never a step, so there is
      // nothing to undo. An existing one arrives only after its removal has been recorded.
      RemoveRule(item, session.isNew);
      removed = true;
    }
  } else {
    wxString name, value;
    if (SplitPropertyText(text, &name, &value)) {
      HTREEITEM ruleItem = m_pTree->GetParentItem(item);
      if (session.isNew && IsRuleItem(ruleItem)) {
        // A declaration made in a rule that is off switches the rule on.
        if (!m_bStyleMode) {
          ShowRuleState(ruleItem, true);
        } else if (css::CssEntity* rule = EntityOf(ruleItem); rule != nullptr && !rule->is_enabled()) {
          rule->set_enabled(true);
        }
      }
      ApplyProperty(item, name, value);
      const bool recorded = Record([&]() -> Manager::CCommand* {
        if (session.isNew) return new Manager::CAddPropertyCmd(this, item);
        if (!session.snapshot) return nullptr;
        // Works on a copy because the session is constant; the copy gains the state after the edit
        // and becomes the step if the two differ.
        Manager::PropertyEditRecord record = session.propertyEdit;
        record.CaptureAfter(this, item);
        m_propertyEdit = record;
        return record.Differs() ? new Manager::CEditPropertyCmd(this, record) : nullptr;
      });
      if (!recorded) {
        refused = true;
        if (session.isNew) {
          RemoveProperty(item);
          removed = true;
        } else {
          RestoreProperty(item, session.startText);
        }
      }
    } else if (!session.isNew && !Record([&] { return new Manager::CRemovePropertyCmd(this, item); })) {
      refused = true;
      RestoreProperty(item, session.startText);
    } else {
      RemoveProperty(item);
      removed = true;
    }
  }
  OnCssChanged();
}

void CQVCssTreeView::RestoreProperty(HTREEITEM item, const wxString& startText) {
  wxString name, value;
  // startText is in the edit form, so splitting it gives back the stored name and value. A
  // starting text with a blank part does not split, and the declaration is then left as it is.
  if (SplitPropertyText(startText, &name, &value)) ApplyProperty(item, name, value);
}

// Ends the open edit as if the user had accepted it and reports what became of the item. Both
// outputs are false when there was no edit or when one is already being committed.
void CQVCssTreeView::CommitEdit(bool* isNew, bool* removed) {
  if (isNew != nullptr) *isNew = false;
  if (removed != nullptr) *removed = false;
  if (m_pTree == nullptr || m_bCommitting || m_pTree->GetEditingItem() == nullptr) return;
  // Cleared first because EndEditLabelNow reports back through OnItemLabelEdited, which sets them.
  // If that call commits nothing, they must not show the results of an earlier edit.
  m_bLastCommitted = false;
  m_bLastNew = false;
  m_bLastRemoved = false;
  m_bLastRefused = false;
  m_pTree->EndEditLabelNow(false);
  if (isNew != nullptr) *isNew = m_bLastNew;
  if (removed != nullptr) *removed = m_bLastRemoved;
}

// Commits the edit and opens the next one: from a selector to the rule's first declaration, from
// declaration to declaration, and past the last one to a new, empty declaration. Leaving that one
// empty removes it and moves on to the next rule.
void CQVCssTreeView::CommitAndAdvance() {
  if (m_pTree == nullptr || m_bCommitting) return;
  HTREEITEM item = m_pTree->GetEditingItem();
  if (item == nullptr || m_pTree->GetEditControl() == nullptr) return;
  bool isNew = false, removed = false;
  if (IsRuleItem(item)) {
    // The following row is noted before the commit, as the item may be removed by it and could
    // then no longer be asked for its neighbours.
    HTREEITEM next = NextRuleItem(item);
    CommitEdit(&isNew, &removed);
    // A refused commit stops here: its notice is enough.
    if (!m_bLastCommitted || m_bLastRefused) return;
    if (removed) {
      if (next != nullptr) BeginEdit(next);
      return;
    }
    HTREEITEM child = m_pTree->GetChildItem(item);
    if (IsPropertyItem(child)) {
      BeginEdit(child);
    } else {
      AddPropertyToEnd(item);
    }
  } else if (IsPropertyItem(item)) {
    HTREEITEM ruleItem = m_pTree->GetParentItem(item);
    HTREEITEM nextProperty = NextPropertyItem(item);
    CommitEdit(&isNew, &removed);
    if (!m_bLastCommitted || m_bLastRefused) return;
    if (removed) {
      // A new declaration that was removed was left blank, which ends the round through this rule,
      // so the next rule follows even if more declarations stand below. An existing one that was
      // emptied leads on to its next neighbour.
      if (!isNew && nextProperty != nullptr) {
        BeginEdit(nextProperty);
      } else if (HTREEITEM nextRule = NextRuleItem(ruleItem)) {
        BeginEdit(nextRule);
      }
      return;
    }
    if (nextProperty != nullptr) {
      BeginEdit(nextProperty);
    } else {
      AddPropertyToEnd(ruleItem);
    }
  }
}

// Gives up the edit: a new item is removed, and an existing one gets its starting text back, since
// previews may already have written typed text into the model and the workspace.
void CQVCssTreeView::CancelEdit() {
  if (m_pTree == nullptr || m_bCommitting) return;
  m_previewTimer.Stop();
  const EditSession session = m_edit;
  m_edit = EditSession();
  if (m_hNewItem == session.item) m_hNewItem = nullptr;
  HTREEITEM item = m_pTree->GetEditingItem();
  wxTextCtrl* edit = m_pTree->GetEditControl();
  // The field and the session do not belong together, or one of them is missing. A field still
  // open is closed without a commit, and only a session that did exist reports its end.
  if (edit == nullptr || item == nullptr || item != session.item) {
    if (item != nullptr) m_pTree->EndEditLabelNow(true);
    if (session.item != nullptr) OnEditEnded();
    return;
  }
  if (session.isNew) {
    // Removing the item cancels its field.
    if (session.rule) {
      RemoveRule(item, true);
    } else {
      RemoveProperty(item);
    }
  } else if (session.rule) {
    // The field is read before it is closed. If it still holds the starting selector, nothing is
    // applied again.
    const bool changed = edit->GetValue() != session.startText;
    m_pTree->EndEditLabelNow(true);
    if (changed) ApplySelector(item, session.startText);
  } else {
    wxString name, value;
    m_pTree->EndEditLabelNow(true);
    if (SplitPropertyText(session.startText, &name, &value)) ApplyProperty(item, name, value);
  }
  OnCssChanged();
  OnEditEnded();
}

void CQVCssTreeView::OnTimerEvent(wxTimerEvent& event) {
  OnTimer(event.GetId());
}

// The preview: compares the field with the text last seen and applies a changed one to the model
// and the workspace, without recording it. Typing a terminator at the end of a declaration commits
// it.
void CQVCssTreeView::OnTimer(int id) {
  if (id != kPreviewTimerId || m_pTree == nullptr || m_bCommitting) return;
  wxTextCtrl* edit = m_pTree->GetEditControl();
  HTREEITEM item = m_pTree->GetEditingItem();
  if (edit == nullptr || item == nullptr) return;
  const wxString text = edit->GetValue();
  if (text == m_strLastEditText) return;
  // previous refers to the member itself, so what is needed from the old text must be worked out
  // before the member is overwritten below.
  const wxString& previous = m_strLastEditText;
  const int firstTerminator = previous.Find(kTerminator);
  // True unless the only terminator of the old text was its last character. For "color:red" the
  // search gives -1, which is not 8, so true; for "color:red;" it gives 9, the last position, so
  // false.
  const bool unterminated = firstTerminator != static_cast<int>(previous.length()) - 1;
  m_strLastEditText = text;
  if (IsRuleItem(item)) {
    // An emptied selector is not previewed; the rule keeps its last one until the commit decides
    // whether to remove it.
    if (!text.empty()) ApplySelector(item, text);
    return;
  }
  wxString name, value;
  // A half-typed declaration such as "col" or "color:" changes nothing yet.
  if (!SplitPropertyText(text, &name, &value)) return;
  ApplyProperty(item, name, value);
  // Commits only when the terminator is newly typed. Changing the value of a text that already
  // ended in one leaves the field open.
  if (text.EndsWith(wxString(kTerminator)) && unterminated) CommitAndAdvance();
}

void CQVCssTreeView::StepValueUp() {
  StepValue(true);
}

void CQVCssTreeView::StepValueDown() {
  StepValue(false);
}

void CQVCssTreeView::ReadEditSelection() {
  wxTextCtrl* edit = m_pTree != nullptr ? m_pTree->GetEditControl() : nullptr;
  if (edit != nullptr) edit->GetSelection(&m_nEditSelStart, &m_nEditSelEnd);
}

// Replaces the value in the open field with the next or previous one for its property, as
// css::get_property_values offers them, and applies it at once like a preview. Recording is left
// to the commit.
void CQVCssTreeView::StepValue(bool up) {
  HTREEITEM item = GetEditItem();
  wxTextCtrl* edit = m_pTree != nullptr ? m_pTree->GetEditControl() : nullptr;
  if (edit == nullptr || !IsPropertyItem(item)) return;
  // The caret is read before the text is replaced, both to find which part of the value to step
  // and to put the selection back afterwards.
  ReadEditSelection();
  const wxString text = edit->GetValue();
  wxString name, value;
  const bool splits = SplitPropertyText(text, &name, &value);
  // A name with a separator but no value yet, such as "width:", goes on and steps from an empty
  // value. Without a separator or a name there is nothing to look values up for.
  if (!splits && (text.Find(kNameSeparator) == wxNOT_FOUND || Trimmed(name).empty())) return;
  auto values = css::get_property_values(ToModule(Trimmed(name)));
  if (!values) return;
  tools::module_wstring answer;
  if (splits) {
    const size_t colon = static_cast<size_t>(text.Find(kNameSeparator));
    const size_t at = text.find(value, colon + 1);
    // Turns the caret's place in the field into one within the value: in "width:10px" the value
    // starts at 6, so a caret at 8 gives 2. A caret in the name gives a negative number and is
    // raised to 0. If removing terminators from the middle made the value differ from the field,
    // it is not found and 0 is used.
    long offset = at == wxString::npos ? 0 : m_nEditSelStart - static_cast<long>(at);
    if (offset < 0) offset = 0;
    answer = up ? values->step_up(ToModule(value), static_cast<int>(offset))
                : values->step_down(ToModule(value), static_cast<int>(offset));
  } else {
    answer = up ? values->step_up(tools::module_wstring(), 0) : values->step_down(tools::module_wstring(), 0);
  }
  const wxString stepped = utl::ToWxString(answer);
  edit->ChangeValue(FormatPropertyLabel(name, stepped, true));
  // The field keeps its caret in view itself; moving the caret would drop
  // the selection.
  edit->SetSelection(m_nEditSelStart, m_nEditSelEnd);
  ApplyProperty(item, name, stepped);
}

// Handles the view's keys before they reach the field; true means the key is used up. The arrows,
// Tab, Enter, Escape and F3 are used up even when no field is open, since the methods behind them
// check for one themselves.
bool CQVCssTreeView::PreTranslateKey(wxKeyEvent& event) {
  if (m_pTree == nullptr) return false;
  const int code = event.GetKeyCode();
  HTREEITEM editing = m_pTree->GetEditingItem();
  wxTextCtrl* edit = m_pTree->GetEditControl();
  const bool propertyEdit = edit != nullptr && IsPropertyItem(editing);
  // Keeps the stored selection up to date on each other key; for Up and Down StepValue reads it
  // itself.
  if (propertyEdit && code != WXK_UP && code != WXK_DOWN) ReadEditSelection();
  if (event.ControlDown()) {
    switch (code) {
      case 'F':
        if (CanFind()) Find();
        return true;
      case 'Y':
        Redo();
        return true;
      case 'Z':
        Undo();
        return true;
      default:
        break;
    }
    // The clipboard and select-all keys act on the field, so without one they are not taken here.
    // Control keys matched by neither switch go on to the one below, where Control with Up still
    // steps the value.
    if (edit != nullptr) {
      switch (code) {
        case 'A':
          edit->SetSelection(-1, -1);
          return true;
        case 'C':
          edit->Copy();
          return true;
        case 'V':
          edit->Paste();
          return true;
        case 'X':
          edit->Cut();
          return true;
        default:
          break;
      }
    }
  }
  switch (code) {
    case WXK_UP:
      StepValueUp();
      return true;
    case WXK_DOWN:
      StepValueDown();
      return true;
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      if (propertyEdit) {
        const wxString text = edit->GetValue();
        // On a text with only a name, such as "color", the key adds the separator and stays in the
        // field so that the value can be typed; the next press commits. An empty text goes
        // straight to the commit, which removes the declaration.
        if (!text.empty() && text.Find(kNameSeparator) == wxNOT_FOUND) {
          edit->AppendText(wxString(kNameSeparator));
          edit->SetInsertionPointEnd();
          return true;
        }
      }
      CommitAndAdvance();
      return true;
    case WXK_ESCAPE:
      CancelEdit();
      return true;
    case WXK_F3:
      if (CanFindNext()) FindNext();
      return true;
    default:
      return false;
  }
}
