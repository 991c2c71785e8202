#pragma once

// The base of the web tool pane's trees (the element tree, the CSS trees):
// a CExTreeView that derived views fill from the background document, with
// what all of them share: the loading state, a one-line message state, one
// way to empty the tree (with a hook derived views extend), and text search
// over the item labels with the find dialog.
//
//   class CElementTree : public CQVWebTreeView {
//     void Build() { ClearTree(); ... insert items ...; m_bLoaded = 1; }
//   };
//   tree->ShowLoading();            // one "Loading..." item, wait cursor
//   tree->Build();                  // Find is available from now on
//   if (tree->CanFind()) tree->Find();
//
// Search: an item matches when its label (the tree's item text: a
// segmented label's segments joined) contains the find text, exactly with
// "Match case", otherwise both lower-cased. Items are searched depth-first,
// each before its children, collapsed branches too. A found item becomes
// the drop-highlighted one (the tree's current item; the tree has no caret
// selection) and is scrolled into view, its branch expanded; then
// OnItemFound tells the derived view, which does what it does when that
// row is chosen (the element tree shows the row's element in the inspector
// and the engines). Find Next continues after the last found item and
// wraps to the top only when the user says so.
//
// The find dialog belongs to the shell, which installs how it is shown
// with SetFindDialogRunner; without a runner Find acts as if cancelled.
//
// User-interface thread only.

#include <wx/string.h>

#include <functional>

#include "app/controls/context_menu_place.h"
#include "app/controls/ex_tree_view.h"

class wxContextMenuEvent;

class CQVWebTreeView : public CExTreeView {
  wxDECLARE_DYNAMIC_CLASS(CQVWebTreeView);

 public:
  // The loading item's text colour, and the message's: black.
  static constexpr std::uint32_t kPlaceholderColor = 0x000000;

  CQVWebTreeView();
  ~CQVWebTreeView() override;

  // The view and its tree; m_pTree points at the tree afterwards. False
  // when either cannot be made.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  // The wait cursor over an emptied tree holding one "Loading..." item
  // (black, never drawn selected), without icons.
  virtual void ShowLoading();
  // Empties the tree and gives it the arrow cursor back.
  virtual void Clear();
  // Replaces the tree by the message's items, one a line (black, never
  // drawn selected), after ResetForText.
  virtual void ShowText(const wxString& text);
  // What ShowText does before its item; here Clear. The controller calls it
  // when a page fails to load.
  virtual void ResetForText();
  // Runs first in every emptying of the tree, while the items still exist:
  // the tree is no longer loaded and no item is the last found one.
  virtual void OnClearTree();
  // Find or Find Next found item, now highlighted, shown and the last
  // found one. Nothing here.
  virtual void OnItemFound(HTREEITEM item);

  // OnClearTree, then every item and both of the tree's record maps gone,
  // with redrawing off meanwhile. The cursor stays.
  void ClearTree();

  // Asks for a text with the find dialog and searches from the top: the
  // first match is shown; none: the not-found message. Cancel, or an empty
  // text, changes nothing.
  void Find();
  // Searches after the last found item; none there: asks whether to
  // continue from the top, and searches there on Yes (none either: the
  // not-found message).
  void FindNext();
  // Find is of use: the tree is loaded and holds items.
  bool CanFind() const;
  // FindNext is of use: CanFind and a last found item.
  bool CanFindNext() const;

  // How the find dialog is shown: owner, the initial text, and on OK (true)
  // the typed text and the "Match case" state. Null: none, Find cancels.
  using FindDialogRunner = std::function<bool(wxWindow* owner, wxString& text, bool& matchCase)>;
  static void SetFindDialogRunner(FindDialogRunner runner);
  // Shows the installed find dialog (false without one, or on Cancel).
  static bool RunFindDialog(wxWindow* owner, wxString& text, bool& matchCase);

  CExTreeCtrl* m_pTree = nullptr;
  // 1 once a derived view filled the tree with the document's content;
  // cleared by every emptying.
  int m_bLoaded = 0;
  // The last text searched for; survives emptying.
  wxString m_strFindText;
  HTREEITEM m_hLastFound = nullptr;
  int m_bMatchCase = 0;
  // While set, a search reports nothing until it reaches m_hLastFound.
  int m_bSkipToLastFound = 0;

 protected:
  // The first match in pre-order over the whole tree; null for none (or
  // an empty find text).
  HTREEITEM SearchFromTop();
  // The first match after m_hLastFound in pre-order, up to the end.
  HTREEITEM SearchAfterLastFound();
  // The item or its descendants, pre-order, honouring the skip flag.
  HTREEITEM SearchSubtree(HTREEITEM item);
  bool Matches(HTREEITEM item) const;
  // Drop-highlights the item and scrolls it into view.
  void ShowFound(HTREEITEM item);
  // Where the context menu of event opens and whom it is for
  // (PlaceContextMenu): from the keyboard, the highlighted row, brought
  // into view first; row is then its label on the screen (empty for none).
  ContextMenuPlace PlaceMenu(const wxContextMenuEvent& event, wxRect& row);

 private:
  // Inserts the placeholder item with its look.
  void InsertPlaceholder(const wxString& text);
  void GiveFocusToTree();
};
