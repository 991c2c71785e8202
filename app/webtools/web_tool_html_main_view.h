#pragma once

// The element tree of the web tool's HTML tab: the background document's
// page for the inspector's condition target, one item per element, text,
// comment or directive, labelled and coloured like source text. An element
// shows its start tag with its attributes, its children below it and a
// closing-tag item as its last child; an element whose only child is a text
// (not a script) stands on one row with that text and its end tag; a
// childless one ends in "/>" (">" for meta, br, hr and img); script and
// style text comes as numbered lines of at most 130 characters.
//
//   view->SetController(controller);
//   view->BuildTree();                // from the background document
//   view->SelectBody();               // the body is the inspected node
//   view->SelectNode(picked);         // an engine picked an element
//
// Every item carries its node as item data (a closing tag and each text
// line too); the tree's key map leads from a node to its first item once
// ItemOf first needs it (a build only inserts the items). The
// tree shows one line per row, so line breaks inside a label (texts,
// attribute values) are shown as spaces. A row's label is bounded and
// safe to lay out whatever the page holds (MarkupLabel): long names,
// values and texts end in "…", a start tag of thousands of attributes ends
// where the row is full (its tool tip lists them), control characters
// show as pictures, a NUL as U+FFFD and the bidirectional formatting
// characters as references, and the markup keeps its order around text
// written right to left. An item's label (but a script's
// or style's text lines) is made from its node when the tree first needs
// it, for a row drawn or a text read: a page of thousands of elements is
// shown at the cost of its items and the rows on the screen. The view
// keeps the page's trees alive while its items show them.
//
// Choosing a row shows its element (a text, comment or script line row:
// the element it lies in) in the Style, Computed and Layout tabs and marks
// it in every engine of the Design workspace, whichever way it is chosen:
// a click on its label, a right-click on its label (before the menu
// opens), the navigation keys (Up, Down, Page Up, Page Down, Home, End;
// Left and Right fold, unfold and go to the parent or the first child), or
// Find and Find Next landing on it (CQVHtmlInspector::ChooseElement). A row
// outside every element (the doctype) and the loading item show nothing
// and remove the marks. Ctrl+F and F3, the context menu (Find..., Find
// Next) and the frame's Find command search the labels (CQVWebTreeView).
// The menu opened from the keyboard (Shift+F10, the Menu key) is for the
// highlighted row and opens beside it, wherever the pointer is
// (PlaceContextMenu).
//
// The nodes belong to the background document: the controller replaces the
// tree with the loading item before the document loads another page.
// User-interface thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/webtools/element_choice.h"
#include "app/webtools/markup_label.h"
#include "app/webtools/web_tree_view.h"
#include "halcyne/html/meta_tree.h"
#include "tools/module_string.h"

class CQVWebToolController;
class wxCommandEvent;
class wxContextMenuEvent;
class wxUpdateUIEvent;
namespace css {
class CssManipulator;
}
namespace html {
class HtmlNode;
}

class CQVWebToolHtmlMainView : public CQVWebTreeView, private CExTreeCtrl::LabelSource {
  wxDECLARE_DYNAMIC_CLASS(CQVWebToolHtmlMainView);

 public:
  using Segments = std::vector<std::pair<wxString, std::uint32_t>>;

  // Colours (COLORREF, 0x00BBGGRR).
  static constexpr std::uint32_t kMarkupColor = 0x5A2800;      // RGB(0, 40, 90)
  static constexpr std::uint32_t kTagColor = 0xFA6400;         // RGB(0, 100, 250)
  static constexpr std::uint32_t kAttrNameColor = 0xA00000;    // RGB(0, 0, 160)
  static constexpr std::uint32_t kAttrValueColor = 0x141EE6;   // RGB(230, 30, 20)
  static constexpr std::uint32_t kTextColor = 0x0A5A8C;        // RGB(140, 90, 10)
  static constexpr std::uint32_t kCommentColor = 0x328C50;     // RGB(80, 140, 50)
  static constexpr std::uint32_t kLineNumberColor = 0xAA3200;  // RGB(0, 50, 170)
  static constexpr std::uint32_t kLineTextColor = 0x000000;
  // The longest piece of a text line.
  static constexpr int kLinePieceMax = 130;
  // What a row's tool tip shows of a label that leaves something out.
  static constexpr std::size_t kToolTipPieceMax = 4000;
  static constexpr std::size_t kToolTipAttributes = 40;

  CQVWebToolHtmlMainView();
  ~CQVWebToolHtmlMainView() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override;

  void SetController(CQVWebToolController* controller) { m_pController = controller; }
  CQVWebToolController* GetController() const { return m_pController; }

  // Rebuilds the whole tree from the background document's element tree
  // for the inspector's target. A root that is not the document (or none:
  // the trees are not ready, the load failed, the target came later) gives
  // an empty, loaded tree. An exception of the document engine keeps the
  // items inserted so far, not loaded.
  void BuildTree();
  // The first child of a root item whose label holds "body" (any case) is
  // highlighted and its node becomes the inspected one; the engines are not
  // marked.
  void SelectBody();
  // Highlights, expands and reveals the node's first item; nothing for a
  // null node or one without item.
  void SelectNode(const html::HtmlNode* node);
  // The node's first item, null for none: the tree's key map, filled from
  // the items at the first look-up after a build.
  HTREEITEM ItemOf(const html::HtmlNode* node);
  // The rows of element and of its ancestors show their style attributes
  // as they now are. An element's style attribute is its inline style,
  // which the Style tab changes (for the inspected element and the
  // ancestors it inherits from): every row shows it as the document's CSS
  // side holds it, made or made again from there; this brings rows already
  // shown up to date after such a change.
  void ShowStyleAttributes(const html::HtmlNode* element);

  void OnItemLabelClick(HTREEITEM item) override;
  void OnItemKeySelected(HTREEITEM item) override;
  void OnItemFound(HTREEITEM item) override;

  // Where a piece of an over-long text line ends: the length of the piece
  // cut from the start of text (which is longer than kLinePieceMax).
  static size_t FindLineBreak(const wxString& text);
  // A label's text on one row: line breaks as spaces.
  static wxString OneLine(wxString text);

 protected:
  bool PreTranslateKey(wxKeyEvent& event) override;
  // The base's options and TVS_KEYSMOVE.
  long PreCreateWindow(long style) override;

  // What an item's label shows of its node (the item's kind).
  enum LabelForm : int {
    kStartTag = 1,     // an element with children: its start tag
    kEmptyElement,     // "<name .../>", or ">" for meta, br, hr and img
    kElementWithText,  // the start tag, the only child's text, the end tag
    kEndTag,           // the closing-tag item, the last child of the element's
    kInstruction,      // "<name ...?>"
    kText,
    kComment,
    kDeclaration,  // a doctype or a conditional marker: "<name>"
  };

  void OnClearTree() override;
  void InsertNode(const html::HtmlNode* node, HTREEITEM parent);
  void InsertTextLines(const html::HtmlNode* node, HTREEITEM parent);
  HTREEITEM InsertItem(Segments segments, bool alignWithParent, HTREEITEM parent, const html::HtmlNode* node);
  static bool IsScriptElement(const html::HtmlNode* node);
  // An item whose label the tree asks for when it needs it; keyed.
  HTREEITEM InsertLater(HTREEITEM parent, const html::HtmlNode* node, LabelForm form,
                        bool alignWithParent = false);
  // Writes the label of the node's item of that form into m_label.
  void WriteLabel(const html::HtmlNode& node, int form);
  void WriteStartTag(const html::HtmlNode& node);
  void WriteAttribute(const tools::module_wstring& name, const tools::module_wstring& value);
  Label MakeItemLabel(HTREEITEM item, std::intptr_t data, int kind) override;
  // Over a label that leaves something out: the start tag an attribute a
  // line (the first kToolTipAttributes, each value up to kToolTipPieceMax
  // characters), or the text.
  wxString MakeItemToolTip(HTREEITEM item, std::intptr_t data, int kind) override;
  wxString ShortenedLabelToolTip(const html::HtmlNode& node, int kind);
  // Keys each node to its first item, in the order of the rows.
  void IndexItems();

 private:
  // The inspector shows the element of the row (a row without node: none).
  void Choose(ElementChoiceWay way, HTREEITEM item);
  // Find (ID_EDIT_FIND) or Find Next (ID_FIND_NEXT) when of use; other
  // commands nothing.
  void RunFindCommand(int command);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnFind(wxCommandEvent& event);
  void OnFindNext(wxCommandEvent& event);
  void OnUpdateFind(wxUpdateUIEvent& event);
  void OnUpdateFindNext(wxUpdateUIEvent& event);

  CQVWebToolController* m_pController = nullptr;
  MarkupLabel m_label;
  // The page's trees, alive while the items show their nodes, and the CSS
  // side of the same document (the elements' style attributes as they now
  // are).
  html::MetaTree m_pageTrees;
  std::shared_ptr<css::CssManipulator> m_css;
  // Whether the key map holds the items' nodes.
  bool m_bIndexed = false;
};
