// The Design workspace with WebKit in a frame of the test process on the
// private display: WebKit and two test engines (Alpha and Beta, each in its
// own plugrun, each writing its journal to a file), the tab's web tool pane
// (its controller with the real background document, the HTML inspector
// and the console), and pages from a server of the test. The user's input is real: right and left
// clicks in WebKit's page and on a pane's close button go through xdotool,
// the context menu is the one GTK shows, and the item is chosen with a
// click on it.
//
// Inspect Element in WebKit's context menu is offered only once the page
// and the background document have loaded, and hands the inspector the
// document's node under the click; a console line of WebKit's page reaches
// the console once under WebKit's name; a left click in WebKit's page
// removes the element marks in every engine unless the inspector is in
// inspect mode; a pick leaves WebKit's page with the mark every engine
// shows; a pane's close button turns its engine off, the other
// panes keep their pages, and the engine comes back with its page; the
// inspector's Layout tab compares the engines' box models of an element;
// Find, Find Next and the arrow keys in the element tree mark the element
// they land on in every engine and fill the Layout tab with its boxes.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/command_menu.h"
#include "app/shell/browser_command_list.h"
#include "app/webtools/html_inspector.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_console_frame.h"
#include "app/webtools/web_tool_console_output_view.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_layout_view.h"
#include "app/webtools/web_tool_html_main_frame.h"
#include "app/webtools/web_tool_html_main_view.h"
#include "app/webtools/web_tool_html_split_view.h"
#include "app/webtools/web_tool_html_style_view.h"
#include "app/webtools/web_tool_html_tabbed_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/context.h"
#include "app/workspaces/design_browser_frame.h"
#include "app/workspaces/design_browser_view.h"
#include "app/workspaces/design_frame.h"
#include "app/workspaces/design_layout.h"
#include "app/workspaces/run_javascript_sync.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_design.h"
#include "app/workspaces/workspace_messages.h"
#include "engine/plugin_provider.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/html/html_node.h"
#include "halcyne/html/html_utils.h"
#include "tests/app/webtools/design_web_tool_fixture.h"
#include "tests/app/webtools/html_tab_state.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/app/workspaces/webkit_engines_fixture.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/find_answer.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/text.h"
#include "tests/support/wx_app.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"
#include "tools/utf_conversion.h"

namespace {

// How often an engine's Inspect Element reached the inspector.
int InspectElementCount() {
  const tools::module_wstring text = qvengine::get_statistics_value(u"webtool_html_inspect_element_n");
  return text.empty() ? 0 : std::stoi(tools::windows::utf16_to_utf8(text.data(), text.size()));
}

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

constexpr std::int32_t kTab = 0;
const CQVWorkspaceKey kKey{kTab, kWorkspaceModeDesign};

// The page: two blocks of known colours side by side, and a console line
// written by the page's script as it loads. Routes in the document model:
// the first block /html:0/body:1/div:0, the second /html:0/body:1/div:1.
constexpr std::uint32_t kFirstColour = 0x1F4FB4, kSecondColour = 0x7B3FA0;
constexpr int kBlockTop = 30, kBlockWidth = 150, kBlockHeight = 100;
constexpr int kFirstLeft = 30, kSecondLeft = 220;
const char kPage[] =
    "<html><head><title>design</title></head><body style='margin:0;background:#FFFFFF'>"
    "<div id='first' style='position:absolute;left:30px;top:30px;width:150px;height:100px;"
    "background:#1F4FB4'></div>"
    "<div id='second' style='position:absolute;left:220px;top:30px;width:150px;height:100px;"
    "background:#7B3FA0'></div>"
    "<script>console.log('design page', 1 + 1);</script></body></html>";
const char kConsoleLine[] = "design page 2";

// The test engine's fixed page in WebKit: p#one takes the test engines'
// box (600 x 40 at the border, margins 8 0 8 0, padding 4 6 4 6, borders of
// 1) but for its padding-left of 10, with the content as wide as theirs;
// div#bottom goes from WebKit's page (the background document keeps it).
const char kLayoutPage[] =
    "<html><head><title>layout</title></head><body style='margin:0'>"
    "<div id='top'>top</div>"
    "<div id='middle'><p id='one' style='display:inline-block;box-sizing:border-box;width:604px;height:40px;"
    "margin:8px 0 8px 0;padding:4px 6px 4px 10px;border:1px solid black'>one</p><p id='two'>two</p></div>"
    "<div id='bottom'>bottom</div>"
    "<script>document.getElementById('bottom').remove();</script></body></html>";

// A block kept 40 pixels from the page's right edge: it moves whenever the
// page is laid out at another width (in CSS pixels, which a zoom changes).
const char kRightPage[] =
    "<html><head><title>right</title></head><body style='margin:0;background:#FFFFFF'>"
    "<div id='right' style='position:absolute;right:40px;top:30px;width:100px;height:50px;"
    "background:#1F4FB4'></div></body></html>";
// WebKit's mark and the block, each as "left,top,width" in page pixels
// ("none" for a mark not shown): "<mark> at <block>".
const char16_t kMarkAndBlock[] =
    u"return (function () {"
    u"var b = document.querySelector('[data-qv-outline=\"mark\"]');"
    u"var r = document.getElementById('right').getBoundingClientRect();"
    u"var px = function (v) { return Math.round(parseFloat(v)); };"
    u"var mark = b && b.style.display !== 'none' ?"
    u" px(b.style.left) + ',' + px(b.style.top) + ',' + px(b.style.width) : 'none';"
    u"return mark + ' at ' + Math.round(r.left + pageXOffset) + ',' + Math.round(r.top + pageYOffset) + ','"
    u" + Math.round(r.width); })();";

// The marks WebKit's page shows: outline boxes of the page script that are
// displayed.
const char16_t kShownMarks[] =
    u"return Array.prototype.filter.call(document.querySelectorAll('[data-qv-outline]'),"
    u" function (e) { return e.style.display !== 'none'; }).length;";
const char kHideMarks[] = "_QV.inspector.hideOutline();";
// The kinds of the outline boxes shown, joined by commas.
const char16_t kOutlinesShown[] =
    u"return Array.prototype.filter.call(document.querySelectorAll('[data-qv-outline]'),"
    u" function (e) { return e.style.display !== 'none'; })"
    u".map(function (e) { return e.getAttribute('data-qv-outline'); }).join(',');";

// Stands in for the program's main frame, the application's main window:
// the engine commands the panes' close requests post turn the engine's pane
// off and on as the ribbon's engine buttons do.
class MainWindow : public wxFrame {
 public:
  MainWindow() : wxFrame(nullptr, wxID_ANY, "design", wxPoint(0, 0), wxSize(1000, 760)) {
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
      commands.push_back(event.GetId());
      const int engine = event.GetId() - static_cast<int>(ID_BROWSER_FIRST);
      if (design != nullptr && engine >= 0 && engine < static_cast<int>(GetBrowserEngineCount()))
        design->ToggleEngine(engine);
    });
  }
  CQVWorkspaceDesign* design = nullptr;
  std::vector<int> commands;
};

class DesignWebKitTest : public qv_test::webkit_engines_test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qv_test::wx_has_display());
    qv_test::fresh_workspace_record(kKey).SetUrl(wxString::FromUTF8(server_.url("/page")));
    CQVContext::Instance().SetCurrentTabKey(kTab);
    // The engines in name order: Alpha, Beta, then WebKit.
    for (int i = 0; i < 3; ++i) {
      const std::string name = qv_test::narrow(GetBrowserEngine(i)->browser_name());
      if (name == "Alpha") alpha_ = i;
      if (name == "Beta") beta_ = i;
      if (name != "Alpha" && name != "Beta") webkit_ = i;
    }
    ASSERT_TRUE(alpha_ >= 0 && beta_ >= 0 && webkit_ >= 0);
    webkitName_ = qv_test::narrow(GetBrowserEngine(webkit_)->browser_name());

    main_ = new MainWindow;
    wxTheApp->SetTopWindow(main_);
    workspaceHost_ = std::make_unique<qv_test::scoped_workspace_host>(main_);
    ASSERT_NO_FATAL_FAILURE(qv_test::show_design_over_web_tool(main_, kKey, design_, tool_));
    main_->design = design_;
    ASSERT_TRUE(Until([&] { return design_->GetClientSize().GetHeight() >= 600; }));
  }

  void TearDown() override {
    CQVContext::Instance().GetTab(kTab)->webToolPane = nullptr;
    qv_test::close_top_frame(main_);
    CQVContext::Teardown();
  }

  static bool Until(const std::function<bool()>& condition) {
    return qv_test::wx_pump_until(condition, 60000ms);
  }

  CQVWebToolController& Controller() const { return *tool_->GetController(); }
  CQVHtmlInspector& Inspector() const { return Controller().GetHtmlInspector(); }
  CQVWebToolConsoleFrame& Console() const { return *tool_->GetTabbedView()->GetConsoleFrame(); }

  CQVWorkspaceDesignBrowserFrame* Frame(int cell) const {
    return dynamic_cast<CQVWorkspaceDesignBrowserFrame*>(design_->GetPane(cell)->GetContent());
  }
  CQVWorkspaceDesignBrowserView* View(int cell) const {
    CQVWorkspaceDesignBrowserFrame* frame = Frame(cell);
    return frame != nullptr ? frame->GetBrowserView() : nullptr;
  }
  // The pane of the cell shows its engine's page.
  bool Loaded(int cell) const {
    return Until([&] {
      CQVWorkspaceDesignBrowserView* view = View(cell);
      return view != nullptr && view->IsBrowserCreated() && view->IsPageLoaded();
    });
  }
  // The background document of the tab loads address and has loaded it.
  bool DocumentLoaded(const std::string& address) {
    Controller().Navigate(wxString::FromUTF8(address));
    return Until([&] { return Controller().IsDocumentLoaded(); });
  }

  // A script's answer in the pane's engine, run synchronously: every
  // statement sent to it before has run.
  static std::string Script(CQVWorkspaceDesignBrowserView* view, const char16_t* script) {
    return qv_test::narrow(RunJavaScriptSync(view->GetBrowser(), tools::module_wstring(script)));
  }

  Lines Journal(int testEngine) const { return qv_test::read_lines(Folder().file(kJournals[testEngine])); }
  // The statements a test engine ran that hide the marks.
  std::size_t Hides(int testEngine) const {
    std::size_t n = 0;
    for (const std::string& line : Journal(testEngine))
      if (line.rfind("RunJavaScript ", 0) == 0 && line.find(kHideMarks) != std::string::npos) ++n;
    return n;
  }
  // The lines of a test engine's journal that start with prefix and end
  // with suffix.
  std::size_t JournalLines(int testEngine, const std::string& prefix, const std::string& suffix = "") const {
    std::size_t n = 0;
    for (const std::string& line : Journal(testEngine))
      n += line.rfind(prefix, 0) == 0 && line.size() >= prefix.size() + suffix.size() &&
                   line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0
               ? 1
               : 0;
    return n;
  }
  std::map<std::int32_t, std::int32_t>& Shown() { return GetContextData(kKey)->settings->engineShown; }

  // The screen position of a point of the page (CSS pixels at zoom 1) in
  // the pane's view.
  static wxPoint OnScreen(CQVWorkspaceDesignBrowserView* view, int x, int y) {
    return view->ClientToScreen(view->GetScrollOrigin() + wxPoint(x, y));
  }

  // The requests of the held page the server has had.
  std::size_t SlowRequests() const { return server_.count("/slow-page"); }

  // The screen shows colour all around a point (a square of 10 pixels).
  static bool Shows(const wxPoint& at, std::uint32_t colour) {
    return qv_test::capture_screen(at.x - 5, at.y - 5, 10, 10).count(at.x - 5, at.y - 5, 10, 10, colour, 8) ==
           100;
  }

  // What the user meets in the view's context menu after a right click at
  // a screen point: whether the menu opened, and whether its "Inspect
  // Element" was offered (GTK's sensitivity of the item, which greys it
  // out). When offered and choose is set, the item is clicked; otherwise
  // the menu is closed with Escape.
  struct menu_visit {
    bool opened = false;
    bool inspectOffered = false;
  };
  menu_visit RightClick(CQVWorkspaceDesignBrowserView* view, const wxPoint& at, bool choose) {
    // Shared with the call made after the menu opened, which may outlive
    // this function when the menu never closes.
    auto visit = std::make_shared<menu_visit>();
    auto closed = std::make_shared<bool>(false);
    auto opened = [visit, view, choose](wxMenuEvent& event) {
      event.Skip();
      wxMenu* menu = event.GetMenu();
      if (menu == nullptr || visit->opened) return;
      visit->opened = true;
      wxMenuItem* item = menu->FindItem(MenuIdOf(CQVWorkspaceDesignBrowserView::ID_INSPECT_ELEMENT));
      GtkWidget* widget = item != nullptr ? item->GetMenuItem() : nullptr;
      // The menu is acted on once it has popped up and taken the pointer.
      view->CallAfter([visit, widget, choose] {
        visit->inspectOffered = widget != nullptr && gtk_widget_is_sensitive(widget);
        if (choose && visit->inspectOffered) {
          GtkAllocation box;
          gtk_widget_get_allocation(widget, &box);
          int left = 0, top = 0;
          gdk_window_get_origin(gtk_widget_get_window(widget), &left, &top);
          qv_test::xdo(qv_test::pointer_to(left + box.x + box.width / 2, top + box.y + box.height / 2) +
                       " click 1");
        } else {
          qv_test::xdo("key Escape");
        }
      });
    };
    auto gone = [closed](wxMenuEvent& event) {
      event.Skip();
      *closed = true;
    };
    view->Bind(wxEVT_MENU_OPEN, opened);
    view->Bind(wxEVT_MENU_CLOSE, gone);
    const bool clicked = qv_test::xdo(qv_test::pointer_to(at.x, at.y) + " click 3");
    const bool done = clicked && Until([&] { return visit->opened && *closed; });
    view->Unbind(wxEVT_MENU_OPEN, opened);
    view->Unbind(wxEVT_MENU_CLOSE, gone);
    menu_visit met = *visit;
    if (!done) met.opened = false;
    return met;
  }

  qv_test::page_server server_{
      {{"/page", kPage}, {"/slow-page", kPage}, {"/layout", kLayoutPage}, {"/right", kRightPage}}, 120s};
  MainWindow* main_ = nullptr;
  // the main window stands for the main frame: the workspaces reach it through their host.
  std::unique_ptr<qv_test::scoped_workspace_host> workspaceHost_;
  CQVWorkspaceDesign* design_ = nullptr;
  CQVWebTool* tool_ = nullptr;
  int alpha_ = -1, beta_ = -1, webkit_ = -1;
  std::string webkitName_;
};

// ---- Inspect Element ----

TEST_F(DesignWebKitTest, InspectElementWaitsForBothLoadsThenHandsTheInspectorTheNodeUnderTheClick) {
  design_->ToggleEngine(webkit_);
  ASSERT_TRUE(Loaded(0));
  CQVWorkspaceDesignBrowserView* view = View(0);
  const wxPoint first = OnScreen(view, kFirstLeft + kBlockWidth / 2, kBlockTop + kBlockHeight / 2);
  const wxPoint second = OnScreen(view, kSecondLeft + kBlockWidth / 2, kBlockTop + kBlockHeight / 2);
  // The page is on the screen where the clicks go.
  ASSERT_TRUE(Until([&] { return Shows(first, kFirstColour) && Shows(second, kSecondColour); }))
      << std::hex << qv_test::capture_screen(first.x, first.y, 1, 1).at(first.x, first.y);

  // The background document is held by the server: the page has loaded
  // here, the document has not, Inspect Element is not offered.
  Controller().Navigate(wxString::FromUTF8(server_.url("/slow-page")));
  ASSERT_TRUE(Until([&] { return SlowRequests() == 1; }));
  menu_visit visit = RightClick(view, first, true);
  ASSERT_TRUE(visit.opened);
  EXPECT_FALSE(visit.inspectOffered);
  EXPECT_FALSE(Controller().IsDocumentLoaded());

  // The document has come: the item is offered, and choosing it hands the
  // inspector the document's node under the click, picked by the engine.
  server_.release_held();
  ASSERT_TRUE(Until([&] { return Controller().IsDocumentLoaded(); }));
  const int inspected = InspectElementCount();
  visit = RightClick(view, first, true);
  ASSERT_TRUE(visit.opened);
  EXPECT_TRUE(visit.inspectOffered);
  ASSERT_TRUE(Until([&] { return InspectElementCount() == inspected + 1; }));
  const html::HtmlNode* picked = Inspector().GetInspectedNode();
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(qv_test::narrow(html::utils::get_text_route(picked, false)), "/html:0/body:1/div:0");
  ASSERT_NE(picked->attribute(u"id"), nullptr);
  EXPECT_EQ(qv_test::narrow(*picked->attribute(u"id")), "first");

  // Another place, another node.
  visit = RightClick(view, second, true);
  ASSERT_TRUE(visit.opened && visit.inspectOffered);
  ASSERT_TRUE(Until([&] { return InspectElementCount() == inspected + 2; }));
  picked = Inspector().GetInspectedNode();
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(qv_test::narrow(html::utils::get_text_route(picked, false)), "/html:0/body:1/div:1");

  // At twice the zoom the blocks cover twice as many pixels: the click on
  // the second block's middle still picks it.
  GetContextData(kKey)->settings->zoom = 2.0f;
  view->ApplyZoom();
  const wxPoint zoomed =
      OnScreen(view, 2 * (kSecondLeft + kBlockWidth / 2), 2 * (kBlockTop + kBlockHeight / 2));
  ASSERT_TRUE(Until([&] { return Shows(zoomed, kSecondColour) && !Shows(second, kSecondColour); }));
  visit = RightClick(view, zoomed, true);
  ASSERT_TRUE(visit.opened && visit.inspectOffered);
  ASSERT_TRUE(Until([&] { return InspectElementCount() == inspected + 3; }));
  picked = Inspector().GetInspectedNode();
  ASSERT_NE(picked, nullptr);
  EXPECT_EQ(qv_test::narrow(html::utils::get_text_route(picked, false)), "/html:0/body:1/div:1");
  GetContextData(kKey)->settings->zoom = 1.0f;
  view->ApplyZoom();

  // A page loading here (held by the server) takes the offer away again,
  // although the document has loaded.
  GetContextData(kKey)->settings.SetUrl(wxString::FromUTF8(server_.url("/slow-page")));
  utl::PostPrivateMessage(view, WM_QV_LOADURL);
  ASSERT_TRUE(Until([&] { return !view->IsPageLoaded(); }));
  visit = RightClick(view, first, false);
  ASSERT_TRUE(visit.opened);
  EXPECT_FALSE(visit.inspectOffered);
  ASSERT_TRUE(Until([&] { return SlowRequests() == 2; }));
  server_.release_held();
  ASSERT_TRUE(Loaded(0));
  EXPECT_EQ(InspectElementCount(), inspected + 3) << "nothing chosen, nothing picked";
}

// ---- Console lines ----

TEST_F(DesignWebKitTest, AConsoleLineOfWebKitsPageReachesTheConsoleOnceUnderWebKitsName) {
  design_->ToggleEngine(alpha_);
  design_->ToggleEngine(webkit_);
  ASSERT_TRUE(Loaded(0) && Loaded(1));
  // An entry of the output: the engine's name, a colon, a line break, the
  // line; how often it is there.
  auto entries = [&](const std::string& text) {
    const std::string output = Console().GetOutputView()->GetText().ToStdString();
    const std::string entry = webkitName_ + ":\n" + text;
    std::size_t n = 0;
    for (std::size_t at = output.find(entry); at != std::string::npos; at = output.find(entry, at + 1)) ++n;
    return n;
  };
  const std::string line = kConsoleLine;
  ASSERT_TRUE(Until([&] { return entries(line) >= 1; }));
  // A later line written by a script of the page: it comes after the first
  // one, which by then has come only once.
  EXPECT_EQ(Script(View(1), u"return String(console.log('later') || 1);"), "1");
  const std::string later = "later";
  ASSERT_TRUE(Until([&] { return entries(later) == 1; }));
  qv_test::wx_pump_pending();
  EXPECT_EQ(entries(line), 1u);
  EXPECT_EQ(entries(later), 1u);
}

// ---- Left clicks and the marks ----

TEST_F(DesignWebKitTest, ALeftClickInWebKitsPageRemovesTheMarksInEveryEngineUnlessInspecting) {
  design_->ToggleEngine(webkit_);
  design_->ToggleEngine(alpha_);
  design_->ToggleEngine(beta_);
  ASSERT_TRUE(Loaded(0) && Loaded(1) && Loaded(2));
  ASSERT_TRUE(DocumentLoaded(server_.url("/page")));
  const html::HtmlNode* root =
      Controller().GetBackgroundDocument().get_html_tree(html::UniversalConditionTarget);
  const html::HtmlNode* block = html::utils::get_node_from_path(root, u"/html:0/body:1/div:1", false);
  ASSERT_NE(block, nullptr);
  CQVBrowserViewList& views = GetViewLists(kKey)->browserViews;
  // The clicks WebKit reports reach the view.
  int clicks = 0;
  auto counted = [&](utl::PrivateMessageEvent& message) {
    message.Skip();
    ++clicks;
  };
  View(0)->Bind(utl::EVT_PRIVATE_MESSAGE, counted, WM_QV_ENGINE_LEFTCLICK);
  const wxPoint at = OnScreen(View(0), kFirstLeft + 10, kBlockTop + 10);

  struct click_case {
    int inspectMode;
    bool marksStay;
  };
  for (const click_case c : {click_case{1, true}, click_case{0, false}}) {
    SCOPED_TRACE(c.inspectMode);
    views.MarkHtmlElement(block);
    ASSERT_EQ(Script(View(0), kShownMarks), "1");
    for (int cell : {1, 2}) EXPECT_NE(Script(View(cell), u"return _QV.env.documentSizeStr();"), "");
    const std::size_t hides[2] = {Hides(0), Hides(1)};
    Inspector().m_pMainFrame->m_bInspectMode = c.inspectMode;
    const int before = clicks;
    ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(at.x, at.y) + " click 1"));
    ASSERT_TRUE(Until([&] { return clicks == before + 1; }));
    // Every statement the click caused has reached the engines.
    const std::string shown = Script(View(0), kShownMarks);
    for (int cell : {1, 2}) EXPECT_NE(Script(View(cell), u"return _QV.env.documentSizeStr();"), "");
    EXPECT_EQ(shown, c.marksStay ? "1" : "0");
    for (int engine : {0, 1}) EXPECT_EQ(Hides(engine), hides[engine] + (c.marksStay ? 0 : 1)) << engine;
  }
  View(0)->Unbind(utl::EVT_PRIVATE_MESSAGE, counted, WM_QV_ENGINE_LEFTCLICK);
}

// The mark of an element chosen in the element tree follows the element
// when the engines lay the page out again: at another browser width and
// at another zoom, WebKit's outline is where its block went, and the test
// engine is told to mark the element again after each change.
TEST_F(DesignWebKitTest, TheMarkFollowsItsElementToAnotherWidthAndZoom) {
  GetContextData(kKey)->settings.SetUrl(wxString::FromUTF8(server_.url("/right")));
  design_->ToggleEngine(webkit_);
  design_->ToggleEngine(alpha_);
  ASSERT_TRUE(Loaded(0) && Loaded(1));
  tool_->TurnOn();
  ASSERT_TRUE(DocumentLoaded(server_.url("/right")));
  ASSERT_TRUE(Until([&] { return Controller().treeBuilt == 1; }));
  const html::HtmlNode* root =
      Controller().GetBackgroundDocument().get_html_tree(html::UniversalConditionTarget);
  const html::HtmlNode* block = html::utils::get_node_from_path(root, u"/html:0/body:1/div:0", false);
  ASSERT_NE(block, nullptr);
  CQVWebToolHtmlMainView* elements = Inspector().m_pElementTree;
  HTREEITEM row = elements->ItemOf(block);
  ASSERT_NE(row, nullptr);
  const std::string mark = "_QV.inspector.drawOutline(\"/html:0/body:1/div:0\")";
  // Whether Alpha's journal marks the element after its last line that
  // starts with prefix and holds text.
  auto markedAfter = [&](const std::string& prefix, const std::string& text) {
    const Lines lines = Journal(0);
    std::size_t last = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0 && lines[i].find(text) != std::string::npos) last = i;
    for (std::size_t i = last; i < lines.size(); ++i)
      if (lines[i].rfind("RunJavaScript ", 0) == 0 && lines[i].find(mark) != std::string::npos) return true;
    return false;
  };
  // WebKit's mark where its block is, and the block's left edge.
  std::string shown;
  auto markOnBlock = [&](int& left) {
    shown = Script(View(0), kMarkAndBlock);
    const std::size_t at = shown.find(" at ");
    if (at == std::string::npos || shown.substr(0, at) != shown.substr(at + 4)) return false;
    left = std::atoi(shown.c_str() + at + 4);
    return true;
  };

  elements->OnItemLabelClick(row);
  int left = 0;
  ASSERT_TRUE(Until([&] { return markOnBlock(left); })) << shown;
  ASSERT_TRUE(Until([&] { return JournalLines(0, "RunJavaScript ", mark) >= 1; }));
  EXPECT_EQ(left, 1280 - 40 - 100);

  struct Relayout {
    const char* name;
    std::function<void()> change;
    std::string prefix, text;  // Alpha's journal line of the change
    int left;                  // the block's new left edge in WebKit
  };
  const Relayout changes[] = {
      {"a browser width of 600",
       [] {
         GetContextData(kKey)->settings->browserWidth = 600;
         ApplyBrowserSize();
       },
       "SetPositionAndSize ", " 600 ", 600 - 40 - 100},
      {"a zoom of 200 %", [] { SetWorkspaceZoom(2.0f); }, "SetZoomLevel ", " 2", 600 / 2 - 40 - 100},
  };
  for (const Relayout& change : changes) {
    SCOPED_TRACE(change.name);
    change.change();
    EXPECT_TRUE(Until([&] { return markedAfter(change.prefix, change.text); }))
        << "Alpha is not marked again";
    EXPECT_TRUE(Until([&] { return markOnBlock(left) && left == change.left; })) << shown;
  }
}

// ---- The close button ----

TEST_F(DesignWebKitTest, APanesCloseButtonTurnsItsEngineOffAndTheOthersKeepTheirPages) {
  design_->ToggleEngine(webkit_);
  design_->ToggleEngine(alpha_);
  design_->ToggleEngine(beta_);
  ASSERT_TRUE(Loaded(0) && Loaded(1) && Loaded(2));
  const std::string page = server_.url("/page");
  const std::string load = " " + page;
  wxWindow* webkitFrame = Frame(0);
  const wxPoint block = OnScreen(View(0), kFirstLeft + kBlockWidth / 2, kBlockTop + kBlockHeight / 2);
  auto blockShown = [&] { return Shows(block, kFirstColour); };
  ASSERT_TRUE(Until(blockShown));
  const std::size_t alphaBrowsers = JournalLines(0, "CreateBrowser ");
  const std::size_t betaBrowsers = JournalLines(1, "CreateBrowser ");
  const std::size_t alphaLoads = JournalLines(0, "LoadUri ", load);
  const std::size_t betaLoads = JournalLines(1, "LoadUri ", load);

  // Alpha's close button, where the window shows it.
  const wxRect close = Frame(1)->GetCloseButton()->GetScreenRect();
  ASSERT_GT(close.width, 0);
  ASSERT_TRUE(
      qv_test::xdo(qv_test::pointer_to(close.x + close.width / 2, close.y + close.height / 2) + " click 1"));
  ASSERT_TRUE(Until([&] { return design_->GetPaneCount(false) == 2; }));
  EXPECT_EQ(main_->commands, std::vector<int>{static_cast<int>(ID_BROWSER_FIRST) + alpha_});
  // The ribbon's engine button reads the workspace's shown flag.
  EXPECT_EQ(Shown()[alpha_], 0);
  EXPECT_EQ(Shown()[beta_], 1);
  EXPECT_EQ(Shown()[webkit_], 1);
  EXPECT_TRUE(Until([&] { return JournalLines(0, "DestroyBrowser ") >= 1; })) << "Alpha's browser went";
  // WebKit's pane stayed as it was, with its page; Beta's was made anew one
  // cell back and loaded the page again; the third cell is empty.
  EXPECT_EQ(Frame(0), webkitFrame);
  EXPECT_TRUE(View(0)->IsPageLoaded());
  EXPECT_TRUE(Until(blockShown));
  ASSERT_NE(Frame(1), nullptr);
  EXPECT_EQ(Frame(1)->GetEngineIndex(), beta_);
  ASSERT_TRUE(Loaded(1));
  EXPECT_EQ(JournalLines(1, "CreateBrowser "), betaBrowsers + 1);
  EXPECT_TRUE(Until([&] { return JournalLines(1, "LoadUri ", load) == betaLoads + 1; }));
  EXPECT_EQ(Frame(2), nullptr);
  EXPECT_TRUE(dynamic_cast<CQVWorkspaceDesignDefaultView*>(design_->GetPane(2)->GetContent()) != nullptr);

  // On again, as its ribbon button does: Alpha comes back in the third
  // cell with a new browser and the page.
  wxCommandEvent again(wxEVT_MENU, static_cast<int>(ID_BROWSER_FIRST) + alpha_);
  main_->ProcessWindowEvent(again);
  EXPECT_EQ(Shown()[alpha_], 1);
  ASSERT_NE(Frame(2), nullptr);
  EXPECT_EQ(Frame(2)->GetEngineIndex(), alpha_);
  ASSERT_TRUE(Loaded(2));
  EXPECT_EQ(JournalLines(0, "CreateBrowser "), alphaBrowsers + 1);
  EXPECT_TRUE(Until([&] { return JournalLines(0, "LoadUri ", load) == alphaLoads + 1; }));
  EXPECT_TRUE(Until(blockShown));
}

// ---- Inspect mode ----

// Inspect Elements on, the pointer moved over WebKit's blocks selects each
// in the element tree and refreshes the active tab; a click keeps the
// element, ends inspect mode and unchecks Inspect Elements.
TEST_F(DesignWebKitTest, InspectModeFollowsThePointerInWebKitAndAClickKeepsTheElement) {
  design_->ToggleEngine(webkit_);
  ASSERT_TRUE(Loaded(0));
  tool_->TurnOn();
  ASSERT_TRUE(DocumentLoaded(server_.url("/page")));
  ASSERT_TRUE(Until([&] { return Controller().treeBuilt == 1; }));
  tool_->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kHtmlTab);
  CQVHtmlInspector& inspector = Inspector();
  CQVWebToolHtmlMainFrame* frame = inspector.m_pMainFrame;
  CExTreeCtrl* tree = inspector.m_pElementTree->GetTreeCtrl();
  auto idOf = [](const html::HtmlNode* node) {
    const tools::module_wstring* id = node != nullptr ? node->attribute(u"id") : nullptr;
    return id != nullptr ? qv_test::narrow(*id) : std::string(node != nullptr ? "other" : "none");
  };
  auto highlighted = [&] {
    HTREEITEM item = tree->GetDropHilightItem();
    return idOf(item != nullptr ? reinterpret_cast<const html::HtmlNode*>(tree->GetItemData(item)) : nullptr);
  };
  auto checked = [&] {
    wxUpdateUIEvent state(ID_WEBTOOL_INSPECT_ELEMENTS);
    frame->ProcessWindowEvent(state);
    return state.GetEnabled() && state.GetChecked();
  };
  CQVWorkspaceDesignBrowserView* view = View(0);
  const wxPoint first = OnScreen(view, kFirstLeft + kBlockWidth / 2, kBlockTop + kBlockHeight / 2);
  const wxPoint second = OnScreen(view, kSecondLeft + kBlockWidth / 2, kBlockTop + kBlockHeight / 2);
  ASSERT_TRUE(Until([&] { return Shows(first, kFirstColour) && Shows(second, kSecondColour); }));

  frame->OnInspectElements();
  EXPECT_TRUE(checked());
  const std::vector<std::pair<wxPoint, std::string>> moves = {{first, "first"}, {second, "second"}};
  for (const auto& move : moves) {
    const wxPoint at = move.first;
    const std::string id = move.second;
    SCOPED_TRACE(id);
    qv_test::MarkStyle(*inspector.m_pController);
    // The pointer moves a pixel to and fro within the block until the page
    // reports it: WebKit follows the pointer once its page script has
    // started doing so, which on a busy machine may come after a first
    // move.
    int looks = 0;
    ASSERT_TRUE(Until([&] {
      if (idOf(inspector.GetInspectedNode()) == id) return true;
      if (looks++ % 20 == 0) qv_test::xdo(qv_test::pointer_to(at.x + (looks / 20) % 2, at.y));
      return false;
    }));
    EXPECT_EQ(highlighted(), id);
    EXPECT_EQ(qv_test::StyleTab(*inspector.m_pController), "filled") << "the Style tab is active";
    EXPECT_TRUE(inspector.IsInspectMode());
  }
  ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(second.x, second.y) + " click 1"));
  ASSERT_TRUE(Until([&] { return !inspector.IsInspectMode(); }));
  EXPECT_EQ(idOf(inspector.GetInspectedNode()), "second");
  EXPECT_EQ(highlighted(), "second");
  EXPECT_FALSE(checked()) << "Inspect Elements is unchecked";
  // The page shows the element picked as every engine does: the program's
  // mark, the pick's own outline gone.
  EXPECT_TRUE(Until([&] { return Script(view, kOutlinesShown) == "mark"; })) << Script(view, kOutlinesShown);
  EXPECT_EQ(GetViewLists(kKey)->browserViews.IsElementMarked(), 1);
  // WebKit follows the pointer no more.
  ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(first.x, first.y)));
  Script(view, u"return 1;");
  qv_test::wx_pump_pending();
  EXPECT_EQ(idOf(inspector.GetInspectedNode()), "second");
}

// ---- The Layout tab ----

// Every engine's answer for the inspected element, side by side: WebKit's
// padding-left differs from the test engines' and only that number is on
// red, in every diagram; engines that agree highlight nothing; an engine
// that has no such element never answers and has no diagram.
TEST_F(DesignWebKitTest, TheLayoutTabComparesTheEnginesBoxModels) {
  GetContextData(kKey)->settings.SetUrl(wxString::FromUTF8(server_.url("/layout")));
  tool_->SetMinSize(wxSize(-1, 360));
  main_->Layout();
  design_->ToggleEngine(alpha_);
  design_->ToggleEngine(beta_);
  design_->ToggleEngine(webkit_);
  ASSERT_TRUE(Loaded(0) && Loaded(1) && Loaded(2));
  tool_->TurnOn();
  ASSERT_TRUE(DocumentLoaded(server_.url("/layout")));
  ASSERT_TRUE(Until([&] { return Controller().treeBuilt == 1; }));
  tool_->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kHtmlTab);
  CQVHtmlInspector& inspector = Inspector();
  inspector.m_pTabbedView->SetActiveTab(CQVWebToolHtmlTabbedView::kLayoutTab);
  // The tabs take most of the width: the diagrams stand side by side.
  auto* split = dynamic_cast<CQVWebToolHtmlSplitView*>(
      tool_->GetTabbedView()->GetTabView(CQVWebToolTabbedView::kHtmlTab));
  ASSERT_NE(split, nullptr);
  split->GetSplitter()->SetSashPosition(160);
  CQVWebToolHtmlLayoutView* layout = inspector.m_pLayoutView;
  const html::HtmlNode* root =
      Controller().GetBackgroundBrowser().GetHtmlTree(html::UniversalConditionTarget);
  ASSERT_NE(root, nullptr);
  auto element = [&](const char* route) {
    return html::utils::get_node_from_path(root, qv_test::wide(route), false);
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (const CQVBrowserLayoutEntry& entry : layout->m_entries)
      out.push_back(entry.browserName.ToStdString());
    std::sort(out.begin(), out.end());
    return out;
  };
  using Flags = CQVWebToolHtmlLayoutView::Differences;
  Flags none{};
  Flags paddingLeft{};
  paddingLeft[10] = true;
  struct Case {
    const char* name;
    const char* route;
    std::vector<int> turnOff;  // engines turned off before
    std::vector<std::string> answered;
    Flags flags;
  };
  std::vector<std::string> all = {"Alpha", "Beta", webkitName_};
  std::sort(all.begin(), all.end());
  const std::vector<Case> cases = {
      {"p#one in three engines", "/html:0/body:1/div:1/p:0", {}, all, paddingLeft},
      {"div#bottom: WebKit has none", "/html:0/body:1/div:2", {}, {"Alpha", "Beta"}, none},
      {"two test engines", "/html:0/body:1/div:1/p:0", {webkit_}, {"Alpha", "Beta"}, none},
      {"one engine", "/html:0/body:1/div:1/p:0", {beta_}, {"Alpha"}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int engine : c.turnOff) design_->ToggleEngine(engine);
    const html::HtmlNode* node = element(c.route);
    ASSERT_NE(node, nullptr);
    inspector.SetInspectedNode(node);
    layout->m_entries.clear();
    inspector.RefreshSelectedTab();
    ASSERT_TRUE(Until([&] { return names() == c.answered; }));
    // Whatever is still to come would have come within a while; the one
    // that never answers does not.
    for (int engine = 0; engine < 3; ++engine) {
      if (CQVWorkspaceDesignBrowserView* view = View(engine)) Script(view, u"return 1;");
    }
    qv_test::wx_pump_pending();
    EXPECT_EQ(names(), c.answered);
    EXPECT_EQ(CQVWebToolHtmlLayoutView::FindDifferences(layout->m_entries), c.flags);
    if (c.flags == paddingLeft) {
      // On the screen: padding-left on red in every diagram, margin-top
      // and the content size not.
      const wxSize client = layout->GetClientSize();
      const int s = CQVWebToolHtmlLayoutView::CellSize(client);
      const bool across = CQVWebToolHtmlLayoutView::SideBySide(client);
      const int c0 = (s + 30) / 2;
      const wxPoint at = layout->GetScreenPosition();
      auto redNear = [&](int i, int x, int y) {
        const int ox = across ? i * s : 0, oy = across ? 0 : i * s;
        const wxRect rect = layout->GetScreenRect();
        return qv_test::capture_screen(rect.x, rect.y, rect.width, rect.height)
                   .count(at.x + ox + x - 8, at.y + oy + y, 16, 10, 0xFF3232, 8) > 0;
      };
      // The paint of the last answer (an earlier one may still be shown).
      ASSERT_TRUE(Until([&] { return redNear(0, 80, c0) && !redNear(0, c0, 30) && !redNear(0, c0, c0); }))
          << "client " << client.x << " x " << client.y;
      const int shown = across ? std::min<int>(3, client.x / s) : std::min<int>(3, client.y / s);
      for (int i = 0; i < shown; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(redNear(i, 80, c0));
        EXPECT_FALSE(redNear(i, c0, 30));
        EXPECT_FALSE(redNear(i, c0, c0));
      }
      const wxRect rect = layout->GetScreenRect();
      if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
      qv_test::KeepShot(qv_test::capture_screen(rect.x, rect.y, rect.width, rect.height),
                        "webtool_html_layout_three_engines");
    }
  }
}

// ---- The element tree ----

// Find, F3 and the arrow keys in the element tree choose the element they
// land on everywhere: each test engine outlines it (its journal runs the
// outline of the element's route) and the active Layout tab asks each for
// its box and shows both answers.
TEST_F(DesignWebKitTest, TheElementTreesFindAndKeysMarkTheElementInEveryEngineAndFillTheLayoutTab) {
  GetContextData(kKey)->settings.SetUrl(wxString::FromUTF8(server_.url("/layout")));
  design_->ToggleEngine(alpha_);
  design_->ToggleEngine(beta_);
  ASSERT_TRUE(Loaded(0) && Loaded(1));
  tool_->TurnOn();
  ASSERT_TRUE(DocumentLoaded(server_.url("/layout")));
  ASSERT_TRUE(Until([&] { return Controller().treeBuilt == 1; }));
  tool_->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kHtmlTab);
  CQVHtmlInspector& inspector = Inspector();
  inspector.m_pTabbedView->SetActiveTab(CQVWebToolHtmlTabbedView::kLayoutTab);
  CQVWebToolHtmlLayoutView* layout = inspector.m_pLayoutView;
  CQVWebToolHtmlMainView* view = inspector.m_pElementTree;
  CExTreeCtrl* tree = view->GetTreeCtrl();
  qv_test::find_answer answer("<p id");
  // A key as the view's char hook sees it (Ctrl+F, F3), or as the tree
  // gets it after (the arrows).
  auto hookKey = [&](int code, bool control) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = code;
    event.m_controlDown = control;
    event.SetEventObject(tree);
    view->ProcessWindowEvent(event);
  };
  auto treeKey = [&](int code) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetEventObject(tree);
    tree->ProcessWindowEvent(event);
  };
  // The lines of a test engine's journal that hold text.
  auto lines = [&](int testEngine, const std::string& text) {
    std::size_t n = 0;
    for (const std::string& line : Journal(testEngine)) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  };
  auto names = [&] {
    std::vector<std::string> out;
    for (const CQVBrowserLayoutEntry& entry : layout->m_entries)
      out.push_back(entry.browserName.ToStdString());
    std::sort(out.begin(), out.end());
    return out;
  };
  struct Step {
    const char* name;
    std::function<void()> press;
    std::string route;  // of the element chosen
  };
  const std::vector<Step> steps = {
      {"Ctrl+F: p#one", [&] { hookKey('F', true); }, "/html:0/body:1/div:1/p:0"},
      {"F3: p#two", [&] { hookKey(WXK_F3, false); }, "/html:0/body:1/div:1/p:1"},
      {"Up: p#one again", [&] { treeKey(WXK_UP); }, "/html:0/body:1/div:1/p:0"},
      {"Left: div#middle", [&] { treeKey(WXK_LEFT); }, "/html:0/body:1/div:1"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::string outline = "_QV.inspector.drawOutline(\"" + step.route + "\")";
    const std::string box = "_QV.css.getBoxModelStr(\"" + step.route + "\")";
    const std::size_t outlines[2] = {lines(0, outline), lines(1, outline)};
    const std::size_t boxes[2] = {lines(0, box), lines(1, box)};
    layout->m_entries.clear();
    step.press();
    EXPECT_TRUE(Until([&] {
      return lines(0, outline) > outlines[0] && lines(1, outline) > outlines[1] && lines(0, box) > boxes[0] &&
             lines(1, box) > boxes[1];
    }));
    EXPECT_TRUE(Until([&] {
      return names() == Lines{"Alpha", "Beta"};
    })) << "the Layout tab shows both boxes";
  }
}

}  // namespace
