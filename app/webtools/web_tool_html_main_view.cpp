/*
 * Turns the background document's nodes into rows of a tree control and reports the rows the user
 * picks to the inspector. BuildTree drops the old rows, takes hold of the page's trees and walks
 * them with InsertNode. Apart from the lines of multi-line text, a row stores just a node address
 * and a LabelForm, and MakeItemLabel writes its text when the control asks. The addresses depend
 * on m_pageTrees being held, so the rows must go whenever OnClearTree releases it. ItemOf leads
 * back from a node to its row, and Choose is where the ways of picking a row meet.
 */
#include "app/webtools/web_tool_html_main_view.h"

#include <wx/menu.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/menu_resources.h"
#include "app/utl/module_text.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_controller.h"
#include "halcyne/css/css_manipulator.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_node.h"

wxIMPLEMENT_DYNAMIC_CLASS(CQVWebToolHtmlMainView, CQVWebTreeView);

namespace {

wxString Text(const tools::module_wstring& text) {
  return utl::ToWxString(text);
}

// Whether name, lower-cased code unit by code unit, is lower (given in
// lower case).
bool NameIs(const tools::module_wstring& name, const char16_t* lower) {
  size_t i = 0;
  for (; i < name.size() && lower[i] != 0; ++i) {
    char16_t unit = name[i];
    // Only A to Z are folded; other letters have to match exactly.
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
    if (unit != lower[i]) return false;
  }
  // Both must end together, so a mere prefix does not match: for "scripts" against "script" the
  // loop stops at 6 with a unit of the name left over.
  return i == name.size() && lower[i] == 0;
}

bool NameIs(const html::HtmlNode* node, const char16_t* lower) {
  return NameIs(node->name(), lower);
}

// Asks for the node's bytes to be brought into the cache.
void Prefetch(const html::HtmlNode* node) {
  const char* bytes = reinterpret_cast<const char*>(node);
  // One request for every 64 bytes. The extra one for the last byte matters when the node does not
  // start on a cache line: 128 bytes starting 32 into a 64-byte line touch three lines, and the
  // loop reaches two. These are hints and change no result.
  for (std::size_t at = 0; at < sizeof(html::HtmlNode); at += 64) __builtin_prefetch(bytes + at);
  __builtin_prefetch(bytes + sizeof(html::HtmlNode) - 1);
}

// The same for the list of children of a node (in the cache already) and
// the first of them.
void PrefetchFirstChild(const html::HtmlNode* node) {
  const html::HtmlNodes& children = node->children();
  if (children.empty()) return;
  __builtin_prefetch(children.data());
  Prefetch(children[0]);
}

}  // namespace

CQVWebToolHtmlMainView::CQVWebToolHtmlMainView() = default;

CQVWebToolHtmlMainView::~CQVWebToolHtmlMainView() {
  // The tree outlives this part of the view by a little.
  if (m_pTree != nullptr) m_pTree->SetLabelSource(nullptr);
}

bool CQVWebToolHtmlMainView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                    long style, const wxString& name) {
  if (!CQVWebTreeView::Create(parent, id, pos, size, style, name)) return false;
  // Set before any row goes in, as rows made by InsertLater have no text of their own.
  m_pTree->SetLabelSource(this);
  Bind(wxEVT_CONTEXT_MENU, &CQVWebToolHtmlMainView::OnContextMenu, this);
  Bind(wxEVT_MENU, &CQVWebToolHtmlMainView::OnFind, this, ID_EDIT_FIND);
  Bind(wxEVT_MENU, &CQVWebToolHtmlMainView::OnFindNext, this, ID_FIND_NEXT);
  Bind(wxEVT_UPDATE_UI, &CQVWebToolHtmlMainView::OnUpdateFind, this, ID_EDIT_FIND);
  Bind(wxEVT_UPDATE_UI, &CQVWebToolHtmlMainView::OnUpdateFindNext, this, ID_FIND_NEXT);
  return true;
}

wxString CQVWebToolHtmlMainView::OneLine(wxString text) {
  for (auto it = text.begin(); it != text.end(); ++it) {
    // Replaced one for one, so the length stays the same.
    if (*it == '\n' || *it == '\r') *it = ' ';
  }
  return text;
}

bool CQVWebToolHtmlMainView::IsScriptElement(const html::HtmlNode* node) {
  return NameIs(node, u"script");
}

// Gives the length of the next piece of a text longer than kLinePieceMax. The last space in reach
// is preferred, then the last of the listed punctuation marks, then a hard cut. The break
// character stays with the piece: a space at index 9 gives 10. The result is never 0, so the loop
// in InsertTextLines moves on.
size_t CQVWebToolHtmlMainView::FindLineBreak(const wxString& text) {
  const size_t max = kLinePieceMax;
  const wxString head = text.Left(max);
  size_t at = head.find_last_of(" \n");
  if (at != wxString::npos) return at + 1;
  at = head.find_last_of(";{}()");
  if (at != wxString::npos) return at + 1;
  return max;
}

HTREEITEM CQVWebToolHtmlMainView::InsertItem(Segments segments, bool alignWithParent, HTREEITEM parent,
                                             const html::HtmlNode* node) {
  HTREEITEM item = m_pTree->InsertSegmentedItem(std::move(segments), parent, alignWithParent);
  // The address is what Choose and IndexItems read back to get from the row to the node.
  if (item != nullptr) m_pTree->SetItemData(item, reinterpret_cast<std::intptr_t>(node));
  return item;
}

void CQVWebToolHtmlMainView::InsertTextLines(const html::HtmlNode* node, HTREEITEM parent) {
  wxString text = Text(node->text());
  text.Replace("\t", "  ");
  std::vector<wxString> lines;
  size_t start = 0;
  for (;;) {
    const size_t feed = text.find('\n', start);
    if (feed == wxString::npos) {
      // Text after the last line feed counts only if there is some: "a\nb\n" gives two lines,
      // while an empty line in the middle is kept.
      if (start < text.length()) lines.push_back(text.Mid(start));
      break;
    }
    lines.push_back(text.Mid(start, feed - start));
    start = feed + 1;
  }
  int number = 0;
  for (const wxString& line : lines) {
    ++number;
    size_t at = 0;
    bool first = true;
    // Runs at least once, so an empty line still gets its numbered row.
    do {
      const size_t rest = line.length() - at;
      const size_t length = rest > static_cast<size_t>(kLinePieceMax) ? FindLineBreak(line.Mid(at)) : rest;
      const wxString prefix = first ? wxString::Format("%4d ", number) : wxString("     ");
      InsertItem({{prefix, kLineNumberColor}, {OneLine(line.Mid(at, length)), kLineTextColor}}, false, parent,
                 node);
      at += length;
      first = false;
    } while (at < line.length());
  }
}

// Calls itself for the children, so its depth follows the nesting of the page. An element takes
// one row if it is empty or holds a single text, and otherwise a start tag row with the children
// and the end tag below it.
void CQVWebToolHtmlMainView::InsertNode(const html::HtmlNode* node, HTREEITEM parent) {
  switch (node->kind()) {
    case html::node_kind::element: {
      const html::HtmlNodes& children = node->children();
      if (children.empty()) {
        InsertLater(parent, node, kEmptyElement);
        return;
      }
      // The text goes into the element's own row and its node gets none, so ItemOf finds nothing
      // for that text node. A script is left out here, and its text gets rows of its own.
      if (children.size() == 1 && children[0]->is_text() && !IsScriptElement(node)) {
        InsertLater(parent, node, kElementWithText);
        return;
      }
      HTREEITEM item = InsertLater(parent, node, kStartTag);
      // The nodes lie where the parser left them, seldom in the cache: the
      // siblings ahead are fetched while this one's items go in.
      const std::size_t count = children.size();
      for (std::size_t i = 0; i < count; ++i) {
        // A node is asked for two steps ahead and its first child one step ahead, because reading
        // the child list needs the node itself. With four children, step 0 fetches node 2, and
        // step 1 fetches node 3 and the first child of node 2.
        if (i + 2 < count) Prefetch(children[i + 2]);
        if (i + 1 < count) PrefetchFirstChild(children[i + 1]);
        InsertNode(children[i], item);
      }
      // The end tag is the last child of the start tag's row, so it folds away with the content,
      // but it is aligned with the start tag.
      InsertLater(item, node, kEndTag, true);
      return;
    }
    case html::node_kind::processing_instruction:
      InsertLater(parent, node, kInstruction);
      return;
    case html::node_kind::text:
      InsertLater(parent, node, kText);
      return;
    case html::node_kind::comment:
      InsertLater(parent, node, kComment);
      return;
    case html::node_kind::multiline_text:
      InsertTextLines(node, parent);
      return;
    case html::node_kind::doctype:
    case html::node_kind::conditional_marker:
      InsertLater(parent, node, kDeclaration);
      return;
    default:
      // Hidden conditional content, a nested document and unknown kinds:
      // nothing, nor their children.
      return;
  }
}

HTREEITEM CQVWebToolHtmlMainView::InsertLater(HTREEITEM parent, const html::HtmlNode* node, LabelForm form,
                                              bool alignWithParent) {
  // No text is made here. The control hands the address and the form back to MakeItemLabel as data
  // and kind.
  return m_pTree->InsertSegmentedLater(parent, alignWithParent, reinterpret_cast<std::intptr_t>(node), form);
}

void CQVWebToolHtmlMainView::WriteAttribute(const tools::module_wstring& name,
                                            const tools::module_wstring& value) {
  m_label.Piece(" ", kMarkupColor);
  m_label.Text(name.data(), name.size(), kAttrNameColor);
  m_label.Piece("=\"", kMarkupColor);
  m_label.Text(value.data(), value.size(), kAttrValueColor);
  m_label.Piece("\"", kMarkupColor);
}

void CQVWebToolHtmlMainView::WriteStartTag(const html::HtmlNode& node) {
  const tools::module_wstring& name = node.name();
  m_label.Piece("<", kMarkupColor);
  m_label.Text(name.data(), name.size(), kTagColor);
  // The style attribute as it now is: once the element's inline style is
  // held by the CSS side (read, edited, created or removed), its text
  // stands in the attribute's place, or at the end for a style the element
  // did not have.
  bool held = false, styled = false;
  tools::module_wstring style;
  if (m_css && node.kind() == html::node_kind::element)
    held = m_css->held_style_attribute(&node, styled, style);
  bool styleShown = false;
  for (const html::HtmlAttribute& attribute : node.attributes()) {
    // A label that is full shows no more: the rest is not looked at.
    if (m_label.Full()) return;
    // A held style replaces the attribute's parsed value. If the style was removed, held is true
    // and styled false, and the attribute is left out. Further style attributes are skipped, so
    // the text appears once.
    if (held && NameIs(attribute.name, u"style")) {
      if (styled && !styleShown) WriteAttribute(attribute.name, style);
      styleShown = true;
      continue;
    }
    WriteAttribute(attribute.name, attribute.value);
  }
  // Reached with a held style when the parsed attributes had none, as for a style created in the
  // inspector.
  if (held && styled && !styleShown) WriteAttribute(tools::module_wstring(u"style"), style);
}

// Remakes the labels of the element and of the elements above it. Without held page trees there
// are no rows to match, and an ancestor without a row is passed over.
void CQVWebToolHtmlMainView::ShowStyleAttributes(const html::HtmlNode* element) {
  if (m_pTree == nullptr || m_pageTrees.root() == nullptr) return;
  for (const html::HtmlNode* at = element; at != nullptr; at = at->parent()) {
    if (at->kind() != html::node_kind::element) continue;
    // The element's first row is its start tag (or its one row).
    if (HTREEITEM item = ItemOf(at)) m_pTree->RemakeLabel(item);
  }
}

void CQVWebToolHtmlMainView::WriteLabel(const html::HtmlNode& node, int form) {
  const tools::module_wstring& name = node.name();
  switch (form) {
    case kStartTag:
      WriteStartTag(node);
      m_label.Piece(">", kMarkupColor);
      return;
    case kEmptyElement:
      WriteStartTag(node);
      // These four end in ">" and other empty elements in "/>": <br> but <div/>.
      if (NameIs(&node, u"meta") || NameIs(&node, u"br") || NameIs(&node, u"hr") || NameIs(&node, u"img")) {
        m_label.Piece(">", kMarkupColor);
      } else {
        m_label.Piece("/>", kMarkupColor);
      }
      return;
    // One row for the whole element, such as <p>text</p>; the end tag comes from the case below.
    case kElementWithText: {
      WriteStartTag(node);
      m_label.Piece(">", kMarkupColor);
      if (!node.children().empty()) {
        const tools::module_wstring& text = node.children()[0]->text();
        m_label.Text(text.data(), text.size(), kTextColor);
      }
      // Then the end tag.
      [[fallthrough]];
    }
    case kEndTag:
      m_label.Piece("</", kMarkupColor);
      m_label.Text(name.data(), name.size(), kTagColor);
      m_label.Piece(">", kMarkupColor);
      return;
    case kInstruction:
      WriteStartTag(node);
      m_label.Piece("?>", kMarkupColor);
      return;
    case kText:
      m_label.Text(node.text().data(), node.text().size(), kTextColor);
      return;
    case kComment:
      m_label.Piece("<!--", kCommentColor);
      m_label.Text(node.text().data(), node.text().size(), kCommentColor);
      m_label.Piece("-->", kCommentColor);
      return;
    case kDeclaration:
      m_label.Piece("<", kMarkupColor);
      m_label.Text(name.data(), name.size(), kTagColor);
      m_label.Piece(">", kMarkupColor);
      return;
    default:
      return;
  }
}

CExTreeCtrl::LabelSource::Label CQVWebToolHtmlMainView::MakeItemLabel(HTREEITEM, std::intptr_t data,
                                                                      int kind) {
  // MakeItemLabel and MakeItemToolTip share m_label, so each clears it before writing. A row
  // without a node gets an empty label.
  m_label.Clear();
  const auto* node = reinterpret_cast<const html::HtmlNode*>(data);
  if (node != nullptr) WriteLabel(*node, kind);
  return {m_label.Bytes(), m_label.Runs(), m_label.RunCount()};
}

wxString CQVWebToolHtmlMainView::MakeItemToolTip(HTREEITEM, std::intptr_t data, int kind) {
  const auto* node = reinterpret_cast<const html::HtmlNode*>(data);
  if (node == nullptr) return wxString();
  m_label.Clear();
  // The label is written again just to learn whether it had to be shortened; one that shows
  // everything needs no tool tip.
  WriteLabel(*node, kind);
  if (!m_label.Shortened()) return wxString();
  return ShortenedLabelToolTip(*node, kind);
}

wxString CQVWebToolHtmlMainView::ShortenedLabelToolTip(const html::HtmlNode& node, int kind) {
  // Cleared and refilled for each part of the tip. Only its bytes are read, so the colour 0 passed
  // below has no effect.
  MarkupLabel line(kToolTipPieceMax, 2 * kToolTipPieceMax + 8);
  const auto shown = [&line] { return wxString::FromUTF8(line.Bytes().data(), line.Bytes().size()); };
  const auto text = [&](const tools::module_wstring& value) {
    line.Clear();
    line.Text(value.data(), value.size(), 0);
    return shown();
  };
  if (kind == kText || kind == kComment) return text(node.text());
  // The start tag, an attribute a line.
  wxString tip = "<" + text(node.name());
  const html::HtmlAttributes& attributes = node.attributes();
  // The rest is only counted: with three attributes above the limit, the last attribute line says
  // that 3 more exist.
  const std::size_t listed = std::min<std::size_t>(attributes.size(), kToolTipAttributes);
  for (std::size_t i = 0; i < listed; ++i) {
    line.Clear();
    line.Text(attributes[i].name.data(), attributes[i].name.size(), 0);
    line.Piece("=\"", 0);
    line.Text(attributes[i].value.data(), attributes[i].value.size(), 0);
    line.Piece("\"", 0);
    tip += "\n  " + shown();
  }
  if (listed < attributes.size())
    tip += wxString::Format("\n  (%zu more attributes)", attributes.size() - listed);
  tip += kind == kInstruction ? "?>" : ">";
  if (kind == kElementWithText && node.children().size() == 1) tip += "\n" + text(node.children()[0]->text());
  return tip;
}

void CQVWebToolHtmlMainView::BuildTree() {
  OnClearTree();
  if (m_pTree == nullptr) return;
  m_pTree->SetCursorId(IDC_ARROW);
  m_pTree->Freeze();
  // Both maps go before the items they refer to are deleted.
  m_pTree->m_itemDataMap.clear();
  m_pTree->m_keyMap.clear();
  m_pTree->DeleteItem(TVI_ROOT);
  try {
    // The page's trees held before a node is read: a newer load may replace
    // them on the document's worker at any time.
    html::MetaTree trees;
    if (m_pController != nullptr)
      trees = m_pController->GetBackgroundDocument().get_meta_tree(
          *m_pController->GetHtmlInspector().GetTarget());
    const html::HtmlNode* root = trees.root();
    if (root != nullptr && root->kind() == html::node_kind::document) {
      // Kept in the member before the first row goes in, since the rows store bare node addresses
      // that must stay valid after this function returns.
      m_pageTrees = trees;
      m_css = m_pController->GetBackgroundDocument().get_css_manipulator();
      for (const html::HtmlNode* child : root->children()) InsertNode(child, TVI_ROOT);
    }
    // Also reached when there is no document to show: the empty tree then counts as loaded.
    m_bLoaded = 1;
  } catch (const std::exception&) {
    // The items inserted so far stay; the tree is not searchable.
  }
  // Follows the catch, so the Freeze above is undone after a standard exception as well.
  m_pTree->Thaw();
}

void CQVWebToolHtmlMainView::OnClearTree() {
  CQVWebTreeView::OnClearTree();
  // The items go right after; nothing draws in between.
  m_pageTrees.clear();
  m_css.reset();
  // The map still names the old rows, so the next ItemOf has to build it again.
  m_bIndexed = false;
}

void CQVWebToolHtmlMainView::IndexItems() {
  m_pTree->m_keyMap.clear();
  m_pTree->m_keyMap.reserve(m_pTree->GetCount());
  // Pre-order, without recursion: pages nest deeply.
  HTREEITEM item = m_pTree->GetRootItem();
  while (item != nullptr) {
    const std::intptr_t node = m_pTree->GetItemData(item);
    if (node != 0) m_pTree->m_keyMap.try_emplace(node, item);
    HTREEITEM next = m_pTree->GetChildItem(item);
    // Without a child, climbs until the item or an ancestor has a next sibling. If A holds B and C
    // and is followed by D, the step after C goes up to A and on to D. After the last item next
    // stays null and the walk ends.
    for (HTREEITEM at = item; next == nullptr && at != nullptr; at = m_pTree->GetParentItem(at)) {
      next = m_pTree->GetNextSiblingItem(at);
    }
    item = next;
  }
  m_bIndexed = true;
}

// Null for a node without a row of its own, and for a row that has left the tree since the map was
// built. The first call after a build pays for the indexing.
HTREEITEM CQVWebToolHtmlMainView::ItemOf(const html::HtmlNode* node) {
  if (m_pTree == nullptr || node == nullptr) return nullptr;
  if (!m_bIndexed) IndexItems();
  auto found = m_pTree->m_keyMap.find(reinterpret_cast<std::intptr_t>(node));
  if (found == m_pTree->m_keyMap.end() || !m_pTree->IsItemInTree(found->second)) return nullptr;
  return found->second;
}

void CQVWebToolHtmlMainView::SelectBody() {
  if (m_pTree == nullptr) return;
  for (HTREEITEM root = m_pTree->GetRootItem(); root != nullptr; root = m_pTree->GetNextSiblingItem(root)) {
    m_pTree->Expand(root, TVE_EXPAND);
    for (HTREEITEM child = m_pTree->GetChildItem(root); child != nullptr;
         child = m_pTree->GetNextSiblingItem(child)) {
      // Looks at the row's text in any case, not at the node's name; the first match below the top
      // rows is taken.
      if (m_pTree->GetItemText(child).Lower().Find("body") == wxNOT_FOUND) continue;
      m_pTree->SelectDropTarget(child);
      Choose(ElementChoiceWay::kBodyAfterBuild, child);
      return;
    }
  }
}

// Highlights, opens and scrolls to the node's row, but does not call Choose, so it does not itself
// report a choice to the inspector.
void CQVWebToolHtmlMainView::SelectNode(const html::HtmlNode* node) {
  HTREEITEM item = ItemOf(node);
  if (item == nullptr) return;
  m_pTree->SelectDropTarget(item);
  m_pTree->Expand(item, TVE_EXPAND);
  m_pTree->EnsureVisible(item);
  m_pTree->Update();
}

void CQVWebToolHtmlMainView::Choose(ElementChoiceWay way, HTREEITEM item) {
  if (m_pController == nullptr || m_pTree == nullptr) return;
  const auto* node = reinterpret_cast<const html::HtmlNode*>(m_pTree->GetItemData(item));
  m_pController->GetHtmlInspector().ChooseElement(way, node);
}

void CQVWebToolHtmlMainView::OnItemLabelClick(HTREEITEM item) {
  m_pTree->SelectDropTarget(item);
  Choose(ElementChoiceWay::kTreeClick, item);
}

void CQVWebToolHtmlMainView::OnItemKeySelected(HTREEITEM item) {
  Choose(ElementChoiceWay::kTreeKey, item);
}

void CQVWebToolHtmlMainView::OnItemFound(HTREEITEM item) {
  Choose(ElementChoiceWay::kTreeFind, item);
}

long CQVWebToolHtmlMainView::PreCreateWindow(long style) {
  return CQVWebTreeView::PreCreateWindow(style) | TVS_KEYSMOVE;
}

// Keys, menu commands and the context menu all come through here. The conditions are tested again
// because a key press does not pass the update handlers; any other command value is ignored.
void CQVWebToolHtmlMainView::RunFindCommand(int command) {
  if (command == ID_EDIT_FIND && CanFind()) Find();
  if (command == static_cast<int>(ID_FIND_NEXT) && CanFindNext()) FindNext();
}

bool CQVWebToolHtmlMainView::PreTranslateKey(wxKeyEvent& event) {
  // Only the hook event is taken, so the later events of the same key press do not run the command
  // again.
  if (event.GetEventType() != wxEVT_CHAR_HOOK) return false;
  // The modifiers must be exactly Ctrl, so Ctrl+Shift+F passes on, while F3 counts with any
  // modifiers. Both keys are consumed even when the command is unavailable.
  if (event.GetKeyCode() == 'F' && event.GetModifiers() == wxMOD_CONTROL) {
    RunFindCommand(ID_EDIT_FIND);
    return true;
  }
  if (event.GetKeyCode() == WXK_F3) {
    RunFindCommand(ID_FIND_NEXT);
    return true;
  }
  return false;
}

void CQVWebToolHtmlMainView::OnContextMenu(wxContextMenuEvent& event) {
  wxRect row;
  const ContextMenuPlace place = PlaceMenu(event, row);
  // A right-click chooses the row under the pointer first, as a click
  // would; from the keyboard the highlighted row is the chosen one.
  HTREEITEM item = nullptr;
  // Only for a click on a row of a loaded tree; otherwise the menu opens and the choice stays as
  // it is.
  if (place.rowAtPoint && m_pTree != nullptr && m_bLoaded != 0 &&
      m_pTree->FindContextItem(place.at, item) != 0) {
    m_pTree->SelectDropTarget(item);
    Choose(ElementChoiceWay::kTreeRightClick, item);
  }
  if (m_pTree != nullptr && wxWindow::FindFocus() != m_pTree) m_pTree->SetFocus();
  std::unique_ptr<wxMenu> menu = LoadMenuResourcePopup(IDR_TREE_FIND);
  if (!menu) return;
  // The items carry their commands' menu ids; the view's update handlers
  // enable them and the choice comes back as the command.
  RunFindCommand(PopupCommandMenuSelection(this, *menu, ScreenToClient(place.at)));
}

void CQVWebToolHtmlMainView::OnFind(wxCommandEvent&) {
  RunFindCommand(ID_EDIT_FIND);
}

void CQVWebToolHtmlMainView::OnFindNext(wxCommandEvent&) {
  RunFindCommand(ID_FIND_NEXT);
}

// Uses the same test as RunFindCommand, so an enabled command is one that would run.
void CQVWebToolHtmlMainView::OnUpdateFind(wxUpdateUIEvent& event) {
  event.Enable(CanFind());
}

void CQVWebToolHtmlMainView::OnUpdateFindNext(wxUpdateUIEvent& event) {
  event.Enable(CanFindNext());
}
