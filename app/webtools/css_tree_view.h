#pragma once

// The CSS rule tree: rules of the background document as an editable tree
// whose every change is, in this order, an edit of the document's CSS
// model, a command in the view's undo history (when it has one), and the
// changed sheet (or inline style) sent to every engine of the current
// workspace. The CSS tab's tree and the inspector's style view derive from
// it and fill it.
//
//   view->m_pStyleSheet = sheet;               // where new rules go
//   HTREEITEM rule = view->GetTreeCtrl()->InsertItem(selector);
//   ...                                        // a derived view fills the tree
//   view->SetPropertyEnabled(property, false); // model, look, engines
//
// Layout: every rule takes three consecutive root items (the rule with the
// suffix " {", a closing item "}", a blank item); the rule's properties are
// its children, followed by an add item (a plus). Item kinds: 1 rule, 2
// property, 3 property made in style mode, 4 add item, 0 closing and blank
// items. Icons (picture 350): 0 none, 1 on, 2 off, 3 add. A rule shows on
// while any of its properties is on, off when all are off, and no icon
// without properties.
//
// Editing in place: a click on a rule's or property's label opens its
// text (a rule's selector, a property's "name:value"); every 200 ms the
// typed text is applied to the model and the engines (the preview); Enter,
// Tab or a typed ';' commit and go on to the next property, a new one at
// the end, then the next rule; Escape puts the start text back (a new
// item goes). Every edit ends through the tree's label editor and is
// committed once, whichever way it ends (Enter, Tab, ';', a click on
// another label, the field losing the keyboard, Undo or Redo with the
// field open, CommitEdit from outside), with the new-ness and snapshot it
// began with: one undo command per committed change. Up and Down step a
// property's value through the values the engine's value list offers.
//
// The tree keeps raw pointers to the document's entities: empty it
// (ClearTree) before the document it shows is replaced.
//
// User-interface thread only.

#include <wx/imaglist.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/webtools/css_undo_redo_manager.h"
#include "app/webtools/web_tree_view.h"

namespace css {
class CssEntity;
class CssProperty;
class CssRule;
}  // namespace css

class wxCommandEvent;
class wxContextMenuEvent;
class wxMenu;
class wxTimerEvent;
class wxUpdateUIEvent;

class CQVCssTreeView : public CQVWebTreeView {
  wxDECLARE_DYNAMIC_CLASS(CQVCssTreeView);

 public:
  // Item kinds.
  static constexpr int kKindNone = 0;
  static constexpr int kKindRule = 1;
  static constexpr int kKindProperty = 2;
  static constexpr int kKindStyleProperty = 3;
  static constexpr int kKindAdd = 4;
  // Icons.
  static constexpr int kImageNone = 0;
  static constexpr int kImageOn = 1;
  static constexpr int kImageOff = 2;
  static constexpr int kImageAdd = 3;
  // Colours (COLORREF, 0x00BBGGRR).
  static constexpr std::uint32_t kRuleColor = 0xDC6400;      // RGB(0, 100, 220)
  static constexpr std::uint32_t kPropertyColor = 0x004600;  // RGB(0, 70, 0)
  static constexpr std::uint32_t kGreyColor = 0x969696;      // RGB(150, 150, 150)
  // The closing suffix's left edge.
  static constexpr int kClosingSuffixX = 25;
  // The preview timer.
  static constexpr int kPreviewTimerId = 1;
  static constexpr int kPreviewPeriodMs = 200;
  // The picture of the icons.
  static constexpr unsigned int kIconsBitmap = 350;

  CQVCssTreeView();
  ~CQVCssTreeView() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // Also empties the undo history.
  void OnClearTree() override;

  // The context menu for a right click at a screen point, its commands that
  // cannot act greyed; null for none (here: none, and the click goes on to
  // the parent).
  virtual std::unique_ptr<wxMenu> MakeContextMenu(const wxPoint& screenPoint);

  // Called after every change this view makes (commits and cancels
  // included); nothing here.
  virtual void OnCssChanged();
  // Called once an in-place edit has ended, committed or cancelled, after
  // its commit; nothing here.
  virtual void OnEditEnded();
  virtual void AddRuleBefore(HTREEITEM ruleItem);
  virtual void AddRuleAfter(HTREEITEM ruleItem);
  virtual void AddRuleToEnd();
  virtual void AddPropertyBefore(HTREEITEM ruleItem, HTREEITEM propertyItem);
  virtual void AddPropertyAfter(HTREEITEM ruleItem, HTREEITEM propertyItem);
  virtual void AddPropertyToEnd(HTREEITEM ruleItem);

  // Item set-up (also for derived views filling the tree and the undo
  // commands re-creating items).
  void InitRuleItem(HTREEITEM item, css::CssRule* rule);
  void InitPropertyItem(HTREEITEM item, css::CssProperty* property);
  HTREEITEM InsertAddItem(HTREEITEM ruleItem);
  HTREEITEM InsertClosingItem(HTREEITEM after);
  HTREEITEM InsertSeparatorItem(HTREEITEM after);
  // The items of a rule of the model as a fill shows them (rule, its
  // properties, add, closing and separator item), at root level after
  // `after`; returns the separator item.
  HTREEITEM InsertRuleItems(HTREEITEM after, css::CssRule* rule);
  // Takes a rule's items (rule, children, closing and separator item) out
  // of the tree; the model is left alone.
  void RemoveRuleItems(HTREEITEM ruleItem, css::CssRule* rule);
  // Icon and colour of a rule or property item by its state; an item that
  // already looks so is left alone (each change repaints the tree whole).
  void ShowRuleLook(HTREEITEM ruleItem, bool on);
  void ShowPropertyLook(HTREEITEM propertyItem, bool on);
  // Whether the item shows image in both states and its label in color.
  bool HasLook(HTREEITEM item, int image, std::uint32_t color) const;
  // Item kind, data and index entry.
  void BindItem(HTREEITEM item, int kind, css::CssEntity* entity);
  // The serial number (css::CssEntity::serial) of the entity the item was
  // bound to; 0 for none. Unlike the item data, it tells the entity from a
  // later one at the same address once the document has freed it.
  std::uint64_t SerialOf(HTREEITEM item) const;
  // The item's drawing record, made with the defaults when it has none.
  // Written in place (the tree is repainted whole, not row by row: a
  // row's place costs a walk over the shown rows after every insert).
  CExTreeCtrl::TREEITEMDATA& ItemRecord(HTREEITEM item);
  void SetSuffix(HTREEITEM item, const wxString& suffix, int x);
  // A rule item's suffix: " {", then the blocks the rule stands in
  // ("@media (max-width:600px)"), so that a rule that applies only under a
  // condition never looks like one that always applies.
  // A rule whose condition only a layout can decide (an @container query
  // of a container whose size is not known) says so after its blocks.
  static wxString RuleSuffix(const css::CssEntity* rule, bool dependsOnLayout = false);
  void SetRuleSuffix(HTREEITEM ruleItem, const css::CssEntity* rule, bool dependsOnLayout = false);

  // Model operations; each returns the new entity (its container owns it).
  css::CssRule* CreateRuleAtEnd(css::CssEntity* container);
  css::CssRule* CreateRuleBefore(css::CssEntity* container, css::CssEntity* entity);
  css::CssRule* CreateRuleAfter(css::CssEntity* container, css::CssEntity* entity);
  css::CssProperty* CreatePropertyAtEnd(css::CssRule* rule, const wxString& name, const wxString& value);
  css::CssProperty* CreatePropertyBefore(css::CssRule* rule, css::CssEntity* property, const wxString& name,
                                         const wxString& value);
  css::CssProperty* CreatePropertyAfter(css::CssRule* rule, css::CssEntity* property, const wxString& name,
                                        const wxString& value);

  // Changes.
  void SetRuleEnabled(HTREEITEM ruleItem, bool on);
  void SetPropertyEnabled(HTREEITEM propertyItem, bool on);
  void ShowRuleState(HTREEITEM ruleItem, bool on);
  void ShowPropertyState(HTREEITEM propertyItem, bool on);
  void SyncRuleState(HTREEITEM ruleItem);
  void ApplySelector(HTREEITEM ruleItem, const wxString& text);
  void ApplyProperty(HTREEITEM propertyItem, const wxString& name, const wxString& value);
  // Removes the rule with the rules nested in it, their items with it.
  void RemoveRule(HTREEITEM ruleItem, bool isNew);
  void RemoveProperty(HTREEITEM propertyItem);

  // Queries.
  css::CssEntity* EntityOf(HTREEITEM item) const;
  int KindOf(HTREEITEM item) const;
  bool IsRuleItem(HTREEITEM item) const;
  bool IsPropertyItem(HTREEITEM item) const;
  bool RuleHasNoProperties(HTREEITEM ruleItem) const;
  HTREEITEM NextRuleItem(HTREEITEM ruleItem) const;
  HTREEITEM NextPropertyItem(HTREEITEM propertyItem) const;
  HTREEITEM FindRuleItem(css::CssEntity* entity) const;
  // Positions; throw std::exception when there is no such item. A rule
  // item off the three-item rhythm of the root level (a stray root item
  // before it) has no position: RuleItemAt would not find it again.
  HTREEITEM RuleItemAt(int index) const;
  HTREEITEM PropertyItemAt(int ruleIndex, int propertyIndex) const;
  int RuleIndexOf(HTREEITEM item) const;
  int PropertyIndexOf(HTREEITEM propertyItem) const;
  // A label changed without moving any item (the root items' order is
  // kept across it).
  void RenameItem(HTREEITEM item, const wxString& text);
  wxString GetPropertyName(css::CssEntity* property) const;
  // The properties made in style mode that still exist (the document may
  // have freed one since, removed elsewhere), in order of creation.
  std::vector<css::CssEntity*> GetAddedProperties() const;

  // Editing.
  // False for an empty text or one without ':'. Otherwise name is what
  // stands before the first ':', value what follows without any ';'; true
  // when both hold more than white space.
  static bool SplitPropertyText(const wxString& text, wxString* name, wxString* value);
  // editForm: "name:value" as given; else "name: value;" trimmed.
  static wxString FormatPropertyLabel(const wxString& name, const wxString& value, bool editForm);
  void BeginEdit(HTREEITEM item);
  // Ends the open edit with its text and commits it; isNew and removed (may
  // be null) tell what the commit did. Nothing without an open edit.
  void CommitEdit(bool* isNew = nullptr, bool* removed = nullptr);
  void CommitAndAdvance();
  void CancelEdit();
  void StepValueUp();
  void StepValueDown();
  // The preview's tick (only id 1 acts).
  void OnTimer(int id);
  bool IsPreviewRunning() const { return m_previewTimer.IsRunning(); }
  // The item whose edit is open, or null.
  HTREEITEM GetEditItem() const;

  // Undo and Redo of the history, an open edit committed first. Nothing
  // without a history. A step that fails is reported (a notice), and the
  // history is then empty.
  virtual void Undo();
  virtual void Redo();
  bool CanUndo() const { return m_pUndoManager != nullptr && m_pUndoManager->CanUndo(); }
  bool CanRedo() const { return m_pUndoManager != nullptr && m_pUndoManager->CanRedo(); }

  // The three effects' roads, each a call of the workspace CSS propagation
  // (the whole sheet or inline style of the entity each time), and the
  // recording of a command: capture makes it (with new) from the tree as it
  // is, or null when there is nothing to record. True without a history
  // (capture is not called). A capture that fails records nothing, is
  // reported (a notice) and answers false: the caller then refuses its
  // change, or takes it back, so that no change goes unrecorded.
  virtual void PropagateCssEntity(css::CssEntity* entity);
  virtual void PropagateStyleSheet(css::CssEntity* sheet);
  virtual void PropagateInlineStyleRemoval(css::CssRule* rule);
  virtual bool Record(const std::function<CQVCssUndoRedoManager::CCommand*()>& capture);
  // A notice about the history (a change refused, a step that failed), in
  // a message box once the current event is done: an edit may end inside
  // the tree's own handlers.
  virtual void ShowHistoryNotice(const wxString& text);
  static const char* const kNotRecordedNotice;
  static const char* const kUndoFailedNotice;
  static const char* const kRedoFailedNotice;

  // Commands on the context item (the item the last right click hit); an
  // item of the wrong kind, or none, does nothing.
  void OnAddRuleBefore();
  void OnAddRuleAfter();
  void OnAddRuleToEnd();
  void OnAddPropertyBefore();
  void OnAddPropertyAfter();
  void OnAddPropertyToEnd();
  void OnRemoveRule();
  void OnRemoveProperty();

  HTREEITEM m_hNewItem = nullptr;
  wxImageList m_imageList;
  wxString m_strEditStartText;
  wxString m_strLastEditText;
  static constexpr wchar_t kNameSeparator = L':';
  static constexpr wchar_t kTerminator = L';';
  css::CssEntity* m_pStyleSheet = nullptr;
  // Style mode (the Style tab): every change reaches the model as it does
  // outside it (a rule switched with its declarations, a rule's state
  // following its declarations), while the icons and colours are left to
  // the derived view, which shows the element's summary after the change.
  int m_bStyleMode = 0;
  CQVCssUndoRedoManager* m_pUndoManager = nullptr;
  CQVCssUndoRedoManager::RuleEditRecord m_ruleEdit;
  CQVCssUndoRedoManager::PropertyEditRecord m_propertyEdit;
  // Held weakly: a property removed elsewhere is freed by the document.
  std::vector<std::weak_ptr<css::CssEntity>> m_addedProperties;
  long m_nEditSelStart = 0;
  long m_nEditSelEnd = -1;
  wxString m_strInlineStyleLabel = "element.style";

 protected:
  long PreCreateWindow(long style) override;
  bool PreTranslateKey(wxKeyEvent& event) override;
  void OnItemLabelEdited(NMTVDISPINFO* info) override;
  void OnItemLabelClick(HTREEITEM item) override;
  void OnItemIconClick(HTREEITEM item) override;

  // The rule item of the context item: its parent, or itself.
  HTREEITEM ContextRule() const;

  // MakeContextMenu's menu at the click's point; from the keyboard (the
  // Menu key, Shift+F10), for the highlighted row and beside it, wherever
  // the pointer is (PlaceContextMenu).
  void OnContextMenu(wxContextMenuEvent& event);

 private:
  // What an edit began with; the commit of that edit uses it and nothing
  // later.
  struct EditSession {
    HTREEITEM item = nullptr;
    bool isNew = false;
    bool rule = false;
    wxString startText;
    bool snapshot = false;  // the record below was taken
    CQVCssUndoRedoManager::RuleEditRecord ruleEdit;
    CQVCssUndoRedoManager::PropertyEditRecord propertyEdit;
  };
  // Commits the session's edit with its final text (the field's). refused:
  // its step could not be recorded, and the change was taken back.
  void CommitSession(const EditSession& session, const wxString& text, bool& removed, bool& refused);
  // A property back to its text when its edit began (nothing for a text
  // that is no property).
  void RestoreProperty(HTREEITEM item, const wxString& startText);
  void OnCommand(wxCommandEvent& event);
  void OnUpdateFind(wxUpdateUIEvent& event);
  void OnTimerEvent(wxTimerEvent& event);
  void StepValue(bool up);
  void ReadEditSelection();
  HTREEITEM RuleOf(HTREEITEM item) const;
  // The label of a rule item: the selector trimmed.
  static wxString RuleLabel(const wxString& selector);

  // The root items in their order, walked again whenever the tree's rows
  // may have changed since: positions are found by index, not by a walk
  // over the siblings for every step of the history.
  const std::vector<HTREEITEM>& RootItems() const;
  bool RootItemsCurrent() const;

  wxTimer m_previewTimer;
  EditSession m_edit;
  // SerialOf's answers, kept from BindItem until the tree is emptied
  // (item handles are never used again).
  std::unordered_map<HTREEITEM, std::uint64_t> m_itemSerials;
  mutable std::vector<HTREEITEM> m_rootItems;
  mutable std::uint64_t m_nRootItemsVersion = 0;
  mutable bool m_bRootItemsKnown = false;
  // A commit is running: an edit ending meanwhile commits nothing more.
  bool m_bCommitting = false;
  // The outcome of the last commit.
  bool m_bLastNew = false;
  bool m_bLastRemoved = false;
  bool m_bLastRefused = false;
  bool m_bLastCommitted = false;
};
