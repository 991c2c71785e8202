// The Design workspace in a frame of the test process on the private
// display, with three real test engines (A, B and C, each in its own
// plugrun, each writing its journal to a file of its own): the pane grid
// and its layout record, the design frames' tool bar (moves, typed offsets,
// press and hold on a driven clock, the "Select browser" box, close), and
// the design browser view's ties to the layout and the web tools. Engine
// events are raised through each view's own listener, as the engine
// library raises them; what reaches the engines is read from their
// journals.

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <climits>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/qv_title_bar.h"
#include "app/controls/tb_combo_box.h"
#include "app/controls/tb_edit.h"
#include "app/shell/browser_command_list.h"
#include "app/webtools/html_inspector.h"
#include "app/webtools/web_tool.h"
#include "app/webtools/web_tool_console_frame.h"
#include "app/webtools/web_tool_console_output_view.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_html_main_frame.h"
#include "app/webtools/web_tool_html_main_view.h"
#include "app/webtools/web_tool_html_tabbed_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/workspaces/browser_engines.h"
#include "app/workspaces/browser_view_list.h"
#include "app/workspaces/context.h"
#include "app/workspaces/design_browser_frame.h"
#include "app/workspaces/design_browser_view.h"
#include "app/workspaces/design_frame.h"
#include "app/workspaces/workspace_design.h"
#include "engine/page_script.h"
#include "engine/statistics/statistics_value.h"
#include "halcyne/html/condition_target.h"
#include "halcyne/html/html_node.h"
#include "tests/app/workspaces/engine_workspace_fixture.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text.h"
#include "tests/support/wx_app.h"
#include "tools/utf_conversion.h"

namespace {

// How often an engine's Inspect Element reached the inspector.
int InspectElementCount() {
  const tools::module_wstring text = qvengine::get_statistics_value(u"webtool_html_inspect_element_n");
  return text.empty() ? 0 : std::stoi(tools::windows::utf16_to_utf8(text.data(), text.size()));
}

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const CQVWorkspaceKey kKey{0, kWorkspaceModeDesign};
const char* const kJournals[] = {"a.txt", "b.txt", "c.txt"};

// The main window: records the commands posted to it (the panes' close
// requests).
class MainWindow : public wxFrame {
 public:
  MainWindow() : wxFrame(nullptr, wxID_ANY, "design", wxPoint(0, 0), wxSize(801, 601)) {
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { commands.push_back(event.GetId()); });
  }
  std::vector<int> commands;
};

class WorkspaceDesignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The program's profile (the inspector's target filter) in a folder of
    // the test's own.
    static qv_test::temp_dir config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    ASSERT_TRUE(qv_test::start_wx_app());
    // The engine library's statistics count the panes turned on.
    ASSERT_TRUE(qv_test::start_engine_library());
  }
  static void TearDownTestSuite() { qv_test::stop_engine_library(); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::wx_has_display());
    qv_test::fresh_workspace_record(kKey).SetUrl("http://a.test/");
    std::vector<std::string> entries;
    for (int i = 0; i < 3; ++i)
      entries.push_back(
          qv_test::engine_entry(std::string(1, static_cast<char>('A' + i)), dir_.file(kJournals[i])));
    ASSERT_EQ(engines_.load(entries), 3u);

    main_ = new MainWindow;
    wxTheApp->SetTopWindow(main_);
    workspaceHost_ = std::make_unique<qv_test::scoped_workspace_host>(main_);
    design_ = new CQVWorkspaceDesign;
    ASSERT_TRUE(design_->Create(main_, wxID_ANY));
    design_->SetContext(kKey);
    main_->Show();
    ASSERT_TRUE(Until([&] { return main_->IsShownOnScreen(); }));
    // The frame gives its one child its whole client area.
    ASSERT_TRUE(Until([&] {
      return main_->GetClientSize().GetWidth() >= 700 && design_->GetClientSize() == main_->GetClientSize();
    }));
  }

  void TearDown() override {
    qv_test::close_top_frame(main_);
    engines_.release();
    CQVContext::Teardown();
  }

  static bool Until(const std::function<bool()>& condition) {
    return qv_test::wx_pump_until(condition, 30000ms);
  }

  Lines Journal(int engine) const { return qv_test::read_lines(dir_.file(kJournals[engine])); }
  Lines Matching(int engine, const std::string& prefix) const {
    Lines found;
    for (const std::string& line : Journal(engine))
      if (line.rfind(prefix, 0) == 0) found.push_back(line);
    return found;
  }

  wxWindow* Content(int cell) const { return design_->GetPane(cell)->GetContent(); }
  CQVWorkspaceDesignBrowserFrame* Frame(int cell) const {
    return dynamic_cast<CQVWorkspaceDesignBrowserFrame*>(Content(cell));
  }
  bool IsPlaceholder(int cell) const {
    return dynamic_cast<CQVWorkspaceDesignDefaultView*>(Content(cell)) != nullptr;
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
  static wxString EditText(CQVWorkspaceDesignFrame* frame, bool x) {
    CQVWorkspaceDesignToolBar* bar = frame->GetDesignToolBar();
    return (x ? bar->editX : bar->editY)->GetValue();
  }
  std::map<std::int32_t, std::int32_t>& Shown() { return GetContextData(kKey)->settings->engineShown; }

  qv_test::temp_dir dir_;
  qv_test::workspace_engines engines_;
  MainWindow* main_ = nullptr;
  // the main window stands for the main frame: the workspaces reach it through their host.
  std::unique_ptr<qv_test::scoped_workspace_host> workspaceHost_;
  CQVWorkspaceDesign* design_ = nullptr;
};

// ---- The grid and the layout record ----

TEST_F(WorkspaceDesignTest, PanesFillTheCellsInOrderAndTurningOneOffClosesTheGap) {
  for (int engine = 0; engine < 3; ++engine) design_->ToggleEngine(engine);
  const wxSize client = design_->GetClientSize();
  ASSERT_GT(client.GetWidth(), 100);
  for (int cell = 0; cell < 3; ++cell) {
    ASSERT_NE(Frame(cell), nullptr) << cell;
    EXPECT_EQ(Frame(cell)->GetEngineIndex(), cell);
    EXPECT_EQ(Frame(cell)->GetTitleBar()->GetCaption(), wxString(wxUniChar('A' + cell)));
    ASSERT_TRUE(Loaded(cell)) << cell;
  }
  EXPECT_TRUE(IsPlaceholder(3));
  EXPECT_EQ(Shown(), (std::map<std::int32_t, std::int32_t>{{0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(design_->GetGrid()->GetColumn0(), client.GetWidth() / 2);
  EXPECT_EQ(design_->GetGrid()->GetRow0(), client.GetHeight() / 2);
  EXPECT_EQ(design_->GetPaneCount(false), 3);
  ASSERT_EQ(Matching(2, "CreateBrowser ").size(), 1u);

  // B goes: A stays where it is, C is made anew one cell back with a new
  // engine browser, the third cell is empty again, one row of two.
  wxWindow* frameA = Content(0);
  design_->ToggleEngine(1);
  EXPECT_EQ(Content(0), frameA);
  ASSERT_NE(Frame(1), nullptr);
  EXPECT_EQ(Frame(1)->GetEngineIndex(), 2);
  EXPECT_EQ(Frame(1)->GetCell(), 1);
  EXPECT_TRUE(IsPlaceholder(2));
  EXPECT_TRUE(IsPlaceholder(3));
  EXPECT_EQ(design_->GetGrid()->GetColumn0(), client.GetWidth() / 2);
  EXPECT_EQ(design_->GetGrid()->GetRow0(), client.GetHeight());
  EXPECT_FALSE(design_->GetPane(2)->IsShown()) << "row 1 has no room";
  ASSERT_TRUE(Loaded(1));
  EXPECT_EQ(Matching(2, "CreateBrowser ").size(), 2u) << "C's pane has a new engine browser";
  // The old browsers of B and C went (the engines note it as they get it).
  EXPECT_TRUE(Until([&] { return Matching(2, "DestroyBrowser ").size() == 1u; }));
  EXPECT_TRUE(Until([&] { return Matching(1, "DestroyBrowser ").size() == 1u; }));
  EXPECT_TRUE(Matching(0, "DestroyBrowser ").empty()) << "A's pane stayed";
  EXPECT_EQ(Shown()[1], 0);
  EXPECT_EQ(design_->GetLayout()->panes.size(), 2u);

  // The last panes go: the placeholder fills the view.
  design_->ToggleEngine(0);
  design_->ToggleEngine(2);
  EXPECT_TRUE(IsPlaceholder(0));
  EXPECT_EQ(design_->GetPaneCount(false), 0);
  EXPECT_EQ(design_->GetGrid()->GetColumn0(), client.GetWidth());
  EXPECT_EQ(design_->GetGrid()->GetRow0(), client.GetHeight());
  EXPECT_EQ(design_->GetPane(0)->GetRect(), wxRect(wxPoint(0, 0), client));
  EXPECT_EQ(Content(0)->GetBackgroundColour(), wxColour(0xE6, 0xE6, 0xE6));
}

TEST_F(WorkspaceDesignTest, TheCellsTakeHalvesRoundedDownAndTheRestAfterTheGap) {
  struct size_case {
    wxSize client;
    int panes;
    wxSize ideal;
  };
  const size_case cases[] = {
      {{801, 600}, 0, {801, 600}}, {{801, 600}, 1, {801, 600}}, {{801, 600}, 2, {400, 600}},
      {{801, 601}, 3, {400, 300}}, {{801, 601}, 4, {400, 300}}, {{1, 1}, 4, {0, 0}},
  };
  for (const size_case& c : cases)
    EXPECT_EQ(CQVWorkspaceDesign::IdealSizes(c.client, c.panes), c.ideal) << c.client.x << " " << c.panes;

  design_->SetSize(801, 500);
  design_->ToggleEngine(0);
  design_->ToggleEngine(1);
  EXPECT_EQ(design_->GetGrid()->GetColumn0(), 400);
  EXPECT_EQ(design_->GetPane(0)->GetRect(), wxRect(0, 0, 400, 500));
  EXPECT_EQ(design_->GetPane(1)->GetRect(), wxRect(401, 0, 400, 500));
}

// The usage counter of the image pane: workspace_tab_operations_test, which runs
// the engine library's statistics.
TEST_F(WorkspaceDesignTest, TheImagePaneResetsTheDesignImageWhenTurnedOff) {
  design_->ToggleEngine(0);
  design_->ToggleImagePanel();
  EXPECT_EQ(GetContextData(kKey)->settings->imagePanelShown, 1);
  EXPECT_EQ(design_->GetPaneCount(false), 2);
  EXPECT_EQ(design_->GetPaneCount(true), 1);
  EXPECT_EQ(design_->GetLayout()->FindPane({CQVDesignPaneEntry::kImage, 0}), 1);
  CQVDesignLayout& layout = *design_->GetLayout();
  layout.savedView = 1;
  layout.imageOffset = wxPoint(3, 4);
  layout.filePath = "/tmp/design.png";
  layout.image.Create(2, 2);
  design_->ToggleImagePanel();
  EXPECT_EQ(GetContextData(kKey)->settings->imagePanelShown, 0);
  EXPECT_EQ(layout.savedView, 0);
  EXPECT_EQ(layout.imageOffset, wxPoint(0, 0));
  EXPECT_FALSE(layout.image.IsOk());
  EXPECT_TRUE(layout.filePath.empty());
  EXPECT_TRUE(IsPlaceholder(1));
}

TEST_F(WorkspaceDesignTest, NoPaneIsMadeBeyondTheFourthCell) {
  for (int engine = 0; engine < 3; ++engine) design_->ToggleEngine(engine);
  design_->ToggleImagePanel();
  // A fifth pane: the engine of a fourth test entry does not exist, the
  // request alone is refused.
  design_->ToggleEngine(7);
  EXPECT_EQ(design_->GetPaneCount(false), 4);
  EXPECT_EQ(Shown()[7], 0);
}

// ---- Offsets ----

TEST_F(WorkspaceDesignTest, AnOffsetStaysWithItsEngineAcrossCellsAndSwitchesAndGoesWithTheEngine) {
  design_->ToggleEngine(0);
  design_->ToggleEngine(1);
  ASSERT_TRUE(Loaded(0) && Loaded(1));
  // B's content to (10, 5) with the tool bar.
  for (int i = 0; i < 10; ++i) Frame(1)->MoveContent(CQVWorkspaceDesignFrame::ID_MOVE_RIGHT);
  for (int i = 0; i < 5; ++i) Frame(1)->MoveContent(CQVWorkspaceDesignFrame::ID_MOVE_DOWN);
  EXPECT_EQ(View(1)->GetBaseOffset(), wxPoint(10, 5));
  EXPECT_EQ(design_->GetLayout()->offsets.at(1), wxPoint(10, 5));
  EXPECT_EQ(EditText(Frame(1), true), "10");
  EXPECT_EQ(EditText(Frame(1), false), "5");

  // A goes: B is made anew in cell 0 and comes back at its offset.
  design_->ToggleEngine(0);
  ASSERT_TRUE(Loaded(0));
  EXPECT_EQ(View(0)->GetEngineIndex(), 1);
  EXPECT_EQ(View(0)->GetBaseOffset(), wxPoint(10, 5));
  EXPECT_EQ(EditText(Frame(0), true), "10");
  EXPECT_EQ(EditText(Frame(0), false), "5");

  // Switched to C: the offset moves to C, whose new browser takes it.
  Frame(0)->FillBrowserBox();
  ASSERT_EQ(Frame(0)->GetBoxEngines(), (std::vector<int>{1, 0, 2}));
  const std::size_t createdC = Matching(2, "CreateBrowser ").size();
  Frame(0)->SelectBrowserItem(2);
  EXPECT_EQ(Shown()[1], 0);
  EXPECT_EQ(Shown()[2], 1);
  EXPECT_EQ(design_->GetLayout()->panes[0].engine, 2);
  EXPECT_EQ(Frame(0)->GetTitleBar()->GetCaption(), "C");
  EXPECT_EQ(design_->GetLayout()->offsets.count(1), 0u);
  EXPECT_EQ(design_->GetLayout()->offsets.at(2), wxPoint(10, 5));
  ASSERT_TRUE(Until([&] { return Matching(2, "CreateBrowser ").size() == createdC + 1; }));
  ASSERT_TRUE(Loaded(0));
  EXPECT_EQ(View(0)->GetEngineIndex(), 2);
  EXPECT_EQ(View(0)->GetBaseOffset(), wxPoint(10, 5));
  EXPECT_EQ(View(0)->GetBrowserName(), "C");

  // Off and on again: C starts at the origin.
  design_->ToggleEngine(2);
  EXPECT_EQ(design_->GetLayout()->offsets.count(2), 0u);
  design_->ToggleEngine(2);
  ASSERT_TRUE(Loaded(0));
  EXPECT_EQ(View(0)->GetBaseOffset(), wxPoint(0, 0));
  EXPECT_EQ(EditText(Frame(0), true), "0");
}

TEST_F(WorkspaceDesignTest, TypedOffsetsTakeTheLeadingIntegerHeldToTheIntRange) {
  struct parse_case {
    const char* text;
    int value;
  };
  const parse_case cases[] = {
      {"  25px ", 25},
      {"25", 25},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {"-7", -7},
      {"+8", 8},
      {"12px34", 1234},
      {"3 4", 3},
      {"PX9", 0},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
  };
  for (const parse_case& c : cases)
    EXPECT_EQ(CQVWorkspaceDesignFrame::ParseOffsetText(c.text), c.value) << '"' << c.text << '"';

  // Through the X edit and its Enter, and the Y edit.
  design_->ToggleEngine(0);
  ASSERT_TRUE(Loaded(0));
  CQVWorkspaceDesignToolBar* bar = Frame(0)->GetDesignToolBar();
  auto enter = [](CTBEdit* edit, const wxString& text) {
    edit->ChangeValue(text);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_RETURN;
    key.SetEventObject(edit);
    edit->ProcessWindowEvent(key);
  };
  enter(bar->editX, "  25px ");
  EXPECT_EQ(View(0)->GetBaseOffset(), wxPoint(25, 0));
  EXPECT_EQ(bar->editX->GetValue(), "25");
  EXPECT_EQ(design_->GetLayout()->offsets.at(0), wxPoint(25, 0));
  enter(bar->editY, "99999999999");
  EXPECT_EQ(View(0)->GetBaseOffset(), wxPoint(25, INT_MAX));
  EXPECT_EQ(bar->editY->GetValue(), "2147483647");
  // Moving on from the limit stays at the limit.
  Frame(0)->MoveContent(CQVWorkspaceDesignFrame::ID_MOVE_DOWN);
  EXPECT_EQ(View(0)->GetBaseOffset().y, INT_MAX);
  enter(bar->editX, "no digits");
  EXPECT_EQ(View(0)->GetBaseOffset().x, 0);
  EXPECT_EQ(bar->editX->GetValue(), "0");
  Frame(0)->MoveContent(CQVWorkspaceDesignFrame::ID_RESTORE_ORIGIN);
  EXPECT_EQ(View(0)->GetBaseOffset(), wxPoint(0, 0));
  EXPECT_EQ(bar->editY->GetValue(), "0");
}

TEST_F(WorkspaceDesignTest, AHeldMoveButtonRepeatsEveryTenMillisecondsAfterTheFirstFourHundred) {
  design_->ToggleEngine(0);
  ASSERT_TRUE(Loaded(0));
  CQVWorkspaceDesignToolBar* bar = Frame(0)->GetDesignToolBar();
  long long now = 5000;
  bar->SetClock([&] { return now; });
  auto press = [&](int command) {
    const wxRect rect = bar->GetToolRect(command);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.m_x = rect.x + rect.width / 2;
    down.m_y = rect.y + rect.height / 2;
    down.m_leftDown = true;
    down.SetEventObject(bar);
    bar->ProcessWindowEvent(down);
  };
  auto release = [&] {
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(bar);
    bar->ProcessWindowEvent(up);
    if (bar->HasCapture()) bar->ReleaseMouse();
  };

  press(CQVWorkspaceDesignFrame::ID_MOVE_RIGHT);
  EXPECT_EQ(bar->IsPressed(), 1);
  EXPECT_EQ(bar->GetRepeatDirection(), 1);
  EXPECT_TRUE(bar->GetRepeatTimer().IsRunning());
  now += 399;
  bar->RepeatTick();
  EXPECT_EQ(View(0)->GetBaseOffset().x, 0) << "nothing before 400 ms";
  now += 1;
  bar->RepeatTick();
  EXPECT_EQ(View(0)->GetBaseOffset().x, 1);
  now = 5000 + 1000;
  bar->RepeatTick();
  EXPECT_EQ(View(0)->GetBaseOffset().x, 61) << "one at 400 ms, then one every 10 ms up to 1 s";
  EXPECT_EQ(EditText(Frame(0), true), "61");
  bar->RepeatTick();
  EXPECT_EQ(View(0)->GetBaseOffset().x, 61) << "a tick at the same time sends nothing more";
  release();
  EXPECT_EQ(bar->IsPressed(), 0);
  EXPECT_EQ(bar->GetRepeatDirection(), -1);
  EXPECT_FALSE(bar->GetRepeatTimer().IsRunning());
  const int released = View(0)->GetBaseOffset().x;
  now += 1000;
  bar->RepeatTick();
  EXPECT_EQ(View(0)->GetBaseOffset().x, released) << "the release stopped the repeat";

  // Restore origin and the box start no repeat.
  for (int command : {CQVWorkspaceDesignFrame::ID_RESTORE_ORIGIN,
                      CQVWorkspaceDesignFrame::WindowIdOf(CQVWorkspaceDesignFrame::ID_SELECT_BROWSER)}) {
    press(command);
    EXPECT_EQ(bar->GetRepeatDirection(), -1) << command;
    EXPECT_FALSE(bar->GetRepeatTimer().IsRunning()) << command;
    release();
  }
}

// ---- The box, closing and the close button ----

TEST_F(WorkspaceDesignTest, TheBoxListsThePanesEngineFirstAndNoEngineShownInAnotherPane) {
  design_->ToggleEngine(2);
  design_->ToggleEngine(0);
  ASSERT_TRUE(Loaded(0) && Loaded(1));
  Frame(0)->FillBrowserBox();
  EXPECT_EQ(Frame(0)->GetBoxEngines(), (std::vector<int>{2, 1}));
  CTBComboBox* box = Frame(0)->GetDesignToolBar()->combo;
  ASSERT_EQ(box->GetCount(), 2u);
  EXPECT_EQ(box->GetString(0), "C");
  EXPECT_EQ(box->GetString(1), "B");
  EXPECT_EQ(box->GetSelection(), 0);
  // Choosing the pane's own engine changes nothing.
  const std::size_t created = Matching(2, "CreateBrowser ").size();
  Frame(0)->SelectBrowserItem(0);
  qv_test::wx_pump_pending();
  EXPECT_EQ(Matching(2, "CreateBrowser ").size(), created);
  EXPECT_EQ(Shown()[2], 1);
}

TEST_F(WorkspaceDesignTest, TheCloseButtonAndTheCloseCommandAskTheMainWindowToTurnTheEngineOff) {
  design_->ToggleEngine(0);
  design_->ToggleEngine(2);
  ASSERT_TRUE(Loaded(1));
  // The close button sits over the title bar's right end.
  CQVWorkspaceDesignFrame* frame = Frame(1);
  const wxRect close = frame->GetCloseButton()->GetRect();
  EXPECT_EQ(close, wxRect(frame->GetClientSize().GetWidth() - 16, 0, 16, 13));
  wxCommandEvent click(wxEVT_BUTTON, CQVWorkspaceDesignFrame::ID_CLOSE_BUTTON);
  click.SetEventObject(frame->GetCloseButton());
  frame->GetCloseButton()->ProcessWindowEvent(click);
  ASSERT_TRUE(Until([&] { return main_->commands.size() == 1; }));
  EXPECT_EQ(main_->commands[0], static_cast<int>(ID_BROWSER_FIRST) + 2);
  wxCommandEvent menu(wxEVT_MENU, CQVWorkspaceDesignBrowserView::ID_CLOSE_PANE);
  View(1)->ProcessWindowEvent(menu);
  ASSERT_TRUE(Until([&] { return main_->commands.size() == 2; }));
  EXPECT_EQ(main_->commands[1], static_cast<int>(ID_BROWSER_FIRST) + 2);
  EXPECT_EQ(design_->GetPaneCount(false), 2) << "the main frame turns the engine off, not the pane";
}

TEST_F(WorkspaceDesignTest, WithoutAHostTheCloseCommandAsksNobody) {
  design_->ToggleEngine(0);
  design_->ToggleEngine(2);
  ASSERT_TRUE(Loaded(1));
  SetWorkspaceHost(nullptr);
  wxCommandEvent menu(wxEVT_MENU, CQVWorkspaceDesignBrowserView::ID_CLOSE_PANE);
  View(1)->ProcessWindowEvent(menu);
  qv_test::wx_pump_pending();
  EXPECT_TRUE(main_->commands.empty()) << "no main frame: nothing to ask, whatever the top window is";
  EXPECT_EQ(design_->GetPaneCount(false), 2);
}

TEST_F(WorkspaceDesignTest, TheCloseButtonTakesTheTitleBarsColours) {
  struct colour_case {
    std::uint32_t text, face;
    bool shown;
    std::uint32_t wantText, wantBack;
  };
  const colour_case cases[] = {
      {0x202020, 0xF0F0F0, true, 0x202020, 0xF5F5F5},
      {0x202020, 0xF0F0F0, false, 0x202020, 0xF0F0F0},
      {0xFFFFFF, 0x101010, true, 0x6E6464, 0x151515},
      {0x202020, 0xFDFDFD, true, 0x202020, 0x020202},
  };
  for (const colour_case& c : cases) {
    std::uint32_t text = 0, back = 0;
    CQVWorkspaceDesignCloseButton::ColorsFor(c.text, c.face, c.shown, &text, &back);
    EXPECT_EQ(text, c.wantText) << std::hex << c.text;
    EXPECT_EQ(back, c.wantBack) << std::hex << c.face;
  }
}

// ---- The design browser view and the web tools ----

TEST_F(WorkspaceDesignTest, ClicksInspectionAndConsoleLinesReachTheWebTools) {
  auto* pane = new CQVWebTool;
  ASSERT_TRUE(pane->Create(main_, GetContextData(kKey), &GetViewLists(kKey)->browserViews));
  CQVContext::Instance().GetTab(kKey.tab)->webToolPane = pane;
  CQVWebToolController& controller = *pane->GetController();
  CQVHtmlInspector& inspector = controller.GetHtmlInspector();
  design_->ToggleEngine(0);
  design_->ToggleEngine(1);
  ASSERT_TRUE(Loaded(0) && Loaded(1));
  const std::string hide = "_QV.inspector.hideOutline();";
  auto hides = [&](int engine) {
    std::size_t n = 0;
    for (const std::string& line : Matching(engine, "RunJavaScript "))
      if (line.find(hide) != std::string::npos) ++n;
    return n;
  };

  // A left click in A's page, inspect mode on: the marks stay.
  inspector.m_pMainFrame->m_bInspectMode = 1;
  const std::size_t before0 = hides(0), before1 = hides(1);
  View(0)->GetBrowser().getListener()->OnMouseButton(0, 1, 10, 10);
  qv_test::wx_pump_pending();
  View(0)->RunJavaScript("return 1;");
  View(1)->RunJavaScript("return 1;");
  EXPECT_EQ(hides(0), before0);
  EXPECT_EQ(hides(1), before1);
  // Inspect mode off: the marks go in every engine.
  inspector.m_pMainFrame->m_bInspectMode = 0;
  View(0)->GetBrowser().getListener()->OnMouseButton(0, 1, 10, 10);
  ASSERT_TRUE(Until([&] { return hides(0) == before0 + 1 && hides(1) == before1 + 1; }));

  // An element picked in B reaches the inspector with its source.
  const int inspected = InspectElementCount();
  View(1)->GetBrowser().getListener()->OnElementSelected(nullptr, 2);
  ASSERT_TRUE(Until([&] { return InspectElementCount() == inspected + 1; }));
  // A console line of A's page, under A's name.
  View(0)->GetBrowser().getListener()->OnConsoleMessage(u"hello");
  CQVWebToolConsoleFrame* console = pane->GetTabbedView()->GetConsoleFrame();
  // The entries of the output that are A's "hello" (the pages write lines
  // of their own too).
  auto hellos = [&] {
    const std::string output = "\n" + console->GetOutputView()->GetText().ToStdString() + "\n";
    std::size_t n = 0;
    for (std::size_t at = output.find("\nA:\nhello\n"); at != std::string::npos;
         at = output.find("\nA:\nhello\n", at + 1))
      ++n;
    return n;
  };
  ASSERT_TRUE(Until([&] { return hellos() == 1; })) << console->GetOutputView()->GetText().ToStdString();
  qv_test::wx_pump_pending();
  EXPECT_EQ(hellos(), 1u);

  // Inspect Element waits for the background document.
  EXPECT_FALSE(View(0)->CanInspectElement());
  wxUpdateUIEvent state(CQVWorkspaceDesignBrowserView::ID_INSPECT_ELEMENT);
  View(0)->ProcessWindowEvent(state);
  EXPECT_FALSE(state.GetEnabled());
  const std::string page = dir_.file("page.html");
  std::ofstream(page) << "<html><body><p id=one>one</p></body></html>";
  controller.Navigate("file://" + page);
  ASSERT_TRUE(Until([&] { return controller.IsDocumentLoaded(); }));
  EXPECT_TRUE(View(0)->CanInspectElement());
  wxUpdateUIEvent enabled(CQVWorkspaceDesignBrowserView::ID_INSPECT_ELEMENT);
  View(0)->ProcessWindowEvent(enabled);
  EXPECT_TRUE(enabled.GetEnabled());
}

// Inspect mode with the test engines: a hover in one engine and a pick in
// the other select their elements in the element tree (the routes of the
// test engine's fixed page), the pick ends inspect mode everywhere; a click
// on the tree's loading item takes the mark away in every engine.
TEST_F(WorkspaceDesignTest, TheEnginesHoversAndPicksSelectTheirElementsInTheInspector) {
  auto* pane = new CQVWebTool;
  ASSERT_TRUE(pane->Create(main_, GetContextData(kKey), &GetViewLists(kKey)->browserViews));
  CQVContext::Instance().GetTab(kKey.tab)->webToolPane = pane;
  CQVWebToolController& controller = *pane->GetController();
  CQVHtmlInspector& inspector = controller.GetHtmlInspector();
  const std::string page = dir_.file("fixed.html");
  std::ofstream(page) << "<!DOCTYPE html>\n<html>\n<head><title>Fixed page</title></head>\n<body>\n"
                         "<div id=\"top\">top</div>\n"
                         "<div id=\"middle\"><p id=\"one\">one</p><p id=\"two\">two</p></div>\n"
                         "<div id=\"bottom\">bottom</div>\n</body>\n</html>\n";
  pane->Show();
  pane->TurnOn();
  controller.Navigate("file://" + page);
  ASSERT_TRUE(Until([&] { return controller.IsDocumentLoaded() && controller.treeBuilt == 1; }));
  design_->ToggleEngine(0);
  design_->ToggleEngine(1);
  ASSERT_TRUE(Loaded(0) && Loaded(1));
  auto idOf = [](const html::HtmlNode* node) {
    const tools::module_wstring* id = node != nullptr ? node->attribute(u"id") : nullptr;
    return id != nullptr ? qv_test::narrow(*id) : std::string(node != nullptr ? "other" : "none");
  };
  CExTreeCtrl* tree = inspector.m_pElementTree->GetTreeCtrl();
  auto highlighted = [&] {
    HTREEITEM item = tree->GetDropHilightItem();
    return idOf(item != nullptr ? reinterpret_cast<const html::HtmlNode*>(tree->GetItemData(item)) : nullptr);
  };
  auto starts = [&](int engine) {
    std::size_t n = 0;
    for (const std::string& line : Matching(engine, "RunJavaScript "))
      if (line.find("_QV.inspector.start()") != std::string::npos) ++n;
    return n;
  };

  // Inspect Elements: every engine follows the mouse.
  CQVWebToolHtmlMainFrame* frame = inspector.m_pMainFrame;
  frame->OnInspectElements();
  EXPECT_TRUE(inspector.IsInspectMode());
  ASSERT_TRUE(Until([&] { return starts(0) >= 1 && starts(1) >= 1; }));
  wxUpdateUIEvent on(ID_WEBTOOL_INSPECT_ELEMENTS);
  frame->ProcessWindowEvent(on);
  EXPECT_TRUE(on.GetEnabled());
  EXPECT_TRUE(on.GetChecked());

  // A hover in A: p#two is selected, inspect mode stays.
  View(0)->RunJavaScript("_QV.test.select(\"#/html:0/body:1/div:1/p:1\");");
  ASSERT_TRUE(Until([&] { return idOf(inspector.GetInspectedNode()) == "two"; }));
  EXPECT_EQ(highlighted(), "two");
  EXPECT_TRUE(inspector.IsInspectMode());
  // A pick in B: p#one, and inspect mode ends in every engine.
  View(1)->RunJavaScript("_QV.test.select(\"/html:0/body:1/div:1/p:0\");");
  ASSERT_TRUE(Until([&] { return idOf(inspector.GetInspectedNode()) == "one"; }));
  EXPECT_EQ(highlighted(), "one");
  EXPECT_FALSE(inspector.IsInspectMode());
  wxUpdateUIEvent off(ID_WEBTOOL_INSPECT_ELEMENTS);
  frame->ProcessWindowEvent(off);
  EXPECT_TRUE(off.GetEnabled());
  EXPECT_FALSE(off.GetChecked());
  auto stops = [&](int engine) {
    std::size_t n = 0;
    for (const std::string& line : Matching(engine, "RunJavaScript "))
      if (line.find("_QV.inspector.stop()") != std::string::npos) ++n;
    return n;
  };
  ASSERT_TRUE(Until([&] { return stops(0) >= 1 && stops(1) >= 1; }));

  // The element marked in both engines; a click on the loading item takes
  // the mark away in both.
  const std::string hide = "_QV.inspector.hideOutline();";
  auto hides = [&](int engine) {
    std::size_t n = 0;
    for (const std::string& line : Matching(engine, "RunJavaScript "))
      if (line.find(hide) != std::string::npos) ++n;
    return n;
  };
  // The Layout tab asks both engines for the inspected element's box, and
  // nothing without one.
  auto boxRequests = [&](int engine) {
    std::size_t n = 0;
    for (const std::string& line : Matching(engine, "RunJavaScript "))
      if (line.find("_QV.css.getBoxModelStr(") != std::string::npos) ++n;
    return n;
  };
  CQVWebToolHtmlTabbedView* tabs = inspector.m_pTabbedView;
  const std::size_t asked0 = boxRequests(0), asked1 = boxRequests(1);
  tabs->SetActiveTab(CQVWebToolHtmlTabbedView::kLayoutTab);
  ASSERT_TRUE(Until([&] { return boxRequests(0) == asked0 + 1 && boxRequests(1) == asked1 + 1; }));
  tabs->SetActiveTab(CQVWebToolHtmlTabbedView::kComputedTab);
  const html::HtmlNode* picked = inspector.GetInspectedNode();
  inspector.SetInspectedNode(nullptr);
  tabs->SetActiveTab(CQVWebToolHtmlTabbedView::kLayoutTab);
  // Every statement sent before has run once a script's answer is back.
  View(0)->RunJavaScript("return 1;");
  View(1)->RunJavaScript("return 1;");
  EXPECT_EQ(boxRequests(0), asked0 + 1) << "no element, no request";
  EXPECT_EQ(boxRequests(1), asked1 + 1);
  tabs->SetActiveTab(CQVWebToolHtmlTabbedView::kStyleTab);
  inspector.SetInspectedNode(picked);

  GetViewLists(kKey)->browserViews.MarkHtmlElement(inspector.GetInspectedNode());
  EXPECT_EQ(GetViewLists(kKey)->browserViews.IsElementMarked(), 1);
  const std::size_t before0 = hides(0), before1 = hides(1);
  inspector.ShowLoading();
  inspector.m_pElementTree->OnItemLabelClick(tree->GetRootItem());
  EXPECT_EQ(GetViewLists(kKey)->browserViews.IsElementMarked(), 0);
  ASSERT_TRUE(Until([&] { return hides(0) == before0 + 1 && hides(1) == before1 + 1; }));
}

// A test engine that expands conditional comments as version 8 registers
// its condition target as its host starts; once the document loaded the
// conditional page, the target box offers it: its tree shows p#old where
// the universal one shows p#modern, and each engine's pick is mapped into
// the tree shown.
TEST_F(WorkspaceDesignTest, AnOldEnginesTargetShowsItsConditionalContentAndPicksMapAcross) {
  engines_.release();
  ASSERT_EQ(engines_.load({qv_test::engine_entry("A", dir_.file(kJournals[0])),
                           qv_test::engine_entry("B", dir_.file(kJournals[1])) + "ie_version=8\n"}),
            2u);
  auto* pane = new CQVWebTool;
  ASSERT_TRUE(pane->Create(main_, GetContextData(kKey), &GetViewLists(kKey)->browserViews));
  CQVContext::Instance().GetTab(kKey.tab)->webToolPane = pane;
  CQVWebToolController& controller = *pane->GetController();
  CQVHtmlInspector& inspector = controller.GetHtmlInspector();
  const std::string page = dir_.file("conditional.html");
  std::ofstream(page) << "<!DOCTYPE html>\n<html>\n<head><title>Conditional page</title></head>\n<body>\n"
                         "<!--[if IE]><p id=\"old\">only for engines that expand conditional comments</p>"
                         "<![endif]-->\n<p id=\"shared\">for every engine</p>\n"
                         "<!--[if !IE]><!--><p id=\"modern\">only for the others</p><!--<![endif]-->\n"
                         "</body>\n</html>\n";
  pane->Show();
  pane->TurnOn();
  design_->ToggleEngine(0);
  design_->ToggleEngine(1);
  ASSERT_TRUE(Loaded(0) && Loaded(1));
  controller.Navigate("file://" + page);
  ASSERT_TRUE(Until([&] { return controller.IsDocumentLoaded() && controller.treeBuilt == 1; }));

  CQVWebToolHtmlMainFrame* frame = inspector.m_pMainFrame;
  CTBComboBox* box = frame->GetTargetBox();
  int old = -1;
  for (unsigned int i = 0; i < box->GetCount(); ++i) {
    const auto* target = static_cast<const html::ConditionTarget*>(box->GetClientData(i));
    float version = 0;
    if (target != nullptr && target->evaluate(u"IE", &version) && version == 8.0f) old = static_cast<int>(i);
  }
  ASSERT_GE(old, 0) << "the old engine's target is offered";
  EXPECT_EQ(box->GetString(static_cast<unsigned int>(old)), "IE 8") << "described by the load";
  EXPECT_EQ(box->GetString(static_cast<unsigned int>(box->GetSelection())), "Universal");

  CExTreeCtrl* tree = inspector.m_pElementTree->GetTreeCtrl();
  auto shows = [&](const wxString& start) {
    std::function<bool(HTREEITEM)> any = [&](HTREEITEM parent) {
      for (HTREEITEM item = tree->GetChildItem(parent); item != nullptr;
           item = tree->GetNextSiblingItem(item)) {
        if (tree->GetItemText(item).StartsWith(start) || any(item)) return true;
      }
      return false;
    };
    return any(TVI_ROOT);
  };
  auto idOf = [](const html::HtmlNode* node) {
    const tools::module_wstring* id = node != nullptr ? node->attribute(u"id") : nullptr;
    return id != nullptr ? qv_test::narrow(*id) : std::string(node != nullptr ? "other" : "none");
  };
  EXPECT_TRUE(shows("<p id=\"modern\">"));
  EXPECT_FALSE(shows("<p id=\"old\">"));

  // Picks: the second element of the body in each engine's own tree.
  struct Pick {
    const char* name;
    int engine;
    std::string inspected;
  };
  const struct {
    const char* name;
    bool old;
    std::vector<Pick> picks;
  } targets[] = {
      {"universal", false, {{"A: p#modern", 0, "modern"}, {"B: p#shared, mapped", 1, "shared"}}},
      {"IE 8", true, {{"A: p#modern has no counterpart", 0, "none"}, {"B: p#shared", 1, "shared"}}},
  };
  for (const auto& t : targets) {
    SCOPED_TRACE(t.name);
    if (t.old) {
      box->SetSelection(old);
      wxCommandEvent chosen(wxEVT_COMBOBOX, box->GetId());
      chosen.SetEventObject(box);
      box->ProcessWindowEvent(chosen);
      EXPECT_TRUE(shows("<p id=\"old\">"));
      EXPECT_FALSE(shows("<p id=\"modern\">"));
    }
    for (const Pick& pick : t.picks) {
      SCOPED_TRACE(pick.name);
      inspector.SetInspectedNode(nullptr);
      frame->OnInspectElements();
      ASSERT_TRUE(inspector.IsInspectMode());
      View(pick.engine)->RunJavaScript("_QV.test.select(\"/html:0/body:1/p:1\");");
      ASSERT_TRUE(Until([&] { return !inspector.IsInspectMode(); })) << "the pick ends inspect mode";
      EXPECT_EQ(idOf(inspector.GetInspectedNode()), pick.inspected);
    }
  }
}

}  // namespace
