// The browser-view list's broadcasts that reach engines, end to end without
// a display: fake views that hold real facades of two test engines (Alpha
// and Beta, each in its own plugrun), a document of the document engine for
// the node calls, and each engine's journal of what it was asked. A view
// that is not created, or whose facade is not valid, sends nothing.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/workspaces/context.h"
#include "app/workspaces/run_javascript_sync.h"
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
#include "tests/support/lock_probe.h"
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

// A new browser size lays the pages out anew: the marked element is marked
// again in every engine, so that each outline follows it; nothing while no
// element is marked, nor while the user picks elements (picking starts
// with the marks gone from the engines).
TEST_F(WindowListsEngineTest, ANewBrowserSizeMarksTheMarkedElementAgain) {
  const html::HtmlNode* two = element("two");
  const std::string outline =
      qv_test::narrow(qvengine::page_script::draw_outline(qv_test::wide("/html:0/body:1/div:1/p:1")));
  struct size_case {
    const char* name;
    std::function<void()> before;
    Strings statements;  // of the new size
  };
  const size_case cases[] = {
      {"an element marked", [&] { browsers().MarkHtmlElement(two); }, {outline}},
      {"the mark removed", [&] { browsers().MarkHtmlElement(nullptr); }, {}},
      {"picking since the mark",
       [&] {
         browsers().MarkHtmlElement(two);
         browsers().SetElementMarkingListening(1);
       },
       {}},
      {"a pick marked after",
       [&] {
         browsers().SetElementMarkingListening(0);
         browsers().MarkHtmlElement(two);
       },
       {outline}},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.name);
    run(c.before);
    run([&] { browsers().SetBrowserSize(wxSize(800, 600)); });
    EXPECT_EQ(asked(alpha), c.statements);
    EXPECT_EQ(asked(beta), c.statements);
    EXPECT_TRUE(asked(waiting).empty()) << asked(waiting).front();
  }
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

// Scripts to every engine: each engine gets the script before the first
// answer is awaited, so a slow engine holds up none of the others. Alpha's
// host is stopped while the run starts (it cannot answer); Beta answers at
// once.
class WindowListsScriptTest : public WindowListsEngineTest {
 protected:
  void SetUp() override {
    WindowListsEngineTest::SetUp();
    for (engine_view* v : {&alpha, &beta, &waiting, &empty}) v->view.engineScripts = true;
  }
  void TearDown() override {
    Resume();
    WindowListsEngineTest::TearDown();
  }
  void Stop() {
    alphaHost_ = alphaEngine_->host_pid();
    ASSERT_EQ(::kill(alphaHost_, SIGSTOP), 0);
  }
  void Resume() {
    if (alphaHost_ > 0) ::kill(alphaHost_, SIGCONT);
    alphaHost_ = -1;
  }
  // How often the engine's journal shows the script for the view.
  std::size_t Received(const engine_view& v) const {
    return qv_test::journal(*v.provider, "RunJavaScript " + v.handle + " " + kScript).size();
  }
  // "<engine>=<answer>;" each, "!" before the answer of a failure.
  static std::string Answers(const std::vector<CQVEngineAnswer>& results) {
    std::string text;
    for (const CQVEngineAnswer& answer : results)
      text += answer.browserName.ToStdString() + "=" + (answer.failed ? "!" : "") +
              answer.text.ToStdString() + ";";
    return text;
  }

  // The test engine answers it with the page size, page script or not.
  const std::string kScript = "return _QV.env.documentSizeStr();";
  pid_t alphaHost_ = -1;
};

TEST_F(WindowListsScriptTest, EveryEngineHasTheScriptBeforeTheFirstAnswerIsAwaited) {
  qv_test::clear_journal(*alphaEngine_);
  qv_test::clear_journal(*betaEngine_);
  ASSERT_NO_FATAL_FAILURE(Stop());
  // While Alpha's script is out, its script lock is held; when the run
  // comes to wait for Alpha's answer, Beta already received its script
  // (Alpha, stopped, cannot have answered): then Alpha may go on.
  bool alphaLockHeld = false;
  bool betaReceivedFirst = false;
  beta.view.during = [&](const std::string& call) {
    if (call.rfind("StartJavaScript", 0) == 0)
      alphaLockHeld = !qv_test::free_for_other_thread(*GetScriptLock(alpha.view.browser));
  };
  alpha.view.during = [&](const std::string& call) {
    if (call != "WaitJavaScript") return;
    betaReceivedFirst = qv_test::eventually([&] { return Received(beta) == 1; });
    Resume();
  };
  std::vector<CQVEngineAnswer> results;
  browsers().RunJavaScript(kScript, "All", results);
  EXPECT_TRUE(alphaLockHeld);
  EXPECT_TRUE(betaReceivedFirst);
  // Both answers, in the views' order; the views without a browser add
  // nothing; no script lock is left held.
  EXPECT_EQ(Answers(results), "Alpha=1024,2048;Beta=1024,2048;");
  EXPECT_TRUE(qv_test::free_for_other_thread(*GetScriptLock(alpha.view.browser)));
  EXPECT_TRUE(qv_test::free_for_other_thread(*GetScriptLock(beta.view.browser)));
}

TEST_F(WindowListsScriptTest, AnEngineThatNeverAnswersCostsItsOwnLimitAndTheOthersStillAnswer) {
  // Two browsers of the stopped Alpha around Beta's.
  waiting.view.created = true;
  ASSERT_NO_FATAL_FAILURE(Stop());
  // When the list comes to the second browser of Alpha, that browser's
  // limit (2 s, counted from its start) has run out with the first one's:
  // its wait ends at once instead of taking another limit.
  std::chrono::steady_clock::time_point secondWait;
  waiting.view.during = [&](const std::string& call) {
    if (call == "WaitJavaScript") secondWait = std::chrono::steady_clock::now();
  };
  std::vector<CQVEngineAnswer> results;
  const auto start = std::chrono::steady_clock::now();
  browsers().RunJavaScript(kScript, "All", results);
  const auto end = std::chrono::steady_clock::now();
  const auto ms = [](std::chrono::steady_clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  };
  EXPECT_EQ(Answers(results), "Beta=1024,2048;");
  ASSERT_NE(secondWait, std::chrono::steady_clock::time_point());
  EXPECT_GE(ms(end - start), 2000) << "Alpha's limit is waited out";
  EXPECT_LT(ms(end - secondWait), 1000) << "the second browser of Alpha waited a limit of its own";
  Resume();
  // Alpha's late answers do no harm: it answers the next run.
  results.clear();
  browsers().RunJavaScript(kScript, "All", results);
  EXPECT_EQ(Answers(results), "Alpha=1024,2048;Beta=1024,2048;Alpha=1024,2048;");
}

// A script that throws comes back from every engine as a failure with the
// error's message, through the engines' hosts and the engine library.
TEST_F(WindowListsScriptTest, AThrowingScriptComesBackAsEachEnginesFailure) {
  std::vector<CQVEngineAnswer> results;
  browsers().RunJavaScript("throw new Error(\"boom\");", "All", results);
  EXPECT_EQ(Answers(results), "Alpha=!Error: boom;Beta=!Error: boom;");
  results.clear();
  browsers().RunJavaScript("throw 'plain'", "Beta", results);
  EXPECT_EQ(Answers(results), "Beta=!plain;");
  // The view's own synchronous run still answers a failure empty.
  EXPECT_TRUE(RunJavaScriptSync(beta.view.browser, u"throw 'plain'").empty());
}

TEST_F(WindowListsScriptTest, TheEngineNamedExactlyRunsTheScriptAlone) {
  qv_test::clear_journal(*alphaEngine_);
  qv_test::clear_journal(*betaEngine_);
  std::vector<CQVEngineAnswer> results;
  browsers().RunJavaScript(kScript, "Beta", results);
  EXPECT_EQ(Answers(results), "Beta=1024,2048;");
  qv_test::sync(*alphaEngine_, alpha.view.browser.browser_id());
  EXPECT_EQ(Received(alpha), 0u);
  EXPECT_EQ(Received(beta), 1u);
}

}  // namespace
