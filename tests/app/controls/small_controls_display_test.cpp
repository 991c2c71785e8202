// The small controls in test frames, with real keys and clicks and checked
// on the screen: the edit's keys and Enter, the static edit the mouse never
// reaches, the caption's gradient pixel by pixel against its arithmetic, the
// splitter whose bar does not move, the property grid's drop-down choice,
// and the tool bar's read-only box, which has no text menu.
#include <gtk/gtk.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/panel.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

#include "app/controls/caption_gradient.h"
#include "app/controls/control_ids.h"
#include "app/controls/control_notify.h"
#include "app/controls/ex_edit.h"
#include "app/controls/ex_property_grid_ctrl.h"
#include "app/controls/ex_status_bar.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/property_static.h"
#include "app/controls/static_edit.h"
#include "app/controls/static_splitter_wnd.h"
#include "app/controls/tb_combo_box.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// Yields an empty string both when the clipboard cannot be opened and when it holds no Unicode
// text, so a copy that did not happen shows up as a plain mismatch in the caller. Close is called
// just after a successful Open, since an open clipboard would keep others from using it.
wxString ClipboardText() {
  wxString text;
  if (wxTheClipboard->Open()) {
    wxTextDataObject data;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data)) text = data.GetText();
    wxTheClipboard->Close();
  }
  return text;
}

// A panel that writes down the notifications its children send it.
class NotePanel : public wxPanel {
 public:
  // The handler does not skip the event, so a notification ends its way here. The code is written
  // down before the callback runs, which means onNote already finds the current notification at
  // the back of notes.
  explicit NotePanel(wxWindow* parent) : wxPanel(parent) {
    Bind(EVT_CONTROL_NOTIFY, [this](ControlNotifyEvent& note) {
      notes.push_back(note.GetCode());
      if (onNote) onNote(note);
    });
  }
  std::vector<int> notes;
  // Optional: while it is unset, a notification is just written down. A test sets it to look at
  // other controls at the very moment the notification arrives.
  std::function<void(ControlNotifyEvent&)> onNote;
};

// Puts the edit under test above a second, ordinary text field in one panel. The second field
// gives Tab somewhere to go, so a test that sees the focus stay in the edit proves something.
class ExEditTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // A failed ASSERT in the base SetUp leaves just that function, so the failure has to be asked
    // for here before its display is used. The same holds after ShowActive below.
    if (HasFatalFailure()) return;
    frame_ = NewFrame(wxSize(420, 160));
    panel_ = new NotePanel(frame_);
    auto* column = new wxBoxSizer(wxVERTICAL);
    edit_ = new CExEdit(panel_, wxID_ANY);
    other_ = new wxTextCtrl(panel_, wxID_ANY, "other");
    column->Add(edit_, 0, wxEXPAND | wxALL, 4);
    column->Add(other_, 0, wxEXPAND | wxALL, 4);
    panel_->SetSizer(column);
    ShowActive(frame_);
    if (HasFatalFailure()) return;
    edit_->SetFocus();
    // The focus arrives through the event loop, not within SetFocus. Without this wait the first
    // keys of a test could go to another window.
    ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == edit_; }));
  }

  qv_test::TestFrame* frame_ = nullptr;
  NotePanel* panel_ = nullptr;
  CExEdit* edit_ = nullptr;
  wxTextCtrl* other_ = nullptr;
};

// The steps form one chain: each starts from the text, caret and clipboard the one before it left.
// Cutting needs the text still there, pasting needs the cut text on the clipboard, and the two
// undo steps need the paste, so their order matters.
TEST_F(ExEditTest, CtrlKeysEditAndOtherCtrlKeysStayTheFieldsOwn) {
  struct Step {
    const char* name;
    const char* key;
    const char* wantText;
    long wantFrom, wantTo;      // -1: not checked
    const char* wantClipboard;  // null: not checked
  };
  // ChangeValue sets the text without a text-changed event. The text has 11 characters, so
  // selecting all gives 0 to 11; from End at 11, one word back is 6, where "world" begins.
  edit_->ChangeValue("hello world");
  edit_->SetInsertionPoint(0);
  const Step steps[] = {
      {"Ctrl+A selects all", "ctrl+a", "hello world", 0, 11, nullptr},
      {"Ctrl+C copies", "ctrl+c", "hello world", 0, 11, "hello world"},
      {"Ctrl+Left moves by a word, as in a plain field", "End ctrl+Left", "hello world", 6, 6, nullptr},
      {"Ctrl+X cuts", "ctrl+a ctrl+x", "", 0, 0, "hello world"},
      {"Ctrl+V pastes", "ctrl+v", "hello world", 11, 11, nullptr},
      {"Ctrl+Z takes the paste back", "ctrl+z", "", -1, -1, nullptr},
      {"Ctrl+Z again brings it back", "ctrl+z", "hello world", -1, -1, nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // An assertion rather than an expectation: once a key fails to get through, the later steps
    // would start from the wrong state and report misleading differences.
    ASSERT_TRUE(KeyAndWait(step.key));
    EXPECT_EQ(step.wantText, edit_->GetValue());
    if (step.wantFrom >= 0) {
      long from = -1, to = -1;
      edit_->GetSelection(&from, &to);
      EXPECT_EQ(step.wantFrom, from);
      EXPECT_EQ(step.wantTo, to);
    }
    if (step.wantClipboard != nullptr) {
      EXPECT_EQ(step.wantClipboard, ClipboardText());
    }
  }
}

// Undo works as a toggle here: the first Ctrl+Z takes away all three typed letters together, and
// the second restores them instead of going further back.
TEST_F(ExEditTest, TypingIsOneStepToUndo) {
  ASSERT_TRUE(Type("abc"));
  ASSERT_TRUE(Pump([&] { return edit_->GetValue() == "abc"; }));
  ASSERT_TRUE(KeyAndWait("ctrl+z"));
  EXPECT_EQ("", edit_->GetValue());
  ASSERT_TRUE(KeyAndWait("ctrl+z"));
  EXPECT_EQ("abc", edit_->GetValue());
}

// The list of notes is not cleared after Enter, so the final count of one also shows that Tab, the
// arrows and Shift+Tab sent no notification of their own.
TEST_F(ExEditTest, EnterReportsOnceAndInsertsNothingTabAndArrowsStay) {
  edit_->ChangeValue("value");
  edit_->SetInsertionPointEnd();
  ASSERT_TRUE(KeyAndWait("Return"));
  EXPECT_EQ(std::vector<int>{EXEN_RETURN}, panel_->notes);
  EXPECT_EQ("value", edit_->GetValue());
  for (const char* key : {"Tab", "Down", "Up", "shift+Tab"}) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(KeyAndWait(key));
    EXPECT_EQ(edit_, wxWindow::FindFocus());
    EXPECT_EQ("value", edit_->GetValue());
  }
  EXPECT_EQ(1u, panel_->notes.size());
}

// The selection from 2 to 4, set by the program, serves as the mark. A click that placed a caret
// would collapse it and a drag that selected would replace it, so finding 2 and 4 at the end rules
// out both.
TEST_F(DisplayTest, StaticEditClicksNeitherPlaceACaretNorSelect) {
  auto* frame = NewFrame(wxSize(360, 100));
  auto* field = new CStaticEdit(frame, wxID_ANY, "a read-only looking text");
  ShowActive(frame);
  field->SetSelection(2, 4);
  const wxSize size = field->GetSize();
  // A click at the end, a double click on a word, a drag across.
  ASSERT_TRUE(Press(field, wxPoint(size.GetWidth() - 10, size.GetHeight() / 2)));
  ASSERT_TRUE(Release());
  ASSERT_TRUE(Press(field, wxPoint(40, size.GetHeight() / 2)));
  ASSERT_TRUE(Release());
  ASSERT_TRUE(Press(field, wxPoint(40, size.GetHeight() / 2)));
  ASSERT_TRUE(Release());
  ASSERT_TRUE(Press(field, wxPoint(20, size.GetHeight() / 2)));
  ASSERT_TRUE(MoveTo(field, wxPoint(150, size.GetHeight() / 2)));
  ASSERT_TRUE(Release());
  long from = -1, to = -1;
  field->GetSelection(&from, &to);
  EXPECT_EQ(2, from);
  EXPECT_EQ(4, to);
}

// The caption's pixels against the gradient's arithmetic.
class PropertyStaticTest : public DisplayTest {
 protected:
  // Swaps the outer bytes, because the gradient gives red in the lowest byte while the screenshot
  // has red in the highest. For example 0x00C08040 becomes 0x400000 + 0x8000 + 0xC0 = 0x4080C0.
  std::uint32_t Expected(const CaptionGradient& gradient, int x) const {
    const std::uint32_t colorref = gradient.ColorAt(x);
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
  }
  std::uint32_t ButtonFace() const {
    return ColourToColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  }
};

// Two widths are used so that both one-pixel and wider strips are checked against the screen. The
// frame is 700 pixels wide, which leaves room for the wide caption to grow to 600 from x = 10
// later on.
TEST_F(PropertyStaticTest, PixelsFollowTheGradientAndTheFirstOneIsKept) {
  auto* frame = NewFrame(wxSize(700, 160));
  auto* narrow = new CPropertyStatic(frame, wxID_ANY, "", wxPoint(10, 10), wxSize(100, 24));
  auto* wide = new CPropertyStatic(frame, wxID_ANY, "", wxPoint(10, 50), wxSize(400, 24));
  ShowActive(frame);
  const CaptionGradient narrowGradient(100, ButtonFace());
  const CaptionGradient wideGradient(400, ButtonFace());
  ASSERT_EQ(1, narrowGradient.GetStripWidth()) << "narrower than 128: one-pixel strips";
  ASSERT_EQ(3, wideGradient.GetStripWidth());

  struct Probe {
    CPropertyStatic* control;
    const CaptionGradient* gradient;
    std::vector<int> xs;
  };
  const Probe probes[] = {{narrow, &narrowGradient, {0, 1, 2, 10, 37, 50, 64, 98, 99}},
                          {wide, &wideGradient, {0, 1, 2, 4, 100, 133, 200, 256, 397, 398, 399}}};
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.control->GetSize().GetWidth());
    const qv_test::screen_image shot = Shot(probe.control);
    // The screenshot is indexed by screen coordinates, so each probe adds the control's own screen
    // position.
    const wxPoint origin = probe.control->GetScreenPosition();
    for (int x : probe.xs) {
      SCOPED_TRACE(x);
      EXPECT_EQ(Expected(*probe.gradient, x), shot.at(origin.x + x, origin.y + 12));
      // A second row, near the top edge, shows that the colour depends on x and not on the height
      // within the control.
      EXPECT_EQ(Expected(*probe.gradient, x), shot.at(origin.x + x, origin.y + 1));
    }
    EXPECT_EQ(0u, shot.at(origin.x, origin.y + 12)) << "black at the far left";
  }
  // The right edge carries the button face, nearly.
  EXPECT_TRUE(qv_test::near_colour(Expected(wideGradient, 399),
                                   Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)), 1));

  // Wider now: the picture of the first paint is drawn again as it was.
  wide->SetSize(600, 24);
  // Asks for a new paint after the resize, so the screenshot that follows shows what the control
  // draws at its new width.
  wide->Refresh();
  const qv_test::screen_image after = Shot(wide);
  const wxPoint origin = wide->GetScreenPosition();
  const CaptionGradient rebuilt(600, ButtonFace());
  // The probes stop at 399, the last column of the 400-pixel picture kept from the first paint.
  for (int x : {0, 100, 200, 300, 399}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Expected(wideGradient, x), after.at(origin.x + x, origin.y + 12));
  }
  // Guards the comparison above: if both gradients had the same colour at 300, the pixels could
  // not tell a kept picture from a rebuilt one.
  EXPECT_NE(Expected(rebuilt, 300), Expected(wideGradient, 300)) << "a rebuilt gradient would differ here";
  EXPECT_EQ(wxSize(400, 24), wide->GetBackgroundBitmap().GetSize());
}

TEST_F(PropertyStaticTest, TheCaptionShowsItsTextInTheButtonFace) {
  auto* frame = NewFrame(wxSize(400, 100));
  auto* panel = new wxPanel(frame);
  auto* caption = new CPropertyStatic(panel, wxID_ANY, "WWWW MMMM", wxPoint(10, 10), wxSize(300, 30));
  // Font name and height are set before the frame is shown, so they are in place for the first
  // paint.
  caption->faceName = "Arial";
  caption->fontHeight = 16;
  ShowActive(frame);
  const qv_test::screen_image shot = Shot(caption);
  const wxPoint origin = caption->GetScreenPosition();
  const std::uint32_t face = Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
  // The text starts 5 pixels in, over the dark part.
  EXPECT_GT(shot.count(origin.x + 5, origin.y, 80, 30, face, 40), 10);
  // The counted areas stay near the left end, where the gradient is still dark. Towards the right
  // it approaches the button face itself, and background pixels would be counted as text.
  EXPECT_EQ(0, shot.count(origin.x, origin.y, 5, 30, face, 40));
  // Vertically centred: text above and below the middle.
  EXPECT_GT(shot.count(origin.x + 5, origin.y + 8, 80, 7, face, 40), 0);
  // The control is 30 pixels high, so its middle lies at row 15: the line above counts rows 8 to
  // 14, this one rows 15 to 21. Text pushed to the top or bottom would leave one of the bands
  // empty.
  EXPECT_GT(shot.count(origin.x + 5, origin.y + 15, 80, 7, face, 40), 0);

  caption->SetLabel("");
  const qv_test::screen_image empty = Shot(caption);
  EXPECT_EQ(0, empty.count(origin.x + 5, origin.y, 60, 30, face, 40)) << "the whole control was repainted";
}

TEST_F(DisplayTest, StaticSplitterBarIgnoresTheMouse) {
  auto* frame = NewFrame(wxSize(420, 240));
  auto* splitter = new CStaticSplitterWnd(frame, wxID_ANY, wxDefaultPosition, wxSize(400, 200));
  auto* left = new wxPanel(splitter);
  auto* right = new wxPanel(splitter);
  left->SetBackgroundColour(wxColour(200, 0, 0));
  right->SetBackgroundColour(wxColour(0, 0, 200));
  // With the bar at 150 the left pane covers columns 0 to 149, column 150 is the gap, and the
  // right pane begins at 151.
  splitter->SplitVertically(left, right, 150);
  ShowActive(frame);
  // The panes get their sizes when the frame is laid out, so the positions below are read after
  // that has happened.
  ASSERT_TRUE(Pump([&] { return right->GetSize().GetWidth() > 100; }));
  ASSERT_EQ(150, splitter->GetSashPosition());
  EXPECT_EQ(150, left->GetSize().GetWidth());
  EXPECT_EQ(151, right->GetPosition().x) << "a gap of one pixel between the panes";
  EXPECT_EQ(0, left->GetPosition().x) << "no border";

  const int y = splitter->GetSize().GetHeight() / 2;
  ASSERT_TRUE(Press(splitter, wxPoint(150, y)));
  ASSERT_TRUE(MoveTo(splitter, wxPoint(220, y)));
  ASSERT_TRUE(MoveTo(splitter, wxPoint(260, y)));
  ASSERT_TRUE(Release());
  ASSERT_TRUE(MoveTo(splitter, wxPoint(150, y)));
  // In a plain wxSplitterWindow without a minimum pane size, a double click on the bar removes the
  // split, which is why IsSplit is checked as well as the position.
  ASSERT_TRUE(qv_test::xdo("click --repeat 2 --delay 80 1"));
  Settle();
  EXPECT_EQ(150, splitter->GetSashPosition());
  EXPECT_TRUE(splitter->IsSplit());
  EXPECT_EQ(150, left->GetSize().GetWidth());
  const qv_test::screen_image shot = Shot(splitter);
  const wxPoint origin = splitter->GetScreenPosition();
  // Reads the pixels on either side of the gap: 200 is 0xC8, so the left pane shows 0xC80000 and
  // the right one 0x0000C8. This catches a bar that was drawn elsewhere while its reported
  // position stayed the same.
  EXPECT_EQ(0xC80000u, shot.at(origin.x + 149, origin.y + y));
  EXPECT_EQ(0x0000C8u, shot.at(origin.x + 151, origin.y + y));
}

// Whether a menu of the toolkit's own (a field's text menu) shows in this
// process: it is shown while the press that asked for it is handled.
bool ToolkitMenuShown() {
  bool shown = false;
  // GTK puts a popup menu into a top-level window of its own, with the menu as that window's
  // single child. So a visible top-level window whose child is a menu means that one is open.
  GList* windows = gtk_window_list_toplevels();
  for (GList* window = windows; window != nullptr; window = window->next) {
    GtkWidget* child = GTK_IS_BIN(window->data) ? gtk_bin_get_child(GTK_BIN(window->data)) : nullptr;
    shown =
        shown || (gtk_widget_get_visible(GTK_WIDGET(window->data)) && child != nullptr && GTK_IS_MENU(child));
  }
  // Frees the list alone; the windows in it still belong to the toolkit.
  g_list_free(windows);
  return shown;
}

// A panel that writes down which child each menu request came from, and
// lets it go on (no window of the test takes it).
class MenuRequestPanel : public wxPanel {
 public:
  // Context menu events travel up from child to parent, so one handler on the panel hears the
  // requests of its children, and the event object tells which child asked. Skipping lets the
  // event go on as if the panel had not listened.
  explicit MenuRequestPanel(wxWindow* parent) : wxPanel(parent) {
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
      from.push_back(event.GetEventObject());
      event.Skip();
    });
  }
  std::vector<wxObject*> from;
};

// A read-only box is a list to choose from: neither a right-click nor the
// menu key shows the toolkit's text menu over it (Cut, Copy, Paste, all but
// greyed), and the request reaches its parent as from any other child. An
// editable box keeps its field's menu.
TEST_F(DisplayTest, AReadOnlyToolBarBoxShowsNoTextMenuAndPassesTheRequestOn) {
  auto* frame = NewFrame(wxSize(420, 120));
  auto* panel = new MenuRequestPanel(frame);
  auto* list = new CTBComboBox(panel, wxID_ANY, wxCB_READONLY, 160);
  for (const char* entry : {"All", "Alpha", "Beta"}) list->Append(entry);
  list->SetSelection(0);
  auto* field = new CTBComboBox(panel, wxID_ANY, wxCB_DROPDOWN, 160);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(list, 0, wxALL, 8);
  row->Add(field, 0, wxALL, 8);
  panel->SetSizer(row);
  ShowActive(frame);
  if (HasFatalFailure()) return;
  // A point near the left edge at half height, over the text and away from the drop-down button at
  // the right.
  const auto onText = [](wxWindow* box) { return wxPoint(20, box->GetSize().GetHeight() / 2); };

  // The editable box goes first as a counter-check: it proves that ToolkitMenuShown can see such a
  // menu, without which the later "not shown" results would mean little.
  ASSERT_TRUE(Click(field, onText(field), 3));
  ASSERT_TRUE(Pump([&] { return ToolkitMenuShown(); })) << "the editable box's own menu";
  EXPECT_EQ(panel->from, std::vector<wxObject*>{field});
  ASSERT_TRUE(Keys("Escape"));
  // The menu must be gone before the next request, as an open one takes the keyboard and mouse for
  // itself.
  ASSERT_TRUE(Pump([&] { return !ToolkitMenuShown(); }));

  struct Request {
    const char* name;
    std::function<bool()> ask;
  };
  const Request requests[] = {
      {"a right-click", [&] { return Click(list, onText(list), 3); }},
      {"the menu key with the keyboard in it",
       [&] {
         // The menu key goes to whatever has the keyboard, so the box must have it before the key
         // is pressed.
         list->SetFocus();
         return Pump([&] { return list->HasFocus(); }) && KeyAndWait("Menu");
       }},
  };
  for (const Request& request : requests) {
    SCOPED_TRACE(request.name);
    // Drops the request of the editable box and that of the previous round, so the list can be
    // compared with exactly one entry.
    panel->from.clear();
    ASSERT_TRUE(request.ask());
    ASSERT_TRUE(Pump([&] { return !panel->from.empty(); })) << "the parent hears the request";
    // Leaves time for a second request or a late menu to appear, so that the two checks below do
    // not pass merely by being early.
    Settle();
    EXPECT_FALSE(ToolkitMenuShown());
    EXPECT_EQ(panel->from, std::vector<wxObject*>{list}) << "once, from the box";
    // The expectation above does not end the test, so a menu that did appear is closed here and
    // cannot swallow the next request.
    if (ToolkitMenuShown()) {
      ASSERT_TRUE(Keys("Escape"));
      ASSERT_TRUE(Pump([&] { return !ToolkitMenuShown(); }));
    }
  }
  EXPECT_EQ(list->GetSelection(), 0);
}

TEST_F(DisplayTest, PropertyGridDropDownChoiceSetsTheValueThenNotifiesOnce) {
  auto* frame = NewFrame(wxSize(420, 260));
  auto* panel = new NotePanel(frame);
  auto* grid = new CExMFCPropertyGridCtrl(panel, wxID_ANY, wxPoint(0, 0), wxSize(400, 220));
  wxPGChoices modes;
  modes.Add("Off", 0);
  modes.Add("On", 1);
  modes.Add("Auto", 2);
  wxPGProperty* mode = grid->Append(new wxEnumProperty("Mode", "Mode", modes, 0));
  wxPGProperty* name = grid->Append(new wxStringProperty("Name", "Name", "first"));
  std::vector<wxString> valueAtNote;
  // Reads the property while the notification is being delivered, which settles the order: a
  // notification sent before the value was stored would record "Off".
  panel->onNote = [&](ControlNotifyEvent&) { valueAtNote.push_back(mode->GetValueAsString()); };
  ShowActive(frame);

  // A typed value: no drop-down, no notification.
  const wxRect nameRect = grid->GetPropertyRect(name, name);
  // Twenty pixels right of the splitter lies in the value column, and half the row's height down
  // is inside the row of this property.
  ASSERT_TRUE(Click(grid, wxPoint(grid->GetSplitterPosition() + 20, nameRect.y + nameRect.height / 2)));
  // Selecting a property and creating its editor are both waited for, since the keys that follow
  // are meant for the editor.
  ASSERT_TRUE(Pump([&] { return grid->GetSelection() == name && grid->GetEditorControl() != nullptr; }));
  ASSERT_TRUE(Keys("ctrl+a"));
  ASSERT_TRUE(Type("second"));
  ASSERT_TRUE(KeyAndWait("Return"));
  ASSERT_TRUE(Pump([&] { return name->GetValueAsString() == "second"; }));
  EXPECT_TRUE(panel->notes.empty());

  // The drop-down: opened, an entry chosen.
  const wxRect modeRect = grid->GetPropertyRect(mode, mode);
  ASSERT_TRUE(Click(grid, wxPoint(grid->GetSplitterPosition() + 20, modeRect.y + modeRect.height / 2)));
  ASSERT_TRUE(Pump([&] { return grid->GetSelection() == mode && grid->GetEditorControl() != nullptr; }));
  wxWindow* editor = grid->GetEditorControl();
  // Eight pixels from the right edge of the editor is where its drop-down button lies.
  ASSERT_TRUE(Click(editor, wxPoint(editor->GetSize().GetWidth() - 8, editor->GetSize().GetHeight() / 2)));
  // The property starts at "Off", the first of three entries, so two steps down reach "Auto" and
  // Return takes it.
  ASSERT_TRUE(Keys("Down Down Return"));
  ASSERT_TRUE(Pump([&] { return !panel->notes.empty(); }));
  ASSERT_TRUE(KeyAndWait("shift"));  // marker: everything before it was handled
  EXPECT_EQ(std::vector<int>{EXPGN_OPTIONSELECTED}, panel->notes) << "once";
  EXPECT_EQ("Auto", mode->GetValueAsString());
  EXPECT_EQ(std::vector<wxString>{"Auto"}, valueAtNote) << "the property had its value before the note";
}

}  // namespace

namespace {

TEST_F(DisplayTest, ExStatusBarFieldsReachTwoPixelsHigher) {
  auto* plainFrame = NewFrame(wxSize(400, 160));
  auto* exFrame = NewFrame(wxSize(400, 160));
  auto* plain = new wxStatusBar(plainFrame, wxID_ANY);
  auto* ex = new CExStatusBar(exFrame, wxID_ANY);
  // Both bars get the same fields and minimum height, so a difference between their field
  // rectangles can come only from CExStatusBar.
  for (wxStatusBar* bar : std::vector<wxStatusBar*>{plain, ex}) {
    bar->SetFieldsCount(2);
    bar->SetMinHeight(30);
  }
  plainFrame->SetStatusBar(plain);
  exFrame->SetStatusBar(ex);
  ShowActive(plainFrame);
  ShowActive(exFrame);
  // Rectangles of bars that differ in size could not be compared, so the test stops here if the
  // sizes are unequal.
  ASSERT_EQ(plain->GetSize(), ex->GetSize()) << "the same borders and size";
  for (int field = 0; field < 2; ++field) {
    SCOPED_TRACE(field);
    wxRect a, b;
    ASSERT_TRUE(plain->GetFieldRect(field, a));
    ASSERT_TRUE(ex->GetFieldRect(field, b));
    // The top moves up by 2 and the height grows by 2, so the bottom stays put: a field at y 4
    // with height 22 becomes y 2 with height 24, and both end at row 25.
    EXPECT_EQ(a.y - 2, b.y);
    EXPECT_EQ(a.height + 2, b.height);
    EXPECT_EQ(a.GetBottom(), b.GetBottom());
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.width, b.width);
  }
}

}  // namespace
