#pragma once

// The CSS tab's rule tree: every rule of one style sheet of the background
// document, the rules of nested blocks (@media, @supports, ...) among the
// sheet's own in document order, each rule as three root items with its
// properties below; edited in place with live preview, with its own undo
// history, which every new sheet empties. A sheet the document may not
// read shows string 813 instead.
//
//   auto* tree = new CQVWebToolCssTreeView();
//   tree->Create(parent, wxID_ANY);
//   tree->ShowStyleSheet(sheet);     // the tree, loaded; Undo and Redo empty
//   tree->RevealEntity(rule);        // its items scrolled into view
//
// Each change made in the tree counts the usage value
// "webtool_css_modified_n".
//
// User-interface thread only.

#include <memory>

#include "app/webtools/css_tree_view.h"

class CQVWebToolController;
class wxMenu;

class CQVWebToolCssTreeView : public CQVCssTreeView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolCssTreeView);

 public:
  CQVWebToolCssTreeView();

  // Rebuilds the tree for sheet (null: an empty tree).
  void ShowStyleSheet(css::CssEntity* sheet);
  // Drop-highlights the entity's item and brings it (with a rule's closing
  // item) into view; an entity without an item changes nothing.
  void RevealEntity(css::CssEntity* entity);
  void OnCssChanged() override;
  // The shown sheet's change counts, noted after each change of this tree
  // (and at each build); HistoryIsCurrent is false once the sheet changed
  // in another way since, when the history's positions may be stale.
  void NoteSheetVersions();
  bool HistoryIsCurrent() const;
  // Undo and Redo, as the base's, of a history that still fits the shown
  // sheet. One the sheet outgrew (changed elsewhere, as by the Style tab:
  // its items may stand for declarations that are gone) is not replayed:
  // the tree is built anew, its history empty, and a notice says so when
  // there was a step to take.
  void Undo() override;
  void Redo() override;
  static const char* const kStaleHistoryNotice;

  // The context menu for a right click at a screen point: the point's item
  // becomes the context item, and the commands that cannot act on it are
  // greyed. Null when the menu resource is missing.
  std::unique_ptr<wxMenu> MakeContextMenu(const wxPoint& screenPoint) override;

  CQVWebToolController* m_pController = nullptr;
  std::uint32_t m_nStructureVersion = 0;
  std::uint32_t m_nValueVersion = 0;

 protected:
  void AddEntities(css::CssEntity* container);
  HTREEITEM AddRuleItems(css::CssRule* rule);
  void AddPropertyItem(css::CssEntity* property, HTREEITEM ruleItem);

 private:
  // True when the history no longer fits: the tree is then built anew.
  bool DropStaleHistory();
};
