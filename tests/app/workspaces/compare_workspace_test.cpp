// The Compare workspace in a frame of the test process on the private
// display: two panes, each with a real test-engine browser in its own
// plugrun (engines Alpha and Beta, each writing its journal to a file of its
// own). Addresses are typed into each pane's box, its tool-bar commands
// and keys are given as the user's clicks and key presses arrive, engine
// events are raised through each view's own listener as the engine library
// raises them; what reaches the engines is read from their journals.

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/controls/qv_title_bar.h"
#include "app/controls/tb_combo_box.h"
#include "app/editor/editor_frame.h"
#include "app/shell/app_singletons.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/compare_browser_view.h"
#include "app/workspaces/compare_frames.h"
#include "app/workspaces/context.h"
#include "app/workspaces/key_message_handler.h"
#include "app/workspaces/page_source.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_actions.h"
#include "app/workspaces/workspace_compare.h"
#include "app/workspaces/workspace_messages.h"
#include "engine/css_package.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
using Bar = CQVWorkspaceCompareBrowserToolBar;

const CQVWorkspaceKey kKey{0, kWorkspaceModeCompare};

// The main window: records the main-window messages the panes send and the
// engine keys that reach it (and takes them, unless told to pass them on as
// the program's main window does with a key that is no shortcut).
class MainWindow : public wxFrame, public IQVKeyMessageHandler {
 public:
  MainWindow() : wxFrame(nullptr, wxID_ANY, "compare", wxPoint(0, 0), wxSize(1000, 600)) {
    Bind(utl::EVT_PRIVATE_MESSAGE, [this](utl::PrivateMessageEvent& message) {
      if (const auto* text = message.LParamAs<wxString>())
        messages.push_back(wxString::Format("%x ", message.GetMessage()) + *text);
      message.SetResult(0);
    });
  }
  bool PreTranslateKeyMessage(unsigned int message, int virtualKey, const int keys[3]) override {
    std::ostringstream text;
    text << std::hex << message << std::dec << " " << virtualKey << " " << keys[0];
    keysSeen.push_back(text.str());
    return takesKeys;
  }
  bool takesKeys = true;
  Lines keysSeen;
  std::vector<wxString> messages;
};

class CompareWorkspaceTest : public ::testing::Test {
 protected:
  // The engine library's services (View Source counts its use).
  static void SetUpTestSuite() {
    ASSERT_TRUE(qv_test::start_wx_app());
    ASSERT_TRUE(qv_test::start_engine_library());
  }
  static void TearDownTestSuite() { qv_test::stop_engine_library(); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::wx_has_display());
    qv_test::fresh_workspace_record(kKey);
    ASSERT_EQ(engines_.load({qv_test::engine_entry("Alpha", dir_.file("alpha.txt")),
                             qv_test::engine_entry("Beta", dir_.file("beta.txt"))}),
              2u);

    main_ = new MainWindow;
    wxTheApp->SetTopWindow(main_);
    workspaceHost_ = std::make_unique<qv_test::scoped_workspace_host>(main_);
    workspace_ = new CQVWorkspaceCompare;
    ASSERT_TRUE(workspace_->Create(main_, wxID_ANY));
    main_->Show();
    ASSERT_TRUE(Until([&] { return main_->IsShownOnScreen(); }));
    workspace_->SetContext(kKey);
    ASSERT_TRUE(Until([&] { return View(0)->IsPageLoaded() && View(1)->IsPageLoaded(); }));
    const Lines created = Matching("alpha.txt", "CreateBrowser ");
    ASSERT_EQ(created.size(), 2u);
    // The left pane is attached first and asks for its browser first.
    for (int i = 0; i < 2; ++i) handles_[i] = created[i].substr(14, created[i].find(' ', 14) - 14);
  }

  void TearDown() override {
    CQVWorkspaceCompareBrowserView::SetFileChooser(nullptr);
    StopPageSource();
    SetPageSourceReader(nullptr);
    // The editor window a View Source opened goes first.
    if (CQVEditorFrame* editor = GetEditorFrameHolder().frame) {
      editor->Close(true);
      qv_test::wx_pump_until([] { return GetEditorFrameHolder().frame == nullptr; });
    }
    qv_test::close_top_frame(main_);
    engines_.release();
    CQVContext::Teardown();
  }

  static bool Until(const std::function<bool()>& condition) {
    return qv_test::wx_pump_until(condition, 30000ms);
  }

  CQVWorkspaceCompareFrame* Frame() const { return workspace_->GetCompareFrame(); }
  CQVWorkspaceCompareBrowserFrame* Pane(int column) const { return Frame()->GetPane(column); }
  CQVWorkspaceCompareBrowserView* View(int column) const { return Pane(column)->GetBrowserView(); }

  Lines Journal(const char* file) const { return qv_test::read_lines(dir_.file(file)); }
  Lines Matching(const char* file, const std::string& prefix, std::size_t from = 0) const {
    Lines found;
    const Lines lines = Journal(file);
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].rfind(prefix, 0) == 0) found.push_back(lines[i]);
    return found;
  }
  bool JournalHas(const char* file, const std::string& line, std::size_t from = 0) {
    return Until([&] { return !Matching(file, line, from).empty(); });
  }
  std::size_t Mark(const char* file = "alpha.txt") const { return Journal(file).size(); }
  // A round through the pane's engine: every report made before it has
  // reached the views.
  void Settle() {
    for (int column : {0, 1}) (void)View(column)->RunJavaScript("return _QV.env.documentSizeStr();");
    qv_test::wx_pump_pending();
  }

  // Text in a pane's box and Enter, as the user types it; waits until the
  // pane's page has completed (when something loads).
  void Type(int column, const wxString& text) {
    CTBComboBox* box = Pane(column)->GetCompareToolBar()->GetAddressBox();
    box->SetValue(text);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, Bar::ID_ADDRESS);
    enter.SetEventObject(box);
    enter.SetString(text);
    box->ProcessWindowEvent(enter);
    qv_test::wx_pump_pending();
  }
  // A click on a tool-bar button of a pane.
  void Click(int column, int command) {
    wxCommandEvent click(wxEVT_TOOL, command);
    click.SetEventObject(Pane(column)->GetCompareToolBar());
    Pane(column)->GetCompareToolBar()->ProcessWindowEvent(click);
    qv_test::wx_pump_pending();
  }
  // Whether a command of a pane is enabled now.
  bool Enabled(int column, int command) {
    wxUpdateUIEvent update(command);
    update.SetEventObject(Pane(column));
    Pane(column)->ProcessWindowEvent(update);
    return update.GetEnabled();
  }
  // Waits for a load of the pane to complete in its engine.
  bool Loaded(int column, const wxString& url) {
    return Until([&] { return View(column)->IsPageLoaded() && Pane(column)->GetCurrentUrl() == url; });
  }
  std::string Load(int column, const std::string& url) const {
    return "LoadUri " + handles_[column] + " " + url;
  }

  qv_test::temp_dir dir_;
  qv_test::workspace_engines engines_;
  MainWindow* main_ = nullptr;
  // the main window stands for the main frame: the workspaces reach it through their host.
  std::unique_ptr<qv_test::scoped_workspace_host> workspaceHost_;
  CQVWorkspaceCompare* workspace_ = nullptr;
  std::string handles_[2];
};

// ---- Creation ----

TEST_F(CompareWorkspaceTest, BothPanesStartOnEngineZeroWithAboutBlankUnderTheEnginesName) {
  EXPECT_EQ(Frame()->GetTitleBar()->GetCaption(), "Alpha");
  EXPECT_EQ(Frame()->GetComparedEngine(), 0);
  EXPECT_EQ(GetContextData(kKey)->settings->engineShown, (std::map<std::int32_t, std::int32_t>{{0, 1}}));
  CQVViewLists* lists = GetViewLists(kKey);
  EXPECT_EQ(lists->frames.GetCount(), 1u) << "the compare frame alone";
  EXPECT_EQ(lists->browserViews.GetCount(), 2u);
  for (int column : {0, 1}) {
    SCOPED_TRACE(column);
    EXPECT_TRUE(JournalHas("alpha.txt", Load(column, "about:blank")));
    EXPECT_EQ(Pane(column)->GetCurrentUrl(), "about:blank");
    EXPECT_EQ(Pane(column)->GetAddressText(), "about:blank");
    EXPECT_TRUE(Pane(column)->GetHistory().GetEntries().empty()) << "the start page is no history entry";
    EXPECT_EQ(View(column)->GetBrowserName(), "Alpha");
    EXPECT_TRUE(Pane(column)->GetCompareToolBar()->IsShown());
    EXPECT_EQ(Pane(column)->GetRulers()->GetContentView(), View(column));
  }
  EXPECT_TRUE(Matching("beta.txt", "CreateBrowser ").empty());
  // Two equal columns side by side over the frame's width.
  const wxRect left = Pane(0)->GetRect(), right = Pane(1)->GetRect();
  EXPECT_NEAR(left.width, right.width, 1);
  EXPECT_LT(left.GetRight(), right.x);
  EXPECT_NEAR(left.width + right.width, Frame()->GetClientSize().x, 2);
  EXPECT_EQ(Frame()->GetSize(), workspace_->GetClientSize());
  // Nothing of a pane's navigation reaches the main window.
  EXPECT_TRUE(main_->messages.empty()) << main_->messages.front();
}

TEST_F(CompareWorkspaceTest, WithoutEnginesTheFrameStaysEmpty) {
  SetBrowserEngines({});
  const CQVWorkspaceKey other{5, kWorkspaceModeCompare};
  auto* empty = new CQVWorkspaceCompare;
  ASSERT_TRUE(empty->Create(main_, wxID_ANY));
  empty->SetContext(other);
  qv_test::wx_pump_pending();
  EXPECT_TRUE(GetContextData(other)->settings->engineShown.empty());
  EXPECT_EQ(empty->GetCompareFrame()->GetComparedEngine(), -1);
  EXPECT_TRUE(empty->GetCompareFrame()->GetTitleBar()->GetCaption().empty());
  EXPECT_EQ(GetViewLists(other)->browserViews.GetCount(), 0u) << "nothing attached";
  EXPECT_EQ(GetViewLists(other)->frames.GetCount(), 0u);
  empty->Destroy();
}

// ---- Addresses typed into a pane ----

TEST_F(CompareWorkspaceTest, ATypedAddressLoadsInItsPaneWithSchemeAndHostLowerCasedAndJoinsItsListsOnly) {
  const std::size_t alpha = Mark();
  Type(0, "HTTP://A.Test/Site/Index.HTML");
  const wxString first = "http://a.test/Site/Index.HTML";
  ASSERT_TRUE(Loaded(0, first));
  EXPECT_TRUE(JournalHas("alpha.txt", Load(0, first.ToStdString()), alpha));
  Type(0, "  http://b.test/Two  ");
  ASSERT_TRUE(Loaded(0, "http://b.test/Two"));
  Settle();
  EXPECT_EQ(Matching("alpha.txt", "LoadUri ", alpha),
            (Lines{Load(0, first.ToStdString()), Load(0, "http://b.test/Two")}))
      << "the right pane loads nothing";
  EXPECT_EQ(Pane(0)->GetHistory().GetEntries(), (std::vector<wxString>{first, "http://b.test/Two"}));
  EXPECT_EQ(Pane(0)->GetTypedAddresses().GetEntries(), (std::list<wxString>{"http://b.test/Two", first}));
  EXPECT_EQ(Pane(0)->GetAddressText(), "http://b.test/Two");
  EXPECT_TRUE(Pane(1)->GetHistory().GetEntries().empty());
  EXPECT_TRUE(Pane(1)->GetTypedAddresses().GetEntries().empty());
  EXPECT_EQ(Pane(1)->GetCurrentUrl(), "about:blank");
  EXPECT_EQ(Pane(1)->GetAddressText(), "about:blank");

  // The drop-down lists the typed addresses newest first and keeps the text.
  CTBComboBox* box = Pane(0)->GetCompareToolBar()->GetAddressBox();
  box->ChangeValue("half typed");
  wxCommandEvent drop(wxEVT_COMBOBOX_DROPDOWN, Bar::ID_ADDRESS);
  drop.SetEventObject(box);
  box->ProcessWindowEvent(drop);
  EXPECT_EQ(box->GetStrings(), (wxArrayString{2, std::vector<wxString>{"http://b.test/Two", first}.data()}));
  EXPECT_EQ(box->GetValue(), "half typed");
  // Choosing an entry loads it.
  const std::size_t mark = Mark();
  box->SetSelection(1);
  wxCommandEvent chosen(wxEVT_COMBOBOX, Bar::ID_ADDRESS);
  chosen.SetEventObject(box);
  chosen.SetInt(1);
  chosen.SetString(first);
  box->ProcessWindowEvent(chosen);
  ASSERT_TRUE(Loaded(0, first));
  EXPECT_EQ(Matching("alpha.txt", "LoadUri ", mark), Lines{Load(0, first.ToStdString())});
}

TEST_F(CompareWorkspaceTest, GoWithAnEmptyOrBlankBoxChangesNothing) {
  Type(1, "http://c.test/");
  ASSERT_TRUE(Loaded(1, "http://c.test/"));
  for (const char* text : {"", "   ", "\t"}) {
    SCOPED_TRACE(::testing::PrintToString(text));
    const std::size_t mark = Mark();
    Type(1, text);
    Click(1, Bar::ID_GO);
    Settle();
    EXPECT_TRUE(Matching("alpha.txt", "LoadUri ", mark).empty());
    EXPECT_EQ(Pane(1)->GetCurrentUrl(), "http://c.test/");
    EXPECT_EQ(Pane(1)->GetHistory().GetEntries().size(), 1u);
    EXPECT_EQ(Pane(1)->GetTypedAddresses().GetEntries(), std::list<wxString>{"http://c.test/"});
  }
  // An engine change still reloads the pane's real address.
  const std::size_t beta = Mark("beta.txt");
  workspace_->ToggleEngine(1);
  ASSERT_TRUE(Until([&] { return View(1)->IsBrowserCreated() && View(1)->IsPageLoaded(); }));
  const Lines loads = Matching("beta.txt", "LoadUri ", beta);
  EXPECT_TRUE(std::any_of(loads.begin(), loads.end(), [](const std::string& line) {
    return line.find(" http://c.test/") != std::string::npos;
  }));
}

// ---- Histories ----

TEST_F(CompareWorkspaceTest, BackAndNextFollowEachPanesOwnHistory) {
  Type(0, "http://a.test/1");
  ASSERT_TRUE(Loaded(0, "http://a.test/1"));
  Type(0, "http://a.test/2");
  ASSERT_TRUE(Loaded(0, "http://a.test/2"));
  Type(1, "http://c.test/");
  ASSERT_TRUE(Loaded(1, "http://c.test/"));
  struct state {
    bool back, next;
  };
  auto expect = [&](int column, state s) {
    EXPECT_EQ(Enabled(column, Bar::ID_BACK), s.back) << "Back of pane " << column;
    EXPECT_EQ(Enabled(column, Bar::ID_NEXT), s.next) << "Next of pane " << column;
  };
  expect(0, {true, false});
  expect(1, {false, false});

  // Back in the left pane loads its first page there, the right pane stays.
  std::size_t mark = Mark();
  Click(0, Bar::ID_BACK);
  ASSERT_TRUE(Loaded(0, "http://a.test/1"));
  Settle();
  EXPECT_EQ(Matching("alpha.txt", "LoadUri ", mark), Lines{Load(0, "http://a.test/1")});
  EXPECT_EQ(Pane(0)->GetHistory().GetIndex(), 0);
  EXPECT_EQ(Pane(0)->GetHistory().GetEntries().size(), 2u) << "Back adds no entry";
  EXPECT_EQ(Pane(0)->GetAddressText(), "http://a.test/1");
  EXPECT_EQ(Pane(1)->GetCurrentUrl(), "http://c.test/");
  expect(0, {false, true});
  // Back with nothing before loads nothing.
  mark = Mark();
  Click(0, Bar::ID_BACK);
  Click(1, Bar::ID_BACK);
  Settle();
  EXPECT_TRUE(Matching("alpha.txt", "LoadUri ", mark).empty());
  Click(0, Bar::ID_NEXT);
  ASSERT_TRUE(Loaded(0, "http://a.test/2"));
  expect(0, {true, false});

  // A link followed inside the right pane: its history only, and nothing
  // reaches the other pane or the main window.
  mark = Mark();
  View(1)->GetBrowser().getListener()->OnNavigate(u"http://c.test/link", false);
  ASSERT_TRUE(Until([&] { return Pane(1)->GetCurrentUrl() == "http://c.test/link"; }));
  Settle();
  EXPECT_EQ(Pane(1)->GetHistory().GetEntries(),
            (std::vector<wxString>{"http://c.test/", "http://c.test/link"}));
  EXPECT_EQ(Pane(1)->GetAddressText(), "http://c.test/link");
  EXPECT_EQ(Pane(0)->GetHistory().GetEntries().size(), 2u);
  EXPECT_TRUE(Matching("alpha.txt", "LoadUri ", mark).empty());
  expect(1, {true, false});
  EXPECT_TRUE(main_->messages.empty()) << main_->messages.front();
}

// ---- Engines ----

TEST_F(CompareWorkspaceTest, SwitchingTheEngineMovesBothPanesAndEachKeepsItsOwnPage) {
  Type(0, "http://a.test/left");
  ASSERT_TRUE(Loaded(0, "http://a.test/left"));
  Type(1, "http://b.test/right");
  ASSERT_TRUE(Loaded(1, "http://b.test/right"));
  GetContextData(kKey)->settings->engineShown[3] = 1;

  const std::size_t beta = Mark("beta.txt");
  workspace_->ToggleEngine(1);
  EXPECT_EQ(GetContextData(kKey)->settings->engineShown,
            (std::map<std::int32_t, std::int32_t>{{0, 0}, {1, 1}, {3, 0}}))
      << "exactly one engine is compared";
  EXPECT_EQ(Frame()->GetTitleBar()->GetCaption(), "Beta");
  EXPECT_EQ(Frame()->GetComparedEngine(), 1);
  ASSERT_TRUE(Until([&] {
    return View(0)->IsBrowserCreated() && View(1)->IsBrowserCreated() && View(0)->IsPageLoaded() &&
           View(1)->IsPageLoaded();
  }));
  Settle();
  // The old engine's host journals its destructions on its own time: the
  // round above went through the new engine.
  EXPECT_TRUE(Until([&] { return Matching("alpha.txt", "DestroyBrowser ").size() == 2u; }));
  Lines loads = Matching("beta.txt", "LoadUri ", beta);
  for (std::string& line : loads) line = line.substr(line.rfind(' ') + 1);
  std::sort(loads.begin(), loads.end());
  EXPECT_EQ(loads, (Lines{"http://a.test/left", "http://b.test/right"}));
  for (int column : {0, 1}) {
    EXPECT_EQ(View(column)->GetBrowserName(), "Beta");
    EXPECT_EQ(Pane(column)->GetHistory().GetEntries().size(), 1u) << "the reload adds no entry";
  }
  EXPECT_EQ(Pane(0)->GetCurrentUrl(), "http://a.test/left");
  EXPECT_EQ(Pane(1)->GetCurrentUrl(), "http://b.test/right");
}

// ---- Scrolling, zoom and size ----

TEST_F(CompareWorkspaceTest, RefreshKeepsTheScrollPositionAndANewPageResetsItSynchronizedOrAlone) {
  auto scrolled = [&](int y0, int y1) {
    return View(0)->GetScrollPosY() == y0 && View(1)->GetScrollPosY() == y1;
  };
  CQVContextData& settings = GetContextData(kKey)->settings;
  ASSERT_EQ(settings->synchronizedScrolling, 1);
  View(0)->ScrollToY(200);
  ASSERT_TRUE(scrolled(200, 200)) << View(0)->GetScrollPosY() << " " << View(1)->GetScrollPosY();

  // Refresh: the page is asked for again and both stay where they are.
  std::size_t mark = Mark();
  Click(0, Bar::ID_REFRESH);
  ASSERT_TRUE(JournalHas("alpha.txt", "Reload " + handles_[0] + " 0", mark));
  ASSERT_TRUE(Until([&] { return View(0)->IsPageLoaded(); }));
  Settle();
  EXPECT_TRUE(scrolled(200, 200));
  EXPECT_TRUE(Pane(0)->GetHistory().GetEntries().empty()) << "a reload is no new entry";

  // Go with synchronized scrolling: both panes to the top.
  Type(0, "http://a.test/");
  ASSERT_TRUE(Loaded(0, "http://a.test/"));
  EXPECT_TRUE(scrolled(0, 0));

  // Command 32928 turns synchronized scrolling off, and its menu item
  // follows; then a new page resets the pane alone.
  wxCommandEvent flip(wxEVT_MENU, CQVWorkspaceCompareBrowserView::ID_SYNCHRONIZED_SCROLLING);
  View(1)->ProcessWindowEvent(flip);
  EXPECT_EQ(settings->synchronizedScrolling, 0);
  wxUpdateUIEvent check(CQVWorkspaceCompareBrowserView::ID_SYNCHRONIZED_SCROLLING);
  check.SetEventObject(View(1));
  View(1)->ProcessWindowEvent(check);
  EXPECT_FALSE(check.GetChecked());
  View(0)->ScrollToY(300);
  View(1)->ScrollToY(100);
  ASSERT_TRUE(scrolled(300, 100));
  Type(1, "http://b.test/");
  ASSERT_TRUE(Loaded(1, "http://b.test/"));
  EXPECT_TRUE(scrolled(300, 0));
  // Refresh keeps it.
  View(0)->ScrollToY(240);
  Click(0, Bar::ID_REFRESH);
  ASSERT_TRUE(Until([&] { return View(0)->IsPageLoaded(); }));
  Settle();
  EXPECT_TRUE(scrolled(240, 0));
  View(0)->ProcessWindowEvent(flip);
  EXPECT_EQ(settings->synchronizedScrolling, 1);
  View(0)->ProcessWindowEvent(check);
  EXPECT_TRUE(check.GetChecked());

  // The workspace's zoom reaches both panes.
  mark = Mark();
  CQVContext::Instance().SetCurrentTabKey(kKey.tab);
  SetWorkspaceZoom(2.0f);
  for (int column : {0, 1})
    EXPECT_TRUE(JournalHas("alpha.txt", "SetZoomLevel " + handles_[column] + " 2", mark));
}

// ---- The Design page brought in ----

TEST_F(CompareWorkspaceTest, ImportDesignPageAppliesTheDesignCssAtOnceOnTheSamePageAndAfterLoadingAnother) {
  Type(0, "http://site.test/Page.html");
  ASSERT_TRUE(Loaded(0, "http://site.test/Page.html"));
  Type(1, "http://site.test/Page.html");
  ASSERT_TRUE(Loaded(1, "http://site.test/Page.html"));
  CQVContext::Impl::Data* design = GetContextData({kKey.tab, kWorkspaceModeDesign});
  design->css = css::css_package(css::CssStyleSheetAddress(u"http://site.test/site.css"),
                                 u"body { outline: 7px solid red }");
  auto cssRuns = [&](int column, std::size_t from) {
    Lines found;
    for (const std::string& line : Matching("alpha.txt", "RunJavaScript " + handles_[column] + " ", from))
      if (line.find("outline: 7px") != std::string::npos) found.push_back(line);
    return found.size();
  };

  // The same page (scheme and case aside): applied at once, no reload.
  design->settings.SetUrl("HTTPS://SITE.test/page.html");
  std::size_t mark = Mark();
  workspace_->ImportDesignPage();
  ASSERT_TRUE(Until([&] { return cssRuns(0, mark) == 1u; }));
  Settle();
  EXPECT_TRUE(Matching("alpha.txt", "LoadUri ", mark).empty());
  EXPECT_EQ(cssRuns(1, mark), 0u) << "the right pane is untouched";
  EXPECT_FALSE(View(0)->GetCssPackage().empty());
  EXPECT_TRUE(View(1)->GetCssPackage().empty());
  // A later Refresh empties the pane's package: the reloaded page has none.
  mark = Mark();
  Click(0, Bar::ID_REFRESH);
  ASSERT_TRUE(JournalHas("alpha.txt", "Reload " + handles_[0] + " 0", mark));
  ASSERT_TRUE(Until([&] { return View(0)->IsPageLoaded(); }));
  Settle();
  EXPECT_TRUE(View(0)->GetCssPackage().empty());
  EXPECT_EQ(cssRuns(0, mark), 0u);

  // Another page: the Design page loads in the left pane and the change
  // applies once it completes.
  design->settings.SetUrl("http://site.test/other.html");
  mark = Mark();
  workspace_->ImportDesignPage();
  ASSERT_TRUE(Loaded(0, "http://site.test/other.html"));
  ASSERT_TRUE(Until([&] { return cssRuns(0, mark) == 1u; }));
  Settle();
  EXPECT_EQ(Matching("alpha.txt", "LoadUri ", mark), Lines{Load(0, "http://site.test/other.html")});
  EXPECT_EQ(cssRuns(1, mark), 0u);
  EXPECT_EQ(Pane(1)->GetCurrentUrl(), "http://site.test/Page.html");
  EXPECT_EQ(Pane(0)->GetHistory().GetEntries().back(), "http://site.test/other.html");
}

// ---- Keys, Open, Stop and the Design mode ----

TEST_F(CompareWorkspaceTest, ThePanesKeysActInTheirPaneOnceAndOtherKeysGoOnUp) {
  Type(1, "http://b.test/keys");
  ASSERT_TRUE(Loaded(1, "http://b.test/keys"));
  int opened = 0;
  CQVWorkspaceCompareBrowserView::SetFileChooser([&](wxWindow*) {
    ++opened;
    return wxString();
  });
  // View Source fetches the pane's address: the reader writes it down and
  // answers at once with nothing (an empty page goes to the editor).
  std::vector<wxString> fetched;
  std::mutex fetchedLock;
  SetPageSourceReader([&](const wxString& url, std::string&, const utl::UrlReadLimits&) {
    std::lock_guard<std::mutex> lock(fetchedLock);
    fetched.push_back(url);
    return false;
  });
  auto fetches = [&] {
    std::lock_guard<std::mutex> lock(fetchedLock);
    return fetched;
  };
  constexpr int kF5 = 0x74, kF6 = 0x75;
  constexpr int kDown = 0x100, kCtrl = 0x1;
  const struct {
    const char* name;
    int key, flags;
    const char* reload;  // the journal's Reload argument, or null
    int opens, sources;
  } cases[] = {
      {"F5", kF5, kDown, "1", 0, 0},
      {"Ctrl+F5", kF5, kDown | kCtrl, "0", 0, 0},
      {"Ctrl+R", 'R', kDown | kCtrl, "0", 0, 0},
      {"Ctrl+O", 'O', kDown | kCtrl, nullptr, 1, 0},
      {"Ctrl+U", 'U', kDown | kCtrl, nullptr, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t mark = Mark();
    const std::size_t sources = fetches().size();
    opened = 0;
    main_->keysSeen.clear();
    utl::SendPrivateMessage(View(1), WM_QV_ENGINE_KEYEVENT, 0, utl::CopyOf(CQVKeyEvent{c.key, c.flags}));
    if (c.reload != nullptr) {
      ASSERT_TRUE(JournalHas("alpha.txt", "Reload " + handles_[1] + " " + c.reload, mark));
      ASSERT_TRUE(Until([&] { return View(1)->IsPageLoaded(); }));
    }
    Settle();
    EXPECT_EQ(Matching("alpha.txt", "Reload ", mark).size(), c.reload != nullptr ? 1u : 0u) << "once";
    EXPECT_EQ(opened, c.opens);
    if (c.sources != 0) ASSERT_TRUE(Until([&] { return GetPageSourceBusyFlag() == 0; }));
    ASSERT_EQ(fetches().size(), sources + c.sources);
    if (c.sources != 0) {
      EXPECT_EQ(fetches().back(), "http://b.test/keys") << "the pane's own";
    }
    EXPECT_TRUE(main_->keysSeen.empty()) << main_->keysSeen.front();
    EXPECT_EQ(Pane(1)->GetHistory().GetEntries().size(), 1u);
  }
  // A key the pane does not use goes on to the main window.
  utl::SendPrivateMessage(View(1), WM_QV_ENGINE_KEYEVENT, 0, utl::CopyOf(CQVKeyEvent{kF6, kDown}));
  ASSERT_TRUE(Until([&] { return !main_->keysSeen.empty(); }));
  EXPECT_EQ(main_->keysSeen, Lines{"a02 117 0"});
}

// A scrolling key that neither the page nor the program uses scrolls the
// panes (synchronized) as in every workspace's views, with Auto height on
// and off: a page no taller than its fixed height cannot scroll itself
// either, and a taller one scrolled to its end by End is shown there.
TEST_F(CompareWorkspaceTest, ScrollingKeysNothingUsesScrollThePanesWithAutoHeightOnAndOff) {
  main_->takesKeys = false;
  CQVContextData& settings = GetContextData(kKey)->settings;
  ASSERT_EQ(settings->synchronizedScrolling, 1);
  const int limit = View(1)->GetScrollLimitY();
  ASSERT_GT(limit, 0) << "the browser is taller than its pane";
  constexpr int kEnd = 0x23, kHome = 0x24, kDown = 0x100;
  const auto press = [&](int key) {
    utl::SendPrivateMessage(View(1), WM_QV_ENGINE_KEYEVENT, 0, utl::CopyOf(CQVKeyEvent{key, kDown}));
    Settle();
  };
  const auto both_at = [&](int y) { return View(0)->GetScrollPosY() == y && View(1)->GetScrollPosY() == y; };
  for (const int automatic : {0, 1}) {
    SCOPED_TRACE(automatic != 0 ? "Auto height" : "fixed height");
    settings->automaticSize = automatic;
    press(kEnd);
    EXPECT_TRUE(Until([&] { return both_at(limit); }))
        << View(0)->GetScrollPosY() << " " << View(1)->GetScrollPosY();
    press(kHome);
    EXPECT_TRUE(Until([&] { return both_at(0); }));
  }
}

TEST_F(CompareWorkspaceTest, OpenLoadsTheChosenFilesAddressAndACancelLoadsNothing) {
  const std::string path = dir_.file("my site/50%?\xC3\xA9.html");
  wxString chosen;
  CQVWorkspaceCompareBrowserView::SetFileChooser([&](wxWindow* owner) {
    EXPECT_EQ(owner, Pane(0));
    return chosen;
  });
  std::size_t mark = Mark();
  Click(0, CQVWorkspaceCompareBrowserView::ID_FILE_OPEN);
  Settle();
  EXPECT_TRUE(Matching("alpha.txt", "LoadUri ", mark).empty());

  chosen = wxString::FromUTF8(path);
  const std::string dirUrl = "file://" + dir_.path().string();
  const std::string url = dirUrl + "/my%20site/50%25%3F%C3%A9.html";
  mark = Mark();
  Click(0, CQVWorkspaceCompareBrowserView::ID_FILE_OPEN);
  ASSERT_TRUE(Loaded(0, wxString::FromUTF8(url)));
  EXPECT_EQ(Matching("alpha.txt", "LoadUri ", mark), Lines{Load(0, url)});
  EXPECT_EQ(Pane(0)->GetAddressText(), wxString::FromUTF8(url));
  EXPECT_EQ(Pane(0)->GetHistory().GetEntries().size(), 1u);
}

TEST_F(CompareWorkspaceTest, ViewInDesignSendsThePanesAddressAndStopEndsALoad) {
  Type(0, "http://a.test/shown");
  ASSERT_TRUE(Loaded(0, "http://a.test/shown"));
  wxCommandEvent design(wxEVT_MENU, CQVWorkspaceCompareBrowserView::ID_VIEW_IN_DESIGN);
  View(0)->ProcessWindowEvent(design);
  EXPECT_EQ(main_->messages, std::vector<wxString>{"670 http://a.test/shown"});

  // Stop while a load is underway: the engine is told, and the pane counts
  // as loaded.
  const std::size_t mark = Mark();
  utl::SendPrivateMessage(View(0), WM_QV_LOADURLSTRING, 0, utl::CopyOf(wxString("http://a.test/slow")));
  ASSERT_FALSE(View(0)->IsPageLoaded());
  wxCommandEvent stop(wxEVT_TOOL, Bar::ID_STOP);
  Pane(0)->GetCompareToolBar()->ProcessWindowEvent(stop);
  ASSERT_TRUE(JournalHas("alpha.txt", "Stop " + handles_[0], mark));
  ASSERT_TRUE(Until([&] { return View(0)->IsPageLoaded(); }));
  Settle();
  EXPECT_TRUE(Matching("alpha.txt", "Stop " + handles_[1], mark).empty());
}

}  // namespace
