// The GUI helpers with real menus and windows: a menu from a resource shown
// at a point with its command reaching the owner, nested popups from a
// description, the exchange of a frame's shown view, the folder picker and
// the message-face font.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <string>
#include <vector>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/gui_helpers.h"
#include "app/controls/menu_resources.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// The entries of a shown menu: "id text" (the command id), "-" for a
// separator, "> text" for a sub-menu.
std::vector<std::string> Entries(wxMenu* menu) {
  std::vector<std::string> entries;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    // Separators are tested first because they carry no caption and no command worth recording. A
    // plain item keeps its full label, mnemonics and accelerator text included, while a sub-menu's
    // caption is compared without them.
    if (item->IsSeparator()) {
      entries.push_back("-");
    } else if (item->IsSubMenu()) {
      entries.push_back("> " + item->GetItemLabelText().ToStdString());
    } else {
      entries.push_back(std::to_string(CommandIdOf(item->GetId())) + " " +
                        item->GetItemLabel().ToStdString());
    }
  }
  return entries;
}

// Fixture for the menu tests: SetUp shows an active frame to act as the menus' owner, and
// WhileOpen leaves what it saw of an open menu in the fields below for the test to compare.
class MenuHelpersTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so without this check a frame
    // would be created on a display that was not set up.
    if (HasFatalFailure()) return;
    frame_ = NewFrame(wxSize(400, 300));
    ShowActive(frame_);
  }

  // Runs show() (which returns once its menu has closed) and, while the menu
  // is open, records its entries and where it stands, then presses keys.
  void WhileOpen(const std::function<void()>& show, const std::string& keys) {
    // Reset for each call, since a test may open several menus. The position is not reset: after a
    // menu that never opens it still holds the previous one.
    entries_.clear();
    opened_ = false;
    auto opened = [&](wxMenuEvent& event) {
      event.Skip();
      // Opening a sub-menu sends this event again. Only the first, outermost menu is recorded, and
      // the keys go out once, not again for each nested popup.
      if (opened_ || event.GetMenu() == nullptr) return;
      opened_ = true;
      entries_ = Entries(event.GetMenu());
      // GTK puts a menu in a popup window of its own, so that window's origin is the menu's place
      // on the screen. Without a window the position stays as it was.
      GtkWidget* top = gtk_widget_get_toplevel(event.GetMenu()->m_menu);
      if (top != nullptr && gtk_widget_get_window(top) != nullptr)
        gdk_window_get_origin(gtk_widget_get_window(top), &menuX_, &menuY_);
      // The keys have to be sent from inside the handler, because show() does not return until
      // they have closed the menu.
      qv_test::xdo("key " + keys);
    };
    frame_->Bind(wxEVT_MENU_OPEN, opened);
    show();
    // wx finds a bound functor by its address, so the same lambda object must be passed here. It
    // refers to this call's arguments and must not stay bound after the return.
    frame_->Unbind(wxEVT_MENU_OPEN, opened);
  }

  qv_test::TestFrame* frame_ = nullptr;
  std::vector<std::string> entries_;
  bool opened_ = false;
  int menuX_ = -1, menuY_ = -1;
};

TEST_F(MenuHelpersTest, TrackMenuResourceShowsTheFirstPopupAtThePointAndSendsTheChoice) {
  const wxPoint at = frame_->GetScreenPosition() + wxPoint(60, 80);
  bool shown = false;
  // The first Down selects Hide; the second passes over the separator to Show Guides, so Return
  // chooses 32796.
  WhileOpen([&] { shown = TrackMenuResource(IDR_RULERS, frame_, at.x, at.y); }, "Down Down Return");
  EXPECT_TRUE(shown);
  EXPECT_EQ((std::vector<std::string>{"32971 Hide", "-", "32796 Show Guides", "32797 Clear All Guides"}),
            entries_);
  EXPECT_NEAR(at.x, menuX_, 4) << "its left edge at the point";
  EXPECT_NEAR(at.y, menuY_, 4);
  ASSERT_TRUE(Pump([&] { return !frame_->commands.empty(); }));
  EXPECT_EQ(std::vector<int>{32796}, frame_->commands) << "the command reaches the owner with its own id";

  // Closed without a choice: no command.
  WhileOpen([&] { TrackMenuResource(IDR_TITLE_BAR, frame_, at.x, at.y); }, "Escape");
  EXPECT_EQ(std::vector<std::string>{"32969 Hide"}, entries_);
  // Gives a late command time to arrive; the count of 1 below is the choice made in the first
  // menu.
  Settle();
  EXPECT_EQ(1u, frame_->commands.size());
}

TEST_F(MenuHelpersTest, TrackMenuResourceWithoutAPopupShowsNothing) {
  // The open handler never runs for an unknown resource, so the Escape is not sent.
  WhileOpen([&] { EXPECT_FALSE(TrackMenuResource(999, frame_, 10, 10)); }, "Escape");
  EXPECT_FALSE(opened_);
  EXPECT_FALSE(TrackMenuResource(IDR_RULERS, nullptr, 10, 10));
}

TEST_F(MenuHelpersTest, BuildPopupMenuNestsAsDescribed) {
  const std::vector<MENUITEMDESC> inner = {{40011, "Inner", {}, false}};
  // Children decide what an entry becomes: 40002 has neither text nor children and turns into a
  // separator despite its id, while an entry with children becomes a sub-menu.
  const std::vector<MENUITEMDESC> items = {
      {40001, "Alpha", {}, false},
      {40002, "", {}, false},
      {0, "", inner, false},  // children and an empty text: a sub-menu with an empty caption
      {0, "Deeper", {{0, "Deepest", {{40021, "Leaf", {}, false}}, false}}, false},
      {40003, "Omega", {}, false},
  };
  wxMenu parent;
  parent.Append(MenuIdOf(40100), "Before");
  BuildPopupMenu(&parent, 7, "Popup", items);  // past the end: at the end
  // Inserting at 0 moves the earlier entries down, so Popup, appended at index 1, is looked up at
  // index 2 below.
  BuildPopupMenu(&parent, 0, "First", {{40200, "Only", {}, false}});
  ASSERT_EQ(3u, parent.GetMenuItemCount());
  EXPECT_EQ((std::vector<std::string>{"> First", "40100 Before", "> Popup"}), Entries(&parent));
  wxMenu* popup = parent.FindItemByPosition(2)->GetSubMenu();
  ASSERT_NE(popup, nullptr);
  // The blank caption is a single space, which after the "> " prefix gives two spaces in the
  // expected text.
  EXPECT_EQ((std::vector<std::string>{"40001 Alpha", "-", ">  ", "> Deeper", "40003 Omega"}), Entries(popup))
      << "the sub-menu without a caption shows a blank one";
  EXPECT_EQ(std::vector<std::string>{"40011 Inner"}, Entries(popup->FindItemByPosition(2)->GetSubMenu()));
  wxMenu* deeper = popup->FindItemByPosition(3)->GetSubMenu();
  ASSERT_NE(deeper, nullptr);
  EXPECT_EQ(std::vector<std::string>{"> Deepest"}, Entries(deeper));
  EXPECT_EQ(std::vector<std::string>{"40021 Leaf"}, Entries(deeper->FindItemByPosition(0)->GetSubMenu()));

  // Shown, a choice in a nested popup reaches the owner with its command id.
  WhileOpen([&] { PopupCommandMenu(frame_, parent, wxPoint(40, 40)); }, "Down Down Down Right Return");
  // Three Downs pass First and Before to reach Popup, Right enters it on its first item, Alpha,
  // and Return chooses 40001.
  ASSERT_TRUE(Pump([&] { return !frame_->commands.empty(); }));
  EXPECT_EQ(std::vector<int>{40001}, frame_->commands);
}

TEST_F(MenuHelpersTest, ThePopupsItemsTakeTheOwnersUpdatesForTheirCommandIds) {
  // The handlers are bound to plain command ids, while the menu items below carry the ids MenuIdOf
  // gives, so the updates must arrive under the translated id.
  frame_->Bind(
      wxEVT_UPDATE_UI, [](wxUpdateUIEvent& update) { update.Check(true); }, 32928);
  frame_->Bind(
      wxEVT_UPDATE_UI, [](wxUpdateUIEvent& update) { update.Enable(false); }, 32904);
  frame_->Bind(
      wxEVT_UPDATE_UI, [](wxUpdateUIEvent& update) { update.SetText("Renamed"); }, 40011);
  wxMenu menu;
  menu.AppendCheckItem(MenuIdOf(32928), "Synchronized");
  menu.AppendCheckItem(MenuIdOf(32906), "Untouched");
  // Checked by hand and given no handler, this item shows that an update nobody answers leaves the
  // state alone.
  menu.Check(MenuIdOf(32906), true);
  menu.Append(MenuIdOf(32904), "Stop");
  auto* sub = new wxMenu;
  sub->Append(MenuIdOf(40011), "Inner");
  menu.AppendSubMenu(sub, "Sub");
  for (const bool selection : {false, true}) {
    SCOPED_TRACE(selection ? "PopupCommandMenuSelection" : "PopupCommandMenu");
    // Puts back what the handlers change, so the second round cannot pass on states left by the
    // first.
    menu.Check(MenuIdOf(32928), false);
    menu.Enable(MenuIdOf(32904), true);
    sub->SetLabel(MenuIdOf(40011), "Inner");
    // The states are set before the menu shows and stay after it closed.
    WhileOpen(
        [&] {
          if (selection) {
            EXPECT_EQ(wxID_NONE, PopupCommandMenuSelection(frame_, menu, wxPoint(20, 20)));
          } else {
            PopupCommandMenu(frame_, menu, wxPoint(20, 20));
          }
        },
        "Escape");
    EXPECT_TRUE(opened_);
    EXPECT_TRUE(menu.IsChecked(MenuIdOf(32928))) << "checked by its command's handler";
    EXPECT_TRUE(menu.IsChecked(MenuIdOf(32906))) << "no handler: as built";
    EXPECT_FALSE(menu.IsEnabled(MenuIdOf(32904)));
    EXPECT_EQ("Renamed", sub->GetLabel(MenuIdOf(40011))) << "a sub-menu's item too";
  }
}

// A view that counts its initial updates and paints one colour.
class ColourView : public CView {
  wxDECLARE_DYNAMIC_CLASS(ColourView);

 public:
  void OnInitialUpdate() override { ++initialUpdates; }
  // Only activations count; being deactivated adds nothing.
  void OnActivateView(bool activate, CView*, CView*) override { activations += activate ? 1 : 0; }
  int initialUpdates = 0;
  int activations = 0;
};
wxIMPLEMENT_DYNAMIC_CLASS(ColourView, CView);

TEST_F(DisplayTest, SwitchViewShowsTheOtherViewInThePanesPlace) {
  auto* frame = NewFrame(wxSize(360, 240));
  auto* shown = new ColourView;
  auto* other = new ColourView;
  // The frame lays out the view with this id as its main pane; 700 is just a different id, so the
  // other view starts outside the layout.
  ASSERT_TRUE(shown->Create(frame, AFX_IDW_PANE_FIRST));
  ASSERT_TRUE(other->Create(frame, 700));
  shown->SetBackgroundColour(wxColour(0, 150, 0));
  other->SetBackgroundColour(wxColour(150, 0, 150));
  other->Hide();
  frame->SetActiveView(shown);
  ShowActive(frame);
  ASSERT_EQ(frame->GetClientSize(), shown->GetSize());

  SwitchView(shown, shown, frame);
  EXPECT_EQ(0, shown->initialUpdates) << "the same view: nothing";

  SwitchView(shown, other, frame);
  // The pane id moves to the new view and the old one gets 0, not the 700 the new view had.
  EXPECT_EQ(AFX_IDW_PANE_FIRST, other->GetId());
  EXPECT_EQ(0, shown->GetId());
  EXPECT_FALSE(shown->IsShown());
  EXPECT_TRUE(other->IsShown());
  EXPECT_EQ(other, frame->GetActiveView());
  EXPECT_EQ(1, other->initialUpdates);
  EXPECT_EQ(1, other->activations);
  EXPECT_EQ(frame->GetClientSize(), other->GetSize()) << "the frame laid its main pane out";
  const wxRect area = other->GetScreenRect();
  // 0x960096 is the other view's colour (150, 0, 150). Each pixel of its area must have it, and
  // the picture is taken repeatedly because painting follows later.
  EXPECT_TRUE(Pump([&] {
    return Shot(frame).count(area.x, area.y, area.width, area.height, 0x960096) == area.width * area.height;
  })) << "the frame shows the other view";
}

TEST_F(DisplayTest, BrowseForFolderAnswersTheChooserAndKeepsAPathWithoutFolder) {
  auto* frame = NewFrame(wxSize(300, 200));
  ShowActive(frame);
  struct Case {
    const char* name;
    bool accepted;
    const char* chosen;
    bool wantResult;
    const char* wantPath;
  };
  // The cancelled row still fills in a folder, which must be ignored. The last row is accepted
  // with an empty choice: the answer is true, yet the path stays at /start.
  const Case cases[] = {
      {"cancelled", false, "/tmp/elsewhere", false, "/start"},
      {"a local folder", true, "/tmp/chosen", true, "/tmp/chosen"},
      {"a place without a local path", true, "", true, "/start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetFolderDialogRunner([&](wxWindow* owner, const wxString& start, wxString& chosen) {
      EXPECT_EQ(frame, owner);
      EXPECT_EQ("/start", start);
      chosen = c.chosen;
      return c.accepted;
    });
    wxString path = "/start";
    EXPECT_EQ(c.wantResult, BrowseForFolder(frame, path));
    EXPECT_EQ(c.wantPath, path);
  }
  // Puts the real chooser back for the tests that follow.
  SetFolderDialogRunner(nullptr);
}

// The desktop's folder chooser, driven by keys: Escape cancels, and the
// accept button takes the folder it shows.
TEST_F(DisplayTest, BrowseForFolderWithTheDesktopsChooser) {
  auto* frame = NewFrame(wxSize(300, 200));
  ShowActive(frame);
  qv_test::temp_dir folder;
  // The chooser, once it is mapped and active, is acted on.
  const auto isChooser = [](GtkWindow* window) { return GTK_IS_FILE_CHOOSER_DIALOG(window) != 0; };

  wxString path = "/unchanged";
  {
    // BrowseForFolder blocks while the chooser is open, so the script is set up beforehand and
    // acts from within the dialog's own loop.
    qv_test::modal_script script(
        {{"the folder chooser", isChooser, [](GtkWindow*) { return qv_test::xdo("key Escape"); }}});
    EXPECT_FALSE(BrowseForFolder(frame, path));
    EXPECT_EQ("/unchanged", path);
    // A false answer alone could also mean that no chooser appeared; the finished script shows
    // that it did and was cancelled.
    EXPECT_TRUE(script.finished());
  }

  path = wxString::FromUTF8(folder.path().string());
  {
    qv_test::modal_script script({{"the folder chooser", isChooser, [](GtkWindow* dialog) {
                                     return qv_test::click_response(dialog, GTK_RESPONSE_ACCEPT);
                                   }}});
    // Copied first, because the call may write to path.
    const wxString start = path;
    EXPECT_TRUE(BrowseForFolder(frame, path));
    EXPECT_EQ(start, path) << "the folder the chooser opened at, accepted";
    EXPECT_TRUE(script.finished());
  }
}

TEST_F(DisplayTest, CreateMessageFaceFontTakesTheMessageFontsFace) {
  wxFont font;
  // The size is given in tenths of a point: 90 is 9.0 points, and 125 below is 12.5, which a
  // whole-point size would lose.
  CreateMessageFaceFont(font, 90);
  ASSERT_TRUE(font.IsOk());
  EXPECT_EQ(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName(), font.GetFaceName());
  EXPECT_DOUBLE_EQ(9.0, font.GetFractionalPointSize());
  // The font already holds a face and size here, so this also checks that a second call replaces
  // them.
  CreateMessageFaceFont(font, 125);
  EXPECT_DOUBLE_EQ(12.5, font.GetFractionalPointSize());
}

}  // namespace
