// The window lists of a workspace over fake windows: membership, every
// broadcast with views that are created and valid, views that are not and
// an empty list, scrolling in step, document sizes, scripts by engine name,
// and the lists' locks. The broadcasts that reach real engines are tested in
// window_lists_engine_test.cpp.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/scroll_steps.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_messages.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/lock_probe.h"
#include "tests/support/wx_app.h"

namespace {

using qv_test::call_log;
using qv_test::fake_browser_view;
using qv_test::fake_frame;
using qv_test::fake_view;
using Strings = std::vector<std::string>;

constexpr CQVWorkspaceKey kKey{0, kWorkspaceModeDesign};

class WindowListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qv_test::start_wx_app());
    CQVContext::Teardown();
    CQVContext::Instance().GetTab(kKey.tab)->mode = kKey.mode;
    lists = GetViewLists(kKey);
    settings = &GetContextData(kKey)->settings;
  }
  void TearDown() override { CQVContext::Teardown(); }

  // A browser view in both view lists of the workspace.
  std::unique_ptr<fake_browser_view> browser(const std::string& name, bool created = true) {
    auto view = std::make_unique<fake_browser_view>(name, log, kKey);
    view->created = created;
    view->engineName = name;
    lists->views.Add(view.get());
    lists->browserViews.Add(view.get());
    return view;
  }
  // A plain page view (the design image view) in the view list.
  std::unique_ptr<fake_view> page(const std::string& name) {
    auto view = std::make_unique<fake_view>(name, log, kKey);
    lists->views.Add(view.get());
    return view;
  }

  call_log log;
  CQVViewLists* lists = nullptr;
  CQVContextData* settings = nullptr;
};

// ---------------------------------------------------------------------------
// Membership

TEST_F(WindowListsTest, FrameListKeepsDuplicatesAndViewListsDoNot) {
  fake_frame a("a", log);
  fake_frame b("b", log);
  CQVFrameList& frames = lists->frames;
  frames.Add(&a);
  frames.Add(&a);
  frames.Add(&b);
  EXPECT_EQ(frames.GetCount(), 3u);
  frames.ShowTitleBars(0);
  EXPECT_EQ(log.lines(), (Strings{"a ShowTitleBar 0", "a ShowTitleBar 0", "b ShowTitleBar 0"}));
  EXPECT_EQ(frames.AreTitleBarsShown(), 0);

  // Remove takes one occurrence; a frame that is not there changes nothing.
  frames.Remove(&a);
  EXPECT_EQ(frames.GetCount(), 2u);
  fake_frame absent("absent", log);
  frames.Remove(&absent);
  EXPECT_EQ(frames.GetCount(), 2u);
  log.clear();
  frames.ShowToolBars(0);
  EXPECT_EQ(log.lines(), (Strings{"a ShowToolBar 0", "b ShowToolBar 0"}));
  EXPECT_EQ(frames.AreToolBarsShown(), 0);
  EXPECT_EQ(frames.AreTitleBarsShown(), 0);

  auto view = browser("v");
  lists->views.Add(view.get());
  lists->browserViews.Add(view.get());
  EXPECT_EQ(lists->GetViewCount(), 1u);
  EXPECT_EQ(lists->browserViews.GetCount(), 1u);
  lists->views.Remove(view.get());
  lists->browserViews.Remove(view.get());
  EXPECT_EQ(lists->GetViewCount(), 0u);
  EXPECT_EQ(lists->browserViews.GetCount(), 0u);
  lists->views.Remove(view.get());
  lists->browserViews.Remove(view.get());
  EXPECT_EQ(lists->GetViewCount(), 0u);
}

// ---------------------------------------------------------------------------
// Browser-view broadcasts

TEST_F(WindowListsTest, LoadedAndStartedFlagsOfEveryView) {
  struct flags_case {
    const char* name;
    std::vector<bool> loaded;
    std::vector<bool> started;
    bool allLoaded;
    bool allStarted;
  };
  const flags_case cases[] = {
      {"empty list", {}, {}, true, true},
      {"all set", {true, true}, {true, true}, true, true},
      {"one not loaded", {true, false}, {true, true}, false, true},
      {"none started", {true, true}, {false, false}, true, false},
  };
  for (const flags_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<fake_browser_view>> views;
    for (std::size_t i = 0; i < c.loaded.size(); ++i) {
      views.push_back(browser("v" + std::to_string(i), i % 2 == 0));
      views.back()->pageLoaded = c.loaded[i];
      views.back()->loadStarted = c.started[i];
    }
    EXPECT_EQ(lists->browserViews.AllPagesLoaded(), c.allLoaded);
    EXPECT_EQ(lists->browserViews.AllLoadsStarted(), c.allStarted);
    for (auto& view : views) {
      lists->browserViews.Remove(view.get());
      lists->views.Remove(view.get());
    }
  }
}

TEST_F(WindowListsTest, LargestPageSizeWithoutMeasuringViews) {
  // Views with valid browsers are measured in window_lists_engine_test.cpp;
  // here an empty list, and views whose facade holds no browser, which
  // count as not measured whatever size they keep.
  (*settings)->browserWidth = 900;
  wxSize size(-1, -1);
  EXPECT_TRUE(lists->browserViews.GetMaxPageSize(size));
  EXPECT_EQ(size, wxSize(0, 0));

  auto a = browser("a", true);
  auto b = browser("b", false);
  a->pageSize = wxSize(1500, 900);
  EXPECT_FALSE(lists->browserViews.GetMaxPageSize(size));
  // The workspace's width and the default height (the workspace is found
  // from the first view's key).
  EXPECT_EQ(size, wxSize(900, 2000));
}

TEST_F(WindowListsTest, ViewsWithoutAValidBrowserGetNoEngineCallButTheirOwnCalls) {
  // Created or not, the fakes hold empty facades: no engine call can be
  // made; the records and sizes still change.
  auto a = browser("a", true);
  auto b = browser("b", false);
  a->pageSize = wxSize(10, 10);
  b->pageSize = wxSize(20, 20);
  lists->browserViews.UpdatePositionAndSize();
  EXPECT_FALSE(a->pageSize.has_value());
  EXPECT_FALSE(b->pageSize.has_value());
  lists->browserViews.RequestLayoutInfo(nullptr);
  lists->browserViews.RequestPageDimensions();
  lists->browserViews.SetElementMarkingListening(1);
  lists->browserViews.UpdateCss(css::css_package());
  lists->browserViews.UpdateCssOnLoaded(css::css_package());
  int total = 7;
  lists->browserViews.GetTotalLoadProgress(total);
  EXPECT_EQ(total, 7);
  EXPECT_EQ(log.lines(), (Strings{"a FreePageSizeRecord", "b FreePageSizeRecord", "a FreeLayoutRecord",
                                  "b FreeLayoutRecord"}));

  log.clear();
  lists->browserViews.SetBrowserSize(wxSize(1024, 768));
  EXPECT_EQ(log.lines(),
            (Strings{"a SetBrowserSize 1024 768", "a SetDocumentSize 1024 768", "a UpdatePositionAndSize",
                     "b SetBrowserSize 1024 768", "b SetDocumentSize 1024 768", "b UpdatePositionAndSize"}));

  // The marked flag follows the node, whoever could draw it.
  EXPECT_EQ(lists->browserViews.IsElementMarked(), 0);
  const auto* some_node = reinterpret_cast<const html::HtmlNode*>(a.get());
  lists->browserViews.MarkHtmlElement(some_node);
  EXPECT_EQ(lists->browserViews.IsElementMarked(), 1);
  lists->browserViews.MarkHtmlElement(nullptr);
  EXPECT_EQ(lists->browserViews.IsElementMarked(), 0);

  log.clear();
  lists->browserViews.ResumeGuidePainting();
  EXPECT_TRUE(a->guidePainting && b->guidePainting);
  lists->browserViews.PauseGuidePainting();
  EXPECT_FALSE(a->guidePainting || b->guidePainting);
  EXPECT_EQ(log.lines(), (Strings{"a EnableGuidePainting on", "b EnableGuidePainting on",
                                  "a EnableGuidePainting off", "b EnableGuidePainting off"}));
}

TEST_F(WindowListsTest, PostedAndSentMessagesReachEveryViewCreatedOrNot) {
  auto a = browser("a", true);
  auto b = browser("b", false);
  auto image = page("image");

  lists->browserViews.PostLoadUrl(nullptr);
  lists->browserViews.PostLoadUrl(&b->target);
  lists->browserViews.PostStop();
  lists->views.PostReload(1);
  // Posted: nothing arrives before the events are delivered.
  EXPECT_TRUE(a->target.messages().empty());
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return image->target.messages().size() == 1; }));
  qv_test::wx_pump_pending();
  EXPECT_EQ(a->target.numbers(),
            (std::vector<unsigned>{WM_QV_LOADURL, WM_QV_LOADURL, WM_QV_STOP, WM_QV_RELOAD}));
  EXPECT_EQ(b->target.numbers(), (std::vector<unsigned>{WM_QV_LOADURL, WM_QV_STOP, WM_QV_RELOAD}));
  EXPECT_EQ(image->target.numbers(), (std::vector<unsigned>{WM_QV_RELOAD}));
  EXPECT_EQ(image->target.messages()[0].lParam, 1);
  EXPECT_EQ(a->target.messages()[0].lParam, 0);

  // Sent: every view has handled it before the call returns, with the
  // list's lock held.
  bool lockHeld = true;
  image->target.during = [&](const qv_test::recording_target::message&) {
    lockHeld = lockHeld && !qv_test::free_for_other_thread(lists->views.GetLock());
  };
  lists->views.SendApplyZoom();
  EXPECT_EQ(image->target.numbers().back(), WM_QV_APPLYZOOM);
  EXPECT_EQ(a->target.numbers().back(), WM_QV_APPLYZOOM);
  EXPECT_EQ(b->target.numbers().back(), WM_QV_APPLYZOOM);
  EXPECT_TRUE(lockHeld);
}

TEST_F(WindowListsTest, ScriptsRunInTheEngineNamedExactlyOrInEveryEngine) {
  auto alpha = browser("Alpha");
  auto beta = browser("Beta");
  auto silent = browser("Silent");
  auto failing = browser("Failing");
  auto absent = browser("Absent", false);
  alpha->answer = "1";
  beta->answer = "2";
  // A view whose engine answers nothing adds nothing; a failure is added
  // marked as one, even without a message.
  silent->answer = "";
  failing->answer = "";
  failing->answerFails = true;

  // In every engine, each gets the script before the first answer is
  // awaited, and the answers are collected in the views' order; one engine
  // named runs alone.
  const Strings everyEngine = {"Alpha StartJavaScript",   "Beta StartJavaScript",   "Silent StartJavaScript",
                               "Failing StartJavaScript", "Absent StartJavaScript", "Alpha WaitJavaScript",
                               "Beta WaitJavaScript",     "Silent WaitJavaScript",  "Failing WaitJavaScript",
                               "Absent WaitJavaScript"};
  const std::string failed = "failed ";
  struct script_case {
    const char* name;
    Strings ran;
    Strings results;  // "<engine>=<answer>", "failed " before a failure
  };
  const script_case cases[] = {
      {"All", everyEngine, {"Alpha=1", "Beta=2", "failed Failing="}},
      {"Beta", {"Beta StartJavaScript", "Beta WaitJavaScript"}, {"Beta=2"}},
      {"beta", everyEngine, {"Alpha=1", "Beta=2", "failed Failing="}},
      {"Silent", {"Silent StartJavaScript", "Silent WaitJavaScript"}, {}},
      {"Failing", {"Failing StartJavaScript", "Failing WaitJavaScript"}, {"failed Failing="}},
      // A view that is not created has no name to match.
      {"Absent", everyEngine, {"Alpha=1", "Beta=2", "failed Failing="}},
  };
  for (const script_case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    std::vector<CQVEngineAnswer> results{{"kept", "earlier", false}};
    lists->browserViews.RunJavaScript("return 1;", c.name, results);
    Strings ran;
    for (const std::string& line : log.lines()) {
      EXPECT_TRUE(line.find("JavaScript return 1;") != std::string::npos ||
                  line.find("Wait") != std::string::npos)
          << line;
      ran.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
    }
    EXPECT_EQ(ran, c.ran);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results[0].text, "kept");
    Strings added;
    for (std::size_t i = 1; i < results.size(); ++i)
      added.push_back((results[i].failed ? failed : std::string()) + results[i].browserName.ToStdString() +
                      "=" + results[i].text.ToStdString());
    EXPECT_EQ(added, c.results);
  }
}

TEST_F(WindowListsTest, ScriptsRunAndAreCollectedUnderTheListsLock) {
  auto alpha = browser("Alpha");
  auto beta = browser("Beta");
  alpha->answer = "1";
  beta->answer = "2";
  int calls = 0;
  bool lockHeld = true;
  for (auto* view : {alpha.get(), beta.get()}) {
    view->during = [&](const std::string&) {
      ++calls;
      lockHeld = lockHeld && !qv_test::free_for_other_thread(lists->browserViews.GetLock());
    };
  }
  std::vector<CQVEngineAnswer> results;
  lists->browserViews.RunJavaScript("return 1;", "All", results);
  lists->browserViews.RunJavaScript("return 1;", "Beta", results);
  // Two starts and two waits, then the named engine's start and wait.
  EXPECT_EQ(calls, 6);
  EXPECT_TRUE(lockHeld);
  EXPECT_EQ(results.size(), 3u);
  EXPECT_TRUE(qv_test::free_for_other_thread(lists->browserViews.GetLock()));
}

// ---------------------------------------------------------------------------
// View-list broadcasts and scrolling

TEST_F(WindowListsTest, RulersGuidesAndParentAreasReachEveryView) {
  auto a = browser("a");
  auto image = page("image");
  lists->views.ShowRulers(0);
  EXPECT_EQ(lists->views.AreRulersShown(), 0);
  lists->views.ShowRulers(1);
  EXPECT_EQ(lists->views.AreRulersShown(), 1);
  lists->views.InsertGuideFromVerticalRulers(40);
  lists->views.InsertGuideFromHorizontalRulers(50);
  const wxRect areas[3] = {wxRect(1, 0, 1, 1), wxRect(2, 0, 1, 1), wxRect(3, 0, 1, 1)};
  lists->views.RedrawParentAreas(areas);
  EXPECT_EQ(log.lines(),
            (Strings{"a SetRulersSize 0 0", "image SetRulersSize 0 0", "a SetRulersSize 19 0",
                     "image SetRulersSize 19 0", "a InsertGuideFromVerticalRuler 40",
                     "image InsertGuideFromVerticalRuler 40", "a InsertGuideFromHorizontalRuler 50",
                     "image InsertGuideFromHorizontalRuler 50", "a RedrawParentAreas 1 2 3",
                     "image RedrawParentAreas 1 2 3"}));
}

TEST_F(WindowListsTest, SyncScrollRemembersNonZeroPositionsAndRescaleKeepsThePlaceOnThePage) {
  // An empty list: nothing at all, nothing remembered.
  lists->views.SyncScrollX(50);
  int x = -1, y = -1, w = -1, h = -1;
  lists->views.GetRememberedScroll(x, y, w, h);
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, 0, 0, 0}));

  auto a = browser("a");
  auto b = browser("b");
  a->client = wxSize(800, 500);
  a->document = wxSize(2000, 3000);
  b->client = wxSize(300, 200);

  struct rescale_case {
    const char* name;
    int rememberedX;
    int rememberedY;
    wxSize newClient;
    wxSize document;
    int x;
    int y;
  };
  const rescale_case cases[] = {
      {"pane shrinks: the place is kept", 400, 1000, {600, 250}, {2000, 3000}, 400, 1000},
      {"pane grows: the place is kept", 400, 100, {1000, 1000}, {2000, 3000}, 400, 100},
      {"pane grows past the end: at the end", 1100, 2400, {1000, 1000}, {2000, 3000}, 1000, 2000},
      {"at the end, pane grows: at the end", 1200, 2500, {1000, 1000}, {2000, 3000}, 1000, 2000},
      {"at the end, pane shrinks: at the end", 1200, 2500, {600, 250}, {2000, 3000}, 1400, 2750},
      {"halfway, pane grows: the place is kept", 600, 1250, {1000, 1000}, {2000, 3000}, 600, 1250},
      {"document shorter than the pane: at the start", 0, 300, {1000, 1000}, {900, 700}, 0, 0},
      {"nothing remembered", 0, 0, {600, 250}, {2000, 3000}, 0, 0},
      {"document not measured: the position stays", 400, 100, {600, 250}, {0, 0}, 400, 100},
  };
  for (const rescale_case& c : cases) {
    SCOPED_TRACE(c.name);
    a->client = wxSize(800, 500);
    lists->views.SyncScrollX(c.rememberedX);
    lists->views.SyncScrollY(c.rememberedY);
    a->client = c.newClient;
    a->document = c.document;
    log.clear();
    lists->views.RescaleScroll();
    EXPECT_EQ(log.lines(),
              (Strings{"a SetScrollX " + std::to_string(c.x), "b SetScrollX " + std::to_string(c.x),
                       "a SetScrollY " + std::to_string(c.y), "b SetScrollY " + std::to_string(c.y)}));
    lists->views.GetRememberedScroll(x, y, w, h);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }

  // SyncScrollX(0) scrolls every view to 0 and forgets x; the client width
  // stored with the last non-zero position stays.
  a->client = wxSize(800, 500);
  a->document = wxSize(2000, 3000);
  lists->views.SyncScrollX(400);
  log.clear();
  lists->views.SyncScrollX(0);
  EXPECT_EQ(log.lines(), (Strings{"a SetScrollX 0", "b SetScrollX 0"}));
  lists->views.GetRememberedScroll(x, y, w, h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(w, 800);
  a->client = wxSize(600, 500);
  lists->views.RescaleScroll();
  EXPECT_EQ(a->x, 0);
  EXPECT_EQ(b->x, 0);
}

TEST_F(WindowListsTest, ResetScrollTouchesOnlyTheAxesThatWereRemembered) {
  auto a = browser("a");
  auto b = browser("b");
  // Scrolled on their own: nothing remembered, nothing reset.
  a->x = 40;
  b->y = 70;
  lists->views.ResetScroll();
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(a->x, 40);

  lists->views.SyncScrollY(120);
  log.clear();
  lists->views.ResetScroll();
  EXPECT_EQ(log.lines(), (Strings{"a SetScrollY 0", "b SetScrollY 0"}));
  log.clear();
  lists->views.ResetScroll();
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(WindowListsTest, WheelScrollsThirtyPixelsWithinTheLimits) {
  struct wheel_case {
    const char* name;
    short delta;
    int position;
    int limit;
    int expected;
  };
  const wheel_case cases[] = {
      {"up from 20 stops at 0", 120, 20, 500, 0},
      {"up from 100", 120, 100, 500, 70},
      {"up at 0 stays", 120, 0, 500, 0},
      {"up from exactly 30", 120, 30, 500, 0},
      {"down at the limit stays", -120, 500, 500, 500},
      {"down near the limit stops there", -120, 480, 500, 500},
      {"down from 100", -120, 100, 500, 130},
      {"a delta of 0 counts as down", 0, 100, 500, 130},
      {"a small delta still scrolls 30", 1, 100, 500, 70},
  };
  (*settings)->synchronizedScrolling = 0;
  auto view = browser("v");
  for (const wheel_case& c : cases) {
    SCOPED_TRACE(c.name);
    view->y = c.position;
    view->limitY = c.limit;
    log.clear();
    lists->views.ScrollByWheel(view.get(), c.delta, 0);
    EXPECT_EQ(view->y, c.expected);
    // Nothing moves when the position would not change.
    if (c.expected == c.position) {
      EXPECT_TRUE(log.lines().empty());
    }
  }
}

TEST_F(WindowListsTest, WheelNeedsASourceOrAFocusedViewAndScrollsTheWorkspaceOnce) {
  auto a = browser("a");
  auto b = browser("b");
  for (auto* view : {a.get(), b.get()}) {
    view->y = 100;
    view->limitY = 1000;
  }

  // No source and no focus: nothing, even synchronized.
  lists->views.ScrollByWheel(nullptr, 120, 1);
  EXPECT_TRUE(log.lines().empty());

  // The focused view alone, when not synchronized.
  (*settings)->synchronizedScrolling = 0;
  b->focus = true;
  lists->views.ScrollByWheel(nullptr, 120, 0);
  EXPECT_EQ(a->y, 100);
  EXPECT_EQ(b->y, 70);

  // Synchronized: every view scrolls, each from where it was, and the
  // workspace moves 30 pixels once, not once per view, though each view's
  // ScrollToY spreads the position to all (the list's lock is re-entered).
  (*settings)->synchronizedScrolling = 1;
  b->focus = false;
  b->y = 100;
  log.clear();
  lists->views.ScrollByWheel(a.get(), 120, 1);
  EXPECT_EQ(a->y, 70);
  EXPECT_EQ(b->y, 70);
  EXPECT_EQ(log.of("a").front(), "ScrollToY 70");
  int x = 0, y = 0, w = 0, h = 0;
  lists->views.GetRememberedScroll(x, y, w, h);
  EXPECT_EQ(y, 70);
}

// A key's step: a page is the source view's own client size, across
// scrolls with ScrollToX, and a synchronized workspace follows the source.
TEST_F(WindowListsTest, AKeysStepMovesTheSourceOnItsAxisWithinItsLimits) {
  auto a = browser("a");
  auto b = browser("b");
  for (auto* view : {a.get(), b.get()}) {
    view->limitX = 500;
    view->limitY = 2000;
  }
  a->client = wxSize(400, 600);
  b->client = wxSize(300, 250);
  (*settings)->synchronizedScrolling = 0;
  b->focus = true;
  lists->views.ScrollByStep(a.get(), false, SB_PAGEDOWN);
  EXPECT_EQ(log.lines(), (Strings{"a ScrollToY 600", "a SetScrollY 600"})) << "the source before the focus";
  lists->views.ScrollByStep(a.get(), false, SB_BOTTOM);
  EXPECT_EQ(a->y, 2000);
  log.clear();
  lists->views.ScrollByStep(a.get(), false, SB_PAGEDOWN);
  EXPECT_TRUE(log.lines().empty()) << "at the end nothing moves";
  lists->views.ScrollByStep(a.get(), true, SB_LINERIGHT);
  EXPECT_EQ(log.lines(), (Strings{"a ScrollToX 30", "a SetScrollX 30"}));
  lists->views.ScrollByStep(a.get(), true, SB_LINELEFT);
  lists->views.ScrollByStep(a.get(), true, SB_LINELEFT);
  EXPECT_EQ(a->x, 0) << "not before the start";
  EXPECT_EQ((std::vector<int>{b->x, b->y}), (std::vector<int>{0, 0})) << "not synchronized: the source alone";

  // No source: the focused view, with its own page.
  lists->views.ScrollByStep(nullptr, false, SB_PAGEDOWN);
  EXPECT_EQ(b->y, 250);

  // Synchronized: every view goes where the source's step takes it.
  (*settings)->synchronizedScrolling = 1;
  lists->views.ScrollByStep(b.get(), false, SB_PAGEUP);
  EXPECT_EQ((std::vector<int>{a->y, b->y}), (std::vector<int>{0, 0}));
  lists->views.ScrollByStep(b.get(), false, SB_PAGEDOWN);
  EXPECT_EQ((std::vector<int>{a->y, b->y}), (std::vector<int>{250, 250}));
  lists->views.ScrollByStep(b.get(), true, SB_LINERIGHT);
  EXPECT_EQ((std::vector<int>{a->x, b->x}), (std::vector<int>{30, 30}));
  // Neither a source nor a focus: nothing.
  b->focus = false;
  log.clear();
  lists->views.ScrollByStep(nullptr, false, SB_TOP);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(WindowListsTest, ScrollOthersMovesAllButTheExceptedOneWithinTheirLimits) {
  auto a = browser("a");
  auto b = browser("b");
  a->limitX = 300;
  a->limitY = 400;
  b->limitX = 1000;
  b->limitY = 50;
  a->x = 280;
  a->y = 10;
  b->x = 0;
  b->y = 40;

  lists->views.ScrollOthers(50, -30, 1, nullptr);
  EXPECT_EQ((std::vector<int>{a->x, a->y, b->x, b->y}), (std::vector<int>{300, 0, 50, 10}));
  lists->views.ScrollOthers(-100, 100, 1, nullptr);
  EXPECT_EQ((std::vector<int>{a->x, a->y, b->x, b->y}), (std::vector<int>{200, 100, 0, 50}));

  // Absolute, with one view excepted; the remembered position stays.
  log.clear();
  lists->views.ScrollOthers(7, 8, 0, a.get());
  EXPECT_EQ(log.lines(), (Strings{"b SetScrollX 7", "b SetScrollY 8"}));
  int x = -1, y = -1, w = -1, h = -1;
  lists->views.GetRememberedScroll(x, y, w, h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(WindowListsTest, EqualizeGivesEveryViewTheLargestDocument) {
  struct view_state {
    bool imageView;
    bool hasImage;
    wxSize content;
  };
  struct equalize_case {
    const char* name;
    std::vector<view_state> views;
    wxSize size;
    Strings refreshed;
  };
  const equalize_case cases[] = {
      {"browsers", {{false, false, {1280, 900}}, {false, false, {1000, 2000}}}, {1280, 2000}, {"v0", "v1"}},
      {"an image view without image is left out when others exist",
       {{false, false, {1280, 900}}, {true, false, {3000, 3000}}},
       {1280, 900},
       {"v0"}},
      {"an image view with an image counts",
       {{false, false, {1280, 900}}, {true, true, {1500, 400}}},
       {1500, 900},
       {"v0", "v1"}},
      {"an image view without image alone counts", {{true, false, {300, 200}}}, {300, 200}, {"v0"}},
  };
  for (const equalize_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<fake_view>> views;
    for (std::size_t i = 0; i < c.views.size(); ++i) {
      views.push_back(page("v" + std::to_string(i)));
      views.back()->imageView = c.views[i].imageView;
      views.back()->hasImage = c.views[i].hasImage;
      views.back()->content = c.views[i].content;
    }
    log.clear();
    lists->views.EqualizeDocumentSizes();
    Strings refreshed;
    for (const std::string& line : log.lines()) {
      if (line.find("RefreshDocumentSize") != std::string::npos)
        refreshed.push_back(line.substr(0, line.find(' ')));
    }
    EXPECT_EQ(refreshed, c.refreshed);
    // Every view gets the size, skipped ones included.
    for (auto& view : views) EXPECT_EQ(view->document, c.size);
    for (auto& view : views) lists->views.Remove(view.get());
  }
}

// ---------------------------------------------------------------------------
// Locks

TEST_F(WindowListsTest, EachListHoldsItsLockForAWholeBroadcastAndReadsItsSizeOnEveryStep) {
  fake_frame frame("frame", log);
  auto a = browser("a");
  auto b = browser("b");
  auto late = std::make_unique<fake_browser_view>("late", log, kKey);

  // While a view or frame is called, no other thread can take the list's
  // lock; on this thread the list can be entered again. The first view adds
  // another one, which the same broadcast then reaches.
  struct broadcast {
    const char* name;
    std::recursive_mutex& lock;
    std::function<void()> run;
    std::function<void()> join;
  };
  const broadcast broadcasts[] = {
      {"browser views", lists->browserViews.GetLock(), [&] { lists->browserViews.PauseGuidePainting(); },
       [&] { lists->browserViews.Add(late.get()); }},
      {"views", lists->views.GetLock(), [&] { lists->views.ShowRulers(1); },
       [&] { lists->views.Add(late.get()); }},
  };
  for (const broadcast& cast : broadcasts) {
    SCOPED_TRACE(cast.name);
    int calls = 0;
    bool heldEveryTime = true;
    auto probe = [&](const std::string&) {
      ++calls;
      heldEveryTime = heldEveryTime && !qv_test::free_for_other_thread(cast.lock);
      if (calls == 1) cast.join();
    };
    a->during = b->during = late->during = probe;
    log.clear();
    cast.run();
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(heldEveryTime);
    EXPECT_EQ(log.of("late").size(), 1u);
    EXPECT_TRUE(qv_test::free_for_other_thread(cast.lock));
    lists->browserViews.Remove(late.get());
    lists->views.Remove(late.get());
    a->during = b->during = late->during = nullptr;
  }

  lists->frames.Add(&frame);
  struct frame_probe : public IQVFrame {
    std::function<void()> during;
    void ShowTitleBar(int) override { during(); }
    void ShowToolBar(int) override { during(); }
  } probe;
  bool held = false;
  probe.during = [&] {
    held = !qv_test::free_for_other_thread(lists->frames.GetLock());
    // Re-entered on the same thread.
    EXPECT_EQ(lists->frames.GetCount(), 2u);
  };
  lists->frames.Add(&probe);
  lists->frames.ShowTitleBars(1);
  EXPECT_TRUE(held);
}

}  // namespace
