/*
 * Shows the style rules that match the inspected element as an editable tree, inside a frame whose
 * tool bar chooses the medium. The inspector's summary drives it: Fill rebuilds the tree from a
 * summary, while UpdateAfterChange matches one against the items already shown. Both rely on
 * m_itemMap, which leads from a summary id to its item and has to lose an entry when the item
 * goes. Undo and redo act on the CSS tab's tree: the frame forwards them there and then fills the
 * view afresh. AttachController comes after Create; until then there is no summary to show.
 */
#include "app/webtools/web_tool_html_style_view.h"

#include <wx/event.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>
#include <vector>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/menu_resources.h"
#include "app/controls/qv_tool_bar.h"
#include "app/controls/tb_combo_box.h"
#include "app/controls/tb_static.h"
#include "app/controls/tool_bar_resources.h"
#include "app/utl/module_text.h"
#include "app/utl/string_table.h"
#include "app/webtools/html_inspector.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_css_frame.h"
#include "app/webtools/web_tool_css_tree_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/workspaces/workspace_css.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/css/css_manipulator.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolHtmlStyleView, CQVCssTreeView);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolHtmlStyleFrame, CChildFrameWnd);
wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolHtmlStyleViewFrame, CViewFrameWnd);

namespace {

constexpr unsigned int kInheritedFromString = 640;
constexpr unsigned int kLineLinkString = 641;
constexpr unsigned int kMediaString = 642;
constexpr int kMediaBoxWidth = 70;
// AttachController offers these in this order and falls back to the first one. The chosen text
// itself goes to ChooseMedia, so the entries are CSS media names and not labels to translate.
const char* const kMedia[] = {"screen", "print",   "projection", "handheld", "tv",
                              "aural",  "braille", "embossed",   "tty",      "all"};

// The window id of a bar slot's control: window ids stay below 0x8000.
constexpr int StyleBarWindowId(int command) {
  // The command must be at least 0x8000, or the id turns negative: 0x8123 gives 0x0123.
  return command - 0x8000;
}

}  // namespace

// ---------------------------------------------------------------------------
// The view

CQVWebToolHtmlStyleView::CQVWebToolHtmlStyleView() {
  m_bStyleMode = 1;
}

bool CQVWebToolHtmlStyleView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style, const wxString& name) {
  if (!CQVCssTreeView::Create(parent, id, pos, size, style, name)) return false;
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnCreateInlineStyle(); }, ID_CREATE_INLINE_STYLE);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnRemoveInlineStyle(); }, ID_REMOVE_INLINE_STYLE);
  return true;
}

// Without valid line information the sheet's title stands alone, and a null sheet counts as an
// empty title. Otherwise title and line replace the first %s and the first %d of the string.
wxString CQVWebToolHtmlStyleView::LinkText(const css::CssRule& rule, const css::CssStyleSheet* sheet) {
  const wxString title = sheet != nullptr ? utl::ToWxString(sheet->title()) : wxString();
  if (!rule.line_info_is_valid()) return title;
  wxString text = utl::LoadString(kLineLinkString);
  text.Replace("%s", title, false);
  // The rule counts its lines from 0 and the link from 1: a line() of 11 reads as 12.
  text.Replace("%d", wxString::Format("%d", rule.line() + 1), false);
  return text;
}

// Queries the style again and rebuilds the whole tree; when no style is found, the items shown
// stay as they are. A change that can bring in rules has to come here, since UpdateAfterChange
// passes over rules that have no item.
void CQVWebToolHtmlStyleView::RefreshStyle() {
  if (m_pController == nullptr) return;
  bool found = false;
  std::shared_ptr<const css::CssStyleSummary> summary;
  m_pController->GetHtmlInspector().QueryInspectedStyle(found, summary, nullptr);
  if (found && summary) Fill(*summary);
}

void CQVWebToolHtmlStyleView::Fill(const css::CssStyleSummary& summary) {
  if (m_pTree == nullptr) return;
  OnClearTree();
  m_pTree->Freeze();
  // These maps and m_itemMap hold item handles, which end with DeleteAllItems. An entry left
  // behind would make a later update set the look of an item that no longer exists.
  m_pTree->m_itemDataMap.clear();
  m_pTree->m_keyMap.clear();
  m_pTree->DeleteAllItems();
  m_pTree->SetImageList(&m_imageList);
  m_itemMap.clear();
  m_addedProperties.clear();
  for (std::size_t g = 0; g < summary.group_count(); ++g) {
    const css::CssStyleSummary::Group& group = summary.group(g);
    // A group of another element holds what the inspected one inherits, and gets a heading naming
    // that element. With one group for the element and one for its parent, a single heading
    // appears, above the parent's rules.
    if (group.element != summary.element()) {
      wxString text = utl::LoadString(kInheritedFromString);
      text.Replace("%s", utl::ToWxString(group.element_text), false);
      HTREEITEM heading = m_pTree->InsertItem(text, kImageNone, kImageNone, TVI_ROOT, TVI_LAST);
      m_pTree->SetItemState(heading, TVIS_BOLD, TVIS_BOLD);
      m_pTree->SetItemHighlight(heading);
      m_pTree->SetItemNoSelection(heading);
    }
    for (const css::CssStyleSummary::MatchedRule& rule : group.rules) {
      HTREEITEM ruleItem = InsertRuleItem(rule);
      for (const css::CssStyleSummary::MatchedProperty& property : rule.properties)
        InsertPropertyItem(ruleItem, TVI_LAST, property);
      // Every rule gets this item, even one without a property to show, because UpdateAfterChange
      // takes a root without children for something other than a rule. Inserting it after the
      // properties keeps it last.
      InsertAddItem(ruleItem);
      m_pTree->Expand(ruleItem, TVE_EXPAND);
    }
  }
  m_pTree->Thaw();
  m_pTree->Refresh();
  // While this is not set, MakeContextMenu disables all its commands.
  m_bLoaded = 1;
}

// Inserts the rule's own row and what closes it; the caller adds the children under the returned
// item afterwards. For a rule that is not an inline style, rule.rule must be set, as its selector
// text is read without a test.
HTREEITEM CQVWebToolHtmlStyleView::InsertRuleItem(const css::CssStyleSummary::MatchedRule& rule) {
  wxString label = rule.is_inline_style ? m_strInlineStyleLabel : utl::ToWxString(rule.rule->selector_text());
  label.Trim(true).Trim(false);
  HTREEITEM item = m_pTree->InsertItem(label, kImageNone, kImageNone, TVI_ROOT, TVI_LAST);
  if (rule.is_inline_style) {
    m_pTree->ClearItemFlag(item);
  } else {
    m_pTree->SetItemLink(item, LinkText(*rule.rule, rule.sheet.get()));
  }
  // What counts is whether the summary lists a property, not whether one is shown: a rule whose
  // properties are all property_not_inherited still gets the rule look. UpdateAfterChange decides
  // in the same way.
  if (rule.properties.empty()) {
    ItemRecord(item).textColor = kRuleColor;
  } else {
    ShowRuleLook(item, rule.enabled);
  }
  SetRuleSuffix(item, rule.rule.get(), rule.depends_on_layout);
  BindItem(item, kKindRule, rule.rule.get());
  m_itemMap[rule.id] = item;
  HTREEITEM closing = InsertClosingItem(TVI_LAST);
  InsertSeparatorItem(closing);
  return item;
}

// The state gives two separate marks. Switched off means the off icon and grey text without a
// strike; overridden means the on icon, the property colour and a strike; other states have the on
// look and no strike.
void CQVWebToolHtmlStyleView::ShowPropertyState(HTREEITEM item, int state) {
  const bool on = state != css::property_switched_off;
  const bool struck = state == css::property_overridden;
  // Most items of an update keep their look: each setter repaints the
  // whole tree, so they are called only for what changes.
  const auto record = m_pTree->m_itemDataMap.find(item);
  if (record != m_pTree->m_itemDataMap.end()) {
    int image = -1, selected = -1;
    m_pTree->GetItemImage(item, image, selected);
    const int wanted = on ? kImageOn : kImageOff;
    // ShowPropertyLook sets icon and colour together, so one difference is enough to call it. A
    // property that goes from plain to overridden differs in neither and gets only the strike-out
    // call below.
    if (image != wanted || selected != wanted ||
        record->second.textColor != (on ? kPropertyColor : kGreyColor))
      ShowPropertyLook(item, on);
    if (record->second.strikeOut != struck) m_pTree->SetItemStrikeOut(item, struck);
    return;
  }
  // An item without a record has no known look to compare with, so both marks are set.
  ShowPropertyLook(item, on);
  m_pTree->SetItemStrikeOut(item, struck);
}

// Returns null, with nothing inserted or mapped, for a property that is not inherited or an entry
// that holds none. The gap this leaves in m_itemMap matters to UpdateAfterChange, which places a
// new item by looking up the property before it.
HTREEITEM CQVWebToolHtmlStyleView::InsertPropertyItem(HTREEITEM ruleItem, HTREEITEM after,
                                                      const css::CssStyleSummary::MatchedProperty& property) {
  if (property.state == css::property_not_inherited || !property.property) return nullptr;
  HTREEITEM item =
      m_pTree->InsertItem(FormatPropertyLabel(utl::ToWxString(property.property->name()),
                                              utl::ToWxString(property.property->value()), false),
                          ruleItem, after);
  ShowPropertyState(item, property.state);
  BindItem(item, kKindProperty, property.property.get());
  m_itemMap[property.id] = item;
  return item;
}

// Brings the tree in line with a changed style without a rebuild, so that rows which stay keep
// their handles. The first pass deletes the items of properties that are gone; the second updates,
// adopts or inserts items in the summary's order. When no style is found the tree is left alone.
void CQVWebToolHtmlStyleView::UpdateAfterChange() {
  if (m_pController == nullptr || m_pTree == nullptr) return;
  const std::vector<css::CssEntity*> added = GetAddedProperties();
  bool found = false;
  std::shared_ptr<const css::CssStyleSummary> summary;
  m_pController->GetHtmlInspector().QueryInspectedStyle(found, summary, &added);
  if (!found || !summary) return;

  // The serial numbers of the properties the summary lists, sorted once
  // for the look-ups below. An item is matched by the serial of the
  // property it was made for, never by the address: the property of an
  // item may have been removed elsewhere (the CSS tab) and freed, and a new
  // one placed at its address.
  std::vector<std::uint64_t> listed;
  // Properties of every state are collected, property_not_inherited too, so a property that merely
  // stops being inherited does not lose its item in the first pass.
  for (std::size_t g = 0; g < summary->group_count(); ++g)
    for (const css::CssStyleSummary::MatchedRule& rule : summary->group(g).rules)
      for (const css::CssStyleSummary::MatchedProperty& property : rule.properties)
        listed.push_back(property.id.entity);
  std::sort(listed.begin(), listed.end());
  // Serial 0 never counts as listed, so an item that has an entity but no serial is deleted in the
  // first pass.
  auto isListed = [&listed](std::uint64_t serial) {
    return serial != 0 && std::binary_search(listed.begin(), listed.end(), serial);
  };

  // Items of properties the summary no longer lists go, with their entries;
  // a rule that showed no property loses its icon.
  for (HTREEITEM root = m_pTree->GetRootItem(); root != nullptr; root = m_pTree->GetNextSiblingItem(root)) {
    // Rule items always hold their add item: the other roots are passed
    // without a look at their records.
    if (m_pTree->GetChildItem(root) == nullptr || !IsRuleItem(root)) continue;
    bool hadProperties = false;
    for (HTREEITEM child = m_pTree->GetChildItem(root); child != nullptr;) {
      // Has to be read before the deletion below, after which child can no longer be asked for its
      // sibling.
      HTREEITEM next = m_pTree->GetNextSiblingItem(child);
      // A rule's children are its properties, which carry their entity,
      // and the add item, which carries none. The entity of a property
      // removed elsewhere (the CSS tab) is gone: it is never read.
      const std::intptr_t entity = m_pTree->GetItemData(child);
      if (entity != 0) {
        // Set before the deletion, so a rule that loses its last property in this pass keeps its
        // icon for now; only an update that finds it already without properties takes the icon
        // away.
        hadProperties = true;
        if (!isListed(SerialOf(child))) {
          // The map is keyed by the summary's id, not by the item, so the entry is found by
          // walking the values. Going on from what erase returns keeps the iterator valid.
          for (auto it = m_itemMap.begin(); it != m_itemMap.end();)
            it = it->second == child ? m_itemMap.erase(it) : std::next(it);
          // The address's entry may name another item by now.
          const auto key = m_pTree->m_keyMap.find(entity);
          if (key != m_pTree->m_keyMap.end() && key->second == child) m_pTree->m_keyMap.erase(entity);
          m_pTree->m_itemDataMap.erase(child);
          m_pTree->DeleteItem(child);
        }
      }
      child = next;
    }
    if (!hadProperties) {
      int image = -1, selected = -1;
      m_pTree->GetItemImage(root, image, selected);
      if (image != -1 || selected != -1) m_pTree->SetItemImage(root, -1, -1);
    }
  }

  for (std::size_t g = 0; g < summary->group_count(); ++g) {
    for (const css::CssStyleSummary::MatchedRule& rule : summary->group(g).rules) {
      const auto ruleAt = m_itemMap.find(rule.id);
      // A rule that joined the style since the last fill has no item and is passed over; only Fill
      // inserts rule items.
      if (ruleAt == m_itemMap.end()) continue;
      HTREEITEM ruleItem = ruleAt->second;
      // This also gives the look back to a rule whose icon the first pass removed, as soon as the
      // summary lists a property for it.
      if (!rule.properties.empty()) ShowRuleLook(ruleItem, rule.enabled);
      for (std::size_t k = 0; k < rule.properties.size(); ++k) {
        const css::CssStyleSummary::MatchedProperty& property = rule.properties[k];
        if (property.state == css::property_not_inherited) continue;
        const auto at = m_itemMap.find(property.id);
        if (at != m_itemMap.end()) {
          ShowPropertyState(at->second, property.state);
          continue;
        }
        // A property made here, not yet known, is adopted: its item is the
        // one made for that very property (by its serial).
        HTREEITEM child = m_pTree->GetChildItem(ruleItem);
        while (child != nullptr &&
               (KindOf(child) != kKindStyleProperty || SerialOf(child) != property.id.entity))
          child = m_pTree->GetNextSiblingItem(child);
        if (child != nullptr) {
          m_pTree->SetItemStrikeOut(child, property.state == css::property_overridden);
          // From here on this is an ordinary property item: its new kind keeps it from being
          // adopted twice, and the map entry lets the next update find it directly.
          BindItem(child, kKindProperty, EntityOf(child));
          m_itemMap[property.id] = child;
          continue;
        }
        HTREEITEM after = nullptr;
        if (k == 0) {
          after = TVI_FIRST;
        } else {
          // Items inserted or adopted earlier in this loop are already mapped, so new neighbours
          // keep their order: with A shown and B and C new, B goes after A and then C after B.
          const auto before = m_itemMap.find(rule.properties[k - 1].id);
          if (before != m_itemMap.end()) after = before->second;
        }
        if (after == nullptr) {
          // No neighbour shown: last among the properties, before the add
          // item.
          HTREEITEM last = nullptr;
          // Reached, for example, when the property before the new one is not inherited and so has
          // no item. Items still waiting to be adopted count as properties here, since only the
          // add item is left out.
          for (HTREEITEM c = m_pTree->GetChildItem(ruleItem); c != nullptr;
               c = m_pTree->GetNextSiblingItem(c))
            if (KindOf(c) != kKindAdd) last = c;
          after = last != nullptr ? last : TVI_FIRST;
        }
        InsertPropertyItem(ruleItem, after, property);
      }
    }
  }
  m_pTree->Refresh();
}

// The tree is updated in place, not refilled, so its rows survive the change. The element tree's
// rows then follow, since their style attributes show the inline style that may just have changed.
void CQVWebToolHtmlStyleView::OnCssChanged() {
  UpdateAfterChange();
  if (m_pController != nullptr) m_pController->GetHtmlInspector().ShowStyleAttributes();
  qvengine::get_statistics_value(u"webtool_html_style_modified_n")++;
}

void CQVWebToolHtmlStyleView::OnEditEnded() {
  if (m_pController != nullptr) m_pController->OnInspectorEditEnded();
}

void CQVWebToolHtmlStyleView::PropagateCssEntity(css::CssEntity* entity) {
  CQVCssTreeView::PropagateCssEntity(entity);
  if (m_pController != nullptr) m_pController->GetHtmlInspector().ShowStyleAttributes();
}

// A click on a property both highlights it and opens it for editing, one on a rule only highlights
// it, and other rows such as headings do not react.
void CQVWebToolHtmlStyleView::OnItemLabelClick(HTREEITEM item) {
  if (IsRuleItem(item)) {
    m_pTree->SelectDropTarget(item);
  } else if (IsPropertyItem(item)) {
    m_pTree->SelectDropTarget(item);
    BeginEdit(item);
  }
}

// Leads from a rule to its place in the CSS tab. Items without an entity, or whose entity is not a
// rule, do nothing.
void CQVWebToolHtmlStyleView::OnItemLinkClick(HTREEITEM item) {
  css::CssEntity* entity = EntityOf(item);
  css::CssRule* rule = entity != nullptr ? entity->as_rule() : nullptr;
  if (rule == nullptr || m_pController == nullptr) return;
  css::CssStyleSheet* sheet = nullptr;
  // The sheet need not be the direct parent: a rule inside an @media block has that block in
  // between, so the walk goes up until it meets a style sheet.
  for (css::CssEntity* up = rule->parent(); up != nullptr && sheet == nullptr; up = up->parent())
    sheet = up->as_style_sheet();
  CQVWebToolCssFrame* css = m_pController->GetCssFrame();
  if (css == nullptr) return;
  // The sheet is chosen before RevealEntity so that the CSS tree is on the rule's own sheet when
  // it looks for the rule.
  css->SelectStyleSheet(sheet);
  if (CQVWebToolTabbedView* tools = m_pController->GetTabbedView())
    tools->SetActiveTab(CQVWebToolTabbedView::kCssTab);
  if (css->GetTreeView() != nullptr) css->GetTreeView()->RevealEntity(rule);
}

// Null when there is no controller, no inspected node or no CSS side of the document. With create
// false it only looks, which lets the context menu ask without giving the element a style.
css::CssRule* CQVWebToolHtmlStyleView::InlineStyle(bool create) const {
  if (m_pController == nullptr) return nullptr;
  const html::HtmlNode* node = m_pController->GetHtmlInspector().GetInspectedNode();
  if (node == nullptr) return nullptr;
  std::shared_ptr<css::CssManipulator> css = m_pController->GetBackgroundDocument().get_css_manipulator();
  if (!css) return nullptr;
  return css->get_inline_style(node, create);
}

// The refill gives the new rule its row, and FindRuleItem can find that row only afterwards; a
// handle taken before RefreshStyle would be dead. The user then starts straight in a new property.
void CQVWebToolHtmlStyleView::OnCreateInlineStyle() {
  css::CssRule* rule = InlineStyle(true);
  if (rule == nullptr) return;
  PropagateCssEntity(rule);
  RefreshStyle();
  if (HTREEITEM item = FindRuleItem(rule)) AddPropertyToEnd(item);
}

void CQVWebToolHtmlStyleView::OnRemoveInlineStyle() {
  css::CssRule* rule = InlineStyle(false);
  if (rule == nullptr) return;
  // The engines first, while the rule still exists.
  RemoveWorkspaceInlineStyle(rule);
  // The tree is emptied while the rule still exists, because its items hold the rule and its
  // properties as their entities. After the removal below, rule must not be used again.
  ClearTree();
  css::remove_inline_style_from_html(rule);
  RefreshStyle();
  if (m_pController != nullptr) m_pController->GetHtmlInspector().ShowStyleAttributes();
}

// Opening the menu has a side effect: the row under the pointer becomes the highlighted one, so
// that the property commands have a visible target. Without a loaded tree every command is
// disabled.
std::unique_ptr<wxMenu> CQVWebToolHtmlStyleView::MakeContextMenu(const wxPoint& screenPoint) {
  std::unique_ptr<wxMenu> menu = LoadMenuResourcePopup(IDR_CSS_RULES);
  if (menu == nullptr || m_pTree == nullptr) return menu;
  auto enable = [&menu](unsigned int command, bool on) {
    menu->Enable(MenuIdOf(static_cast<int>(command)), on);
  };
  const unsigned int all[] = {
      ID_ADD_PROPERTY_BEFORE, ID_ADD_PROPERTY_AFTER,  ID_ADD_PROPERTY_TO_END, ID_REMOVE_PROPERTY,
      ID_CREATE_INLINE_STYLE, ID_REMOVE_INLINE_STYLE, ID_EDIT_FIND,           ID_FIND_NEXT};
  if (!m_bLoaded) {
    for (unsigned int command : all) enable(command, false);
    return menu;
  }
  HTREEITEM item = nullptr;
  const int hit = m_pTree->FindContextItem(screenPoint, item);
  // A hit of 0 means no row to act on, so the four property commands go. A hit of 1 leaves only
  // adding to the end, which needs a rule but no particular property; other hits keep all four.
  if (hit == 0) {
    for (unsigned int command :
         {ID_ADD_PROPERTY_BEFORE, ID_ADD_PROPERTY_AFTER, ID_ADD_PROPERTY_TO_END, ID_REMOVE_PROPERTY})
      enable(command, false);
  } else {
    m_pTree->SelectDropTarget(item);
    if (hit == 1) {
      for (unsigned int command : {ID_ADD_PROPERTY_BEFORE, ID_ADD_PROPERTY_AFTER, ID_REMOVE_PROPERTY})
        enable(command, false);
    }
  }
  const bool inspected =
      m_pController != nullptr && m_pController->GetHtmlInspector().GetInspectedNode() != nullptr;
  // With an inspected node exactly one of the two inline style commands is enabled, depending on
  // whether the style exists; without a node neither is.
  const bool hasInline = inspected && InlineStyle(false) != nullptr;
  enable(ID_CREATE_INLINE_STYLE, inspected && !hasInline);
  enable(ID_REMOVE_INLINE_STYLE, hasInline);
  enable(ID_EDIT_FIND, CanFind());
  enable(ID_FIND_NEXT, CanFindNext());
  return menu;
}

// ---------------------------------------------------------------------------
// The frame

CQVWebToolHtmlStyleFrame::CQVWebToolHtmlStyleFrame() {
  // Has to be set before Create, which expects the base class to have made a view of this class
  // and fails if GetStyleView finds none.
  m_pViewClass = wxCLASSINFO(CQVWebToolHtmlStyleView);
}

bool CQVWebToolHtmlStyleFrame::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                      long style, const wxString& name) {
  if (!CChildFrameWnd::Create(parent, id, pos, size, style, name)) return false;
  if (GetStyleView() == nullptr) return false;
  m_pToolBar = new CQVToolBar;
  if (!m_pToolBar->CreateForDpi(this, IDR_WEBTOOL_STYLE_BAR, IDR_WEBTOOL_STYLE_BAR_120,
                                IDR_WEBTOOL_STYLE_BAR_LARGE, 12, 12))
    return false;
  m_pLabel = InsertToolBarLabel(*m_pToolBar, utl::LoadString(kMediaString) + ":", 0, 0,
                                StyleBarWindowId(ID_WEBTOOL_STYLE_MEDIA_LABEL));
  m_pMediaBox = InsertToolBarComboBox(*m_pToolBar, StyleBarWindowId(ID_WEBTOOL_STYLE_MEDIA), wxCB_READONLY, 1,
                                      ToolBarComboBoxWidthForText(*m_pToolBar, kMediaBoxWidth));
  if (m_pLabel == nullptr || m_pMediaBox == nullptr) return false;
  // Comes after the label and the box are inserted, since a tool bar lays out only the controls it
  // holds when it is realized.
  m_pToolBar->Realize();
  RecalcLayout(true);
  m_pMediaBox->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnMediaChanged(); });
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnUndo(); }, ID_EDIT_UNDO);
  Bind(
      wxEVT_MENU, [this](wxCommandEvent&) { OnRedo(); }, ID_EDIT_REDO);
  // The state comes from the CSS tab's tree, the same one OnUndo steps back, so the command can be
  // enabled here for a change made in that tab.
  Bind(
      wxEVT_UPDATE_UI,
      [this](wxUpdateUIEvent& event) {
        CQVWebToolCssFrame* css = m_pController != nullptr ? m_pController->GetCssFrame() : nullptr;
        event.Enable(css != nullptr && css->GetTreeView()->CanUndo());
      },
      ID_EDIT_UNDO);
  Bind(
      wxEVT_UPDATE_UI,
      [this](wxUpdateUIEvent& event) {
        CQVWebToolCssFrame* css = m_pController != nullptr ? m_pController->GetCssFrame() : nullptr;
        event.Enable(css != nullptr && css->GetTreeView()->CanRedo());
      },
      ID_EDIT_REDO);
  return true;
}

// Can run more than once, and also before Create has made the tool bar, hence the tests: the bar
// is inserted only when it exists and the sizer does not hold it yet. Index 0 puts it ahead of
// what the base class placed.
void CQVWebToolHtmlStyleFrame::PlaceWindows() {
  CChildFrameWnd::PlaceWindows();
  wxBoxSizer* sizer = GetFrameSizer();
  if (sizer != nullptr && m_pToolBar != nullptr && sizer->GetItem(m_pToolBar) == nullptr)
    sizer->Insert(0, m_pToolBar, 0, wxEXPAND);
}

CQVWebToolHtmlStyleView* CQVWebToolHtmlStyleFrame::GetStyleView() const {
  return dynamic_cast<CQVWebToolHtmlStyleView*>(GetChildView());
}

// The controller must not be null, as its inspector is taken at once. Create must have succeeded
// before, or there is no box to fill and no view to hand to the inspector.
void CQVWebToolHtmlStyleFrame::AttachController(CQVWebToolController* controller) {
  m_pController = controller;
  CQVHtmlInspector& inspector = controller->GetHtmlInspector();
  if (m_pMediaBox != nullptr) {
    // Emptied first so that attaching again does not list the media twice.
    m_pMediaBox->Clear();
    for (const char* media : kMedia) m_pMediaBox->Append(media);
    // A filter that is not in the list leaves the box on its first entry, "screen"; the
    // inspector's filter itself is not changed here.
    if (m_pMediaBox->SelectString(-1, inspector.GetMediaFilter()) == wxNOT_FOUND)
      m_pMediaBox->SetSelection(0);
  }
  if (CQVWebToolHtmlStyleView* view = GetStyleView()) {
    view->AttachController(controller);
    inspector.m_pStyleView = view;
  }
}

void CQVWebToolHtmlStyleFrame::OnMediaChanged() {
  const int selected = m_pMediaBox != nullptr ? m_pMediaBox->GetSelection() : wxNOT_FOUND;
  if (selected != wxNOT_FOUND && m_pController != nullptr) {
    const wxString text = m_pMediaBox->GetString(static_cast<unsigned int>(selected));
    CQVHtmlInspector& inspector = m_pController->GetHtmlInspector();
    // The medium is chosen before the refresh, so that the tab is filled for the new one. An empty
    // text leaves the filter alone, but the tab is still refreshed.
    if (!text.empty()) inspector.ChooseMedia(text);
    inspector.RefreshSelectedTab();
  }
  qvengine::get_statistics_value(u"webtool_html_change_media_n")++;
}

// The order matters: the open edit is committed first, then the CSS tab's tree takes the step, and
// only then is the result shown.
void CQVWebToolHtmlStyleFrame::OnUndo() {
  if (m_pController == nullptr) return;
  CommitEdit();
  if (CQVWebToolCssFrame* css = m_pController->GetCssFrame()) css->UndoTree();
  ShowStep();
}

void CQVWebToolHtmlStyleFrame::OnRedo() {
  if (m_pController == nullptr) return;
  CommitEdit();
  if (CQVWebToolCssFrame* css = m_pController->GetCssFrame()) css->RedoTree();
  ShowStep();
}

void CQVWebToolHtmlStyleFrame::CommitEdit() {
  // An edit still open here is a change of its own, made before the step.
  CQVWebToolHtmlStyleView* view = GetStyleView();
  // A null edit item means that no edit is open and there is nothing to commit.
  if (view != nullptr && view->GetEditItem() != nullptr) view->CommitEdit();
}

// Uses m_pController without a test, so callers check it first, as OnUndo and OnRedo do.
void CQVWebToolHtmlStyleFrame::ShowStep() {
  // A step may bring back rules and properties, which only a new fill
  // shows.
  if (CQVWebToolHtmlStyleView* view = GetStyleView()) view->RefreshStyle();
  // The step may have changed an inline style, which the element tree shows as an attribute.
  m_pController->GetHtmlInspector().ShowStyleAttributes();
}
