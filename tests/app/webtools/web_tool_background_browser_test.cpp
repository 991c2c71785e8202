// The background document of a web tool pane with the real document
// engine: what its reports set (loaded, failed) and what they make the
// tools do while the pane is shown or hidden, a load that a newer one ends,
// CSS changes, one document per tab, and reports still queued when the
// holder goes.

#include "app/webtools/web_tool_background_browser.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/utl/module_text.h"
#include "app/utl/private_message.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_css_frame.h"
#include "halcyne/html/meta_tree.h"
#include "tests/app/webtools/css_tab_state.h"
#include "tests/app/webtools/document_engine_suite.h"
#include "tests/app/webtools/html_tab_state.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

using Lines = std::vector<std::string>;

constexpr const char* kPage =
    "<html><head><style>p { color: blue }</style></head><body><p>one</p></body></html>";

class WebToolBackgroundBrowserTest : public ::testing::Test {
 protected:
  // The engine side reads each page's style sheets once it is started, as
  // the program starts it.
  static void SetUpTestSuite() { ASSERT_TRUE(qv_test::start_document_engine(true)); }
  static void TearDownTestSuite() { qv_test::stop_document_engine(); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::start_wx_app());
    ASSERT_TRUE(qv_test::wx_has_display()) << "needs a display";
    frame_ = new wxFrame(nullptr, wxID_ANY, "background document");
    std::ofstream(dir_.file("page.html")) << kPage;
  }
  void TearDown() override {
    frame_->Destroy();
    qv_test::wx_pump_pending();
  }

  // A pane in the test's frame, shown or hidden (no docking manager: the
  // pane is shown when its window is).
  CQVWebTool* MakePane(bool shown) {
    auto* pane = new CQVWebTool;
    EXPECT_TRUE(pane->Create(frame_, nullptr, nullptr));
    pane->Show(shown);
    return pane;
  }
  static bool Until(const std::function<bool()>& condition) { return qv_test::wx_pump_until(condition); }
  static Lines Tree(CQVWebToolController& c) { return qv_test::HtmlTab(c); }
  static std::string Style(CQVWebToolController& c) { return qv_test::StyleTab(c); }
  static std::string Css(CQVWebToolController& c) { return qv_test::CssTab(c); }
  static void Forget(CQVWebToolController& c) {
    qv_test::MarkViews(c);
    qv_test::MarkCssTab(c);
  }
  std::string FileUrl(const std::string& name) const { return "file://" + dir_.file(name); }

  qv_test::temp_dir dir_;
  wxFrame* frame_ = nullptr;
};

// Pages a shown pane has left are let go: after a row of loads only the
// page shown and the one before it (whose style sheets the document keeps
// until the next page's are read) have their trees in memory, however
// quickly the loads came (they stayed half a minute each, six MiB a visit
// of a 10,000-element page).
TEST_F(WebToolBackgroundBrowserTest, ThePagesAShownPaneHasLeftAreLetGo) {
  const std::size_t before = html::MetaTree::live_pages();
  CQVWebToolController& controller = *MakePane(true)->GetController();
  CQVWebToolBackgroundBrowser& background = controller.GetBackgroundBrowser();
  for (int visit = 1; visit <= 5; ++visit) {
    SCOPED_TRACE(visit);
    controller.Navigate(wxString::FromUTF8(FileUrl("page.html")));
    ASSERT_TRUE(Until([&] { return background.loaded != 0; }));
    qv_test::wx_pump_pending();
    ASSERT_EQ(Tree(controller).front(), "built body");
  }
  EXPECT_TRUE(Until([&] { return html::MetaTree::live_pages() <= before + 2; }))
      << html::MetaTree::live_pages() - before << " pages alive";
  // The page shown stays.
  EXPECT_NE(background.GetHtmlTree(html::UniversalConditionTarget), nullptr);
}

// Every load ends in exactly one of the two reports; what the tools do then
// depends on whether the pane is shown.
TEST_F(WebToolBackgroundBrowserTest, ALoadsEndSetsTheFlagsAndBuildsOrResetsTheToolsOfAShownPane) {
  struct load_case {
    const char* name;
    const char* file;
    bool shown;
    std::int32_t loaded, failed;
    Lines tree;
    std::string css;
  };
  const std::vector<load_case> cases = {
      {"loaded, shown", "page.html", true, 1, 0, {"built body", "views kept"}, "sheets 1"},
      {"loaded, hidden", "page.html", false, 1, 0, {"loading", "views kept"}, "kept"},
      {"failed, shown", "missing.html", true, 0, 1, {"message", "views cleared"}, "empty"},
      {"failed, hidden", "missing.html", false, 0, 1, {"loading", "views kept"}, "kept"},
  };
  for (const load_case& c : cases) {
    SCOPED_TRACE(c.name);
    CQVWebToolController& controller = *MakePane(c.shown)->GetController();
    CQVWebToolBackgroundBrowser& background = controller.GetBackgroundBrowser();
    EXPECT_EQ(background.loaded, 0);
    EXPECT_EQ(background.failed, 0);
    controller.Navigate(wxString::FromUTF8(FileUrl(c.file)));
    Forget(controller);
    ASSERT_TRUE(Until([&] { return background.loaded != 0 || background.failed != 0; }));
    qv_test::wx_pump_pending();
    EXPECT_EQ(background.loaded, c.loaded);
    EXPECT_EQ(background.failed, c.failed);
    EXPECT_EQ(controller.IsDocumentLoaded(), c.loaded != 0);
    EXPECT_EQ(Tree(controller), c.tree);
    EXPECT_EQ(Css(controller), c.css);
    EXPECT_EQ(controller.treeBuilt, c.loaded != 0 && c.shown ? 1 : 0);
    EXPECT_EQ(background.GetHtmlTree(html::UniversalConditionTarget) != nullptr, c.loaded != 0);

    // The next load starts from the loading state again.
    controller.Navigate(wxString::FromUTF8(FileUrl("page.html")));
    EXPECT_EQ(controller.treeBuilt, 0);
    ASSERT_TRUE(Until([&] { return background.loaded != 0; }));
    EXPECT_EQ(background.failed, 0);
  }
}

// A newer address while a page loads ends the old load with a failure
// before the newer one starts: the tools stay in the loading state, and
// build for the newer page. Stopping the load still resets them.
TEST_F(WebToolBackgroundBrowserTest, ALoadEndedByANewerOneLeavesTheToolsLoadingAndAStopResetsThem) {
  qv_test::page_server server({{"/slow-a", kPage}, {"/slow-b", kPage}, {"/page", kPage}},
                              std::chrono::seconds(120));
  CQVWebToolController& controller = *MakePane(true)->GetController();
  CQVWebToolBackgroundBrowser& background = controller.GetBackgroundBrowser();

  controller.Navigate(wxString::FromUTF8(server.url("/slow-a")));
  ASSERT_TRUE(Until([&] { return server.count("/slow-a") == 1; }));
  Forget(controller);
  controller.Navigate(wxString::FromUTF8(server.url("/page")));
  ASSERT_TRUE(Until([&] { return background.loaded != 0; }));
  qv_test::wx_pump_pending();
  EXPECT_EQ(background.failed, 0);
  EXPECT_EQ(Tree(controller), (Lines{"built body", "views cleared"})) << "the old page's end reset nothing";
  EXPECT_EQ(Css(controller), "sheets 1");

  // Two slow pages in a row: the first's end leaves the second loading.
  controller.Navigate(wxString::FromUTF8(server.url("/slow-a")));
  ASSERT_TRUE(Until([&] { return server.count("/slow-a") == 2; }));
  controller.Navigate(wxString::FromUTF8(server.url("/slow-b")));
  ASSERT_TRUE(Until([&] { return server.count("/slow-b") == 1; }));
  Forget(controller);
  // The stop's failure comes after the superseded one: once it is handled,
  // both are.
  controller.GetBackgroundDocument().stop(false);
  ASSERT_TRUE(Until([&] { return background.failed != 0; }));
  EXPECT_EQ(background.loaded, 0);
  EXPECT_EQ(Tree(controller), (Lines{"empty", "views cleared"})) << "reset, by the stop";
  EXPECT_EQ(Css(controller), "empty");
  server.release_held();
}

// A page that has just loaded and a newer address asked for before its
// end was handled: the document counts as loading from the ask on, and the
// old page's end, handled after it, neither marks it loaded nor builds the
// tools for it.
TEST_F(WebToolBackgroundBrowserTest, TheEndOfALoadHandledAfterANewerAddressLeavesTheDocumentLoading) {
  qv_test::page_server server({{"/slow", kPage}}, std::chrono::seconds(120));
  CQVWebToolController& controller = *MakePane(true)->GetController();
  CQVWebToolBackgroundBrowser& background = controller.GetBackgroundBrowser();
  controller.Navigate(wxString::FromUTF8(FileUrl("page.html")));
  ASSERT_TRUE(Until([&] { return background.loaded != 0; }));
  qv_test::wx_pump_pending();

  // The next page has loaded on the engine's side (its trees are there),
  // its end is not handled yet.
  controller.Navigate(wxString::FromUTF8(FileUrl("page.html")));
  const html::HtmlNode* tree = nullptr;
  for (int i = 0; i < 20000 && tree == nullptr; ++i) {
    tree = background.GetHtmlTree(html::UniversalConditionTarget);
    if (tree == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(tree, nullptr);
  controller.Navigate(wxString::FromUTF8(server.url("/slow")));
  EXPECT_EQ(background.loaded, 0) << "asked for another page, the document is not loaded";
  EXPECT_FALSE(controller.IsDocumentLoaded());
  ASSERT_TRUE(Until([&] { return server.count("/slow") == 1; }));
  Forget(controller);
  // Every report of the earlier loads is handled once the newer one's start
  // is (the engine reports in order).
  ASSERT_TRUE(Until([&] { return background.IsLoadStarted(); }));
  qv_test::wx_pump_pending();
  EXPECT_EQ(background.loaded, 0);
  EXPECT_EQ(controller.treeBuilt, 0);
  EXPECT_EQ(Tree(controller), (Lines{"loading", "views kept"}));
  server.release_held();
}

// A style sheet rebuilt from text: a shown pane's CSS tool refills its list
// keeping its choice and the inspector shows the node again; hidden,
// nothing happens.
TEST_F(WebToolBackgroundBrowserTest, ACssChangeRefreshesTheToolsOfAShownPaneOnly) {
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    CQVWebTool* pane = MakePane(true);
    CQVWebToolController& controller = *pane->GetController();
    CQVWebToolBackgroundBrowser& background = controller.GetBackgroundBrowser();
    controller.Navigate(wxString::FromUTF8(FileUrl("page.html")));
    ASSERT_TRUE(Until([&] { return background.loaded != 0; }));
    qv_test::wx_pump_pending();
    pane->Show(shown);
    Forget(controller);
    // The sheets are those of the page whose trees were read.
    ASSERT_NE(background.GetHtmlTree(html::UniversalConditionTarget), nullptr);
    const css::CssStyleSheetList sheets = background.GetStyleSheets();
    ASSERT_EQ(sheets.size(), 1u);
    {
      std::unique_ptr<css::CssModelGuard> guard = background.LockCssModel();
      sheets[0]->rebuild_from_text(u"p { color: red }");
    }
    if (shown) {
      ASSERT_TRUE(Until([&] { return Css(controller) != "kept"; }));
      EXPECT_EQ(Css(controller), "sheets 1") << "refilled";
      EXPECT_EQ(Tree(controller), (Lines{"built body", "views kept"}));
      EXPECT_EQ(Style(controller), "filled") << "the selected tab shows the node again";
    } else {
      // The document reports in order: once the failure of a load started
      // after the change is handled, the change's report is too.
      controller.Navigate(wxString::FromUTF8(FileUrl("missing.html")));
      ASSERT_TRUE(Until([&] { return background.failed != 0; }));
      EXPECT_EQ(Css(controller), "loading") << "the navigation's only";
      EXPECT_EQ(Tree(controller), (Lines{"loading", "views cleared"}));
      EXPECT_EQ(Style(controller), "empty");
    }
  }
}

// Two tabs: two documents, each with its own page and its own reports.
TEST_F(WebToolBackgroundBrowserTest, EachTabHasADocumentOfItsOwn) {
  std::ofstream(dir_.file("other.html")) << "<html><body><div>two</div></body></html>";
  CQVWebToolController& first = *MakePane(true)->GetController();
  CQVWebToolController& second = *MakePane(false)->GetController();
  EXPECT_NE(first.GetBackgroundBrowser().GetDocument(), second.GetBackgroundBrowser().GetDocument());
  EXPECT_EQ(first.GetBackgroundBrowser().GetDocument(), first.GetBackgroundBrowser().GetDocument())
      << "copies share the document";
  first.Navigate(wxString::FromUTF8(FileUrl("page.html")));
  second.Navigate(wxString::FromUTF8(FileUrl("missing.html")));
  ASSERT_TRUE(Until([&] { return first.IsDocumentLoaded() && second.GetBackgroundBrowser().failed != 0; }));
  EXPECT_EQ(first.GetBackgroundBrowser().failed, 0);
  EXPECT_EQ(second.GetBackgroundBrowser().loaded, 0);
  EXPECT_EQ(utl::ToWxString(first.GetBackgroundDocument().uri()), wxString::FromUTF8(FileUrl("page.html")));
  EXPECT_EQ(utl::ToWxString(second.GetBackgroundDocument().uri()),
            wxString::FromUTF8(FileUrl("missing.html")));
  EXPECT_EQ(first.treeBuilt, 1);
  EXPECT_EQ(second.treeBuilt, 0);
}

// Reports still queued when the holder goes are dropped: no handler runs
// on the destroyed holder (the sanitizer runs include this test).
TEST_F(WebToolBackgroundBrowserTest, AHolderDestroyedWithReportsQueuedRunsNoHandler) {
  CQVWebToolController& controller = *MakePane(true)->GetController();
  qv_test::MarkCssTab(controller);
  qv_test::MarkViews(controller);
  for (int round = 0; round < 2; ++round) {
    auto holder = std::make_unique<CQVWebToolBackgroundBrowser>(&controller);
    if (round == 0) {
      // Reports as the listener posts them.
      for (unsigned int message :
           {WM_QV_BGDOC_LOADSTARTED, WM_QV_BGDOC_LOADED, WM_QV_BGDOC_CSSCHANGED, WM_QV_BGDOC_LOADFAILED})
        ASSERT_TRUE(utl::PostPrivateMessage(holder->GetHandler(), message));
    } else {
      // A real load whose reports come while the holder goes.
      holder->LoadUri(wxString::FromUTF8(FileUrl("page.html")));
    }
    holder.reset();
    bool after = false;
    frame_->CallAfter([&] { after = true; });
    ASSERT_TRUE(Until([&] { return after; }));
    qv_test::wx_pump_pending();
    EXPECT_EQ(Tree(controller), (Lines{"empty", "views kept"})) << round;
    EXPECT_EQ(Css(controller), "kept") << round;
    EXPECT_EQ(Style(controller), "kept") << round;
    EXPECT_EQ(controller.treeBuilt, 0);
  }
}

}  // namespace
