// The HTML inspector in a web tool pane as the shell makes it, over a real
// background document: elements selected by the engines' reports (each
// source), a selection from a page the document no longer shows, the
// condition-target box and the element tree it rebuilds, the tabs refreshed
// as they become active, the Computed tab's list and the Layout tab's
// diagrams.

#include "app/webtools/html_inspector.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <wx/aui/framemanager.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/tb_combo_box.h"
#include "app/shell/app_singletons.h"
#include "app/shell/qv_profile.h"
#include "app/utl/module_text.h"
#include "app/webtools/computed_columns.h"
#include "app/webtools/document_size_limit.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_css_frame.h"
#include "app/webtools/web_tool_css_tree_view.h"
#include "app/webtools/web_tool_html_computed_view.h"
#include "app/webtools/web_tool_html_layout_view.h"
#include "app/webtools/web_tool_html_main_frame.h"
#include "app/webtools/web_tool_html_main_view.h"
#include "app/webtools/web_tool_html_style_view.h"
#include "app/webtools/web_tool_html_tabbed_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/workspaces/browser_listener.h"
#include "app/workspaces/browser_view_list.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_node.h"
#include "halcyne/settings.h"
#include "tests/app/webtools/html_tab_state.h"
#include "tests/app/workspaces/tab_container_fixture.h"
#include "tests/support/find_answer.h"
#include "tests/support/modal_script.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"
#include "tools/utf_conversion.h"

namespace {

using Lines = std::vector<std::string>;

int Counted(const char16_t* name) {
  const tools::module_wstring text = qvengine::get_statistics_value(name);
  return text.empty() ? 0 : std::stoi(tools::windows::utf16_to_utf8(text.data(), text.size()));
}

// A target of an engine that expands conditional comments, version 8.
class Version8 : public html::ConditionTargetBase {
 public:
  bool evaluate(const tools::module_wstring& name, float* value) override {
    if (name != u"supports_ie_conditional_comments" && name != u"IE") return false;
    *value = name == u"IE" ? 8.0f : 1.0f;
    return true;
  }
};

constexpr const char* kFixedPage =
    "<!DOCTYPE html><html><head><title>Fixed page</title></head><body>"
    "<div id=\"top\">top</div><div id=\"middle\"><p id=\"one\">one</p><p id=\"two\">two</p></div>"
    "<div id=\"bottom\">bottom</div></body></html>";
// Each element with a rule of its own, and a text beside an element in a
// div: the Style tab names the rule of the element it shows, the Computed
// tab its margin.
constexpr const char* kStyledPage =
    "<!DOCTYPE html><html><head><title>Styled page</title><style>"
    "#top { margin-left: 33px } #one { margin-left: 11px } #two { margin-left: 22px } "
    "#mixed { margin-left: 44px }</style></head><body>"
    "<div id=\"top\">top</div><div id=\"middle\"><p id=\"one\">one</p><p id=\"two\">two</p></div>"
    "<div id=\"mixed\">loose text<b>bold</b></div></body></html>";
constexpr const char* kConditionalPage =
    "<!DOCTYPE html><html><head><title>Conditional page</title></head><body>\n"
    "<!--[if IE]><p id=\"old\">only for engines that expand conditional comments</p><![endif]-->\n"
    "<p id=\"shared\">for every engine</p>\n"
    "<!--[if !IE]><!--><p id=\"modern\">only for the others</p><!--<![endif]-->\n"
    "</body></html>";

// What the inspector's tabs show of an element: the Style tab's first rule
// of an id ("" for none) and the Computed tab's margin-left ("" for no
// row).
struct TabsShown {
  std::string style, computed;
  bool operator==(const TabsShown& other) const { return style == other.style && computed == other.computed; }
};
std::ostream& operator<<(std::ostream& out, const TabsShown& shown) {
  return out << "{style \"" << shown.style << "\", computed \"" << shown.computed << "\"}";
}

class HtmlInspectorTest : public qv_test::tab_container_test {
 protected:
  static void SetUpTestSuite() {
    qv_test::process_config_home();
    qv_test::tab_container_test::SetUpTestSuite();
  }

  void SetUp() override {
    GetAppProfile().WriteProfileString("Settings\\WebTool", "WtTargetFilter", "");
    qv_test::tab_container_test::SetUp();
    pane = qv_test::web_tool_of(container->GetFrame());
    ASSERT_NE(pane, nullptr);
    controller = pane->GetController();
    inspector = &controller->GetHtmlInspector();
    ASSERT_NE(inspector->m_pMainFrame, nullptr);
    ASSERT_NE(inspector->m_pElementTree, nullptr);
    ASSERT_NE(inspector->m_pTabbedView, nullptr);
    ASSERT_NE(inspector->m_pStyleView, nullptr);
    ASSERT_NE(inspector->m_pComputedView, nullptr);
    ASSERT_NE(inspector->m_pLayoutView, nullptr);
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return container->GetFrame()->GetSize().y > 400; }));
    pane->TurnOn();
  }

  // Loads the page into the tab's document; the shown pane builds its tools.
  void Load(const std::string& page, const std::string& name = "page.html") {
    std::ofstream(dir.file(name), std::ios::trunc) << page;
    CQVWebToolBackgroundBrowser& background = controller->GetBackgroundBrowser();
    // The last load's flag would answer at once: this load's report sets it.
    background.loaded = 0;
    controller->Navigate(wxString::FromUTF8("file://" + dir.file(name)));
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return background.loaded != 0; }));
    qv_test::wx_pump_pending();
    ASSERT_EQ(controller->treeBuilt, 1);
  }

  // The element of the id in the tree of a target (universal: null).
  const html::HtmlNode* Element(const std::string& id, const html::ConditionTarget* target = nullptr) const {
    const html::HtmlNode* root =
        controller->GetBackgroundBrowser().GetHtmlTree(target ? *target : html::UniversalConditionTarget);
    std::function<const html::HtmlNode*(const html::HtmlNode*)> find = [&](const html::HtmlNode* node) {
      const tools::module_wstring* value = node->attribute(u"id");
      if (node->kind() == 1 && value != nullptr && utl::ToWxString(*value) == wxString::FromUTF8(id))
        return node;
      if (node->kind() == 1 && id == "body" && node->name() == u"body") return node;
      for (const html::HtmlNode* child : node->children()) {
        if (const html::HtmlNode* found = find(child)) return found;
      }
      return static_cast<const html::HtmlNode*>(nullptr);
    };
    return root != nullptr ? find(root) : nullptr;
  }
  // The id of a node ("body" for the body, "none" for null).
  static std::string IdOf(const html::HtmlNode* node) {
    if (node == nullptr) return "none";
    if (node->name() == u"body") return "body";
    const tools::module_wstring* value = node->attribute(u"id");
    return value != nullptr ? utl::ToWxString(*value).ToStdString() : "?";
  }
  CExTreeCtrl* Tree() const { return inspector->m_pElementTree->GetTreeCtrl(); }
  // The id of the highlighted item's node.
  std::string Highlighted() const {
    HTREEITEM item = Tree()->GetDropHilightItem();
    return item == nullptr ? "none"
                           : IdOf(reinterpret_cast<const html::HtmlNode*>(Tree()->GetItemData(item)));
  }
  // The first row in pre-order whose label holds the text.
  HTREEITEM Row(const wxString& text) const {
    for (HTREEITEM at = Tree()->GetRootItem(); at != nullptr;) {
      if (Tree()->GetItemText(at).Contains(text)) return at;
      HTREEITEM next = Tree()->GetChildItem(at);
      for (HTREEITEM up = at; next == nullptr && up != nullptr; up = Tree()->GetParentItem(up))
        next = Tree()->GetNextSiblingItem(up);
      at = next;
    }
    return nullptr;
  }
  // The label of the highlighted row ("none").
  std::string HighlightedRow() const {
    HTREEITEM item = Tree()->GetDropHilightItem();
    return item == nullptr ? "none" : Tree()->GetItemText(item).ToStdString();
  }
  // What the Style and Computed tabs show, each brought up as a person
  // would by activating it, the Style tab last. (The Layout tab's boxes
  // come from engines: the tests with engines look at them.)
  TabsShown Tabs() {
    CQVWebToolHtmlTabbedView* tabs = inspector->m_pTabbedView;
    TabsShown shown;
    tabs->SetActiveTab(CQVWebToolHtmlTabbedView::kComputedTab);
    wxListCtrl* list = inspector->m_pComputedView->GetListCtrl();
    for (int row = 0; row < list->GetItemCount(); ++row) {
      if (list->GetItemText(row, 0) == "margin-left")
        shown.computed = list->GetItemText(row, 1).ToStdString();
    }
    tabs->SetActiveTab(CQVWebToolHtmlTabbedView::kStyleTab);
    CExTreeCtrl* style = inspector->m_pStyleView->m_pTree;
    for (HTREEITEM item = style->GetRootItem(); item != nullptr; item = style->GetNextSiblingItem(item)) {
      if (style->GetItemText(item).StartsWith("#")) {
        shown.style = style->GetItemText(item).ToStdString();
        break;
      }
    }
    return shown;
  }
  // A key pressed in the element tree (its key-down, as the toolkit
  // delivers it after the view's char hook let it pass).
  void TreeKey(int code) {
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = code;
    down.SetEventObject(Tree());
    Tree()->ProcessWindowEvent(down);
  }
  // Whether a label of the tree begins with the text.
  bool TreeShows(const wxString& text) const {
    std::function<bool(HTREEITEM)> any = [&](HTREEITEM parent) {
      for (HTREEITEM item = Tree()->GetChildItem(parent); item != nullptr;
           item = Tree()->GetNextSiblingItem(item)) {
        if (Tree()->GetItemText(item).StartsWith(text) || any(item)) return true;
      }
      return false;
    };
    return any(TVI_ROOT);
  }
  // 1 when the Style tab was filled since its mark, else 0.
  int StyleRefreshes() const { return qv_test::StyleTab(*controller) == "filled" ? 1 : 0; }
  CTBComboBox* TargetBox() const { return inspector->m_pMainFrame->GetTargetBox(); }
  int BoxIndexOf(const wxString& text) const {
    for (unsigned int i = 0; i < TargetBox()->GetCount(); ++i) {
      if (TargetBox()->GetString(i) == text) return static_cast<int>(i);
    }
    return -1;
  }
  // The user picks an item of the target box.
  void ChooseTarget(int index) {
    TargetBox()->SetSelection(index);
    wxCommandEvent chosen(wxEVT_COMBOBOX, TargetBox()->GetId());
    chosen.SetEventObject(TargetBox());
    chosen.SetInt(index);
    TargetBox()->ProcessWindowEvent(chosen);
  }

  qv_test::temp_dir dir;
  CQVWebTool* pane = nullptr;
  CQVWebToolController* controller = nullptr;
  CQVHtmlInspector* inspector = nullptr;
};

// Every source of an engine's report, by what it does to the tree, the
// inspected element, the active tab, inspect mode and the counter.
TEST_F(HtmlInspectorTest, EngineSelectionsBySource) {
  Load(kFixedPage);
  struct Case {
    const char* name;
    int source;
    std::string id;  // the reported element; "" for none
    bool paneHidden;
    int inspectModeAfter;
    std::string inspectedAfter, highlightedAfter;
    int refreshes, counted;
  };
  const std::vector<Case> cases = {
      {"hovered", 1, "two", false, 1, "two", "two", 1, 0},
      {"picked", 0, "one", false, 0, "one", "one", 1, 0},
      {"not resolved", 3, "", false, 0, "body", "body", 0, 0},
      {"Inspect Element, nothing there", 2, "", false, 1, "body", "body", 0, 1},
      {"Inspect Element, pane hidden", 2, "bottom", true, 1, "bottom", "bottom", 1, 1},
      {"unknown source", 7, "two", false, 1, "body", "body", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inspector->SelectBody();
    ASSERT_EQ(IdOf(inspector->GetInspectedNode()), "body");
    inspector->m_pMainFrame->m_bInspectMode = 1;
    qv_test::MarkStyle(*controller);
    if (c.paneHidden) {
      pane->HidePane();
      pane->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kConsoleTab);
    }
    const int counted = Counted(u"webtool_html_inspect_element_n");
    CQVElementSelection selection;
    selection.source = c.source;
    if (!c.id.empty()) {
      selection.node = Element(c.id);
      ASSERT_NE(selection.node, nullptr);
      selection.tree = selection.node->meta_tree();
    }
    pane->OnElementSelected(selection);
    EXPECT_EQ(inspector->m_pMainFrame->m_bInspectMode, c.inspectModeAfter);
    EXPECT_EQ(pane->IsInspecting(), c.inspectModeAfter != 0);
    EXPECT_EQ(IdOf(inspector->GetInspectedNode()), c.inspectedAfter);
    EXPECT_EQ(Highlighted(), c.highlightedAfter);
    EXPECT_EQ(StyleRefreshes(), c.refreshes) << "the Style tab is the active one";
    EXPECT_EQ(Counted(u"webtool_html_inspect_element_n"), counted + c.counted);
    if (c.paneHidden) {
      EXPECT_TRUE(pane->IsPaneShown()) << "Inspect Element shows the pane";
      EXPECT_EQ(pane->GetTabbedView()->GetActiveTab(), CQVWebToolTabbedView::kHtmlTab);
    }
  }
}

// A selection sent before a navigation and handled after it names a node
// of the page the document replaced: it is ignored, and a pick still ends
// inspect mode.
TEST_F(HtmlInspectorTest, ASelectionFromTheReplacedPageIsIgnored) {
  Load(kFixedPage, "first.html");
  CQVElementSelection old;
  old.node = Element("two");
  ASSERT_NE(old.node, nullptr);
  old.tree = old.node->meta_tree();
  Load("<html><body><p id=\"two\">new two</p></body></html>", "second.html");
  const html::HtmlNode* body = inspector->GetInspectedNode();
  ASSERT_EQ(IdOf(body), "body");
  for (int source : {1, 0, 2}) {
    SCOPED_TRACE(source);
    inspector->m_pMainFrame->m_bInspectMode = 1;
    old.source = source;
    pane->OnElementSelected(old);
    EXPECT_EQ(inspector->GetInspectedNode(), body);
    EXPECT_EQ(Highlighted(), "body");
    EXPECT_EQ(inspector->m_pMainFrame->m_bInspectMode, source == 0 ? 0 : 1);
  }
  // The new page's own node is taken.
  CQVElementSelection fresh;
  fresh.node = Element("two");
  fresh.tree = fresh.node->meta_tree();
  fresh.source = 1;
  pane->OnElementSelected(fresh);
  EXPECT_EQ(inspector->GetInspectedNode(), fresh.node);
}

// The inspected node keeps its page's trees alive: a navigation clears it.
TEST_F(HtmlInspectorTest, ANavigationEndsInspectionAndClearsTheTabs) {
  Load(kFixedPage);
  inspector->m_pMainFrame->m_bInspectMode = 1;
  qv_test::MarkViews(*controller);
  controller->Navigate("about:blank");
  EXPECT_EQ(inspector->GetInspectedNode(), nullptr);
  EXPECT_FALSE(inspector->IsInspectMode());
  EXPECT_EQ(qv_test::HtmlTab(*controller), (Lines{"loading", "views cleared"}));
}

TEST_F(HtmlInspectorTest, TheTargetBoxRebuildsTheTreeAndMapsTheInspectedElement) {
  const html::ConditionTarget old =
      html::ConditionTarget::make(boost::make_shared<Version8>(), u"Old engine");
  settings::add_html_tree_target(old);
  Load(kConditionalPage);
  CQVWebToolHtmlMainFrame* frame = inspector->m_pMainFrame;
  frame->FillTargetBox();
  const int universal = BoxIndexOf("Universal");
  const int oldIndex = BoxIndexOf("Old engine");
  ASSERT_GE(universal, 0);
  ASSERT_GT(oldIndex, universal);
  EXPECT_EQ(TargetBox()->GetSelection(), universal);
  EXPECT_TRUE(TreeShows("<p id=\"modern\">"));
  EXPECT_FALSE(TreeShows("<p id=\"old\">"));

  struct Step {
    const char* name;
    std::string inspect;  // the element inspected before ("" keeps it)
    int item;
    Lines shown, hidden;
    std::string inspectedAfter;
  };
  const std::vector<Step> steps = {
      {"the old engine's tree, the body mapped",
       "body",
       oldIndex,
       {"<p id=\"old\">"},
       {"<p id=\"modern\">"},
       "body"},
      {"the shared paragraph mapped back",
       "shared",
       universal,
       {"<p id=\"modern\">"},
       {"<p id=\"old\">"},
       "shared"},
      {"a paragraph without counterpart: the body",
       "modern",
       oldIndex,
       {"<p id=\"old\">"},
       {"<p id=\"modern\">"},
       "body"},
      {"the same item again still rebuilds", "", oldIndex, {"<p id=\"old\">"}, {"<p id=\"modern\">"}, "body"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const html::ConditionTarget* current = inspector->GetTarget();
    if (!step.inspect.empty()) {
      const html::HtmlNode* node = Element(step.inspect, current);
      ASSERT_NE(node, nullptr);
      inspector->m_pElementTree->SelectNode(node);
      inspector->SetInspectedNode(node);
    }
    const int changes = Counted(u"webtool_html_change_target_n");
    HTREEITEM rootBefore = Tree()->GetRootItem();
    ChooseTarget(step.item);
    EXPECT_EQ(Counted(u"webtool_html_change_target_n"), changes + 1);
    EXPECT_NE(Tree()->GetRootItem(), rootBefore) << "rebuilt";
    for (const std::string& text : step.shown) EXPECT_TRUE(TreeShows(text)) << text;
    for (const std::string& text : step.hidden) EXPECT_FALSE(TreeShows(text)) << text;
    EXPECT_EQ(IdOf(inspector->GetInspectedNode()), step.inspectedAfter);
    EXPECT_EQ(Highlighted(), step.inspectedAfter);
    // The inspected node is one of the chosen target's tree.
    const html::HtmlNode* expected = Element(step.inspectedAfter, inspector->GetTarget());
    EXPECT_EQ(inspector->GetInspectedNode(), expected);
    EXPECT_EQ(inspector->GetTargetFilter(), TargetBox()->GetString(step.item));
    EXPECT_EQ(GetAppProfile().GetProfileString("Settings\\WebTool", "WtTargetFilter"),
              TargetBox()->GetString(step.item));
  }
  // A refill keeps the chosen target.
  frame->FillTargetBox();
  EXPECT_EQ(TargetBox()->GetSelection(), BoxIndexOf("Old engine"));
  settings::remove_html_tree_target(old);
}

TEST_F(HtmlInspectorTest, AStoredTargetMatchesAtEachFillUntilTheUserChooses) {
  struct Case {
    const char* name;
    std::string stored;
    std::string targetAfter;  // the inspector's target's description
    std::string selected;     // the box's selected text, "" for none
  };
  const std::vector<Case> cases = {
      {"a registered target", "Old engine 2", "Old engine 2", "Old engine 2"},
      {"no such target: universal, the box's own prefix search", "old", "Universal", "Old engine 2"},
      {"nothing begins with it", "Nothing", "Universal", ""},
  };
  const html::ConditionTarget old =
      html::ConditionTarget::make(boost::make_shared<Version8>(), u"Old engine 2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetAppProfile().WriteProfileString("Settings\\WebTool", "WtTargetFilter", wxString::FromUTF8(c.stored));
    // The target registers after the inspector was made, as an engine host
    // that starts late registers its own.
    CQVHtmlInspector fresh(controller);
    settings::add_html_tree_target(old);
    EXPECT_EQ(utl::ToWxString(fresh.GetTarget()->description()), "Universal");
    fresh.MatchStoredTarget();
    EXPECT_EQ(utl::ToWxString(fresh.GetTarget()->description()), wxString::FromUTF8(c.targetAfter));
    // The pane's own box after a fill.
    inspector->m_strTargetFilter = wxString::FromUTF8(c.stored);
    inspector->m_pTarget = &html::UniversalConditionTarget;
    const int changes = Counted(u"webtool_html_change_target_n");
    inspector->m_pMainFrame->FillTargetBox();
    EXPECT_EQ(Counted(u"webtool_html_change_target_n"), changes) << "a fill is no choice of the user's";
    EXPECT_FALSE(inspector->TargetChosen());
    EXPECT_EQ(GetAppProfile().GetProfileString("Settings\\WebTool", "WtTargetFilter"),
              wxString::FromUTF8(c.stored));
    const int selected = TargetBox()->GetSelection();
    EXPECT_EQ(selected < 0 ? std::string() : TargetBox()->GetString(selected).ToStdString(), c.selected);
    settings::remove_html_tree_target(old);
  }
}

// Only the active tab is brought up to date; the Layout tab asks the engines
// only for an inspected element.
TEST_F(HtmlInspectorTest, SwitchingTabsRefreshesTheTabThatBecomesActive) {
  Load(kFixedPage);
  CQVWebToolHtmlTabbedView* tabs = inspector->m_pTabbedView;
  EXPECT_EQ(tabs->GetTabControl()->GetPageCount(), 3u);
  EXPECT_EQ(tabs->GetTabControl()->GetPageText(0), "  Style  ");
  EXPECT_EQ(tabs->GetTabControl()->GetPageText(1), "  Computed  ");
  EXPECT_EQ(tabs->GetTabControl()->GetPageText(2), "  Layout  ");
  const long style = tabs->GetTabControl()->GetWindowStyleFlag();
  EXPECT_TRUE(style & wxAUI_NB_TOP);
  EXPECT_FALSE(style & (wxAUI_NB_TAB_MOVE | wxAUI_NB_CLOSE_ON_ACTIVE_TAB));

  // Another element selected in the tree while Style is active; then the
  // Computed tab shows that element's values.
  HTREEITEM two = nullptr;
  for (HTREEITEM at = Tree()->GetRootItem(); at != nullptr;) {
    if (Tree()->GetItemText(at).Contains("id=\"two\"")) two = at;
    HTREEITEM next = Tree()->GetChildItem(at);
    for (HTREEITEM up = at; next == nullptr && up != nullptr; up = Tree()->GetParentItem(up))
      next = Tree()->GetNextSiblingItem(up);
    at = next;
  }
  ASSERT_NE(two, nullptr);
  inspector->m_pElementTree->OnItemLabelClick(two);
  EXPECT_EQ(IdOf(inspector->GetInspectedNode()), "two");
  wxListCtrl* list = inspector->m_pComputedView->GetListCtrl();
  EXPECT_EQ(list->GetItemCount(), 0) << "the Computed tab was not active";
  const int counted = Counted(u"webtool_tab_html_computed_n");
  tabs->SetActiveTab(CQVWebToolHtmlTabbedView::kComputedTab);
  EXPECT_EQ(Counted(u"webtool_tab_html_computed_n"), counted + 1);
  ASSERT_GT(list->GetItemCount(), 0);
  bool display = false;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    display = display || (list->GetItemText(row, 0) == "display" && list->GetItemText(row, 1) == "block");
  }
  EXPECT_TRUE(display) << "p is a block";

  // The Layout tab with no element inspected asks nothing: the records the
  // views hold (none here) and the entries stay.
  inspector->SetInspectedNode(nullptr);
  inspector->m_pLayoutView->m_entries.push_back({"kept", {}});
  tabs->SetActiveTab(CQVWebToolHtmlTabbedView::kLayoutTab);
  EXPECT_EQ(inspector->m_pLayoutView->m_entries.size(), 1u);
}

// The list's window of rows, below its header, and the header.
wxWindow* RowsWindow(wxListCtrl* list) {
  wxWindow* rows = nullptr;
  for (wxWindow* child : list->GetChildren()) {
    if (rows == nullptr || child->GetPosition().y > rows->GetPosition().y) rows = child;
  }
  return rows;
}
wxWindow* HeaderWindow(wxListCtrl* list) {
  for (wxWindow* child : list->GetChildren()) {
    if (child != RowsWindow(list)) return child;
  }
  return nullptr;
}

// The Computed tab: groups ascending by title, each on a heading row with
// the light background, no row ever selected or focused, a header, the
// name column as wide as the longest name and the value column the rest;
// a node the document replaced leaves the list as it was.
TEST_F(HtmlInspectorTest, TheComputedListGroupsUnderHeadingRowsAndTakesNoSelection) {
  Load(
      "<html><head><style>p { color: red; margin-left: 4px }</style></head><body><p "
      "id=\"p\">x</p></body></html>");
  inspector->m_pTabbedView->SetActiveTab(CQVWebToolHtmlTabbedView::kComputedTab);
  inspector->SetInspectedNode(Element("p"));
  inspector->RefreshSelectedTab();
  CQVWebToolHtmlComputedView* view = inspector->m_pComputedView;
  wxListCtrl* list = view->GetListCtrl();
  ASSERT_FALSE(view->m_headingRows.empty());
  EXPECT_EQ(view->m_headingRows.front(), 0);
  std::vector<std::string> titles;
  for (int row : view->m_headingRows) {
    titles.push_back(list->GetItemText(row, 0).ToStdString());
    EXPECT_EQ(list->GetItemText(row, 1), "");
    EXPECT_EQ(list->GetItemBackgroundColour(row), wxColour(240, 240, 255));
  }
  EXPECT_TRUE(std::is_sorted(titles.begin(), titles.end())) << "ascending by title";
  for (int row = 0; row < list->GetItemCount(); ++row) {
    const bool heading =
        std::find(view->m_headingRows.begin(), view->m_headingRows.end(), row) != view->m_headingRows.end();
    if (!heading) EXPECT_NE(list->GetItemBackgroundColour(row), wxColour(240, 240, 255)) << row;
  }
  EXPECT_FALSE(list->HasFlag(wxLC_NO_HEADER)) << "the header drags the columns";

  // A selection asked for is taken back at once.
  list->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                     wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  qv_test::wx_pump_pending();
  EXPECT_EQ(list->GetSelectedItemCount(), 0);
  EXPECT_EQ(list->GetItemState(1, wxLIST_STATE_FOCUSED), 0);

  int longest = 0;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    if (std::find(view->m_headingRows.begin(), view->m_headingRows.end(), row) == view->m_headingRows.end())
      longest = std::max(longest, list->GetTextExtent(list->GetItemText(row, 0)).x);
  }
  for (int width : {601, 301, 120}) {
    SCOPED_TRACE(width);
    view->SetSize(width, 200);
    qv_test::wx_pump_pending();
    const int name = longest + ComputedColumns::kMargin;
    EXPECT_EQ(list->GetColumnWidth(0), name);
    EXPECT_EQ(list->GetColumnWidth(1), std::max(list->GetClientSize().x - name, ComputedColumns::kMinValue));
  }

  // The document goes to another page: the old node (kept alive by the
  // inspector) has no style in the document any more and fills nothing.
  const html::HtmlNode* old = inspector->GetInspectedNode();
  Load("<html><body><div>other</div></body></html>", "other.html");
  list->DeleteAllItems();
  list->InsertItem(0, "kept");
  inspector->SetInspectedNode(old);
  inspector->RefreshSelectedTab();
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetItemText(0, 0), "kept");
}

// The Computed tab under a person's mouse and keys: a click on a property,
// a right-click and a double click on a heading and the navigation keys
// choose no row (the list never makes one current or selected, so it sends
// no such news), the click gives the list the keyboard, and the keys only
// scroll. A failed wx check on the way fails the test.
TEST_F(HtmlInspectorTest, ClicksAndKeysInTheComputedListChooseNoRowAndTheKeysScroll) {
  Load(kStyledPage);
  inspector->m_pTabbedView->SetActiveTab(CQVWebToolHtmlTabbedView::kComputedTab);
  inspector->SetInspectedNode(Element("one"));
  inspector->RefreshSelectedTab();
  host->Raise();
  CQVWebToolHtmlComputedView* view = inspector->m_pComputedView;
  wxListCtrl* list = view->GetListCtrl();
  ASSERT_GT(list->GetItemCount(), list->GetCountPerPage() + 1) << "the list must scroll";
  ASSERT_FALSE(view->m_headingRows.empty());
  const int heading = view->m_headingRows.front();
  const int property = heading + 1;
  auto rowAt = [&](int row) {
    wxRect rect;
    EXPECT_TRUE(list->GetItemRect(row, rect));
    return wxRect(list->ClientToScreen(rect.GetTopLeft()), rect.GetSize());
  };
  auto pointAt = [&](int row) {
    const wxRect rect = rowAt(row);
    return qv_test::pointer_to(rect.x + 20, rect.y + rect.height / 2);
  };
  // Clicks go where the list is drawn: its heading row's light background
  // on the screen.
  ASSERT_TRUE(qv_test::wx_pump_until([&] {
    const wxRect rect = rowAt(heading);
    const qv_test::screen_image image = qv_test::capture_screen(rect.x, rect.y, rect.width, rect.height);
    return host->IsActive() && !image.empty() &&
           image.count(image.x, image.y, image.width, image.height, 0xF0F0FF, 2) >
               rect.width * rect.height / 2;
  }));
  int chosen = 0, presses = 0;
  for (const auto& type : {wxEVT_LIST_ITEM_SELECTED, wxEVT_LIST_ITEM_FOCUSED}) {
    list->Bind(type, [&chosen](wxListEvent& event) {
      event.Skip();
      ++chosen;
    });
  }
  // The presses as the rows' window gets them, before the list's own
  // handling.
  wxWindow* rows = RowsWindow(list);
  ASSERT_NE(rows, nullptr);
  for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_LEFT_DCLICK}) {
    rows->Bind(type, [&presses](wxMouseEvent& event) {
      event.Skip();
      ++presses;
    });
  }
  auto noRowChosen = [&] {
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), -1);
  };

  ASSERT_TRUE(qv_test::xdo(pointAt(property) + " click 1"));
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return presses == 1; }));
  // (The toolkit names the list or its rows' window, as it finds them.)
  ASSERT_TRUE(qv_test::wx_pump_until([&] {
    const wxWindow* focus = wxWindow::FindFocus();
    return focus == rows || focus == list;
  })) << "the list has the keyboard";
  noRowChosen();
  ASSERT_TRUE(qv_test::xdo(pointAt(heading) + " click 3 click --repeat 2 --delay 60 1"));
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return presses >= 4; }));
  noRowChosen();

  ASSERT_TRUE(qv_test::xdo("key --clearmodifiers Down Up Right Left End"));
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return list->GetTopItem() > 0; })) << "End scrolls to the end";
  ASSERT_TRUE(qv_test::xdo("key --clearmodifiers Home Return space Escape"));
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return list->GetTopItem() == 0; })) << "Home scrolls back";
  qv_test::wx_pump_pending();
  noRowChosen();
}

// The Computed tab as a person narrows it: the name column dragged by its
// header's border keeps its new width through a refill and a new size, and
// the pointer over a row shows its whole name and value.
TEST_F(HtmlInspectorTest, TheComputedColumnsAreDraggedByTheHeaderAndARowTipsItsWholeText) {
  Load(kStyledPage);
  inspector->m_pTabbedView->SetActiveTab(CQVWebToolHtmlTabbedView::kComputedTab);
  inspector->SetInspectedNode(Element("one"));
  inspector->RefreshSelectedTab();
  host->Raise();
  CQVWebToolHtmlComputedView* view = inspector->m_pComputedView;
  wxListCtrl* list = view->GetListCtrl();
  wxWindow* rows = RowsWindow(list);
  wxWindow* header = HeaderWindow(list);
  ASSERT_NE(rows, nullptr);
  ASSERT_NE(header, nullptr);
  // Clicks go where the list is drawn: its heading row's light background
  // on the screen.
  ASSERT_FALSE(view->m_headingRows.empty());
  ASSERT_TRUE(qv_test::wx_pump_until([&] {
    wxRect heading;
    if (!list->GetItemRect(view->m_headingRows.front(), heading)) return false;
    const wxPoint at = list->ClientToScreen(heading.GetTopLeft());
    const qv_test::screen_image image = qv_test::capture_screen(at.x, at.y, heading.width, heading.height);
    return host->IsActive() && !image.empty() &&
           image.count(image.x, image.y, image.width, image.height, 0xF0F0FF, 2) >
               heading.width * heading.height / 2;
  }));
  const int before = list->GetColumnWidth(0);
  ASSERT_GT(before, 80);

  const wxPoint border = header->ClientToScreen(wxPoint(before - 1, header->GetClientSize().y / 2));
  // The press first, the move once the header has it, the release once the
  // list has seen the drag there.
  int presses = 0, drags = 0;
  header->Bind(wxEVT_LEFT_DOWN, [&presses](wxMouseEvent& event) {
    event.Skip();
    ++presses;
  });
  list->Bind(wxEVT_LIST_COL_DRAGGING, [&drags](wxListEvent& event) {
    event.Skip();
    ++drags;
  });
  ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(border.x, border.y) + " mousedown 1"));
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return presses == 1; }));
  ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(border.x - 40, border.y)));
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return drags > 0; }));
  ASSERT_TRUE(qv_test::xdo("mouseup 1"));
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return std::abs(list->GetColumnWidth(0) - (before - 40)) <= 2; }))
      << list->GetColumnWidth(0);
  const int dragged = list->GetColumnWidth(0);
  inspector->RefreshSelectedTab();
  view->SetSize(view->GetSize().x - 30, view->GetSize().y);
  qv_test::wx_pump_pending();
  EXPECT_EQ(list->GetColumnWidth(0), dragged) << "the user's width stays";

  // The row of the longest name, its name now cut by the column.
  int longest = -1, widest = 0;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    if (std::find(view->m_headingRows.begin(), view->m_headingRows.end(), row) != view->m_headingRows.end())
      continue;
    const int width = list->GetTextExtent(list->GetItemText(row, 0)).x;
    if (width > widest) {
      widest = width;
      longest = row;
    }
  }
  ASSERT_GE(longest, 0);
  list->EnsureVisible(longest);
  qv_test::wx_pump_pending();
  wxRect rect;
  ASSERT_TRUE(list->GetItemRect(longest, rect));
  const wxPoint over = list->ClientToScreen(wxPoint(10, rect.y + rect.height / 2));
  // (The first move after the header lets the pointer go may come as a
  // crossing alone: a second one follows it.)
  ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(over.x, over.y)));
  qv_test::wx_pump_pending();
  ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(over.x + 5, over.y)));
  const wxString whole = list->GetItemText(longest, 0) + ": " + list->GetItemText(longest, 1);
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return rows->GetToolTipText() == whole; }))
      << rows->GetToolTipText() << " against " << whole;
}

// A page larger than the web tools' limit: the tree says it was not read,
// and which setting raises the limit, also when the pane is turned on
// again; a page within a raised limit is read.
TEST_F(HtmlInspectorTest, APageOverTheSizeLimitIsNotReadAndTheTreeNamesTheSettingThatRaisesIt) {
  ApplyDocumentSizeLimit(1);
  std::ofstream(dir.file("big.html"), std::ios::binary | std::ios::trunc)
      << "<html><body><p>" << std::string((1 << 20) + 1000, 'x') << "</p></body></html>";
  CQVWebToolBackgroundBrowser& background = controller->GetBackgroundBrowser();
  const wxString url = wxString::FromUTF8("file://" + dir.file("big.html"));
  controller->Navigate(url);
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return background.failed != 0 || background.loaded != 0; }));
  ASSERT_EQ(background.failed, 1);
  qv_test::wx_pump_pending();
  const auto rows = [&] {
    std::vector<std::string> shown;
    for (HTREEITEM item = Tree()->GetRootItem(); item != nullptr; item = Tree()->GetNextSiblingItem(item))
      shown.push_back(Tree()->GetItemText(item).ToStdString());
    return shown;
  };
  const std::vector<std::string> message = {
      "The page was not read: it is larger than the web tools' limit of 1 MiB.",
      "To read it, raise \"Largest page the web tools read\" on the Workspace page of Options, then load the "
      "page again."};
  EXPECT_EQ(rows(), message);
  EXPECT_EQ(inspector->m_pElementTree->m_bLoaded, 0) << "nothing to search";
  controller->TurnOn();
  EXPECT_EQ(rows(), message) << "turned on again";

  ApplyDocumentSizeLimit(2);
  background.loaded = 0;
  controller->Navigate(url);
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return background.failed != 0 || background.loaded != 0; }));
  EXPECT_EQ(background.loaded, 1);
  ApplyDocumentSizeLimit(DocumentSizeLimit::kDefaultMiB);
}

// The Layout tab's geometry for the three client sizes, and which numbers
// it highlights.
TEST_F(HtmlInspectorTest, LayoutCellSizesOrientationAndDifferences) {
  const struct {
    wxSize client;
    int cell;
    bool across;
    size_t count;
    wxSize total;
  } sizes[] = {
      {{600, 300}, 280, true, 2, {570, 290}},
      {{800, 600}, 250, true, 3, {760, 260}},
      {{200, 500}, 220, false, 3, {230, 670}},
  };
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.client.x);
    EXPECT_EQ(CQVWebToolHtmlLayoutView::CellSize(c.client), c.cell);
    EXPECT_EQ(CQVWebToolHtmlLayoutView::SideBySide(c.client), c.across);
    EXPECT_EQ(CQVWebToolHtmlLayoutView::TotalSize(c.count, c.client), c.total);
  }
  auto entry = [](int paddingLeft, int height) {
    CQVBrowserLayoutEntry e{"engine", {}};
    for (int k = 0; k < 16; ++k) e.values[k] = k + 1;
    e.values[10] = paddingLeft;
    e.values[13] = height;
    return e;
  };
  using Flags = CQVWebToolHtmlLayoutView::Differences;
  Flags none{};
  Flags padding{};
  padding[10] = true;
  Flags content{};
  content[12] = true;
  const struct {
    const char* name;
    std::vector<CQVBrowserLayoutEntry> entries;
    Flags flags;
  } cases[] = {
      {"one engine", {entry(5, 50)}, none},
      {"two alike", {entry(5, 50), entry(5, 50)}, none},
      {"padding left differs", {entry(5, 50), entry(5, 50), entry(9, 50)}, padding},
      {"content height differs", {entry(5, 50), entry(5, 60)}, content},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CQVWebToolHtmlLayoutView::FindDifferences(c.entries), c.flags);
  }
}

// What a person sees: the tree's colours at known rows, the Computed
// tab's heading rows, and the Layout tab's diagrams with the one differing
// number on red in each; screenshots kept for the reader of the results.
TEST_F(HtmlInspectorTest, TheTabsAsTheyAreOnTheScreen) {
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  // A pane tall enough for whole diagrams.
  wxAuiManager& manager = container->GetFrame()->GetDockingManager();
  manager.GetPane(pane).MinSize(wxSize(-1, 420));
  manager.Update();
  Load(kFixedPage);
  host->Raise();
  CExTreeCtrl* tree = Tree();
  auto shot = [](wxWindow* window) {
    const wxRect rect = window->GetScreenRect();
    return qv_test::capture_screen(rect.x, rect.y, rect.width, rect.height);
  };
  // The row of p#one: its tag in the tag colour, its value in the value
  // colour, its text in the text colour.
  const html::HtmlNode* one = Element("one");
  inspector->m_pElementTree->SelectNode(one);
  tree->SelectDropTarget(nullptr);
  HTREEITEM item = tree->m_keyMap.at(reinterpret_cast<std::intptr_t>(one));
  wxRect row;
  ASSERT_TRUE(tree->GetItemRect(item, &row, false));
  const wxPoint origin = tree->GetScreenPosition();
  auto rowShows = [&](std::uint32_t rgb) {
    const qv_test::screen_image image = shot(tree);
    return image.count(origin.x + row.x, origin.y + row.y, row.width, row.height, rgb, 40) > 0;
  };
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return rowShows(0x0064FA); })) << "the tag colour";
  EXPECT_TRUE(rowShows(0xE61E14)) << "the attribute value colour";
  EXPECT_TRUE(rowShows(0x8C5A0A)) << "the text colour";
  EXPECT_TRUE(rowShows(0x00005A) || rowShows(0x00285A)) << "the markup colour";
  qv_test::KeepShot(shot(inspector->m_pMainFrame), "webtool_html_element_tree");

  // The Computed tab: a heading row on its light background.
  inspector->SetInspectedNode(one);
  inspector->m_pTabbedView->SetActiveTab(CQVWebToolHtmlTabbedView::kComputedTab);
  CQVWebToolHtmlComputedView* computed = inspector->m_pComputedView;
  wxListCtrl* list = computed->GetListCtrl();
  ASSERT_FALSE(computed->m_headingRows.empty());
  wxRect heading;
  ASSERT_TRUE(list->GetItemRect(computed->m_headingRows[0], heading));
  const wxPoint listOrigin = list->GetScreenPosition();
  auto headingShare = [&] {
    const qv_test::screen_image image = shot(list);
    const int area = heading.width * heading.height;
    return area == 0 ? 0.0
                     : static_cast<double>(image.count(listOrigin.x + heading.x, listOrigin.y + heading.y,
                                                       heading.width, heading.height, 0xF0F0FF, 2)) /
                           area;
  };
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return headingShare() > 0.5; })) << headingShare();
  qv_test::KeepShot(shot(inspector->m_pTabbedView), "webtool_html_computed");

  // The Layout tab: three engines, the last with another padding-left.
  inspector->m_pTabbedView->SetActiveTab(CQVWebToolHtmlTabbedView::kLayoutTab);
  CQVWebToolHtmlLayoutView* layout = inspector->m_pLayoutView;
  auto entry = [](const char* name, int paddingLeft) {
    CQVBrowserLayoutEntry e{name, {}};
    e.values = {8, 8, 0, 0, 1, 1, 1, 1, 4, 4, paddingLeft, 4, 200, 18, 0, 0};
    return e;
  };
  layout->m_entries = {entry("Test engine A", 4), entry("Test engine B", 4), entry("WebKit", 12)};
  layout->Refresh(false);
  const wxSize client = layout->GetClientSize();
  const int s = CQVWebToolHtmlLayoutView::CellSize(client);
  const bool across = CQVWebToolHtmlLayoutView::SideBySide(client);
  const int c0 = (s + 30) / 2;
  const wxPoint at = layout->GetScreenPosition();
  auto redNear = [&](int i, int x, int y) {
    const int ox = across ? i * s : 0, oy = across ? 0 : i * s;
    const qv_test::screen_image image = shot(layout);
    return image.count(at.x + ox + x - 8, at.y + oy + y, 16, 10, 0xFF3232, 8) > 0;
  };
  const bool painted = qv_test::wx_pump_until([&] { return redNear(0, 80, c0); });
  qv_test::KeepShot(shot(layout), "webtool_html_layout");
  ASSERT_TRUE(painted) << "padding left, first engine; client " << client.x << " x " << client.y;
  for (int i = 0; i < 3; ++i) {
    if (across ? (i + 1) * s > client.x : (i + 1) * s > client.y) break;
    SCOPED_TRACE(i);
    EXPECT_TRUE(redNear(i, 80, c0)) << "padding left differs";
    EXPECT_FALSE(redNear(i, c0, 30)) << "margin top is alike";
    EXPECT_FALSE(redNear(i, c0, c0)) << "the content size is alike";
  }
}

// The tree's keys and the frame's commands: Ctrl+F opens the find dialog
// and F3 finds the next match only while they are of use, and both keys
// are taken either way; Inspect Elements is available once the tree is
// built (every engine has started loading: there are none here).
TEST_F(HtmlInspectorTest, FindKeysAndInspectElementsAreAvailableAsTheTreeAllows) {
  int dialogs = 0;
  qv_test::find_answer answer("<p id", &dialogs);
  CQVWebToolHtmlMainView* view = inspector->m_pElementTree;
  CQVWebToolHtmlMainFrame* frame = inspector->m_pMainFrame;
  auto key = [&](int code, int modifiers) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = code;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.SetEventObject(view->GetTreeCtrl());
    event.Skip(false);
    view->ProcessWindowEvent(event);
    return !event.GetSkipped();
  };
  auto inspectState = [&] {
    wxUpdateUIEvent state(ID_WEBTOOL_INSPECT_ELEMENTS);
    frame->ProcessWindowEvent(state);
    return state.GetEnabled();
  };
  // Not loaded: both keys taken, nothing opens; Inspect Elements greyed.
  controller->Navigate("about:blank");
  EXPECT_TRUE(key('F', wxMOD_CONTROL));
  EXPECT_TRUE(key(WXK_F3, 0));
  EXPECT_EQ(dialogs, 0);
  EXPECT_FALSE(inspectState());
  // Loaded: Ctrl+F finds p#one, F3 (with or without Ctrl) p#two.
  Load(kFixedPage);
  EXPECT_TRUE(inspectState());
  EXPECT_TRUE(key('F', wxMOD_CONTROL));
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(Highlighted(), "one");
  EXPECT_TRUE(key(WXK_F3, wxMOD_CONTROL));
  EXPECT_EQ(Highlighted(), "two");
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(key('G', wxMOD_CONTROL)) << "other keys take the normal way";
  // The frame's Find command reaches the tree.
  wxCommandEvent find(wxEVT_MENU, ID_EDIT_FIND);
  frame->ProcessWindowEvent(find);
  EXPECT_EQ(dialogs, 2);
}

// Every way of choosing an element in the tree or in a page leaves the
// highlighted row, the inspected element, the Style and Computed tabs and
// the engines' mark in step: a text row shows the element it lies in, and
// a row outside every element shows nothing rather than the element chosen
// before.
TEST_F(HtmlInspectorTest, EveryWayOfChoosingAnElementShowsItInTheTabsAndMarksIt) {
  Load(kStyledPage);
  qv_test::find_answer answer("<p id");
  CQVWebToolHtmlMainView* view = inspector->m_pElementTree;
  CQVBrowserViewList* engines = controller->GetBrowserViewList();
  ASSERT_NE(engines, nullptr);
  auto key = [&](int code, int modifiers) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = code;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    event.SetEventObject(view->GetTreeCtrl());
    view->ProcessWindowEvent(event);
  };
  auto pick = [&](int source, const std::string& id) {
    CQVElementSelection selection;
    selection.source = source;
    selection.node = Element(id);
    ASSERT_NE(selection.node, nullptr);
    selection.tree = selection.node->meta_tree();
    pane->OnElementSelected(selection);
  };
  const TabsShown body = Tabs();
  struct Case {
    const char* name;
    std::function<void()> choose;
    std::string inspected, row;  // the row: a part of the highlighted label
    TabsShown tabs;
    int marked;
  };
  const std::vector<Case> cases = {
      {"a click on a label",
       [&] { view->OnItemLabelClick(Row("id=\"two\"")); },
       "two",
       "id=\"two\"",
       {"#two", "22px"},
       1},
      {"a click on a text row: the element it lies in",
       [&] { view->OnItemLabelClick(Row("loose text")); },
       "mixed",
       "loose text",
       {"#mixed", "44px"},
       1},
      {"Right and Down from the body: its first child",
       [&] {
         TreeKey(WXK_RIGHT);
         TreeKey(WXK_DOWN);
       },
       "top",
       "id=\"top\"",
       {"#top", "33px"},
       1},
      {"Ctrl+F", [&] { key('F', wxMOD_CONTROL); }, "one", "id=\"one\"", {"#one", "11px"}, 1},
      {"F3 after it", [&] { key(WXK_F3, 0); }, "two", "id=\"two\"", {"#two", "22px"}, 1},
      {"Inspect Element in an engine",
       [&] { pick(CQVHtmlInspector::kSourceInspectElement, "top"); },
       "top",
       "id=\"top\"",
       {"#top", "33px"},
       1},
      {"a pick in a page",
       [&] { pick(CQVHtmlInspector::kSourcePicked, "one"); },
       "one",
       "id=\"one\"",
       {"#one", "11px"},
       1},
      {"the doctype's row: nothing",
       [&] { view->OnItemLabelClick(Row("DOCTYPE")); },
       "none",
       "DOCTYPE",
       {"", ""},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inspector->SelectBody();
    ASSERT_EQ(Tabs(), body);
    engines->MarkHtmlElement(nullptr);
    c.choose();
    EXPECT_EQ(IdOf(inspector->GetInspectedNode()), c.inspected);
    EXPECT_NE(HighlightedRow().find(c.row), std::string::npos) << HighlightedRow();
    EXPECT_EQ(Tabs(), c.tabs);
    EXPECT_EQ(engines->IsElementMarked(), c.marked);
  }

  // The document loads a page again: the mark, a node of the page it
  // replaces, goes first.
  view->OnItemLabelClick(Row("id=\"two\""));
  ASSERT_EQ(engines->IsElementMarked(), 1);
  Load(kStyledPage, "again.html");
  EXPECT_EQ(engines->IsElementMarked(), 0);
}

// The size the Design engines lay the page out at (as the workspaces
// report it to the pane): the Style and Computed tabs answer for it at
// idle while shown (after an open edit of the Style tab ends), and at the
// next turn-on when the size came while the pane was hidden; the same size
// again refreshes nothing, and the CSS tab's rows stay as they were.
TEST_F(HtmlInspectorTest, TheTabsAnswerForTheSizeTheEnginesLayThePageOutAt) {
  std::ofstream(dir.file("site.css"), std::ios::trunc)
      << ".wrap { background: #fafafa }\n@media (max-width:600px) { .wrap { background: pink } }\n";
  Load(
      "<!DOCTYPE html><html><head><link rel=stylesheet href=site.css></head>"
      "<body><div id=w class=wrap>wrapped</div></body></html>");
  CQVWebToolHtmlTabbedView* tabs = inspector->m_pTabbedView;
  tabs->SetActiveTab(CQVWebToolHtmlTabbedView::kStyleTab);
  inspector->m_pElementTree->OnItemLabelClick(Row("id=\"w\""));
  ASSERT_EQ(IdOf(inspector->GetInspectedNode()), "w");
  // The Style tab's rules (with the blocks they stand in) and their
  // properties' states, as one line each.
  const auto style = [&] {
    CExTreeCtrl* tree = inspector->m_pStyleView->m_pTree;
    Lines out;
    for (HTREEITEM rule = tree->GetRootItem(); rule != nullptr; rule = tree->GetNextSiblingItem(rule)) {
      if (!inspector->m_pStyleView->IsRuleItem(rule)) continue;
      std::string line = (tree->GetItemText(rule) + tree->m_itemDataMap[rule].Suffix()).ToStdString() + ":";
      for (HTREEITEM p = tree->GetChildItem(rule); p != nullptr; p = tree->GetNextSiblingItem(p)) {
        if (!inspector->m_pStyleView->IsPropertyItem(p)) continue;
        line +=
            " " + tree->GetItemText(p).ToStdString() + (tree->m_itemDataMap[p].strikeOut ? " (struck)" : "");
      }
      out.push_back(line);
    }
    return out;
  };
  const auto background = [&] {
    wxListCtrl* list = inspector->m_pComputedView->GetListCtrl();
    for (int row = 0; row < list->GetItemCount(); ++row)
      if (list->GetItemText(row, 0) == "background-color") return list->GetItemText(row, 1).ToStdString();
    return std::string("<no row>");
  };
  // The CSS tab's rule tree, every row's label in order.
  const auto cssRows = [&] {
    CExTreeCtrl* tree = controller->GetCssFrame()->GetTreeView()->m_pTree;
    Lines out;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
      for (HTREEITEM item = tree->GetChildItem(parent); item != nullptr;
           item = tree->GetNextSiblingItem(item)) {
        out.push_back(tree->GetItemText(item).ToStdString());
        walk(item);
      }
    };
    walk(TVI_ROOT);
    return out;
  };
  const Lines wide = {".wrap {: background: #fafafa;"};
  const Lines narrow = {".wrap {   @media (max-width:600px): background: pink;",
                        ".wrap {: background: #fafafa; (struck)"};
  EXPECT_EQ(style(), wide);
  ASSERT_NE(controller->GetCssFrame(), nullptr);
  const Lines css = cssRows();
  EXPECT_GE(css.size(), 4u) << "the CSS tab shows the sheet's two rules";

  // A size reaches the document and the tabs at idle, the latest of a
  // burst once.
  const auto report = [&](const css::CssViewport& viewport) {
    pane->SetLayoutViewport(viewport);
    qv_test::wx_pump_pending();
  };

  // Shown, the Style tab follows, then the Computed tab.
  pane->SetLayoutViewport({640, 1024});
  pane->SetLayoutViewport({500, 1024});
  EXPECT_EQ(style(), wide) << "followed before idle";
  qv_test::wx_pump_pending();
  EXPECT_EQ(controller->GetBackgroundBrowser().Document().viewport(), (css::CssViewport{500, 1024}));
  EXPECT_EQ(style(), narrow);
  tabs->SetActiveTab(CQVWebToolHtmlTabbedView::kComputedTab);
  EXPECT_EQ(background(), "rgb(255, 192, 203)");
  report({800, 1024});
  EXPECT_EQ(background(), "rgb(250, 250, 250)") << "the shown Computed tab did not follow";
  EXPECT_EQ(cssRows(), css);

  // The same size again: nothing is filled anew.
  tabs->SetActiveTab(CQVWebToolHtmlTabbedView::kStyleTab);
  qv_test::MarkStyle(*controller);
  report({800, 1024});
  EXPECT_EQ(qv_test::StyleTab(*controller), "kept");

  // An edit open in the Style tab stays open through sizes; the tab
  // follows once it is cancelled.
  CQVWebToolHtmlStyleView* view = inspector->m_pStyleView;
  view->RefreshStyle();
  ASSERT_EQ(style(), wide);
  HTREEITEM property = nullptr;
  for (HTREEITEM rule = view->m_pTree->GetRootItem(); rule != nullptr && property == nullptr;
       rule = view->m_pTree->GetNextSiblingItem(rule))
    for (HTREEITEM p = view->m_pTree->GetChildItem(rule); p != nullptr && property == nullptr;
         p = view->m_pTree->GetNextSiblingItem(p))
      if (view->IsPropertyItem(p)) property = p;
  ASSERT_NE(property, nullptr);
  view->BeginEdit(property);
  ASSERT_EQ(view->GetEditItem(), property);
  report({500, 1024});
  report({520, 1024});
  EXPECT_EQ(controller->GetBackgroundBrowser().Document().viewport(), (css::CssViewport{520, 1024}));
  EXPECT_EQ(view->GetEditItem(), property) << "a size ended the open edit";
  EXPECT_EQ(style(), wide);
  view->CancelEdit();
  qv_test::wx_pump_pending();
  EXPECT_EQ(style(), narrow) << "the tab did not follow after the edit";
  report({800, 1024});
  EXPECT_EQ(style(), wide);

  // Hidden, the document takes the size; the tab follows once shown.
  qv_test::MarkStyle(*controller);
  pane->HidePane();
  ASSERT_FALSE(pane->IsPaneShown());
  report({320, 480});
  EXPECT_EQ(controller->GetBackgroundBrowser().Document().viewport(), (css::CssViewport{320, 480}));
  EXPECT_EQ(qv_test::StyleTab(*controller), "kept");
  pane->TurnOn();
  EXPECT_EQ(style(), narrow);
  EXPECT_EQ(IdOf(inspector->GetInspectedNode()), "w");
}

// What a click reaches, for a failure's message: this process's windows
// (top last, with their titles) and what the pointer is over.
std::string ScreenAt() {
  std::string shown;
  for (unsigned long window : qv_test::client_windows_of(::getpid())) {
    shown += "\"" + qv_test::window_title(window) + "\"" +
             (qv_test::is_viewable(window) ? " shown; " : " hidden; ");
  }
  FILE* pointer = ::popen("xdotool getmouselocation 2>&1", "r");
  if (pointer != nullptr) {
    char line[200] = {};
    if (std::fgets(line, sizeof line, pointer) != nullptr) shown += std::string("pointer ") + line;
    ::pclose(pointer);
  }
  return shown;
}

// The tree's context menu as a person opens it and chooses its items with
// the keys: right-clicked over a row, the row is chosen first; opened from
// the keyboard (Shift+F10, the Menu key), it is for the highlighted row
// wherever the pointer rests, and opens beside that row. Find... and Find
// Next are offered as far as they are of use, and each does what Ctrl+F
// and F3 do. A failed wx check while the menu is made fails the test.
TEST_F(HtmlInspectorTest, TheTreesMenuIsForItsRowAndItsItemsDoWhatCtrlFAndF3Do) {
  Load(kStyledPage);
  int dialogs = 0;
  qv_test::find_answer answer("<p id", &dialogs);
  CQVWebToolHtmlMainView* view = inspector->m_pElementTree;
  host->Raise();
  // The items as the open menu shows them: "text 1" when enabled; where it
  // opened.
  auto items = std::make_shared<Lines>();
  auto opened = std::make_shared<bool>(false);
  auto closed = std::make_shared<bool>(false);
  auto shown = std::make_shared<wxRect>();
  std::string keys;
  view->Bind(wxEVT_MENU_OPEN, [&, items, opened, shown](wxMenuEvent& event) {
    event.Skip();
    wxMenu* menu = event.GetMenu();
    if (menu == nullptr || *opened) return;
    *opened = true;
    items->clear();
    for (wxMenuItem* item : menu->GetMenuItems()) {
      items->push_back(item->GetItemLabelText().ToStdString() + (item->IsEnabled() ? " 1" : " 0"));
    }
    *shown = qv_test::shown_menu();
    // The menu holds the pointer and the keyboard as it opens.
    qv_test::xdo("key " + keys);
  });
  view->Bind(wxEVT_MENU_CLOSE, [closed](wxMenuEvent& event) {
    event.Skip();
    *closed = true;
  });
  // A point of a row's label on the screen, the row brought into view.
  const auto labelPoint = [&](const std::string& text, wxRect& label) {
    HTREEITEM row = Row(text);
    if (row == nullptr) return wxDefaultPosition;
    Tree()->EnsureVisible(row);
    if (!qv_test::wx_pump_until([&] { return Tree()->GetItemRect(row, &label, true); }))
      return wxDefaultPosition;
    label.SetPosition(Tree()->ClientToScreen(label.GetPosition()));
    return wxPoint(label.x + 4, label.y + label.height / 2);
  };
  struct Case {
    const char* name;
    std::string chosen;  // the row clicked first ("": none)
    std::string row;     // where the pointer rests: a part of the row's label
    std::string opener;  // "click 3", or the keys that open the menu
    std::string keys;    // pressed in the open menu
    Lines items;
    int dialogs;                   // the find dialog's openings after it
    std::string inspected, found;  // the inspected element; the highlighted row's part
    TabsShown tabs;
  };
  const std::vector<Case> cases = {
      {"right-click, Escape: the right-clicked row stays chosen",
       "",
       "id=\"top\"",
       "click 3",
       "Escape",
       {"Find... 1", "Find Next 0"},
       0,
       "top",
       "id=\"top\"",
       {"#top", "33px"}},
      {"right-click, Find...",
       "",
       "id=\"mixed\"",
       "click 3",
       "Down Return",
       {"Find... 1", "Find Next 0"},
       1,
       "one",
       "id=\"one\"",
       {"#one", "11px"}},
      {"right-click, Find Next: the match after Find's",
       "",
       "id=\"top\"",
       "click 3",
       "Down Down Return",
       {"Find... 1", "Find Next 1"},
       0,
       "two",
       "id=\"two\"",
       {"#two", "22px"}},
      {"Shift+F10, the pointer over another row: the menu is for the highlighted row",
       "id=\"top\"",
       "id=\"mixed\"",
       "key shift+F10",
       "Escape",
       {"Find... 1", "Find Next 1"},
       0,
       "top",
       "id=\"top\"",
       {"#top", "33px"}},
      {"the Menu key, the pointer over another row: the menu is for the highlighted row",
       "id=\"mixed\"",
       "id=\"one\"",
       "key Menu",
       "Escape",
       {"Find... 1", "Find Next 1"},
       0,
       "mixed",
       "id=\"mixed\"",
       {"#mixed", "44px"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wxRect chosenLabel;
    if (!c.chosen.empty()) {
      const wxPoint click = labelPoint(c.chosen, chosenLabel);
      ASSERT_NE(click, wxDefaultPosition);
      ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(click.x, click.y) + " click 1"));
      ASSERT_TRUE(qv_test::wx_pump_until([&] { return IdOf(inspector->GetInspectedNode()) == c.inspected; }));
      ASSERT_TRUE(qv_test::wx_pump_until([&] { return wxWindow::FindFocus() == Tree(); }));
    }
    wxRect rowLabel;
    const wxPoint at = labelPoint(c.row, rowLabel);
    ASSERT_NE(at, wxDefaultPosition);
    *opened = false;
    *closed = false;
    keys = c.keys;
    const int dialogsBefore = dialogs;
    ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(at.x, at.y) + " " + c.opener));
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return *opened; }))
        << "no menu opened by " << c.opener << " at " << at.x << "," << at.y << ": " << ScreenAt();
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return *closed; })) << "the menu did not close on " << c.keys;
    qv_test::wx_pump_pending();
    EXPECT_EQ(*items, c.items);
    EXPECT_EQ(dialogs, dialogsBefore + c.dialogs);
    EXPECT_EQ(IdOf(inspector->GetInspectedNode()), c.inspected);
    EXPECT_NE(HighlightedRow().find(c.found), std::string::npos) << HighlightedRow();
    EXPECT_EQ(Tabs(), c.tabs);
    EXPECT_EQ(controller->GetBrowserViewList()->IsElementMarked(), 1);
    // A right-click's menu opens at the pointer; the keyboard's beside the
    // highlighted row (where it is now), right of it and level with its
    // top. The toolkit moves a menu up that would reach past the screen's
    // foot.
    ASSERT_FALSE(shown->IsEmpty()) << "the menu's window was not found";
    wxPoint expected = at;
    if (!c.chosen.empty()) {
      ASSERT_NE(labelPoint(c.chosen, chosenLabel), wxDefaultPosition);
      expected = wxPoint(chosenLabel.GetRight() + 1, chosenLabel.y);
    }
    expected.y = std::min(expected.y, wxGetDisplaySize().y - shown->height);
    EXPECT_LE(std::abs(shown->x - expected.x), 4) << "the menu opened at " << shown->x << "," << shown->y;
    EXPECT_LE(std::abs(shown->y - expected.y), 4) << "the menu opened at " << shown->x << "," << shown->y;
  }
}

}  // namespace
