// The main frame's engine pane, workspace, tool, guide and zoom commands,
// with the main frame in this process on a private X display with a window
// manager, made as the program makes it with five engines named in its
// list. The workspaces are stand-ins: fake views and frames join the
// current workspace's lists and write down what the commands do to them;
// the web tool and the editor are the stand-ins' records; the validator starts
// its validation.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/combobox.h>
#include <wx/timer.h>

#include <dirent.h>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/controls/resource_images.h"
#include "app/editor/editor_frame.h"
#include "app/editor/editor_tabbed_view.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_frame.h"
#include "app/shell/main_frame_command_ids.h"
#include "app/shell/main_ribbon.h"
#include "app/shell/project_list.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/qv_profile.h"
#include "app/shell/ribbon_ids.h"
#include "app/shell/shell_ids.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/webtools/page_validation.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_layout_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/webtools/web_tool_validator_frame.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace_change.h"
#include "app/workspaces/workspace_messages.h"
#include "engine/statistics/statistics_value.h"
#include "tests/app/shell/main_frame_setup.h"
#include "tests/app/shell/main_frame_test_support.h"
#include "tests/app/webtools/html_tab_state.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/temp_dir.h"
#include "tests/support/validator_stub.h"
#include "tests/support/wx_app.h"
#include "tests/support/xdo.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;
using qv_test::Counted;
using qv_test::Pump;
using qv_test::ReadFile;

// Children of this process that have ended and not been reaped.
int ZombieChildren() {
  // The count covers direct children of this process only. A return of -1 says that /proc could
  // not be opened, so a caller waiting for 0 fails instead of passing without having looked.
  int zombies = 0;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return -1;
  while (dirent* entry = ::readdir(proc)) {
    const std::string stat = ReadFile(std::string("/proc/") + entry->d_name + "/stat");
    // In a process's stat line the command name stands in parentheses and may itself hold spaces
    // or a ')'. Searching from the end finds the parenthesis that closes the name, so the fields
    // after it are read at the right place.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    // The two fields after the name are the state letter and the parent's process id; for "123 (my
    // app) Z 45 ..." they give 'Z' and 45. A line that does not yield both is passed over.
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    if (parent == ::getpid() && state == 'Z') ++zombies;
  }
  ::closedir(proc);
  return zombies;
}

// Acts once a top-level GTK window of the title is the active window (the
// dialogs run their own loops, so the test's steps run from a timer).
class WhenActive : public wxTimer {
 public:
  // The timer starts at once, so the object must exist before the command that opens the dialog.
  // That command returns only after the dialog has closed, and the ticks arrive through the
  // dialog's own loop.
  WhenActive(const std::string& title, std::function<void()> action)
      : title_(title), action_(std::move(action)) {
    Start(30);
  }
  void Notify() override {
    GList* windows = gtk_window_list_toplevels();
    bool found = false;
    for (GList* at = windows; at != nullptr; at = at->next) {
      GtkWindow* window = GTK_WINDOW(at->data);
      const char* title = gtk_window_get_title(window);
      // The title alone is not enough: keys sent by xdotool go to the window that has the focus,
      // so the window must be active and mapped before the action types into it.
      if (title != nullptr && title_ == title && gtk_window_is_active(window) &&
          gtk_widget_get_mapped(GTK_WIDGET(window)))
        found = true;
    }
    // GTK hands over the list but not the windows in it, so only the list is freed.
    g_list_free(windows);
    if (!found) return;
    // Stopped before the action runs, so that the action happens once even if it lets further
    // timer events through.
    Stop();
    action_();
  }

 private:
  std::string title_;
  std::function<void()> action_;
};

// The tests address engines by their place, kEngine0 + 0 to kEngine0 + 4, and not by these names.
// There must be five: Design shows four panes at most, so a full workspace still leaves an engine
// that is refused.
const char* const kEngines[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};

// Each test gets a main frame of its own, while the settings, the profile and the counters belong
// to the process and live on from test to test. SetMode comes before AddView, because the fakes
// join the workspace that key names.
class MainFrameCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qv_test::PrepareMainFrameSuite(std::vector<const char*>(std::begin(kEngines), std::end(kEngines)));
  }

  // The editor settings are set here because an earlier test in the same process may have changed
  // them. The frame's timer is stopped so that its ticks do not mix with the commands a test
  // sends.
  void SetUp() override {
    ASSERT_TRUE(qv_test::PrepareMainFrame());
    GetGeneralSettings().ExternalEditor = 0;
    GetGeneralSettings().EditorEmptyDocument = 0;
    ASSERT_TRUE(qv_test::OpenMainFrame(manager, frame));
    frame->GetTimer().Stop();
    qv_test::wx_pump_pending();
  }

  // The order matters: the view lists hold plain pointers to the fakes, so the fakes leave the
  // lists before the main frame closes. An editor frame left open by a test is destroyed before
  // that as well.
  void TearDown() override {
    RemoveFakes();
    if (GetEditorFrameHolder().frame != nullptr) GetEditorFrameHolder().frame->Destroy();
    qv_test::CloseMainFrame(manager, frame);
  }

  // Switches by the same private message the frame uses for its workspace commands: the frame as
  // the first value, the mode as the second. The key is then built from the current tab and the
  // mode asked for; it is not read back from the tab.
  void SetMode(int mode) {
    utl::SendPrivateMessage(frame->GetWorkspaceTabs(), utl::WM_QV_SETWORKSPACEMODE,
                            reinterpret_cast<std::intptr_t>(frame.get()), mode);
    key = {CQVContext::Instance().GetCurrentTabKey(), mode};
  }

  // The handlers have run when this returns, but work they post needs a pump afterwards. The
  // command's enabled state is not asked first, so a test can also deliver a command that is
  // disabled.
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame.get());
    frame->ProcessWindowEvent(event);
  }

  struct State {
    bool enabled, checked;
    bool operator==(const State& o) const { return enabled == o.enabled && checked == o.checked; }
  };
  // What the state handler says of the command: enabled (true when left
  // alone) and checked.
  State StateOf(int id) {
    wxUpdateUIEvent event(id);
    event.SetEventObject(frame.get());
    frame->ProcessWindowEvent(event);
    // Each value counts only if a handler set it. A command whose handlers never check it reads as
    // unchecked, and one that no handler enables or disables reads as enabled.
    return {!event.GetSetEnabled() || event.GetEnabled(), event.GetSetChecked() && event.GetChecked()};
  }

  // The view stores the key it was added under, so RemoveFakes finds its workspace after the test
  // has switched modes. The reference stays valid until RemoveFakes: the vector owns the views
  // through pointers, so its growth does not move them.
  qv_test::fake_browser_view& AddView(const std::string& name) {
    views.push_back(std::make_unique<qv_test::fake_browser_view>(name, log, key));
    GetViewLists(key)->browserViews.Add(views.back().get());
    GetViewLists(key)->views.Add(views.back().get());
    return *views.back();
  }
  void RemoveFakes() {
    for (auto& view : views) {
      GetViewLists(view->key)->browserViews.Remove(view.get());
      GetViewLists(view->key)->views.Remove(view.get());
    }
    views.clear();
    // Frames carry no key of their own and are taken out of the workspace that key names now. A
    // test that adds a frame must therefore end in the workspace it added the frame to.
    for (auto& f : frames) GetViewLists(key)->frames.Remove(f.get());
    frames.clear();
  }

  // Null when the current tab's pane is not a CQVWebTool, so callers assert on it. The pane
  // belongs to the tab and not to a mode, which lets the tests keep the pointer across mode
  // switches.
  CQVWebTool* WebTool() {
    return dynamic_cast<CQVWebTool*>(CQVContext::Instance().GetCurrentTab()->webToolPane);
  }
  // Reaches the settings of either mode of the current tab, whether or not that mode is the one
  // shown.
  CQVContextData::Impl& Settings(int mode) {
    return *GetContextData({CQVContext::Instance().GetCurrentTabKey(), mode})->settings;
  }
  // Null when the ribbon has no such control or when it is not a combo box; callers assert before
  // using it.
  wxComboBox* Combo(int id) { return dynamic_cast<wxComboBox*>(frame->GetRibbon().FindControl(id)); }

  std::unique_ptr<CQuenvarDocManager> manager;
  wxWeakRef<CMainFrame> frame;
  // Declared before the views and frames, so it is destroyed after the fakes that write into it.
  qv_test::call_log log;
  std::vector<std::unique_ptr<qv_test::fake_browser_view>> views;
  std::vector<std::unique_ptr<qv_test::fake_frame>> frames;
  CQVWorkspaceKey key;
};

// Engine i has the command kEngine0 + i.
constexpr int kEngine0 = static_cast<int>(ID_BROWSER_FIRST);

TEST_F(MainFrameCommandsTest, DesignShowsAtMostFourPanesAndTheCommandsSayWhichCanBeAdded) {
  SetMode(kWorkspaceModeDesign);
  // Starting with nothing shown makes the four toggles that follow fill the workspace exactly:
  // engines 0, 1 and 2 and the image pane.
  Settings(kWorkspaceModeDesign).engineShown.clear();
  Settings(kWorkspaceModeDesign).imagePanelShown = 0;
  for (int id : {kEngine0, kEngine0 + 1, kEngine0 + 2, ID_IMAGE_PANE}) Command(id);
  struct Case {
    int id;
    // A shown pane's command stays enabled in a full workspace, since it is the way to take the
    // pane away. Only the commands that would add a fifth pane are disabled.
    State state;
  } full[] = {{kEngine0, {true, true}},
              {kEngine0 + 2, {true, true}},
              {ID_IMAGE_PANE, {true, true}},
              {kEngine0 + 3, {false, false}},
              {kEngine0 + 4, {false, false}}};
  for (const Case& c : full) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(StateOf(c.id), c.state);
  }
  // One pane goes: the hidden engines can be added again.
  Command(kEngine0 + 1);
  EXPECT_EQ(StateOf(kEngine0 + 1), (State{true, false}));
  EXPECT_EQ(StateOf(kEngine0 + 3), (State{true, false}));
  // Four engines without the image: the image command is disabled too.
  Command(ID_IMAGE_PANE);
  // Engines 0 and 2 are left after the image pane went. These two commands bring the count back to
  // four, this time with engines alone.
  Command(kEngine0 + 3);
  Command(kEngine0 + 4);
  EXPECT_EQ(StateOf(ID_IMAGE_PANE), (State{false, false}));
  EXPECT_EQ(StateOf(kEngine0 + 1), (State{false, false}));
  EXPECT_EQ(StateOf(kEngine0 + 4), (State{true, true}));
  // A disabled command that arrives anyway (a shortcut) adds no fifth pane.
  Command(ID_IMAGE_PANE);
  Command(kEngine0 + 1);
  EXPECT_EQ(Settings(kWorkspaceModeDesign).imagePanelShown, 0);
  EXPECT_EQ(Settings(kWorkspaceModeDesign).engineShown[1], 0);
}

TEST_F(MainFrameCommandsTest, ViewFollowsTheEngineMapAndCompareChecksExactlyOneEngine) {
  SetMode(kWorkspaceModeView);
  // Written straight into the settings, so the commands must start from the stored map: engine 1
  // goes from 1 to 0 with the first toggle and back to 1 with the second.
  Settings(kWorkspaceModeView).engineShown = {{0, 1}, {1, 1}, {2, 1}};
  Command(kEngine0 + 1);
  EXPECT_EQ(StateOf(kEngine0), (State{true, true}));
  EXPECT_EQ(StateOf(kEngine0 + 1), (State{true, false}));
  Command(kEngine0 + 1);
  EXPECT_EQ(StateOf(kEngine0 + 1), (State{true, true}));

  SetMode(kWorkspaceModeCompare);
  // The order moves both down and up the list, so each choice must also uncheck the engine chosen
  // before it.
  for (int chosen : {2, 0, 4}) {
    Command(kEngine0 + chosen);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(StateOf(kEngine0 + i).checked, i == chosen) << chosen << " " << i;
  }
}

TEST_F(MainFrameCommandsTest, TheLastEnginePaneTakesTheWebToolAndItsCssAlong) {
  SetMode(kWorkspaceModeDesign);
  CQVWebTool* pane = WebTool();
  ASSERT_NE(pane, nullptr);
  // Engine 1 and the image pane shown, as their commands show them.
  Command(kEngine0 + 1);
  Command(ID_IMAGE_PANE);
  pane->TurnOn();
  ASSERT_TRUE(pane->IsPaneShown());
  // Set by hand so that the later check for 0 proves that the flag was cleared. The style sheet
  // inserted next serves the same end for the CSS.
  pane->GetController()->reopen = 1;
  GetContextData(key)->css.insert(
      css::css_package(css::CssStyleSheetAddress(u"http://a.test/s.css"), u"p { margin: 0 }"));

  // Another engine joins: the tool stays and follows the engines, its
  // Layout tab collecting the engines' answers again (none here).
  CQVWebToolHtmlLayoutView* layout = pane->GetController()->GetHtmlLayoutView();
  ASSERT_NE(layout, nullptr);
  // A stale entry. With no engine answering, a fresh collection leaves the list empty, so its
  // disappearance shows that the tab collected again.
  layout->m_entries.push_back({"old", {}});
  Command(kEngine0 + 2);
  EXPECT_TRUE(pane->IsPaneShown());
  EXPECT_TRUE(layout->m_entries.empty());
  // Both engines go (the image pane stays): the tool goes with its CSS.
  Command(kEngine0 + 2);
  EXPECT_TRUE(pane->IsPaneShown());
  Command(kEngine0 + 1);
  EXPECT_FALSE(pane->IsPaneShown());
  // With the flag left at 1, coming back to Design would open the pane again; the round trip
  // through View at the end of the test depends on this 0.
  EXPECT_EQ(pane->GetController()->reopen, 0);
  EXPECT_TRUE(GetContextData(key)->css.empty());
  // An engine comes back: the tool does not, nor after a visit elsewhere.
  Command(kEngine0 + 1);
  EXPECT_FALSE(pane->IsPaneShown());
  SetMode(kWorkspaceModeView);
  SetMode(kWorkspaceModeDesign);
  EXPECT_FALSE(pane->IsPaneShown());
}

TEST_F(MainFrameCommandsTest, OnlyTheFirstEngineToggleLoadsTheBackgroundDocumentAndValidates) {
  qv_test::validator_stub validator;
  // Every request gets this answer, so a second validation would show up in the number of requests
  // and not as an error.
  validator.otherwise(qv_test::validator_stub::verdict("Invalid", 3, 1));
  CQVProfile& profile = GetAppProfile();
  // The profile is shared by the whole process, so the address is kept here and written back at
  // the end.
  const wxString oldAddress = profile.GetProfileString(kValidatorSettingsSection, kValidatorAddressEntry);
  profile.WriteProfileString(kValidatorSettingsSection, kValidatorAddressEntry, validator.address());
  SetMode(kWorkspaceModeDesign);
  CQVWebTool* pane = WebTool();
  ASSERT_NE(pane, nullptr);
  // The load and the validation must happen with the tool hidden, and must not open it.
  pane->HidePane();
  // The flag is static and an earlier test may have used it up; setting it makes the next engine
  // toggle the first again.
  CMainFrame::FirstEngineToggle() = 1;
  GetContextData(key)->settings.SetUrl("http://first.test/");
  // A start would show the running state at once.
  const CQVValidationState before{0, 0, 5, 5};
  GetContextData(key)->settings->validation = before;
  Command(ID_IMAGE_PANE);
  EXPECT_EQ(GetContextData(key)->settings->validation, before) << "the image pane is no engine";
  Command(kEngine0);
  EXPECT_EQ(pane->GetController()->GetUrl(), "http://first.test/");
  EXPECT_EQ(qv_test::TreeState(*pane->GetController()), "loading");
  // The last two numbers are the 3 and the 1 the stub was told to answer. The state reaches them
  // only through the event loop, hence the pump.
  const CQVValidationState verdict{0, 0, 3, 1};
  EXPECT_TRUE(qv_test::Pump([&] { return GetContextData(key)->settings->validation == verdict; }));
  ASSERT_EQ(validator.requests().size(), 1u);
  EXPECT_EQ(qv_test::validator_stub::requested_address(validator.requests()[0]), "http://first.test/");
  EXPECT_FALSE(pane->IsPaneShown());
  // Emptied here: a second load would show the loading item again.
  pane->GetController()->GetHtmlInspector().ClearTree();
  Command(kEngine0);
  Command(kEngine0 + 1);
  EXPECT_EQ(pane->GetController()->GetUrl(), "http://first.test/");
  EXPECT_EQ(qv_test::TreeState(*pane->GetController()), "empty");
  EXPECT_EQ(GetContextData(key)->settings->validation, verdict) << "no second validation started";
  profile.WriteProfileString(kValidatorSettingsSection, kValidatorAddressEntry, oldAddress);
}

TEST_F(MainFrameCommandsTest, AWorkspaceModeIsCountedAndSentEvenWhenItIsCurrent) {
  SetMode(kWorkspaceModeDesign);
  // What reaches the tabbed view: the mode asked for, with the main frame.
  std::vector<std::pair<std::intptr_t, std::intptr_t>> asked;
  // The handler only listens: Skip passes the message on to the view's own handler. Without it the
  // switch to Compare checked at the end would not happen.
  frame->GetWorkspaceTabs()->Bind(
      utl::EVT_PRIVATE_MESSAGE,
      [&](utl::PrivateMessageEvent& message) {
        asked.emplace_back(message.GetWParam(), message.GetLParam());
        message.Skip();
      },
      utl::WM_QV_SETWORKSPACEMODE);
  // The counters keep their totals between tests, so the checks compare with the value read before
  // the command.
  const int design = Counted(u"workspace_design_n");
  const int compare = Counted(u"workspace_compare_n");
  Command(ID_WORKSPACE_DESIGN);
  EXPECT_EQ(Counted(u"workspace_design_n"), design + 1);
  const std::pair<std::intptr_t, std::intptr_t> toDesign{reinterpret_cast<std::intptr_t>(frame.get()),
                                                         kWorkspaceModeDesign};
  // Comparing the whole list also proves that exactly one message was sent, although Design was
  // already the current mode.
  EXPECT_EQ(asked, (std::vector<std::pair<std::intptr_t, std::intptr_t>>{toDesign}));
  Command(ID_WORKSPACE_COMPARE);
  EXPECT_EQ(Counted(u"workspace_compare_n"), compare + 1);
  EXPECT_EQ(CQVContext::Instance().GetCurrentTab()->mode, kWorkspaceModeCompare);
}

TEST_F(MainFrameCommandsTest, TheExternalEditorGetsItsPathAloneAndIsReaped) {
  qv_test::temp_dir dir;
  const std::string out = dir.file("args");
  // The name holds a space, both kinds of quotes, a semicolon and a dollar sign. A shell would
  // split or expand it, so the script runs only if the path is passed on as it stands.
  const std::string script = dir.file("my \"ed'itor; $x.sh");
  {
    std::ofstream file(script);
    // The output is written under another name and then moved into place, so once the file exists
    // it is complete, and the wait below may read it at once.
    file << "#!/bin/sh\n{ printf '%s\\n' \"$0\" \"$#\"; } > '" << out << ".tmp' && mv '" << out << ".tmp' '"
         << out << "'\n";
  }
  ::chmod(script.c_str(), 0700);
  GetGeneralSettings().ExternalEditor = 1;
  GetGeneralSettings().EditorEmptyDocument = 1;
  GetGeneralSettings().ExternalEditorPath = wxString::FromUTF8(script);
  const int shown = Counted(u"show_editor_n");
  Command(ID_EDITOR);
  EXPECT_EQ(Counted(u"show_editor_n"), shown + 1);
  ASSERT_TRUE(Pump([&] { return ::access(out.c_str(), F_OK) == 0; }));
  // The script prints its own path and the number of its arguments: the path as given, then 0.
  EXPECT_EQ(ReadFile(out), script + "\n0\n") << "one argument: the program itself";
  EXPECT_EQ(GetEditorFrameHolder().frame, nullptr) << "the internal editor stays closed";
  EXPECT_TRUE(Pump([&] { return ZombieChildren() == 0; })) << "the ended editor was reaped";

  // Paths that cannot run start nothing and show nothing.
  const std::string plain = dir.file("plain.txt");
  std::ofstream(plain) << "text\n";
  // In order: a file that is not there, a directory, a file without the right to execute, and no
  // path at all.
  const std::string cases[] = {dir.file("missing"), dir.path().string(), plain, ""};
  // A message box would be one more top-level window, so an unchanged count shows that a failed
  // start stays silent.
  const size_t windows = wxTopLevelWindows.size();
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(CMainFrame::StartExternalEditor(wxString::FromUTF8(path)));
    GetGeneralSettings().ExternalEditorPath = wxString::FromUTF8(path);
    Command(ID_EDITOR);
    qv_test::wx_pump_pending();
    EXPECT_EQ(wxTopLevelWindows.size(), windows);
    // The process's other children (engine hosts, xdotool) are reaped by
    // their own waiters, a moment after they end: none may stay.
    EXPECT_TRUE(Pump([&] { return ZombieChildren() == 0; }));
  }
  // One successful use and four failed ones: the command is counted each time, whether or not an
  // editor starts.
  EXPECT_EQ(Counted(u"show_editor_n"), shown + 5);
  EXPECT_TRUE(frame->IsShown());
}

TEST_F(MainFrameCommandsTest, TheInternalEditorGetsAnEmptyDocumentOnEveryUseWhenSetSo) {
  GetGeneralSettings().ExternalEditor = 0;
  GetGeneralSettings().EditorEmptyDocument = 1;
  Command(ID_EDITOR);
  ASSERT_NE(GetEditorFrameHolder().frame, nullptr);
  Command(ID_EDITOR);
  // The first use opens the editor with one empty document and the second adds another to the same
  // frame. With the setting off, the third use leaves the count at two.
  EXPECT_EQ(GetEditorFrameHolder().frame->GetTabbedView()->GetTabCount(), 2);
  GetGeneralSettings().EditorEmptyDocument = 0;
  Command(ID_EDITOR);
  EXPECT_EQ(GetEditorFrameHolder().frame->GetTabbedView()->GetTabCount(), 2);
}

TEST_F(MainFrameCommandsTest, AWebToolClosedWithItsCommandStaysClosedAfterASwitch) {
  SetMode(kWorkspaceModeDesign);
  // The command is there only while the workspace shows pages.
  AddView("a");
  CQVWebTool* pane = WebTool();
  ASSERT_NE(pane, nullptr);
  // The command toggles, so the pane must be hidden for the first use to turn it on.
  pane->HidePane();
  // Leaves content in the Style tab, so that "empty" after turning on means that it was cleared
  // and not that it had never been filled.
  qv_test::MarkStyle(*pane->GetController());
  Command(ID_WEB_TOOL);
  EXPECT_TRUE(pane->IsPaneShown());
  // Turned on without a page: every tool is cleared, once.
  EXPECT_EQ(qv_test::StyleTab(*pane->GetController()), "empty");
  EXPECT_EQ(qv_test::TreeState(*pane->GetController()), "empty");
  Command(ID_WEB_TOOL);
  EXPECT_FALSE(pane->IsPaneShown());
  // Closing by command must not ask for a reopening, or the switch to View and back would show the
  // pane again.
  EXPECT_EQ(pane->GetController()->reopen, 0);
  SetMode(kWorkspaceModeView);
  SetMode(kWorkspaceModeDesign);
  EXPECT_FALSE(pane->IsPaneShown());
}

TEST_F(MainFrameCommandsTest, SelectingAndTrackingAProjectStartsAndStopsTheWatch) {
  qv_test::temp_dir site;
  ProjectList& projects = GetProjectList();
  // The list is changed in memory, so the frame has to take it in through RestoreTrackedProject
  // before "Site" can be picked in the selector.
  projects.projects = {{"Site", wxString::FromUTF8(site.path().string())}};
  frame->RestoreTrackedProject();
  GetGeneralSettings().AutoRefresh = 1;
  wxComboBox* selector = Combo(ID_SELECT_PROJECT);
  ASSERT_NE(selector, nullptr);
  const int selected = Counted(u"select_project_n");

  // Setting the selection from code sends no event in wxWidgets, so the command is sent
  // separately, as it is for the zoom further down.
  selector->SetStringSelection("Site");
  Command(ID_SELECT_PROJECT);
  EXPECT_EQ(frame->GetFolderMonitor().GetPath(), wxString::FromUTF8(site.path().string()));
  EXPECT_EQ(Counted(u"select_project_n"), selected + 1);

  Command(ID_TRACK_CHANGES);
  EXPECT_EQ(GetGeneralSettings().AutoRefresh, 0);
  EXPECT_TRUE(frame->GetFolderMonitor().GetPath().empty()) << "off stops the watch at once";
  Command(ID_TRACK_CHANGES);
  EXPECT_EQ(GetGeneralSettings().AutoRefresh, 1);
  EXPECT_EQ(frame->GetFolderMonitor().GetPath(), wxString::FromUTF8(site.path().string()));

  selector->SetStringSelection("");
  Command(ID_SELECT_PROJECT);
  EXPECT_TRUE(frame->GetFolderMonitor().GetPath().empty());
  // Choosing the empty entry ends the watch but is not counted as selecting a project.
  EXPECT_EQ(Counted(u"select_project_n"), selected + 1);
  // The project list and the settings outlive this test, so both are put back.
  projects.projects.clear();
  GetGeneralSettings().AutoRefresh = 0;
}

TEST_F(MainFrameCommandsTest, ValidatePageImportAndTheHideCommands) {
  SetMode(kWorkspaceModeView);
  CQVWebTool* pane = WebTool();
  ASSERT_NE(pane, nullptr);
  CQVWebToolValidatorFrame* validator = pane->GetTabbedView()->GetValidatorFrame();
  ASSERT_NE(validator, nullptr);
  Command(ID_VALIDATE_PAGE);
  EXPECT_EQ(validator->GetCurrentJob(), 0u) << "View: nothing";

  SetMode(kWorkspaceModeDesign);
  pane->HidePane();
  RemoveFakes();
  AddView("a");
  // The Design page lies on this machine: Options lets it be sent.
  CQVProfile& profile = GetAppProfile();
  const wxString oldLocal = profile.GetProfileString(kValidatorSettingsSection, kValidateLocalPagesEntry);
  profile.WriteProfileString(kValidatorSettingsSection, kValidateLocalPagesEntry, "1");
  Command(ID_VALIDATE_PAGE);
  // Written back right after the command and before the checks, so a failed check cannot leave the
  // option on for later tests.
  profile.WriteProfileString(kValidatorSettingsSection, kValidateLocalPagesEntry, oldLocal);
  EXPECT_TRUE(pane->IsPaneShown());
  EXPECT_EQ(pane->GetTabbedView()->GetActiveTab(), CQVWebToolTabbedView::kValidatorTab);
  EXPECT_EQ(validator->GetCurrentJob(), 1u) << "one validation started";
  EXPECT_EQ(pane->GetController()->GetValidatorState().busy, 1);

  const int imports = Counted(u"import_page_from_design_mode_n");
  Command(ID_IMPORT);
  EXPECT_EQ(Counted(u"import_page_from_design_mode_n"), imports + 1);

  frames.push_back(std::make_unique<qv_test::fake_frame>("f", log));
  // Added under the Design key, which stays current to the end of the test, so RemoveFakes finds
  // the frame there.
  GetViewLists(key)->frames.Add(frames.back().get());
  // Drops what the fakes have noted so far; the lists compared below then hold only the calls of
  // the three hide commands.
  log.clear();
  Command(ID_HIDE_TITLEBARS);
  Command(ID_HIDE_TOOLBARS);
  Command(ID_HIDE_RULERS);
  EXPECT_EQ(GetViewLists(key)->frames.AreTitleBarsShown(), 0);
  EXPECT_EQ(GetViewLists(key)->frames.AreToolBarsShown(), 0);
  EXPECT_EQ(GetViewLists(key)->views.AreRulersShown(), 0);
  EXPECT_EQ(log.of("f"), (std::vector<std::string>{"ShowTitleBar 0", "ShowToolBar 0"}));
  EXPECT_EQ(log.of("a"), (std::vector<std::string>{"SetRulersSize 0 0"}));
  // The workspace outlives the test: its rulers come back for the next.
  GetViewLists(key)->views.ShowRulers(1);
}

TEST_F(MainFrameCommandsTest, ZoomBelongsToTheCurrentWorkspace) {
  SetMode(kWorkspaceModeView);
  // Pinned so that a zoom written to the wrong workspace would show: "200%" must give 2.0 in
  // Design and leave 1.0 here.
  Settings(kWorkspaceModeView).zoom = 1.0f;
  SetMode(kWorkspaceModeDesign);
  qv_test::fake_browser_view& a = AddView("a");
  wxComboBox* zoom = Combo(ID_ZOOM);
  ASSERT_NE(zoom, nullptr);
  const int zooms = Counted(u"zoom_n");
  zoom->SetStringSelection("200%");
  Command(ID_ZOOM);
  qv_test::wx_pump_pending();
  EXPECT_EQ(Settings(kWorkspaceModeDesign).zoom, 2.0f);
  EXPECT_EQ(Settings(kWorkspaceModeView).zoom, 1.0f);
  EXPECT_EQ(Counted(u"zoom_n"), zooms + 1);
  int applied = 0;
  // Counts the zoom messages the view received; exactly one is expected, so a zoom applied twice
  // fails as well.
  for (const auto& m : a.target.messages()) applied += m.number == WM_QV_APPLYZOOM;
  EXPECT_EQ(applied, 1);
}

TEST_F(MainFrameCommandsTest, GuidesAreInsertedShownHiddenAndClearedInOneWorkspace) {
  SetMode(kWorkspaceModeView);
  // A guide in View, placed before the switch, so that the end of the test can tell clearing one
  // workspace from clearing both.
  GetContextData(key)->guides.SelectOrInsert(GetContextData(key)->guides.GetXList(), 50);
  SetMode(kWorkspaceModeDesign);
  GetContextData(key)->guides.Clear();
  AddView("a");

  // An empty field confirmed with Return inserts nothing, while "0" is a valid position and must
  // not be taken for empty. The spaces around 120 are dropped.
  struct Case {
    const char* typed;
    std::vector<std::string> calls;
  } cases[] = {
      {"", {}}, {"0", {"InsertGuideFromVerticalRuler 0"}}, {" 120 ", {"InsertGuideFromVerticalRuler 120"}}};
  // The orientation is read from the profile; with 0 the guide is expected to come from the
  // vertical ruler in each case that inserts one.
  GetAppProfile().WriteProfileInt("Settings", "AddGuideOrientation", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\"");
    log.clear();
    const std::string typed = c.typed;
    // Created before the command, because the command does not return until the dialog has been
    // answered. The text is captured by value.
    WhenActive typing("Insert Guide", [typed] {
      if (!typed.empty()) qv_test::xdo("type --delay 5 -- '" + typed + "'");
      qv_test::xdo("key Return");
    });
    Command(ID_GUIDE_INSERT);
    EXPECT_EQ(log.of("a"), c.calls);
  }

  CQVGuidesContainer& guides = GetContextData(key)->guides;
  // The fake view only writes down the insert calls, so the container is still empty after the
  // loop and needs a guide of its own for the commands below.
  guides.SelectOrInsert(guides.GetYList(), 30);
  ASSERT_FALSE(guides.IsEmpty());
  EXPECT_EQ(GetContextData(key)->settings->guidesShown, 1);
  Command(ID_GUIDES_SHOW);
  EXPECT_EQ(GetContextData(key)->settings->guidesShown, 0);
  EXPECT_EQ(guides.GetYList().GetGuides().size(), 1u) << "hidden guides are kept";
  Command(ID_GUIDES_SHOW);
  EXPECT_EQ(GetContextData(key)->settings->guidesShown, 1);
  EXPECT_EQ(guides.GetYList().GetGuides().size(), 1u);
  // The third toggle hides the guides again, so that the clearing is tested on hidden ones.
  Command(ID_GUIDES_SHOW);
  Command(ID_GUIDES_CLEAR);
  EXPECT_TRUE(guides.IsEmpty()) << "cleared while hidden";
  EXPECT_FALSE(GetContextData({key.tab, kWorkspaceModeView})->guides.IsEmpty()) << "View keeps its guides";
}

}  // namespace
