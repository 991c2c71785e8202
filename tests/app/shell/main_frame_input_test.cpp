// The main frame's browser size inputs, wheel, command states and keyboard
// shortcuts, with the main frame in this process on a private X display with
// its window manager, made as the program makes it, driven with xdotool. The
// workspaces are stand-ins without browsers: fake views join the Design and
// Compare lists and write down what reaches them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/ex_ribbon_button.h"
#include "app/controls/ex_tab_ctrl.h"
#include "app/controls/resource_images.h"
#include "app/controls/ribbon_address_bar.h"
#include "app/shell/app_command_ids.h"
#include "app/shell/app_singletons.h"
#include "app/shell/browser_command_list.h"
#include "app/shell/general_settings.h"
#include "app/shell/main_frame.h"
#include "app/shell/quenvar_app.h"
#include "app/shell/quenvar_doc_manager.h"
#include "app/shell/quenvar_tabbed_view.h"
#include "app/shell/qv_project_manager_frame.h"
#include "app/shell/ribbon_ids.h"
#include "app/shell/shortcut_keys.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "app/utl/window_activation.h"
#include "app/workspaces/context.h"
#include "app/workspaces/page_source.h"
#include "app/workspaces/workspace_messages.h"
#include "tests/app/shell/main_frame_setup.h"
#include "tests/app/shell/main_frame_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_workspace_windows.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_app.h"
#include "tests/support/xdo.h"

namespace {

using namespace std::chrono_literals;
using qv_test::Pump;

const CQVWorkspaceKey kDesign{0, kWorkspaceModeDesign};
const CQVWorkspaceKey kCompare{0, kWorkspaceModeCompare};

// xdotool, waited for while the frame keeps handling its events.
void Xdo(const std::vector<std::string>& args) {
  qv_test::XdoPumping(args);
  // What the keys caused is handled before the test looks.
  qv_test::wx_pump_pending();
}

class MainFrameInputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qv_test::PrepareMainFrameSuite({}); }

  void SetUp() override {
    ASSERT_TRUE(qv_test::PrepareMainFrame());
    GetBrowserCommandList().Fill(
        std::vector<std::pair<wxString, qvengine::PluginProvider*>>{{"Alpha", nullptr}});
    GetGeneralSettings().LastWorkspace = 0;
  }

  void TearDown() override {
    // The views are the test's own and go once the frame no longer shows them.
    qv_test::CloseMainFrame(manager, frame, [&] { views.clear(); });
  }

  void Open() {
    ASSERT_TRUE(qv_test::OpenMainFrame(manager, frame));
    ASSERT_TRUE(qv_test::ActivateMainFrame(frame.get()));
  }

  void SetMode(int mode) {
    utl::SendPrivateMessage(frame->GetWorkspaceTabs(), utl::WM_QV_SETWORKSPACEMODE,
                            reinterpret_cast<std::intptr_t>(frame.get()), mode);
  }

  // count fake browser views join the workspace's lists.
  void AddViews(const CQVWorkspaceKey& key, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string name = std::string(key.mode == kWorkspaceModeCompare ? "c" : "d") +
                               std::to_string(static_cast<int>(views.size()));
      views.push_back(std::make_unique<qv_test::fake_browser_view>(name, log, key));
      GetViewLists(key)->browserViews.Add(views.back().get());
      GetViewLists(key)->views.Add(views.back().get());
    }
  }

  // The Design workspace is current, with two fake browser views.
  void OpenInDesign() {
    Open();
    SetMode(kWorkspaceModeDesign);
    AddViews(kDesign, 2);
  }

  // The keyboard goes to window (waited for).
  void FocusOn(wxWindow* window) {
    window->SetFocus();
    ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == window; }));
  }

  // A click in the middle of window.
  void ClickOn(wxWindow* window, int button = 1) {
    const wxRect rect = window->GetScreenRect();
    const wxPoint centre(rect.x + rect.width / 2, rect.y + rect.height / 2);
    qv_test::xdo(qv_test::pointer_to(centre.x, centre.y));
    Xdo({"click", std::to_string(button)});
  }

  wxTextCtrl* Edit(int id) { return dynamic_cast<wxTextCtrl*>(frame->GetRibbon().FindControl(id)); }
  CQVContextData& Settings(const CQVWorkspaceKey& key) { return GetContextData(key)->settings; }

  CRibbonAddressBar* Bar() { return frame->GetRibbon().GetAddressBar(); }

  std::unique_ptr<CQuenvarDocManager> manager;
  wxWeakRef<CMainFrame> frame;
  qv_test::call_log log;
  std::vector<std::unique_ptr<qv_test::fake_browser_view>> views;
};

// ---- Browser size inputs ----

TEST_F(MainFrameInputTest, TypedWidthAndHeightAreClampedStoredAndApplied) {
  OpenInDesign();
  // Height is disabled while Auto is on.
  Settings(kDesign)->automaticSize = 0;
  frame->UpdateCommandStates();
  const struct {
    int id;
    const char* typed;
    int stored;
    const char* shown;
  } cases[] = {
      {ID_BROWSER_WIDTH, "5000", 4000, "4000"},
      {ID_BROWSER_WIDTH, "3000", 3000, "3000"},
      {ID_BROWSER_WIDTH, "12ab3", 123, "12ab3"},
      {ID_BROWSER_WIDTH, "", 0, ""},
      {ID_BROWSER_WIDTH, "99999999999999999999", 4000, "4000"},
      {ID_BROWSER_WIDTH, "-5", 0, "0"},
      {ID_BROWSER_HEIGHT, "9000", 8000, "8000"},
      {ID_BROWSER_HEIGHT, "-5", 0, "0"},
      {ID_BROWSER_HEIGHT, "1 024", 1024, "1 024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id == ID_BROWSER_WIDTH ? "width " : "height ") + c.typed);
    wxTextCtrl* edit = Edit(c.id);
    ASSERT_NE(edit, nullptr);
    FocusOn(edit);
    edit->ChangeValue(wxString());
    log.clear();
    if (*c.typed != '\0') Xdo({"type", "--delay", "1", "--", c.typed});
    ASSERT_TRUE(Pump([&] { return edit->GetValue() == c.typed; }));
    // Enter in the field applies what it holds.
    Xdo({"key", "Return"});
    ASSERT_TRUE(Pump([&] { return !log.of("d0").empty(); })) << "nothing was applied";
    const int stored =
        c.id == ID_BROWSER_WIDTH ? Settings(kDesign)->browserWidth : Settings(kDesign)->browserHeight;
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(edit->GetValue(), c.shown);
    const wxSize applied(Settings(kDesign)->browserWidth, Settings(kDesign)->browserHeight);
    EXPECT_EQ(views[0]->browserSize, applied);
    EXPECT_EQ(views[1]->browserSize, applied);
  }
}

TEST_F(MainFrameInputTest, APresetFillsBothEditsAppliesItAndTheComboReadsItsCaptionAgain) {
  OpenInDesign();
  auto* combo = dynamic_cast<wxComboBox*>(frame->GetRibbon().FindControl(ID_BROWSER_SIZE_PRESETS));
  ASSERT_NE(combo, nullptr);
  const wxString caption = combo->GetValue();
  EXPECT_TRUE(caption.EndsWith("...")) << caption;
  // The choice as the combo reports it.
  combo->SetSelection(combo->FindString("1920 x 1200"));
  wxCommandEvent chosen(wxEVT_COMBOBOX, combo->GetId());
  chosen.SetEventObject(combo);
  chosen.SetInt(combo->GetSelection());
  combo->ProcessWindowEvent(chosen);
  qv_test::wx_pump_pending();
  EXPECT_EQ(Edit(ID_BROWSER_WIDTH)->GetValue(), "1920");
  EXPECT_EQ(Edit(ID_BROWSER_HEIGHT)->GetValue(), "1200");
  EXPECT_EQ(Settings(kDesign)->browserWidth, 1920);
  EXPECT_EQ(Settings(kDesign)->browserHeight, 1200);
  EXPECT_EQ(views[0]->browserSize, wxSize(1920, 1200));
  EXPECT_EQ(views[1]->browserSize, wxSize(1920, 1200));
  EXPECT_EQ(combo->GetValue(), caption);
}

TEST_F(MainFrameInputTest, AutoOffAppliesTheStoredSizeAtOnceAndAutoOnWaitsForThePages) {
  OpenInDesign();
  auto* box = dynamic_cast<wxCheckBox*>(frame->GetRibbon().FindControl(ID_BROWSER_AUTO_HEIGHT));
  ASSERT_NE(box, nullptr);
  Settings(kDesign)->browserWidth = 1111;
  Settings(kDesign)->browserHeight = 2222;
  Settings(kDesign)->automaticSize = 1;
  frame->UpdateCommandStates();
  ASSERT_TRUE(box->GetValue());
  log.clear();
  ClickOn(box);
  ASSERT_TRUE(Pump([&] { return Settings(kDesign)->automaticSize == 0; }));
  EXPECT_EQ(views[0]->browserSize, wxSize(1111, 2222));
  EXPECT_EQ(views[1]->browserSize, wxSize(1111, 2222));

  Settings(kDesign)->pageSizeApplied = 1;
  Settings(kDesign)->pageSizeRequested = 1;
  log.clear();
  ClickOn(box);
  ASSERT_TRUE(Pump([&] { return Settings(kDesign)->automaticSize == 1; }));
  EXPECT_EQ(Settings(kDesign)->pageSizeApplied, 0);
  EXPECT_EQ(Settings(kDesign)->pageSizeRequested, 0);
  for (const std::string& line : log.lines())
    EXPECT_EQ(line.find("SetBrowserSize"), std::string::npos) << "Auto on changed a size: " << line;
}

// ---- The wheel ----

// A wheel step over the tab area, as a person turns the wheel.
void WheelOver(wxWindow* window, int button) {
  const wxRect rect = window->GetScreenRect();
  qv_test::xdo(qv_test::pointer_to(rect.x + rect.width / 2, rect.y + rect.height / 2));
  Xdo({"click", std::to_string(button)});
}

TEST_F(MainFrameInputTest, AWheelNotchScrollsTheFocusedViewOrEveryViewWhenSynchronized) {
  OpenInDesign();
  const struct {
    const char* name;
    int synchronized;
    bool focusFirst;
    int button;  // 4 up, 5 down
    int first;
    int second;
  } cases[] = {
      {"synchronized down", 1, true, 5, 130, 130},
      {"synchronized up", 1, true, 4, 70, 70},
      {"only the focused view down", 0, true, 5, 130, 100},
      {"only the focused view up", 0, true, 4, 70, 100},
      {"no focused view", 0, false, 5, 100, 100},
      {"no focused view, synchronized", 1, false, 5, 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& view : views) {
      view->y = 100;
      view->limitY = 1000;
      view->focus = false;
    }
    views[0]->focus = c.focusFirst;
    Settings(kDesign)->synchronizedScrolling = c.synchronized;
    WheelOver(frame->GetWorkspaceTabs(), c.button);
    qv_test::wx_pump_pending();
    EXPECT_EQ(views[0]->y, c.first);
    EXPECT_EQ(views[1]->y, c.second);
  }
}

// A touchpad's smooth scroll event, as GDK delivers it, to the window under
// the pointer.
void SmoothScroll(wxWindow* window, double deltaY) {
  GdkWindow* target = gtk_widget_get_window(window->GetHandle());
  GdkEvent* event = gdk_event_new(GDK_SCROLL);
  event->scroll.window = GDK_WINDOW(g_object_ref(target));
  event->scroll.send_event = TRUE;
  event->scroll.time = GDK_CURRENT_TIME;
  event->scroll.direction = GDK_SCROLL_SMOOTH;
  event->scroll.delta_x = 0;
  event->scroll.delta_y = deltaY;
  event->scroll.x = 10;
  event->scroll.y = 10;
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(target));
  gdk_event_set_device(event, gdk_seat_get_pointer(seat));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

TEST_F(MainFrameInputTest, ATouchpadSwipeScrollsOnceForEveryWholeNotch) {
  OpenInDesign();
  Settings(kDesign)->synchronizedScrolling = 1;
  for (auto& view : views) {
    view->y = 100;
    view->limitY = 1000;
  }
  views[0]->focus = true;
  // Four quarter notches down: one step, after the fourth only.
  for (int i = 0; i < 3; ++i) {
    SmoothScroll(frame->GetWorkspaceTabs(), 0.25);
    EXPECT_EQ(views[0]->y, 100) << "after " << i + 1 << " quarter notches";
  }
  SmoothScroll(frame->GetWorkspaceTabs(), 0.25);
  EXPECT_EQ(views[0]->y, 130);
  EXPECT_EQ(views[1]->y, 130);
  // Back up by one and a half notches: one step up, half a notch kept.
  SmoothScroll(frame->GetWorkspaceTabs(), -1.5);
  EXPECT_EQ(views[0]->y, 100);
  SmoothScroll(frame->GetWorkspaceTabs(), -0.5);
  EXPECT_EQ(views[0]->y, 70);
}

// ---- Command state ----

TEST_F(MainFrameInputTest, CommandStatesFollowTheWorkspaceOnTheRibbonAndTheQuickAccessRow) {
  OpenInDesign();
  GetContextData(kDesign)->history.Add("http://a.test/1");
  GetContextData(kDesign)->history.Add("http://a.test/2");
  frame->UpdateCommandStates();
  wxWindow* quick = frame->GetRibbon().GetQuickAccessRow();
  auto button = [&](int id) -> wxWindow* {
    for (wxWindow* child : quick->GetChildren()) {
      auto* b = dynamic_cast<CExMFCRibbonButton*>(child);
      if (b != nullptr && b->GetCommandId() == id) return b;
    }
    return nullptr;
  };
  wxWindow* back = button(ID_BACK);
  wxWindow* next = button(ID_NEXT);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(back->IsThisEnabled()) << "at the newest of two entries";
  EXPECT_FALSE(next->IsThisEnabled());
  EXPECT_TRUE(frame->IsCommandEnabled(ID_BACK));

  // Compare: Open, Back, Next, the address bar, Go, Home and Source Code go;
  // Refresh, Stop and Zoom follow the views.
  SetMode(kWorkspaceModeCompare);
  AddViews(kCompare, 1);
  GetContextData(kCompare)->history.Add("http://a.test/1");
  GetContextData(kCompare)->history.Add("http://a.test/2");
  frame->UpdateCommandStates();
  for (int id : {ID_FILE_OPEN, ID_BACK, ID_NEXT, ID_ADDRESS_BAR, ID_GO, ID_HOME, ID_SOURCE_CODE}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(frame->IsCommandEnabled(id));
  }
  for (int id : {ID_REFRESH, ID_STOP, ID_ZOOM}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(frame->IsCommandEnabled(id));
  }
  EXPECT_FALSE(back->IsThisEnabled());
  // Stop goes once every page completed.
  views.back()->pageLoaded = true;
  EXPECT_FALSE(frame->IsCommandEnabled(ID_STOP));

  // Height follows Auto; the edit itself is disabled.
  SetMode(kWorkspaceModeDesign);
  Settings(kDesign)->automaticSize = 1;
  frame->UpdateCommandStates();
  EXPECT_FALSE(Edit(ID_BROWSER_HEIGHT)->IsThisEnabled());
  EXPECT_TRUE(Edit(ID_BROWSER_WIDTH)->IsThisEnabled());
  Settings(kDesign)->automaticSize = 0;
  frame->UpdateCommandStates();
  EXPECT_TRUE(Edit(ID_BROWSER_HEIGHT)->IsThisEnabled());
}

TEST_F(MainFrameInputTest, ADisabledCommandSentWithoutAControlDoesNotRun) {
  OpenInDesign();
  Settings(kDesign)->browserHeight = 1024;
  Edit(ID_BROWSER_HEIGHT)->ChangeValue("777");
  Settings(kDesign)->automaticSize = 1;
  wxCommandEvent height(wxEVT_MENU, ID_BROWSER_HEIGHT);
  frame->ProcessWindowEvent(height);
  EXPECT_EQ(Settings(kDesign)->browserHeight, 1024) << "Height ran while Auto disables it";
  Settings(kDesign)->automaticSize = 0;
  frame->ProcessWindowEvent(height);
  EXPECT_EQ(Settings(kDesign)->browserHeight, 777);
}

// ---- Keyboard shortcuts ----

class MainFrameKeysTest : public MainFrameInputTest {
 protected:
  void OpenWithHistory() {
    OpenInDesign();
    // Whatever the workspace's first page left in its history is handled
    // first, then replaced by the two entries the cases walk.
    qv_test::wx_pump_pending();
    GetContextData(kDesign)->history = CQVUrlHistory();
    GetContextData(kDesign)->settings.SetUrl("http://a.test/2");
    GetContextData(kDesign)->history.Add("http://a.test/1");
    GetContextData(kDesign)->history.Add("http://a.test/2");
    CMainFrame::GetEnvironment().openInBrowser = [this](const wxString& address) {
      helps.push_back(address);
      return true;
    };
    field = frame->GetRibbon().GetAddressBar()->GetEditCtrl();
    field->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
      fieldKeys.push_back(event.GetKeyCode());
      event.Skip();
    });
  }

  // Reload flags the first fake view received since the last call.
  std::vector<std::uintptr_t> Reloads() {
    std::vector<std::uintptr_t> found;
    const auto& messages = views[0]->target.messages();
    for (std::size_t i = seen; i < messages.size(); ++i) {
      if (messages[i].number == WM_QV_RELOAD)
        found.push_back(static_cast<std::uintptr_t>(messages[i].lParam));
    }
    seen = messages.size();
    return found;
  }

  int TabCount() { return static_cast<int>(frame->GetWorkspaceTabs()->GetTabControl()->GetPageCount()); }

  wxWindow* field = nullptr;
  std::vector<int> fieldKeys;
  std::vector<wxString> helps;
  std::size_t seen = 0;
};

TEST_F(MainFrameKeysTest, TheProgramsOwnKeysActOnceAndOnlyOnTheirConditions) {
  OpenWithHistory();
  FocusOn(field);
  // A key of no group reaches the field unchanged: letters still type.
  auto* entry = dynamic_cast<wxTextEntry*>(field);
  ASSERT_NE(entry, nullptr);
  entry->ChangeValue(wxString());
  Xdo({"type", "--delay", "1", "qz"});
  EXPECT_TRUE(Pump([&] { return entry->GetValue() == "qz"; })) << entry->GetValue();
  Reloads();
  struct Case {
    const char* keys;
    const char* action;
  };
  const Case cases[] = {
      {"F5", "Refresh"},   {"ctrl+r", "RefreshNoCache"}, {"ctrl+F5", "RefreshNoCache"}, {"F1", "Help"},
      {"ctrl+F1", "Help"}, {"alt+F1", "Help"},           {"F2", "NotAShortcut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Xdo({"key", c.keys});
    EXPECT_STREQ(ShortcutActionName(frame->GetLastShortcut()), c.action);
  }
  EXPECT_EQ(Reloads(),
            (std::vector<std::uintptr_t>{kReloadUsingCache, kReloadBypassingCache, kReloadBypassingCache}));
  EXPECT_EQ(helps.size(), 3u);
}

TEST_F(MainFrameKeysTest, LeftAltGoesBackAndRightAltDoesNot) {
  OpenWithHistory();
  FocusOn(field);
  // The modifiers are held while the program handles the key, as a person
  // holds them: left Alt is read from the keyboard's state at that moment.
  // Right Alt is pressed by its key code (108): xdotool's "Alt_R" presses
  // the left Alt key (64) with it.
  // Right Alt with Left: no shortcut, history unchanged.
  Xdo({"keydown", "108"});
  Xdo({"key", "Left"});
  Xdo({"keyup", "108"});
  EXPECT_EQ(GetContextData(kDesign)->history.GetIndex(), 1);
  // Ctrl+left Alt+Left in Design acts as Back.
  Xdo({"keydown", "Control_L", "Alt_L"});
  Xdo({"key", "Left"});
  Xdo({"keyup", "Control_L", "Alt_L"});
  EXPECT_STREQ(ShortcutActionName(frame->GetLastShortcut()), "Back");
  EXPECT_EQ(GetContextData(kDesign)->history.GetIndex(), 0);
  fieldKeys.clear();
  // At the oldest entry Alt+Left does nothing and reaches no widget.
  Xdo({"keydown", "Alt_L"});
  Xdo({"key", "Left"});
  Xdo({"keyup", "Alt_L"});
  EXPECT_STREQ(ShortcutActionName(frame->GetLastShortcut()), "Nothing");
  EXPECT_EQ(GetContextData(kDesign)->history.GetIndex(), 0);
  EXPECT_EQ(std::count(fieldKeys.begin(), fieldKeys.end(), WXK_LEFT), 0);
}

TEST_F(MainFrameKeysTest, TabsOpenCycleAndCloseFromTheKeyboard) {
  OpenWithHistory();
  FocusOn(field);
  ASSERT_EQ(TabCount(), 1);
  Xdo({"key", "ctrl+w"});
  EXPECT_EQ(TabCount(), 1) << "the last tab stays";
  Xdo({"key", "ctrl+alt+t"});
  ASSERT_TRUE(Pump([&] { return TabCount() == 2; }));
  const int active = frame->GetWorkspaceTabs()->GetTabControl()->GetSelection();
  Xdo({"key", "ctrl+shift+Tab"});
  ASSERT_TRUE(Pump([&] { return frame->GetWorkspaceTabs()->GetTabControl()->GetSelection() != active; }));
  Xdo({"key", "ctrl+w"});
  ASSERT_TRUE(Pump([&] { return TabCount() == 1; }));
}

TEST_F(MainFrameKeysTest, F10SwitchesToViewOnItsKeyDownAndItsKeyUpIsUsedUp) {
  OpenWithHistory();
  FocusOn(field);
  int switches = 0;
  frame->Bind(
      wxEVT_MENU,
      [&](wxCommandEvent&) {
        ++switches;
        SetMode(kWorkspaceModeView);
      },
      ID_WORKSPACE_VIEW);
  Xdo({"key", "F10"});
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(CQVContext::Instance().GetCurrentTab()->mode, kWorkspaceModeView);
}

TEST_F(MainFrameKeysTest, CtrlIAndCtrlUKeepTheirConditions) {
  OpenWithHistory();
  FocusOn(field);
  int imagePane = 0;
  frame->Bind(
      wxEVT_MENU, [&](wxCommandEvent&) { ++imagePane; }, ID_IMAGE_PANE);
  int source = 0;
  frame->Bind(
      wxEVT_MENU, [&](wxCommandEvent&) { ++source; }, ID_SOURCE_CODE);
  AddViews(kDesign, 2);
  Xdo({"key", "ctrl+i"});
  EXPECT_EQ(imagePane, 0) << "four panes without the image";
  views.back()->imageView = true;
  Xdo({"key", "ctrl+i"});
  EXPECT_EQ(imagePane, 1) << "the image among the four";
  // A fetch its reader holds until it is aborted, after the key.
  SetPageSourceReader([](const wxString&, std::string&, const utl::UrlReadLimits& limits) {
    while (!limits.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return false;
  });
  ViewPageSource("http://held.test/");
  ASSERT_EQ(GetPageSourceBusyFlag(), 1);
  Xdo({"key", "ctrl+u"});
  StopPageSource();
  SetPageSourceReader(nullptr);
  EXPECT_EQ(GetPageSourceBusyFlag(), 0);
  EXPECT_EQ(source, 0) << "a page-source fetch runs";
  Xdo({"key", "ctrl+u"});
  EXPECT_EQ(source, 1);
}

TEST_F(MainFrameKeysTest, AFlagLeftSetByTheProjectManagerCostsNoMainWindowKey) {
  OpenWithHistory();
  FocusOn(field);
  ProjectManagerKeyPassedOver() = 1;
  Xdo({"key", "F1"});
  EXPECT_EQ(helps.size(), 1u);
}

}  // namespace
