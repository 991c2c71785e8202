// The web tool pane in a tab frame, as the shell makes it: a frame of its
// own with the four tools, tabs on top; what turning it on shows for the
// page of the background document; its close and minimise buttons, the
// fold strip, and a float that ends docked; the depth and tool tab it keeps
// whichever way it was hidden, a floating pane docked back by its caption,
// and views that keep their scroll bars whole in a pane at its smallest.

#include "app/webtools/web_tool.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/dcmemory.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/empty_view.h"
#include "app/controls/ex_dock_art.h"
#include "app/controls/ex_docking_manager.h"
#include "app/controls/ex_floating_frame.h"
#include "app/controls/indicator_view.h"
#include "app/controls/native_minimum.h"
#include "app/controls/qv_tool_bar.h"
#include "app/controls/tb_combo_box.h"
#include "app/controls/tb_static.h"
#include "app/shell/main_frame_host.h"
#include "app/utl/private_message.h"
#include "app/webtools/web_tool_background_browser.h"
#include "app/webtools/web_tool_child_frame.h"
#include "app/webtools/web_tool_console_entry.h"
#include "app/webtools/web_tool_console_frame.h"
#include "app/webtools/web_tool_console_input_view.h"
#include "app/webtools/web_tool_console_output_view.h"
#include "app/webtools/web_tool_controller.h"
#include "app/webtools/web_tool_css_frame.h"
#include "app/webtools/web_tool_html_layout_view.h"
#include "app/webtools/web_tool_tabbed_view.h"
#include "app/workspaces/workspace.h"
#include "app/workspaces/workspace_host.h"
#include "engine/statistics/statistics_value.h"
#include "tests/app/webtools/css_tab_state.h"
#include "tests/app/webtools/html_tab_state.h"
#include "tests/app/workspaces/tab_container_fixture.h"
#include "tests/plugins/webkit/page_server.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/temp_dir.h"
#include "tools/utf_conversion.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

int Counted(const char16_t* name) {
  const tools::module_wstring text = qvengine::get_statistics_value(name);
  return text.empty() ? 0 : std::stoi(tools::windows::utf16_to_utf8(text.data(), text.size()));
}

class WebToolTest : public qv_test::tab_container_test {
 protected:
  void SetUp() override {
    qv_test::tab_container_test::SetUp();
    pane = qv_test::web_tool_of(container->GetFrame());
    ASSERT_NE(pane, nullptr);
    controller = pane->GetController();
    std::ofstream(dir.file("page.html")) << "<html><body><p>one</p></body></html>";
    // The pane's dock takes its size when the pane is first shown: the tab
    // frame has its own by then.
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return container->GetFrame()->GetSize().y > 400; }));
  }

  CExDockingManager& Manager() const { return container->GetFrame()->GetDockingManager(); }
  wxAuiPaneInfo& Info(wxWindow* window) const { return Manager().GetPane(window); }
  Lines Tree() const { return qv_test::HtmlTab(*controller); }
  std::string Css() const { return qv_test::CssTab(*controller); }
  CQVWebToolConsoleFrame* Console() const { return controller->GetConsoleFrame(); }
  wxString Output() const { return Console()->GetOutputView()->GetText(); }
  void Forget() const {
    qv_test::MarkViews(*controller);
    qv_test::MarkCssTab(*controller);
  }
  // A press on one of the pane's caption buttons, as the docking manager
  // reports it to its window.
  void PressButton(int button) {
    wxAuiManagerEvent press(wxEVT_AUI_PANE_BUTTON);
    press.SetManager(&Manager());
    press.SetPane(&Info(pane));
    press.SetButton(button);
    Manager().ProcessEvent(press);
  }
  std::string FileUrl(const std::string& name) const { return "file://" + dir.file(name); }
  // A drag of the divider above the shown docked pane by dy pixels (down
  // when positive), through the manager's own mouse handling.
  void DragDivider(int dy) {
    wxWindow* frame = container->GetFrame();
    const int sash = Manager().GetArtProvider()->GetMetric(wxAUI_DOCKART_SASH_SIZE);
    const int y = frame->GetClientSize().y - Manager().GetDockDepth(pane) - sash / 2 - 1;
    const int x = frame->GetClientSize().x / 2;
    const auto send = [&](wxEventType type, int at, bool down) {
      wxMouseEvent mouse(type);
      mouse.SetPosition(wxPoint(x, at));
      mouse.SetLeftDown(down);
      mouse.SetEventObject(frame);
      frame->GetEventHandler()->ProcessEvent(mouse);
    };
    send(wxEVT_LEFT_DOWN, y, true);
    send(wxEVT_MOTION, y + dy / 2, true);
    send(wxEVT_MOTION, y + dy, true);
    send(wxEVT_LEFT_UP, y + dy, false);
    qv_test::wx_pump_pending();
  }
  // Every shown view of the pane that scrolls, with its smallest size.
  static void CollectScrolling(wxWindow* root, std::vector<wxWindow*>& views) {
    for (wxWindow* child : root->GetChildren()) {
      if (child->IsTopLevel() || !child->IsShownOnScreen()) continue;
      if (NativeScrollMinimum(child).y > 0) views.push_back(child);
      CollectScrolling(child, views);
    }
  }

  qv_test::temp_dir dir;
  CQVWebTool* pane = nullptr;
  CQVWebToolController* controller = nullptr;
};

TEST_F(WebToolTest, ThePaneIsAFrameOfItsOwnWithTheFourToolsTabsOnTop) {
  pane->TurnOn();
  ASSERT_TRUE(pane->IsPaneShown());
  EXPECT_EQ(Info(pane).dock_direction, wxAUI_DOCK_BOTTOM);
  CQVWebToolTabbedView* tools = pane->GetTabbedView();
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->GetController(), controller);
  EXPECT_EQ(tools->GetParentFrame(), static_cast<CFrameWnd*>(pane));

  CExMFCTabCtrl* tabs = tools->GetTabControl();
  const std::vector<std::string> captions = {"  HTML  ", "  CSS  ", "  Validator  ", "  Console  "};
  ASSERT_EQ(tabs->GetPageCount(), captions.size());
  for (size_t i = 0; i < captions.size(); ++i) EXPECT_EQ(tabs->GetPageText(i).ToStdString(), captions[i]);
  const long style = tabs->GetWindowStyleFlag();
  EXPECT_TRUE(style & wxAUI_NB_TOP);
  EXPECT_FALSE(style & (wxAUI_NB_BOTTOM | wxAUI_NB_TAB_MOVE | wxAUI_NB_CLOSE_ON_ACTIVE_TAB));
  EXPECT_NE(tools->GetCssFrame(), nullptr);
  EXPECT_EQ(controller->GetCssFrame(), tools->GetCssFrame());
  EXPECT_EQ(controller->GetConsoleFrame(), tools->GetConsoleFrame());
  EXPECT_NE(tools->GetValidatorFrame(), nullptr);

  // The strip sits above the pages.
  wxWindow* strip = nullptr;
  for (wxWindow* child : tabs->GetChildren())
    if (wxDynamicCast(child, wxAuiTabCtrl) != nullptr && child->IsShown()) strip = child;
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return tabs->GetPage(0)->GetSize().GetHeight() > 0; }, 3s))
      << pane->GetSize().x << "x" << pane->GetSize().y << " " << tools->GetSize().x << "x"
      << tools->GetSize().y << " " << tabs->GetSize().x << "x" << tabs->GetSize().y;
  EXPECT_LT(strip->GetScreenPosition().y, tabs->GetPage(0)->GetScreenPosition().y);

  // Each tab's activation makes its view the pane's active view, not the
  // tab frame's, and counts the tab's counter once.
  CView* workspaceView = container->GetFrame()->GetActiveView();
  const char16_t* counters[] = {u"webtool_tab_html_n", u"webtool_tab_css_n", u"webtool_tab_validator_n",
                                u"webtool_tab_console_n"};
  for (int tab : {3, 1, 2, 0}) {
    SCOPED_TRACE(tab);
    const int before = Counted(counters[tab]);
    tools->SetActiveTab(tab);
    EXPECT_EQ(tools->GetActiveTab(), tab);
    EXPECT_EQ(Counted(counters[tab]), before + 1);
    EXPECT_EQ(pane->GetActiveView(), tools->GetTabView(tab));
    EXPECT_EQ(container->GetFrame()->GetActiveView(), workspaceView);
  }
  tools->SetActiveTab(7);
  EXPECT_EQ(tools->GetActiveTab(), 0);
}

// What turning the pane on shows, by where the background document stands.
TEST_F(WebToolTest, TurningOnBringsTheToolsUpToTheBackgroundDocument) {
  qv_test::page_server server({{"/slow", "<p>slow</p>"}}, std::chrono::seconds(120));
  struct turn_on_case {
    const char* name;
    std::string address;  // empty: never navigated
    // What to wait for after the navigation: the load's end (loaded or
    // failed), or its request at the server.
    enum { kLoaded, kFailed, kRequested, kNothing } wait;
    Lines tree;
    std::string css;
    bool emptiesOutput;
  };
  const std::vector<turn_on_case> cases = {
      {"no page", "", turn_on_case::kNothing, {"empty", "views cleared"}, "loading", false},
      {"about:blank", "about:blank", turn_on_case::kLoaded, {"empty", "views cleared"}, "loading", false},
      {"loading",
       server.url("/slow"),
       turn_on_case::kRequested,
       {"loading", "views cleared"},
       "loading",
       true},
      {"loaded meanwhile",
       FileUrl("page.html"),
       turn_on_case::kLoaded,
       {"built body", "views kept"},
       "no sheets",
       false},
      {"failed meanwhile",
       FileUrl("missing.html"),
       turn_on_case::kFailed,
       {"message", "views cleared"},
       "empty",
       false},
  };

  for (const turn_on_case& c : cases) {
    SCOPED_TRACE(c.name);
    pane->HidePane();
    CQVWebToolBackgroundBrowser& background = controller->GetBackgroundBrowser();
    if (!c.address.empty()) {
      // Navigating while hidden shows the loading state at once.
      Forget();
      Console()->AppendOutput("Test", "a line");
      controller->Navigate(wxString::FromUTF8(c.address));
      EXPECT_EQ(Tree(), (Lines{"loading", "views cleared"}));
      EXPECT_TRUE(Output().empty());
      ASSERT_TRUE(qv_test::wx_pump_until([&] {
        switch (c.wait) {
          case turn_on_case::kLoaded:
            return background.loaded != 0;
          case turn_on_case::kFailed:
            return background.failed != 0;
          case turn_on_case::kRequested:
            return server.count("/slow") >= 1;
          default:
            return true;
        }
      }));
      qv_test::wx_pump_pending();
    }
    Forget();
    Console()->AppendOutput("Test", "a line");
    Console()->GetTargetBox()->Clear();
    const int turnOns = Counted(u"webtool_turn_on_n");
    controller->reopen = 1;
    pane->TurnOn();
    EXPECT_TRUE(pane->IsPaneShown());
    EXPECT_EQ(controller->reopen, 0);
    EXPECT_EQ(Counted(u"webtool_turn_on_n"), turnOns + 1);
    EXPECT_EQ(Tree(), c.tree);
    EXPECT_EQ(Css(), c.css);
    EXPECT_EQ(Output().empty(), c.emptiesOutput);
    // The "Send to" list is filled, "All" chosen.
    ASSERT_GE(Console()->GetTargetBox()->GetCount(), 1u);
    EXPECT_EQ(Console()->GetTargetBox()->GetString(0), "All");
    EXPECT_EQ(Console()->GetTargetBox()->GetSelection(), 0);
    // A second turn on builds nothing again: the tree keeps its items.
    Forget();
    CExTreeCtrl* tree = controller->GetHtmlInspector().m_pElementTree->GetTreeCtrl();
    HTREEITEM root = tree->GetRootItem();
    pane->Refresh();
    EXPECT_EQ(Counted(u"webtool_turn_on_n"), turnOns + 1) << "Refresh counts nothing";
    if (c.tree.front() == "built body") {
      EXPECT_EQ(tree->GetRootItem(), root);
      EXPECT_EQ(Tree(), c.tree);
    }
  }
  server.release_held();
}

TEST_F(WebToolTest, TheCloseButtonHidesThePaneAndTheMinimiseButtonFoldsIt) {
  pane->TurnOn();
  ASSERT_TRUE(pane->IsPaneShown());
  EXPECT_TRUE(Info(pane).HasMinimizeButton());

  // Close: hidden, not destroyed, not to be reopened.
  controller->reopen = 1;
  PressButton(wxAUI_BUTTON_CLOSE);
  EXPECT_FALSE(pane->IsPaneShown());
  EXPECT_EQ(Info(pane).window, pane) << "the pane stays in its manager";
  EXPECT_EQ(controller->reopen, 0);

  // Minimise: the pane gives way to a strip at its dock side, and counts
  // as shown.
  pane->TurnOn();
  Info(pane).Left();
  Manager().Update();
  PressButton(wxAUI_BUTTON_MINIMIZE);
  EXPECT_TRUE(pane->IsFolded());
  EXPECT_TRUE(pane->IsPaneShown());
  EXPECT_FALSE(Info(pane).IsShown());
  wxAuiPaneInfo& strip = Manager().GetPane(CQVWebTool::kStripPaneName);
  ASSERT_TRUE(strip.IsOk());
  EXPECT_TRUE(strip.IsShown());
  EXPECT_EQ(strip.dock_direction, wxAUI_DOCK_LEFT);
  // The folded state can be saved as a well-formed docking state.
  EXPECT_TRUE(CQVWorkspaceDummyFrame::IsDockingStateWellFormed(Manager().SavePaneInfo(Info(pane)),
                                                               Manager().SavePerspective()));

  // Hidden while folded (a workspace switch), it comes back folded.
  pane->HidePane();
  EXPECT_FALSE(pane->IsPaneShown());
  EXPECT_FALSE(strip.IsShown());
  pane->Refresh();
  EXPECT_TRUE(pane->IsFolded());
  EXPECT_TRUE(strip.IsShown());
  EXPECT_FALSE(Info(pane).IsShown());

  // A click on the strip opens the pane again.
  ASSERT_NE(pane->GetStripButton(), nullptr);
  wxCommandEvent click(wxEVT_BUTTON, pane->GetStripButton()->GetId());
  click.SetEventObject(pane->GetStripButton());
  pane->GetStripButton()->ProcessWindowEvent(click);
  EXPECT_FALSE(pane->IsFolded());
  EXPECT_TRUE(Info(pane).IsShown());
  EXPECT_FALSE(strip.IsShown());
  // Hidden open, it comes back open.
  pane->HidePane();
  pane->Refresh();
  EXPECT_FALSE(pane->IsFolded());
  EXPECT_TRUE(Info(pane).IsShown());
}

// Closed by its caption, folded or floated with the keyboard in one of its
// tools, the pane leaves the keyboard to the page area (the tab's shown
// workspace), not to no widget at all, where no key of the main window
// (F12) would reach the program.
TEST_F(WebToolTest, ClosedFoldedOrFloatedThePaneLeavesTheKeyboardToThePage) {
  Switch(kWorkspaceModeDesign);
  CQVWorkspace* page = container->GetFrame()->GetCurrentView();
  ASSERT_NE(page, nullptr);
  host->Raise();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return host->IsActive() && page->IsShownOnScreen(); }));
  // The widget of the main window that has its keyboard lies in window.
  const auto keyboardIn = [&](wxWindow* window) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(host->GetHandle()));
    GtkWidget* own = window->GetHandle();
    return focus != nullptr && gtk_widget_is_visible(focus) &&
           (focus == own || gtk_widget_is_ancestor(focus, own));
  };
  struct Way {
    const char* name;
    std::function<void()> leave;
    std::function<void()> back;
  };
  const std::vector<Way> ways = {
      {"closed by its caption's button", [&] { PressButton(wxAUI_BUTTON_CLOSE); }, [&] { pane->TurnOn(); }},
      {"folded by its caption's button", [&] { PressButton(wxAUI_BUTTON_MINIMIZE); },
       [&] { pane->Unfold(); }},
      {"hidden by F12 (the WebTool command)", [&] { pane->HidePane(); }, [&] { pane->TurnOn(); }},
      {"floated",
       [&] {
         Info(pane).Float();
         Manager().Update();
       },
       [] {}},
  };
  pane->TurnOn();
  pane->SetActiveTool(CQVWebToolTabbedView::kConsoleTab);
  wxWindow* input = Console()->GetInputView()->GetRichEditCtrl();
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return input->IsShownOnScreen(); }));
    input->SetFocus();
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return keyboardIn(input); })) << "the console's input has it";
    way.leave();
    EXPECT_TRUE(qv_test::wx_pump_until([&] { return keyboardIn(page); }))
        << "the keyboard is not in the page area";
    way.back();
  }
}

// The caption as a user meets it: the manager lays out a button that folds
// the pane (the toolkit lays out no minimise button; the pane's is the
// caption's pin button) beside the one that closes it. Presses go through
// the manager's own mouse handling, across the caption from its right end.
TEST_F(WebToolTest, TheCaptionHasAButtonThatFoldsThePaneBesideTheOneThatClosesIt) {
  pane->TurnOn();
  Manager().Update();
  qv_test::wx_pump_pending();
  wxWindow* frame = container->GetFrame();
  const wxAuiPaneInfo& info = Info(pane);
  ASSERT_TRUE(info.IsShown());
  // The pane's window; its caption stands right above it.
  const wxRect area = info.rect;
  const int captionY = area.y - Manager().GetArtProvider()->GetMetric(wxAUI_DOCKART_CAPTION_SIZE) / 2 - 1;
  const auto press = [&](int x) {
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
      wxMouseEvent mouse(type);
      mouse.SetPosition(wxPoint(x, captionY));
      mouse.SetEventObject(frame);
      frame->GetEventHandler()->ProcessEvent(mouse);
    }
    qv_test::wx_pump_pending();
  };
  bool closed = false, folded = false;
  for (int x = area.GetRight() - 1; x > area.x + area.width / 2 && !folded; x -= 2) {
    press(x);
    if (pane->IsFolded()) {
      folded = true;
    } else if (!pane->IsPaneShown()) {
      EXPECT_FALSE(folded) << "the close button stands right of the fold button";
      closed = true;
      pane->TurnOn();
      Manager().Update();
      qv_test::wx_pump_pending();
    }
  }
  EXPECT_TRUE(closed) << "no button of the caption closed the pane ";
  EXPECT_TRUE(folded) << "no button of the caption folded the pane";
  EXPECT_TRUE(pane->IsPaneShown()) << "folded counts as shown";
  EXPECT_FALSE(info.IsFloating()) << "the fold button does not float the pane";
  // The strip is a strip, not the pane's dock left empty.
  qv_test::wx_pump_pending();
  const wxAuiPaneInfo& strip = Manager().GetPane(CQVWebTool::kStripPaneName);
  ASSERT_TRUE(strip.IsShown());
  EXPECT_LT(strip.rect.height, area.height / 2) << "the strip is " << strip.rect.height << " pixels tall";
}

TEST_F(WebToolTest, AFloatThatEndsDockedShowsThePaneAndScrollsTheLayoutViewHome) {
  pane->TurnOn();
  CQVWebToolHtmlLayoutView* layout = controller->GetHtmlLayoutView();
  ASSERT_NE(layout, nullptr);
  // Ten diagrams side by side, scrolled to the right.
  layout->m_entries.assign(10, CQVBrowserLayoutEntry{"engine", {}});
  layout->SetDocumentSize(CQVWebToolHtmlLayoutView::TotalSize(10, layout->GetClientSize()));
  layout->ScrollToX(300);
  ASSERT_EQ(layout->GetScrollOrigin().x, -300);
  Info(pane).Float();
  Manager().Update();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return pane->GetParent() != container->GetFrame(); }));
  qv_test::wx_pump_pending();
  EXPECT_TRUE(pane->IsPaneShown());
  EXPECT_EQ(layout->GetScrollOrigin().x, -300) << "floating is no dock";
  Info(pane).Dock().Bottom();
  Manager().Update();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return layout->GetScrollOrigin() == wxPoint(0, 0); }));
  EXPECT_TRUE(pane->IsPaneShown());
  EXPECT_EQ(pane->GetParent(), container->GetFrame());
}

// The depth the user gave the pane's dock and the tool tab it showed come
// back whichever way it was hidden: the toolkit forgets a dock whose pane
// is hidden, and made it again at the pane's first height.
TEST_F(WebToolTest, ThePaneComesBackAtTheDepthAndTabTheUserLeftItWith) {
  pane->TurnOn();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return Manager().GetDockDepth(pane) > 0; }));
  const int first = Manager().GetDockDepth(pane);
  DragDivider(-120);
  const int depth = Manager().GetDockDepth(pane);
  ASSERT_GE(depth, first + 100) << "the divider's drag deepened the dock";
  pane->SetActiveTool(CQVWebToolTabbedView::kConsoleTab);

  struct Case {
    const char* name;
    std::function<void()> hideAndShow;
  };
  const Case cases[] = {
      {"hidden by its close button and turned on",
       [&] {
         PressButton(wxAUI_BUTTON_CLOSE);
         pane->TurnOn();
       }},
      {"hidden by a workspace switch and shown on the return",
       [&] {
         pane->HidePane();
         controller->reopen = 1;
         pane->Refresh();
       }},
      {"folded and unfolded",
       [&] {
         pane->Fold();
         qv_test::wx_pump_pending();
         pane->Unfold();
       }},
      {"floated and docked back",
       [&] {
         Info(pane).Float();
         Manager().Update();
         qv_test::wx_pump_pending();
         Manager().DockBack(pane);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.hideAndShow();
    qv_test::wx_pump_pending();
    ASSERT_TRUE(pane->IsPaneShown());
    EXPECT_FALSE(pane->IsFolded());
    EXPECT_EQ(Manager().GetDockDepth(pane), depth);
    EXPECT_EQ(pane->GetActiveTool(), CQVWebToolTabbedView::kConsoleTab);
  }
}

// A floating pane's frame docks it again: a double-click on its caption
// where it was, the end of its caption's drag near a side of the main
// window at that side; a drag that ends elsewhere leaves it floating. The
// button's state and the pointer come as the frame's poll reads them.
TEST_F(WebToolTest, AFloatingPaneDocksBackByItsCaption) {
  pane->TurnOn();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return Manager().GetDockDepth(pane) > 0; }));
  const int depth = Manager().GetDockDepth(pane);
  const auto floatPane = [&]() -> CExFloatingFrame* {
    Info(pane).Float();
    Manager().Update();
    EXPECT_TRUE(qv_test::wx_pump_until([&] { return pane->GetParent() != container->GetFrame(); }));
    return dynamic_cast<CExFloatingFrame*>(Info(pane).frame);
  };

  CExFloatingFrame* floating = floatPane();
  ASSERT_NE(floating, nullptr) << "the floating frame is the program's";
  EXPECT_GT(floating->GetCaptionDepth(), 0);
  // Moved in small steps, as a drag of its caption moves it, it keeps the
  // place it was moved to for the next start and while hidden and shown
  // again.
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return floating->IsShownOnScreen(); }));
  wxPoint moved = floating->GetFramePosition();
  for (int step = 0; step < 20; ++step) {
    moved += wxPoint(2, 2);
    floating->Move(moved);
    ASSERT_TRUE(qv_test::wx_pump_until([&] { return floating->GetFramePosition() == moved; }))
        << floating->GetFramePosition().x << "," << floating->GetFramePosition().y;
    qv_test::wx_pump_pending();
  }
  EXPECT_EQ(Info(pane).floating_pos, moved) << "the place saved for the next start";
  pane->HidePane();
  qv_test::wx_pump_pending();
  pane->TurnOn();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return floating->IsShownOnScreen(); }));
  EXPECT_TRUE(qv_test::wx_pump_until([&] { return floating->GetFramePosition() == moved; }, 2s))
      << floating->GetFramePosition().x << "," << floating->GetFramePosition().y;
  floating->OnCaptionDoubleClick();
  EXPECT_FALSE(floating->Poll(true, wxPoint(0, 0))) << "the button is still down";
  EXPECT_TRUE(Info(pane).IsFloating());
  EXPECT_TRUE(floating->Poll(false, wxPoint(0, 0)));
  qv_test::wx_pump_pending();
  EXPECT_TRUE(Info(pane).IsDocked());
  EXPECT_EQ(Info(pane).dock_direction, wxAUI_DOCK_BOTTOM) << "where it was";
  EXPECT_EQ(Manager().GetDockDepth(pane), depth);
  EXPECT_EQ(pane->GetParent(), container->GetFrame());

  wxWindow* top = wxGetTopLevelParent(container->GetFrame());
  const wxRect window(top->ClientToScreen(wxPoint(0, 0)), top->GetClientSize());
  floating = floatPane();
  ASSERT_NE(floating, nullptr);
  floating->OnCaptionDragged();
  EXPECT_FALSE(floating->Poll(false, window.GetPosition() + wxPoint(window.width / 2, window.height / 2)));
  qv_test::wx_pump_pending();
  EXPECT_TRUE(Info(pane).IsFloating()) << "dropped in the middle, it floats on";
  floating->OnCaptionDragged();
  EXPECT_TRUE(floating->Poll(false, window.GetPosition() + wxPoint(10, window.height / 2)));
  qv_test::wx_pump_pending();
  EXPECT_TRUE(Info(pane).IsDocked());
  EXPECT_EQ(Info(pane).dock_direction, wxAUI_DOCK_LEFT);
  EXPECT_GT(pane->GetSize().x, 0);
  EXPECT_LT(pane->GetSize().x, container->GetFrame()->GetClientSize().x / 2) << "a third of the window";
}

// Each side keeps its own depth: docked at the right and then at the
// bottom again, the pane is as tall as it was at the bottom, and at the
// right again as wide as it was there.
TEST_F(WebToolTest, EachSideGivesThePaneBackTheDepthItHadThere) {
  pane->TurnOn();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return Manager().GetDockDepth(pane) > 0; }));
  DragDivider(-120);
  const int bottom = Manager().GetDockDepth(pane);
  const auto dockAt = [&](int side) {
    Info(pane).Float();
    Manager().Update();
    EXPECT_TRUE(qv_test::wx_pump_until([&] { return pane->GetParent() != container->GetFrame(); }));
    EXPECT_TRUE(Manager().DockAt(pane, side));
    qv_test::wx_pump_pending();
    EXPECT_EQ(Info(pane).dock_direction, side);
  };
  dockAt(wxAUI_DOCK_RIGHT);
  const int third = container->GetFrame()->GetClientSize().x / 3;
  EXPECT_EQ(Manager().GetDockDepth(pane), third) << "a side never docked at: a third of the window";
  Manager().SetPaneDepth(pane, third + 50);
  Manager().UpdateFitted();
  const int right = Manager().GetDockDepth(pane);
  ASSERT_EQ(right, third + 50);

  dockAt(wxAUI_DOCK_BOTTOM);
  EXPECT_EQ(Manager().GetDockDepth(pane), bottom) << "the bottom's own depth";
  EXPECT_EQ(pane->GetSize().y + Manager().GetArtProvider()->GetMetric(wxAUI_DOCKART_CAPTION_SIZE) +
                2 * Manager().GetArtProvider()->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE),
            bottom)
      << "the pane itself as tall";
  dockAt(wxAUI_DOCK_RIGHT);
  EXPECT_EQ(Manager().GetDockDepth(pane), right) << "the right's own depth";
  dockAt(wxAUI_DOCK_TOP);
  EXPECT_EQ(Manager().GetDockDepth(pane), bottom) << "a new side on the axis: the depth on it";
}

// The pane's smallest size is what its views need to draw their scroll
// bars whole: dragged as small as it goes, no view of any tool is smaller
// than that, nor is the centre smaller than its own minimum.
TEST_F(WebToolTest, APaneAtItsSmallestLeavesEveryViewItsScrollBars) {
  pane->TurnOn();
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return Manager().GetDockDepth(pane) > 0; }));
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return pane->IsMinimumMeasured(); }));
  const wxSize minimum = pane->GetMinSize();
  ASSERT_GT(minimum.y, 60) << "tabs, a tool bar and a view";
  EXPECT_EQ(Info(pane).min_size, minimum) << "the docking record knows it";
  DragDivider(container->GetFrame()->GetClientSize().y);
  ASSERT_TRUE(qv_test::wx_pump_until([&] { return pane->GetSize().y <= minimum.y + 2; }))
      << pane->GetSize().y << " against " << minimum.y;
  for (int tab = CQVWebToolTabbedView::kHtmlTab; tab <= CQVWebToolTabbedView::kConsoleTab; ++tab) {
    SCOPED_TRACE(tab);
    pane->SetActiveTool(tab);
    qv_test::wx_pump_pending();
    std::vector<wxWindow*> views;
    CollectScrolling(pane, views);
    EXPECT_FALSE(views.empty());
    for (wxWindow* view : views) {
      const wxSize need = NativeScrollMinimum(view);
      EXPECT_GE(view->GetSize().y, need.y) << view->GetClassInfo()->GetClassName();
      EXPECT_GE(view->GetSize().x, need.x) << view->GetClassInfo()->GetClassName();
    }
  }
  // Up as far as it goes: the centre keeps its minimum.
  DragDivider(-container->GetFrame()->GetClientSize().y);
  const int sash = Manager().GetArtProvider()->GetMetric(wxAUI_DOCKART_SASH_SIZE);
  EXPECT_GE(container->GetFrame()->GetClientSize().y - Manager().GetDockDepth(pane) - sash,
            CQVWorkspaceDummyFrame::kCentreMinimumHeight);
}

// ---- The JavaScript console ----

// The engines' names as the shell's engine list gives them.
class named_engines_host : public CQVMainFrameHost {
 public:
  named_engines_host(wxWindow* main, std::vector<wxString> names)
      : CQVMainFrameHost(main), names_(std::move(names)) {}
  wxString GetEngineName(int engineIndex) override {
    return engineIndex >= 0 && engineIndex < static_cast<int>(names_.size()) ? names_[engineIndex]
                                                                             : wxString();
  }

 private:
  std::vector<wxString> names_;
};

class WebToolConsoleTest : public WebToolTest {
 protected:
  void SetUp() override {
    WebToolTest::SetUp();
    previousHost_ = GetWorkspaceHost();
    names_ =
        std::make_unique<named_engines_host>(host, std::vector<wxString>{kNames[0], kNames[1], kNames[2]});
    SetWorkspaceHost(names_.get());
    // Three engines in the Design workspace, in the list's order.
    for (int i = 0; i < 3; ++i) {
      views_[i].created = true;
      views_[i].engineName = kNames[i];
      views_[i].answer = kAnswers[i];
      Design()->lists.browserViews.Add(&views_[i]);
      Design()->settings->engineShown[i] = 1;
    }
    pane->TurnOn();
    pane->GetTabbedView()->SetActiveTab(CQVWebToolTabbedView::kConsoleTab);
  }
  void TearDown() override {
    for (auto& view : views_) Design()->lists.browserViews.Remove(&view);
    SetWorkspaceHost(previousHost_);
    WebToolTest::TearDown();
  }
  static CQVContext::Impl::Data* Design() { return GetContextData({3, kWorkspaceModeDesign}); }
  void Choose(const wxString& name) {
    CTBComboBox* box = Console()->GetTargetBox();
    box->SetSelection(box->FindString(name, true));
  }
  void Type(const wxString& script) { Console()->GetInputView()->GetRichEditCtrl()->SetText(script); }
  std::vector<wxString> Items() const {
    std::vector<wxString> items;
    for (unsigned int i = 0; i < Console()->GetTargetBox()->GetCount(); ++i)
      items.push_back(Console()->GetTargetBox()->GetString(i));
    return items;
  }

  static constexpr const char* kNames[] = {"Test", "test two", "WebKit"};
  static constexpr const char* kAnswers[] = {"OK", "", "42"};
  std::unique_ptr<named_engines_host> names_;
  CQVWorkspaceHost* previousHost_ = nullptr;
  qv_test::call_log log_;
  qv_test::fake_browser_view views_[3] = {{"a", log_, {3, kWorkspaceModeDesign}},
                                          {"b", log_, {3, kWorkspaceModeDesign}},
                                          {"c", log_, {3, kWorkspaceModeDesign}}};
};

TEST_F(WebToolConsoleTest, ARunAppendsEachAnswerUnderItsEngineInTheListsOrder) {
  EXPECT_EQ(Console()->GetSendToLabel()->GetLabel(), "Send to:");
  EXPECT_EQ(Items(), (std::vector<wxString>{"All", "Test", "test two", "WebKit"}));
  struct run_case {
    const char* name;
    const char* target;  // null: nothing chosen
    const char* script;
    const char* output;
  };
  const std::vector<run_case> cases = {
      // An engine with nothing to say adds nothing.
      {"all engines", "All", "6 * 7", "Test:\nOK\nWebKit:\n42"},
      {"one engine", "WebKit", "6 * 7", "WebKit:\n42"},
      {"an engine without an answer", "test two", "1", ""},
      {"nothing chosen", nullptr, "6 * 7", ""},
  };
  for (const run_case& c : cases) {
    SCOPED_TRACE(c.name);
    Console()->OnClearConsole();
    log_.clear();
    if (c.target != nullptr) {
      Choose(c.target);
    } else {
      Console()->GetTargetBox()->SetSelection(wxNOT_FOUND);
    }
    Type(c.script);
    const int runs = Counted(u"webtool_console_run_js_n");
    Console()->OnRunJavaScript();
    EXPECT_EQ(Output().ToStdString(), c.output);
    EXPECT_EQ(Counted(u"webtool_console_run_js_n"), runs + 1) << "counted also when nothing ran";
    EXPECT_EQ(Console()->GetInputView()->GetText(), c.script) << "the input stays";
  }
  // Entries go on at the end: a console line after the answers.
  Console()->OnClearConsole();
  Choose("All");
  Type("6 * 7");
  Console()->OnRunJavaScript();
  pane->AppendOutput("WebKit", "a line");
  EXPECT_EQ(Output(), "Test:\nOK\nWebKit:\n42\nWebKit:\na line");
  // A navigation empties the output and keeps the input.
  controller->Navigate(wxString::FromUTF8(FileUrl("page.html")));
  EXPECT_TRUE(Output().empty());
  EXPECT_EQ(Console()->GetInputView()->GetText(), "6 * 7");
}

// An engine whose script threw or did not parse shows the error under its
// name, in the error colour, among the other engines' answers; one without
// a message still shows that it failed.
TEST_F(WebToolConsoleTest, AFailureShowsUnderItsEngineAsAnError) {
  views_[1].answer = "plain";
  views_[1].answerFails = true;
  views_[2].answer = "TypeError: undefined is not a function";
  views_[2].answerFails = true;
  Choose("All");
  Type("nosuchfn(1)");
  Console()->OnRunJavaScript();
  const wxString expected =
      "Test:\nOK\ntest two:\nError: plain\nWebKit:\nTypeError: undefined is not a function";
  ASSERT_EQ(Output(), expected);
  // Each error's text, and nothing else, is in the error style.
  wxStyledTextCtrl* edit = Console()->GetOutputView()->GetRichEditCtrl();
  const std::vector<wxString> errors = {"Error: plain", "TypeError: undefined is not a function"};
  std::string styles;
  for (int pos = 0; pos < edit->GetLength(); ++pos)
    styles += edit->GetStyleAt(pos) == CQVWebToolConsoleOutputView::kErrorStyle ? 'E' : '.';
  std::string marked;
  for (std::size_t i = 0; i < styles.size(); ++i)
    if (styles[i] == 'E') marked += static_cast<char>(edit->GetCharAt(static_cast<int>(i)));
  EXPECT_EQ(marked, "Error: plainTypeError: undefined is not a function");
  EXPECT_EQ(edit->StyleGetForeground(CQVWebToolConsoleOutputView::kErrorStyle),
            CQVWebToolConsoleOutputView::ErrorColour());
  EXPECT_NE(edit->StyleGetForeground(wxSTC_STYLE_DEFAULT), CQVWebToolConsoleOutputView::ErrorColour());
  // A line of the page after an error is plain again.
  pane->AppendOutput("WebKit", "a line");
  EXPECT_NE(edit->GetStyleAt(edit->GetLength() - 1), CQVWebToolConsoleOutputView::kErrorStyle);

  // One engine named, failing without a message.
  Console()->OnClearConsole();
  views_[2].answer = "";
  Choose("WebKit");
  Console()->OnRunJavaScript();
  EXPECT_EQ(Output(), "WebKit:\nError");
}

// How a failure's message reads in the console: an error named by the
// message stays as it is, anything else is marked.
TEST(WebToolConsoleErrorTextTest, AMessageThatNamesNoErrorIsMarkedAsOne) {
  struct row {
    const char* message;
    const char* shown;
  };
  const row rows[] = {
      {"Error: boom", "Error: boom"},
      {"TypeError: undefined is not a function", "TypeError: undefined is not a function"},
      {"SyntaxError: Unexpected token ';' (line 2)", "SyntaxError: Unexpected token ';' (line 2)"},
      {"NotFoundError: gone", "NotFoundError: gone"},
      {"SecurityException: no", "SecurityException: no"},
      {"plain", "Error: plain"},
      {"42", "Error: 42"},
      {"Not an Error: quoted", "Error: Not an Error: quoted"},
      {"Errors: two", "Error: Errors: two"},
      {":Error", "Error: :Error"},
      {"", "Error"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.message);
    EXPECT_EQ(ConsoleErrorText(r.message), r.shown);
  }
}

// The run button's tip names its key.
TEST_F(WebToolConsoleTest, TheRunButtonsTipNamesItsKey) {
  const wxAuiToolBarItem* run = Console()->GetToolBar()->FindTool(ID_WEBTOOL_RUN_JAVASCRIPT);
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->GetShortHelp(), "Run JavaScript (Ctrl+Enter)");
}

TEST_F(WebToolConsoleTest, CtrlEnterRunsTheScript) {
  Choose("WebKit");
  Type("6 * 7");
  wxStyledTextCtrl* edit = Console()->GetInputView()->GetRichEditCtrl();
  wxKeyEvent press(wxEVT_KEY_DOWN);
  press.m_keyCode = WXK_RETURN;
  press.SetControlDown(true);
  press.SetEventObject(edit);
  edit->ProcessWindowEvent(press);
  EXPECT_EQ(Output(), "WebKit:\n42");
  EXPECT_EQ(Console()->GetInputView()->GetText(), "6 * 7");
}

TEST_F(WebToolConsoleTest, TheChoiceSurvivesARefillWhileANameBeginsWithIt) {
  Choose("Test");
  // "Test" goes: "test two" begins with it (any case).
  Design()->settings->engineShown[0] = 0;
  Console()->FillBrowserCombo();
  EXPECT_EQ(Items(), (std::vector<wxString>{"All", "test two", "WebKit"}));
  EXPECT_EQ(Console()->GetTargetBox()->GetStringSelection(), "test two");
  // "test two" goes: nothing begins with it, "All".
  Design()->settings->engineShown[1] = 0;
  Console()->FillBrowserCombo();
  EXPECT_EQ(Items(), (std::vector<wxString>{"All", "WebKit"}));
  EXPECT_EQ(Console()->GetTargetBox()->GetStringSelection(), "All");
  // A name still listed stays chosen.
  Choose("WebKit");
  Design()->settings->engineShown[0] = 1;
  Console()->FillBrowserCombo();
  EXPECT_EQ(Console()->GetTargetBox()->GetStringSelection(), "WebKit");
}

// A tool frame switches between its content and the busy indicator.
TEST_F(WebToolTest, AToolFrameSwitchesBetweenItsContentAndTheIndicator) {
  auto* frame = new CQVWebToolChildFrame;
  ASSERT_TRUE(frame->Create(pane->GetTabbedView()->GetTabView(CQVWebToolTabbedView::kHtmlTab), wxID_ANY));
  CView* content = frame->GetContentView();
  CView* loading = frame->GetLoadingView();
  ASSERT_NE(content, nullptr);
  ASSERT_NE(loading, nullptr);
  EXPECT_NE(dynamic_cast<CEmptyView*>(content), nullptr);
  EXPECT_NE(dynamic_cast<CIndicatorView*>(loading), nullptr);
  EXPECT_EQ(frame->GetActiveView(), content);
  EXPECT_FALSE(loading->IsShown());
  for (bool busy : {true, false, true}) {
    SCOPED_TRACE(busy);
    EXPECT_EQ(utl::SendPrivateMessage(frame, busy ? WM_QV_SHOWLOADINGVIEW : WM_QV_SHOWCONTENTVIEW), 0);
    CView* shown = busy ? loading : content;
    CView* other = busy ? content : loading;
    EXPECT_EQ(frame->GetActiveView(), shown);
    EXPECT_TRUE(shown->IsShown());
    EXPECT_FALSE(other->IsShown());
    EXPECT_EQ(shown->GetId(), AFX_IDW_PANE_FIRST);
    EXPECT_NE(other->GetId(), AFX_IDW_PANE_FIRST);
  }
}

// The minimise button is drawn as a button of its own, not as a second
// close button.
TEST_F(WebToolTest, TheMinimiseButtonHasAPictureOfItsOwn) {
  CExDockArt art;
  wxAuiPaneInfo info;
  auto draw = [&](int button) {
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    art.DrawPaneButton(dc, container->GetFrame(), button, wxAUI_BUTTON_STATE_NORMAL, wxRect(0, 0, 16, 16),
                       info);
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
  };
  const wxImage close = draw(wxAUI_BUTTON_CLOSE);
  const wxImage minimise = draw(wxAUI_BUTTON_MINIMIZE);
  int differing = 0, inked = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      differing += close.GetRed(x, y) != minimise.GetRed(x, y);
      inked += minimise.GetRed(x, y) != 255;
    }
  EXPECT_GT(differing, 0);
  EXPECT_GT(inked, 0);
}

}  // namespace
