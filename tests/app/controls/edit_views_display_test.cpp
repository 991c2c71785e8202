// The rich edit view's keys and its edit menu, the list view's rows in a
// tall window, the "Close" tool tip over a rectangle and the link that opens
// only web addresses, each in a test frame with real keys and clicks.
#include <gtk/gtk.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dialog.h>
#include <wx/generic/stattextg.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <string>
#include <vector>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/ex_list_view.h"
#include "app/controls/ex_rich_edit_view.h"
#include "app/controls/ex_tool_tip_ctrl.h"
#include "app/controls/static_link.h"
#include "app/controls/tool_tip_switch.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// Gives an empty string both when the clipboard cannot be opened and when it holds no Unicode
// text, so a caller expecting text sees a plain mismatch. The text is copied out before the
// clipboard is closed again.
wxString ClipboardText() {
  wxString text;
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data)) text = data.GetText();
    wxTheClipboard->Close();
  }
  return text;
}

// Counts the find-next calls instead of searching, so the F3 test can tell which keys reach the
// view. The dynamic class macros are needed because SetUp creates the view from its class info.
class CountingEditView : public CExRichEditView {
  wxDECLARE_DYNAMIC_CLASS(CountingEditView);

 public:
  void OnFindNextKey() override { ++findNext; }
  int findNext = 0;
};
wxIMPLEMENT_DYNAMIC_CLASS(CountingEditView, CExRichEditView);

// Each test starts with the view active in the frame and its editor holding the focus, so keys
// sent through the X server land in edit_.
class RichEditViewTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be looked
    // for here before the frame is used.
    if (HasFatalFailure()) return;
    frame_ = NewFrame(wxSize(480, 320));
    view_ = static_cast<CountingEditView*>(CView::CreateByClass(wxCLASSINFO(CountingEditView)));
    ASSERT_TRUE(view_->Create(frame_, AFX_IDW_PANE_FIRST));
    frame_->SetActiveView(view_);
    edit_ = view_->GetRichEditCtrl();
    // Notes which object the find command was sent to. Skip lets the event go on to the editor's
    // other handlers, so recording does not change who ends up taking the command.
    edit_->Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
      if (event.GetId() == ID_EDIT_FIND) findSources.push_back(event.GetEventObject());
      event.Skip();
    });
    ShowActive(frame_);
    if (HasFatalFailure()) return;
    edit_->SetFocus();
    // The focus change arrives as an event; keys sent before it could go to another window.
    ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == edit_; }));
  }

  // Opens the edit menu with a right click in the editor, records its
  // entries, presses keys while it is open; returns once it has closed.
  std::vector<std::string> RunMenu(const wxPoint& at, const std::string& keys) {
    // Stays empty until the menu opens, so it is also the sign the Pump below waits for.
    std::vector<std::string> entries;
    auto opened = [&](wxMenuEvent& event) {
      event.Skip();
      // Only the first menu opened is recorded, and the keys are sent only once, even if further
      // open events arrive.
      if (!entries.empty() || event.GetMenu() == nullptr) return;
      for (wxMenuItem* item : event.GetMenu()->GetMenuItems()) {
        // A separator becomes "-"; any other entry is its command id, a space and its label with
        // the shortcut after a tab, as in "57635 Cut\tCtrl+X".
        entries.push_back(item->IsSeparator() ? std::string("-")
                                              : std::to_string(CommandIdOf(item->GetId())) + " " +
                                                    item->GetItemLabel().ToStdString());
      }
      // Sent from inside the open event: a popup menu runs its own event loop until it closes, so
      // keys sent after the click returned could come too late to choose an entry.
      qv_test::xdo("key " + keys);
    };
    frame_->Bind(wxEVT_MENU_OPEN, opened);
    // Button 3 is the right one. EXPECT is used because ASSERT cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(Click(edit_, at, 3));
    EXPECT_TRUE(Pump([&] { return !entries.empty(); }));
    // The handler refers to locals of this call, so it must be gone before the return. Unbind
    // recognises a function object by its address, which is why the same named lambda is passed
    // both times.
    frame_->Unbind(wxEVT_MENU_OPEN, opened);
    return entries;
  }

  qv_test::TestFrame* frame_ = nullptr;
  CountingEditView* view_ = nullptr;
  wxStyledTextCtrl* edit_ = nullptr;
  std::vector<wxObject*> findSources;
};

TEST_F(RichEditViewTest, IsAPlainMonospaceEditor) {
  EXPECT_EQ(wxSTC_LEX_NULL, edit_->GetLexer());
  const wxFont font = edit_->StyleGetFont(wxSTC_STYLE_DEFAULT);
  EXPECT_EQ(9, font.GetPointSize());
  EXPECT_TRUE(font.IsFixedWidth()) << font.GetFaceName();
  // Scintilla gives margin 1 a width by default, so a width of 0 shows that the view took it away.
  EXPECT_EQ(0, edit_->GetMarginWidth(1));
}

// The steps build on each other and cannot be reordered: Ctrl+X relies on the selection the first
// step made, Ctrl+V on the clipboard the cut filled, Ctrl+Z takes back that paste and Ctrl+Y
// brings it again.
TEST_F(RichEditViewTest, TheKeyTable) {
  ASSERT_TRUE(Type("alpha beta"));
  ASSERT_TRUE(Pump([&] { return edit_->GetText() == "alpha beta"; }));
  struct Step {
    const char* name;
    const char* keys;
    const char* wantText;
    // Null means the clipboard is not looked at in this step.
    const char* wantClipboard;
  };
  const Step steps[] = {
      {"Ctrl+C copies", "ctrl+a ctrl+c", "alpha beta", "alpha beta"},
      {"Ctrl+X cuts", "ctrl+x", "", "alpha beta"},
      {"Ctrl+V pastes", "ctrl+v", "alpha beta", nullptr},
      {"Ctrl+Z undoes", "ctrl+z", "", nullptr},
      {"Ctrl+Y redoes", "ctrl+y", "alpha beta", nullptr},
      {"Escape is swallowed", "ctrl+a Escape", "alpha beta", nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(KeyAndWait(step.keys));
    EXPECT_EQ(step.wantText, edit_->GetText());
    if (step.wantClipboard != nullptr) {
      EXPECT_EQ(step.wantClipboard, ClipboardText());
    }
  }
  // 10 is the length of "alpha beta", which the last step selected with Ctrl+A just before Escape.
  EXPECT_EQ(10, edit_->GetSelectionEnd() - edit_->GetSelectionStart()) << "Escape left the selection alone";
  EXPECT_EQ(edit_, wxWindow::FindFocus());
}

TEST_F(RichEditViewTest, F3CallsFindNextAndCtrlFAsksTheEditorToFind) {
  ASSERT_TRUE(KeyAndWait("F3"));
  EXPECT_EQ(1, view_->findNext);
  ASSERT_TRUE(KeyAndWait("shift+F3"));
  EXPECT_EQ(2, view_->findNext);
  ASSERT_TRUE(KeyAndWait("ctrl+F3"));
  // The count is still the 2 from F3 and Shift+F3.
  EXPECT_EQ(2, view_->findNext) << "Ctrl+F3 is the editor's own";

  ASSERT_TRUE(KeyAndWait("ctrl+f"));
  ASSERT_EQ(1u, findSources.size()) << "ID_EDIT_FIND went to the editor itself";
  EXPECT_EQ(edit_, findSources.front());
  // The recorder bound in SetUp skips the event, so a count of 0 is not its doing: the command was
  // taken, or kept from propagating, elsewhere on the way.
  EXPECT_EQ(0, frame_->CountOf(ID_EDIT_FIND)) << "and not on to the frame";
}

TEST_F(RichEditViewTest, TheSelectionStaysVisibleWithoutTheKeyboard) {
  edit_->SetText("selected text stays visible");
  // Positions 0 to 13 cover "selected text".
  edit_->SetSelection(0, 13);
  auto* other = new wxTextCtrl(frame_, wxID_ANY, "", wxPoint(0, 0), wxSize(10, 10));
  other->SetFocus();
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == other; }));
  // Screen coordinates, since the screenshot is read by screen position even when it is taken of
  // one window.
  const wxRect area = edit_->GetScreenRect();
  const qv_test::screen_image shot = Shot(frame_);
  // Scintilla's selection background, light grey by default.
  EXPECT_GT(shot.count(area.x, area.y, area.width / 2, 30, 0xC0C0C0, 8), 50);
}

TEST_F(RichEditViewTest, TheEditMenuHasSixEntriesAndItsChoiceReachesTheFrame) {
  edit_->SetText("menu");
  // No active view: the choice reaches the frame itself.
  frame_->SetActiveView(nullptr);
  // Three times Down from a menu with nothing highlighted gives the third command; the separator
  // before Cut is passed over.
  const auto entries = RunMenu(wxPoint(60, 40), "Down Down Down Return");  // Undo, Redo, Cut
  EXPECT_EQ((std::vector<std::string>{"57643 Undo\tCtrl+Z", "57644 Redo\tCtrl+Y", "-", "57635 Cut\tCtrl+X",
                                      "57634 Copy\tCtrl+C", "57637 Paste\tCtrl+V"}),
            entries);
  ASSERT_TRUE(Pump([&] { return !frame_->commands.empty(); }));
  // The command stops at the frame, which leaves the text "menu" in the editor for the steps that
  // follow.
  EXPECT_EQ(std::vector<int>{ID_EDIT_CUT}, frame_->commands);

  // With the editor as the active view, the frame hands it the command.
  // (A right click inside the selection keeps it; one beyond the end of the
  // line puts the caret at the end.)
  frame_->SetActiveView(view_);
  edit_->SetSelection(0, 4);
  // Half a line's height keeps the clicks inside the first line, whatever the font measures.
  const int lineMiddle = edit_->TextHeight(0) / 2;
  // Position 2 lies inside the selection 0 to 4, so the right click keeps it and Copy has the
  // whole word to take.
  RunMenu(wxPoint(edit_->PointFromPosition(2).x, lineMiddle), "Down Down Down Down Return");  // Copy
  EXPECT_TRUE(Pump([&] { return ClipboardText() == "menu"; }));
  // A click 60 pixels past the end of the text puts the caret behind "menu", so the paste appends
  // and gives "menumenu". Up from a menu with nothing highlighted goes to the last entry, Paste.
  RunMenu(wxPoint(edit_->PointFromPosition(4).x + 60, lineMiddle), "Up Return");  // Paste
  EXPECT_TRUE(Pump([&] { return edit_->GetText() == "menumenu"; })) << edit_->GetText();
  // The one command is still the Cut from the first half.
  EXPECT_EQ(1u, frame_->commands.size()) << "the view took them";
}

TEST_F(DisplayTest, ListViewRowsStayAndTheRestShowsTheBackground) {
  auto* frame = NewFrame(wxSize(420, 520));
  auto* view = static_cast<CExListView*>(CView::CreateByClass(wxCLASSINFO(CExListView)));
  ASSERT_TRUE(view->Create(frame, AFX_IDW_PANE_FIRST));
  wxListCtrl* list = view->GetListCtrl();
  list->InsertColumn(0, "Property", wxLIST_FORMAT_LEFT, 120);
  list->InsertColumn(1, "Value", wxLIST_FORMAT_LEFT, 120);
  const char* rows[][2] = {{"color", "red"}, {"margin", "0"}, {"display", "block"}};
  for (long i = 0; i < 3; ++i) {
    list->InsertItem(i, rows[i][0]);
    list->SetItem(i, 1, rows[i][1]);
  }
  list->SetBackgroundColour(wxColour(250, 250, 210));
  ShowActive(frame);
  wxRect last;
  // The last row's rectangle marks where the rows end; the areas checked below are measured from
  // it.
  ASSERT_TRUE(list->GetItemRect(2, last));
  const std::uint32_t back = Rgb(list->GetBackgroundColour());
  // The second round catches a background that is right when first painted but not after a
  // refresh.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first paint" : "after a repaint");
    if (round == 1) list->Refresh();
    const qv_test::screen_image shot = Shot(list);
    const wxPoint origin = list->GetScreenPosition();
    const wxSize size = list->GetClientSize();
    const int below = last.GetBottom() + 4;
    // Below the rows and right of the columns: the background only.
    const int belowArea = (size.GetWidth() - 4) * (size.GetHeight() - below - 4);
    // Compared for equality: a single pixel of another colour in the area, such as a grid line or
    // a stripe, fails the test.
    EXPECT_EQ(belowArea, shot.count(origin.x + 2, origin.y + below, size.GetWidth() - 4,
                                    size.GetHeight() - below - 4, back));
    const int rightArea = (size.GetWidth() - 250) * (last.GetBottom() - 30);
    // The two columns take 120 + 120 = 240 pixels. The area starts 8 pixels beyond them, at 248,
    // and being 250 narrower than the client it stops 2 pixels before the right edge.
    EXPECT_EQ(rightArea,
              shot.count(origin.x + 248, origin.y + 30, size.GetWidth() - 250, last.GetBottom() - 30, back));
    // The rows themselves carry their text.
    for (long i = 0; i < 3; ++i) {
      wxRect row;
      ASSERT_TRUE(list->GetItemRect(i, row));
      // Text is smoothed, so the wide tolerance of 100 also counts dark greys as ink. The 240
      // pixels span both columns.
      const int text = shot.count(origin.x + row.x, origin.y + row.y, 240, row.height, 0x000000, 100);
      EXPECT_GT(text, 5) << "row " << i;
    }
  }
}

// Whether GTK shows a tool tip window holding the text.
bool TipShows(const char* text) {
  bool shows = false;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr && !shows; w = w->next) {
    auto* window = GTK_WIDGET(w->data);
    // A tip's window can live on after it is hidden, so only mapped popups count as showing.
    if (!gtk_widget_get_mapped(window) || gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_POPUP)
      continue;
    // The label may sit at any depth inside the popup, so the widget tree is walked with a stack
    // of widgets still to visit.
    std::vector<GtkWidget*> todo{window};
    while (!todo.empty() && !shows) {
      GtkWidget* widget = todo.back();
      todo.pop_back();
      if (GTK_IS_LABEL(widget) && std::string(gtk_label_get_text(GTK_LABEL(widget))) == text) shows = true;
      if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* c = children; c != nullptr; c = c->next) todo.push_back(GTK_WIDGET(c->data));
        g_list_free(children);
      }
    }
  }
  // GTK hands over the list but not the windows in it, so only the list is freed, as with the
  // children above.
  g_list_free(windows);
  return shows;
}

TEST_F(DisplayTest, CloseToolTipShowsOverItsRectangleOnly) {
  auto* frame = NewFrame(wxSize(360, 160));
  auto* bar = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 40));
  auto* below = new wxPanel(frame, wxID_ANY, wxPoint(0, 60), wxSize(300, 40));
  CExToolTipCtrl tips;
  // Covers x from 270 to 293 and y from 5 to 28: the point (280, 15) used below is inside, (40,
  // 15) is outside.
  const wxRect button(270, 5, 24, 24);
  AddCloseToolTip(bar, &button, &tips);
  AddCloseToolTip(nullptr, &button, &tips);  // a tool without a window never shows
  // The tool without a window is counted all the same.
  EXPECT_EQ(2u, tips.GetToolCount());
  ShowActive(frame);
  // The pointer comes in over the button, from the panel below.
  ASSERT_TRUE(MoveTo(below, wxPoint(280, 15)));
  ASSERT_TRUE(MoveTo(bar, wxPoint(280, 15)));
  EXPECT_TRUE(Pump([&] { return bar->GetToolTipText() == "Close"; }));
  EXPECT_TRUE(Pump([] { return TipShows("Close"); })) << "the tip shows";

  // And elsewhere in the window: no tip.
  ASSERT_TRUE(MoveTo(below, wxPoint(40, 15)));
  EXPECT_TRUE(Pump([] { return !TipShows("Close"); }));
  ASSERT_TRUE(MoveTo(bar, wxPoint(40, 15)));
  EXPECT_TRUE(Pump([&] { return bar->GetToolTipText().empty(); }));
  // One more pixel gives the bar another motion event outside the rectangle, and Settle then
  // leaves time for a wrong tip to appear before its absence is checked.
  ASSERT_TRUE(MoveTo(bar, wxPoint(41, 15)));
  Settle();
  EXPECT_FALSE(TipShows("Close"));
}

// A window's tips switched off: the tip that shows goes at once, none shows
// while the pointer moves on over the window (the window setting its tip
// again aside), a dialog's own tips are left alone, and switched on the tip
// shows again.
TEST_F(DisplayTest, TipsOfAWindowSwitchedOffGoAtOnceAndComeBackSwitchedOn) {
  auto* frame = NewFrame(wxSize(360, 200));
  auto* inner = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 120));
  auto* button = new wxPanel(inner, wxID_ANY, wxPoint(20, 20), wxSize(120, 60));
  button->SetToolTip("Open the dialog");
  // A child of the frame in ownership, yet a top-level window of its own: switching off the
  // frame's tips has to stop short of it.
  auto* dialog = new wxDialog(frame, wxID_ANY, "dialog", wxPoint(500, 400), wxSize(200, 100));
  auto* dialogPanel = new wxPanel(dialog, wxID_ANY);
  dialogPanel->SetToolTip("Inside the dialog");
  ShowActive(frame);
  ASSERT_TRUE(MoveTo(button, wxPoint(30, 30)));
  ASSERT_TRUE(MoveTo(button, wxPoint(31, 30)));
  ASSERT_TRUE(Pump([] { return TipShows("Open the dialog"); })) << "the tip shows";

  EnableWindowToolTips(frame, false);
  EXPECT_TRUE(Pump([] { return !TipShows("Open the dialog"); })) << "the tip goes at once";
  // Asks the GTK widget itself, because wxWidgets goes on reporting the tip's text while the tips
  // are off.
  EXPECT_TRUE(gtk_widget_get_has_tooltip(button->GetHandle()) == FALSE);
  EXPECT_TRUE(gtk_widget_get_has_tooltip(dialogPanel->GetHandle()) != FALSE) << "the dialog keeps its tips";
  EXPECT_EQ(button->GetToolTipText(), "Open the dialog") << "the text stays";

  EnableWindowToolTips(frame, true);
  // Two moves to new places: the second, one pixel on, makes sure of a motion over the panel, as
  // GTK decides on tips when the pointer moves.
  ASSERT_TRUE(MoveTo(button, wxPoint(40, 30)));
  ASSERT_TRUE(MoveTo(button, wxPoint(41, 30)));
  EXPECT_TRUE(Pump([] { return TipShows("Open the dialog"); })) << "the tip shows again";
  dialog->Destroy();
}

TEST_F(DisplayTest, StaticLinkOpensOnlyWebAddressesInTheBrowser) {
  std::vector<wxString> launched;
  // Stands in for the real browser and notes each address; returning true reports the launch as
  // done.
  CStaticLink::SetBrowserLauncher([&](const wxString& address) {
    launched.push_back(address);
    return true;
  });
  auto* frame = NewFrame(wxSize(360, 140));
  auto* panel = new wxPanel(frame);
  auto* link = new CStaticLink(panel, wxID_ANY, "", 0);
  link->SetPosition(wxPoint(10, 10));
  ShowActive(frame);
  struct Case {
    const char* text;
    bool opens;
  };
  // Only http and https addresses with a host open. Other schemes, a bare path, a missing host and
  // an address followed by further text do not.
  const Case cases[] = {
      {"", false},
      {"http://127.0.0.1:1/", true},
      {"https://127.0.0.1:1/a?b=1&c=2", true},
      {"file:///usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"http://", false},
      {"http://127.0.0.1:1/ ; xterm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    link->SetLabelText(c.text);
    wxSize size = link->GetBestSize();
    // An empty label would leave next to nothing to click; at least 40 by 16 pixels keeps the
    // press at x = 4 inside the link.
    size.IncTo(wxSize(40, 16));
    link->SetSize(size);
    // Emptied for each case, so an address launched by an earlier one cannot count for this one.
    launched.clear();
    ASSERT_TRUE(Press(link, wxPoint(4, link->GetSize().GetHeight() / 2)));
    ASSERT_TRUE(Release());
    if (c.opens) {
      EXPECT_EQ(std::vector<wxString>{c.text}, launched) << "exactly the address, once";
    } else {
      EXPECT_TRUE(launched.empty());
    }
  }
  // The launcher is set for the class, not for one link, and refers to this test's local list, so
  // it is taken out at the end.
  CStaticLink::SetBrowserLauncher(nullptr);
}

TEST_F(DisplayTest, StaticLinkDrawsUnderlinedInItsColourOnItsParent) {
  auto* frame = NewFrame(wxSize(360, 120));
  auto* panel = new wxPanel(frame);
  panel->SetBackgroundColour(wxColour(255, 255, 255));
  auto* link = new CStaticLink(panel, wxID_ANY, "http://127.0.0.1:1/", 0);
  link->SetPosition(wxPoint(10, 10));
  // The same text, not underlined, to compare with.
  auto* plain = new wxGenericStaticText(panel, wxID_ANY, "http://127.0.0.1:1/", wxPoint(10, 50));
  // The same blue as the link's, so the two texts differ in the underline and not in how much ink
  // their colour gives.
  plain->SetForegroundColour(wxColour(0, 0, 192));
  ShowActive(frame);
  EXPECT_TRUE(link->GetFont().GetUnderlined());
  const wxRect area = link->GetScreenRect();
  const qv_test::screen_image shot = Shot(panel);
  // The colour in the message has its blue in the high byte; read from the screen as RGB it is
  // 0x0000C0.
  EXPECT_GT(shot.count(area.x, area.y, area.width, area.height, 0x0000C0, 24), 20) << "drawn in 0x00C00000";
  EXPECT_GT(shot.count(area.x, area.y, area.width, area.height, 0xFFFFFF), area.width * area.height / 3)
      << "on the parent's background";
  // The underline: a row with far more ink than any row of the same text
  // drawn without it.
  auto widestRow = [&](const wxRect& r) {
    // Ink is whatever is not close to white: a row 120 pixels wide with 30 near-white ones has 90
    // of ink.
    int widest = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      widest = std::max(widest, r.width - shot.count(r.x, y, r.width, 1, 0xFFFFFF, 40));
    return widest;
  };
  // The margin of 15 pixels keeps small differences in smoothing from passing as an underline.
  EXPECT_GT(widestRow(area), widestRow(plain->GetScreenRect()) + 15);
}

}  // namespace
