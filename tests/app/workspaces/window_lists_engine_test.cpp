// The browser-view list's broadcasts that reach engines, end to end without
// a display: fake views that hold real facades of two test engines (Alpha
// and Beta, each in its own plugrun), a document of the document engine for
// the node calls, and each engine's journal of what it was asked. A view
// that is not created, or whose facade is not valid, sends nothing.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/workspaces/context.h"
#include "engine/css_package.h"
#include "engine/page_script.h"
#include "engine/plugin_provider.h"
#include "halcyne/halcyne_browser.h"
#include "halcyne/html/condition_target.h"
#include "tests/app/workspaces/engine_views_fixture.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/engine/browser_test_support.h"
#include "tests/halcyne/halcyne_test_support.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/text.h"

namespace {

using Strings = std::vector<std::string>;

constexpr CQVWorkspaceKey kKey{0, kWorkspaceModeDesign};

using qv_test::engine_view;

class WindowListsEngineTest : public ::testing::Test {
 protected:
  // The document engine and the usage statistics run for the whole suite.
  static void SetUpTestSuite() { started_ = qv_test::start_engine_library(); }
  static void TearDownTestSuite() { qv_test::stop_engine_library(); }

  void SetUp() override {
    ASSERT_TRUE(started_);
    CQVContext::Teardown();
    CQVContext::Instance().GetTab(kKey.tab)->mode = kKey.mode;
    GetContextData(kKey)->settings->browserWidth = 1100;
    ASSERT_EQ(engines_.load({"name=Alpha\n", "name=Beta\n"}), 2u);
    alphaEngine_ = engines_.engines().at(0);
    betaEngine_ = engines_.engines().at(1);
    ASSERT_EQ(qv_test::narrow(alphaEngine_->browser_name()), "Alpha");

    // Alpha and Beta created; "waiting" holds a browser of Alpha that was
    // not reported created yet; "empty" is flagged created but its facade
    // holds no browser.
    ASSERT_NO_FATAL_FAILURE(open({{&alpha, alphaEngine_}, {&beta, betaEngine_}, {&waiting, alphaEngine_}}));
    alpha.view.created = true;
    beta.view.created = true;
    empty.view.created = true;
    for (engine_view* v : {&alpha, &beta, &waiting, &empty}) {
      GetViewLists(kKey)->views.Add(&v->view);
      GetViewLists(kKey)->browserViews.Add(&v->view);
    }

    ASSERT_EQ(qv_test::load_document(document_,
                                     std::string(QV_TEST_SOURCE_DIR) + "/engine/fixtures/fixed_page.html"),
              "finished");
    for (engine_view* v : {&alpha, &beta, &waiting}) v->view.browser.SetHalcyneBrowser(document_);
  }

  void TearDown() override {
    CQVBrowserViewList::SetCursorSource(nullptr);
    CQVContext::Teardown();
    for (engine_view* v : {&alpha, &beta, &waiting}) v->view.browser.DestroyBrowser();
    document_ = halcyne::HalcyneBrowser();
    engines_.release();
  }

  // Creates the views' engine browsers and loads a page in each until its
  // page script answers, all at once. Each creation has a width of its own,
  // by which the engine's journal tells its handle.
  void open(const std::vector<std::pair<engine_view*, qvengine::PluginProvider*>>& views) {
    qv_test::open_engine_views(views);
  }

  // Runs call with both journals cleared and waits until both engines
  // handled everything it sent.
  void run(const std::function<void()>& call) {
    qv_test::clear_journal(*alphaEngine_);
    qv_test::clear_journal(*betaEngine_);
    call();
    qv_test::sync(*alphaEngine_, alpha.view.browser.browser_id());
    qv_test::sync(*betaEngine_, beta.view.browser.browser_id());
  }

  // What the view's engine was asked for this view: page-script statements
  // (without the content's own polls and the barrier of run) and the other
  // requests naming its handle.
  static Strings asked(const engine_view& v) {
    Strings found;
    for (const std::string& line : qv_test::journal(*v.provider, "")) {
      // "<request> <handle> <arguments>"
      const std::size_t first = line.find(' ');
      if (first == std::string::npos) continue;
      const std::size_t second = line.find(' ', first + 1);
      const std::string request = line.substr(0, first);
      const std::string handle =
          line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
      if (handle != v.handle || request == "Inject") continue;
      if (request != "RunJavaScript") {
        found.push_back(line);
        continue;
      }
      const std::string statement = second == std::string::npos ? "" : line.substr(second + 1);
      if (statement == "return 1;" || statement == qv_test::narrow(qvengine::page_script::kConsolePoll) ||
          statement == qv_test::narrow(qvengine::page_script::kSelectionPoll))
        continue;
      found.push_back(statement);
    }
    return found;
  }

  const html::HtmlNode* element(const std::string& id) const {
    const html::HtmlNode* node =
        halcyne_test::find_by_id(document_.get_html_tree(html::UniversalConditionTarget), id);
    EXPECT_NE(node, nullptr) << id;
    return node;
  }

  qv_test::call_log log;
  engine_view alpha{"alpha", log, kKey};
  engine_view beta{"beta", log, kKey};
  engine_view waiting{"waiting", log, kKey};
  engine_view empty{"empty", log, kKey};
  CQVBrowserViewList& browsers() { return GetViewLists(kKey)->browserViews; }

  static bool started_;
  qv_test::workspace_engines engines_;
  qvengine::PluginProvider* alphaEngine_ = nullptr;
  qvengine::PluginProvider* betaEngine_ = nullptr;
  halcyne::HalcyneBrowser document_;
};

bool WindowListsEngineTest::started_ = false;

TEST_F(WindowListsEngineTest, BroadcastsReachEveryCreatedAndValidEngineWithTheirArguments) {
  const html::HtmlNode* two = element("two");
  const html::HtmlNode* one = element("one");
  const std::string twoRoute = "/html:0/body:1/div:1/p:1";
  const std::string oneRoute = "/html:0/body:1/div:1/p:0";
  const css::css_package package(css::CssStyleSheetAddress(u"http://a.test/site.css"), u"p { margin: 0 }");
  const std::string sheet = qv_test::narrow(
      qvengine::page_script::change_style_sheet(u"http://a.test/site.css", u"p { margin: 0 }"));

  struct broadcast_case {
    const char* name;
    std::function<void()> call;
    Strings statements;
  };
  const broadcast_case cases[] = {
      {"mark an element",
       [&] { browsers().MarkHtmlElement(two); },
       {qv_test::narrow(qvengine::page_script::draw_outline(qv_test::wide(twoRoute)))}},
      {"remove the mark",
       [&] { browsers().MarkHtmlElement(nullptr); },
       {qv_test::narrow(qvengine::page_script::kHideOutline)}},
      // Picking starts with the page's outline removed.
      {"start picking",
       [&] { browsers().SetElementMarkingListening(1); },
       {qv_test::narrow(qvengine::page_script::kHideOutline),
        qv_test::narrow(qvengine::page_script::kInspectorStart)}},
      {"stop picking",
       [&] { browsers().SetElementMarkingListening(0); },
       {qv_test::narrow(qvengine::page_script::kInspectorStop)}},
      {"layout of a node",
       [&] { browsers().RequestLayoutInfo(one); },
       {qv_test::narrow(qvengine::page_script::box_model_of(qv_test::wide(oneRoute)))}},
      {"layout without a node asks nothing", [&] { browsers().RequestLayoutInfo(nullptr); }, {}},
      {"CSS", [&] { browsers().UpdateCss(package); }, {sheet}},
  };
  for (const broadcast_case& c : cases) {
    SCOPED_TRACE(c.name);
    run(c.call);
    EXPECT_EQ(asked(alpha), c.statements);
    EXPECT_EQ(asked(beta), c.statements);
    EXPECT_TRUE(asked(waiting).empty()) << asked(waiting).front();
  }
  EXPECT_EQ(browsers().IsElementMarked(), 0);

  // Every view forgot its layout record, created or not.
  EXPECT_EQ(log.of("waiting"), (Strings{"FreeLayoutRecord", "FreeLayoutRecord"}));
  EXPECT_EQ(log.of("empty"), (Strings{"FreeLayoutRecord", "FreeLayoutRecord"}));
}

TEST_F(WindowListsEngineTest, CssOnLoadedSkipsPagesStillLoading) {
  alpha.view.pageLoaded = true;
  beta.view.pageLoaded = false;
  waiting.view.pageLoaded = true;
  const css::css_package package(css::CssStyleSheetAddress(u"http://a.test/site.css"), u"a { color: red }");
  run([&] { browsers().UpdateCssOnLoaded(package); });
  EXPECT_EQ(asked(alpha), Strings{qv_test::narrow(qvengine::page_script::change_style_sheet(
                              u"http://a.test/site.css", u"a { color: red }"))});
  EXPECT_TRUE(asked(beta).empty());
  EXPECT_TRUE(asked(waiting).empty());
}

TEST_F(WindowListsEngineTest, SizesPagesAndProgressOfTheCreatedEngines) {
  alpha.view.y = 40;
  alpha.view.client = wxSize(700, 500);
  beta.view.x = 8;
  beta.view.client = wxSize(600, 450);
  for (engine_view* v : {&alpha, &beta, &waiting, &empty}) v->view.pageSize = wxSize(10, 10);

  // Placed at the view's drawing origin, the workspace's width and the
  // view's client height; every view forgets its page size.
  run([&] { browsers().UpdatePositionAndSize(); });
  const auto placed = [](const engine_view& v) {
    Strings lines = asked(v);
    // Without the engine's own last field.
    for (std::string& line : lines) line = line.substr(0, line.rfind(' '));
    return lines;
  };
  EXPECT_EQ(placed(alpha), Strings{"SetPositionAndSize " + alpha.handle + " 0 -40 1100 500"});
  EXPECT_EQ(placed(beta), Strings{"SetPositionAndSize " + beta.handle + " -8 0 1100 450"});
  EXPECT_TRUE(asked(waiting).empty());
  for (engine_view* v : {&alpha, &beta, &waiting, &empty}) EXPECT_FALSE(v->view.pageSize.has_value());

  run([&] { browsers().RequestPageDimensions(); });
  EXPECT_EQ(asked(alpha), Strings{"QueryPageSize " + alpha.handle});
  EXPECT_EQ(asked(beta), Strings{"QueryPageSize " + beta.handle});
  EXPECT_TRUE(asked(waiting).empty());
  // The answers reach the views' listeners (the views keep them).
  ASSERT_TRUE(qv_test::eventually([&] { return !alpha.listener->starting_with("size").empty(); }));

  // Each loaded page counts 100; the waiting view's page loaded too but
  // does not count, and the total is not reset first.
  ASSERT_EQ(waiting.view.browser.GetLoadProgress(), 100);
  int total = 5;
  browsers().GetTotalLoadProgress(total);
  EXPECT_EQ(total, 205);
}

TEST_F(WindowListsEngineTest, LargestPageSizeOfTheWorkspace) {
  struct member {
    engine_view* view;
    std::optional<wxSize> page;
    int clientHeight;
  };
  struct size_case {
    const char* name;
    std::vector<member> members;
    wxSize size;
    bool allMeasured;
  };
  const size_case cases[] = {
      {"both measured: short pages stretched to the smallest pane",
       {{&alpha, wxSize(1000, 300), 500}, {&beta, wxSize(1200, 250), 600}},
       {1200, 500},
       true},
      {"both measured: a page taller than the panes",
       {{&alpha, wxSize(1000, 3000), 500}, {&beta, wxSize(1200, 250), 600}},
       {1200, 3000},
       true},
      {"one measured alone is stretched too", {{&alpha, wxSize(1000, 300), 500}}, {1000, 500}, true},
      {"one not measured: the others' maximum, not stretched",
       {{&alpha, wxSize(1000, 300), 500}, {&beta, std::nullopt, 600}},
       {1000, 300},
       false},
      {"a size kept by a view not created does not count",
       {{&alpha, wxSize(1000, 300), 500},
        {&beta, wxSize(1200, 250), 600},
        {&waiting, wxSize(1500, 900), 600}},
       {1200, 300},
       false},
      {"a size kept by a view without a browser does not count",
       {{&alpha, wxSize(1000, 300), 500}, {&empty, wxSize(1500, 900), 600}},
       {1000, 300},
       false},
      {"none measured: the workspace's width and 2000",
       {{&alpha, std::nullopt, 500}, {&beta, std::nullopt, 600}},
       {1100, 2000},
       false},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (engine_view* v : {&alpha, &beta, &waiting, &empty}) browsers().Remove(&v->view);
    for (const member& m : c.members) {
      m.view->view.pageSize = m.page;
      m.view->view.client = wxSize(700, m.clientHeight);
      browsers().Add(&m.view->view);
    }
    wxSize size(-1, -1);
    EXPECT_EQ(browsers().GetMaxPageSize(size), c.allMeasured);
    EXPECT_EQ(size, c.size);
  }
}

TEST_F(WindowListsEngineTest, InspectorMarksHideWhereThePointerIsNot) {
  alpha.view.screenOrigin = wxPoint(0, 0);
  alpha.view.client = wxSize(800, 600);
  beta.view.screenOrigin = wxPoint(1000, 0);
  beta.view.client = wxSize(800, 600);
  wxPoint pointer(100, 100);
  CQVBrowserViewList::SetCursorSource([&] { return pointer; });

  const std::string hide = qv_test::narrow(qvengine::page_script::kHideInspectorMark);
  struct pointer_case {
    const char* name;
    wxPoint at;
    bool alphaHides;
    bool betaHides;
  };
  const pointer_case cases[] = {
      {"over alpha", {100, 100}, false, true},
      {"over beta", {1799, 599}, true, false},
      {"between the panes", {900, 10}, true, true},
      {"just past alpha's client area", {800, 0}, true, true},
  };
  for (const pointer_case& c : cases) {
    SCOPED_TRACE(c.name);
    pointer = c.at;
    run([&] { browsers().HideInspectorMarksAwayFromCursor(); });
    EXPECT_EQ(asked(alpha), c.alphaHides ? Strings{hide} : Strings{});
    EXPECT_EQ(asked(beta), c.betaHides ? Strings{hide} : Strings{});
    EXPECT_TRUE(asked(waiting).empty());
  }
}

}  // namespace
