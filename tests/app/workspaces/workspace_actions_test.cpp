// The workspace actions over the records and window lists, with fake views,
// the tab frame and the web tools: a Design navigation
// moves the web tools along (marks, validation, the background document:
// the page validation asks a stub of the validation service), a
// View navigation does not; reload, zoom, size, relayout and the page
// import from the Design workspace. The engine library runs as the main
// frame starts it, so the background document is a real one. Needs a
// display: the tab frame and its web tool pane are windows.

#include "app/workspaces/workspace_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

#include "app/utl/main_frame_messages.h"
#include "app/utl/module_text.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "app/workspaces/workspace_messages.h"
#include "tests/app/webtools/html_tab_state.h"
#include "tests/app/workspaces/engine_library_fixture.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/validator_stub.h"
#include "tests/support/wx_app.h"

namespace {

// Any address stands for a marked element: the fakes' browsers are not
// valid, so no engine is called with it.
const html::HtmlNode* const kSomeNode = reinterpret_cast<const html::HtmlNode*>(&kSomeNode);

// The windows of one workspace: two browser views and the design image view.
struct workspace_windows {
  workspace_windows(qv_test::call_log& log, CQVWorkspaceKey key, const std::string& prefix)
      : a(prefix + "a", log, key), b(prefix + "b", log, key), image(prefix + "image", log, key) {
    image.imageView = true;
    CQVViewLists* lists = GetViewLists(key);
    lists->browserViews.Add(&a);
    lists->browserViews.Add(&b);
    lists->views.Add(&a);
    lists->views.Add(&b);
    lists->views.Add(&image);
  }
  qv_test::fake_browser_view a;
  qv_test::fake_browser_view b;
  qv_test::fake_view image;
};

// The messages each target received, once the queue is delivered.
std::vector<unsigned int> received(qv_test::fake_view& view) {
  qv_test::wx_pump_pending();
  return view.target.numbers();
}

class WorkspaceActionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(qv_test::start_wx_app());
    ASSERT_TRUE(qv_test::start_engine_library());
  }
  static void TearDownTestSuite() { qv_test::stop_engine_library(); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::wx_has_display()) << "needs a display";
    CQVContext::Teardown();
    host = new wxFrame(nullptr, wxID_ANY, "workspace actions");
    // The frame stands for the main frame: the tab frame gets its web tool
    // pane, and the actions their page validation, through the host; the
    // validation's running states reach the frame.
    host->Bind(
        utl::EVT_PRIVATE_MESSAGE,
        [this](utl::PrivateMessageEvent& message) {
          const auto* key = message.WParamAs<CQVWorkspaceKey>();
          const auto* state = message.LParamAs<CQVValidationState>();
          if (key != nullptr && state != nullptr && state->running != 0)
            started.push_back(wxString::Format("%d %d", key->tab, key->mode));
        },
        utl::WM_QV_VALIDATIONSTATE);
    workspaceHost = std::make_unique<qv_test::scoped_workspace_host>(host);
    workspaceHost->validation().address = validator.address();
    tabFrame = new CQVWorkspaceDummyFrame(host);
    tabFrame->SetContext(0);
    ASSERT_NE(qv_test::web_tool_of(tabFrame), nullptr);
    controller = qv_test::web_tool_of(tabFrame)->GetController();
    CQVContext::Instance().SetCurrentTabKey(0);
  }
  void TearDown() override {
    host->Destroy();
    qv_test::wx_pump_pending();
    workspaceHost.reset();
    CQVContext::Teardown();
  }

  // Makes a workspace of tab 0 current.
  static void Show(std::int32_t mode) { CQVContext::Instance().GetTab(0)->mode = mode; }

  static wxString BackgroundAddress(CQVWebToolController* controller) {
    return utl::ToWxString(controller->GetBackgroundDocument().uri());
  }

  // The page addresses the validation service was asked about, once count
  // requests have arrived.
  std::vector<std::string> Asked(std::size_t count) {
    EXPECT_TRUE(validator.wait_for_requests(count));
    std::vector<std::string> addresses;
    for (const std::string& request : validator.requests())
      addresses.push_back(qv_test::validator_stub::requested_address(request));
    return addresses;
  }

  qv_test::validator_stub validator;
  // "<tab> <mode>" of every validation start the main window was told of.
  std::vector<wxString> started;
  qv_test::call_log log;
  wxFrame* host = nullptr;
  std::unique_ptr<qv_test::scoped_workspace_host> workspaceHost;
  CQVWorkspaceDummyFrame* tabFrame = nullptr;
  CQVWebToolController* controller = nullptr;
};

TEST_F(WorkspaceActionsTest, ADesignNavigationMovesTheWebToolsAlongAndAViewNavigationDoesNot) {
  const CQVWorkspaceKey design{0, kWorkspaceModeDesign};
  const CQVWorkspaceKey view{0, kWorkspaceModeView};
  workspace_windows designWindows(log, design, "design ");
  workspace_windows viewWindows(log, view, "view ");
  Show(kWorkspaceModeDesign);
  for (const CQVWorkspaceKey& key : {design, view}) {
    GetViewLists(key)->browserViews.MarkHtmlElement(kSomeNode);
    GetViewLists(key)->views.SyncScrollY(40);
    GetContextData(key)->css.insert(
        css::css_package(css::CssStyleSheetAddress(u"http://a.test/s.css"), u"p { color: red }"));
  }
  log.clear();
  // What the web tools stood at when each engine's view got its load.
  std::vector<std::string> toolsAtLoad;
  for (qv_test::fake_browser_view* v : {&designWindows.a, &designWindows.b})
    v->target.during = [&](const qv_test::recording_target::message& m) {
      if (m.number == WM_QV_LOADURL)
        toolsAtLoad.push_back(utl::ToUtf8(controller->GetUrl()) + (started.empty() ? "" : " validating"));
    };

  NavigateWorkspace(design, "http://a.test/page.html", true, true, nullptr);
  // The engines get their loads first: the web tools are cleared and the
  // validation and the background document started after them, so none of
  // it holds a load back.
  EXPECT_EQ(controller->GetUrl(), "");
  EXPECT_TRUE(started.empty());
  qv_test::wx_pump_pending();
  EXPECT_EQ(toolsAtLoad, (std::vector<std::string>{"", ""}));
  CQVContext::Impl::Data* record = GetContextData(design);
  EXPECT_EQ(record->settings.GetUrl(), "http://a.test/page.html");
  EXPECT_TRUE(record->css.empty());
  EXPECT_EQ(record->lists.browserViews.IsElementMarked(), 0);
  EXPECT_EQ(record->history.GetEntries(), std::vector<wxString>{"http://a.test/page.html"});
  EXPECT_EQ(started, std::vector<wxString>{"0 0"});
  EXPECT_EQ(Asked(1), std::vector<std::string>{"http://a.test/page.html"}) << "by address";
  EXPECT_EQ(controller->GetUrl(), "http://a.test/page.html");
  EXPECT_EQ(qv_test::HtmlTab(*controller), (std::vector<std::string>{"loading", "views cleared"}));
  EXPECT_EQ(BackgroundAddress(controller), "http://a.test/page.html");
  EXPECT_TRUE(controller->GetBackgroundDocument().is_valid());
  EXPECT_EQ(received(designWindows.a), std::vector<unsigned int>{WM_QV_LOADURL});
  EXPECT_EQ(received(designWindows.b), std::vector<unsigned int>{WM_QV_LOADURL});
  EXPECT_TRUE(received(designWindows.image).empty()) << "the image view loads no address";
  // Back to the top: every view of the workspace, only that workspace.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"design a SetScrollY 0", "design b SetScrollY 0",
                                                   "design image SetScrollY 0"}));

  log.clear();
  started.clear();
  qv_test::MarkViews(*controller);
  const std::vector<std::string> tools = qv_test::HtmlTab(*controller);
  NavigateWorkspace(view, "http://b.test/", true, true, nullptr);
  EXPECT_EQ(GetContextData(view)->settings.GetUrl(), "http://b.test/");
  EXPECT_TRUE(GetContextData(view)->css.empty());
  EXPECT_EQ(GetViewLists(view)->browserViews.IsElementMarked(), 1) << "the marks are the web tools'";
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(qv_test::HtmlTab(*controller), tools) << "the web tools stay on their page";
  EXPECT_EQ(BackgroundAddress(controller), "http://a.test/page.html");
  EXPECT_EQ(received(viewWindows.a), std::vector<unsigned int>{WM_QV_LOADURL});
  EXPECT_EQ(received(viewWindows.b), std::vector<unsigned int>{WM_QV_LOADURL});
  EXPECT_EQ(received(designWindows.a), std::vector<unsigned int>{WM_QV_LOADURL}) << "Design untouched";
  EXPECT_EQ(GetContextData(design)->settings.GetUrl(), "http://a.test/page.html");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"view a SetScrollY 0", "view b SetScrollY 0",
                                                   "view image SetScrollY 0"}));
}

TEST_F(WorkspaceActionsTest, NavigationEdgeCases) {
  const CQVWorkspaceKey design{0, kWorkspaceModeDesign};
  workspace_windows windows(log, design, "");
  Show(kWorkspaceModeDesign);
  CQVContext::Impl::Data* record = GetContextData(design);
  NavigateWorkspace(design, "http://first.test/", true, true, nullptr);
  qv_test::wx_pump_pending();
  received(windows.a);
  received(windows.b);
  started.clear();
  qv_test::MarkViews(*controller);
  const std::vector<std::string> tools = qv_test::HtmlTab(*controller);
  const std::size_t loadsA = windows.a.target.messages().size();
  const std::size_t loadsB = windows.b.target.messages().size();

  // An empty address changes nothing.
  record->css.insert(css::css_package(css::CssStyleSheetAddress(u"http://a.test/s.css"), u"p { margin: 0 }"));
  NavigateWorkspace(design, "", true, true, nullptr);
  NavigateCurrentWorkspace("", true, true);
  qv_test::wx_pump_pending();
  EXPECT_EQ(record->settings.GetUrl(), "http://first.test/");
  EXPECT_EQ(record->history.GetEntries().size(), 1u);
  EXPECT_FALSE(record->css.empty());
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(qv_test::HtmlTab(*controller), tools) << "the web tools stay on their page";
  EXPECT_EQ(received(windows.a).size(), loadsA);

  // Back and Next: no history entry, CSS cleared; an engine that navigated
  // on its own is not told to load again; clear CSS off keeps the package.
  NavigateWorkspace(design, "http://back.test/", false, false, windows.a.GetMessageTarget());
  qv_test::wx_pump_pending();
  EXPECT_EQ(record->history.GetEntries().size(), 1u);
  EXPECT_EQ(record->history.GetIndex(), 0);
  EXPECT_FALSE(record->css.empty());
  EXPECT_EQ(received(windows.a).size(), loadsA) << "the source view loads nothing";
  EXPECT_EQ(received(windows.b).size(), loadsB + 1);

  // about:blank loads everywhere and is not validated.
  started.clear();
  NavigateCurrentWorkspace("about:blank", true, true);
  qv_test::wx_pump_pending();
  EXPECT_EQ(BackgroundAddress(controller), "about:blank");
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(record->history.GetEntries().back(), "about:blank");

  // A tab that is not the current one: its own record changes.
  qv_test::fake_browser_view other("other", log, {5, kWorkspaceModeDesign});
  GetViewLists({5, kWorkspaceModeDesign})->browserViews.Add(&other);
  NavigateWorkspace({5, kWorkspaceModeDesign}, "http://other.test/", true, true, nullptr);
  qv_test::wx_pump_pending();
  EXPECT_EQ(GetContextData({5, kWorkspaceModeDesign})->settings.GetUrl(), "http://other.test/");
  EXPECT_EQ(record->settings.GetUrl(), "about:blank");
  EXPECT_EQ(started, std::vector<wxString>{"5 0"});
  // first.test, back.test (Back and Next validate too) and other.test, in
  // the order their workers reach the service.
  EXPECT_THAT(Asked(3), ::testing::UnorderedElementsAre("http://first.test/", "http://back.test/",
                                                        "http://other.test/"));
  EXPECT_EQ(received(other), std::vector<unsigned int>{WM_QV_LOADURL});
  // That tab has no web tool pane: its background document is not touched.
  EXPECT_EQ(BackgroundAddress(controller), "about:blank");
}

TEST_F(WorkspaceActionsTest, RefreshReloadsEveryViewWithTheCacheFlagAndRevalidatesTheDesignPage) {
  struct refresh_case {
    const char* name;
    std::int32_t mode;
    bool withBrowsers;
    int useCache;
    bool validates;
  };
  const refresh_case cases[] = {
      {"Design, normal reload", kWorkspaceModeDesign, true, kReloadUsingCache, true},
      {"Design, without the cache", kWorkspaceModeDesign, true, kReloadBypassingCache, true},
      {"Design with the image view only", kWorkspaceModeDesign, false, kReloadUsingCache, false},
      {"View", kWorkspaceModeView, true, kReloadBypassingCache, false},
  };
  for (const refresh_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A tab frame of fresh records: its web tools hold the records of the
    // frame's tab, which go with the old frame.
    tabFrame->Destroy();
    CQVContext::Teardown();
    tabFrame = new CQVWorkspaceDummyFrame(host);
    tabFrame->SetContext(0);
    ASSERT_NE(qv_test::web_tool_of(tabFrame), nullptr);
    controller = qv_test::web_tool_of(tabFrame)->GetController();
    Show(c.mode);
    const CQVWorkspaceKey key{0, c.mode};
    qv_test::fake_browser_view browser("browser", log, key);
    qv_test::fake_view image("image", log, key);
    image.imageView = true;
    CQVContext::Impl::Data* record = GetContextData(key);
    record->lists.views.Add(&image);
    if (c.withBrowsers) {
      record->lists.browserViews.Add(&browser);
      record->lists.views.Add(&browser);
    }
    record->settings.SetUrl("http://page.test/");
    record->css.insert(
        css::css_package(css::CssStyleSheetAddress(u"http://a.test/s.css"), u"p { margin: 0 }"));
    record->lists.browserViews.MarkHtmlElement(kSomeNode);
    started.clear();
    controller->GetHtmlInspector().ClearTree();
    const std::size_t asked = validator.requests().size();

    RefreshCurrentWorkspace(c.useCache);
    EXPECT_TRUE(record->css.empty());
    EXPECT_EQ(record->lists.browserViews.IsElementMarked(), 0);
    qv_test::wx_pump_pending();
    for (qv_test::fake_view* view : {static_cast<qv_test::fake_view*>(&browser), &image}) {
      if (view == &browser && !c.withBrowsers) continue;
      ASSERT_EQ(view->target.messages().size(), 1u);
      EXPECT_EQ(view->target.messages()[0].number, WM_QV_RELOAD);
      EXPECT_EQ(view->target.messages()[0].lParam, c.useCache);
    }
    EXPECT_EQ(started, c.validates ? std::vector<wxString>{"0 0"} : std::vector<wxString>{});
    if (c.validates) EXPECT_EQ(Asked(asked + 1).back(), "http://page.test/");
    EXPECT_EQ(qv_test::TreeState(*controller), c.validates ? "loading" : "empty");
    if (c.validates) EXPECT_EQ(controller->GetUrl(), "http://page.test/");
    EXPECT_EQ(record->settings.GetUrl(), "http://page.test/");
    EXPECT_TRUE(record->history.GetEntries().empty());
  }
}

TEST_F(WorkspaceActionsTest, ZoomSizeAndRelayout) {
  const CQVWorkspaceKey design{0, kWorkspaceModeDesign};
  const CQVWorkspaceKey view{0, kWorkspaceModeView};
  workspace_windows designWindows(log, design, "design ");
  workspace_windows viewWindows(log, view, "view ");
  std::vector<unsigned int> zoomSeen;
  designWindows.a.target.during = [&](const qv_test::recording_target::message& m) {
    zoomSeen.push_back(m.number);
  };

  // Design with automatic size: the zoom is applied before the call
  // returns and the relayout only resets the page-size flags.
  Show(kWorkspaceModeDesign);
  CQVContextData::Impl& designSettings = *GetContextData(design)->settings;
  designSettings.pageSizeApplied = designSettings.pageSizeRequested = 1;
  SetWorkspaceZoom(1.5f);
  EXPECT_EQ(zoomSeen, std::vector<unsigned int>{WM_QV_APPLYZOOM});
  EXPECT_FLOAT_EQ(designSettings.zoom, 1.5f);
  EXPECT_EQ(designSettings.pageSizeApplied, 0);
  EXPECT_EQ(designSettings.pageSizeRequested, 0);
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();

  // View: no relayout.
  Show(kWorkspaceModeView);
  CQVContextData::Impl& viewSettings = *GetContextData(view)->settings;
  viewSettings.automaticSize = 0;
  viewSettings.pageSizeApplied = 1;
  SetWorkspaceZoom(0.5f);
  EXPECT_FLOAT_EQ(viewSettings.zoom, 0.5f);
  EXPECT_FLOAT_EQ(designSettings.zoom, 1.5f);
  EXPECT_EQ(viewSettings.pageSizeApplied, 1);
  EXPECT_TRUE(log.lines().empty());

  // Browser size with automatic size on: every browser view gets the size
  // at once, the relayout resets the flags.
  Show(kWorkspaceModeDesign);
  designSettings.browserWidth = 800;
  designSettings.browserHeight = 600;
  designSettings.pageSizeApplied = 1;
  ApplyBrowserSize();
  EXPECT_EQ(designWindows.a.browserSize, wxSize(800, 600));
  EXPECT_EQ(designWindows.b.browserSize, wxSize(800, 600));
  EXPECT_EQ(viewWindows.a.browserSize, wxSize(0, 0));
  EXPECT_EQ(designSettings.pageSizeApplied, 0);

  // Without automatic size the views get the largest document size, and
  // with synchronized scrolling the remembered position is kept.
  designSettings.automaticSize = 0;
  designWindows.a.content = wxSize(800, 3000);
  designWindows.b.content = wxSize(800, 1000);
  GetViewLists(design)->views.SyncScrollY(100);
  log.clear();
  RelayoutCurrentWorkspace();
  EXPECT_EQ(designWindows.a.document, wxSize(800, 3000));
  EXPECT_EQ(designWindows.b.document, wxSize(800, 3000));
  EXPECT_EQ(designWindows.image.document, wxSize(800, 3000));
  const std::vector<std::string> scrolls = [&] {
    std::vector<std::string> found;
    for (const std::string& line : log.lines()) {
      if (line.find("SetScrollY") != std::string::npos) found.push_back(line);
    }
    return found;
  }();
  EXPECT_EQ(scrolls.size(), 3u) << "the remembered position is applied to every view";

  designSettings.synchronizedScrolling = 0;
  log.clear();
  RelayoutCurrentWorkspace();
  for (const std::string& line : log.lines()) EXPECT_EQ(line.find("SetScroll"), std::string::npos) << line;
}

TEST_F(WorkspaceActionsTest, TheAddressBarGetsTheAddressThroughTheMainWindow) {
  struct address_bar : wxFrame {
    address_bar() : wxFrame(nullptr, wxID_ANY, "main") {
      Bind(
          utl::EVT_PRIVATE_MESSAGE,
          [this](utl::PrivateMessageEvent& message) {
            texts.push_back(*message.LParamAs<wxString>());
            message.SetResult(0);
          },
          utl::WM_QV_SETADDRESSTEXT);
    }
    std::vector<wxString> texts;
  };
  auto* main = new address_bar;
  // Without a host (no main frame) nothing happens, whatever the
  // application's top window is.
  SetWorkspaceHost(nullptr);
  wxTheApp->SetTopWindow(main);
  NotifyAddressBarUrl("http://none.test/");
  EXPECT_TRUE(main->texts.empty());
  wxTheApp->SetTopWindow(nullptr);
  {
    qv_test::scoped_workspace_host mainHost(main);
    NotifyAddressBarUrl("http://a.test/x");
    EXPECT_EQ(main->texts, std::vector<wxString>{"http://a.test/x"})
        << "sent: handled before the call returns";
  }
  main->Destroy();
}

TEST_F(WorkspaceActionsTest, SyncWorkspaceUrlTakesOverTheDesignPageAndACopyOfItsCss) {
  const CQVWorkspaceKey design{0, kWorkspaceModeDesign};
  const CQVWorkspaceKey view{0, kWorkspaceModeView};
  workspace_windows viewWindows(log, view, "view ");
  CQVContext::Impl::Data* designRecord = GetContextData(design);
  CQVContext::Impl::Data* viewRecord = GetContextData(view);
  designRecord->css.insert(
      css::css_package(css::CssStyleSheetAddress(u"http://site/s.css"), u"p { color: red }"));

  // In the Design workspace: nothing.
  Show(kWorkspaceModeDesign);
  designRecord->settings.SetUrl("http://site/page/");
  SyncWorkspaceUrl();
  EXPECT_TRUE(viewRecord->css.empty());

  // Equal once scheme and trailing slash are stripped: no reload, the CSS
  // is applied to the loaded pages (the fakes' browsers are not valid, so
  // no engine is called), the package is copied.
  Show(kWorkspaceModeView);
  viewRecord->settings.SetUrl("site/page");
  SyncWorkspaceUrl();
  EXPECT_EQ(viewRecord->settings.GetUrl(), "site/page");
  EXPECT_TRUE(viewRecord->history.GetEntries().empty());
  EXPECT_TRUE(received(viewWindows.a).empty());
  EXPECT_EQ(viewRecord->css, designRecord->css);

  // Later edits of either package do not reach the other.
  designRecord->css.insert(css::css_package(css::CssStyleSheetAddress(u"http://site/t.css"), u"a { }"));
  EXPECT_EQ(viewRecord->css.size(), 1u);
  viewRecord->css.insert(css::css_package(css::CssStyleSheetAddress(u"http://site/u.css"), u"b { }"));
  EXPECT_EQ(designRecord->css.size(), 2u);
  EXPECT_EQ(viewRecord->css.size(), 2u);
  EXPECT_NE(viewRecord->css, designRecord->css);

  // Different (case counts after the scheme): the View workspace loads the
  // Design page, added to its history, with the copied CSS kept.
  viewRecord->settings.SetUrl("site/Page");
  SyncWorkspaceUrl();
  EXPECT_EQ(viewRecord->settings.GetUrl(), "http://site/page/");
  EXPECT_EQ(viewRecord->history.GetEntries(), std::vector<wxString>{"http://site/page/"});
  EXPECT_EQ(viewRecord->css, designRecord->css);
  EXPECT_EQ(received(viewWindows.a), std::vector<unsigned int>{WM_QV_LOADURL});
  EXPECT_TRUE(started.empty()) << "the View workspace validates nothing";
}

}  // namespace
