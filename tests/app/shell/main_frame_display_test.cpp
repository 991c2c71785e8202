// The main frame in this process, on a private X display with a window
// manager, made by the single-document template as the program makes it
// (its engine start and browser opening replaceable): the ribbon's elements
// against their tables, the workspace tabs, the workspace change's panels,
// address bar, web tool pane and focus, the close with an editor that
// refuses, the order of the shut-down, a failed engine start, Help and
// Feedback, the project manager opened from the ribbon's button.
//
// The test process has no engine plugins beside it; the engine list is
// filled once, before the first frame, with three named engines without a
// provider (the frame's own fill of the list then changes nothing).

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/ex_ribbon_button.h"
#include "app/controls/focus_return.h"
#include "app/controls/resource_images.h"
#include "app/controls/ribbon_address_bar.h"
#include "app/editor/editor_frame.h"
#include "app/editor/editor_frame_holder.h"
#include "app/editor/editor_tabbed_view.h"
#include "app/editor/qv_editor_view.h"
#include "app/shell/app_command_ids.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/main_frame.h"
#include "app/shell/main_ribbon.h"
#include "app/shell/plugin_manager_holder.h"
#include "app/shell/project_list.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/qv_profile.h"
#include "app/shell/qv_project_manager_buttons_view.h"
#include "app/shell/qv_project_manager_frame.h"
#include "app/shell/qv_project_manager_split_view.h"
#include "app/shell/qv_project_manager_view.h"
#include "app/shell/qv_ribbon_bar.h"
#include "app/shell/qv_ribbon_status_bar.h"
#include "app/shell/ribbon_ids.h"
#include "app/shell/shell_ids.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/utl/window_activation.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_controller.h"
#include "app/workspaces/context.h"
#include "app/workspaces/workspace.h"
#include "app/workspaces/workspace_change.h"
#include "app/workspaces/workspace_container.h"
#include "app/workspaces/workspace_dummy_frame.h"
#include "engine/engine_initialization.h"
#include "tests/app/shell/main_frame_setup.h"
#include "tests/app/shell/main_frame_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"
#include "tests/support/modal_script.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_capture.h"
#include "tests/support/wx_app.h"
#include "tests/support/xdo.h"

namespace {

using namespace std::chrono_literals;
using qv_test::Pump;
using Kind = CMainRibbon::Kind;

void Xdo(const std::vector<std::string>& args) {
  qv_test::XdoPumping(args);
}

class MainFrameDisplayTest : public ::testing::Test {
 protected:
  // Three engines in the order the plugin holder might give them.
  static void SetUpTestSuite() { qv_test::PrepareMainFrameSuite({"Engine 10", "engine 9", "Alpha"}); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::PrepareMainFrame());
    CMainFrame::GetEnvironment().stepDone = [this](const char* step) { steps.push_back(step); };
  }

  void TearDown() override { qv_test::CloseMainFrame(manager, frame); }

  void Open() {
    ASSERT_TRUE(qv_test::OpenMainFrame(manager, frame));
    ASSERT_TRUE(qv_test::ActivateMainFrame(frame.get()));
  }

  CMainRibbon& Ribbon() { return frame->GetRibbon(); }
  CQuenvarTabbedView* Tabs() { return frame->GetWorkspaceTabs(); }
  // The workspace view the active tab shows.
  CQVWorkspace* CurrentWorkspace() {
    CQVWorkspaceContainer* container = Tabs()->GetContainer(Tabs()->GetTabControl()->GetSelection());
    return container != nullptr && container->GetFrame() != nullptr ? container->GetFrame()->GetCurrentView()
                                                                    : nullptr;
  }
  void SetMode(int mode) {
    utl::SendPrivateMessage(Tabs(), utl::WM_QV_SETWORKSPACEMODE, reinterpret_cast<std::intptr_t>(frame.get()),
                            mode);
  }
  std::vector<wxString> Captions(wxRibbonPanel* panel) { return Ribbon().GetPanelCaptions(panel); }

  std::unique_ptr<CQuenvarDocManager> manager;
  wxWeakRef<CMainFrame> frame;
  std::vector<std::string> steps;
};

// The splash lives on a thread of its own: the window manager maps it while
// this thread is held in the engine library's start, and it is gone once
// the main window is made.
TEST_F(MainFrameDisplayTest, TheSplashIsUpWhileTheEngineStartsAndGoneAfterwards) {
  unsigned long splash = 0;
  bool pluginsLoaded = true;
  CMainFrame::GetEnvironment().startEngine = [&] {
    qv_test::eventually([&] {
      for (unsigned long window : qv_test::client_windows_of(::getpid())) {
        int width = 0, height = 0;
        if (qv_test::is_viewable(window) && qv_test::window_size(window, width, height) && width == 420 &&
            height == 260)
          splash = window;
      }
      return splash != 0;
    });
    pluginsLoaded = GetPluginManagerHolder().IsLoaded();
    return CMainFrame::StartEngineLibrary();
  };
  Open();
  EXPECT_NE(splash, 0u) << "the splash is mapped while the engine starts";
  EXPECT_FALSE(pluginsLoaded) << "the plugins load after the engine started";
  EXPECT_FALSE(qv_test::is_viewable(splash)) << "the splash is gone";
  for (wxWindow* window : wxTopLevelWindows)
    EXPECT_TRUE(window == frame.get() || !window->IsShown()) << "only the main window is left";
}

TEST_F(MainFrameDisplayTest, AFailedEngineStartLeavesNoWindowAndStillShutsTheEngineDown) {
  CMainFrame::GetEnvironment().startEngine = [] { return false; };
  manager = std::make_unique<CQuenvarDocManager>();
  std::vector<wxString> reports;
  EXPECT_FALSE(OpenFirstDocument(*manager, [&](const wxString& text) { reports.push_back(text); }));
  EXPECT_EQ(reports, std::vector<wxString>{"Failed to create empty document."});
  EXPECT_EQ(manager->GetMainFrame(), nullptr);
  qv_test::wx_pump_pending();
  for (wxWindow* window : wxTopLevelWindows) EXPECT_FALSE(window->IsShown()) << "no window remains";
  EXPECT_EQ(steps, (std::vector<std::string>{"instance", "plugins", "engine", "temp"}));
}

TEST_F(MainFrameDisplayTest, EveryElementHasItsCommandCaptionAndToolTip) {
  Open();
  struct Row {
    const char* place;
    Kind kind;
    int id;
    const char* caption;
    const char* toolTip;
  };
  const Row rows[] = {
      {"QuickAccess", Kind::kStripButton, ID_FILE_MENU_BUTTON, "File", "File"},
      {"QuickAccess", Kind::kStripButton, ID_FILE_OPEN, "Open", "Open"},
      {"QuickAccess", Kind::kStripButton, ID_BACK, "Back", "Back (Alt+Left)"},
      {"QuickAccess", Kind::kStripButton, ID_NEXT, "Next", "Next (Alt+Right)"},
      {"QuickAccess", Kind::kStripButton, ID_REFRESH, "Refresh", "Refresh (F5)"},
      {"QuickAccess", Kind::kStripButton, ID_STOP, "Stop", "Stop"},
      {"Home/Navigate", Kind::kButton, ID_BACK, "Back", "Back (Alt+Left)"},
      {"Home/Navigate", Kind::kButton, ID_NEXT, "Next", "Next (Alt+Right)"},
      {"Home/Navigate", Kind::kHybridButton, ID_REFRESH, "Refresh", "Refresh (F5)"},
      {"Home/Navigate", Kind::kButton, ID_STOP, "Stop", "Stop"},
      {"Home/Navigate", Kind::kButton, ID_HOME, "Home", "Home (Alt+Home)"},
      {"Home/Guides", Kind::kButton, ID_GUIDE_INSERT, "Insert", "Insert (Ctrl+G)"},
      {"Home/Guides", Kind::kButton, ID_GUIDES_SHOW, "Show", "Show (Ctrl+H)"},
      {"Home/Guides", Kind::kButton, ID_GUIDES_CLEAR, "Clear All", "Clear All"},
      {"Home/Browser Size", Kind::kEdit, ID_BROWSER_WIDTH, "Width:", "Width"},
      {"Home/Browser Size", Kind::kEdit, ID_BROWSER_HEIGHT, "Height:", "Height"},
      {"Home/Browser Size", Kind::kCheckBox, ID_BROWSER_AUTO_HEIGHT, "Auto", "Auto"},
      {"Home/Browser Size", Kind::kCombo, ID_BROWSER_SIZE_PRESETS, "Presets...", "Presets"},
      {"Options/View", Kind::kCheckBox, ID_TOGGLE_RIBBON, "Ribbon", "Toggle Ribbon"},
      {"Options/View", Kind::kCheckBox, ID_VIEW_STATUS_BAR, "Status Bar", "Toggle Status Bar"},
      {"Options/Project", Kind::kCombo, ID_SELECT_PROJECT, "Project:", "Select Project"},
      {"Options/Project", Kind::kCheckBox, ID_TRACK_CHANGES, "Track Changes", "Track Changes"},
      {"Options/Project", Kind::kButton, ID_PROJECT_MANAGER, "Project Manager", "Project Manager"},
      {"Options/Home Page", Kind::kLabel, 0, "Address:", ""},
      {"Options/Home Page", Kind::kEdit, ID_EDIT_HOME_PAGE, "", "Edit Home Page"},
      {"Options/Home Page", Kind::kButton, ID_USE_CURRENT_PAGE, "Use Current Page", "Use Current Page"},
      {"Options/Options", Kind::kButton, ID_OPTIONS, "Options", "Options"},
      {"Options/Help", Kind::kButton, ID_SHOW_HELP, "Help", "Help (F1)"},
      {"Options/Help", Kind::kButton, ID_APP_ABOUT, "About", "About"},
      {"Options/Help", Kind::kButton, ID_FEEDBACK, "Feedback", "Feedback"},
      {"TabRow", Kind::kStripButton, ID_WORKSPACE_DESIGN, "Design", "Design (F9)"},
      {"TabRow", Kind::kStripButton, ID_WORKSPACE_VIEW, "View", "View (F10)"},
      {"TabRow", Kind::kStripButton, ID_WORKSPACE_COMPARE, "Compare", "Compare (F11)"},
      {"TabRow", Kind::kSpacer, 0, "", ""},
      {"TabRow", Kind::kSpacer, 0, "", ""},
      {"TabRow", Kind::kCombo, ID_ZOOM, "", ""},
      {"TabRow", Kind::kCombo, ID_ADDRESS_BAR, "", ""},
      {"TabRow", Kind::kStripButton, ID_GO, "Go", "Go"},
  };
  const std::vector<CMainRibbon::Element>& elements = Ribbon().GetElements();
  ASSERT_EQ(elements.size(), WXSIZEOF(rows));
  for (std::size_t i = 0; i < elements.size(); ++i) {
    SCOPED_TRACE(std::string(rows[i].place) + " " + std::to_string(rows[i].id));
    EXPECT_EQ(elements[i].place, rows[i].place);
    EXPECT_EQ(static_cast<int>(elements[i].kind), static_cast<int>(rows[i].kind));
    EXPECT_EQ(elements[i].commandId, rows[i].id);
    EXPECT_EQ(elements[i].caption, wxString::FromUTF8(rows[i].caption));
    EXPECT_EQ(elements[i].toolTip, wxString::FromUTF8(rows[i].toolTip));
  }
  EXPECT_EQ(CMainRibbon::HelpOf(ID_REFRESH), "Refresh the current page");

  // The application menu: New Tab, Open, a separator, Exit.
  wxMenu menu;
  CMainRibbon::FillApplicationMenu(menu);
  ASSERT_EQ(menu.GetMenuItemCount(), 4u);
  EXPECT_EQ(CommandIdOf(menu.FindItemByPosition(0)->GetId()), ID_NEW_TAB);
  EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText(), "New Tab");
  EXPECT_EQ(CommandIdOf(menu.FindItemByPosition(1)->GetId()), ID_FILE_OPEN);
  EXPECT_TRUE(menu.FindItemByPosition(2)->IsSeparator());
  EXPECT_EQ(CommandIdOf(menu.FindItemByPosition(3)->GetId()), ID_APP_EXIT);

  // The zoom offers three values and shows 100%; the spins stop at 4000
  // and 8000; the home page edit holds the home page.
  auto* zoom = dynamic_cast<wxComboBox*>(Ribbon().FindControl(ID_ZOOM));
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->GetCount(), 3u);
  EXPECT_EQ(zoom->GetValue(), "100%");
  auto* width = dynamic_cast<wxTextCtrl*>(Ribbon().FindControl(ID_BROWSER_WIDTH));
  ASSERT_NE(width, nullptr);
  width->SetValue("99999");
  EXPECT_EQ(width->GetValue(), "99999") << "a typed text stays as typed";
}

TEST_F(MainFrameDisplayTest, TheWorkspaceChangeFillsThePanelsPerMode) {
  Open();
  // The first tab opened in View (LastWorkspace 1 by default).
  EXPECT_EQ(CQVContext::Instance().GetCurrentTab()->mode, kWorkspaceModeView);
  const std::vector<int> engines{32784, 32785, 32786};
  struct Row {
    int mode;
    std::vector<wxString> browsers;
    std::vector<wxString> tools;
    std::vector<wxString> page;
    bool addressShown;
  };
  const Row rows[] = {
      {kWorkspaceModeDesign,
       {"Alpha", "engine 9", "Engine 10", "|", "Image"},
       {"WebTool", "Editor"},
       {"Source Code"},
       true},
      {kWorkspaceModeView, {"Alpha", "engine 9", "Engine 10"}, {"Editor"}, {"Source Code", "Import"}, true},
      {kWorkspaceModeCompare, {"Alpha", "engine 9", "Engine 10"}, {"Editor"}, {"Import"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.mode);
    SetMode(row.mode);
    EXPECT_EQ(Captions(Ribbon().GetBrowsersPanel()), row.browsers);
    EXPECT_EQ(Captions(Ribbon().GetToolsPanel()), row.tools);
    EXPECT_EQ(Captions(Ribbon().GetPagePanel()), row.page);
    const std::vector<int>& ids = Ribbon().GetPanelButtons(Ribbon().GetBrowsersPanel());
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 3), engines);
    EXPECT_EQ(Ribbon().GetAddressBar()->IsDrawn(), row.addressShown);
    EXPECT_EQ(Ribbon().GetGoButton()->IsDrawn(), row.addressShown);
    CExMFCRibbonStatusBarPane* validation = frame->GetRibbonStatusBar()->GetValidationPane();
    EXPECT_EQ(validation->GetShown(), row.mode == kWorkspaceModeDesign);
    if (row.mode == kWorkspaceModeDesign) {
      EXPECT_EQ(validation->GetText(), "Not validated") << "the Design workspace's stored state";
    } else {
      EXPECT_EQ(validation->GetText(), "");
    }
  }
}

// The geometry report the program's tests click by: every shown ribbon
// button, quick-access button, control and page tab lies where the X
// server has it (its screen position less the frame's client origin), it
// follows the panels a workspace change rebuilds, and the file the frame
// writes at idle time holds it.
TEST_F(MainFrameDisplayTest, TheGeometryReportPlacesEachShownElementWhereTheScreenHasIt) {
  Open();
  qv_test::temp_dir folder;
  const std::string path = folder.file("layout.txt");
  Ribbon().ReportLayoutTo(wxString::FromUTF8(path));
  struct Line {
    std::string kind;
    int id;
    wxRect rect;
    std::string caption;
  };
  const auto parse = [](const wxString& text) {
    std::vector<Line> lines;
    std::istringstream in(text.utf8_string());
    for (std::string row; std::getline(in, row);) {
      std::istringstream fields(row);
      Line line;
      fields >> line.kind >> line.id >> line.rect.x >> line.rect.y >> line.rect.width >> line.rect.height;
      std::getline(fields >> std::ws, line.caption);
      lines.push_back(line);
    }
    return lines;
  };
  const auto find = [](const std::vector<Line>& lines, const std::string& kind, int id) -> const Line* {
    for (const Line& line : lines)
      if (line.kind == kind && line.id == id) return &line;
    return nullptr;
  };
  for (int mode : {kWorkspaceModeDesign, kWorkspaceModeView}) {
    SCOPED_TRACE(mode);
    SetMode(mode);
    // Where the X server has each element, against the report: the two
    // agree once the toolkit has placed the rebuilt panels.
    std::vector<Line> lines;
    std::string misplaced;
    const auto compare = [&] {
      const wxPoint origin = frame->ClientToScreen(wxPoint(0, 0));
      lines = parse(Ribbon().DescribeLayout());
      misplaced.clear();
      const auto check = [&](const std::string& kind, int id, const wxRect& screen) {
        const Line* line = find(lines, kind, id);
        const wxRect expected(screen.GetTopLeft() - origin, screen.GetSize());
        if (line == nullptr || line->rect != expected)
          misplaced += kind + " " + std::to_string(id) + " at " +
                       (line == nullptr ? std::string("nowhere")
                                        : std::to_string(line->rect.x) + "," + std::to_string(line->rect.y)) +
                       ", on the screen at " + std::to_string(expected.x) + "," + std::to_string(expected.y) +
                       "; ";
      };
      for (int id : {ID_BACK, ID_STOP, ID_GUIDE_INSERT, 32784, 32786}) {
        wxRibbonButtonBar* bar = Ribbon().FindButtonBar(id);
        const wxRect item = bar->GetItemRect(id);
        check("button", id, wxRect(bar->ClientToScreen(item.GetTopLeft()), item.GetSize()));
      }
      for (int id : {ID_WORKSPACE_VIEW, ID_GO, ID_ZOOM, ID_BROWSER_WIDTH})
        check("control", id, Ribbon().FindControl(id)->GetScreenRect());
      check("quick", ID_FILE_MENU_BUTTON, Ribbon().FindControl(ID_FILE_MENU_BUTTON)->GetScreenRect());
      return misplaced.empty();
    };
    EXPECT_TRUE(Pump(compare)) << misplaced;
    ASSERT_NE(find(lines, "quick", ID_BACK), nullptr);
    EXPECT_NE(find(lines, "quick", ID_BACK)->rect, find(lines, "button", ID_BACK)->rect);
    const Line* options = find(lines, "tab", 1);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->caption, "Options");
    // The engines' buttons carry their names; Image stands in Design only.
    ASSERT_NE(find(lines, "button", 32784), nullptr);
    EXPECT_EQ(find(lines, "button", 32784)->caption, "Alpha");
    EXPECT_EQ(find(lines, "button", ID_IMAGE_PANE) != nullptr, mode == kWorkspaceModeDesign);
    EXPECT_EQ(find(lines, "control", ID_TOGGLE_RIBBON), nullptr) << "the Options page is not shown";
    // The file follows at idle time.
    EXPECT_TRUE(Pump([&] { return qv_test::ReadFile(path) == Ribbon().DescribeLayout().utf8_string(); }));
  }
}

TEST_F(MainFrameDisplayTest, EveryPictureOfTheStripsComesFromTheInstalledIconTheme) {
  // The Home and Options pages' strip has 21 pictures (WebTool's is at 6,
  // Import's at 12); the application menu's has New Tab, Open and Exit.
  for (int size : {16, 32}) {
    for (int index = 0; index < 21; ++index) {
      const wxBitmap picture = RibbonImage(index, size);
      EXPECT_TRUE(picture.IsOk() && picture.GetHeight() == size)
          << "strip picture " << index << " at " << size;
    }
    for (int index : {0, 1, 10}) {
      EXPECT_TRUE(ApplicationMenuImage(index, size).IsOk()) << "menu picture " << index << " at " << size;
    }
  }
  EXPECT_FALSE(RibbonImage(21, 32).IsOk());
  EXPECT_FALSE(ApplicationMenuImage(2, 32).IsOk()) << "the menu's strip has no picture there";
}

TEST_F(MainFrameDisplayTest, AButtonDrawsPressedWhileItsCommandIsChecked) {
  Open();
  SetMode(kWorkspaceModeDesign);
  Xdo({"mousemove", "0", "0"});  // no button drawn hovered
  std::int32_t& guidesShown =
      CQVContext::Instance().GetCurrentTab()->GetData(kWorkspaceModeDesign)->settings->guidesShown;
  wxRibbonButtonBar* bar = Ribbon().FindButtonBar(ID_GUIDES_SHOW);
  ASSERT_NE(bar, nullptr);
  // The place of the button once the ribbon is laid out for the workspace.
  wxRect rect;
  wxPoint origin;
  ASSERT_TRUE(Pump([&] {
    const wxRect before = rect;
    const wxPoint beforeOrigin = origin;
    qv_test::wx_pump_pending();
    rect = bar->GetItemRect(ID_GUIDES_SHOW);
    origin = bar->ClientToScreen(rect.GetTopLeft());
    return !rect.IsEmpty() && rect == before && origin == beforeOrigin;
  }));
  // The button as it is on the screen with the guides shown or hidden: the
  // bar painted now, and the X server done with the painting.
  const auto shot = [&](bool shown) {
    guidesShown = shown ? 1 : 0;
    frame->UpdateCommandStates();
    bar->Update();
    gdk_display_sync(gdk_display_get_default());
    return qv_test::capture_screen(origin.x, origin.y, rect.width, rect.height);
  };
  const auto differing = [](const qv_test::screen_image& a, const qv_test::screen_image& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
      count += a.pixels[i] != b.pixels[i];
    return count;
  };
  const qv_test::screen_image flat = shot(false);
  ASSERT_FALSE(flat.empty());
  // Checked: the button's background changes over much of its face.
  const qv_test::screen_image pressed = shot(true);
  EXPECT_GT(differing(flat, pressed), rect.width * rect.height / 4) << "of " << rect.width * rect.height;
  EXPECT_EQ(differing(flat, shot(false)), 0) << "drawn flat again";
}

TEST_F(MainFrameDisplayTest, TypedAddressTextSurvivesASwitchToCompareAndBack) {
  Open();
  SetMode(kWorkspaceModeView);
  CRibbonAddressBar* bar = Ribbon().GetAddressBar();
  ASSERT_NE(bar->GetEditCtrl(), nullptr);
  bar->GetEditCtrl()->SetValue("http://typed.test/");
  Pump([&] { return bar->GetEditCtrl()->IsShownOnScreen(); });
  const wxPoint origin = bar->GetScreenPosition();
  const qv_test::screen_image before = qv_test::capture_screen(origin.x, origin.y, 200, bar->GetSize().y);

  SetMode(kWorkspaceModeCompare);
  EXPECT_FALSE(bar->IsDrawn());
  EXPECT_FALSE(Ribbon().GetGoButton()->IsDrawn());
  ASSERT_TRUE(Pump([&] { return !bar->GetEditCtrl()->IsShown(); }))
      << "the field is hidden at its next paint";
  EXPECT_EQ(GetContextData({0, kWorkspaceModeView})->settings.GetAddressText(), "http://typed.test/");
  ASSERT_TRUE(Pump([&] {
    const qv_test::screen_image gone = qv_test::capture_screen(origin.x, origin.y, 200, bar->GetSize().y);
    int white = gone.count(origin.x, origin.y, 200, bar->GetSize().y, 0xFFFFFF, 0);
    return white < before.count(origin.x, origin.y, 200, bar->GetSize().y, 0xFFFFFF, 0) / 4;
  })) << "no field on the screen";

  SetMode(kWorkspaceModeView);
  EXPECT_TRUE(bar->IsDrawn());
  ASSERT_TRUE(Pump([&] { return bar->GetEditCtrl()->IsShownOnScreen(); }));
  EXPECT_EQ(bar->GetEditCtrl()->GetValue(), "http://typed.test/") << "the uncommitted text is back";
}

TEST_F(MainFrameDisplayTest, TabsGetKeysInOrderAndTheStripShowsFromTwoTabs) {
  Open();
  CQuenvarTabbedView* tabs = Tabs();
  EXPECT_EQ(tabs->GetTabControl()->GetTabCtrlHeight(), 0) << "one tab: no strip";
  std::vector<CQVWorkspaceChange> changes;
  frame->Bind(
      utl::EVT_PRIVATE_MESSAGE,
      [&](utl::PrivateMessageEvent& message) {
        if (const auto* change = message.LParamAs<CQVWorkspaceChange>()) changes.push_back(*change);
        message.Skip();
      },
      utl::WM_QV_WORKSPACECHANGED);

  EXPECT_EQ(tabs->AddWorkspaceTab(), 1);
  EXPECT_GT(tabs->GetTabControl()->GetTabCtrlHeight(), 0);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (CQVWorkspaceChange{0, kWorkspaceModeView, 1, kWorkspaceModeNone}));
  SetMode(kWorkspaceModeDesign);
  EXPECT_EQ(tabs->AddWorkspaceTab(), 2);
  EXPECT_EQ(tabs->GetContainer(2)->tabKey, 2);

  changes.clear();
  tabs->CloseTab(1);  // key 1
  EXPECT_FALSE(CQVContext::Instance().HasTab(1));
  EXPECT_EQ(tabs->AddWorkspaceTab(), 2);
  EXPECT_EQ(tabs->GetContainer(2)->tabKey, 3) << "keys are never given twice";

  // Captions are shortened in the middle.
  const wxString title(wxString('a', 30) + wxString('b', 30));
  tabs->SetTabCaption(3, title);
  EXPECT_EQ(tabs->GetTabControl()->GetPageText(2), wxString('a', 23) + "..." + wxString('b', 23));
  tabs->SetTabCaption(42, "nothing");
}

TEST_F(MainFrameDisplayTest, TheWebToolPaneIsHiddenOnASwitchAwayAndBackInDesign) {
  Open();
  SetMode(kWorkspaceModeDesign);
  auto* pane = dynamic_cast<CQVWebTool*>(CQVContext::Instance().GetTab(0)->webToolPane);
  ASSERT_NE(pane, nullptr);
  pane->TurnOn();
  ASSERT_TRUE(pane->IsPaneShown());
  SetMode(kWorkspaceModeView);
  EXPECT_FALSE(pane->IsPaneShown());
  EXPECT_EQ(pane->GetController()->reopen, 1);
  SetMode(kWorkspaceModeDesign);
  EXPECT_TRUE(pane->IsPaneShown());
  EXPECT_EQ(pane->GetController()->reopen, 0);
}

TEST_F(MainFrameDisplayTest, TheFocusGoesBackToTheWidgetThatHadItUnlessItIsGone) {
  Open();
  SetMode(kWorkspaceModeView);
  auto* inside = new wxTextCtrl(CurrentWorkspace(), wxID_ANY);
  SetMode(kWorkspaceModeDesign);
  GetContextData({0, kWorkspaceModeView})->settings->focusWindow = inside;
  SetMode(kWorkspaceModeView);
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == inside; }));

  auto* gone = new wxTextCtrl(frame.get(), wxID_ANY);
  GetContextData({0, kWorkspaceModeDesign})->settings->focusWindow = gone;
  gone->Destroy();
  EXPECT_EQ(GetContextData({0, kWorkspaceModeDesign})->settings->focusWindow.get(), nullptr);
  // Nothing to give the keyboard back to: no crash, and the keyboard, gone
  // with the View workspace, is in the Design workspace.
  SetMode(kWorkspaceModeDesign);
  qv_test::wx_pump_pending();
  EXPECT_TRUE(KeyboardInShownWidget(frame.get()));
  EXPECT_TRUE(CurrentWorkspace()->IsDescendant(wxWindow::FindFocus()));
}

// The keyboard held in a workspace goes with it when it is hidden (the
// toolkit lets go of it): the workspace shown takes it, so that keys still
// reach the main window, and a workspace shown again gives it back to its
// window that had it last.
TEST_F(MainFrameDisplayTest, AWorkspaceShownAgainTakesTheKeyboardWhereItLastHadIt) {
  Open();
  SetMode(kWorkspaceModeView);
  auto* inside = new wxTextCtrl(CurrentWorkspace(), wxID_ANY);
  ASSERT_TRUE(Pump([&] {
    if (wxWindow::FindFocus() != inside) inside->SetFocus();
    return GetContextData({0, kWorkspaceModeView})->settings->focusWindow.get() == inside;
  })) << "the View workspace notes the window that took the keyboard";

  SetMode(kWorkspaceModeDesign);
  EXPECT_TRUE(KeyboardInShownWidget(frame.get())) << "the Design workspace took the keyboard";
  EXPECT_TRUE(CurrentWorkspace()->IsDescendant(wxWindow::FindFocus()));
  SetMode(kWorkspaceModeView);
  EXPECT_TRUE(Pump([&] { return wxWindow::FindFocus() == inside; }));
  EXPECT_TRUE(KeyboardInShownWidget(frame.get()));
}

// The editor refuses while the user keeps an unsaved document (Cancel in
// its save question); with No it closes, and the program with it.
TEST_F(MainFrameDisplayTest, AnEditorThatRefusesToCloseKeepsTheProgramOpen) {
  Open();
  CQVEditorFrame::ShowEditor(GetEditorFrameHolder());
  wxWeakRef<CQVEditorFrame> editor(GetEditorFrameHolder().frame);
  ASSERT_NE(editor.get(), nullptr);
  editor->GetTabbedView()->NewDocument();
  editor->GetTabbedView()->GetActiveEditorView()->GetRichEditCtrl()->AppendText("unsaved");
  ASSERT_TRUE(Pump([&] { return editor->IsShownOnScreen(); }));
  ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(utl::NativeWindowId(editor.get()))));
  ASSERT_TRUE(Pump([&] { return editor->IsActive(); }));
  steps.clear();

  auto answer = [](int response) {
    return qv_test::modal_script::Step(
        "Quenvar", [response](GtkWindow* box) { return qv_test::click_response(box, response); });
  };
  {
    qv_test::modal_script script({answer(GTK_RESPONSE_CANCEL)});
    EXPECT_FALSE(frame->Close(false));
    EXPECT_TRUE(script.finished());
  }
  qv_test::wx_pump_pending();
  ASSERT_NE(frame.get(), nullptr) << "the main window stays open";
  EXPECT_TRUE(frame->GetTimer().IsRunning()) << "the timer runs again";
  EXPECT_EQ(steps, (std::vector<std::string>{"config", "editor"}));

  steps.clear();
  ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(utl::NativeWindowId(editor.get()))));
  ASSERT_TRUE(Pump([&] { return editor->IsActive(); }));
  {
    qv_test::modal_script script({answer(GTK_RESPONSE_NO)});
    frame->Close(false);
    EXPECT_TRUE(script.finished());
  }
  ASSERT_TRUE(Pump([&] { return frame == nullptr; }));
  EXPECT_EQ(editor.get(), nullptr);
  EXPECT_EQ(steps, (std::vector<std::string>{"config", "editor", "instance", "plugins", "engine", "temp"}));
}

TEST_F(MainFrameDisplayTest, HelpAndFeedbackOpenTheirAddressesInTheDesktopBrowser) {
  std::vector<wxString> opened;
  CMainFrame::GetEnvironment().openInBrowser = [&](const wxString& address) {
    opened.push_back(address);
    return true;
  };
  Open();
  wxCommandEvent help(wxEVT_MENU, ID_SHOW_HELP);
  frame->ProcessWindowEvent(help);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(opened[0].StartsWith("file://")) << opened[0];
  EXPECT_TRUE(opened[0].EndsWith("/help/index.html")) << opened[0];

  wxCommandEvent feedback(wxEVT_MENU, ID_FEEDBACK);
  GetAppProfile().WriteProfileString("Settings", "FeedbackSite", wxString());
  frame->ProcessWindowEvent(feedback);
  EXPECT_EQ(opened.size(), 1u) << "no site: nothing";
  GetAppProfile().WriteProfileString("Settings", "FeedbackSite", "http://127.0.0.1:8123/");
  frame->ProcessWindowEvent(feedback);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], "http://127.0.0.1:8123/en/contact");

  // A browser that cannot be started: a box names the address.
  CMainFrame::GetEnvironment().openInBrowser = [&](const wxString& address) {
    opened.push_back(address);
    return false;
  };
  for (wxCommandEvent* command : {&help, &feedback}) {
    std::string said;
    qv_test::modal_script script({qv_test::modal_script::Step("Quenvar", [&said](GtkWindow* box) {
      gchar* text = nullptr;
      g_object_get(box, "text", &text, nullptr);
      said = text != nullptr ? text : "";
      g_free(text);
      return qv_test::click_response(box, GTK_RESPONSE_OK);
    })});
    frame->ProcessWindowEvent(*command);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(said, "The system's browser could not be started to open " + opened.back().utf8_string() + ".");
  }
  EXPECT_EQ(opened.size(), 4u);
}

// The project manager reached through the main window's own button, as a
// person opens it: the ribbon's Options page, a click of xdotool.
class MainFrameProjectManagerTest : public MainFrameDisplayTest {
 protected:
  void SetUp() override {
    MainFrameDisplayTest::SetUp();
    ProjectList& list = GetProjectList();
    list.projects = {{"Site", "/home/me/site"}, {"Blog", "/home/me/blog"}, {"Shop", "/srv/shop"}};
    ASSERT_TRUE(list.Save());
    // No remembered place: the window opens centred on the main window.
    GetAppProfile().WriteProfileString("Settings", "ProjectManagerWindowState", wxString());
  }

  static wxRibbonButtonBar* FindButtonBar(wxWindow* under, int commandId) {
    for (wxWindow* child : under->GetChildren()) {
      auto* bar = dynamic_cast<wxRibbonButtonBar*>(child);
      if (bar != nullptr && bar->GetItemById(commandId) != nullptr) return bar;
      if (wxRibbonButtonBar* found = FindButtonBar(child, commandId)) return found;
    }
    return nullptr;
  }

  // Shows the Options page and clicks its Project Manager button; the
  // window that is up afterwards, or null.
  CQVProjectManagerFrame* ClickProjectManager() {
    wxRibbonBar* ribbon = Ribbon().GetRibbonBar();
    for (size_t page = 0; page < ribbon->GetPageCount(); ++page) {
      if (ribbon->GetPage(page)->GetLabel() == "Options") ribbon->SetActivePage(page);
    }
    wxRibbonButtonBar* bar = FindButtonBar(ribbon, ID_PROJECT_MANAGER);
    if (bar == nullptr || !Pump([&] { return bar->IsShownOnScreen(); })) {
      ADD_FAILURE() << "no Project Manager button on the screen";
      return nullptr;
    }
    // wx shows the page's windows at once, but the toolkit gives them their
    // places on the screen at its next layout; until then a click there
    // lands on the ribbon behind the page, on a button no one could see yet.
    // The pointer goes to the button's centre and the click waits until
    // the toolkit has the pointer on the button.
    if (!Pump([&] {
          if (PointerOnItem(bar, ID_PROJECT_MANAGER)) return true;
          const wxRect button = bar->GetItemRect(ID_PROJECT_MANAGER);
          const wxPoint at =
              bar->ClientToScreen(wxPoint(button.x + button.width / 2, button.y + button.height / 2));
          EXPECT_TRUE(qv_test::xdo(qv_test::pointer_to(at.x, at.y)));
          return false;
        })) {
      ADD_FAILURE() << "the pointer never rests on the Project Manager button";
      return nullptr;
    }
    EXPECT_TRUE(qv_test::xdo("click 1"));
    if (!Pump([&] {
          CQVProjectManagerFrame* window = GetProjectList().projectManager;
          return window != nullptr && window->IsShownOnScreen() && !window->IsIconized();
        })) {
      ADD_FAILURE() << "the project manager did not come up";
      return nullptr;
    }
    qv_test::wx_pump_pending();
    return GetProjectList().projectManager;
  }

  // Whether the toolkit has the pointer on the bar's button: the bar's
  // window is the one under the pointer, and the pointer lies within the
  // button there. A click now reaches the button.
  static bool PointerOnItem(wxRibbonButtonBar* bar, int commandId) {
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    int x = -1, y = -1;
    GdkWindow* under = gdk_device_get_window_at_position(gdk_seat_get_pointer(seat), &x, &y);
    return under != nullptr && under == gtk_widget_get_window(bar->GetHandle()) &&
           bar->GetItemRect(commandId).Contains(x, y);
  }

  // Moves and sizes the window as a person would drag it, until the screen
  // shows it there and the program has taken that in: a window manager may
  // not take a move asked for right after mapping, and its answers to the
  // window's first placement, still carrying the first size, may reach the
  // program after the screen already shows the new one.
  void PlaceWindow(wxWindow* window, const wxRect& place) {
    ASSERT_TRUE(Pump([&] {
      if (FrameOnScreen(window) == place) return true;
      window->SetSize(place);
      return false;
    }));
    ASSERT_TRUE(Pump([&] { return window->GetRect() == place && LaidOutAtItsSize(window); }))
        << "the program keeps " << window->GetRect().GetWidth() << "x" << window->GetRect().GetHeight()
        << " at " << window->GetRect().GetX() << "," << window->GetRect().GetY();
  }

  // Whether the top-level window's widget is laid out at the size its X
  // window has now (gdk_window_get_geometry asks the X server for a
  // top-level window).
  static bool LaidOutAtItsSize(wxWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    if (gdk == nullptr) return false;
    int x = 0, y = 0, width = 0, height = 0;
    gdk_window_get_geometry(gdk, &x, &y, &width, &height);
    return gtk_widget_get_allocated_width(window->GetHandle()) == width &&
           gtk_widget_get_allocated_height(window->GetHandle()) == height;
  }

  void ClickWindow(wxWindow* window) {
    const wxPoint at = window->ClientToScreen(wxPoint(window->GetSize().x / 2, window->GetSize().y / 2));
    EXPECT_TRUE(qv_test::xdo(qv_test::pointer_to(at.x, at.y) + " click 1"));
  }

  static wxListCtrl* Rows(CQVProjectManagerFrame* window) {
    return window->GetSplitView()->GetListView()->GetListCtrl();
  }

  // How many mapped windows carry exactly this name (WM_NAME).
  static int CountWindows(const std::string& name) {
    FILE* out = ::popen(("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null").c_str(), "r");
    if (out == nullptr) return -1;
    int lines = 0;
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) lines += c == '\n';
    ::pclose(out);
    return lines;
  }

  // The window's place and size as xwininfo reports them: absolute left,
  // top, width and height of its client window.
  static std::vector<int> WindowInfo(wxWindow* window) {
    const std::string command =
        "xwininfo -id " + std::to_string(utl::NativeWindowId(window)) + " 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) return {};
    std::vector<int> values(4, -1);
    const char* keys[] = {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"};
    char line[256];
    while (std::fgets(line, sizeof line, out) != nullptr) {
      for (int i = 0; i < 4; ++i) {
        const char* key = std::strstr(line, keys[i]);
        if (key != nullptr) values[static_cast<std::size_t>(i)] = std::atoi(key + std::strlen(keys[i]));
      }
    }
    ::pclose(out);
    return values;
  }

  // Where the window really is: its frame's rectangle on the root window
  // as the X server has it (wx answers the rectangle it asked for at once).
  static wxRect FrameOnScreen(wxWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    if (gdk == nullptr) return wxRect();
    GdkRectangle extents;
    gdk_window_get_frame_extents(gdk, &extents);
    return wxRect(extents.x, extents.y, extents.width, extents.height);
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(MainFrameProjectManagerTest, TheButtonOpensOneWindowWhoseOkReachesTheProjectSelector) {
  Open();
  CQVProjectManagerFrame* window = ClickProjectManager();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CountWindows("Project Manager"), 1);
  wxListCtrl* rows = Rows(window);
  ASSERT_EQ(rows->GetItemCount(), 3);

  // On the screen: the three rows hold dark text, the row below them none.
  ASSERT_TRUE(Pump([&] { return rows->IsShownOnScreen(); }));
  rows->Update();
  qv_test::wx_pump_pending();
  const wxPoint origin = rows->GetScreenPosition();
  const qv_test::screen_image shot =
      qv_test::capture_screen(origin.x, origin.y, rows->GetSize().x, rows->GetSize().y);
  for (long row = 0; row < 4; ++row) {
    wxRect rect;
    ASSERT_TRUE(rows->GetItemRect(std::min(row, 2L), rect));
    if (row == 3) rect.y += rect.height;
    const wxPoint at = origin + rect.GetTopLeft();
    const int dark = shot.count(at.x, at.y + 1, rect.width, rect.height - 2, 0x000000, 96);
    if (row < 3) {
      EXPECT_GT(dark, 10) << "row " << row << " shows its text";
    } else {
      EXPECT_EQ(dark, 0) << "nothing below the third row";
    }
  }

  // Minimised, the button brings the same window back, restored.
  window->Iconize(true);
  ASSERT_TRUE(Pump([&] { return window->IsIconized(); }));
  EXPECT_EQ(ClickProjectManager(), window);
  EXPECT_EQ(CountWindows("Project Manager"), 1);

  // A row added and OK: the file holds it and the selector lists it. The
  // window manager may still place the restored window: OK is clicked once
  // the window stands where it is asked to be.
  const long added = rows->InsertItem(rows->GetItemCount(), "Docs");
  rows->SetItem(added, 1, "/srv/docs");
  ASSERT_NO_FATAL_FAILURE(PlaceWindow(window, wxRect(200, 120, 600, 400)));
  qv_test::wx_pump_pending();
  ClickWindow(window->GetSplitView()->GetButtonsView()->GetOkButton());
  ASSERT_TRUE(Pump([&] { return GetProjectList().projectManager == nullptr; }));
  ASSERT_TRUE(Pump([&] { return CountWindows("Project Manager") == 0; }));
  ProjectList reread;
  reread.Load();
  EXPECT_EQ(reread.FindPath("Docs"), "/srv/docs");
  EXPECT_EQ(reread.projects.size(), 4u);
  auto* selector = dynamic_cast<wxComboBox*>(Ribbon().FindControl(ID_SELECT_PROJECT));
  ASSERT_NE(selector, nullptr);
  ASSERT_TRUE(Pump([&] { return selector->FindString("Docs", true) != wxNOT_FOUND; }));
  EXPECT_EQ(selector->GetCount(), 5u) << "the empty entry and the four projects";
}

// Without a remembered place the window opens centred on the main window,
// wherever that stands.
TEST_F(MainFrameProjectManagerTest, WithoutARememberedPlaceItOpensCentredOnTheMainWindow) {
  Open();
  const wxRect place(150, 100, 1000, 740);
  ASSERT_NO_FATAL_FAILURE(PlaceWindow(frame.get(), place));
  CQVProjectManagerFrame* window = ClickProjectManager();
  ASSERT_NE(window, nullptr);
  // The window manager may show the window a moment before it stands where
  // it was asked to.
  wxRect opened, main;
  EXPECT_TRUE(Pump([&] {
    opened = FrameOnScreen(window);
    main = FrameOnScreen(frame.get());
    return std::abs((main.x + main.width / 2) - (opened.x + opened.width / 2)) <= 20 &&
           std::abs((main.y + main.height / 2) - (opened.y + opened.height / 2)) <= 30;
  })) << opened.x
      << "," << opened.y << " " << opened.width << "x" << opened.height << " over a main window at " << main.x
      << "," << main.y << " " << main.width << "x" << main.height;
}

TEST_F(MainFrameProjectManagerTest, TheCloseClosesItFirstAndANewMainWindowOpensItWhereItWas) {
  Open();
  CQVProjectManagerFrame* window = ClickProjectManager();
  ASSERT_NE(window, nullptr);
  const wxRect place(220, 160, 520, 330);
  ASSERT_NO_FATAL_FAILURE(PlaceWindow(window, place));
  std::vector<int> before;
  ASSERT_TRUE(Pump([&] {
    before = WindowInfo(window);
    return before.size() == 4 && before[0] >= place.x && before[1] >= place.y;
  }));
  const std::string projects = ReadFile(GetProjectList().GetFile().GetPath());

  // Still open when the settings are saved, gone before the shut-down.
  std::map<std::string, bool> openAt;
  CMainFrame::GetEnvironment().stepDone = [&](const char* step) {
    openAt[step] = GetProjectList().projectManager != nullptr;
  };
  frame->Close(false);
  ASSERT_TRUE(Pump([&] { return frame == nullptr; }));
  EXPECT_TRUE(openAt["config"]);
  EXPECT_FALSE(openAt["instance"]) << "the project manager closes within the main window's close";
  ASSERT_TRUE(Pump([&] { return CountWindows("Project Manager") == 0; }));
  EXPECT_EQ(ReadFile(GetProjectList().GetFile().GetPath()), projects) << "its changes are dropped";
  CQVProfile fresh(GetAppProfile().GetPath());
  EXPECT_EQ(fresh.GetProfileString("Settings", "ProjectManagerWindowState"),
            "0,1,-1,-1,-1,-1,220,160,740,490");

  // A new main window reading the same profile.ini.
  manager.reset();
  CMainFrame::GetEnvironment().stepDone = nullptr;
  Open();
  CQVProjectManagerFrame* again = ClickProjectManager();
  ASSERT_NE(again, nullptr);
  std::vector<int> after;
  EXPECT_TRUE(Pump([&] {
    after = WindowInfo(again);
    return after == before;
  })) << after[0]
      << "," << after[1] << " " << after[2] << "x" << after[3] << " against " << before[0] << "," << before[1]
      << " " << before[2] << "x" << before[3];
}

TEST(MainFrameRulesTest, FeedbackOpensOnlyWebAddresses) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://127.0.0.1:8123", "http://127.0.0.1:8123/en/contact"},
      {"https://maker.test/", "https://maker.test/en/contact"},
      {"HTTPS://maker.test//", "HTTPS://maker.test/en/contact"},
      {"", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"--help", ""},
      {"http://", ""},
  };
  for (const auto& [site, address] : cases) {
    SCOPED_TRACE(site);
    EXPECT_EQ(CMainFrame::FeedbackAddress(site), address);
  }
}

TEST(MainFrameRulesTest, TheAddressBarIsHalfTheWidthUpTo100DpiAndAThirdAbove) {
  const struct {
    int width, dpi, expected;
  } cases[] = {{1000, 96, 500}, {1001, 96, 501}, {1000, 100, 500}, {1000, 120, 333}, {1001, 144, 334}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.dpi));
    EXPECT_EQ(CMainFrame::AddressBarWidth(c.width, c.dpi), c.expected);
  }
}

// The Options button of the ribbon opens the Options dialog modally over the
// main window; a home page typed and OK reach the ribbon's home-page edit
// and config.ini through the main window's WM_QV_HOMEPAGECHANGED.
TEST_F(MainFrameProjectManagerTest, TheOptionsButtonOpensTheOptionsWhoseOkReachesTheHomePageAndConfig) {
  Open();
  wxRibbonBar* ribbon = Ribbon().GetRibbonBar();
  for (size_t page = 0; page < ribbon->GetPageCount(); ++page) {
    if (ribbon->GetPage(page)->GetLabel() == "Options") ribbon->SetActivePage(page);
  }
  wxRibbonButtonBar* bar = FindButtonBar(ribbon, ID_OPTIONS);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(Pump([&] { return bar->IsShownOnScreen(); }));
  qv_test::wx_pump_pending();

  // The dialog runs its own loop: the steps inside it run from a timer.
  int step = 0;
  wxString title;
  wxString lastValue;
  wxDateTime typedAt = wxDateTime::UNow();
  const wxDateTime deadline = wxDateTime::UNow() + wxTimeSpan::Seconds(30);
  wxTimer steps;
  steps.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    wxDialog* options = nullptr;
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<wxDialog*>(window);
      if (dialog != nullptr && dialog->IsModal() && dialog->IsShownOnScreen()) options = dialog;
    }
    if (options == nullptr) return;
    if (wxDateTime::UNow() > deadline) {
      // Whatever went wrong, the test goes on to report it.
      options->EndModal(2);
      return;
    }
    auto* edit = dynamic_cast<wxTextCtrl*>(options->FindWindow(1200));
    if (step == 0) {
      title = options->GetTitle();
      ++step;
      EXPECT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(utl::NativeWindowId(options))));
    } else if (step == 1 && edit != nullptr && options->IsActive()) {
      ++step;
      typedAt = wxDateTime::UNow();
      ClickWindow(edit);
      EXPECT_TRUE(qv_test::xdo("key ctrl+a"));
      EXPECT_TRUE(qv_test::xdo("type HTTP://Example.COM/Home.html"));
    } else if (step == 2 && edit != nullptr && edit->GetValue() == "HTTP://Example.COM/Home.html") {
      ++step;
      typedAt = wxDateTime::UNow();
      ClickWindow(options->FindWindow(1));  // OK
    } else if (step == 3 && wxDateTime::UNow() > typedAt + wxTimeSpan::Seconds(3)) {
      // A click on OK the dialog missed (still being drawn) is made again.
      typedAt = wxDateTime::UNow();
      ClickWindow(options->FindWindow(1));
    } else if (step == 2 && wxDateTime::UNow() > typedAt + wxTimeSpan::Seconds(3)) {
      // Keys that reached the dialog before its edit had the focus are
      // typed again; the edit is emptied first.
      lastValue = edit != nullptr ? edit->GetValue() : wxString("(no edit)");
      step = 1;
    }
  });
  steps.Start(30);
  const wxRect button = bar->GetItemRect(ID_OPTIONS);
  const wxPoint at = bar->ClientToScreen(wxPoint(button.x + button.width / 2, button.y + button.height / 2));
  const auto done = [&] {
    if (step < 3) return false;
    for (wxWindow* window : wxTopLevelWindows)
      if (dynamic_cast<wxDialog*>(window) != nullptr && window->IsShown()) return false;
    return true;
  };
  // A click the ribbon missed (its page still being drawn) is made again;
  // once the dialog is up, the pump returns only after it closed.
  for (int attempt = 0; attempt < 3 && step == 0; ++attempt) {
    ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(at.x, at.y) + " click 1"));
    Pump(done, 5000ms);
  }
  ASSERT_TRUE(Pump(done, 30000ms)) << "step " << step;
  steps.Stop();
  ASSERT_EQ(step, 3) << "the dialog was closed before OK; the edit last held \"" << lastValue << "\"";
  EXPECT_EQ(title, "Options");
  auto* homePage = dynamic_cast<wxTextCtrl*>(Ribbon().FindControl(ID_EDIT_HOME_PAGE));
  ASSERT_NE(homePage, nullptr);
  ASSERT_TRUE(Pump([&] { return homePage->GetValue() == "http://example.com/Home.html"; }));
  const std::string config = ReadFile(qv_test::MainFrameFolders().file("config/Quenvar/config.ini"));
  EXPECT_NE(config.find("HomePage=http://example.com/Home.html\r\n"), std::string::npos) << config;
}

}  // namespace
