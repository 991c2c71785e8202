// The main frame's navigation commands and private messages, with the main
// frame in this process on a private X display with a window manager, made
// as the program makes it. The Design workspace is a stand-in without
// browsers: fake browser views join its list and record the messages the
// commands post to them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <wx/textctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/resource_images.h"
#include "app/controls/ribbon_address_bar.h"
#include "app/shell/app_command_ids.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_address_bar_history.h"
#include "app/shell/main_frame.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/qv_ribbon_status_bar.h"
#include "app/shell/ribbon_ids.h"
#include "app/utl/instance_checker.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/utl/window_activation.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_change.h"
#include "app/workspaces/workspace_messages.h"
#include "engine/statistics/statistics_value.h"
#include "tests/app/shell/main_frame_setup.h"
#include "tests/app/shell/main_frame_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;
using qv_test::Counted;
using qv_test::Pump;
using qv_test::ReadFile;

// Tab 0 in Design mode. The fake views, the lists they join and Design() all use this key, so
// tests that look at Design() are looking at tab 0, whichever tab is current.
const CQVWorkspaceKey kDesign{0, kWorkspaceModeDesign};

void Xdo(const std::vector<std::string>& args) {
  qv_test::XdoPumping(args);
}

// Tests act on the frame through command events and private messages, then look for the result in
// the context data, the address bar, the ribbon and the messages that the fake views recorded.
class MainFrameNavigationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qv_test::PrepareMainFrameSuite({"Alpha"}); }

  void SetUp() override { ASSERT_TRUE(qv_test::PrepareMainFrame()); }

  // The fake views are destroyed before the frame and its manager close, so the close does not run
  // with them still alive.
  void TearDown() override {
    views.clear();
    qv_test::CloseMainFrame(manager, frame);
  }

  // Void because gtest's fatal assertions can stand only in functions that return nothing.
  // Activation comes last since it needs the opened frame, and the focus checks need an active
  // window.
  void Open() {
    ASSERT_TRUE(qv_test::OpenMainFrame(manager, frame));
    ASSERT_TRUE(qv_test::ActivateMainFrame(frame.get()));
  }

  // Design becomes the current workspace with two fake browser views.
  void OpenInDesign() {
    Open();
    SetMode(kWorkspaceModeDesign);
    for (const char* name : {"a", "b"}) {
      // Each fake sits behind its own unique_ptr, so the raw pointers given to the lists below
      // stay valid when the vector grows.
      views.push_back(std::make_unique<qv_test::fake_browser_view>(name, log, kDesign));
      GetViewLists(kDesign)->browserViews.Add(views.back().get());
      GetViewLists(kDesign)->views.Add(views.back().get());
    }
  }

  // Sent, not posted, so callers can check the new mode on the next line. The first value carries
  // the frame's address as an integer, the second the mode.
  void SetMode(int mode) {
    utl::SendPrivateMessage(frame->GetWorkspaceTabs(), utl::WM_QV_SETWORKSPACEMODE,
                            reinterpret_cast<std::intptr_t>(frame.get()), mode);
  }

  // Runs the command's handlers before it returns, with no menu or button involved. Settings can
  // therefore be checked right after the call, while messages posted to the views still need the
  // pump in Received.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame.get());
    frame->ProcessWindowEvent(event);
  }

  // The messages each fake view received since the last call, with lParam
  // (the reload flag).
  std::vector<std::pair<unsigned int, std::uintptr_t>> Received(std::size_t index) {
    // The commands post to the views, so pending events are handled first; otherwise a message
    // still in the queue would be missed now and turn up in the next call.
    qv_test::wx_pump_pending();
    std::vector<std::pair<unsigned int, std::uintptr_t>> found;
    const auto& messages = views[index]->target.messages();
    // A view that was not read before starts at 0, so its first read returns everything since the
    // view was made. With 2 messages seen and 3 recorded, a call returns the third and moves the
    // mark to 3.
    if (seen.size() < views.size()) seen.resize(views.size(), 0);
    for (std::size_t i = seen[index]; i < messages.size(); ++i)
      found.emplace_back(messages[i].number, static_cast<std::uintptr_t>(messages[i].lParam));
    seen[index] = messages.size();
    return found;
  }

  CRibbonAddressBar* Bar() { return frame->GetRibbon().GetAddressBar(); }
  wxTextCtrl* HomeEdit() {
    // Null when the ribbon yields no control for this id, or one that is not a text control.
    return dynamic_cast<wxTextCtrl*>(frame->GetRibbon().FindControl(ID_EDIT_HOME_PAGE));
  }
  CQVContext::Impl::Data* Design() { return GetContextData(kDesign); }
  // Copies the list from the top down, so front() is the entry shown first.
  std::vector<wxString> DropDown() {
    std::vector<wxString> items;
    for (unsigned int i = 0; i < Bar()->GetCount(); ++i) items.push_back(Bar()->GetItem(i));
    return items;
  }
  // Puts the text in the bar and runs the command directly, without key events. The first test
  // covers the path from real keystrokes.
  void Type(const wxString& text) {
    Bar()->SetEditText(text);
    Command(ID_ADDRESS_BAR);
  }

  std::unique_ptr<CQuenvarDocManager> manager;
  // A weak reference: it does not own the frame and turns null once the frame is destroyed.
  wxWeakRef<CMainFrame> frame;
  // Declared before the views that are constructed with it, so it is destroyed after them.
  qv_test::call_log log;
  std::vector<std::unique_ptr<qv_test::fake_browser_view>> views;
  std::vector<std::size_t> seen;
};

TEST_F(MainFrameNavigationTest, EnterInTheAddressBarLoadsEveryViewAndKeepsBothHistories) {
  OpenInDesign();
  // The result is dropped on purpose: it moves the mark past whatever opening sent to view 0.
  Received(0);
  // Typed by the user and Enter, as a user meets it.
  Bar()->GetEditCtrl()->SetFocus();
  // Focus arrives through the X server some time after SetFocus, and keys typed before then would
  // go to another window.
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == Bar()->GetEditCtrl(); }));
  Bar()->GetEditCtrl()->ChangeValue(wxString());
  Xdo({"type", "--delay", "1", "http://a.test/One"});
  Xdo({"key", "Return"});
  // The keys also travel through the X server, so the test pumps until the whole address has been
  // stored.
  ASSERT_TRUE(Pump([&] { return Design()->settings.GetUrl() == "http://a.test/One"; }));
  EXPECT_EQ(Received(0), (std::vector<std::pair<unsigned int, std::uintptr_t>>{{WM_QV_LOADURL, 0}}));
  // View 1 was not read before, so this counts from its creation: opening sent it nothing and
  // Enter sent one message.
  EXPECT_EQ(Received(1).size(), 1u);
  EXPECT_EQ(Design()->history.GetEntries().back(), "http://a.test/One");
  EXPECT_EQ(Bar()->GetEditCtrl()->GetValue(), "http://a.test/One") << "the address stays in the field";
  // A second history object loads the same file, which checks what was written to disk and not
  // just the list in memory.
  CQVMainAddressBarHistory stored(wxString::FromUTF8(GetMainAddressBarHistory().GetFile().GetPath()));
  stored.Load();
  ASSERT_FALSE(stored.GetEntries().empty());
  EXPECT_EQ(stored.GetEntries().front(), "http://a.test/One") << "history.dat holds it first";

  // Newest first, each text once.
  Type("http://b.test/Two");
  // An address typed again moves up instead of being added twice: the list goes from One to Two,
  // One and then to One, Two.
  Type("http://a.test/One");
  const std::vector<wxString> items = DropDown();
  // At least two, because the history may hold older entries from before this test.
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[0], "http://a.test/One");
  EXPECT_EQ(items[1], "http://b.test/Two");
  EXPECT_EQ(std::count(items.begin(), items.end(), wxString("http://a.test/One")), 1);

  // Go takes the live text of the field while it has the keyboard.
  Bar()->GetEditCtrl()->SetFocus();
  Bar()->GetEditCtrl()->ChangeValue("nosuchscheme:x");
  Command(ID_GO);
  EXPECT_EQ(Design()->settings.GetUrl(), "nosuchscheme:x") << "stored as typed";
  EXPECT_EQ(DropDown().front(), "nosuchscheme:x");
}

TEST_F(MainFrameNavigationTest, NothingIsLoadedForAnEmptyAddressHistoryStepOrHomePage) {
  OpenInDesign();
  // The history and the address are set directly, so no load is posted, and the new entry is the
  // last one, which leaves Next nowhere to go.
  Design()->history.Add("http://a.test/");
  Design()->settings.SetUrl("http://a.test/");
  Received(0);
  const std::vector<wxString> before = Design()->history.GetEntries();
  const unsigned int dropDown = Bar()->GetCount();

  struct Case {
    const char* name;
    std::function<void()> act;
  };
  // The cases run in this order on one frame and none restores what it changed, such as the
  // emptied home page, so a new case must set up what it needs itself.
  const Case cases[] = {
      {"empty address", [&] { Type(wxString()); }},
      {"Go with an empty field",
       [&] {
         Bar()->GetEditCtrl()->ChangeValue(wxString());
         Command(ID_GO);
       }},
      {"Next at the last entry", [&] { Command(ID_NEXT); }},
      {"empty home page",
       [&] {
         GetGeneralSettings().HomePage = wxString();
         Command(ID_HOME);
       }},
      {"Open cancelled",
       [&] {
         // Replaces the file dialog, which would otherwise wait for a user; an empty path is the
         // answer for a cancelled choice.
         CMainFrame::GetEnvironment().chooseFile = [](wxWindow*) { return wxString(); };
         Command(ID_FILE_OPEN);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act();
    // Comes first because it pumps: a load posted late would be caught here, and the checks below
    // see the settled state.
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(Design()->history.GetEntries(), before);
    EXPECT_EQ(Design()->settings.GetUrl(), "http://a.test/");
    EXPECT_EQ(Bar()->GetCount(), dropDown);
  }
}

TEST_F(MainFrameNavigationTest, BackAndNextFollowTheHistoryAndANewAddressDropsTheForwardEntries) {
  OpenInDesign();
  // The history may already hold the start page, so the expected entries are built on top of what
  // is there.
  const std::vector<wxString> start = Design()->history.GetEntries();
  for (const char* url : {"http://a.test/1", "http://a.test/2", "http://a.test/3"}) Type(url);
  std::vector<wxString> three = start;
  for (const char* url : {"http://a.test/1", "http://a.test/2", "http://a.test/3"}) three.push_back(url);
  Received(0);

  struct Step {
    int command;
    const char* url;
  };
  // From entry 3 the position goes to 2, 1, 2 and 3 again, so both directions are taken twice and
  // the walk ends where it began.
  const Step steps[] = {{ID_BACK, "http://a.test/2"},
                        {ID_BACK, "http://a.test/1"},
                        {ID_NEXT, "http://a.test/2"},
                        {ID_NEXT, "http://a.test/3"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.url);
    Command(step.command);
    EXPECT_EQ(Design()->settings.GetUrl(), step.url);
    EXPECT_EQ(Received(0), (std::vector<std::pair<unsigned int, std::uintptr_t>>{{WM_QV_LOADURL, 0}}));
    EXPECT_EQ(Design()->history.GetEntries(), three) << "no entry is added";
  }
  // Steps from 3 to 2, so that typing address 4 has a forward entry to drop: 1, 2, 3 becomes 1, 2,
  // 4, the same length with a new last entry.
  Command(ID_BACK);
  Type("http://a.test/4");
  three.back() = "http://a.test/4";
  EXPECT_EQ(Design()->history.GetEntries(), three) << "the forward entry is dropped";
  // At the first entry (the start page, as right after the start) Back
  // loads nothing.
  while (Design()->history.GetIndex() > 0) Command(ID_BACK);
  // Drops the loads from walking back, so that a message seen after the next Back can come from
  // that command alone.
  Received(0);
  const std::vector<wxString> before = Design()->history.GetEntries();
  Command(ID_BACK);
  EXPECT_TRUE(Received(0).empty());
  EXPECT_EQ(Design()->history.GetEntries(), before);
}

TEST_F(MainFrameNavigationTest, RefreshReloadAndStopReachEveryBrowserView) {
  OpenInDesign();
  Type("http://a.test/");
  // Drops the load of the typed address in both views, so each list below holds just the one
  // message of its command.
  Received(0);
  Received(1);
  struct Case {
    int command;
    unsigned int message;
    std::uintptr_t flag;
  };
  // Refresh and Reload send the same message and differ in the flag, 1 against 0; Stop has a
  // message of its own.
  const Case cases[] = {
      {ID_REFRESH, WM_QV_RELOAD, 1}, {ID_RELOAD, WM_QV_RELOAD, 0}, {ID_STOP, WM_QV_STOP, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A style sheet goes in before each command, since a package that was empty from the start
    // could not show whether the command emptied it.
    Design()->css.insert(
        css::css_package(css::CssStyleSheetAddress(u"http://a.test/s.css"), u"p { color: red }"));
    Command(c.command);
    const std::vector<std::pair<unsigned int, std::uintptr_t>> expected{{c.message, c.flag}};
    EXPECT_EQ(Received(0), expected);
    EXPECT_EQ(Received(1), expected);
    // True is expected for Refresh and Reload, false for Stop, which must leave the sheet in
    // place.
    EXPECT_EQ(Design()->css.empty(), c.message == WM_QV_RELOAD) << "a refresh empties the CSS package";
    Design()->css = css::css_package();
  }
}

TEST_F(MainFrameNavigationTest, HomeOpenAndTheHomePageCommands) {
  OpenInDesign();
  GetGeneralSettings().HomePage = "http://home.test/Start.html";
  // Home runs only while the Home Page edit shows a page.
  HomeEdit()->ChangeValue(GetGeneralSettings().HomePage);
  Command(ID_HOME);
  EXPECT_EQ(Design()->settings.GetUrl(), "http://home.test/Start.html");

  const std::string file = qv_test::MainFrameFolders().file("My Page.html");
  // The temporary stream closes at the end of the statement, so the file is complete before Open
  // picks it.
  std::ofstream(file) << "<p>x</p>";
  CMainFrame::GetEnvironment().chooseFile = [&](wxWindow*) { return wxString::FromUTF8(file); };
  Command(ID_FILE_OPEN);
  // The space in the file name becomes %20 in the address, while the folder's path is expected
  // unchanged.
  EXPECT_EQ(Design()->settings.GetUrl(),
            "file://" + wxString::FromUTF8(qv_test::MainFrameFolders().path().string()) + "/My%20Page.html");

  // Only the scheme and the host ignore case.
  ASSERT_NE(HomeEdit(), nullptr);
  // ChangeValue sends no text event, so the command on the next line is what takes the edit's text
  // over into the setting.
  HomeEdit()->ChangeValue("HTTP://Example.COM/Docs/");
  Command(ID_EDIT_HOME_PAGE);
  EXPECT_EQ(GetGeneralSettings().HomePage, "http://example.com/Docs/");

  Type("HTTP://Upper.TEST/Path/Page.html");
  Command(ID_USE_CURRENT_PAGE);
  EXPECT_EQ(GetGeneralSettings().HomePage, "HTTP://Upper.TEST/Path/Page.html") << "stored as it is";
  // The edit shows the scheme and host in lower case although the setting keeps the typed form;
  // the path keeps its capitals in both.
  EXPECT_EQ(HomeEdit()->GetValue(), "http://upper.test/Path/Page.html");

  // The options changed the home page: the edit shows it, config.ini has it.
  GetGeneralSettings().HomePage = "http://options.test/Set";
  utl::SendPrivateMessage(frame.get(), utl::WM_QV_HOMEPAGECHANGED);
  EXPECT_EQ(HomeEdit()->GetValue(), "http://options.test/Set");
  EXPECT_NE(
      ReadFile(qv_test::MainFrameFolders().file("config/Quenvar/config.ini")).find("http://options.test/Set"),
      std::string::npos);
}

TEST_F(MainFrameNavigationTest, AddressTextAndTabCaptionMessages) {
  Open();
  // Not while the user types in the field.
  Bar()->GetEditCtrl()->SetFocus();
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == Bar()->GetEditCtrl(); }));
  Bar()->GetEditCtrl()->ChangeValue("typed");
  utl::SendPrivateMessage(frame.get(), utl::WM_QV_SETADDRESSTEXT, 0,
                          utl::CopyOf(wxString("http://engine.test/")));
  EXPECT_EQ(Bar()->GetEditCtrl()->GetValue(), "typed");
  // Otherwise set.
  frame->GetWorkspaceTabs()->SetFocus();
  // The focus must really have left the field, or the message would be ignored as it was above.
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() != Bar()->GetEditCtrl(); }));
  utl::SendPrivateMessage(frame.get(), utl::WM_QV_SETADDRESSTEXT, 0,
                          utl::CopyOf(wxString("http://engine.test/")));
  EXPECT_EQ(Bar()->GetEditCtrl()->GetValue(), "http://engine.test/");
  EXPECT_EQ(Bar()->GetEditText(), "http://engine.test/");

  utl::SendPrivateMessage(frame.get(), utl::WM_QV_SETTABCAPTION, 0,
                          utl::CopyOf(wxString("http://caption.test/")));
  EXPECT_EQ(frame->GetWorkspaceTabs()->GetTabControl()->GetPageText(0), "http://caption.test/");
}

TEST_F(MainFrameNavigationTest, ValidationStateIsStoredAndShownForTheCurrentDesignOnly) {
  Open();
  SetMode(kWorkspaceModeDesign);
  frame->OnNewTab();  // tab 1, in View
  ASSERT_EQ(CQVContext::Instance().GetCurrentTabKey(), 1);
  // Tab 1 visits Design and goes back to View, so that it has data for both modes while View is on
  // show, as the cases below need.
  SetMode(kWorkspaceModeDesign);
  SetMode(kWorkspaceModeView);
  CExMFCRibbonStatusBarPane* pane = frame->GetRibbonStatusBar()->GetValidationPane();
  ASSERT_NE(pane, nullptr);
  // The expected text for the cases that must not show. It holds because the showing case comes
  // last; a non-showing case after it would find the pane already changed.
  const wxString shown = pane->GetText();

  struct Case {
    const char* name;
    CQVWorkspaceKey key;
    bool shows;
  };
  const Case cases[] = {{"another tab's Design", {0, kWorkspaceModeDesign}, false},
                        {"the current tab's View", {1, kWorkspaceModeView}, false},
                        {"the current tab's Design while it shows View", {1, kWorkspaceModeDesign}, true}};
  // Raised before each use, so the cases carry 2, 3 and 4 errors and a state left by an earlier
  // case cannot pass for the new one.
  int errors = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CQVValidationState state{0, 0, ++errors, 7};
    utl::SendPrivateMessage(frame.get(), utl::WM_QV_VALIDATIONSTATE, utl::CopyOf(c.key), utl::CopyOf(state));
    EXPECT_EQ(GetContextData(c.key)->settings->validation, state) << "stored";
    const wxString expected = c.shows ? CQVRibbonStatusBar::ValidationText(0, errors, 7) : shown;
    EXPECT_EQ(pane->GetText(), expected);
  }
}

TEST_F(MainFrameNavigationTest, AValidationStateFromAWorkerEndsAtItsBoundWhileTheInterfaceIsBusy) {
  Open();
  SetMode(kWorkspaceModeDesign);
  const CQVValidationState state{0, 1, 0, 2};
  // Starts with a value, so an empty answer can come only from the send itself.
  std::optional<utl::LResult> answer{42};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // The handler needs the interface thread, which is blocked in join below. Without the 200 ms
    // bound the two threads would wait for each other for ever.
    answer = utl::SendPrivateMessage(frame.get(), utl::WM_QV_VALIDATIONSTATE, utl::CopyOf(kDesign),
                                     utl::CopyOf(state), 200ms);
    done = true;
  });
  // The interface thread is busy (pumps nothing) until the worker gave up.
  worker.join();
  EXPECT_TRUE(done);
  EXPECT_FALSE(answer.has_value()) << "the send ended at its bound";
  // Handled once, later, from the copy.
  ASSERT_TRUE(Pump([&] { return GetContextData(kDesign)->settings->validation == state; }));
}

TEST_F(MainFrameNavigationTest, FolderChangeProjectsChangeAndImportToDesign) {
  Open();
  // The frame's timer takes the flag back at its next tick (a reload for
  // the change): stopped, it cannot do so between the message and the look.
  frame->GetTimer().Stop();
  // Cleared first, so that the 1 awaited below comes from the message.
  frame->SetFolderChanged(0);
  utl::PostPrivateMessage(frame.get(), utl::WM_QV_DIRECTORYCHANGED);
  ASSERT_TRUE(Pump([&] { return frame->GetFolderChanged() == 1; }));

  // Starts from View, so the import has to switch the mode and a workspace change is sent.
  SetMode(kWorkspaceModeView);
  // The counter may already be above zero from earlier work in this process, so the check is on
  // the increase.
  const int imports = Counted(u"workspace_design_n");
  std::vector<CQVWorkspaceChange> changes;
  frame->Bind(
      utl::EVT_PRIVATE_MESSAGE,
      [&](utl::PrivateMessageEvent& message) {
        changes.push_back(*message.LParamAs<CQVWorkspaceChange>());
        // Lets the frame's own handler run as well; without it this listener would swallow the
        // message.
        message.Skip();
      },
      utl::WM_QV_WORKSPACECHANGED);
  utl::SendPrivateMessage(frame.get(), utl::WM_QV_IMPORTTODESIGN, 0,
                          utl::CopyOf(wxString("http://import.test/")));
  EXPECT_EQ(Counted(u"workspace_design_n"), imports + 1);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].newMode, kWorkspaceModeDesign);
  EXPECT_EQ(CQVContext::Instance().GetCurrentTab()->mode, kWorkspaceModeDesign);
  EXPECT_EQ(Design()->settings.GetUrl(), "http://import.test/");
}

TEST_F(MainFrameNavigationTest, ASecondStartsAddressLoadsInTheCurrentWorkspace) {
  Open();
  SetMode(kWorkspaceModeDesign);
  // Plays the second start: it writes the command line that the frame, given the same checker
  // below, picks up when the message arrives.
  utl::InstanceChecker checker(qv_test::MainFrameFolders().file("instance"));
  frame->PublishInstance(checker);
  Design()->settings.SetUrl("http://before.test/");

  // An empty field navigates nothing.
  checker.WriteCommandLine(wxString());
  utl::SendPrivateMessage(frame.get(), utl::WM_QV_OPENCOMMANDLINE);
  EXPECT_EQ(Design()->settings.GetUrl(), "http://before.test/");

  checker.WriteCommandLine("http://second.test/Start");
  utl::SendPrivateMessage(frame.get(), utl::WM_QV_OPENCOMMANDLINE);
  EXPECT_EQ(Design()->settings.GetUrl(), "http://second.test/Start");
  EXPECT_EQ(Design()->history.GetEntries().back(), "http://second.test/Start");
}

TEST_F(MainFrameNavigationTest, ANewTabTracksTheProjectOpensTheDefaultWorkspaceAndFocusesTheAddressBar) {
  Open();
  CQVContext& context = CQVContext::Instance();
  const int counted = Counted(u"new_project_tab_n");

  struct Case {
    int defaultWorkspace;
    int mode;
  };
  // The setting's value and the mode it must open: 1 gives View, 0 gives Design, and 5 opens no
  // workspace.
  const Case cases[] = {{1, kWorkspaceModeView}, {0, kWorkspaceModeDesign}, {5, kWorkspaceModeNone}};
  int tabs = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defaultWorkspace);
    GetGeneralSettings().DefaultWorkspace = c.defaultWorkspace;
    // Takes the focus away from the address bar, so that finding it there afterwards proves the
    // command moved it.
    frame->GetWorkspaceTabs()->SetFocus();
    Command(ID_NEW_TAB);
    ++tabs;
    EXPECT_EQ(static_cast<int>(frame->GetWorkspaceTabs()->GetTabControl()->GetPageCount()), tabs);
    EXPECT_EQ(context.GetCurrentTab()->mode, c.mode);
    ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == Bar()->GetEditCtrl(); }));
    long from = -1, to = -1;
    Bar()->GetEditCtrl()->GetSelection(&from, &to);
    // A selection from 0 to the last position covers the whole address, so the next key typed
    // replaces it.
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, Bar()->GetEditCtrl()->GetLastPosition());
  }
  // One count per new tab, including the one that opened no workspace.
  EXPECT_EQ(Counted(u"new_project_tab_n"), counted + 3);
}

}  // namespace
