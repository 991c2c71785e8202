/*
 * Builds the rule tree of one sheet and guards its undo history against changes made elsewhere.
 * ShowStyleSheet empties the tree, notes the sheet's two change counts and adds items rule by
 * rule; every change of the tree and every Undo or Redo notes the counts again. Undo and Redo
 * first compare the noted counts with the sheet's and, when they differ, rebuild the tree instead
 * of replaying. RevealEntity and the context menu work on the items so built.
 */
#include "app/webtools/web_tool_css_tree_view.h"

#include <algorithm>

#include <wx/event.h>
#include <wx/menu.h>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/menu_resources.h"
#include "app/utl/module_text.h"
#include "app/utl/string_table.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolCssTreeView, CQVCssTreeView);

namespace {

constexpr unsigned int kRestrictedString = 813;

}  // namespace

CQVWebToolCssTreeView::CQVWebToolCssTreeView() {
  // The manager already held is freed first, since the next line overwrites the only pointer to it
  // used here.
  delete m_pUndoManager;
  m_pUndoManager = new CQVCssUndoRedoManager();
}

void CQVWebToolCssTreeView::OnCssChanged() {
  // Without this the tree's own change would look like an outside one, and the next Undo would
  // drop the history.
  NoteSheetVersions();
  qvengine::get_statistics_value(u"webtool_css_modified_n")++;
}

void CQVWebToolCssTreeView::NoteSheetVersions() {
  m_nStructureVersion = m_pStyleSheet != nullptr ? m_pStyleSheet->structure_version() : 0;
  m_nValueVersion = m_pStyleSheet != nullptr ? m_pStyleSheet->value_version() : 0;
}

bool CQVWebToolCssTreeView::HistoryIsCurrent() const {
  // With no sheet there is nothing to have changed, so the history counts as current.
  if (m_pStyleSheet == nullptr) return true;
  return m_pStyleSheet->structure_version() == m_nStructureVersion &&
         m_pStyleSheet->value_version() == m_nValueVersion;
}

const char* const CQVWebToolCssTreeView::kStaleHistoryNotice =
    "The style sheet has been changed outside the CSS tab, so the CSS tab's undo history no longer fits it "
    "and has been emptied.";

bool CQVWebToolCssTreeView::DropStaleHistory() {
  if (HistoryIsCurrent()) return false;
  // Asked before the rebuild, which empties the history: afterwards both would be false and the
  // notice would never show.
  const bool steps = CanUndo() || CanRedo();
  ShowStyleSheet(m_pStyleSheet);
  if (steps) ShowHistoryNotice(kStaleHistoryNotice);
  return true;
}

void CQVWebToolCssTreeView::Undo() {
  if (GetEditItem() != nullptr) CommitEdit();
  if (DropStaleHistory()) return;
  CQVCssTreeView::Undo();
  // Replaying a step can itself move the sheet's counts. If the value count goes from 9 to 10 here
  // and 9 stayed noted, the next Undo would take the history for a stale one.
  NoteSheetVersions();
}

void CQVWebToolCssTreeView::Redo() {
  if (GetEditItem() != nullptr) CommitEdit();
  if (DropStaleHistory()) return;
  CQVCssTreeView::Redo();
  NoteSheetVersions();
}

void CQVWebToolCssTreeView::ShowStyleSheet(css::CssEntity* sheet) {
  if (m_pTree == nullptr) return;
  OnClearTree();
  m_pTree->Freeze();
  // Both maps refer to items about to be deleted, so they are emptied with them; RevealEntity
  // would otherwise find entries of the former tree.
  m_pTree->m_itemDataMap.clear();
  m_pTree->m_keyMap.clear();
  m_pTree->DeleteAllItems();
  m_pTree->SetImageList(&m_imageList);
  m_pStyleSheet = sheet;
  NoteSheetVersions();
  css::CssStyleSheet* styleSheet = sheet != nullptr ? sheet->as_style_sheet() : nullptr;
  if (styleSheet != nullptr && !styleSheet->is_readable()) {
    // This early return needs its own Thaw to match the Freeze above.
    m_pTree->Thaw();
    ShowText(utl::LoadString(kRestrictedString));
    // Set again after ShowText, so that the unreadable sheet is the current one whatever ShowText
    // leaves in the field.
    m_pStyleSheet = sheet;
    return;
  }
  if (sheet != nullptr && sheet->as_container() != nullptr) {
    AddEntities(sheet);
    m_bLoaded = 1;
  }
  m_pTree->Thaw();
  m_pTree->SetCursorId(IDC_ARROW);
}

void CQVWebToolCssTreeView::AddEntities(css::CssEntity* container) {
  for (css::CssRule* rule : css::listed_rules(*container)) {
    HTREEITEM ruleItem = AddRuleItems(rule);
    for (const css::CssEntityPtr& property : rule->children()) AddPropertyItem(property.get(), ruleItem);
    // The add item goes in after the properties, and the rule is expanded once all its children
    // exist.
    InsertAddItem(ruleItem);
    m_pTree->Expand(ruleItem, TVE_EXPAND);
  }
}

HTREEITEM CQVWebToolCssTreeView::AddRuleItems(css::CssRule* rule) {
  wxString label = utl::ToWxString(rule->selector_text());
  HTREEITEM item =
      m_pTree->InsertItem(label.Trim(true).Trim(false), kImageNone, kImageNone, TVI_ROOT, TVI_LAST);
  // One property among the children is enough for the enabled or disabled look; a rule without any
  // gets the plain rule colour, whatever its enabled state.
  const bool hasProperties = std::any_of(rule->children().begin(), rule->children().end(),
                                         [](const css::CssEntityPtr& child) { return child->as_property(); });
  if (hasProperties) {
    ShowRuleLook(item, rule->is_enabled());
  } else {
    ItemRecord(item).textColor = kRuleColor;
  }
  SetRuleSuffix(item, rule);
  BindItem(item, kKindRule, rule);
  // The closing and separator items are root items too, put in right after the rule's own, so the
  // three stay together in order. Only the first is returned, as the parent for the properties.
  HTREEITEM closing = InsertClosingItem(TVI_LAST);
  InsertSeparatorItem(closing);
  return item;
}

void CQVWebToolCssTreeView::AddPropertyItem(css::CssEntity* entity, HTREEITEM ruleItem) {
  css::CssProperty* property = entity->as_property();
  // Children of a rule that are not properties get no item.
  if (property == nullptr) return;
  HTREEITEM item = m_pTree->InsertItem(
      FormatPropertyLabel(utl::ToWxString(property->name()), utl::ToWxString(property->value()), false),
      ruleItem, TVI_LAST);
  ShowPropertyLook(item, property->is_enabled());
  BindItem(item, kKindProperty, property);
}

void CQVWebToolCssTreeView::RevealEntity(css::CssEntity* entity) {
  if (m_pTree == nullptr || entity == nullptr) return;
  // The map is keyed by the entity's address. An entry may outlast its item, hence the check that
  // the item is still in the tree.
  const auto found = m_pTree->m_keyMap.find(reinterpret_cast<std::intptr_t>(entity));
  if (found == m_pTree->m_keyMap.end() || found->second == nullptr || !m_pTree->IsItemInTree(found->second))
    return;
  HTREEITEM item = found->second;
  m_pTree->SelectDropTarget(item);
  m_pTree->Expand(item, TVE_EXPAND);
  // For a rule the next sibling is its closing item. The item itself is scrolled to last, so it
  // wins when a long rule does not fit the window whole.
  if (HTREEITEM next = m_pTree->GetNextSiblingItem(item)) m_pTree->EnsureVisible(next);
  m_pTree->EnsureVisible(item);
  m_pTree->Refresh();
  m_pTree->Update();
}

std::unique_ptr<wxMenu> CQVWebToolCssTreeView::MakeContextMenu(const wxPoint& screenPoint) {
  std::unique_ptr<wxMenu> menu = LoadMenuResourcePopup(IDR_CSS_TREE);
  if (menu == nullptr || m_pTree == nullptr) return menu;
  auto enable = [&menu](unsigned int command, bool on) {
    menu->Enable(MenuIdOf(static_cast<int>(command)), on);
  };
  const unsigned int commands[] = {ID_ADD_RULE_BEFORE,    ID_ADD_RULE_AFTER,
                                   ID_ADD_RULE_TO_END,    ID_ADD_PROPERTY_BEFORE,
                                   ID_ADD_PROPERTY_AFTER, ID_ADD_PROPERTY_TO_END,
                                   ID_REMOVE_RULE,        ID_REMOVE_PROPERTY,
                                   ID_EDIT_FIND,          ID_FIND_NEXT};
  if (!m_bLoaded) {
    for (unsigned int command : commands) enable(command, false);
    return menu;
  }
  HTREEITEM item = nullptr;
  // Zero means no item at the point, 1 a rule's item; other values are treated as a property's.
  // With no item, adding a rule to the end stays enabled, as it needs no place to start from.
  const int hit = m_pTree->FindContextItem(screenPoint, item);
  if (hit == 0) {
    for (unsigned int command :
         {ID_ADD_RULE_BEFORE, ID_ADD_RULE_AFTER, ID_ADD_PROPERTY_BEFORE, ID_ADD_PROPERTY_AFTER,
          ID_ADD_PROPERTY_TO_END, ID_REMOVE_RULE, ID_REMOVE_PROPERTY}) {
      enable(command, false);
    }
  } else {
    m_pTree->SelectDropTarget(item);
    if (hit == 1) {
      for (unsigned int command : {ID_ADD_PROPERTY_BEFORE, ID_ADD_PROPERTY_AFTER, ID_REMOVE_PROPERTY})
        enable(command, false);
    } else {
      enable(ID_REMOVE_RULE, false);
    }
  }
  if (m_pTree->GetCount() == 0) enable(ID_EDIT_FIND, false);
  // Find Next continues from the last item found, so it needs an earlier hit as well as a tree
  // with items.
  if (m_pTree->GetCount() == 0 || m_hLastFound == nullptr) enable(ID_FIND_NEXT, false);
  return menu;
}
