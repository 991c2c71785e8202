// The address bar as a person uses it, in a test frame under the window
// manager, driven with real keys and clicks: focusing it selects the whole
// text, the arrow keys, Tab and Enter behave as in a browser's address
// field, Enter runs the bar's command once and gives the keyboard back to
// the widget that had it, the main window's key hook sees keys first, and a
// bar that is not drawn leaves its room empty.
#include <gtk/gtk.h>
#include <wx/image.h>
#include <wx/nativewin.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/ex_ribbon_button.h"
#include "app/controls/ribbon_address_bar.h"
#include "app/utl/private_message.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// The menu of a combo's list while it shows: the menu inside the mapped
// pop-up window that holds one; null when none shows.
GtkWidget* ShownListMenu() {
  GtkWidget* menu = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* at = windows; at != nullptr; at = at->next) {
    GtkWidget* window = GTK_WIDGET(at->data);
    if (gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_POPUP || !gtk_widget_get_mapped(window))
      continue;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (child != nullptr && GTK_IS_MENU(child)) menu = child;
  }
  g_list_free(windows);
  return menu;
}

// A real click on the middle of the list's row at index (false when there
// is no such row).
bool ClickListRow(GtkWidget* menu, unsigned int index) {
  GList* rows = gtk_container_get_children(GTK_CONTAINER(menu));
  GtkWidget* row = static_cast<GtkWidget*>(g_list_nth_data(rows, index));
  g_list_free(rows);
  if (row == nullptr) return false;
  GtkAllocation area;
  gtk_widget_get_allocation(row, &area);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(row), &x, &y);
  return qv_test::xdo(qv_test::pointer_to(x + area.x + area.width / 2, y + area.y + area.height / 2) +
                      " click 1");
}

constexpr int kGoId = 32773;
const wxColour kStripColour(0x33, 0x66, 0x99);

class AddressBarTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    frame_ = NewFrame(wxSize(760, 300));
    auto* column = new wxBoxSizer(wxVERTICAL);
    strip_ = new wxPanel(frame_, wxID_ANY);
    strip_->SetBackgroundColour(kStripColour);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    spacer_ = new CExMFCRibbonButton(strip_);
    spacer_->SetDrawn(false);
    bar_ = new CRibbonAddressBar(strip_, ID_ADDRESS_BAR, 420);
    go_ = new CExMFCRibbonButton(strip_, kGoId, "Go");
    row->Add(spacer_, 0, wxALIGN_CENTER_VERTICAL);
    row->Add(bar_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    row->Add(go_, 0, wxALIGN_CENTER_VERTICAL);
    strip_->SetSizer(row);
    other_ = new wxTextCtrl(frame_, wxID_ANY, "other");
    column->Add(strip_, 0, wxEXPAND);
    column->Add(other_, 0, wxEXPAND | wxALL, 4);
    frame_->SetSizer(column);
    frame_->Layout();
    ShowActive(frame_);
    if (HasFatalFailure()) return;
    edit_ = bar_->GetEditCtrl();
    ASSERT_NE(edit_, nullptr);
  }

  bool FieldHasFocus() const { return wxWindow::FindFocus() == edit_; }
  bool AllSelected() const {
    long from = -1, to = -1;
    edit_->GetSelection(&from, &to);
    return from == 0 && to == edit_->GetLastPosition() && to > 0;
  }
  void FocusOther() {
    other_->SetFocus();
    ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == other_; }));
  }
  // Clicks into the field and waits until it has the keyboard and its text
  // is selected.
  void ClickIntoField() {
    ASSERT_TRUE(Click(edit_, wxPoint(30, edit_->GetClientSize().GetHeight() / 2)));
    ASSERT_TRUE(Pump([&] { return FieldHasFocus() && (edit_->GetValue().empty() || AllSelected()); }));
  }

  qv_test::TestFrame* frame_ = nullptr;
  wxPanel* strip_ = nullptr;
  CExMFCRibbonButton* spacer_ = nullptr;
  CRibbonAddressBar* bar_ = nullptr;
  CExMFCRibbonButton* go_ = nullptr;
  wxTextCtrl* other_ = nullptr;
  CRibbonAddressBarEditCtrl* edit_ = nullptr;
};

TEST_F(AddressBarTest, AClickSelectsTheWholeTextSoTypingReplacesIt) {
  bar_->SetEditText("http://127.0.0.1/first/page.html");
  FocusOther();
  ClickIntoField();
  EXPECT_TRUE(AllSelected());
  ASSERT_TRUE(Type("xy"));
  EXPECT_TRUE(Pump([&] { return edit_->GetValue() == "xy"; })) << edit_->GetValue();
}

TEST_F(AddressBarTest, FocusEditSelectsTheWholeTextSoTypingReplacesIt) {
  bar_->SetEditText("file:///home/user/site/index.html");
  FocusOther();
  bar_->FocusEdit();
  ASSERT_TRUE(Pump([&] { return FieldHasFocus() && AllSelected(); }));
  ASSERT_TRUE(Type("q"));
  EXPECT_TRUE(Pump([&] { return edit_->GetValue() == "q"; })) << edit_->GetValue();
}

// A person types on while the program is busy: the key waits in the queue as
// the field takes the keyboard, and reaches the field before the selection
// posted for the keyboard's arrival runs. What was typed stays, and the next
// key adds to it.
TEST_F(AddressBarTest, AKeyTypedBeforeTheArrivalsSelectionRanStays) {
  bar_->SetEditText("http://127.0.0.1/first/page.html");
  FocusOther();
  int arrivals = 0;
  edit_->Bind(wxEVT_SET_FOCUS, [&](wxFocusEvent& event) {
    ++arrivals;
    event.Skip();
  });
  edit_->SetFocus();
  // The field has the keyboard now, and its selection is still posted:
  // nothing has been handled since.
  ASSERT_EQ(arrivals, 1);
  // xdotool runs to its end while this process handles nothing; a round
  // trip to the display then has the key's events queued here, where they
  // come before the posted selection.
  ASSERT_TRUE(Type("q"));
  gdk_display_sync(gdk_display_get_default());
  ASSERT_TRUE(Pump([&] { return edit_->GetValue() == "q"; })) << edit_->GetValue();
  Settle();
  ASSERT_TRUE(Type("z"));
  EXPECT_TRUE(Pump([&] { return edit_->GetValue() == "qz"; })) << edit_->GetValue();
}

}  // namespace

namespace {

// One key in the field, from a given selection.
struct KeyCase {
  const char* name;
  const char* key;  // xdotool key name
  long from, to;    // the selection before
  long wantFrom, wantTo;
};

TEST_F(AddressBarTest, ArrowsTabAndUpDownStayInTheField) {
  const KeyCase cases[] = {
      {"Left with everything selected (start 0) is swallowed", "Left", 0, 6, 0, 6},
      {"Shift+Left at the start is swallowed", "shift+Left", 0, 0, 0, 0},
      {"Left after the start moves the caret", "Left", 3, 3, 2, 2},
      {"Right at the end is swallowed", "Right", 6, 6, 6, 6},
      {"Right with a selection from the start collapses it to its end", "Right", 0, 6, 6, 6},
      {"Tab keeps the keyboard and the selection", "Tab", 0, 6, 0, 6},
      {"Down keeps the keyboard and the text", "Down", 3, 3, 3, 3},
      {"Up keeps the keyboard and the text", "Up", 3, 3, 3, 3},
  };
  bar_->AddItem("http://127.0.0.1/other/");
  bar_->SetEditText("abcdef");
  bar_->FocusEdit();
  ASSERT_TRUE(Pump([&] { return FieldHasFocus() && AllSelected(); }));
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    edit_->SetSelection(c.from, c.to);
    ASSERT_TRUE(KeyAndWait(c.key));
    long from = -1, to = -1;
    edit_->GetSelection(&from, &to);
    EXPECT_EQ(c.wantFrom, from);
    EXPECT_EQ(c.wantTo, to);
    EXPECT_TRUE(FieldHasFocus());
    EXPECT_EQ("abcdef", edit_->GetValue());
    EXPECT_FALSE(edit_->IsListShown());
  }
}

TEST_F(AddressBarTest, EnterRunsTheCommandOnceAndGivesTheKeyboardBack) {
  FocusOther();
  ClickIntoField();
  ASSERT_TRUE(Type("http://127.0.0.1:1/typed.html"));
  ASSERT_TRUE(Pump([&] { return edit_->GetValue() == "http://127.0.0.1:1/typed.html"; }));
  ASSERT_TRUE(KeyAndWait("Return"));
  EXPECT_EQ(1, frame_->CountOf(ID_ADDRESS_BAR));
  ASSERT_FALSE(frame_->commandTexts.empty());
  EXPECT_EQ("http://127.0.0.1:1/typed.html", frame_->commandTexts.back());
  EXPECT_EQ("http://127.0.0.1:1/typed.html", bar_->GetEditText());
  EXPECT_FALSE(edit_->IsListShown());
  EXPECT_TRUE(Pump([&] { return wxWindow::FindFocus() == other_; })) << "the keyboard went back";
}

// The command queues work for later (as the main frame queues the loads for
// the engines, asking for them to be handled soon): that work is handled
// before the keyboard goes back, so the field's repaint on losing the
// keyboard does not hold it back; then the keyboard goes back.
TEST_F(AddressBarTest, EnterHandlesWhatTheCommandQueuedBeforeGivingTheKeyboardBack) {
  wxEvtHandler queued;
  int handled = 0;
  bool fieldHadKeyboard = false;
  queued.Bind(
      utl::EVT_PRIVATE_MESSAGE,
      [&](utl::PrivateMessageEvent&) {
        ++handled;
        fieldHadKeyboard = FieldHasFocus();
      },
      0x520);
  frame_->Bind(
      wxEVT_MENU,
      [&](wxCommandEvent& event) {
        event.Skip();
        utl::PostPrivateMessage(&queued, 0x520);
        utl::HandlePostedSoon();
      },
      ID_ADDRESS_BAR);
  FocusOther();
  ClickIntoField();
  ASSERT_TRUE(Type("http://127.0.0.1:1/queued.html"));
  ASSERT_TRUE(Pump([&] { return edit_->GetValue() == "http://127.0.0.1:1/queued.html"; }));
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(Pump([&] { return handled > 0 && wxWindow::FindFocus() == other_; }));
  EXPECT_EQ(1, handled);
  EXPECT_TRUE(fieldHadKeyboard) << "the queued work came first";
  EXPECT_EQ(1, frame_->CountOf(ID_ADDRESS_BAR));
}

TEST_F(AddressBarTest, EnterInAnEmptyFieldStillRunsTheCommand) {
  FocusOther();
  ClickIntoField();
  ASSERT_TRUE(edit_->GetValue().empty());
  ASSERT_TRUE(KeyAndWait("Return"));
  ASSERT_EQ(1, frame_->CountOf(ID_ADDRESS_BAR));
  EXPECT_EQ("", frame_->commandTexts.back());
}

TEST_F(AddressBarTest, EnterSkipsAWidgetDestroyedMeanwhile) {
  FocusOther();
  ClickIntoField();
  other_->Destroy();
  other_ = nullptr;
  Settle();
  ASSERT_TRUE(Type("x"));
  ASSERT_TRUE(Pump([&] { return edit_->GetValue() == "x"; }));
  ASSERT_TRUE(KeyAndWait("Return"));
  EXPECT_EQ(1, frame_->CountOf(ID_ADDRESS_BAR));
  EXPECT_TRUE(FieldHasFocus()) << "nowhere to go back to: the field keeps the keyboard";
}

TEST_F(AddressBarTest, AChoiceFromTheListOpensItAndClosesTheList) {
  bar_->AddItem("http://127.0.0.1/a.html");
  bar_->AddItem("http://127.0.0.1/b.html");
  FocusOther();
  ClickIntoField();
  ASSERT_TRUE(Keys("alt+Down"));
  ASSERT_TRUE(Pump([&] { return edit_->IsListShown(); }));
  ASSERT_TRUE(Keys("Down Return"));
  ASSERT_TRUE(Pump([&] { return frame_->CountOf(ID_ADDRESS_BAR) == 1; }));
  EXPECT_TRUE(frame_->commandTexts.back() == "http://127.0.0.1/a.html" ||
              frame_->commandTexts.back() == "http://127.0.0.1/b.html")
      << frame_->commandTexts.back();
  EXPECT_EQ(edit_->GetValue(), frame_->commandTexts.back());
  EXPECT_TRUE(Pump([&] { return !edit_->IsListShown(); }));
  EXPECT_TRUE(Pump([&] { return wxWindow::FindFocus() == other_; }));
}

TEST_F(AddressBarTest, SetItemsLeavesExactlyTheGivenListAndTheFieldsText) {
  using List = std::vector<wxString>;
  struct Case {
    const char* name;
    List before;
    List after;
  };
  const Case cases[] = {
      {"into an empty list", {}, {"a", "b"}},
      {"a new address first", {"b", "c"}, {"a", "b", "c"}},
      {"an older address moved first", {"b", "c", "a", "d"}, {"a", "b", "c", "d"}},
      {"a new first and the last one gone", {"b", "c", "d"}, {"a", "b", "c"}},
      {"reversed", {"a", "b", "c"}, {"c", "b", "a"}},
      {"nothing changes", {"a", "b"}, {"a", "b"}},
      {"emptied", {"a", "b"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar_->RemoveAllItems();
    for (const wxString& text : c.before) bar_->AddItem(text);
    bar_->SetEditText("typed text");
    bar_->SetItems(c.after);
    List items;
    for (unsigned int i = 0; i < bar_->GetCount(); ++i) items.push_back(bar_->GetItem(i));
    EXPECT_EQ(items, c.after);
    EXPECT_EQ(edit_->GetValue(), "typed text");
  }
}

TEST_F(AddressBarTest, LeavingTheFieldCollapsesTheSelectionAndRepaintsAtOnce) {
  bar_->SetEditText("http://127.0.0.1/long/address/of/a/page.html");
  FocusOther();
  ClickIntoField();
  const std::uint32_t highlight = Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  const wxRect field = edit_->GetScreenRect();
  ASSERT_TRUE(Pump([&] {
    return Shot(edit_).count(field.x, field.y, field.width, field.height, highlight, 24) > 50;
  })) << "the selected text shows selected";
  ASSERT_TRUE(Click(other_, wxPoint(20, 8)));
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == other_; }));
  long from = -1, to = -1;
  edit_->GetSelection(&from, &to);
  EXPECT_EQ(0, from);
  EXPECT_EQ(0, to);
  EXPECT_EQ(0, Shot(edit_).count(field.x, field.y, field.width, field.height, highlight, 24));
}

TEST_F(AddressBarTest, TheMainWindowsKeyHookSeesKeysBeforeTheField) {
  struct Seen {
    int key;
    bool ctrl, shift;
    wxString fieldText;
  };
  std::vector<Seen> seen;
  bar_->SetKeyHook([&](wxKeyEvent& key) {
    seen.push_back({key.GetKeyCode(), key.ControlDown(), key.ShiftDown(), edit_->GetValue()});
    // The hook takes Ctrl+Tab and "b"; everything else goes on to the field.
    return (key.GetKeyCode() == WXK_TAB && key.ControlDown()) || key.GetKeyCode() == 'B';
  });
  FocusOther();
  ClickIntoField();
  ASSERT_TRUE(KeyAndWait("ctrl+Tab"));
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(WXK_TAB, seen.back().key);
  EXPECT_TRUE(seen.back().ctrl);
  EXPECT_TRUE(FieldHasFocus());

  ASSERT_TRUE(KeyAndWait("shift+Tab"));
  EXPECT_EQ(WXK_TAB, seen.back().key);
  EXPECT_TRUE(seen.back().shift);
  EXPECT_TRUE(FieldHasFocus()) << "the field's own handling keeps Tab";

  ASSERT_TRUE(KeyAndWait("a"));
  EXPECT_EQ('A', seen.back().key);
  EXPECT_EQ("", seen.back().fieldText) << "the hook saw the key before the field took it";
  ASSERT_TRUE(Pump([&] { return edit_->GetValue() == "a"; }));
  ASSERT_TRUE(KeyAndWait("b"));
  EXPECT_EQ('B', seen.back().key);
  EXPECT_EQ("a", edit_->GetValue()) << "a key the hook takes never reaches the field";
}

TEST_F(AddressBarTest, NotDrawnItKeepsItsRoomEmptyAndHidesTheField) {
  const std::uint32_t strip = Rgb(kStripColour);
  const wxRect room = bar_->GetScreenRect();
  const wxPoint goAt = go_->GetPosition();
  const wxSize goSize = go_->GetSize();
  auto stripShare = [&](wxWindow* w) {
    const wxRect r = w->GetScreenRect();
    return static_cast<double>(Shot(frame_).count(r.x, r.y, r.width, r.height, strip)) / (r.width * r.height);
  };
  EXPECT_LT(stripShare(bar_), 0.5) << "the field shows";
  EXPECT_EQ(1.0, stripShare(spacer_)) << "a spacer draws nothing";
  EXPECT_LT(stripShare(go_), 1.0) << "Go draws its text";

  bar_->SetDrawn(false);
  ASSERT_TRUE(Pump([&] { return !edit_->IsShown(); })) << "the field goes at the next paint";
  EXPECT_EQ(room, bar_->GetScreenRect()) << "the room stays";
  EXPECT_TRUE(Pump([&] { return stripShare(bar_) == 1.0; })) << "and shows nothing but the strip";
  EXPECT_EQ(goAt, go_->GetPosition());

  bar_->SetDrawn(true);
  bar_->Update();
  Settle();
  EXPECT_FALSE(edit_->IsShown()) << "the flag alone does not show the field";
  EXPECT_EQ(1.0, stripShare(bar_));
  bar_->ShowEdit();
  EXPECT_TRUE(Pump([&] { return stripShare(bar_) < 0.5; }));

  go_->SetDrawn(false);
  EXPECT_TRUE(Pump([&] { return stripShare(go_) == 1.0; }));
  EXPECT_EQ(goAt, go_->GetPosition());
  EXPECT_EQ(goSize, go_->GetSize());
}

TEST_F(AddressBarTest, GoRunsItsCommandOnlyWhileDrawn) {
  const wxPoint middle(go_->GetSize().GetWidth() / 2, go_->GetSize().GetHeight() / 2);
  ASSERT_TRUE(Click(go_, middle));
  ASSERT_TRUE(Pump([&] { return frame_->CountOf(kGoId) == 1; }));
  go_->SetDrawn(false);
  ASSERT_TRUE(Click(go_, middle));
  // A click elsewhere afterwards is the marker that the first was handled.
  bar_->SetDrawn(true);
  ASSERT_TRUE(Click(spacer_, wxPoint(2, 2)));
  go_->SetDrawn(true);
  ASSERT_TRUE(Click(go_, middle));
  ASSERT_TRUE(Pump([&] { return frame_->CountOf(kGoId) == 2; }));
  EXPECT_EQ(2, frame_->CountOf(kGoId)) << "the click on the hidden Go did nothing";
}

// An address of thousands of characters in the list: the list opens as
// wide as the field, never wider than the screen (the toolkit refuses
// windows wider than 32767 pixels), its row gives up the address's middle
// for "...", and a choice of it still puts the whole address in the field.
TEST_F(AddressBarTest, AVeryLongAddressIsShortenedInItsMiddleInAListNoWiderThanTheScreen) {
  const wxString longAddress = "http://127.0.0.1/start" + wxString('a', 5000) + "end.html";
  bar_->AddItem("http://127.0.0.1/a.html");
  bar_->AddItem(longAddress);
  FocusOther();
  ClickIntoField();
  ASSERT_TRUE(Keys("alt+Down"));
  GtkWidget* menu = nullptr;
  ASSERT_TRUE(Pump([&] { return edit_->IsListShown() && (menu = ShownListMenu()) != nullptr; }));
  GtkWidget* popup = gtk_widget_get_toplevel(menu);
  ASSERT_TRUE(Pump([&] { return gtk_widget_get_allocated_width(popup) > 1; }));
  const int listWidth = gtk_widget_get_allocated_width(popup);
  const int screenWidth = gdk_screen_get_width(gtk_widget_get_screen(popup));
  EXPECT_LE(listWidth, screenWidth);
  // The field's width plus the list's frame at most.
  EXPECT_LE(listWidth, edit_->GetSize().GetWidth() + 40);

  // Each row's text gives up its middle.
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(edit_->GetHandle()));
  int textCells = 0;
  for (GList* cell = cells; cell != nullptr; cell = cell->next) {
    if (!GTK_IS_CELL_RENDERER_TEXT(cell->data)) continue;
    ++textCells;
    PangoEllipsizeMode mode = PANGO_ELLIPSIZE_NONE;
    g_object_get(cell->data, "ellipsize", &mode, nullptr);
    EXPECT_EQ(mode, PANGO_ELLIPSIZE_MIDDLE);
  }
  g_list_free(cells);
  EXPECT_GT(textCells, 0);

  ASSERT_TRUE(ClickListRow(menu, 1));
  ASSERT_TRUE(Pump([&] { return frame_->CountOf(ID_ADDRESS_BAR) == 1; }));
  EXPECT_TRUE(frame_->commandTexts.back() == longAddress) << "the whole address is opened";
  EXPECT_TRUE(edit_->GetValue() == longAddress);
  EXPECT_TRUE(Pump([&] { return !edit_->IsListShown(); }));
}

// A disabled button looks disabled even when its picture is grey already,
// as many themes' navigation pictures are, and looks as before once enabled
// again.
TEST_F(AddressBarTest, ADisabledButtonWithAGreyPictureLooksDisabled) {
  wxImage grey(16, 16);
  grey.InitAlpha();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool mark = x >= 3 && x < 13 && y >= 3 && y < 13;
      grey.SetRGB(x, y, 0x50, 0x50, 0x50);
      grey.SetAlpha(x, y, mark ? 255 : 0);
    }
  auto* back = new CExMFCRibbonButton(strip_, kGoId + 1, wxString(), wxBitmap(grey));
  strip_->GetSizer()->Add(back, 0, wxALIGN_CENTER_VERTICAL);
  strip_->Layout();
  const auto look = [&] {
    back->Refresh();
    back->Update();
    Settle();
    const wxRect r = back->GetScreenRect();
    const qv_test::screen_image shot = Shot(frame_);
    std::vector<std::uint32_t> pixels;
    for (int y = r.y; y < r.GetBottom(); ++y)
      for (int x = r.x; x < r.GetRight(); ++x) pixels.push_back(shot.at(x, y));
    return pixels;
  };
  const std::vector<std::uint32_t> enabled = look();
  ASSERT_FALSE(enabled.empty());
  const wxRect r = back->GetScreenRect();
  const int dark = Shot(frame_).count(r.x, r.y, r.width, r.height, 0x505050, 8);
  EXPECT_GT(dark, 50) << "the enabled button shows its picture as it is";

  back->Disable();
  std::vector<std::uint32_t> disabled;
  ASSERT_TRUE(Pump([&] { return (disabled = look()) != enabled; })) << "disabled, it looks as enabled";
  EXPECT_EQ(Shot(frame_).count(r.x, r.y, r.width, r.height, 0x505050, 8), 0)
      << "the disabled picture is faded";

  back->Enable();
  EXPECT_TRUE(Pump([&] { return look() == enabled; }));
}

}  // namespace
