// The shell's message boxes and small dialogs as a person meets them, on the
// private display with its window manager: each box or dialog is opened by
// the call the program makes, read off the toolkit's window while it is up
// (title, text, icon, buttons, the window it belongs to) and answered with
// real keys and clicks; what it hands back and what it leaves in
// profile.ini is checked after it has closed.

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/controls/gui_helpers.h"
#include "app/controls/message_boxes.h"
#include "app/shell/app_singletons.h"
#include "app/shell/qv_add_guide_dialog.h"
#include "app/shell/qv_add_project_dialog.h"
#include "app/shell/qv_find_dialog.h"
#include "app/shell/qv_profile.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using Script = qv_test::modal_script;
using qv_test::active_window;

using qv_test::DisplayTest;

// What a message box showed.
struct BoxSeen {
  // The message box's main text; a secondary text, when there is one, follows after a bar.
  std::string title, text;
  // Minus one is no GtkMessageType, so a window that is no message dialog, or a box that was never
  // read, fails the comparison with each expected icon.
  int type = -1;
  std::vector<int> responses;
  // Borrowed from GTK and used only for comparing addresses, since the box is already closed when
  // the tests look at it.
  GtkWindow* transientFor = nullptr;
};

// Takes what a box shows while it is still up; call it from a script step. Everything but the
// owner pointer is copied into the result, so the checks can run after the modal call has
// returned.
BoxSeen Read(GtkWindow* window) {
  BoxSeen seen;
  seen.title = gtk_window_get_title(window);
  seen.transientFor = gtk_window_get_transient_for(window);
  if (GTK_IS_MESSAGE_DIALOG(window)) {
    gchar* text = nullptr;
    gchar* secondary = nullptr;
    GtkMessageType type;
    // For string properties g_object_get hands out fresh copies, which belong to this function;
    // g_free below accepts null for one that was not set.
    g_object_get(window, "text", &text, "secondary-text", &secondary, "message-type", &type, nullptr);
    seen.text = text != nullptr ? text : "";
    // The bar makes a split text visible: "A" with the secondary text "B" reads as "A|B", so a box
    // that moved part of its message there no longer matches the plain text a test expects.
    if (secondary != nullptr && *secondary != '\0') seen.text += std::string("|") + secondary;
    seen.type = type;
    g_free(text);
    g_free(secondary);
  }
  // The buttons are found by asking for each response in this fixed order, so the list tells which
  // of these four exist and nothing about their place in the box. Expected lists must keep the
  // order OK, Cancel, Yes, No.
  for (int response : {GTK_RESPONSE_OK, GTK_RESPONSE_CANCEL, GTK_RESPONSE_YES, GTK_RESPONSE_NO}) {
    if (gtk_dialog_get_widget_for_response(GTK_DIALOG(window), response) != nullptr) {
      seen.responses.push_back(response);
    }
  }
  return seen;
}

// Clicks 8 pixels in from the left edge at half height, which falls on the mark of a check box or
// radio button as well as on a push button. A control at 100,200 that is 30 high is clicked at
// 108,215. The result is that of the xdo call, so a script step can return it directly.
bool ClickWx(wxWindow* window) {
  const wxRect rect = window->GetScreenRect();
  return qv_test::xdo(qv_test::pointer_to(rect.x + 8, rect.y + rect.height / 2) + " click 1");
}

// Two frames are up in each test: main_ is registered as the message boxes' main window, owner_ is
// passed explicitly. Being different windows, they let a test tell which of the two a box was
// attached to.
class DialogsTest : public DisplayTest {
 protected:
  void SetUp() override {
    qv_test::process_config_home();
    DisplayTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so it has to be asked for
    // here before any frame is made.
    if (HasFatalFailure()) return;
    main_ = NewFrame(wxSize(420, 300));
    wxTheApp->SetTopWindow(main_);
    // Boxes whose call takes no owner are expected to belong to this window.
    SetMessageBoxMainWindow(main_);
    Up(main_);
    owner_ = NewFrame(wxSize(360, 240));
    ownerText_ = new wxTextCtrl(owner_, wxID_ANY, "owner");
    ownerButton_ = new wxButton(owner_, wxID_ANY, "other", wxPoint(0, 60));
    owner_->SetPosition(wxPoint(480, 40));
    Up(owner_);
  }

  void TearDown() override {
    // Withdrawn before the base class tears down, so the message boxes keep no pointer to a frame
    // of a finished test.
    SetMessageBoxMainWindow(nullptr);
    DisplayTest::TearDown();
  }

  // Shown and active. Its size is of no interest here: a dialog shown
  // before may have taught wx other decoration sizes, so it is not waited
  // for.
  void Up(wxTopLevelWindow* frame) {
    frame->Show();
    // The window has to be on the screen before it can be activated by its X id. The ASSERT macros
    // return from the function on failure, which is why Up returns void.
    ASSERT_TRUE(Pump([&] { return frame->IsShownOnScreen(); }));
    ASSERT_TRUE(qv_test::xdo("windowactivate " + std::to_string(Xid(frame))));
    // Activation goes through the window manager and arrives later as an event, so the loop is
    // pumped until wx itself has noticed it.
    ASSERT_TRUE(Pump([&] { return frame->IsActive(); }));
    Settle();
  }

  // For top-level windows only: there wxGTK's handle is the GtkWindow, while a control's handle is
  // some other widget and fails the cast.
  static GtkWindow* Gtk(wxWindow* window) { return GTK_WINDOW(window->GetHandle()); }

  // The program's shared profile. Tests write their starting values through it, but check results
  // with a second CQVProfile opened on the same path, so that what counts is the file and not a
  // value held in memory.
  CQVProfile& Profile() { return GetAppProfile(); }

  // The frames are kept as plain pointers; the two controls are children of owner_ and are
  // destroyed with it.
  qv_test::TestFrame* main_ = nullptr;
  qv_test::TestFrame* owner_ = nullptr;
  wxTextCtrl* ownerText_ = nullptr;
  wxButton* ownerButton_ = nullptr;
};

// Every message box: its text, icon, buttons and owner, answered by a click
// on a button or closed with Escape.
TEST_F(DialogsTest, EveryMessageBoxShowsItsTextButtonsAndIconAndHandsBackTheAnswer) {
  enum Owner { kOwner, kMain };
  const std::vector<int> ok = {GTK_RESPONSE_OK};
  const std::vector<int> yesNo = {GTK_RESPONSE_YES, GTK_RESPONSE_NO};
  // Cancel stands first because Read asks for it before Yes and No; the order has to match
  // exactly.
  const std::vector<int> yesNoCancel = {GTK_RESPONSE_CANCEL, GTK_RESPONSE_YES, GTK_RESPONSE_NO};
  struct Case {
    const char* name;
    // Calls without an answer are wrapped with the comma operator, as in "Show...(owner), 0", so
    // that they fit the same signature and are compared with 0.
    std::function<int()> show;  // the answer, or 0 for a box that gives none
    std::string text;
    GtkMessageType icon;
    std::vector<int> buttons;
    Owner owner;
    int press;  // a GTK response to click, or 0 for Escape
    // Closing a box counts as an answer too: with Escape the save question gives IDCANCEL, while
    // the remove question, which has no Cancel button, gives IDNO.
    int answer;
  };
  // The lambdas capture this local by reference and run in the loop below, so it has to live as
  // long as the table.
  wxWindow* owner = owner_;
  // The path "/srv/%1 web" must come out unchanged, which shows that a percent sign in an argument
  // is not taken for a placeholder. The cases with an empty capture pass no owner and therefore
  // expect the main window.
  const Case cases[] = {
      {"AskSaveChanges Yes", [&] { return AskSaveChanges("index.html", owner); },
       "Save changes made to index.html?", GTK_MESSAGE_QUESTION, yesNoCancel, kOwner, GTK_RESPONSE_YES,
       IDYES},
      {"AskSaveChanges No", [&] { return AskSaveChanges("a b.css", owner); }, "Save changes made to a b.css?",
       GTK_MESSAGE_QUESTION, yesNoCancel, kOwner, GTK_RESPONSE_NO, IDNO},
      {"AskSaveChanges Cancel", [&] { return AskSaveChanges("x", owner); }, "Save changes made to x?",
       GTK_MESSAGE_QUESTION, yesNoCancel, kOwner, GTK_RESPONSE_CANCEL, IDCANCEL},
      {"AskSaveChanges closed", [&] { return AskSaveChanges("x", owner); }, "Save changes made to x?",
       GTK_MESSAGE_QUESTION, yesNoCancel, kOwner, 0, IDCANCEL},
      {"ShowEmptyProjectNameMessage", [&] { return ShowEmptyProjectNameMessage(owner), 0; },
       "The name of the project cannot be empty.", GTK_MESSAGE_WARNING, ok, kOwner, GTK_RESPONSE_OK, 0},
      {"ShowDuplicateProjectNameMessage", [&] { return ShowDuplicateProjectNameMessage("Web", owner), 0; },
       "The project with the name \"Web\" has been already added.", GTK_MESSAGE_WARNING, ok, kOwner,
       GTK_RESPONSE_OK, 0},
      {"ShowEmptyProjectPathMessage", [&] { return ShowEmptyProjectPathMessage(owner), 0; },
       "The path of the project cannot be empty.", GTK_MESSAGE_WARNING, ok, kOwner, GTK_RESPONSE_OK, 0},
      {"ShowDuplicateProjectPathMessage",
       [&] { return ShowDuplicateProjectPathMessage("/srv/%1 web", owner), 0; },
       "The project with the \"/srv/%1 web\" path has been already added.", GTK_MESSAGE_WARNING, ok, kOwner,
       GTK_RESPONSE_OK, 0},
      {"AskRemoveProject Yes", [&] { return AskRemoveProject(owner); },
       "Do you really want to remove this project?", GTK_MESSAGE_QUESTION, yesNo, kOwner, GTK_RESPONSE_YES,
       IDYES},
      {"AskRemoveProject closed", [&] { return AskRemoveProject(owner); },
       "Do you really want to remove this project?", GTK_MESSAGE_QUESTION, yesNo, kOwner, 0, IDNO},
      {"ShowFormatNotSupportedMessage", [] { return ShowFormatNotSupportedMessage(), 0; },
       "This format is not supported.", GTK_MESSAGE_OTHER, ok, kMain, GTK_RESPONSE_OK, 0},
      {"ShowNotFoundMessage", [] { return ShowNotFoundMessage("needle"), 0; }, "\"needle\" not found.",
       GTK_MESSAGE_INFO, ok, kMain, 0, 0},
      {"AskContinueFromBeginning Yes", [] { return AskContinueFromBeginning("div"); },
       "Next occurrence of \"div\" not found. Continue the search from the beginning of the document?",
       GTK_MESSAGE_INFO, yesNo, kMain, GTK_RESPONSE_YES, IDYES},
      {"AskContinueFromBeginning No", [] { return AskContinueFromBeginning("div"); },
       "Next occurrence of \"div\" not found. Continue the search from the beginning of the document?",
       GTK_MESSAGE_INFO, yesNo, kMain, GTK_RESPONSE_NO, IDNO},
      {"ShowDistanceMessage 0", [] { return ShowDistanceMessage(0), 0; }, "distance: 0px", GTK_MESSAGE_INFO,
       ok, kMain, GTK_RESPONSE_OK, 0},
      {"ShowDistanceMessage -3", [] { return ShowDistanceMessage(-3), 0; }, "distance: -3px",
       GTK_MESSAGE_INFO, ok, kMain, GTK_RESPONSE_OK, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxSeen seen;
    // The script must exist before the box is opened, because show() blocks in the box's own modal
    // loop and the step runs from inside it. A step names the title of the window it waits for and
    // returns true once it is finished.
    Script script({{"Quenvar", [&](GtkWindow* box) {
                      seen = Read(box);
                      if (c.press == 0) {
                        qv_test::xdo("key Escape");
                      } else if (!qv_test::click_response(box, c.press)) {
                        ADD_FAILURE() << "no button " << c.press;
                        // The box is closed even when the button is missing; otherwise show()
                        // would never return and the test would hang. ADD_FAILURE records the
                        // failure without leaving the lambda, which an ASSERT could not do in a
                        // function returning bool.
                        qv_test::xdo("key Escape");
                      }
                      return true;
                    }}});
    const int answer = c.show();
    // One finished step proves that a box with this title really came up; without it the fields of
    // seen would still be the defaults.
    EXPECT_EQ(script.done, 1u);
    EXPECT_EQ(seen.title, "Quenvar");
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(seen.type, c.icon);
    std::vector<int> buttons = seen.responses;
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(seen.transientFor, Gtk(c.owner == kOwner ? static_cast<wxWindow*>(owner_) : main_));
    EXPECT_EQ(answer, c.answer);
    Settle();
  }
}

TEST_F(DialogsTest, AMessageBoxOnTheScreenShowsItsTextBesideTheOwner) {
  qv_test::screen_image shot;
  // The box is taken once its text is on the screen (a few ticks after it
  // came up), then closed.
  Script script({{"Quenvar", [&](GtkWindow* box) {
                    GdkRectangle frame;
                    // The frame extents are in screen coordinates and include the window manager's
                    // decorations, so the picture covers the title bar as well as the box.
                    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(box)), &frame);
                    shot = qv_test::capture_screen(frame.x, frame.y, frame.width, frame.height);
                    // Returning false leaves the step pending, and a new picture is taken at the
                    // next try. Fewer than 200 dark pixels means that the text has not been
                    // painted yet.
                    if (shot.count(shot.x, shot.y, shot.width, shot.height, 0x000000, 100) < 200)
                      return false;
                    return qv_test::click_response(box, GTK_RESPONSE_OK);
                  }}});
  ShowDuplicateProjectNameMessage("Web", owner_);
  // The picture stays empty if no box appeared, and the counts below would then mean nothing.
  ASSERT_FALSE(shot.empty());
  // Dark text on the box's light face, and more than a few strokes of it.
  const int dark = shot.count(shot.x, shot.y, shot.width, shot.height, 0x000000, 100);
  const int light = shot.count(shot.x, shot.y, shot.width, shot.height, 0xF0F0F0, 40);
  EXPECT_GT(dark, 200);
  // More than a third of the picture must be light: a box of 300 by 120 pixels needs over 12000
  // such pixels, so a black or unpainted window does not pass on its dark pixels alone.
  EXPECT_GT(light, shot.width * shot.height / 3);
}

TEST_F(DialogsTest, TheGuidePositionIsReadFromTheTypedText) {
  struct Case {
    const char* typed;
    // The number is read from the front of the text: blanks and a sign may come first and whatever
    // follows is ignored, so "42px" gives 42. Text that starts with no number gives 0, as "x7"
    // does, and only an empty field gives -1.
    int position;
  } cases[] = {{" 120 ", 120}, {"", -1}, {"x7", 0}, {"-5", -5}, {"42px", 42}, {"+8", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\"");
    const std::string typed = c.typed;
    Script script({{"Insert Guide", [&](GtkWindow*) {
                      // The double dash ends xdotool's options, so that "-5" is typed and not
                      // taken for one; the quotes keep the blanks around " 120 ". An empty text
                      // types nothing and leaves the field as it opened.
                      if (!typed.empty()) qv_test::xdo("type --delay 5 -- '" + typed + "'");
                      return qv_test::xdo("key Return");
                    }}});
    CQVAddGuideDialog dialog(main_);
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetPosition(), c.position);
    // The field keeps exactly what was typed, blanks and letters included; only GetPosition
    // interprets it. The control can still be asked because the dialog object outlives ShowModal.
    EXPECT_EQ(static_cast<wxTextCtrl*>(dialog.FindWindow(1200))->GetValue(), typed);
  }
}

// The X server's rectangle of a top-level window's frame.
wxRect FrameOnScreen(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // A widget has no GdkWindow until it is realized; the empty rectangle lets a caller that polls
  // simply try again.
  if (gdk == nullptr) return wxRect();
  GdkRectangle extents;
  gdk_window_get_frame_extents(gdk, &extents);
  return wxRect(extents.x, extents.y, extents.width, extents.height);
}

// The guide dialog opens centred on its main window, wherever that stands.
TEST_F(DialogsTest, TheGuideDialogOpensCentredOnItsMainWindow) {
  // The centres, about 730,510 and 380,300, lie 350 and 210 pixels apart, far more than the
  // tolerances of 20 and 30 below. A dialog that always opened at one spot could not pass for
  // both.
  const wxRect places[] = {wxRect(380, 260, 700, 500), wxRect(60, 90, 640, 420)};
  for (const wxRect& place : places) {
    SCOPED_TRACE(place.x);
    // Moving and sizing are requests to the window manager, so they are repeated until the X
    // server reports the position and wx the size.
    ASSERT_TRUE(Pump([&] {
      if (FrameOnScreen(Gtk(main_)).GetPosition() == place.GetPosition() &&
          main_->GetSize() == place.GetSize())
        return true;
      main_->SetSize(place);
      return false;
    }));
    wxRect dialogFrame;
    Script script({{"Insert Guide", [&](GtkWindow* window) {
                      // Measured inside the step, while the dialog is on the screen; Escape then
                      // ends ShowModal.
                      dialogFrame = FrameOnScreen(window);
                      return qv_test::xdo("key Escape");
                    }}});
    CQVAddGuideDialog dialog(main_);
    ASSERT_EQ(dialog.ShowModal(), wxID_CANCEL);
    const wxRect mainFrame = FrameOnScreen(Gtk(main_));
    const wxPoint mainCentre(mainFrame.x + mainFrame.width / 2, mainFrame.y + mainFrame.height / 2);
    const wxPoint dialogCentre(dialogFrame.x + dialogFrame.width / 2, dialogFrame.y + dialogFrame.height / 2);
    EXPECT_LE(std::abs(mainCentre.x - dialogCentre.x), 20)
        << dialogFrame.x << " for a main window at " << mainFrame.x;
    EXPECT_LE(std::abs(mainCentre.y - dialogCentre.y), 30)
        << dialogFrame.y << " for a main window at " << mainFrame.y;
  }
}

TEST_F(DialogsTest, TheGuideOrientationChosenLastIsPreselectedAndCancelStoresNothing) {
  // A known start: 0 stands for the radio button 1150, 1 for 1151.
  Profile().WriteProfileInt("Settings", "AddGuideOrientation", 0);
  {
    CQVAddGuideDialog dialog(main_);
    auto* vertical = static_cast<wxRadioButton*>(dialog.FindWindow(1151));
    // The stored choice is already set by the constructor, before the dialog is shown.
    EXPECT_TRUE(static_cast<wxRadioButton*>(dialog.FindWindow(1150))->GetValue());
    // Two steps on the same window: the second stays pending until the radio button reports the
    // click, so OK is not pressed before the choice has taken effect.
    Script script({{"Insert Guide", [&](GtkWindow*) { return ClickWx(vertical); }},
                   {"Insert Guide",
                    [&](GtkWindow*) { return vertical->GetValue() && ClickWx(dialog.FindWindow(1)); }}});
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetOrientation(), 1);
    // Nothing was typed, so the position is that of an empty field.
    EXPECT_EQ(dialog.GetPosition(), -1);
  }
  // What the next start reads.
  EXPECT_EQ(CQVProfile(Profile().GetPath()).GetProfileInt("Settings", "AddGuideOrientation", -1), 1);
  {
    // A new dialog has to start from the orientation just stored by OK.
    CQVAddGuideDialog dialog(main_);
    auto* horizontal = static_cast<wxRadioButton*>(dialog.FindWindow(1150));
    EXPECT_TRUE(static_cast<wxRadioButton*>(dialog.FindWindow(1151))->GetValue());
    Script script({{"Insert Guide", [&](GtkWindow*) { return ClickWx(horizontal); }},
                   {"Insert Guide",
                    [&](GtkWindow*) { return horizontal->GetValue() && ClickWx(dialog.FindWindow(2)); }}});
    ASSERT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_TRUE(horizontal->GetValue()) << "Horizontal was chosen before Cancel";
  }
  // Still 1 although Horizontal was selected when the dialog was cancelled. The default of -1
  // would show up if the key were missing.
  EXPECT_EQ(CQVProfile(Profile().GetPath()).GetProfileInt("Settings", "AddGuideOrientation", -1), 1);
}

// Adds the list of projects that the dialog compares against, with the name in column 0 and the
// path in column 1.
class ProjectDialogTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    if (HasFatalFailure()) return;
    rows_ = new wxListCtrl(owner_, wxID_ANY, wxPoint(0, 100), wxSize(300, 100), wxLC_REPORT);
    rows_->InsertColumn(0, "Name");
    rows_->InsertColumn(1, "Path");
    const char* projects[][2] = {{"Web", "/srv/web"}, {"Blog", "/home/me/blog"}};
    // InsertItem returns the index of the new row, which SetItem needs to fill in the path beside
    // the name.
    for (auto& p : projects) rows_->SetItem(rows_->InsertItem(rows_->GetItemCount(), p[0]), 1, p[1]);
  }
  wxListCtrl* rows_ = nullptr;
};

// The name and path typed into the dialog, OK pressed; the message that
// refuses them, when one comes, is read and closed, and the dialog,
// still open, is cancelled.
TEST_F(ProjectDialogTest, ListedNamesAndPathsAreRefusedWithTheirMessageAndTheDialogStaysOpen) {
  struct Case {
    const char* name;
    // The edited row is left out of the comparison: row 1 may keep "Blog" and its path, but may
    // not become "web", which row 0 already has.
    long edited;    // the edited row, -1 when adding
    // Selection alone exempts nothing: when adding, "Blog" is refused although its row is the
    // selected one.
    long selected;  // the list's selected row, -1 for none
    // When adding, these are the final texts. When editing, an empty one means that the field is
    // left as it was filled in.
    std::string typedName, typedPath;
    // Names and paths are compared without regard to case for A-Z only, so "wEB" meets "Web" while
    // the accented pair in the last case stays distinct. A name of three blanks is not empty and
    // is accepted.
    std::string message;  // empty: accepted
  } cases[] = {
      {"name differing in case", -1, -1, "wEB", "/srv/new",
       "The project with the name \"wEB\" has been already added."},
      {"path differing in case", -1, -1, "New", "/SRV/Web",
       "The project with the \"/SRV/Web\" path has been already added."},
      {"selected row is compared when adding", -1, 1, "Blog", "/srv/blog2",
       "The project with the name \"Blog\" has been already added."},
      {"empty name", -1, -1, "", "/srv/x", "The name of the project cannot be empty."},
      {"empty path", -1, -1, "Docs", "", "The path of the project cannot be empty."},
      {"edited row unchanged", 1, 1, "", "", ""},
      {"edited row takes another row's name", 1, 1, "web", "",
       "The project with the name \"web\" has been already added."},
      {"blank name", -1, -1, "   ", "/srv/blank", ""},
      {"letters beyond A-Z keep their case", -1, -1, "\xc3\xa9t\xc3\xa9", "/srv/\xc3\x89t\xc3\xa9", ""},
  };
  // A row whose name differs from the last case only beyond A-Z.
  rows_->SetItem(rows_->InsertItem(2, "\xc3\x89t\xc3\xa9"), 1, "/srv/\xc3\xa9t\xc3\xa9");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is shared by all cases, so each row's state is set anew. The last argument is the
    // mask: a state of 0 under it clears a selection left by the case before.
    for (long row = 0; row < rows_->GetItemCount(); ++row) {
      rows_->SetItemState(row, row == c.selected ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
    CQVAddProjectDialog dialog(c.edited < 0 ? "Add Project" : "Edit Project", rows_, owner_);
    const std::string title = c.edited < 0 ? "Add Project" : "Edit Project";
    // xdotool types no letters beyond ASCII: those texts come from the
    // caller, as an edit's do, and OK alone is pressed.
    const bool preset =
        std::any_of(c.typedName.begin(), c.typedName.end(), [](char ch) { return ch & 0x80; });
    // A byte with the top bit set belongs to a UTF-8 sequence beyond ASCII: 0xC3, which starts the
    // accented letters here, has it, and the "w" of "web" has not.
    if (preset) {
      dialog.m_name = wxString::FromUTF8(c.typedName);
      dialog.m_path = wxString::FromUTF8(c.typedPath);
    }
    if (c.edited >= 0) {
      dialog.m_name = rows_->GetItemText(c.edited, 0);
      dialog.m_path = rows_->GetItemText(c.edited, 1);
      // Tells the dialog which row it is editing, so that this row's own name and path do not
      // count as duplicates.
      dialog.SetEditedRow(c.edited);
    }
    BoxSeen seen;
    auto type = [](const std::string& text) {
      if (!text.empty()) qv_test::xdo("type --delay 5 -- '" + text + "'");
    };
    std::vector<Script::Step> steps;
    // The steps refer to locals of this loop pass; that holds because ShowModal runs them before
    // the pass ends.
    steps.push_back({title, [&](GtkWindow*) {
                       if (preset) return qv_test::xdo("key Return");
                       // The keyboard starts in the name field. Ctrl+A selects what is there so
                       // that typing replaces it; with nothing to type, BackSpace deletes the
                       // selection instead. An edit without a new name skips this and keeps the
                       // row's name.
                       if (c.edited < 0 || !c.typedName.empty()) {
                         qv_test::xdo("key ctrl+a");
                         type(c.typedName);
                         if (c.typedName.empty()) qv_test::xdo("key BackSpace");
                       }
                       qv_test::xdo("key Tab");
                       type(c.typedPath);
                       return qv_test::xdo("key Return");
                     }});
    if (!c.message.empty()) {
      steps.push_back({"Quenvar", [&](GtkWindow* box) {
                         seen = Read(box);
                         return qv_test::click_response(box, GTK_RESPONSE_OK);
                       }});
      // Waits for the dialog's own title after the message has closed, which shows that the
      // refusal left it open, and then ends it.
      steps.push_back({title, [&](GtkWindow*) { return qv_test::xdo("key Escape"); }});
    }
    Script script(std::move(steps));
    const int answer = dialog.ShowModal();
    if (c.message.empty()) {
      EXPECT_EQ(answer, wxID_OK);
      EXPECT_EQ(script.done, 1u);
      if (c.edited < 0) {
        // Compared byte for byte, so a blank name has to come back with all its blanks.
        EXPECT_EQ(dialog.m_name.utf8_string(), c.typedName);
        EXPECT_EQ(dialog.m_path.utf8_string(), c.typedPath);
      } else {
        EXPECT_EQ(dialog.m_name, rows_->GetItemText(c.edited, 0));
        EXPECT_EQ(dialog.m_path, rows_->GetItemText(c.edited, 1));
      }
    } else {
      EXPECT_EQ(script.done, 3u) << "the message came and the dialog was still open after it";
      EXPECT_EQ(seen.text, c.message);
      EXPECT_EQ(seen.type, GTK_MESSAGE_WARNING);
      // The message belongs to the dialog itself, not to the frame under it.
      EXPECT_EQ(seen.transientFor, Gtk(&dialog));
      EXPECT_EQ(answer, wxID_CANCEL);
    }
  }
}

TEST_F(ProjectDialogTest, TheFolderButtonPutsThePickedFolderIntoThePath) {
  wxString started;
  // The runner takes the place of the native folder window, so none opens: it notes the folder it
  // was given to start in and answers at once with a picked one.
  SetFolderDialogRunner([&](wxWindow*, const wxString& start, wxString& chosen) {
    started = start;
    chosen = "/srv/picked folder";
    return true;
  });
  CQVAddProjectDialog dialog("Add Project", rows_, owner_);
  dialog.m_path = "/srv";
  Script script({{"Add Project",
                  [&](GtkWindow*) {
                    // The name is typed before the folder is picked, so the checks below also show
                    // that picking leaves it alone.
                    qv_test::xdo("type --delay 5 Picked");
                    return ClickWx(dialog.FindWindow(1050));
                  }},
                 {"Add Project", [&](GtkWindow*) {
                    // Waits for the picked path, then presses OK.
                    return static_cast<wxTextCtrl*>(dialog.FindWindow(1201))->GetValue() != "/srv" &&
                           ClickWx(dialog.FindWindow(1));
                  }}});
  const int answer = dialog.ShowModal();
  // Removed before any check and before the function ends, because the runner holds a reference to
  // the local started.
  SetFolderDialogRunner(nullptr);
  EXPECT_EQ(answer, wxID_OK);
  // The path already in the dialog is where choosing begins.
  EXPECT_EQ(started, "/srv");
  EXPECT_EQ(dialog.m_name, "Picked");
  EXPECT_EQ(dialog.m_path, "/srv/picked folder");
}

TEST_F(DialogsTest, FindStoresMatchCaseOnOkOnlyAndGivesTheFocusBack) {
  Profile().WriteProfileInt("Settings", "FindDialogMatchCase", 0);
  ownerText_->SetFocus();
  // Focus changes arrive as events, so the starting point is confirmed before the dialog opens.
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == ownerText_; }));
  {
    CQVFindDialog dialog("needle", ownerText_);
    auto* box = static_cast<wxCheckBox*>(dialog.FindWindow(1100));
    EXPECT_FALSE(box->GetValue());
    Script script({{"Find", [&](GtkWindow*) { return ClickWx(box); }},
                   {"Find",
                    [&](GtkWindow*) {
                      if (!box->GetValue()) return false;
                      // The click took the keyboard to the box: back to the text.
                      static_cast<wxTextCtrl*>(dialog.FindWindow(1200))->SetFocus();
                      return true;
                    }},
                   {"Find", [&](GtkWindow*) {
                      // Keys sent before the text field has the keyboard would go to the check
                      // box, so the step waits for the focus first.
                      if (wxWindow::FindFocus() != dialog.FindWindow(1200)) return false;
                      // End drops any selection and puts the caret after the last letter, so the
                      // "s" makes "needles" and does not replace "needle".
                      qv_test::xdo("key End");
                      qv_test::xdo("type --delay 5 s");
                      return ClickWx(dialog.FindWindow(1));
                    }}});
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetFindText(), "needles");
    EXPECT_TRUE(dialog.GetMatchCase());
  }
  EXPECT_EQ(CQVProfile(Profile().GetPath()).GetProfileInt("Settings", "FindDialogMatchCase", -1), 1);
  EXPECT_TRUE(Pump([&] { return wxWindow::FindFocus() == ownerText_; }))
      << "the owner has the keyboard again";

  // The keyboard starts on the button this time while the dialog is still given the text control.
  // That it ends in the text shows that the focus goes to the window passed in, not to the one
  // that had it before.
  ownerButton_->SetFocus();
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == ownerButton_; }));
  {
    CQVFindDialog dialog("", ownerText_);
    auto* box = static_cast<wxCheckBox*>(dialog.FindWindow(1100));
    // The tick stored by the first dialog's OK is what the second one opens with.
    EXPECT_TRUE(box->GetValue());
    Script script({{"Find", [&](GtkWindow*) { return ClickWx(box); }},
                   {"Find", [&](GtkWindow*) { return !box->GetValue() && qv_test::xdo("key Escape"); }}});
    ASSERT_EQ(dialog.ShowModal(), wxID_CANCEL);
  }
  // The box was unticked before Escape, yet the stored value is still 1.
  EXPECT_EQ(CQVProfile(Profile().GetPath()).GetProfileInt("Settings", "FindDialogMatchCase", -1), 1);
  EXPECT_TRUE(Pump([&] { return wxWindow::FindFocus() == ownerText_; }));
}

}  // namespace
