/*
 * Keeps a linear history of CSS edits made in a tree view and steps through it in both directions.
 * Commands find their target by recorded positions, looked up afresh when they run, because
 * putting back a removed rule or property creates new entities and new tree items. Those positions
 * hold only if steps run strictly in history order. Removed content is kept as text plus the state
 * stored beside it, then parsed again and placed in both the CSS tree and the view. A step that
 * cannot find its target throws, and the manager then drops the whole history.
 */
#include "app/webtools/css_undo_redo_manager.h"

#include <algorithm>

#include <stdexcept>

#include "app/utl/module_text.h"
#include "app/webtools/css_tree_view.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_rule.h"

namespace {

// Thrown when a recorded position no longer leads to the expected kind of item. It derives from
// std::exception so that the handlers in Record, Undo and Redo catch it; they ignore the message,
// so it stays empty.
struct CommandFailed : std::exception {
  const char* what() const noexcept override { return ""; }
};

tools::module_wstring CommandText(const wxString& text) {
  return utl::ToUtf16As<tools::module_wstring>(text);
}

// True for empty text as well, since the loop then finds nothing to object to.
bool WhitespaceOnly(const std::u16string& text) {
  for (char16_t c : text) {
    if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f') return false;
  }
  return true;
}

// Never returns null: an item of another kind, an item without an entity and an entity that is not
// a rule all end in CommandFailed, so callers use the result unchecked.
css::CssRule* RuleOfItem(CQVCssTreeView* view, HTREEITEM item) {
  css::CssEntity* entity = view->IsRuleItem(item) ? view->EntityOf(item) : nullptr;
  css::CssRule* rule = entity != nullptr ? entity->as_rule() : nullptr;
  if (rule == nullptr) throw CommandFailed();
  return rule;
}

css::CssProperty* PropertyOfItem(CQVCssTreeView* view, HTREEITEM item) {
  css::CssEntity* entity = view->IsPropertyItem(item) ? view->EntityOf(item) : nullptr;
  css::CssProperty* property = entity != nullptr ? entity->as_property() : nullptr;
  if (property == nullptr) throw CommandFailed();
  return property;
}

// Counts children of every kind, not just properties, so the result fits InsertAt, which steps
// over the same full list. Gives -1 when child is not in the container.
int ChildIndex(const css::detail::CssEntityContainer& container, const css::CssEntity* child) {
  int index = 0;
  for (const css::CssEntityPtr& at : container.children()) {
    if (at.get() == child) return index;
    ++index;
  }
  return -1;
}

// Puts entity into container at the child position index (the end when
// the container is shorter), with the text that stood before it: the
// comments that its removal handed on to its follower (or to the block's
// end) come back with it.
void InsertAt(css::detail::CssEntityContainer& container, int index, const css::CssEntityPtr& entity,
              const std::u16string& leading) {
  css::CssEntityIterator at = container.get_iterator(css::CssEntityType::all);
  // Stopping at the end turns an index that is too large into an append.
  for (int i = 0; i < index && !at.at_end(); ++i) ++at;
  css::CssEntityIterator placed = container.insert(at, entity, false);
  entity->set_leading_text(leading);
  // Only text with something besides whitespace, such as a comment, is looked for in the follower;
  // plain spacing leaves the neighbour untouched.
  if (leading.empty() || WhitespaceOnly(leading)) return;
  ++placed;
  if (!placed.at_end()) {
    css::CssEntity& next = **placed;
    const std::u16string& nextLeading = next.leading_text();
    if (nextLeading.compare(0, leading.size(), leading) == 0)
      next.set_leading_text(nextLeading.substr(leading.size()));
  } else {
    // With no follower, the text handed on is found in the container's trailing text, so the same
    // cut is made there.
    const std::u16string& trailing = container.trailing_text();
    if (trailing.compare(0, leading.size(), leading) == 0)
      container.set_trailing_text(trailing.substr(leading.size()));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Manager

CQVCssUndoRedoManager::~CQVCssUndoRedoManager() {
  Clear();
}

// Takes ownership of command and discards the steps that could still be redone, since they no
// longer follow from the current state. With three commands and m_nIndex 0 after two undos, the
// index becomes 1, the last two commands are popped, and the new one lands at position 1.
void CQVCssUndoRedoManager::AddCommand(CCommand* command) {
  std::shared_ptr<CCommand> kept(command);
  ++m_nIndex;
  while (static_cast<int>(m_commands.size()) - 1 >= m_nIndex) m_commands.pop_back();
  m_commands.push_back(std::move(kept));
  m_nIndex = static_cast<int>(m_commands.size()) - 1;
}

// Runs capture, which may throw if the item is unsuitable; the history is then unchanged and the
// result is false. A null command means there is nothing to record and still counts as success.
bool CQVCssUndoRedoManager::Record(const std::function<CCommand*()>& capture) {
  CCommand* command = nullptr;
  try {
    command = capture();
  } catch (const std::exception&) {
    return false;
  }
  if (command != nullptr) AddCommand(command);
  return true;
}

CQVCssUndoRedoManager::Step CQVCssUndoRedoManager::Undo() {
  // m_nIndex is the position of the last applied command, so -1 means nothing is left to undo.
  if (m_nIndex < 0) return Step::none;
  try {
    m_commands[static_cast<std::size_t>(m_nIndex)]->Undo();
  } catch (const std::exception&) {
    // Kept, the step would fail on every later Undo, and the steps before
    // it were recorded against a tree that is no longer there.
    Clear();
    return Step::failed;
  }
  // Moves only after the command succeeded, so the index always matches the steps really applied.
  --m_nIndex;
  return Step::done;
}

CQVCssUndoRedoManager::Step CQVCssUndoRedoManager::Redo() {
  // The next step to redo sits at m_nIndex + 1. With three commands and an index of 2 there is
  // none.
  if (m_nIndex >= static_cast<int>(m_commands.size()) - 1) return Step::none;
  try {
    m_commands[static_cast<std::size_t>(m_nIndex) + 1]->Redo();
  } catch (const std::exception&) {
    // A step that threw may have changed the tree partway, so positions held by the other commands
    // can't be relied on.
    Clear();
    return Step::failed;
  }
  ++m_nIndex;
  return Step::done;
}

void CQVCssUndoRedoManager::Clear() {
  m_nIndex = -1;
  while (!m_commands.empty()) m_commands.pop_back();
}

// ---------------------------------------------------------------------------
// Edit records

void CQVCssUndoRedoManager::RuleEditRecord::CaptureBefore(CQVCssTreeView* view, HTREEITEM ruleItem) {
  // Must run before the edit is applied, while the rule still has its old selector. Throws if the
  // item is not a rule, which leaves the record unfilled.
  css::CssRule* rule = RuleOfItem(view, ruleItem);
  before.ruleIndex = view->RuleIndexOf(ruleItem);
  before.selector = utl::ToWxString(rule->selector_text());
}

void CQVCssUndoRedoManager::RuleEditRecord::CaptureAfter(CQVCssTreeView* view, HTREEITEM ruleItem) {
  css::CssRule* rule = RuleOfItem(view, ruleItem);
  after.ruleIndex = view->RuleIndexOf(ruleItem);
  after.selector = utl::ToWxString(rule->selector_text());
}

// Compares position as well as text, so a record counts as unchanged only if both captures agree
// fully.
bool CQVCssUndoRedoManager::RuleEditRecord::Differs() const {
  return before.ruleIndex != after.ruleIndex || before.selector != after.selector;
}

void CQVCssUndoRedoManager::PropertyEditRecord::CaptureBefore(CQVCssTreeView* view, HTREEITEM propertyItem) {
  // Needs the property as it was before the edit; name and value are copied as text, so the record
  // doesn't depend on the entity living on.
  css::CssProperty* property = PropertyOfItem(view, propertyItem);
  before.ruleIndex = view->RuleIndexOf(propertyItem);
  before.propertyIndex = view->PropertyIndexOf(propertyItem);
  before.name = utl::ToWxString(property->name());
  before.value = utl::ToWxString(property->value());
}

void CQVCssUndoRedoManager::PropertyEditRecord::CaptureAfter(CQVCssTreeView* view, HTREEITEM propertyItem) {
  css::CssProperty* property = PropertyOfItem(view, propertyItem);
  after.ruleIndex = view->RuleIndexOf(propertyItem);
  after.propertyIndex = view->PropertyIndexOf(propertyItem);
  after.name = utl::ToWxString(property->name());
  after.value = utl::ToWxString(property->value());
}

bool CQVCssUndoRedoManager::PropertyEditRecord::Differs() const {
  return before.ruleIndex != after.ruleIndex || before.propertyIndex != after.propertyIndex ||
         before.name != after.name || before.value != after.value;
}

// The item is looked up by index on every run, because an undone removal puts a new item in the
// old one's place.
void CQVCssUndoRedoManager::CEditRuleCmd::Apply(const RuleEditState& state) {
  HTREEITEM item = m_pView->RuleItemAt(state.ruleIndex);
  m_pView->GetTreeCtrl()->EnsureVisible(item);
  m_pView->ApplySelector(item, state.selector);
}

void CQVCssUndoRedoManager::CEditPropertyCmd::Apply(const PropertyEditState& state) {
  HTREEITEM item = m_pView->PropertyItemAt(state.ruleIndex, state.propertyIndex);
  // The index can lead to something other than a property if the tree has changed; stopping here
  // keeps the edit off the wrong item.
  if (!m_pView->IsPropertyItem(item)) throw CommandFailed();
  m_pView->GetTreeCtrl()->EnsureVisible(item);
  m_pView->ApplyProperty(item, state.name, state.value);
}

// ---------------------------------------------------------------------------
// Rules added and removed

void CQVCssUndoRedoManager::CRuleCmd::Capture(HTREEITEM ruleItem) {
  // Has to run while the rule is still in the sheet, because its position, parents and leading
  // text are read from there.
  css::CssRule* rule = RuleOfItem(m_pView, ruleItem);
  m_nRuleIndex = m_pView->RuleIndexOf(ruleItem);
  m_bEnabled = rule->is_enabled() ? 1 : 0;
  m_strText = utl::ToWxString(rule->content_as_string(true));
  // Enabled state and line info are stored apart from the text, as Restore applies them separately
  // to the newly parsed rule.
  m_line.import_line_info(*rule);
  m_properties.clear();
  // Makes one record per child, nested rules included, so that a record's position equals the
  // child's position when Restore walks the new rule.
  for (const css::CssEntityPtr& child : rule->children()) {
    PropertyRecord record;
    record.enabled = child->is_enabled() ? 1 : 0;
    record.line.import_line_info(*child);
    m_properties.push_back(record);
  }
  m_leading = rule->leading_text();
  // The child positions from the shown sheet down to the rule.
  m_path.clear();
  css::CssEntity* at = rule;
  while (at != nullptr && at != m_pView->m_pStyleSheet) {
    css::CssEntity* parent = at->parent();
    css::detail::CssEntityContainer* list = parent != nullptr ? parent->as_container() : nullptr;
    if (list == nullptr) break;
    // Inserting at the front turns the upward walk into a top-down path. A rule that is child 1 of
    // a block that is child 3 of the sheet gives {3, 1}.
    m_path.insert(m_path.begin(), ChildIndex(*list, at));
    at = parent;
  }
  // A walk that never reached the shown sheet leaves a partial path, which would lead Restore
  // astray. An empty path makes it place the rule by its previous neighbour instead.
  if (at == nullptr || at != m_pView->m_pStyleSheet) m_path.clear();
}

void CQVCssUndoRedoManager::CRuleCmd::Remove() {
  HTREEITEM item = m_pView->RuleItemAt(m_nRuleIndex);
  // Checked before anything is changed, so a stale index cannot remove another kind of item.
  if (!m_pView->IsRuleItem(item)) throw CommandFailed();
  m_pView->GetTreeCtrl()->EnsureVisible(item);
  m_pView->RemoveRule(item, false);
}

void CQVCssUndoRedoManager::CRuleCmd::Restore() {
  // Works in a fixed order: find the places in the view and the sheet, parse and insert the rule,
  // build its items, then bind and announce it. The lookups that can throw CommandFailed come
  // before the first change.
  CExTreeCtrl* tree = m_pView->GetTreeCtrl();
  css::CssEntity* sheet = m_pView->m_pStyleSheet;
  css::detail::CssEntityContainer* sheetList = sheet != nullptr ? sheet->as_container() : nullptr;
  if (sheetList == nullptr) throw CommandFailed();
  // Where the items go: first, or after the previous rule's blank item.
  HTREEITEM after = TVI_FIRST;
  css::CssEntity* previous = nullptr;
  if (m_nRuleIndex > 0) {
    HTREEITEM previousItem = m_pView->RuleItemAt(m_nRuleIndex - 1);
    previous = m_pView->EntityOf(previousItem);
    // A rule's item is followed by its closing item and then a blank separator, so two steps along
    // from the previous rule lead to the place after its separator.
    HTREEITEM closing = tree->GetNextSiblingItem(previousItem);
    after = closing != nullptr ? tree->GetNextSiblingItem(closing) : nullptr;
    if (after == nullptr || previous == nullptr) throw CommandFailed();
  }
  // The block the rule left: the path's containers, each still there.
  css::detail::CssEntityContainer* block = m_path.empty() ? nullptr : sheetList;
  // Follows all but the last path entry, which is the position inside the innermost block. For {3,
  // 1} it descends into child 3, and InsertAt later uses index 1. A missing child or one that
  // holds no children sets block to null and ends the descent.
  for (std::size_t i = 0; block != nullptr && i + 1 < m_path.size(); ++i) {
    css::CssEntity* child = nullptr;
    int index = 0;
    for (const css::CssEntityPtr& at : block->children()) {
      if (index++ == m_path[i]) {
        child = at.get();
        break;
      }
    }
    block = child != nullptr ? child->as_container() : nullptr;
  }

  // This is a new object, so pointers to the removed rule do not refer to it; the items have to be
  // bound again below.
  std::shared_ptr<css::CssRule> rule = css::CssRule::create_and_build(CommandText(m_strText));
  if (block != nullptr) {
    InsertAt(*block, m_path.back(), rule, m_leading);
  } else if (previous == nullptr) {
    sheetList->push_front(rule, true);
  } else {
    // Without a usable path the rule goes right after the previous one. If that one is the last
    // child of its parent, the rule is appended to that parent, which need not be the sheet
    // itself.
    css::CssEntityIterator at = css::iterator_of(previous, css::CssEntityType::all);
    if (!at.at_end()) ++at;
    if (at.at_end() && previous->parent() != nullptr) {
      previous->parent()->as_container()->push_back(rule, true);
    } else {
      sheetList->insert(at, rule, true);
    }
  }
  // The rule was parsed from its own text alone, so its place in the source has to come from the
  // record.
  rule->import_line_info(m_line);

  HTREEITEM item =
      tree->InsertItem(utl::ToWxString(rule->selector_text()).Trim(true).Trim(false), TVI_ROOT, after);
  m_pView->SetRuleSuffix(item, rule.get());
  // A rule may hold nothing or only nested rules; it then gets no image, even when enabled.
  const bool hasProperties = std::any_of(rule->children().begin(), rule->children().end(),
                                         [](const css::CssEntityPtr& child) { return child->as_property(); });
  if (m_bEnabled) {
    m_pView->ShowRuleLook(item, true);
    if (!hasProperties) tree->SetItemImage(item, CQVCssTreeView::kImageNone, CQVCssTreeView::kImageNone);
  } else {
    rule->set_enabled(false);
    m_pView->ShowRuleLook(item, false);
  }
  // Counts children of every kind, as Capture did. For a property, a nested rule and another
  // property, the last one reads record 2, which is why the nested rule's branch also advances the
  // counter.
  std::size_t i = 0;
  for (const css::CssEntityPtr& child : rule->children()) {
    css::CssProperty* property = child->as_property();
    if (property == nullptr) {
      // A nested rule: its items follow the rule's, below.
      ++i;
      continue;
    }
    const wxString label = CQVCssTreeView::FormatPropertyLabel(utl::ToWxString(property->name()),
                                                               utl::ToWxString(property->value()), false);
    HTREEITEM childItem = tree->InsertItem(label, item, TVI_LAST);
    bool on = true;
    // Parsing may yield more children than were recorded; the extra ones keep their parsed line
    // info and are shown as enabled.
    if (i < m_properties.size()) {
      child->import_line_info(m_properties[i].line);
      if (!m_properties[i].enabled) {
        child->set_enabled(false);
        on = false;
      }
    }
    m_pView->ShowPropertyLook(childItem, on);
    m_pView->BindItem(childItem, CQVCssTreeView::kKindProperty, child.get());
    ++i;
  }
  // The add item goes in after the property items. The closing item and separator then follow the
  // rule, and nested rules are chained behind the separator, with last carrying the place for the
  // next one.
  m_pView->InsertAddItem(item);
  HTREEITEM closing = m_pView->InsertClosingItem(item);
  HTREEITEM last = m_pView->InsertSeparatorItem(closing);
  for (css::CssRule* nested : css::listed_rules(*rule)) last = m_pView->InsertRuleItems(last, nested);
  tree->Expand(item, TVE_EXPAND);
  tree->EnsureVisible(item);
  m_pView->BindItem(item, CQVCssTreeView::kKindRule, rule.get());
  // Comes last, once the new rule and its items are in place and bound to each other.
  m_pView->PropagateCssEntity(rule.get());
}

// ---------------------------------------------------------------------------
// Properties added and removed

void CQVCssUndoRedoManager::CPropertyCmd::Capture(HTREEITEM propertyItem) {
  css::CssProperty* property = PropertyOfItem(m_pView, propertyItem);
  m_nRuleIndex = m_pView->RuleIndexOf(propertyItem);
  // Two positions are kept: this one is for the view, m_nChildIndex for the rule's full child
  // list. They can differ, since a nested rule is a child but has its items outside the parent
  // rule's property items.
  m_nPropertyIndex = m_pView->PropertyIndexOf(propertyItem);
  m_bEnabled = property->is_enabled() ? 1 : 0;
  m_strText = utl::ToWxString(property->content_as_string(true));
  m_line.import_line_info(*property);
  m_leading = property->leading_text();
  css::CssEntity* rule = property->parent();
  // -1 marks an unknown child position, for which Restore falls back on the property index.
  m_nChildIndex =
      rule != nullptr && rule->as_container() != nullptr ? ChildIndex(*rule->as_container(), property) : -1;
}

void CQVCssUndoRedoManager::CPropertyCmd::Remove() {
  HTREEITEM item = m_pView->PropertyItemAt(m_nRuleIndex, m_nPropertyIndex);
  // Guards against removing a different kind of item when the index no longer fits the tree.
  if (!m_pView->IsPropertyItem(item)) throw CommandFailed();
  m_pView->GetTreeCtrl()->EnsureVisible(item);
  m_pView->RemoveProperty(item);
}

void CQVCssUndoRedoManager::CPropertyCmd::Restore() {
  CExTreeCtrl* tree = m_pView->GetTreeCtrl();
  HTREEITEM ruleItem = m_pView->RuleItemAt(m_nRuleIndex);
  css::CssRule* rule = RuleOfItem(m_pView, ruleItem);
  HTREEITEM after = TVI_FIRST;
  // The first property has no predecessor and goes to the top; any other needs the property before
  // it as an anchor. A missing anchor throws before the rule is touched.
  if (m_nPropertyIndex > 0) {
    after = m_pView->PropertyItemAt(m_nRuleIndex, m_nPropertyIndex - 1);
    if (!m_pView->IsPropertyItem(after)) throw CommandFailed();
  }
  // The inline style flag is taken from the rule now in the tree, so the property is built for the
  // kind of rule that will hold it.
  std::shared_ptr<css::CssProperty> property =
      css::CssProperty::create_and_build(CommandText(m_strText), rule->is_inline_style());
  InsertAt(*rule, m_nChildIndex >= 0 ? m_nChildIndex : m_nPropertyIndex, property, m_leading);
  property->import_line_info(m_line);
  HTREEITEM item =
      tree->InsertItem(CQVCssTreeView::FormatPropertyLabel(utl::ToWxString(property->name()),
                                                           utl::ToWxString(property->value()), false),
                       ruleItem, after);
  if (m_bEnabled) {
    // The state is set in both cases, so the recorded one wins whatever state parsing produced.
    property->set_enabled(true);
    m_pView->ShowPropertyLook(item, true);
  } else {
    property->set_enabled(false);
    m_pView->ShowPropertyLook(item, false);
  }
  tree->EnsureVisible(item);
  m_pView->BindItem(item, CQVCssTreeView::kKindProperty, property.get());
  // Done after the property has its state and its item is bound, so the rule is synced with the
  // property already back. Skipped in style mode.
  if (!m_pView->m_bStyleMode) m_pView->SyncRuleState(ruleItem);
  m_pView->PropagateCssEntity(rule);
}

// ---------------------------------------------------------------------------
// Switches

void CQVCssUndoRedoManager::CChangeRuleStateCmd::Capture(HTREEITEM ruleItem) {
  // Must run before the switch: m_bEnabled holds the old state, which Undo sets again and Redo
  // inverts.
  css::CssRule* rule = RuleOfItem(m_pView, ruleItem);
  m_nRuleIndex = m_pView->RuleIndexOf(ruleItem);
  m_bEnabled = rule->is_enabled() ? 1 : 0;
  m_propertyStates.clear();
  for (const css::CssEntityPtr& child : rule->children())
    m_propertyStates.push_back(child->is_enabled() ? 1 : 0);
}

void CQVCssUndoRedoManager::CChangeRuleStateCmd::Undo() {
  HTREEITEM item = m_pView->RuleItemAt(m_nRuleIndex);
  if (!m_pView->IsRuleItem(item)) throw CommandFailed();
  m_pView->GetTreeCtrl()->EnsureVisible(item);
  // The rule is switched first and the recorded states follow, so they have the last word over
  // anything the rule's switch does to its properties.
  m_pView->SetRuleEnabled(item, m_bEnabled != 0);
  for (std::size_t i = 0; i < m_propertyStates.size(); ++i) {
    m_pView->SetPropertyEnabled(m_pView->PropertyItemAt(m_nRuleIndex, static_cast<int>(i)),
                                m_propertyStates[i] != 0);
  }
}

void CQVCssUndoRedoManager::CChangeRuleStateCmd::Redo() {
  HTREEITEM item = m_pView->RuleItemAt(m_nRuleIndex);
  if (!m_pView->IsRuleItem(item)) throw CommandFailed();
  m_pView->GetTreeCtrl()->EnsureVisible(item);
  // The stored state is the one before the switch, so redoing means its opposite: a recorded 1
  // disables the rule.
  m_pView->SetRuleEnabled(item, m_bEnabled == 0);
}

CQVCssUndoRedoManager::CChangePropertyStateCmd::CChangePropertyStateCmd(CQVCssTreeView* view,
                                                                        HTREEITEM propertyItem)
    : CCommand(view) {
  // A wrong item makes the constructor throw, so no command comes into being, and Record reports
  // false when this happens inside its capture.
  css::CssProperty* property = PropertyOfItem(view, propertyItem);
  m_nRuleIndex = view->RuleIndexOf(propertyItem);
  m_nPropertyIndex = view->PropertyIndexOf(propertyItem);
  m_bEnabled = property->is_enabled() ? 1 : 0;
}

void CQVCssUndoRedoManager::CChangePropertyStateCmd::Undo() {
  HTREEITEM item = m_pView->PropertyItemAt(m_nRuleIndex, m_nPropertyIndex);
  if (!m_pView->IsPropertyItem(item)) throw CommandFailed();
  m_pView->GetTreeCtrl()->EnsureVisible(item);
  // Sets the recorded state outright instead of toggling, so the result does not depend on the
  // property's current state.
  m_pView->SetPropertyEnabled(item, m_bEnabled != 0);
}

void CQVCssUndoRedoManager::CChangePropertyStateCmd::Redo() {
  HTREEITEM item = m_pView->PropertyItemAt(m_nRuleIndex, m_nPropertyIndex);
  if (!m_pView->IsPropertyItem(item)) throw CommandFailed();
  m_pView->GetTreeCtrl()->EnsureVisible(item);
  // Derives the new state from the recorded one: 0 before the switch means the property is enabled
  // here.
  m_pView->SetPropertyEnabled(item, m_bEnabled == 0);
}
