// The tabbed view in a test frame, driven with real clicks and drags: it
// never closes a tab itself (every way of closing asks CloseTab once), keeps
// the frame's active view in step with the active tab, moves a tab dragged
// beyond the desktop's drag threshold and tells its parent, and treats a
// shorter drag as a click.
#include <gtk/gtk.h>
#include <wx/aui/tabart.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/ex_tab_ctrl.h"
#include "app/controls/focus_return.h"
#include "app/controls/tabbed_view.h"
#include "app/utl/private_message.h"
#include "tests/support/wx_app.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// A view that writes down what its frame tells it.
class RecordingView : public CView {
  wxDECLARE_DYNAMIC_CLASS(RecordingView);

 public:
  void OnActivateView(bool activate, CView* activated, CView* deactivated) override {
    calls.push_back(std::string(activate ? "activate" : "deactivate") +
                    (activated == this      ? " self"
                     : activated == nullptr ? " null"
                                            : " other") +
                    (deactivated == this      ? " self"
                     : deactivated == nullptr ? " null"
                                              : " other"));
  }
  std::vector<std::string> calls;
};
wxIMPLEMENT_DYNAMIC_CLASS(RecordingView, CView);

// A view whose window cannot be made.
class FailingView : public CView {
  wxDECLARE_DYNAMIC_CLASS(FailingView);

 public:
  bool Create(wxWindow*, wxWindowID, const wxPoint&, const wxSize&, long, const wxString&) override {
    return false;
  }
};
wxIMPLEMENT_DYNAMIC_CLASS(FailingView, CView);

// Tabs that write down their added operations; CloseTab deletes the tab
// only when told to.
class RecordingTabs : public CTabbedView {
  wxDECLARE_DYNAMIC_CLASS(RecordingTabs);

 public:
  void CloseTab(int tab) override {
    closed.push_back(tab);
    if (deleteOnClose) GetTabControl()->DeletePage(static_cast<size_t>(tab));
  }
  void OnActiveTabChanged(int tab) override { changed.push_back(tab); }
  void OnActiveTabChanging(int tab) override { changing.push_back(tab); }
  void OnActiveViewChanged(CView* view) override { views.push_back(view); }
  void OnTabContextMenu(const wxPoint* point, int tab) override {
    menus.push_back(tab);
    CTabbedView::OnTabContextMenu(point, tab);
  }
  void SetTabMenu(bool on) { m_bTabContextMenu = on; }

  bool deleteOnClose = false;
  std::vector<int> closed, changed, changing, menus;
  std::vector<CView*> views;
};
wxIMPLEMENT_DYNAMIC_CLASS(RecordingTabs, CTabbedView);

class TabbedViewTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    frame_ = NewFrame(wxSize(560, 360));
    tabs_ = static_cast<RecordingTabs*>(CView::CreateByClass(wxCLASSINFO(RecordingTabs)));
    // The frame's main pane: laid out over its whole client area.
    ASSERT_TRUE(tabs_->Create(frame_, AFX_IDW_PANE_FIRST));
    for (const char* label : {"One", "Two", "Three"}) {
      ASSERT_GE(tabs_->AddView(wxCLASSINFO(RecordingView), label), 0);
    }
    tabs_->Bind(
        utl::EVT_PRIVATE_MESSAGE,
        [this](utl::PrivateMessageEvent& message) {
          moves.push_back(message.GetLParam());
          moveSenders.push_back(message.GetWParam());
        },
        WM_EX_MOVETABCOMPLETE);
    ShowActive(frame_);
    if (HasFatalFailure()) return;
    strip_ = tabs_->GetTabControl()->GetActiveTabCtrl();
    ASSERT_NE(strip_, nullptr);
    ASSERT_TRUE(Pump([&] { return strip_->IsShownOnScreen() && TabRect(2).width > 0; }));
  }

  CExMFCTabCtrl* Tabs() const { return tabs_->GetTabControl(); }
  RecordingView* View(int tab) const { return static_cast<RecordingView*>(tabs_->GetTabView(tab)); }

  // A tab's rectangle in the strip, and its close button's.
  wxRect TabRect(int tab) const {
    for (size_t i = 0; i < strip_->GetPageCount(); ++i) {
      if (Tabs()->FindPage(strip_->GetPage(i).window) == tab) return strip_->GetPage(i).rect;
    }
    return wxRect();
  }
  wxRect CloseButtonRect(int tab) const {
    for (size_t i = 0; i < strip_->GetPageCount(); ++i) {
      const wxAuiNotebookPage& page = strip_->GetPage(i);
      if (Tabs()->FindPage(page.window) != tab) continue;
      wxBitmap scratch(strip_->GetClientSize().GetWidth(), strip_->GetClientSize().GetHeight());
      wxMemoryDC dc(scratch);
      wxRect tabRect, button;
      int extent = 0;
      const wxRect area(page.rect.x, page.rect.y, strip_->GetClientSize().GetWidth() - page.rect.x,
                        page.rect.height);
      strip_->GetArtProvider()->DrawTab(dc, strip_, page, area, wxAUI_BUTTON_STATE_NORMAL, &tabRect, &button,
                                        &extent);
      return button;
    }
    return wxRect();
  }
  wxPoint Middle(const wxRect& r) const { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); }
  wxPoint OnScreen(const wxPoint& inStrip) const { return strip_->GetScreenPosition() + inStrip; }

  // Opens the tab menu with a right click at a point of the strip, presses
  // keys while it is open, and returns once it has closed: its entries as
  // they showed ("id text").
  std::vector<std::string> RunTabMenu(const wxPoint& at, const std::string& keys) {
    std::vector<std::string> entries;
    auto opened = [&](wxMenuEvent& event) {
      event.Skip();
      if (wxMenu* menu = event.GetMenu()) {
        for (wxMenuItem* item : menu->GetMenuItems())
          entries.push_back(std::to_string(CommandIdOf(item->GetId())) + " " +
                            item->GetItemLabelText().ToStdString());
      }
      // The menu holds the keyboard now; the keys are handled once this
      // returns to the menu's own loop.
      qv_test::xdo("key " + keys);
    };
    tabs_->Bind(wxEVT_MENU_OPEN, opened);
    const size_t before = tabs_->menus.size();
    EXPECT_TRUE(Click(strip_, at, 3));
    // The menu runs inside one round of the pump: once the test is back
    // here it has closed.
    EXPECT_TRUE(Pump([&] { return tabs_->menus.size() > before && !entries.empty(); }));
    tabs_->Unbind(wxEVT_MENU_OPEN, opened);
    return entries;
  }

  // Clicks on a tab and waits until it is the active one.
  void Activate(int tab) {
    ASSERT_TRUE(Click(strip_, Middle(TabRect(tab))));
    ASSERT_TRUE(Pump([&] { return Tabs()->GetSelection() == tab; }));
  }

  qv_test::TestFrame* frame_ = nullptr;
  RecordingTabs* tabs_ = nullptr;
  wxAuiTabCtrl* strip_ = nullptr;
  std::vector<utl::LParam> moves;
  std::vector<utl::WParam> moveSenders;
};

TEST_F(TabbedViewTest, AddViewMakesTabsAtTheBottomWithoutListOrScrollButtons) {
  ASSERT_EQ(3u, Tabs()->GetPageCount());
  EXPECT_EQ("One", Tabs()->GetPageText(0));
  EXPECT_EQ("Three", Tabs()->GetPageText(2));
  EXPECT_EQ(1, Tabs()->GetId());
  const long style = Tabs()->GetWindowStyleFlag();
  EXPECT_TRUE(style & wxAUI_NB_BOTTOM);
  EXPECT_TRUE(style & wxAUI_NB_CLOSE_ON_ACTIVE_TAB);
  EXPECT_FALSE(style & (wxAUI_NB_WINDOWLIST_BUTTON | wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_TAB_SPLIT |
                        wxAUI_NB_TAB_EXTERNAL_MOVE | wxAUI_NB_CLOSE_BUTTON | wxAUI_NB_CLOSE_ON_ALL_TABS));
  // The strip lies below the pages, at the bottom of the frame.
  EXPECT_GT(strip_->GetScreenRect().y, View(0)->GetScreenRect().y);
  EXPECT_NEAR(frame_->GetClientAreaOrigin().y + frame_->GetClientSize().GetHeight(),
              strip_->GetScreenRect().GetBottom() - frame_->GetScreenPosition().y, 30);
  EXPECT_EQ(tabs_->GetSize(), frame_->GetClientSize()) << "the main pane fills the frame";
}

TEST_F(TabbedViewTest, AddViewRefusesWhatIsNoViewAndAddsNoTabForAFailedWindow) {
  EXPECT_THROW(tabs_->AddView(wxCLASSINFO(wxPanel), "Panel"), std::invalid_argument);
  EXPECT_THROW(tabs_->AddView(nullptr, "None"), std::invalid_argument);
  EXPECT_EQ(-1, tabs_->AddView(wxCLASSINFO(FailingView), "Failing"));
  EXPECT_EQ(3u, Tabs()->GetPageCount());
  EXPECT_EQ(3, tabs_->AddView(wxCLASSINFO(RecordingView), "Four"));
}

TEST_F(TabbedViewTest, TheCloseButtonAsksOnceAndTheTabStays) {
  Activate(1);
  const wxRect button = CloseButtonRect(1);
  ASSERT_GT(button.width, 0);
  ASSERT_TRUE(Click(strip_, Middle(button)));
  ASSERT_TRUE(Pump([&] { return !tabs_->closed.empty(); }));
  ASSERT_TRUE(Click(strip_, Middle(TabRect(1))));  // a marker: the release was handled in full
  Settle();
  EXPECT_EQ(std::vector<int>{1}, tabs_->closed) << "one EXTCN_CLOSETAB with the active index";
  EXPECT_EQ(3u, Tabs()->GetPageCount()) << "the notebook's own close never closes";

  // Pressed on the button, released elsewhere: nothing.
  ASSERT_TRUE(Press(strip_, Middle(CloseButtonRect(1))));
  ASSERT_TRUE(DragTo(strip_, wxPoint(strip_->GetClientSize().GetWidth() - 5, Middle(button).y)));
  ASSERT_TRUE(Release());
  ASSERT_TRUE(Click(strip_, Middle(TabRect(1))));
  Settle();
  EXPECT_EQ(std::vector<int>{1}, tabs_->closed);
}

TEST_F(TabbedViewTest, DoubleAndMiddleClicksOnATabAskToCloseIt) {
  ASSERT_TRUE(MoveTo(strip_, Middle(TabRect(2))));
  ASSERT_TRUE(qv_test::xdo("click --repeat 2 --delay 80 1"));
  ASSERT_TRUE(Pump([&] { return tabs_->closed.size() == 1; }));
  EXPECT_EQ(2, tabs_->closed.back());
  ASSERT_TRUE(Click(strip_, Middle(TabRect(0)), 2));
  ASSERT_TRUE(Pump([&] { return tabs_->closed.size() == 2; }));
  EXPECT_EQ(0, tabs_->closed.back());

  // On the empty strip beyond the tabs: nothing beyond the default.
  const wxPoint empty(strip_->GetClientSize().GetWidth() - 10, Middle(TabRect(0)).y);
  ASSERT_TRUE(MoveTo(strip_, empty));
  ASSERT_TRUE(qv_test::xdo("click --repeat 2 --delay 80 1 click 2"));
  ASSERT_TRUE(Click(strip_, Middle(TabRect(1))));  // marker
  ASSERT_TRUE(Pump([&] { return Tabs()->GetSelection() == 1; }));
  Settle();
  EXPECT_EQ(2u, tabs_->closed.size());
  EXPECT_EQ(3u, Tabs()->GetPageCount());
}

// Two quick middle presses at one place, the second a middle double click
// to the toolkit, on tabs that close at once: each press closes the tab
// under it, the second the one that moved into the first's place.
TEST_F(TabbedViewTest, TwoQuickMiddlePressesCloseTwoTabs) {
  tabs_->deleteOnClose = true;
  ASSERT_TRUE(MoveTo(strip_, Middle(TabRect(0))));
  ASSERT_TRUE(qv_test::xdo("click --repeat 2 --delay 80 2"));
  ASSERT_TRUE(Pump([&] { return tabs_->closed.size() == 2; }));
  EXPECT_EQ((std::vector<int>{0, 0}), tabs_->closed);
  EXPECT_EQ(1u, Tabs()->GetPageCount());
  EXPECT_EQ("Three", Tabs()->GetPageText(0));
}

TEST_F(TabbedViewTest, TheTabMenuOffersCloseOnlyWhenSwitchedOn) {
  // Off: a right-button release over a tab shows nothing.
  ASSERT_TRUE(Click(strip_, Middle(TabRect(1)), 3));
  ASSERT_TRUE(Click(strip_, Middle(TabRect(0))));  // marker
  ASSERT_TRUE(Pump([&] { return Tabs()->GetSelection() == 0; }));
  Settle();
  EXPECT_TRUE(tabs_->menus.empty());

  tabs_->SetTabMenu(true);
  // Closed without a choice: nothing is closed.
  auto entries = RunTabMenu(Middle(TabRect(1)), "Escape");
  EXPECT_EQ(std::vector<std::string>{"57602 Close"}, entries);
  EXPECT_EQ(std::vector<int>{1}, tabs_->menus);
  EXPECT_TRUE(tabs_->closed.empty());
  // "Close" chosen: CloseTab with that tab.
  entries = RunTabMenu(Middle(TabRect(2)), "Down Return");
  ASSERT_TRUE(Pump([&] { return !tabs_->closed.empty(); }));
  EXPECT_EQ(std::vector<int>{2}, tabs_->closed);
}

TEST_F(TabbedViewTest, TheFrameFollowsTheActiveTab) {
  Activate(0);
  tabs_->changed.clear();
  tabs_->changing.clear();
  tabs_->views.clear();
  View(0)->calls.clear();
  Activate(2);
  EXPECT_EQ(std::vector<int>{2}, tabs_->changing);
  EXPECT_EQ(std::vector<int>{2}, tabs_->changed);
  ASSERT_EQ(1u, tabs_->views.size());
  EXPECT_EQ(View(2), tabs_->views[0]);
  EXPECT_EQ(View(2), frame_->GetActiveView());
  ASSERT_FALSE(View(0)->calls.empty());
  EXPECT_EQ("deactivate other self", View(0)->calls.back());
  EXPECT_EQ("activate self other", View(2)->calls.back());

  // The last tab gone: no active tab, no active view.
  tabs_->deleteOnClose = true;
  while (Tabs()->GetPageCount() > 0) tabs_->CloseTab(0);
  EXPECT_EQ(-1, tabs_->changed.back());
  EXPECT_EQ(nullptr, tabs_->views.back());
  EXPECT_EQ(nullptr, frame_->GetActiveView());
}

TEST_F(TabbedViewTest, ActivateNextTabWrapsAndDoesNothingWithoutTabs) {
  Activate(2);
  tabs_->ActivateNextTab();
  EXPECT_TRUE(Pump([&] { return Tabs()->GetSelection() == 0; }));
  EXPECT_EQ(View(0), frame_->GetActiveView());

  tabs_->deleteOnClose = true;
  tabs_->CloseTab(2);
  tabs_->CloseTab(1);
  ASSERT_EQ(1u, Tabs()->GetPageCount());
  tabs_->changed.clear();
  tabs_->ActivateNextTab();
  EXPECT_EQ(std::vector<int>{0}, tabs_->changed) << "one tab: tab 0 again";
  EXPECT_EQ(0, Tabs()->GetSelection());

  tabs_->CloseTab(0);
  tabs_->changed.clear();
  tabs_->ActivateNextTab();
  EXPECT_TRUE(tabs_->changed.empty());
  EXPECT_EQ(-1, Tabs()->GetSelection());
}

TEST_F(TabbedViewTest, AClickIntoTheTabsMakesTheirViewActiveAgain) {
  Activate(1);
  frame_->SetActiveView(nullptr);
  ASSERT_TRUE(Click(strip_, Middle(TabRect(1))));
  EXPECT_TRUE(Pump([&] { return frame_->GetActiveView() == View(1); }));
}

// The keyboard arriving late in a hidden tab (an engine's window asking for
// it, the focus handed back after a menu) leaves the shown tab as it is;
// in the shown tab it still makes the view active again.
TEST_F(TabbedViewTest, TheKeyboardArrivingInAHiddenTabDoesNotSwitchTabs) {
  Activate(0);
  frame_->SetActiveView(nullptr);
  tabs_->changed.clear();
  wxChildFocusEvent hidden(View(2));
  View(2)->HandleWindowEvent(hidden);
  qv_test::wx_pump_pending();
  EXPECT_EQ(0, Tabs()->GetSelection());
  EXPECT_TRUE(tabs_->changed.empty());
  EXPECT_NE(View(2), frame_->GetActiveView());

  frame_->SetActiveView(nullptr);
  wxChildFocusEvent shown(View(0));
  View(0)->HandleWindowEvent(shown);
  qv_test::wx_pump_pending();
  EXPECT_EQ(0, Tabs()->GetSelection());
  EXPECT_EQ(View(0), frame_->GetActiveView());
}

// A tab chosen by the program in a tab control not on the screen (a pane
// not shown yet, as the web tool's is when its last tab is restored at the
// start) leaves the keyboard where it was: the control's strip was never
// shown, and keys given to it reached nothing (the toolkit's failed check
// on every key). A shown control's strip still takes it.
TEST_F(TabbedViewTest, ATabChosenInAHiddenTabControlLeavesTheKeyboardWhereItIs) {
  auto* hidden = new wxPanel(frame_, wxID_ANY, wxPoint(0, 0), wxSize(200, 120));
  hidden->Hide();
  auto* other = new CExMFCTabCtrl;
  ASSERT_TRUE(other->Create(hidden, wxID_ANY));
  other->SetSize(200, 120);
  for (const char* label : {"A", "B"}) other->AddPage(new wxPanel(other), label);
  Settle();

  GtkWindow* top = GTK_WINDOW(frame_->GetHandle());
  View(0)->SetFocus();
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == View(0); }));
  GtkWidget* before = gtk_window_get_focus(top);
  ASSERT_NE(before, nullptr);
  // The tab shown already (as a restored state names it): the base gives
  // the keyboard to its strip then; another one: it does not.
  for (size_t tab : {0, 1}) {
    other->SetSelection(tab);
    Settle();
    EXPECT_EQ(static_cast<int>(tab), other->GetSelection());
    EXPECT_EQ(gtk_window_get_focus(top), before) << "the keyboard stays in the shown view";
  }
  EXPECT_TRUE(KeyboardInShownWidget(frame_));
  EXPECT_EQ(wxWindow::FindFocus(), View(0));

  // Nothing had the keyboard: nothing has it after.
  gtk_window_set_focus(top, nullptr);
  other->ChangeSelection(1);
  Settle();
  EXPECT_EQ(1, other->GetSelection());
  EXPECT_EQ(gtk_window_get_focus(top), nullptr);

  // On the screen, the shown tab chosen again gives its strip the keyboard
  // as before.
  Tabs()->SetSelection(static_cast<size_t>(Tabs()->GetSelection()));
  EXPECT_TRUE(Pump([&] {
    GtkWidget* focus = gtk_window_get_focus(top);
    return focus != nullptr && focus != before && gtk_widget_get_realized(focus);
  }));
}

TEST_F(TabbedViewTest, ADragBeyondTheThresholdMovesTheTabAndTellsTheParent) {
  Activate(0);
  const int threshold = wxSystemSettings::GetMetric(wxSYS_DRAG_X, strip_);
  ASSERT_GT(threshold, 1);
  // Within the threshold: a click, nothing moves.
  const wxPoint start = Middle(TabRect(1));
  ASSERT_TRUE(Press(strip_, start));
  ASSERT_TRUE(DragTo(strip_, start + wxPoint(threshold / 2, 0)));
  ASSERT_TRUE(DragTo(strip_, start + wxPoint(threshold - 1, 0)));
  ASSERT_TRUE(Release());
  ASSERT_TRUE(Pump([&] { return Tabs()->GetSelection() == 1; })) << "the pressed tab is active";
  Settle();
  EXPECT_EQ("Two", Tabs()->GetPageText(1));
  EXPECT_TRUE(moves.empty());

  // Beyond it, over the last tab: the tab moves there.
  const wxPoint target = Middle(TabRect(2));
  const wxPoint first = Middle(TabRect(0));
  ASSERT_TRUE(Press(strip_, first));
  ASSERT_TRUE(DragTo(strip_, first + wxPoint(threshold + 4, 0)));
  ASSERT_TRUE(DragTo(strip_, target));
  ASSERT_TRUE(DragTo(strip_, target + wxPoint(2, 0)));
  ASSERT_TRUE(Release());
  const wxPoint dropped = OnScreen(target + wxPoint(2, 0));
  ASSERT_TRUE(Pump([&] { return !moves.empty(); }));
  EXPECT_NE("One", Tabs()->GetPageText(0)) << "the first tab moved";
  EXPECT_EQ(static_cast<utl::WParam>(reinterpret_cast<std::uintptr_t>(Tabs())), moveSenders.front());
  const int x = static_cast<int>(moves.front() & 0xFFFF),
            y = static_cast<int>((moves.front() >> 16) & 0xFFFF);
  EXPECT_NEAR(dropped.x, x, 2);
  EXPECT_NEAR(dropped.y, y, 2);
  EXPECT_EQ(1u, moves.size());
}

}  // namespace
