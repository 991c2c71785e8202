// The shell's chrome bars and bar controls, in test frames on the private
// display with its window manager: the chrome colours as tables, the title
// bar's colours and its "Hide" menu, the tool-bar edit, label and combo box
// driven with real keys, the status bar's face and the logo's picture.

#include <wx/clipbrd.h>
#include <wx/panel.h>
#include <wx/ribbon/bar.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

#include "app/controls/chrome_colors.h"
#include "app/controls/control_notify.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/qv_title_bar.h"
#include "app/controls/qv_tool_bar.h"
#include "app/controls/resource_images.h"
#include "app/controls/tb_combo_box.h"
#include "app/controls/tb_edit.h"
#include "app/controls/tb_static.h"
#include "app/controls/tool_bar_resources.h"
#include "app/shell/qv_logo.h"
#include "app/shell/qv_status_bar.h"
#include "app/shell/ribbon_windows.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// The command the title bars' "Hide" sends to the main window.
constexpr int ID_HIDE_TITLE_BARS = 32969;

TEST(ChromeColorsTest, TitleBarColoursFromTheBarColours) {
  struct Case {
    const char* name;
    std::uint32_t face, text, wantText, wantBack;
  } cases[] = {
      {"white face wraps to 4", 0xFFFFFF, 0x000000, 0x000000, 0x040404},
      {"240 becomes 245", 0xF0F0F0, 0x000000, 0x000000, 0xF5F5F5},
      {"each part on its own", 0x00FB10, 0x000000, 0x000000, 0x050015},
      {"a text part of 201 gives the fixed grey", 0xF0F0F0, 0x0000C9, 0x6E6464, 0xF5F5F5},
      {"a blue part of 201 too", 0xF0F0F0, 0xC90000, 0x6E6464, 0xF5F5F5},
      {"parts of 200 stay", 0xF0F0F0, 0xC8C8C8, 0xC8C8C8, 0xF5F5F5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t text = 0, back = 0;
    ChromeColors::TitleBarColors(c.face, c.text, &text, &back);
    EXPECT_EQ(text, c.wantText);
    EXPECT_EQ(back, c.wantBack);
  }
  EXPECT_EQ(ChromeColors::EditFrameOf(ID_VIEW_APPLOOK_OFF_2007_BLUE), 0xF0DDD1u);
  EXPECT_EQ(ChromeColors::EditFrameOf(ID_VIEW_APPLOOK_DEFAULT), 0xEAE5E5u);
  EXPECT_EQ(GetChromeColors().GetEditFrame(), 0xEAE5E5u) << "the program's look";
}

class ChromeBarsTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    SetResourceFolder(QV_OUTPUT_DIR "/data");
    GetChromeColors().SetColours(wxColour(200, 220, 240), wxColour(20, 30, 40));
  }
  void TearDown() override {
    DisplayTest::TearDown();
    SetResourceFolder(wxString());
    GetChromeColors().SetColours(wxNullColour, wxNullColour);
  }
};

TEST_F(ChromeBarsTest, TheTitleBarPaintsInTheChromeColoursAndOffersHide) {
  qv_test::TestFrame* frame = NewFrame(wxSize(360, 160));
  auto* bar = new CQVTitleBar(frame);
  bar->SetMainWindow(frame);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(bar, 0, wxEXPAND);
  column->Add(new wxPanel(frame), 1, wxEXPAND);
  frame->SetSizer(column);
  ShowActive(frame);
  const wxRect area = bar->GetScreenRect();
  // Back: the face (200, 220, 240) with 5 added to each part.
  EXPECT_EQ(Shot(bar).count(area.x, area.y, area.width, area.height, 0xCDE1F5), area.width * area.height);

  std::vector<std::string> entries;
  auto opened = [&](wxMenuEvent& event) {
    event.Skip();
    if (!entries.empty() || event.GetMenu() == nullptr) return;
    for (wxMenuItem* item : event.GetMenu()->GetMenuItems())
      entries.push_back(item->GetItemLabelText().ToStdString());
    qv_test::xdo("key Down Return");
  };
  frame->Bind(wxEVT_MENU_OPEN, opened);
  ASSERT_TRUE(Click(bar, wxPoint(20, 5), 3));
  ASSERT_TRUE(Pump([&] { return frame->CountOf(ID_HIDE_TITLE_BARS) == 1; }));
  EXPECT_EQ(entries, std::vector<std::string>{"Hide"});
}

// A box sized for 70 pixels where drop-down button and frame take 21 keeps
// that room for its text here: a short choice shows as whole as in a box
// far wider.
TEST_F(ChromeBarsTest, ANarrowComboBoxKeepsTheRoomOfItsText) {
  qv_test::TestFrame* frame = NewFrame(wxSize(420, 160));
  auto* bar = new CQVToolBar;
  ASSERT_TRUE(bar->CreateToolBar(frame, IDR_PROJECT_MANAGER_BAR, 24, 24));
  const int width = ToolBarComboBoxWidthForText(*bar, 70);
  EXPECT_GE(width, 70);
  CTBComboBox* narrow = InsertToolBarComboBox(*bar, 4005, wxCB_READONLY, 0, width);
  CTBComboBox* wide = InsertToolBarComboBox(*bar, 4006, wxCB_READONLY, 1, width + 100);
  ASSERT_NE(narrow, nullptr);
  ASSERT_NE(wide, nullptr);
  for (CTBComboBox* box : {narrow, wide}) {
    box->Append("Universal");
    box->SetSelection(0);
  }
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(bar, 0, wxEXPAND);
  frame->SetSizer(column);
  ShowActive(frame);
  EXPECT_EQ(bar->GetItemRectByIndex(0).width, width);
  // The text's dark pixels, left of the drop-down button.
  const qv_test::screen_image shot = Shot(bar);
  const auto textPixels = [&](CTBComboBox* box) {
    const wxRect rect = box->GetScreenRect();
    return shot.count(rect.x, rect.y, width - 30, rect.height, 0x000000, 120);
  };
  EXPECT_GT(textPixels(wide), 20);
  EXPECT_EQ(textPixels(narrow), textPixels(wide)) << "the choice is cut";
}

TEST_F(ChromeBarsTest, ToolBarEditLabelAndComboBoxInTheirSlots) {
  qv_test::TestFrame* frame = NewFrame(wxSize(420, 160));
  auto* bar = new CQVToolBar;
  ASSERT_TRUE(bar->CreateToolBar(frame, IDR_PROJECT_MANAGER_BAR, 24, 24));
  CTBStatic* empty = InsertToolBarLabel(*bar, "", 0, 0, 4001);
  CTBEdit* edit = InsertToolBarEdit(*bar, 1, 4002);
  CTBComboBox* combo = InsertToolBarComboBox(*bar, 4003, wxCB_DROPDOWN, 2, 120);
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(InsertToolBarEdit(*bar, 7, 4004), nullptr) << "no such button";
  auto* field = new wxTextCtrl(frame, wxID_ANY, "elsewhere");
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(bar, 0, wxEXPAND);
  column->Add(field, 0, wxALL, 8);
  frame->SetSizer(column);
  std::vector<int> codes;
  bar->Bind(EVT_CONTROL_NOTIFY, [&](ControlNotifyEvent& note) {
    if (note.GetSender() == edit) codes.push_back(note.GetCode());
  });
  ShowActive(frame);

  // The label of an empty text takes no room; the edit's slot is 40 wide.
  EXPECT_EQ(bar->GetItemRectByIndex(0).width, 0);
  EXPECT_EQ(bar->GetItemRectByIndex(1).width, 40);
  EXPECT_EQ(bar->GetItemRectByIndex(2).width, 120);

  // The edit is framed in the edit-frame colour.
  const wxRect slot = edit->GetParent()->GetScreenRect();
  const qv_test::screen_image shot = Shot(bar);
  EXPECT_EQ(shot.count(slot.x, slot.y, slot.width, 1, 0xE5E5EA), slot.width) << "top edge";
  EXPECT_EQ(shot.count(slot.x, slot.y, 1, slot.height, 0xE5E5EA), slot.height) << "left edge";
  EXPECT_EQ(shot.count(slot.GetRight(), slot.y, 1, slot.height, 0xE5E5EA), slot.height) << "right edge";

  // Enter in the edit tells the bar (code 13) and gives the keyboard back.
  field->SetFocus();
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == field; }));
  ASSERT_TRUE(Click(edit, wxPoint(5, edit->GetSize().y / 2)));
  ASSERT_TRUE(Pump([&] { return wxWindow::FindFocus() == edit; }));
  ASSERT_TRUE(Type("12"));
  ASSERT_TRUE(KeyAndWait("Return"));
  EXPECT_EQ(codes, std::vector<int>{13});
  EXPECT_TRUE(Pump([&] { return wxWindow::FindFocus() == field; }));
  EXPECT_EQ(edit->GetValue(), "12") << "Enter is not typed";

  // Ctrl with A, X, V and Z acts on the combo box's field.
  combo->SetValue("abc");
  ASSERT_TRUE(Click(combo, wxPoint(10, combo->GetSize().y / 2)));
  ASSERT_TRUE(Pump([&] { return combo->HasFocus() || wxWindow::FindFocus() == combo; }));
  ASSERT_TRUE(KeyAndWait("ctrl+a"));
  long from = 0, to = 0;
  combo->GetSelection(&from, &to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 3);
  ASSERT_TRUE(KeyAndWait("ctrl+x"));
  EXPECT_TRUE(Pump([&] { return combo->GetValue().empty(); }));
  ASSERT_TRUE(KeyAndWait("ctrl+v"));
  EXPECT_TRUE(Pump([&] { return combo->GetValue() == "abc"; }));
  ASSERT_TRUE(KeyAndWait("ctrl+a"));
  ASSERT_TRUE(KeyAndWait("ctrl+c"));
  ASSERT_TRUE(Keys("End"));
  ASSERT_TRUE(KeyAndWait("ctrl+v"));
  EXPECT_TRUE(Pump([&] { return combo->GetValue() == "abcabc"; }));
}

TEST_F(ChromeBarsTest, TheStatusBarShowsTheFaceBelowItsTopAndTheLogoItsPicture) {
  qv_test::TestFrame* frame = NewFrame(wxSize(360, 200));
  auto* status = new CQVStatusBar(frame);
  frame->SetStatusBar(status);
  auto* logo = new CQVLogo(new wxPanel(frame), wxID_ANY, wxPoint(10, 10));
  logo->SetSize(logo->GetBestSize());
  ShowActive(frame);
  ASSERT_EQ(logo->GetSize(), wxSize(160, 60));

  const wxRect bar = status->GetScreenRect();
  const qv_test::screen_image shot = Shot(frame);
  // Left of the size grip and clear of the field's text: the face from y 2 on.
  const int faced = shot.count(bar.x + bar.width / 2, bar.y + 2, bar.width / 4, bar.height - 2, 0xC8DCF0);
  EXPECT_EQ(faced, (bar.width / 4) * (bar.height - 2));

  const wxImage picture = LoadResourceBitmap(IDB_LOGO).ConvertToImage();
  ASSERT_TRUE(picture.IsOk());
  const wxPoint at = logo->GetScreenPosition();
  int same = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 160; ++x) {
      const std::uint32_t want =
          (std::uint32_t(picture.GetRed(x, y)) << 16) | (picture.GetGreen(x, y) << 8) | picture.GetBlue(x, y);
      same += shot.at(at.x + x, at.y + y) == want;
    }
  }
  EXPECT_EQ(same, 160 * 60);
}

// The ribbon's windows keep the theme's answer for their kind: the same
// colours and font the toolkit gives a window of the kind that keeps none,
// each kind its own.
TEST_F(ChromeBarsTest, RibbonWindowsAnswerTheThemesDefaultsOfTheirKind) {
  qv_test::TestFrame* frame = NewFrame(wxSize(480, 160));
  auto* ribbon = new wxRibbonBar(frame, wxID_ANY);
  auto* page = new CQVRibbonPage(ribbon, wxID_ANY, "Home");
  auto* panel = new CQVRibbonPanel(page, wxID_ANY, "Navigate");
  auto* bar = new CQVRibbonButtonBar(panel, wxID_ANY);
  auto* plainPage = new wxRibbonPage(ribbon, wxID_ANY, "Options");
  auto* plainPanel = new wxRibbonPanel(plainPage, wxID_ANY, "View");
  auto* plainBar = new wxRibbonButtonBar(plainPanel, wxID_ANY);
  ribbon->Realize();
  ShowActive(frame);
  const std::pair<wxWindow*, wxWindow*> pairs[] = {{page, plainPage}, {panel, plainPanel}, {bar, plainBar}};
  for (const auto& [kept, plain] : pairs) {
    SCOPED_TRACE(plain->GetClassInfo()->GetClassName());
    for (int round = 0; round < 2; ++round) {
      const wxVisualAttributes want = plain->GetDefaultAttributes();
      const wxVisualAttributes got = kept->GetDefaultAttributes();
      EXPECT_EQ(got.colBg, want.colBg);
      EXPECT_EQ(got.colFg, want.colFg);
      EXPECT_EQ(got.font, want.font);
      EXPECT_EQ(kept->GetBackgroundColour(), plain->GetBackgroundColour());
    }
  }
}

}  // namespace
