/*
 * Writes the state of the web tool windows as text lines, each with a kind, a number, a place
 * relative to the given frame, a size and mostly a text. DescribeWebTools starts a recursive walk
 * over the child windows; dynamic_cast tests on each visible child choose the functions that
 * describe it, and the walk then goes on into that child. All of them append to the same text, so
 * a window's own lines stand before those of its children. One row counter is handed through the
 * whole walk and numbers the "webtool_row" lines across all views.
 */
#include "app/webtools/web_tool_report.h"

#include <wx/aui/auibook.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stc/stc.h>

#include <algorithm>

#include "app/controls/ex_docking_manager.h"
#include "app/controls/ex_floating_frame.h"
#include "app/controls/ex_status_bar.h"
#include "app/controls/layout_report.h"
#include "app/controls/qv_tool_bar.h"
#include "app/controls/tb_combo_box.h"
#include "app/editor/editor_ids.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_console_frame.h"
#include "app/webtools/web_tool_console_input_view.h"
#include "app/webtools/web_tool_console_output_view.h"
#include "app/webtools/web_tool_css_frame.h"
#include "app/webtools/web_tool_css_tree_view.h"
#include "app/webtools/web_tool_html_computed_view.h"
#include "app/webtools/web_tool_html_style_view.h"
#include "app/webtools/web_tool_html_tabbed_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/webtools/web_tool_validator_edit_frame.h"
#include "app/webtools/web_tool_validator_edit_view.h"
#include "app/webtools/web_tool_validator_error_frame.h"
#include "app/webtools/web_tool_validator_error_view.h"
#include "app/webtools/web_tool_validator_frame.h"

using layout_report::AddLine;
using layout_report::InFrame;
using layout_report::OneLine;

namespace {

// Writes the pane's own line first, then the strip of a folded pane, or else where the open pane
// floats or is docked. A folded pane gets no float, dock or button lines.
void DescribePane(wxString& text, const CQVWebTool& pane, const wxWindow* frame) {
  AddLine(text, "webtool_pane", 0, InFrame(&pane, wxPoint(), frame), pane.GetSize(),
          pane.IsFolded() ? "folded" : "open");
  const wxButton* strip = pane.GetStripButton();
  if (pane.IsFolded() && strip != nullptr && strip->IsShownOnScreen())
    AddLine(text, "webtool_strip", 0, InFrame(strip, wxPoint(), frame), strip->GetSize(), strip->GetLabel());
  // The manager's lookups take a non-const window, hence the casts. A pane without a manager, or
  // with one of another class, ends here with what is written so far.
  auto* manager = dynamic_cast<CExDockingManager*>(wxAuiManager::GetManager(const_cast<CQVWebTool*>(&pane)));
  if (manager == nullptr || pane.IsFolded()) return;
  const wxAuiPaneInfo& info = manager->GetPane(const_cast<CQVWebTool*>(&pane));
  // For a window the manager does not know, GetPane gives an info whose IsOk is false; such a pane
  // gets neither a float nor a dock line.
  if (info.IsOk() && info.IsFloating() && info.frame != nullptr) {
    // The floating frame as a whole, its own caption included.
    const auto* floating = dynamic_cast<const CExFloatingFrame*>(info.frame);
    // Both positions are screen points, so they go through the frame's ScreenToClient and not
    // through InFrame. A frame that is no CExFloatingFrame gives its screen position and a caption
    // depth of 0.
    const wxPoint corner =
        floating != nullptr ? floating->GetFramePosition() : info.frame->GetScreenPosition();
    AddLine(text, "webtool_float", 0, frame->ScreenToClient(corner), info.frame->GetSize(),
            wxString::Format("%d", floating != nullptr ? floating->GetCaptionDepth() : 0));
    // A floating pane is done: the dock and button lines below are for a pane inside the managed
    // window.
    return;
  }
  // The number is wxAUI's dock direction, so a pane docked at the left has 4 and one at the bottom
  // 3; the text is the dock's depth.
  if (info.IsOk())
    AddLine(text, "webtool_dock", info.dock_direction, InFrame(&pane, wxPoint(), frame), pane.GetSize(),
            wxString::Format("%d", manager->GetDockDepth(const_cast<CQVWebTool*>(&pane))));
  const wxWindow* managed = manager->GetManagedWindow();
  for (const int button : {wxAUI_BUTTON_CLOSE, wxAUI_BUTTON_PIN}) {
    // The rectangle is relative to the managed window, not to the pane, so that window is the one
    // given to InFrame. An empty rectangle means no button to report.
    const wxRect rect = manager->GetPaneButtonRect(&pane, button);
    if (!rect.IsEmpty() && managed != nullptr)
      AddLine(text, "webtool_button", button, InFrame(managed, rect.GetTopLeft(), frame), rect.GetSize(),
              button == wxAUI_BUTTON_CLOSE ? "close" : "fold");
  }
}

// The command's state as its rule gives it now (the bar takes it only at
// its own idle time, which may come after the report's).
bool CommandEnabled(const CQVWebToolValidatorFrame& validator, int id) {
  wxUpdateUIEvent update(id);
  auto& window = const_cast<CQVWebToolValidatorFrame&>(validator);
  update.SetEventObject(&window);
  // Sends the update event through the validator's handlers at once, so that they fill in the
  // state that is read back below.
  window.ProcessWindowEvent(update);
  // GetSetEnabled is true only when a handler called Enable. A command that no handler answers
  // therefore counts as disabled, although the event's enabled flag alone might say otherwise.
  return update.GetSetEnabled() && update.GetEnabled();
}

// Three parts, each reported only while it is visible: the buttons of the bar, the messages with
// their rows and summary, and the editor. A missing part is passed over and the next one still
// follows.
void DescribeValidator(wxString& text, const CQVWebToolValidatorFrame& validator, const wxWindow* frame) {
  CQVToolBar* bar = validator.GetToolBar();
  if (bar != nullptr && bar->IsShownOnScreen()) {
    for (const int id : {ID_VALIDATOR_START, ID_VALIDATOR_RESTART, ID_FILE_SAVE_AS}) {
      const wxRect rect = bar->GetToolRect(id);
      if (!rect.IsEmpty())
        AddLine(text, "validator_button", id, InFrame(bar, rect.GetTopLeft(), frame), rect.GetSize(),
                CommandEnabled(validator, id) ? "enabled" : "disabled");
    }
  }
  const CQVWebToolValidatorErrorFrame* messages = validator.GetErrorFrame();
  if (messages != nullptr && messages->IsShownOnScreen()) {
    const CView* shown = messages->GetActiveView();
    const CQVWebToolValidatorErrorView* list = messages->GetErrorView();
    // The null test has to come first: list can be null too, and an absent active view would then
    // compare equal to it and be called "list".
    const char* which = shown == nullptr                           ? "none"
                        : shown == static_cast<const CView*>(list) ? "list"
                        : shown == messages->GetLoadingView()      ? "loading"
                        : shown == messages->GetContentView()      ? "empty"
                                                                   : "other";
    AddLine(text, "validator_view", 0, InFrame(messages, wxPoint(), frame), messages->GetSize(), which);
    if (list != nullptr && list->IsShownOnScreen()) {
      wxListCtrl* rows = list->GetListCtrl();
      for (long row = 0; row < rows->GetItemCount(); ++row) {
        wxRect rect;
        // A row without a rectangle is left out, but the number stays the list's own row index, so
        // the numbers can have gaps.
        if (!rows->GetItemRect(row, rect)) continue;
        AddLine(text, "validator_row", static_cast<int>(row), InFrame(rows, rect.GetTopLeft(), frame),
                rect.GetSize(), OneLine(rows->GetItemText(row, 0) + " | " + rows->GetItemText(row, 1)));
      }
    }
    // The status bar gives only the place and size; the words come from the message frame's
    // summary.
    if (const CExStatusBar* status = messages->GetStatusBar())
      AddLine(text, "validator_summary", 0, InFrame(status, wxPoint(), frame), status->GetSize(),
              OneLine(messages->GetSummary()));
  }
  const CQVWebToolValidatorEditFrame* edit = validator.GetEditFrame();
  const CQVWebToolValidatorEditView* editor = edit != nullptr ? edit->GetEditView() : nullptr;
  if (editor != nullptr && editor->IsShownOnScreen()) {
    wxStyledTextCtrl* control = editor->GetRichEditCtrl();
    // LineFromPosition counts from 0, so a selection starting in the first line gives 1. That
    // leaves 0 free to mean that nothing is selected, as when start and end are equal.
    const int line = control->GetSelectionEnd() > control->GetSelectionStart()
                         ? control->LineFromPosition(control->GetSelectionStart()) + 1
                         : 0;
    AddLine(text, "validator_editor", 0, InFrame(editor, wxPoint(), frame), editor->GetSize(),
            wxString(editor->IsEnabled() ? "enabled" : "disabled") + " line " + wxString::Format("%d", line));
    // The text has a line of its own at the same place, so the state line above stays short
    // whatever the editor holds.
    AddLine(text, "validator_text", 0, InFrame(editor, wxPoint(), frame), editor->GetSize(),
            OneLine(control->GetText()));
  }
}

// The CSS tab's mode button ("tree" or "text", the mode it shows) and its
// rule tree: each shown property's icon, with its label and "on" or "off".
void DescribeCss(wxString& text, const CQVWebToolCssFrame& css, const wxWindow* frame) {
  CQVToolBar* bar = css.GetToolBar();
  if (bar != nullptr && bar->IsShownOnScreen()) {
    const wxRect rect = bar->GetToolRect(ID_WEBTOOL_CSS_EDIT_MODE);
    if (!rect.IsEmpty())
      AddLine(text, "css_button", ID_WEBTOOL_CSS_EDIT_MODE, InFrame(bar, rect.GetTopLeft(), frame),
              rect.GetSize(), css.IsTextMode() ? "text" : "tree");
  }
  CQVWebToolCssTreeView* view = css.GetTreeView();
  // With no loaded tree on the screen only the button line is written, as when the tab shows the
  // text mode.
  if (view == nullptr || !view->IsShownOnScreen() || view->m_bLoaded == 0) return;
  CExTreeCtrl* tree = view->GetTreeCtrl();
  int iconWidth = 0, iconHeight = 0;
  // Image 0 stands for all: its width is used for each property's icon below.
  view->m_imageList.GetSize(0, iconWidth, iconHeight);
  // The rows on the screen only: the report is written at every idle time,
  // and a large sheet's tree holds a hundred thousand rows.
  const int height = tree->GetClientSize().y;
  int index = 0;
  for (HTREEITEM item = tree->GetFirstVisibleItem(); item != nullptr; item = tree->GetNextVisibleItem(item)) {
    wxRect label;
    if (!tree->GetItemRect(item, &label, true)) continue;
    // Rows come from top to bottom, so the first one starting at or below the client height ends
    // the loop. A row cut off by the lower edge still starts above it and is reported.
    if (label.y >= height) break;
    // Rows that are no properties take no number: index counts the reported properties from the
    // top of the window, not from the top of the sheet.
    if (!view->IsPropertyItem(item)) continue;
    int image = -1, selected = -1;
    tree->GetItemImage(item, image, selected);
    // The tree gives only the label's rectangle, so the icon's left edge is worked out backwards.
    // With a label at x 60, a gap of 4 and icons 16 wide, the icon starts at 40.
    const wxPoint icon(label.x - CExTreeCtrl::kIconGap - iconWidth, label.y);
    AddLine(text, "css_property", index++, InFrame(tree, icon, frame), wxSize(iconWidth, label.height),
            OneLine(tree->GetItemText(item) + (image == CQVCssTreeView::kImageOff ? " off" : " on")));
  }
}

// A tabbed view's tabs, each with its label, and the shown one again.
void DescribeTabs(wxString& text, const CTabbedView& tabs, int active, const char* kind,
                  const char* activeKind, const wxWindow* frame) {
  // The notebook's children are its tab strips and other windows such as the pages; the cast keeps
  // the strips. There can be several strips when the notebook is split, so all are gone through.
  for (const wxWindow* strip : tabs.GetTabControl()->GetChildren()) {
    auto* tabStrip = dynamic_cast<wxAuiTabCtrl*>(const_cast<wxWindow*>(strip));
    if (tabStrip == nullptr || !tabStrip->IsShownOnScreen()) continue;
    const wxAuiNotebookPageArray& pages = tabStrip->GetPages();
    for (size_t page = 0; page < pages.GetCount(); ++page) {
      // The position in the strip is not the notebook's index once tabs are split or moved. The
      // page's window leads back to that index, which is also what active is compared with.
      const int index = tabs.GetTabControl()->GetPageIndex(pages[page].window);
      const wxPoint corner = InFrame(tabStrip, pages[page].rect.GetTopLeft(), frame);
      const wxString label = pages[page].caption.Strip(wxString::both);
      AddLine(text, kind, index, corner, pages[page].rect.GetSize(), label);
      // The active tab gets a second line with the same place under activeKind, so it can be found
      // without knowing its index. An active of -1 stands for no selection.
      if (index == active) AddLine(text, activeKind, index, corner, pages[page].rect.GetSize(), label);
    }
  }
}

// The Style tab's rules (label and suffix: the blocks they stand in) and
// properties with their states.
void DescribeStyle(wxString& text, const CQVWebToolHtmlStyleView& view, const wxWindow* frame) {
  // Goes through the whole tree, unlike DescribeTreeRows, which starts at the first visible row
  // and stops at the window's lower edge.
  if (!view.IsShownOnScreen() || view.m_bLoaded == 0) return;
  CExTreeCtrl* tree = view.GetTreeCtrl();
  int rules = 0, properties = 0;
  // Rules are top-level items, so the walk goes along the root item's siblings. Other items on
  // that level are skipped and take no rule number.
  for (HTREEITEM rule = tree->GetRootItem(); rule != nullptr; rule = tree->GetNextSiblingItem(rule)) {
    if (!view.IsRuleItem(rule)) continue;
    wxRect label;
    tree->GetItemRect(rule, &label, true);
    const auto record = tree->m_itemDataMap.find(rule);
    // The suffix is kept in the item's record and is not part of its text, so it is fetched apart
    // and added to the label; an item without a record has none.
    const wxString suffix = record != tree->m_itemDataMap.end() ? record->second.Suffix() : wxString();
    AddLine(text, "style_rule", rules++, InFrame(tree, label.GetTopLeft(), frame), label.GetSize(),
            OneLine(tree->GetItemText(rule) + suffix));
    // The properties counter is not set back for the next rule: if the first rule has three
    // properties, numbered 0 to 2, the second rule's first one is 3.
    for (HTREEITEM item = tree->GetChildItem(rule); item != nullptr; item = tree->GetNextSiblingItem(item)) {
      if (!view.IsPropertyItem(item)) continue;
      tree->GetItemRect(item, &label, true);
      int image = -1, selected = -1;
      tree->GetItemImage(item, image, selected);
      const auto property = tree->m_itemDataMap.find(item);
      const bool struck = property != tree->m_itemDataMap.end() && property->second.strikeOut;
      // Off is tested before struck out, so a property that is both is reported as " off". Without
      // a record a property counts as not struck out.
      const char* state = image == CQVCssTreeView::kImageOff ? " off" : struck ? " overridden" : " applies";
      AddLine(text, "style_property", properties++, InFrame(tree, label.GetTopLeft(), frame), label.GetSize(),
              OneLine(tree->GetItemText(item) + state));
    }
  }
}

// The Computed tab's rows: "<name> | <value>" (a heading: its title).
void DescribeComputed(wxString& text, const CQVWebToolHtmlComputedView& view, const wxWindow* frame) {
  // Takes every row of the list, scrolled out or not, under the row's own index;
  // DescribeComputedRows below is limited to the rows in the window.
  wxListCtrl* list = view.GetListCtrl();
  if (list == nullptr || !list->IsShownOnScreen()) return;
  for (long row = 0; row < list->GetItemCount(); ++row) {
    wxRect rect;
    list->GetItemRect(row, rect);
    const wxString value = list->GetItemText(row, 1);
    // An empty second column leaves out the separator, so a heading appears as its bare title
    // while a property reads like "color | red".
    AddLine(text, "computed_row", static_cast<int>(row), InFrame(list, rect.GetTopLeft(), frame),
            rect.GetSize(),
            OneLine(value.empty() ? list->GetItemText(row, 0) : list->GetItemText(row, 0) + " | " + value));
  }
}

// The shown rows of a tree, top down, each with its kind: a row with rows
// under it is a "group", a bold one without a group's title ("heading").
void DescribeTreeRows(wxString& text, const char* view, const CExTreeCtrl& tree, int& row,
                      const wxWindow* frame) {
  // Works for the element, style and CSS trees alike. The caller's row counter is moved on, so the
  // next view's rows go on from there: after five rows numbered 0 to 4 the next view starts at 5.
  const int height = tree.GetClientSize().y;
  for (HTREEITEM item = tree.GetFirstVisibleItem(); item != nullptr; item = tree.GetNextVisibleItem(item)) {
    wxRect label;
    if (!tree.GetItemRect(item, &label, true)) continue;
    if (label.y >= height) break;
    // Children are tested before the bold state, so a bold item with children is a "group"; only a
    // childless bold one becomes a "heading".
    const char* kind = tree.ItemHasChildren(item)                ? "group"
                       : tree.GetItemState(item, TVIS_BOLD) != 0 ? "heading"
                                                                 : "row";
    AddLine(text, "webtool_row", row++, InFrame(&tree, label.GetTopLeft(), frame), label.GetSize(),
            OneLine(wxString(view) + " " + kind + " " + tree.GetItemText(item)));
  }
}

// The shown rows of the Computed tab's list, top down: the group titles
// are "heading" rows.
void DescribeComputedRows(wxString& text, const CQVWebToolHtmlComputedView& view, int& row,
                          const wxWindow* frame) {
  wxListCtrl* list = view.GetListCtrl();
  const int height = list->GetClientSize().y;
  // The list is entered at its top row instead of being searched from the start; the max keeps a
  // negative top item from being used as an index.
  for (long index = std::max(0L, list->GetTopItem()); index < list->GetItemCount(); ++index) {
    wxRect rect;
    if (!list->GetItemRect(index, rect)) continue;
    if (rect.y >= height) break;
    // Headings are known by the row indices the view keeps, not by an empty value as in
    // DescribeComputed.
    const bool heading = std::find(view.m_headingRows.begin(), view.m_headingRows.end(),
                                   static_cast<int>(index)) != view.m_headingRows.end();
    AddLine(text, "webtool_row", row++, InFrame(list, rect.GetTopLeft(), frame), rect.GetSize(),
            OneLine(wxString("computed ") + (heading ? "heading " : "row ") + list->GetItemText(index, 0)));
  }
}

// The views of the HTML and CSS tabs a user clicks into, by name, with
// their shown rows.
void DescribeView(wxString& text, const wxWindow* window, int& row, const wxWindow* frame) {
  // Finds out by class what the window is and which inner control stands for it. Only the name
  // decides whether anything is written, so it can be called for every window of the walk.
  const char* name = nullptr;
  const CExTreeCtrl* tree = nullptr;
  const wxWindow* area = window;
  if (const auto* element = dynamic_cast<const CQVWebToolHtmlMainView*>(window)) {
    name = "element_tree";
    tree = element->GetTreeCtrl();
  } else if (const auto* style = dynamic_cast<const CQVWebToolHtmlStyleView*>(window)) {
    name = "style_tree";
    tree = style->GetTreeCtrl();
  } else if (const auto* rules = dynamic_cast<const CQVWebToolCssTreeView*>(window)) {
    name = "css_tree";
    tree = rules->GetTreeCtrl();
  } else if (const auto* computed = dynamic_cast<const CQVWebToolHtmlComputedView*>(window)) {
    name = "computed";
    area = computed->GetListCtrl();
  } else if (dynamic_cast<const CQVWebToolHtmlLayoutView*>(window) != nullptr) {
    name = "layout";
  } else if (const auto* edit = dynamic_cast<const CQVWebToolCssEditView*>(window)) {
    name = "css_text";
    area = edit->GetRichEditCtrl();
  }
  if (name == nullptr) return;
  // For a view with a tree the reported area is the tree control itself, so that place and size
  // fit the rows that follow.
  if (tree != nullptr) area = tree;
  // Uses the client size, where most other lines take the full size: borders and scroll bars are
  // not part of the area a click can reach a row in.
  AddLine(text, "webtool_view", 0, InFrame(area, wxPoint(), frame), area->GetClientSize(), name);
  if (tree != nullptr) DescribeTreeRows(text, name, *tree, row, frame);
  // The computed rows need the view itself for its heading indices, so the class is tested again
  // here, after the view's line is written.
  if (const auto* computed = dynamic_cast<const CQVWebToolHtmlComputedView*>(window))
    DescribeComputedRows(text, *computed, row, frame);
}

void DescribeWebToolsFrom(wxString& text, const wxWindow* window, int& row, const wxWindow* frame) {
  for (const wxWindow* child : window->GetChildren()) {
    // A folded pane's window is hidden, its strip shown beside it.
    const auto* pane = dynamic_cast<const CQVWebTool*>(child);
    // This has to stand before the visibility test below, which would drop a folded pane together
    // with its strip. As the pane's window may be hidden, its parent must be on the screen
    // instead.
    if (pane != nullptr && pane->IsPaneShown() && window->IsShownOnScreen()) DescribePane(text, *pane, frame);
    // A hidden child is left out with everything under it, so views on tabs that are not shown add
    // no lines.
    if (!child->IsShownOnScreen()) continue;
    if (const auto* tabs = dynamic_cast<const CQVWebToolTabbedView*>(child))
      DescribeTabs(text, *tabs, tabs->GetActiveTab(), "webtool_tab", "webtool_active", frame);
    if (const auto* inspector = dynamic_cast<const CQVWebToolHtmlTabbedView*>(child))
      DescribeTabs(text, *inspector, inspector->GetActiveTab(), "inspector_tab", "inspector_active", frame);
    if (const auto* style = dynamic_cast<const CQVWebToolHtmlStyleView*>(child))
      DescribeStyle(text, *style, frame);
    if (const auto* computed = dynamic_cast<const CQVWebToolHtmlComputedView*>(child))
      DescribeComputed(text, *computed, frame);
    // Comes in addition to the lines above: a style view has its rules and properties reported by
    // DescribeStyle and its visible rows again here.
    DescribeView(text, child, row, frame);
    if (const auto* console = dynamic_cast<const CQVWebToolConsoleFrame*>(child)) {
      // The three console parts share one kind and differ by number: 1 is the input, 2 the output,
      // and the target box has its command id. Each may be absent or hidden without affecting the
      // others.
      const CQVWebToolConsoleInputView* input = console->GetInputView();
      const CQVWebToolConsoleOutputView* output = console->GetOutputView();
      const CTBComboBox* box = console->GetTargetBox();
      if (input != nullptr && input->IsShownOnScreen())
        AddLine(text, "console", 1, InFrame(input, wxPoint(), frame), input->GetSize(),
                OneLine(input->GetRichEditCtrl()->GetText()));
      if (output != nullptr && output->IsShownOnScreen())
        AddLine(text, "console", 2, InFrame(output, wxPoint(), frame), output->GetSize(),
                OneLine(output->GetText()));
      if (box != nullptr && box->IsShownOnScreen())
        AddLine(text, "console", ID_WEBTOOL_SEND_TO, InFrame(box, wxPoint(), frame), box->GetSize(),
                box->GetValue());
    }
    if (const auto* validator = dynamic_cast<const CQVWebToolValidatorFrame*>(child))
      DescribeValidator(text, *validator, frame);
    if (const auto* css = dynamic_cast<const CQVWebToolCssFrame*>(child)) DescribeCss(text, *css, frame);
    // Goes on into windows already described too, since a tabbed view or a frame holds further
    // views with lines of their own.
    DescribeWebToolsFrom(text, child, row, frame);
  }
}

}  // namespace

void DescribeWebTools(wxString& text, const wxWindow* window, const wxWindow* frame) {
  // The count starts at 0 for each report, so row numbers hold within one report only. The window
  // passed in gets no line itself; the walk begins with its children.
  int row = 0;
  DescribeWebToolsFrom(text, window, row, frame);
}
