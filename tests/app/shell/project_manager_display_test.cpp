// The project manager as a person meets it, on the private display with its
// window manager: opened by the Project Manager command of a test main
// window, driven with real keys and clicks (the project dialog and the
// remove question typed into while they are open), checked on the window
// system (its name, how many windows, their place), on the screen and on
// prjmdata.dat and profile.ini.

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/controls/qv_tool_bar.h"
#include "app/controls/resource_images.h"
#include "app/controls/screen_dpi.h"
#include "app/shell/app_singletons.h"
#include "app/shell/project_list.h"
#include "app/shell/qv_profile.h"
#include "app/shell/qv_project_manager_buttons_view.h"
#include "app/shell/qv_project_manager_frame.h"
#include "app/shell/qv_project_manager_split_view.h"
#include "app/shell/qv_project_manager_view.h"
#include "app/utl/main_frame_messages.h"
#include "app/utl/private_message.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// The Project Manager command of the main window.
constexpr int ID_PROJECT_MANAGER = 32805;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Acts once when a top-level GTK window of the title is the active window
// (the dialogs and message boxes run their own loops).
struct WhenActive {
  WhenActive(const std::string& title, std::function<void()> action)
      : script({{title, [action](GtkWindow*) {
                   action();
                   return true;
                 }}}) {}
  qv_test::modal_script script;
};

// Where the window really is: its frame's rectangle on the root window as
// the X server has it (wx answers the rectangle it asked for at once).
wxRect FrameOnScreen(wxWindow* frame) {
  GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
  if (window == nullptr) return wxRect();
  GdkRectangle extents;
  gdk_window_get_frame_extents(window, &extents);
  return wxRect(extents.x, extents.y, extents.width, extents.height);
}

// Whether the top-level window's widget is laid out at the size its X
// window has now (gdk_window_get_geometry asks the X server for a
// top-level window).
bool LaidOutAtItsSize(wxWindow* frame) {
  GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
  if (window == nullptr) return false;
  int x = 0, y = 0, width = 0, height = 0;
  gdk_window_get_geometry(window, &x, &y, &width, &height);
  return gtk_widget_get_allocated_width(frame->GetHandle()) == width &&
         gtk_widget_get_allocated_height(frame->GetHandle()) == height;
}

class ProjectManagerTest : public DisplayTest {
 protected:
  void SetUp() override {
    qv_test::process_config_home();
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    SetResourceFolder(QV_OUTPUT_DIR "/data");
    list_ = std::make_unique<ProjectList>(wxString::FromUTF8(dir_.file("prjmdata.dat")));
    list_->projects = {{"Site", "/home/me/site"}, {"Blog", "/home/me/blog"}, {"Shop", "/srv/shop"}};
    list_->Save();
    main_ = NewFrame(wxSize(480, 320));
    main_->Bind(utl::EVT_PRIVATE_MESSAGE, [this](utl::PrivateMessageEvent& message) {
      if (message.GetMessage() == utl::WM_QV_PROJECTSCHANGED) ++projectsChanged_;
    });
    main_->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
      if (event.GetId() == ID_PROJECT_MANAGER) ShowProjectManager(*list_, main_);
      event.Skip();
    });
    // Its size is of no interest here: a dialog shown before may have
    // taught wx other decoration sizes, so it is not waited for.
    main_->Show();
    ASSERT_TRUE(Pump([&] { return main_->IsShownOnScreen(); }));
    ASSERT_TRUE(qv_test::xdo("windowactivate " + std::to_string(Xid(main_))));
    ASSERT_TRUE(Pump([&] { return main_->IsActive(); }));
    Settle();
  }

  void TearDown() override {
    CloseProjectManager(*list_);
    Settle();
    DisplayTest::TearDown();
    SetResourceFolder(wxString());
    SetScreenDpiForTesting(0, 0);
  }

  // The command as the main window's button gives it, and the window up.
  CQVProjectManagerFrame* Open() {
    wxCommandEvent command(wxEVT_MENU, ID_PROJECT_MANAGER);
    main_->ProcessWindowEvent(command);
    CQVProjectManagerFrame* frame = list_->projectManager;
    if (frame == nullptr) return nullptr;
    // The window manager may keep the keyboard where it was for a new
    // window; the person then clicks the window, here the manager is asked.
    bool up =
        Pump([&] { return frame->IsShownOnScreen() && frame->IsActive(); }, std::chrono::milliseconds(3000));
    if (!up && frame->IsShownOnScreen()) {
      qv_test::xdo("windowactivate " + std::to_string(Xid(frame)));
      up = Pump([&] { return frame->IsActive(); });
    }
    if (!up) ADD_FAILURE() << "the project manager did not come up";
    Settle();
    return frame;
  }

  wxListCtrl* Rows(CQVProjectManagerFrame* frame) {
    return frame->GetSplitView()->GetListView()->GetListCtrl();
  }
  CQVProjectManagerButtonsView* Buttons(CQVProjectManagerFrame* frame) {
    return frame->GetSplitView()->GetButtonsView();
  }

  bool Gone() {
    return Pump([&] { return list_->projectManager == nullptr && !wxTopLevelWindows.empty(); }) &&
           Pump([&] { return CountWindows("Project Manager") == 0; });
  }

  static int CountWindows(const std::string& name) {
    FILE* out = ::popen(("xdotool search --onlyvisible --name '^" + name + "$' 2>/dev/null").c_str(), "r");
    if (out == nullptr) return -1;
    int lines = 0;
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out)) lines += c == '\n';
    ::pclose(out);
    return lines;
  }

  // Clicks the button's centre once the toolkit has the pointer on the
  // button: a new window's buttons take their places at the toolkit's
  // layout, which may come after the window is up, and a click before then
  // lands beside a button no one could see there yet.
  // The pointer is moved again while it does not rest there: a layout after
  // the move may have taken the button from under it.
  void ClickButton(wxButton* button) {
    const auto onButton = [&] {
      GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
      return gdk_device_get_window_at_position(gdk_seat_get_pointer(seat), nullptr, nullptr) ==
             gtk_button_get_event_window(GTK_BUTTON(button->GetHandle()));
    };
    bool rests = false;
    for (int attempt = 0; attempt < 10 && !rests; ++attempt) {
      ASSERT_TRUE(MoveTo(button, wxPoint(button->GetSize().x / 2, button->GetSize().y / 2)));
      rests = Pump(onButton, std::chrono::milliseconds(3000));
    }
    ASSERT_TRUE(rests) << "the pointer never rests on " << button->GetLabel();
    ASSERT_TRUE(qv_test::xdo("click 1"));
  }

  void SelectRow(wxListCtrl* rows, long row) {
    rows->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    rows->SetFocus();
    Settle();
  }

  qv_test::temp_dir dir_;
  std::unique_ptr<ProjectList> list_;
  qv_test::TestFrame* main_ = nullptr;
  int projectsChanged_ = 0;
};

TEST_F(ProjectManagerTest, OpensWithTheProjectsAndASecondCommandBringsTheSameWindowBack) {
  CQVProjectManagerFrame* frame = Open();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetTitle(), "Project Manager");
  EXPECT_EQ(CountWindows("Project Manager"), 1);
  EXPECT_FALSE(frame->GetMenuBar());
  wxListCtrl* rows = Rows(frame);
  ASSERT_EQ(rows->GetItemCount(), 3);
  EXPECT_EQ(rows->GetItemText(1, 0), "Blog");
  EXPECT_EQ(rows->GetItemText(2, 1), "/srv/shop");

  // On the screen: the three rows hold dark text, the row below them none.
  rows->Update();
  const qv_test::screen_image shot = Shot(rows);
  ASSERT_FALSE(shot.empty());
  for (long row = 0; row < 4; ++row) {
    wxRect rect;
    if (row < 3) {
      ASSERT_TRUE(rows->GetItemRect(row, rect));
    } else {
      rows->GetItemRect(2, rect);
      rect.y += rect.height;
    }
    const wxPoint at = rows->GetScreenPosition() + rect.GetTopLeft();
    const int dark = shot.count(at.x, at.y + 1, rect.width, rect.height - 2, 0x000000, 96);
    if (row < 3) {
      EXPECT_GT(dark, 10) << "row " << row << " shows its text";
    } else {
      EXPECT_EQ(dark, 0) << "nothing below the third row";
    }
  }

  // Minimised, the command brings the same window back, restored.
  frame->Iconize(true);
  ASSERT_TRUE(Pump([&] { return frame->IsIconized(); }));
  Open();
  EXPECT_EQ(list_->projectManager, frame);
  ASSERT_TRUE(Pump([&] { return !frame->IsIconized() && frame->IsShownOnScreen(); }));
  EXPECT_EQ(CountWindows("Project Manager"), 1);
}

TEST_F(ProjectManagerTest, InsertTypedIntoTheDialogAddsARowAndOkSavesIt) {
  CQVProjectManagerFrame* frame = Open();
  ASSERT_NE(frame, nullptr);
  wxListCtrl* rows = Rows(frame);
  rows->SetFocus();
  Settle();
  WhenActive typing("Add Project", [] {
    qv_test::xdo("type --delay 5 Docs");
    qv_test::xdo("key Tab");
    qv_test::xdo("type --delay 5 /srv/docs");
    qv_test::xdo("key Return");
  });
  ASSERT_TRUE(Keys("Insert"));
  ASSERT_TRUE(Pump([&] { return rows->GetItemCount() == 4; }));
  EXPECT_EQ(rows->GetItemText(3, 0), "Docs");
  EXPECT_EQ(rows->GetItemText(3, 1), "/srv/docs");
  EXPECT_EQ(list_->projects.size(), 3u) << "nothing reaches the list before OK";

  ClickButton(Buttons(frame)->GetOkButton());
  ASSERT_TRUE(Gone());
  ASSERT_TRUE(Pump([&] { return projectsChanged_ == 1; }));
  ASSERT_EQ(list_->projects.size(), 4u);
  EXPECT_EQ(list_->FindPath("Docs"), "/srv/docs");
  ProjectList reread(wxString::FromUTF8(dir_.file("prjmdata.dat")));
  reread.Load();
  EXPECT_EQ(reread.projects, list_->projects);
}

TEST_F(ProjectManagerTest, EveryOtherWayOfClosingDropsTheChanges) {
  const std::string before = ReadFile(dir_.file("prjmdata.dat"));
  const auto projects = list_->projects;
  const char* ways[] = {"Cancel", "Escape", "close box"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    CQVProjectManagerFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    wxListCtrl* rows = Rows(frame);
    rows->DeleteItem(0);
    rows->SetItem(0, 0, "Renamed");
    SelectRow(rows, 0);
    const std::string name = way;
    if (name == "Cancel") {
      ClickButton(Buttons(frame)->GetCancelButton());
    } else if (name == "Escape") {
      ASSERT_TRUE(Keys("Escape"));
    } else {
      // The window manager's close (its binding of Alt+F4 closes the active window).
      ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(Xid(frame)) + " key alt+F4"));
    }
    ASSERT_TRUE(Gone());
    EXPECT_EQ(list_->projects, projects);
    EXPECT_EQ(ReadFile(dir_.file("prjmdata.dat")), before);
  }
  EXPECT_EQ(projectsChanged_, 0);

  // OK without changes writes the same bytes again and still tells.
  ASSERT_EQ(::remove(dir_.file("prjmdata.dat").c_str()), 0);
  CQVProjectManagerFrame* frame = Open();
  ASSERT_NE(frame, nullptr);
  ClickButton(Buttons(frame)->GetOkButton());
  ASSERT_TRUE(Gone());
  EXPECT_EQ(ReadFile(dir_.file("prjmdata.dat")), before);
  EXPECT_TRUE(Pump([&] { return projectsChanged_ == 1; }));
}

TEST_F(ProjectManagerTest, EditAndRemoveNeedASelectedRowAndTheKeysActOnTheList) {
  CQVProjectManagerFrame* frame = Open();
  ASSERT_NE(frame, nullptr);
  wxListCtrl* rows = Rows(frame);
  CQVToolBar* bar = frame->GetProjectToolBar();
  rows->SetFocus();
  for (long row = 0; row < rows->GetItemCount(); ++row) rows->SetItemState(row, 0, wxLIST_STATE_SELECTED);
  ASSERT_TRUE(Pump([&] { return !bar->GetToolEnabled(ID_REMOVE_PROJECT); }));
  EXPECT_FALSE(bar->GetToolEnabled(ID_EDIT_PROJECT));
  EXPECT_TRUE(bar->GetToolEnabled(ID_ADD_PROJECT));

  // Without a selected row, Delete and Enter open nothing and change nothing.
  const size_t windows = wxTopLevelWindows.size();
  ASSERT_TRUE(KeyAndWait("Delete"));
  ASSERT_TRUE(KeyAndWait("Return"));
  Settle();
  EXPECT_EQ(wxTopLevelWindows.size(), windows);
  EXPECT_EQ(rows->GetItemCount(), 3);
  EXPECT_TRUE(frame->IsActive());

  // Enter edits the selected row.
  SelectRow(rows, 1);
  ASSERT_TRUE(Pump([&] { return bar->GetToolEnabled(ID_EDIT_PROJECT); }));
  WhenActive editing("Edit Project", [] {
    qv_test::xdo("key ctrl+a");
    qv_test::xdo("type --delay 5 Diary");
    qv_test::xdo("key Return");
  });
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(Pump([&] { return rows->GetItemText(1, 0) == "Diary"; }));
  EXPECT_EQ(rows->GetItemText(1, 1), "/home/me/blog");

  // Delete asks, and Yes removes the row and leaves none selected.
  SelectRow(rows, 0);
  WhenActive answering("Quenvar", [] { qv_test::xdo("key Return"); });
  ASSERT_TRUE(Keys("Delete"));
  ASSERT_TRUE(Pump([&] { return rows->GetItemCount() == 2; }));
  EXPECT_EQ(rows->GetItemText(0, 0), "Diary");
  EXPECT_EQ(rows->GetSelectedItemCount(), 0);
}

TEST_F(ProjectManagerTest, ColumnsAndButtonsFollowTheWidthAndTheResolution) {
  struct Case {
    int dpi;
    int width, height, top, okFromRight, cancelFromRight, row;
  } cases[] = {
      {192, 150, 46, 10, 324, 162, 70}, {120, 94, 29, 6, 203, 101, 44}, {96, 75, 23, 5, 162, 81, 35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    SetScreenDpiForTesting(c.dpi, c.dpi);
    CQVProjectManagerFrame* frame = Open();
    ASSERT_NE(frame, nullptr);
    CQVProjectManagerButtonsView* buttons = Buttons(frame);
    const int cx = buttons->GetClientSize().x;
    EXPECT_EQ(buttons->GetSize().y, c.row);
    EXPECT_EQ(buttons->GetOkButton()->GetRect(), wxRect(cx - c.okFromRight, c.top, c.width, c.height));
    EXPECT_EQ(buttons->GetCancelButton()->GetRect(),
              wxRect(cx - c.cancelFromRight, c.top, c.width, c.height));
    EXPECT_EQ(buttons->GetOkButton()->GetLabel(), "OK");
    EXPECT_EQ(static_cast<wxTopLevelWindow*>(wxGetTopLevelParent(buttons))->GetDefaultItem(),
              buttons->GetOkButton());

    // The Name column is a quarter of the list, the Path column the rest.
    wxListCtrl* rows = Rows(frame);
    for (int width : {400, 402}) {
      frame->SetClientSize(width, frame->GetClientSize().y);
      const int name = width == 400 ? 100 : 101;
      // The window manager may answer a resize in steps: wait for the last.
      EXPECT_TRUE(Pump([&] { return rows->GetSize().x == width && rows->GetColumnWidth(0) == name; }))
          << rows->GetSize().x << ": " << rows->GetColumnWidth(0);
      EXPECT_EQ(rows->GetColumnWidth(1), width == 400 ? 300 : 301);
    }
    frame->Close();
    ASSERT_TRUE(Gone());
  }
}

TEST_F(ProjectManagerTest, TheWindowComesBackWhereItWasClosed) {
  CQVProjectManagerFrame* frame = Open();
  ASSERT_NE(frame, nullptr);
  // A window manager may not take a move asked for right after mapping:
  // ask again until the window is there, as a person would drag it again.
  ASSERT_TRUE(Pump([&] {
    if (FrameOnScreen(frame) == wxRect(220, 160, 520, 330)) return true;
    frame->SetSize(wxRect(220, 160, 520, 330));
    return false;
  }));
  // The window manager's answers to the window's first placement, still
  // carrying the first size, may reach the program after the screen already
  // shows the new one: the close waits until the program has taken it in.
  ASSERT_TRUE(Pump([&] { return frame->GetRect() == wxRect(220, 160, 520, 330) && LaidOutAtItsSize(frame); }))
      << frame->GetRect().x << "," << frame->GetRect().y << " " << frame->GetRect().width << "x"
      << frame->GetRect().height;
  // The main window closing closes the project manager first.
  CloseProjectManager(*list_);
  ASSERT_TRUE(Gone());
  // What a new main window reading the same profile.ini finds.
  CQVProfile fresh(GetAppProfile().GetPath());
  EXPECT_EQ(fresh.GetProfileString("Settings", "ProjectManagerWindowState"),
            "0,1,-1,-1,-1,-1,220,160,740,490");

  frame = Open();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(Pump([&] { return frame->GetRect() == wxRect(220, 160, 520, 330); }))
      << frame->GetRect().x << "," << frame->GetRect().y << " " << frame->GetRect().width << "x"
      << frame->GetRect().height;
}

TEST_F(ProjectManagerTest, KeysTheWindowPassesOverAreFlaggedAndEscapeClearsTheFlag) {
  CQVProjectManagerFrame* frame = Open();
  ASSERT_NE(frame, nullptr);
  Buttons(frame)->GetCancelButton()->SetFocus();
  Settle();
  ProjectManagerKeyPassedOver() = 0;
  ASSERT_TRUE(KeyAndWait("F5"));
  EXPECT_EQ(ProjectManagerKeyPassedOver(), 1);
  ASSERT_TRUE(Keys("Escape"));
  ASSERT_TRUE(Gone());
  EXPECT_EQ(ProjectManagerKeyPassedOver(), 0);
}

}  // namespace
