// The inspector's Style tab over a real background document: the rules of
// an element and of the ancestors it inherits from, their states and links,
// changes made in place and their effect on the CSS tab, the media filter,
// inline styles created and removed, and the CSS tab's Undo after a change
// made here.

#include "app/webtools/web_tool_html_style_view.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/menu_resources.h"
#include "app/controls/resource_images.h"
#include "app/controls/tb_combo_box.h"
#include "app/utl/module_text.h"
#include "app/webtools/html_inspector.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_css_frame.h"
#include "app/webtools/web_tool_css_tree_view.h"
#include "app/webtools/web_tool_html_main_view.h"
#include "app/webtools/web_tool_html_tabbed_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/webtools/web_tree_view.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/css/css_property.h"
#include "halcyne/css/css_rule.h"
#include "halcyne/css/css_style_sheet.h"
#include "halcyne/html/html_node.h"
#include "tests/app/webtools/css_tab_state.h"
#include "tests/app/webtools/document_engine_suite.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/find_answer.h"
#include "tests/support/modal_script.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"
#include "tests/support/wx_display_test.h"

namespace {

using Lines = std::vector<std::string>;

// Line 0 is the <html> line: the rules' lines are those of the page.
constexpr const char* kPage =
    "<html><head><style>\n"
    "#outer { color: red; margin: 0 }\n"
    ".mid { font-size: 10px; color: blue }\n"
    "p { color: green; color: black; width: 10px }\n"
    "@media print { p { color: purple } }\n"
    "</style></head><body><div id=\"outer\"><div class=\"mid\"><p id=\"t\">x</p></div></div></body></html>";

// Inline styles on an element and on the ancestor it inherits from.
constexpr const char* kStyledPage =
    "<html><head><style>p { color: red }</style></head><body>"
    "<div id=\"outer\" style=\"font-style: italic\"><p id=\"s\" style=\"color: green; margin: 0\">x</p></div>"
    "</body></html>";

std::string Narrow(const tools::module_wstring& text) {
  return utl::ToWxString(text).ToStdString(wxConvUTF8);
}

// A tree colour (red in the low byte) as the screen's 0xRRGGBB.
std::uint32_t ScreenColour(std::uint32_t colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The longest unbroken row of inked pixels (any colour but the background)
// within a screen rectangle: a line drawn through a text runs on where
// its letters and the blanks between its words break every other row.
int LongestInkedRun(const qv_test::screen_image& shot, const wxRect& rect, std::uint32_t background) {
  int longest = 0;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    int run = 0;
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      run = qv_test::near_colour(shot.at(x, y), background, 24) ? 0 : run + 1;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

// The text of the message box the action shows, answered with OK; empty
// when none showed.
std::string NoticeShownBy(const std::function<void()>& action) {
  std::string notice;
  qv_test::modal_script script(
      {{"notice", [](GtkWindow* window) { return GTK_IS_MESSAGE_DIALOG(window) != 0; },
        [&notice](GtkWindow* box) {
          gchar* shown = nullptr;
          g_object_get(box, "text", &shown, nullptr);
          notice = shown != nullptr ? shown : "";
          g_free(shown);
          return qv_test::click_response(box, GTK_RESPONSE_OK);
        }}});
  action();
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return script.finished(); }));
  return notice;
}

// The style view with its protected clicks reachable.
class ClickableView : public CQVWebToolHtmlStyleView {
 public:
  using CQVCssTreeView::OnItemIconClick;
  using CQVCssTreeView::PreTranslateKey;
  using CQVWebToolHtmlStyleView::OnItemLabelClick;
};

class WebToolHtmlStyleViewTest : public ::testing::Test {
 protected:
  const wxSize kFrameSize{800, 600};

  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::start_document_engine(true)); }
  static void TearDownTestSuite() { qv_test::stop_document_engine(); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::start_wx_app());
    ASSERT_TRUE(qv_test::wx_has_display()) << "needs a display";
    // The tree's icons, as the program shows them.
    SetResourceFolder(QV_OUTPUT_DIR "/data");
    frame_ = new wxFrame(nullptr, wxID_ANY, "style tab", wxPoint(0, 0), kFrameSize);
    pane_ = new CQVWebTool;
    ASSERT_TRUE(pane_->Create(frame_, nullptr, nullptr));
    frame_->Show();
    controller_ = pane_->GetController();
    inspector_ = &controller_->GetHtmlInspector();
    inspector_->m_strMediaFilter = "screen";
    view_ = inspector_->m_pStyleView;
    ASSERT_NE(view_, nullptr);
    tree_ = view_->m_pTree;
    LoadPage();
  }
  // The fixture's page (or another of the server's) loaded anew, the
  // element of that id inspected.
  void LoadPage(const std::string& path = "/page", const std::string& id = "t") {
    CQVWebToolBackgroundBrowser& background = controller_->GetBackgroundBrowser();
    controller_->Navigate(wxString::FromUTF8(server_.url(path)));
    ASSERT_TRUE(qv_test::wx_pump_until(
        [&] { return background.loaded != 0 && qv_test::CssTab(*controller_) != "loading"; }));
    qv_test::wx_pump_pending();
    Inspect(id);
  }
  void TearDown() override {
    frame_->Destroy();
    qv_test::wx_pump_pending();
    SetResourceFolder(wxString());
  }

  const html::HtmlNode* Element(const std::string& id) const {
    std::function<const html::HtmlNode*(const html::HtmlNode*)> find =
        [&](const html::HtmlNode* node) -> const html::HtmlNode* {
      if (node == nullptr) return nullptr;
      const tools::module_wstring* value = node->attribute(u"id");
      if (value != nullptr && Narrow(*value) == id) return node;
      for (const html::HtmlNode* child : node->children())
        if (const html::HtmlNode* found = find(child)) return found;
      return nullptr;
    };
    return find(controller_->GetBackgroundBrowser().GetHtmlTree(html::UniversalConditionTarget));
  }
  void Inspect(const std::string& id) {
    const html::HtmlNode* node = Element(id);
    ASSERT_NE(node, nullptr);
    inspector_->SetInspectedNode(node);
    view_->RefreshStyle();
    ASSERT_EQ(view_->m_bLoaded, 1);
  }
  ClickableView* Clickable() const { return static_cast<ClickableView*>(view_); }
  // The Style tab in front on the screen (its tree built anew for the
  // inspected element); false when the frame is not shown within the bound.
  bool ShowStyleTab() {
    pane_->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kHtmlTab);
    inspector_->m_pTabbedView->SetActiveTab(CQVWebToolHtmlTabbedView::kStyleTab);
    frame_->Raise();
    // Taken in by the window manager first: a manager slow to take the
    // frame in moves it under its title bar, and may give it another size.
    if (!qv_test::wx_pump_until([&] { return frame_->IsShownOnScreen() && qv_test::is_placed(frame_); },
                                std::chrono::seconds(10)))
      return false;
    // Then laid out at a size that holds (the toolkit reports a tiny one
    // for a moment when the manager's frame arrives).
    wxSize last;
    int same = 0;
    if (!qv_test::wx_pump_until(
            [&] {
              const wxSize now = frame_->GetClientSize();
              same = now == last && now.x > kFrameSize.x / 2 ? same + 1 : 0;
              last = now;
              return tree_->IsShownOnScreen() && same >= 3;
            },
            std::chrono::seconds(10)))
      return false;
    view_->RefreshStyle();
    return true;
  }
  // An item's row, or its label alone, on the screen.
  wxRect OnScreen(HTREEITEM item, bool label) const {
    wxRect rect;
    if (!tree_->GetItemRect(item, &rect, label)) return wxRect();
    rect.Offset(tree_->GetScreenPosition());
    return rect;
  }

  // The rows of the fixture's two ancestor groups as they first show, after
  // the element's own: its rules come from the sheet titled title.
  static Lines AncestorGroups(const std::string& title) {
    return {
        "# Inherited from div.mid bold highlighted",
        "R .mid <" + title + " (line 3)> 1",
        "  P font-size: 10px; 1",
        "  P color: blue; 1 struck",
        "# Inherited from div#outer bold highlighted",
        "R #outer <" + title + " (line 2)> 1",
        "  P color: red; 1 struck",
    };
  }
  static Lines Joined(Lines head, const Lines& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  }

  // Every item, one line each: headings "# text (bold, highlighted)", rules
  // "R label {  <link> icon", properties "  P label icon [struck]"; add,
  // closing and blank items are left out.
  Lines Shown() const {
    Lines lines;
    for (HTREEITEM root = tree_->GetRootItem(); root != nullptr; root = tree_->GetNextSiblingItem(root)) {
      const std::string text = tree_->GetItemText(root).ToStdString(wxConvUTF8);
      int image = -1, selected = -1;
      tree_->GetItemImage(root, image, selected);
      if (view_->KindOf(root) == CQVCssTreeView::kKindRule) {
        const CExTreeCtrl::TREEITEMDATA& rule = view_->ItemRecord(root);
        lines.push_back("R " + text + " <" + rule.Link().ToStdString(wxConvUTF8) + "> " +
                        std::to_string(image));
        for (HTREEITEM child = tree_->GetChildItem(root); child != nullptr;
             child = tree_->GetNextSiblingItem(child)) {
          if (view_->KindOf(child) == CQVCssTreeView::kKindAdd) continue;
          tree_->GetItemImage(child, image, selected);
          const CExTreeCtrl::TREEITEMDATA& property = view_->ItemRecord(child);
          std::string line = "  P " + tree_->GetItemText(child).ToStdString(wxConvUTF8) + " " +
                             std::to_string(image) + (property.strikeOut ? " struck" : "");
          if (property.textColor == CQVCssTreeView::kGreyColor) line += " grey";
          lines.push_back(line);
        }
      } else if (!text.empty() && text != "}") {
        const bool bold = tree_->GetItemState(root, TVIS_BOLD) != 0;
        const bool highlighted = view_->ItemRecord(root).bgColor == CExTreeCtrl::kHighlightColor;
        lines.push_back("# " + text + (bold ? " bold" : "") + (highlighted ? " highlighted" : ""));
      }
    }
    return lines;
  }
  HTREEITEM RootWith(const std::string& prefix) const {
    for (HTREEITEM root = tree_->GetRootItem(); root != nullptr; root = tree_->GetNextSiblingItem(root))
      if (tree_->GetItemText(root).ToStdString(wxConvUTF8).rfind(prefix, 0) == 0) return root;
    return nullptr;
  }
  HTREEITEM ChildWith(HTREEITEM parent, const std::string& prefix) const {
    for (HTREEITEM child = tree_->GetChildItem(parent); child != nullptr;
         child = tree_->GetNextSiblingItem(child))
      if (tree_->GetItemText(child).ToStdString(wxConvUTF8).rfind(prefix, 0) == 0) return child;
    return nullptr;
  }
  css::CssStyleSheet* Sheet() const { return controller_->GetCssFrame()->GetCurrentStyleSheet(); }
  std::string SheetText() const { return Narrow(Sheet()->content_as_string(true)); }

  qv_test::page_server server_{{{"/page", kPage}, {"/styled", kStyledPage}}};
  wxFrame* frame_ = nullptr;
  CQVWebTool* pane_ = nullptr;
  CQVWebToolController* controller_ = nullptr;
  CQVHtmlInspector* inspector_ = nullptr;
  CQVWebToolHtmlStyleView* view_ = nullptr;
  CExTreeCtrl* tree_ = nullptr;
};

// The element's own rules without a heading, each ancestor's under a bold,
// highlighted heading; an overridden declaration struck out, a
// non-inherited one of an ancestor not shown; links with the page's lines.
TEST_F(WebToolHtmlStyleViewTest, TheElementsRulesThenEachAncestorsUnderAHeading) {
  const std::string title = utl::ToWxString(Sheet()->title()).ToStdString(wxConvUTF8);
  EXPECT_EQ(Shown(), Joined(
                         {
                             "R p <" + title + " (line 4)> 1",
                             "  P color: green; 1 struck",
                             "  P color: black; 1",
                             "  P width: 10px; 1",
                         },
                         AncestorGroups(title)));
  EXPECT_EQ(tree_->GetItemText(tree_->GetRootItem()), "p");

  // The link text: the title with the one-based line, or the title alone.
  std::shared_ptr<css::CssRule> rule = std::make_shared<css::CssRule>();
  rule->set_line(11);
  EXPECT_EQ(CQVWebToolHtmlStyleView::LinkText(*rule, Sheet()), title + " (line 12)");
  rule->clear_line_info();
  EXPECT_EQ(CQVWebToolHtmlStyleView::LinkText(*rule, Sheet()), title);
}

// A switch made here: the property greyed with the off icon, in the
// document and the CSS tab's sheet, without an entry in the CSS tab's
// history; each change counts once.
TEST_F(WebToolHtmlStyleViewTest, ASwitchHereIsShownInPlaceAndLeavesTheCssHistoryAlone) {
  ASSERT_TRUE(ShowStyleTab());
  const long modified = qv_test::counted(u"webtool_html_style_modified_n");
  CQVWebToolCssTreeView* cssTree = controller_->GetCssFrame()->GetTreeView();
  ASSERT_FALSE(cssTree->CanUndo());
  HTREEITEM width = ChildWith(RootWith("p"), "width");
  ASSERT_NE(width, nullptr);
  Clickable()->OnItemIconClick(width);
  EXPECT_EQ(Shown()[3], "  P width: 10px; 2 grey");
  EXPECT_NE(SheetText().find("/*qv:off width: 10px */"), std::string::npos) << SheetText();
  EXPECT_FALSE(cssTree->CanUndo()) << "the CSS tab's history";
  EXPECT_EQ(qv_test::counted(u"webtool_html_style_modified_n"), modified + 1);

  // On the screen: the heading's row on its highlight, a line through the
  // overridden declaration (not through the one that applies), the
  // switched-off one in grey. The clicked row's drop highlight is taken
  // away first, so its text shows in its own colour.
  tree_->SelectDropTarget(nullptr);
  const std::uint32_t highlight = ScreenColour(CExTreeCtrl::kHighlightColor);
  const std::uint32_t green = ScreenColour(CQVCssTreeView::kPropertyColor);
  const std::uint32_t grey = ScreenColour(CQVCssTreeView::kGreyColor);
  // The rows are placed anew on every look: the pane may still be taking
  // its final size when the first shot is taken. The switched-off row is
  // drawn anew once it is mostly grey: the edges of green letters count
  // as grey too.
  wxRect heading, struck, applies, off;
  qv_test::screen_image shot;
  const bool drawn = qv_test::wx_pump_until(
      [&] {
        heading = OnScreen(RootWith("Inherited from div.mid"), false);
        struck = OnScreen(ChildWith(RootWith("p"), "color: green"), true);
        applies = OnScreen(ChildWith(RootWith("p"), "color: black"), true);
        off = OnScreen(ChildWith(RootWith("p"), "width"), true);
        const wxRect all = tree_->GetScreenRect();
        shot = qv_test::capture_screen(all.x, all.y, all.width, all.height);
        return all.Contains(heading) && all.Contains(struck) && all.Contains(applies) && all.Contains(off) &&
               shot.count(heading.x, heading.y, heading.width, heading.height, highlight, 6) >
                   heading.width * heading.height / 2 &&
               shot.count(off.x, off.y, off.width, off.height, grey, 40) >
                   shot.count(off.x, off.y, off.width, off.height, green, 60);
      },
      std::chrono::seconds(10));
  // Kept for the reader: the whole tab, its media bar over the tree.
  const wxRect tab = view_->GetParent()->GetScreenRect();
  qv_test::KeepShot(qv_test::capture_screen(tab.x, tab.y, tab.width, tab.height), "webtool_html_style");
  ASSERT_TRUE(drawn) << "the heading's highlight and the grey text";
  const wxColour back = tree_->GetBackgroundColour();
  const std::uint32_t background = (static_cast<std::uint32_t>(back.Red()) << 16) |
                                   (static_cast<std::uint32_t>(back.Green()) << 8) | back.Blue();
  EXPECT_GE(LongestInkedRun(shot, struck, background), struck.width * 6 / 10)
      << "a line through the overridden";
  EXPECT_LT(LongestInkedRun(shot, applies, background), applies.width * 3 / 10)
      << "no line through the one that applies";
  EXPECT_GT(shot.count(applies.x, applies.y, applies.width, applies.height, green, 60), 0);
  EXPECT_EQ(shot.count(off.x, off.y, off.width, off.height, green, 60), 0) << "nothing of it green";

  // A property added to the end is adopted by the update: a property item.
  const HTREEITEM rule = RootWith("p");
  view_->AddPropertyToEnd(rule);
  ASSERT_NE(tree_->GetEditControl(), nullptr);
  tree_->GetEditControl()->ChangeValue("height:5px");
  view_->CommitEdit();
  EXPECT_EQ(Shown()[4], "  P height: 5px; 1");
  HTREEITEM height = ChildWith(rule, "height");
  ASSERT_NE(height, nullptr);
  EXPECT_EQ(view_->KindOf(height), CQVCssTreeView::kKindProperty) << "adopted";
  EXPECT_EQ(qv_test::counted(u"webtool_html_style_modified_n"), modified + 2);
}

// The update after a change reaches more than the item clicked: the
// declarations the change lets win or lose elsewhere (in the element's own
// rules and in an ancestor's group) lose or get their strike-out, a rule
// switched off greys all its properties, and an item whose property the
// summary no longer lists (removed in the CSS tab) goes.
TEST_F(WebToolHtmlStyleViewTest, AnUpdateRestatesEveryAffectedItemAndDropsPropertiesGoneElsewhere) {
  const std::string title = utl::ToWxString(Sheet()->title()).ToStdString(wxConvUTF8);
  HTREEITEM p = RootWith("p");
  ASSERT_NE(p, nullptr);
  Clickable()->OnItemIconClick(ChildWith(p, "color: black"));
  EXPECT_EQ(Shown(), Joined(
                         {
                             "R p <" + title + " (line 4)> 1",
                             "  P color: green; 1",
                             "  P color: black; 2 grey",
                             "  P width: 10px; 1",
                         },
                         AncestorGroups(title)));

  // The rule's icon switches all its declarations off: each greyed, the
  // parent's colour applies. Each back on: the first state again.
  Clickable()->OnItemIconClick(p);
  Lines shown = Shown();
  ASSERT_EQ(shown.size(), 11u);
  EXPECT_EQ(shown[1], "  P color: green; 2 grey");
  EXPECT_EQ(shown[3], "  P width: 10px; 2 grey");
  EXPECT_EQ(shown[7], "  P color: blue; 1");
  for (const char* property : {"color: green", "color: black", "width"})
    Clickable()->OnItemIconClick(ChildWith(p, property));
  EXPECT_EQ(Shown()[1], "  P color: green; 1 struck");
  EXPECT_EQ(Shown()[2], "  P color: black; 1");
  EXPECT_EQ(Shown()[7], "  P color: blue; 1 struck");

  // Removed in the CSS tab: the Style tab's next update drops the item.
  CQVWebToolCssTreeView* cssTree = controller_->GetCssFrame()->GetTreeView();
  HTREEITEM cssWidth = cssTree->PropertyItemAt(2, 2);
  ASSERT_EQ(cssTree->m_pTree->GetItemText(cssWidth), "width: 10px;");
  cssTree->RemoveProperty(cssWidth);
  ASSERT_NE(ChildWith(p, "width"), nullptr) << "not told yet";
  view_->UpdateAfterChange();
  EXPECT_EQ(ChildWith(p, "width"), nullptr);
  shown = Shown();
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_EQ(shown[2], "  P color: black; 1");
  EXPECT_EQ(shown[3], "# Inherited from div.mid bold highlighted");
}

// A rule's icon here switches the rule as the CSS tab's does: the rule and
// all its declarations, in the document (and so in the engines), its icon
// showing what the click made of it, so that the next click switches it
// back on. The rule's state follows its declarations here as there (one
// switched on, added or removed). The CSS tab shows each state when the
// user goes there, and its own Undo and Redo then step back and forth.
TEST_F(WebToolHtmlStyleViewTest, ARulesIconSwitchesTheRuleBothWaysAsTheCssTabsDoes) {
  const std::string title = utl::ToWxString(Sheet()->title()).ToStdString(wxConvUTF8);
  CQVWebToolCssTreeView* cssTree = controller_->GetCssFrame()->GetTreeView();
  auto* cssClicks = static_cast<ClickableView*>(static_cast<CQVCssTreeView*>(cssTree));
  CQVWebToolTabbedView* tabs = pane_->GetTabbedView();
  inspector_->m_pTabbedView->SetActiveTab(CQVWebToolHtmlTabbedView::kStyleTab);
  tabs->SetActiveTab(CQVWebToolTabbedView::kHtmlTab);
  const std::string rulePrefix = "R p <" + title + " (line 4)> ";
  // The p rule as this tab shows it: its row and its declarations'.
  auto shown = [&] {
    const Lines all = Shown();
    Lines rule;
    for (std::size_t i = 0; i < all.size() && (i == 0 || all[i].rfind("  P ", 0) == 0); ++i)
      rule.push_back(all[i]);
    return rule;
  };
  // The p rule in the document: its state, each declaration's, and its
  // text as the engines receive it.
  auto inDocument = [&] {
    css::CssEntity* rule = view_->EntityOf(RootWith("p"));
    if (rule == nullptr) return std::string("no rule");
    std::string out = rule->is_enabled() ? "on:" : "off:";
    for (const css::CssEntityPtr& child : rule->as_container()->children())
      out += child->is_enabled() ? " on" : " off";
    return out + " | " + Narrow(rule->content_as_string(false));
  };
  // The CSS tab's p rule, the tab shown: the rule's icon, then each
  // declaration's.
  auto cssShows = [&] {
    tabs->SetActiveTab(CQVWebToolTabbedView::kCssTab);
    CExTreeCtrl* tree = cssTree->m_pTree;
    HTREEITEM rule = cssTree->RuleItemAt(2);
    if (tree->GetItemText(rule) != "p") return std::string("not the p rule");
    int image = -1, selected = -1;
    tree->GetItemImage(rule, image, selected);
    std::string out = std::to_string(image) + ":";
    for (HTREEITEM child = tree->GetChildItem(rule); child != nullptr;
         child = tree->GetNextSiblingItem(child)) {
      if (!cssTree->IsPropertyItem(child)) continue;
      tree->GetItemImage(child, image, selected);
      out += " " + std::to_string(image);
    }
    return out;
  };
  auto click = [&](const std::string& prefix) {
    HTREEITEM p = RootWith("p");
    HTREEITEM item = prefix.empty() ? p : ChildWith(p, prefix);
    ASSERT_NE(item, nullptr) << prefix;
    Clickable()->OnItemIconClick(item);
  };

  const Lines allOn = {rulePrefix + "1", "  P color: green; 1 struck", "  P color: black; 1",
                       "  P width: 10px; 1"};
  const Lines allOff = {rulePrefix + "2", "  P color: green; 2 grey", "  P color: black; 2 grey",
                        "  P width: 10px; 2 grey"};
  const std::string documentOn = "on: on on on | p { color: green; color: black; width: 10px }";
  const std::string documentOff = "off: off off off | p { }";
  struct Step {
    const char* name;
    std::function<void()> change;  // made in this tab
    Lines style;                   // this tab's rows at once
    std::string document;
    std::string css;  // the CSS tab's rows
  };
  const Step steps[] = {
      {"the rule's icon: the rule and all its declarations off", [&] { click(""); }, allOff, documentOff,
       "2: 2 2 2"},
      {"the rule's icon again: all on", [&] { click(""); }, allOn, documentOn, "1: 1 1 1"},
      {"off, then one declaration on: the rule on with it",
       [&] {
         click("");
         click("width");
       },
       {rulePrefix + "1", "  P color: green; 2 grey", "  P color: black; 2 grey", "  P width: 10px; 1"},
       "on: off off on | p { width: 10px }",
       "1: 2 2 1"},
      {"that declaration off again: the rule off", [&] { click("width"); }, allOff, documentOff, "2: 2 2 2"},
      {"a declaration added to the rule that is off: the rule on",
       [&] {
         view_->AddPropertyToEnd(RootWith("p"));
         ASSERT_NE(tree_->GetEditControl(), nullptr);
         tree_->GetEditControl()->ChangeValue("height:5px");
         view_->CommitEdit();
       },
       {rulePrefix + "1", "  P color: green; 2 grey", "  P color: black; 2 grey", "  P width: 10px; 2 grey",
        "  P height: 5px; 1"},
       "on: off off off on | p { height: 5px; }",
       "1: 2 2 2 1"},
      {"the one declaration on removed: the rule off",
       [&] { view_->RemoveProperty(ChildWith(RootWith("p"), "height")); }, allOff, documentOff, "2: 2 2 2"},
      {"the rule's icon: all on", [&] { click(""); }, allOn, documentOn, "1: 1 1 1"},
  };
  Lines before = allOn;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Back from the CSS tab: the Style tab, built anew, shows what it
    // showed after the last step.
    tabs->SetActiveTab(CQVWebToolTabbedView::kHtmlTab);
    EXPECT_EQ(shown(), before);
    ASSERT_NO_FATAL_FAILURE(step.change());
    EXPECT_EQ(shown(), step.style);
    EXPECT_EQ(inDocument(), step.document);
    EXPECT_EQ(cssShows(), step.css);
    before = step.style;
  }

  // In the CSS tab a state made in the Style tab (only the width on) is a
  // step of its history like its own: its rule's icon, Undo and Redo.
  tabs->SetActiveTab(CQVWebToolTabbedView::kHtmlTab);
  click("");
  click("width");
  const std::string widthOnly = "on: off off on | p { width: 10px }";
  ASSERT_EQ(inDocument(), widthOnly);
  ASSERT_EQ(cssShows(), "1: 2 2 1");
  EXPECT_FALSE(cssTree->CanUndo()) << "the tree built anew";
  cssClicks->OnItemIconClick(cssTree->RuleItemAt(2));
  EXPECT_EQ(cssShows(), "2: 2 2 2");
  EXPECT_EQ(inDocument(), documentOff);
  cssTree->Undo();
  EXPECT_EQ(cssShows(), "1: 2 2 1");
  EXPECT_EQ(inDocument(), widthOnly);
  cssTree->Redo();
  EXPECT_EQ(cssShows(), "2: 2 2 2");
  EXPECT_EQ(inDocument(), documentOff);
  cssTree->Undo();
  EXPECT_FALSE(cssTree->CanUndo());
  EXPECT_EQ(cssShows(), "1: 2 2 1");
  // And the Style tab shows where the history left it.
  tabs->SetActiveTab(CQVWebToolTabbedView::kHtmlTab);
  EXPECT_EQ(shown(), (Lines{rulePrefix + "1", "  P color: green; 2 grey", "  P color: black; 2 grey",
                            "  P width: 10px; 1"}));
}

// A property removed in the CSS tab is freed, and a property made next
// may take its place in memory. The Style tab's next update tells the two
// apart by the properties' serial numbers: the removed one's item goes and
// the new one gets its own; a property made here and removed elsewhere is
// not taken for the new one either (it would show a declaration of an
// ancestor that the element does not inherit).
TEST_F(WebToolHtmlStyleViewTest, AnUpdateTellsARemovedPropertyFromANewOneAtItsAddress) {
  CQVWebToolCssTreeView* cssTree = controller_->GetCssFrame()->GetTreeView();
  // A new property at the address of one the document has just freed,
  // where the memory was given back: the allocator hands a freed block of
  // that size out again (the blocks it gives first are held until then).
  // Where no block comes back at that address, the last one made.
  auto atAddress = [](const void* freed, const char16_t* name, const char16_t* value, bool& reused) {
    std::vector<std::shared_ptr<css::CssProperty>> held;
    std::shared_ptr<css::CssProperty> made;
    for (int i = 0; i < 64; ++i) {
      made = css::CssProperty::create(name, value, false);
      reused = made.get() == freed;
      if (reused) break;
      held.push_back(made);
    }
    return made;
  };
  HTREEITEM p = RootWith("p");
  ASSERT_NE(p, nullptr);

  // The sheet's width removed in the CSS tab, a height added to the same
  // rule at its address.
  HTREEITEM cssWidth = cssTree->PropertyItemAt(2, 2);
  ASSERT_EQ(cssTree->m_pTree->GetItemText(cssWidth), "width: 10px;");
  auto* rule = cssTree->EntityOf(cssTree->RuleItemAt(2))->as_rule();
  const void* freed = cssTree->EntityOf(cssWidth);
  cssTree->RemoveProperty(cssWidth);
  bool reused = false;
  std::shared_ptr<css::CssProperty> height = atAddress(freed, u"height", u"5px", reused);
  ASSERT_TRUE(reused) << "no new property at the freed address";
  rule->push_back(height, true);
  view_->UpdateAfterChange();
  const Lines shown = Shown();
  ASSERT_GE(shown.size(), 4u);
  EXPECT_EQ(shown[1], "  P color: green; 1 struck");
  EXPECT_EQ(shown[2], "  P color: black; 1");
  EXPECT_EQ(shown[3], "  P height: 5px; 1") << "the width's item, taken for the height";
  EXPECT_EQ(shown[4].rfind("# Inherited from", 0), 0u) << shown[4];

  // A property added here, then removed in the CSS tab; at its address
  // (where the memory is given back) a declaration of the outer div, which
  // the p does not inherit.
  view_->AddPropertyToEnd(p);
  ASSERT_NE(tree_->GetEditControl(), nullptr);
  tree_->GetEditControl()->ChangeValue("top:1px");
  view_->CommitEdit();
  HTREEITEM top = ChildWith(p, "top");
  ASSERT_NE(top, nullptr);
  css::CssEntity* added = view_->EntityOf(top);
  freed = added;
  css::erase_from_parent(added);
  auto* outer = view_->EntityOf(RootWith("#outer"))->as_rule();
  outer->push_back(atAddress(freed, u"padding", u"1px", reused), true);
  view_->UpdateAfterChange();
  EXPECT_EQ(ChildWith(p, "top"), nullptr);
  EXPECT_EQ(ChildWith(RootWith("#outer"), "padding"), nullptr)
      << "the div's padding is no inherited property";
}

// Every change of an inline style made here shows at once in the element
// tree's row of its element, the inspected one's and the ancestor's it
// inherits from, whichever way it comes: an edit, its preview while typed,
// a cancel, a property or the whole rule switched, a property added or
// removed, the style removed and created again.
TEST_F(WebToolHtmlStyleViewTest, EveryChangeOfAnInlineStyleShowsInTheElementTreesRow) {
  LoadPage("/styled", "s");
  CQVWebToolHtmlMainView* elements = inspector_->m_pElementTree;
  ASSERT_NE(elements, nullptr);
  ASSERT_EQ(elements->m_bLoaded, 1);
  // An element's row as the tree shows it (its label made at the first
  // look, as for a row on the screen, and kept).
  auto row = [&](const std::string& id) {
    HTREEITEM item = elements->ItemOf(Element(id));
    return item != nullptr ? elements->GetTreeCtrl()->GetItemText(item).ToStdString(wxConvUTF8) : "no row";
  };
  // The element's own inline style comes first; the ancestor's follows
  // its heading.
  auto own = [&] { return tree_->GetRootItem(); };
  auto inherited = [&] {
    HTREEITEM heading = RootWith("Inherited from div#outer");
    return heading != nullptr ? tree_->GetNextSiblingItem(heading) : nullptr;
  };
  auto edit = [&](HTREEITEM item, const char* text) {
    ASSERT_NE(item, nullptr);
    Clickable()->OnItemLabelClick(item);
    ASSERT_NE(tree_->GetEditControl(), nullptr);
    tree_->GetEditControl()->ChangeValue(text);
  };
  ASSERT_EQ(tree_->GetItemText(own()), "element.style");
  ASSERT_EQ(tree_->GetItemText(inherited()), "element.style");

  struct Step {
    const char* name;
    std::function<void()> change;
    std::string element, ancestor;  // their rows after it
  };
  const std::string outer = "<div id=\"outer\" style=\"font-style: italic\">";
  const Step steps[] = {
      {"as the page wrote them", [] {}, "<p id=\"s\" style=\"color: green; margin: 0\">x</p>", outer},
      {"an edit committed",
       [&] {
         edit(ChildWith(own(), "color"), "color:purple");
         view_->CommitEdit();
       },
       "<p id=\"s\" style=\"color: purple; margin: 0\">x</p>", outer},
      {"an edit previewed while typed",
       [&] {
         edit(ChildWith(own(), "color"), "color:navy");
         view_->OnTimer(CQVCssTreeView::kPreviewTimerId);
       },
       "<p id=\"s\" style=\"color: navy; margin: 0\">x</p>", outer},
      {"that edit cancelled", [&] { view_->CancelEdit(); },
       "<p id=\"s\" style=\"color: purple; margin: 0\">x</p>", outer},
      {"a property switched off", [&] { Clickable()->OnItemIconClick(ChildWith(own(), "margin")); },
       "<p id=\"s\" style=\"color: purple;\">x</p>", outer},
      {"and on again", [&] { Clickable()->OnItemIconClick(ChildWith(own(), "margin")); },
       "<p id=\"s\" style=\"color: purple; margin: 0\">x</p>", outer},
      {"a property added",
       [&] {
         view_->AddPropertyToEnd(own());
         ASSERT_NE(tree_->GetEditControl(), nullptr);
         tree_->GetEditControl()->ChangeValue("top:1px");
         view_->CommitEdit();
       },
       "<p id=\"s\" style=\"color: purple; margin: 0; top: 1px;\">x</p>", outer},
      {"a property removed", [&] { view_->RemoveProperty(ChildWith(own(), "top")); },
       "<p id=\"s\" style=\"color: purple; margin: 0\">x</p>", outer},
      {"the rule switched off", [&] { Clickable()->OnItemIconClick(own()); }, "<p id=\"s\" style=\"\">x</p>",
       outer},
      {"its properties on again",
       [&] {
         Clickable()->OnItemIconClick(ChildWith(own(), "color"));
         Clickable()->OnItemIconClick(ChildWith(own(), "margin"));
       },
       "<p id=\"s\" style=\"color: purple; margin: 0\">x</p>", outer},
      {"the ancestor's edited",
       [&] {
         edit(ChildWith(inherited(), "font-style"), "font-style:normal");
         view_->CommitEdit();
       },
       "<p id=\"s\" style=\"color: purple; margin: 0\">x</p>",
       "<div id=\"outer\" style=\"font-style: normal\">"},
      {"the inline style removed", [&] { view_->OnRemoveInlineStyle(); }, "<p id=\"s\">x</p>",
       "<div id=\"outer\" style=\"font-style: normal\">"},
      {"created again: empty", [&] { view_->OnCreateInlineStyle(); }, "<p id=\"s\" style=\"\">x</p>",
       "<div id=\"outer\" style=\"font-style: normal\">"},
      {"its first property",
       [&] {
         ASSERT_NE(tree_->GetEditControl(), nullptr) << "a new property is open";
         tree_->GetEditControl()->ChangeValue("color:teal");
         view_->CommitEdit();
       },
       "<p id=\"s\" style=\"color: teal;\">x</p>", "<div id=\"outer\" style=\"font-style: normal\">"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    EXPECT_EQ(row("s"), step.element);
    EXPECT_EQ(row("outer"), step.ancestor);
  }
}

// "print" gives the rules matched for print, a rule of an @media block
// with its condition beside the selector; the box writes the filter.
TEST_F(WebToolHtmlStyleViewTest, ThePrintMediumRebuildsTheTree) {
  auto* styleFrame = dynamic_cast<CQVWebToolHtmlStyleFrame*>(view_->GetParentFrame());
  ASSERT_NE(styleFrame, nullptr);
  CTBComboBox* box = styleFrame->GetMediaBox();
  ASSERT_EQ(box->GetCount(), 10u);
  EXPECT_EQ(box->GetStringSelection(), "screen");
  pane_->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kHtmlTab);
  box->SetSelection(box->FindString("print"));
  const long changes = qv_test::counted(u"webtool_html_change_media_n");
  styleFrame->OnMediaChanged();
  EXPECT_EQ(inspector_->GetMediaFilter(), "print");
  EXPECT_EQ(qv_test::counted(u"webtool_html_change_media_n"), changes + 1);
  view_->RefreshStyle();
  const Lines shown = Shown();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0].substr(0, 4), "R p ");
  EXPECT_EQ(shown[1], "  P color: purple; 1");
  // The rule of the @media block says so beside its selector; the sheet's
  // own p rule does not.
  std::vector<std::string> suffixes;
  for (HTREEITEM root = tree_->GetRootItem(); root != nullptr; root = tree_->GetNextSiblingItem(root))
    if (tree_->GetItemText(root) == "p") suffixes.push_back(utl::ToUtf8(view_->ItemRecord(root).Suffix()));
  EXPECT_EQ(suffixes, (std::vector<std::string>{" {   @media print", " {"}));
}

// Create Inline Style opens an empty property of "element.style";
// Remove Inline Style takes the rule away again.
TEST_F(WebToolHtmlStyleViewTest, AnInlineStyleIsCreatedWithAnOpenPropertyAndRemoved) {
  EXPECT_EQ(RootWith("element.style"), nullptr);
  view_->OnCreateInlineStyle();
  HTREEITEM inlineRule = RootWith("element.style");
  ASSERT_NE(inlineRule, nullptr);
  EXPECT_EQ(tree_->GetRootItem(), inlineRule) << "the inline style comes first";
  EXPECT_FALSE(view_->ItemRecord(inlineRule).flag);
  EXPECT_TRUE(view_->ItemRecord(inlineRule).Link().empty());
  ASSERT_NE(tree_->GetEditControl(), nullptr) << "a new property is open";
  tree_->GetEditControl()->ChangeValue("color:teal");
  view_->CommitEdit();
  EXPECT_EQ(Shown()[1], "  P color: teal; 1");
  EXPECT_EQ(Shown()[3], "  P color: green; 1 struck");

  view_->OnRemoveInlineStyle();
  EXPECT_EQ(RootWith("element.style"), nullptr);
  EXPECT_EQ(Shown()[1], "  P color: green; 1 struck");
  EXPECT_EQ(Shown()[2], "  P color: black; 1") << "black applies again";
}

// A rule's link shows its sheet in the CSS tab with the rule revealed.
TEST_F(WebToolHtmlStyleViewTest, ALinkShowsTheRuleInTheCssTab) {
  HTREEITEM mid = RootWith(".mid");
  ASSERT_NE(mid, nullptr);
  auto* rule = reinterpret_cast<css::CssEntity*>(tree_->GetItemData(mid));
  view_->OnItemLinkClick(mid);
  EXPECT_EQ(pane_->GetTabbedView()->GetActiveTab(), CQVWebToolTabbedView::kCssTab);
  CQVWebToolCssTreeView* cssTree = controller_->GetCssFrame()->GetTreeView();
  HTREEITEM revealed = cssTree->m_pTree->GetDropHilightItem();
  ASSERT_NE(revealed, nullptr);
  EXPECT_EQ(reinterpret_cast<css::CssEntity*>(cssTree->m_pTree->GetItemData(revealed)), rule);
}

// A property the CSS tab switched, then removed here: Undo from the Style
// tab's bar and Ctrl+Z in the CSS tab's tree replay nothing stale (the CSS
// tab's step stands for a declaration that is gone); either builds the CSS
// tree anew with an empty history and says so in a notice.
TEST_F(WebToolHtmlStyleViewTest, UndoAfterARemovalHereRebuildsTheCssTreeWithANotice) {
  CQVWebToolCssFrame* css = controller_->GetCssFrame();
  CQVWebToolCssTreeView* cssTree = css->GetTreeView();
  auto* cssClicks = static_cast<ClickableView*>(static_cast<CQVCssTreeView*>(cssTree));
  auto* styleFrame = dynamic_cast<CQVWebToolHtmlStyleFrame*>(view_->GetParentFrame());
  ASSERT_NE(styleFrame, nullptr);
  struct Road {
    const char* name;
    std::function<void()> undo;
  };
  const std::vector<Road> roads = {
      {"the Style tab's Undo", [&] { styleFrame->OnUndo(); }},
      {"Ctrl+Z in the CSS tab's tree",
       [&] {
         wxKeyEvent key(wxEVT_CHAR_HOOK);
         key.m_keyCode = 'Z';
         key.m_controlDown = true;
         EXPECT_TRUE(cssClicks->PreTranslateKey(key));
       }},
  };
  std::string text;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    if (&road != &roads.front()) LoadPage();
    HTREEITEM cssWidth = cssTree->PropertyItemAt(2, 2);
    ASSERT_EQ(cssTree->m_pTree->GetItemText(cssWidth), "width: 10px;");
    cssClicks->OnItemIconClick(cssWidth);
    ASSERT_TRUE(cssTree->CanUndo());

    view_->RefreshStyle();
    HTREEITEM width = ChildWith(RootWith("p"), "width");
    ASSERT_NE(width, nullptr);
    view_->RemoveProperty(width);
    text = SheetText();
    ASSERT_EQ(text.find("width"), std::string::npos) << text;

    EXPECT_EQ(NoticeShownBy([&] { road.undo(); }), CQVWebToolCssTreeView::kStaleHistoryNotice);
    EXPECT_FALSE(cssTree->CanUndo()) << "the history is gone";
    EXPECT_EQ(SheetText(), text) << "nothing replayed";
    EXPECT_EQ(cssTree->m_bLoaded, 1);
    EXPECT_EQ(cssTree->m_pTree->GetItemText(cssTree->RuleItemAt(2)), "p");
    // No item of the removed property is left to act on.
    for (HTREEITEM child = cssTree->m_pTree->GetChildItem(cssTree->RuleItemAt(2)); child != nullptr;
         child = cssTree->m_pTree->GetNextSiblingItem(child))
      EXPECT_FALSE(cssTree->m_pTree->GetItemText(child).StartsWith("width"));
  }

  // The CSS tab's own history replays as before.
  HTREEITEM green = cssTree->PropertyItemAt(2, 0);
  cssClicks->OnItemIconClick(green);
  const std::string off = SheetText();
  css->OnEditUndo();
  EXPECT_NE(SheetText(), off);
  EXPECT_EQ(SheetText(), text);
}

// The Style tab's Undo and Redo step through the CSS tab's history: the
// Style tab shows each step at once. An edit still open here is committed
// first, not lost; being a change outside that history, it leaves the
// history unfit, which is emptied with its notice.
TEST_F(WebToolHtmlStyleViewTest, TheStyleTabShowsEachStepOfItsUndoAndRedo) {
  CQVWebToolCssTreeView* cssTree = controller_->GetCssFrame()->GetTreeView();
  auto* cssClicks = static_cast<ClickableView*>(static_cast<CQVCssTreeView*>(cssTree));
  auto* styleFrame = dynamic_cast<CQVWebToolHtmlStyleFrame*>(view_->GetParentFrame());
  ASSERT_NE(styleFrame, nullptr);
  HTREEITEM cssWidth = cssTree->PropertyItemAt(2, 2);
  ASSERT_EQ(cssTree->m_pTree->GetItemText(cssWidth), "width: 10px;");
  cssClicks->OnItemIconClick(cssWidth);
  view_->RefreshStyle();
  ASSERT_EQ(Shown()[3], "  P width: 10px; 2 grey");
  styleFrame->OnUndo();
  EXPECT_EQ(Shown()[3], "  P width: 10px; 1");
  styleFrame->OnRedo();
  EXPECT_EQ(Shown()[3], "  P width: 10px; 2 grey");

  Clickable()->OnItemLabelClick(ChildWith(RootWith("p"), "color: black"));
  ASSERT_NE(tree_->GetEditControl(), nullptr);
  tree_->GetEditControl()->ChangeValue("color:olive");
  EXPECT_EQ(NoticeShownBy([&] { styleFrame->OnUndo(); }), CQVWebToolCssTreeView::kStaleHistoryNotice);
  EXPECT_EQ(tree_->GetEditControl(), nullptr);
  EXPECT_EQ(Shown()[2], "  P color: olive; 1");
  EXPECT_NE(SheetText().find("color: olive"), std::string::npos) << SheetText();
}

// The context menu, right-clicked row by row: which items are enabled
// (Add Property before, after and to End, Remove Property, Create and Remove
// Inline Style, Find, Find Next), what gets drop-highlighted, and the
// chosen item acting on what was clicked.
TEST_F(WebToolHtmlStyleViewTest, TheContextMenuOffersWhatTheClickedRowAllowsAndActsOnIt) {
  ASSERT_TRUE(ShowStyleTab());
  // Find's dialog answers "color: red".
  qv_test::find_answer answer("color: red");
  auto enabled = [](wxMenu& menu) {
    std::string out;
    for (unsigned int id : {ID_ADD_PROPERTY_BEFORE, ID_ADD_PROPERTY_AFTER, ID_ADD_PROPERTY_TO_END,
                            ID_REMOVE_PROPERTY, ID_CREATE_INLINE_STYLE, ID_REMOVE_INLINE_STYLE,
                            static_cast<unsigned int>(ID_EDIT_FIND), ID_FIND_NEXT})
      out += menu.IsEnabled(MenuIdOf(static_cast<int>(id))) ? "1" : "0";
    return out;
  };
  // Find Next stays offered while the tree is changed in place and goes
  // with a rebuild (here the inline style's creation).
  // A point on an item's label, or on the empty space below the last row.
  auto onLabel = [&](HTREEITEM item) {
    wxRect label;
    if (item == nullptr || !tree_->GetItemRect(item, &label, true)) return wxDefaultPosition;
    return tree_->ClientToScreen(wxPoint(label.x + 2, label.y + label.height / 2));
  };
  const wxPoint empty = tree_->ClientToScreen(wxPoint(40, tree_->GetClientSize().y - 3));
  auto commit = [&](const char* text) {
    ASSERT_NE(tree_->GetEditControl(), nullptr) << "an open edit";
    tree_->GetEditControl()->ChangeValue(text);
    view_->CommitEdit();
  };
  auto hasInlineStyle = [&] { return RootWith("element.style") != nullptr; };

  struct Case {
    const char* name;
    std::function<void()> prepare;      // the state the click meets
    std::function<wxPoint()> at;        // where the right button goes down
    std::string enabled;                // the eight items, in menu order
    std::function<HTREEITEM()> marked;  // the drop-highlighted item after the click
    int command;                        // the item chosen; 0: none
    std::function<void()> acted;        // what the choice did
  };
  const Case cases[] = {
      {"empty space: Find over the whole tree", [] {}, [&] { return empty; }, "00001010",
       [] { return nullptr; }, ID_EDIT_FIND,
       [&] {
         HTREEITEM found = tree_->GetDropHilightItem();
         ASSERT_NE(found, nullptr);
         EXPECT_EQ(tree_->GetItemText(found), "color: red;");
       }},
      {"empty space after a search: Find Next too", [] {}, [&] { return empty; }, "00001011",
       [] { return nullptr; }, 0, [] {}},
      {"the element's rule: Add Property to End", [] {}, [&] { return onLabel(RootWith("p")); }, "00101011",
       [&] { return RootWith("p"); }, ID_ADD_PROPERTY_TO_END,
       [&] {
         commit("height:5px");
         const Lines shown = Shown();
         ASSERT_GE(shown.size(), 5u);
         EXPECT_EQ(shown[4], "  P height: 5px; 1");
       }},
      {"a property: Remove Property", [] {},
       [&] { return onLabel(ChildWith(RootWith("p"), "color: black")); }, "11111011",
       [&] { return ChildWith(RootWith("p"), "color: black"); }, ID_REMOVE_PROPERTY,
       [&] {
         EXPECT_EQ(ChildWith(RootWith("p"), "color: black"), nullptr);
         EXPECT_EQ(SheetText().find("color: black"), std::string::npos) << SheetText();
         EXPECT_EQ(Shown()[1], "  P color: green; 1") << "green applies now";
       }},
      {"an inherited group's heading: Create Inline Style", [] {},
       [&] { return onLabel(RootWith("Inherited from div.mid")); }, "00001011", [] { return nullptr; },
       ID_CREATE_INLINE_STYLE,
       [&] {
         ASSERT_TRUE(hasInlineStyle());
         commit("color:teal");
         EXPECT_EQ(Shown()[1], "  P color: teal; 1");
       }},
      {"the inline style (the tree rebuilt): Remove Inline Style",
       [&] {
         if (hasInlineStyle()) return;
         view_->OnCreateInlineStyle();
         commit("color:teal");
       },
       [&] { return onLabel(RootWith("element.style")); }, "00100110",
       [&] { return RootWith("element.style"); }, ID_REMOVE_INLINE_STYLE,
       [&] { EXPECT_FALSE(hasInlineStyle()); }},
      {"nothing inspected: no inline-style item", [&] { inspector_->SetInspectedNode(nullptr); },
       [&] { return onLabel(ChildWith(RootWith("p"), "color: green")); }, "11110010",
       [&] { return ChildWith(RootWith("p"), "color: green"); }, 0, [] {}},
      {"the tree emptied: nothing", [&] { view_->ClearTree(); }, [&] { return empty; }, "00000000",
       [] { return nullptr; }, 0, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    tree_->SelectDropTarget(nullptr);
    const wxPoint at = c.at();
    ASSERT_NE(at, wxDefaultPosition) << "the row is shown";
    std::unique_ptr<wxMenu> menu = view_->MakeContextMenu(at);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(enabled(*menu), c.enabled);
    EXPECT_EQ(tree_->GetDropHilightItem(), c.marked());
    if (c.command == 0) continue;
    ASSERT_TRUE(menu->IsEnabled(MenuIdOf(c.command)));
    wxCommandEvent choice(wxEVT_MENU, c.command);
    choice.SetEventObject(view_);
    view_->ProcessWindowEvent(choice);
    c.acted();
  }
}

}  // namespace
