// The main window's ribbon bar and status bar, and the controls together,
// in test frames under the window manager, driven with real clicks and keys
// and checked on the screen: the ribbon's short menu and what its entries
// do, the validation pane's states and its click, the progress bar hidden
// in its room, and one frame with the address bar, three tabs and the
// status bar, region by region.
#include <gtk/gtk.h>
#include <wx/panel.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <string>
#include <vector>

#include "app/controls/command_menu.h"
#include "app/controls/control_ids.h"
#include "app/controls/resource_images.h"
#include "app/controls/ribbon_address_bar.h"
#include "app/controls/tabbed_view.h"
#include "app/shell/qv_ribbon_bar.h"
#include "app/shell/qv_ribbon_status_bar.h"
#include "app/shell/shell_ids.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// The pictures of the validation pane, by their main colour.
constexpr std::uint32_t kNotValidatedGrey = 0x808080;
constexpr std::uint32_t kValidGreen = 0x00A000;
constexpr std::uint32_t kInvalidRed = 0xC80000;

// Stacks the quick-access row, the ribbon and a filler panel in one vertical sizer. A move of the
// row then shows as a change in the windows' y positions, and a shrinking ribbon as the filler
// moving up.
class RibbonBarTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // An ASSERT that fails in the base class returns only from the base SetUp, so without this
    // check the code below would go on to build windows on a display that is not there.
    if (HasFatalFailure()) return;
    frame_ = NewFrame(wxSize(640, 400));
    auto* column = new wxBoxSizer(wxVERTICAL);
    quickAccess_ = new wxPanel(frame_, wxID_ANY, wxDefaultPosition, wxSize(-1, 24));
    // 90, 140, 90 is 0x5A8C5A in hex, the value the first test counts on the screen; the two must
    // be changed together.
    quickAccess_->SetBackgroundColour(wxColour(90, 140, 90));
    ribbon_ = new CQVRibbonBar(frame_, wxID_ANY);
    auto* page = new wxRibbonPage(ribbon_, wxID_ANY, "Home");
    new wxRibbonPage(ribbon_, wxID_ANY, "Options");
    auto* panel = new wxRibbonPanel(page, wxID_ANY, "Navigate");
    auto* buttons = new wxRibbonButtonBar(panel);
    wxImage picture(32, 32);
    picture.SetRGB(wxRect(0, 0, 32, 32), 40, 80, 160);
    buttons->AddButton(wxID_ANY, "Back", wxBitmap(picture));
    // Realize lays out the pages, panels and buttons, so it comes after the last of them has been
    // added.
    ribbon_->Realize();
    rest_ = new wxPanel(frame_);
    column->Add(quickAccess_, 0, wxEXPAND);
    column->Add(ribbon_, 0, wxEXPAND);
    // Proportion 1 gives this panel whatever height the two windows above leave over, so its y
    // position follows the ribbon's height.
    column->Add(rest_, 1, wxEXPAND);
    frame_->SetSizer(column);
    ribbon_->SetQuickAccessBar(quickAccess_);
    frame_->Layout();
    ShowActive(frame_);
  }

  // Right-clicks at a point of a window, records the menu's entries while
  // it is open ("id text", "-", a checked entry marked " [x]") and presses
  // keys in it; returns once the menu has closed.
  std::vector<std::string> RunMenu(wxWindow* window, const wxPoint& at, const std::string& keys) {
    std::vector<std::string> entries;
    // Runs while the menu is open. The entries are recorded before the keys are sent, so they show
    // the state before the choice: a checked entry is one that was on already.
    auto opened = [&](wxMenuEvent& event) {
      event.Skip();
      // Only the first menu to open counts; a later event would add to the list and send the keys
      // a second time.
      if (!entries.empty() || event.GetMenu() == nullptr) return;
      for (wxMenuItem* item : event.GetMenu()->GetMenuItems()) {
        if (item->IsSeparator()) {
          entries.push_back("-");
          continue;
        }
        // CommandIdOf turns the item's wx id back into the command's number, so an entry reads
        // like "-108 Minimize the Ribbon [x]". IsCheckable is asked first because IsChecked is
        // meant for checkable items only.
        entries.push_back(std::to_string(CommandIdOf(item->GetId())) + " " +
                          item->GetItemLabelText().ToStdString() +
                          (item->IsCheckable() && item->IsChecked() ? " [x]" : ""));
      }
      qv_test::xdo("key " + keys);
    };
    // The handler sits on the ribbon even when the click lands on a page, so a page's menu is
    // recorded only if its open event arrives at the ribbon.
    ribbon_->Bind(wxEVT_MENU_OPEN, opened);
    EXPECT_TRUE(Click(window, at, 3));
    EXPECT_TRUE(Pump([&] { return !entries.empty(); }));
    // The handler refers to this call's locals, so it must be off before the function returns.
    // Unbind finds it because it gets the same named object that Bind got.
    ribbon_->Unbind(wxEVT_MENU_OPEN, opened);
    Settle();
    return entries;
  }
  // A point of the ribbon's tab row, right of its tabs.
  wxPoint TabRow() const { return wxPoint(ribbon_->GetSize().GetWidth() - 60, 8); }

  // The windows belong to their wx parents, so the fixture keeps plain pointers and deletes none
  // of them.
  qv_test::TestFrame* frame_ = nullptr;
  wxPanel* quickAccess_ = nullptr;
  CQVRibbonBar* ribbon_ = nullptr;
  wxPanel* rest_ = nullptr;
};

TEST_F(RibbonBarTest, TheMenuMovesTheQuickAccessRowAndItsTextFollows) {
  ASSERT_LT(quickAccess_->GetPosition().y, ribbon_->GetPosition().y);
  // Down selects the first entry and Return runs it. The same keys serve for the way back, because
  // that entry keeps its place and its command and changes only its text.
  auto entries = RunMenu(ribbon_, TabRow(), "Down Return");
  EXPECT_EQ((std::vector<std::string>{"-107 Show Below the Ribbon", "-", "-108 Minimize the Ribbon"}),
            entries);
  ASSERT_TRUE(Pump([&] { return quickAccess_->GetPosition().y > ribbon_->GetPosition().y; }));
  EXPECT_FALSE(ribbon_->IsQuickAccessToolbarOnTop());
  // wxRect's bottom is the last row inside the rectangle, hence the + 1: a ribbon at y 0 with a
  // height of 120 has its bottom at 119, and the row must start at 120.
  EXPECT_EQ(ribbon_->GetRect().GetBottom() + 1, quickAccess_->GetPosition().y) << "right below the ribbon";
  // The screen agrees: the row's colour now shows below the ribbon.
  const wxRect row = quickAccess_->GetScreenRect();
  // Each pixel of the row must have the colour, with nothing drawn over it: a row of 640 by 24
  // needs all 15360.
  EXPECT_EQ(row.width * row.height, Shot(frame_).count(row.x, row.y, row.width, row.height, 0x5A8C5A));

  entries = RunMenu(ribbon_, TabRow(), "Down Return");
  EXPECT_EQ("-107 Show Above the Ribbon", entries.front());
  ASSERT_TRUE(Pump([&] { return quickAccess_->GetPosition().y < ribbon_->GetPosition().y; }));
  EXPECT_TRUE(ribbon_->IsQuickAccessToolbarOnTop());
  EXPECT_TRUE(frame_->commands.empty()) << "the ribbon's own commands stay in the ribbon";
}

TEST_F(RibbonBarTest, MinimizeTwiceLeavesTheRibbonAsItWasAndIsCheckedWhileMinimised) {
  // Taken before the first menu, as the height the ribbon must come back to at the end.
  const int pinnedHeight = ribbon_->GetSize().GetHeight();
  auto entries = RunMenu(ribbon_, TabRow(), "Up Return");  // the last entry
  ASSERT_EQ(3u, entries.size());
  EXPECT_EQ("-108 Minimize the Ribbon", entries.back());
  ASSERT_TRUE(Pump([&] { return ribbon_->IsMinimized(); }));
  EXPECT_TRUE(Pump([&] { return ribbon_->GetSize().GetHeight() < pinnedHeight; })) << "its panels are gone";
  // The row is still on top, so the filler started at the sum of both heights, for example 24 +
  // 120 = 144. A smaller y shows that the sizer was laid out again and the freed room was given
  // away.
  EXPECT_LT(rest_->GetPosition().y, pinnedHeight + quickAccess_->GetSize().GetHeight());

  entries = RunMenu(ribbon_, TabRow(), "Up Return");
  // The check mark belongs to the state the first choice left behind, since the entries are read
  // before this second choice takes effect.
  EXPECT_EQ("-108 Minimize the Ribbon [x]", entries.back());
  ASSERT_TRUE(Pump([&] { return !ribbon_->IsMinimized(); }));
  // wxWidgets also has an expanded mode that shows the panels only for a while, so the test asks
  // for the pinned mode by name.
  EXPECT_EQ(wxRIBBON_BAR_PINNED, ribbon_->GetDisplayMode());
  EXPECT_TRUE(Pump([&] { return ribbon_->GetSize().GetHeight() == pinnedHeight; }));
}

TEST_F(RibbonBarTest, APageOfTheRibbonAsksForTheSameMenu) {
  wxRibbonPage* page = ribbon_->GetPage(0);
  // The point is measured in the page's own window, 20 pixels in from its right edge and at half
  // its height, so the click goes to the page and not to the ribbon's tab row.
  const auto entries =
      RunMenu(page, wxPoint(page->GetSize().GetWidth() - 20, page->GetSize().GetHeight() / 2), "Escape");
  EXPECT_EQ((std::vector<std::string>{"-107 Show Below the Ribbon", "-", "-108 Minimize the Ribbon"}),
            entries);
  EXPECT_TRUE(ribbon_->IsQuickAccessToolbarOnTop()) << "closed without a choice: nothing changed";
}

class StatusBarTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    // The folder has to be set before BuildElements, which loads the pictures. It is a setting of
    // the whole process and outlives the fixture, so TearDown clears it.
    SetResourceFolder(QV_OUTPUT_DIR "/data");
    frame_ = NewFrame(wxSize(640, 240));
    status_ = new CQVRibbonStatusBar(frame_);
    frame_->SetStatusBar(status_);
    status_->BuildElements();
    frame_->SetStatusText("Ready");
    ShowActive(frame_);
  }
  void TearDown() override {
    DisplayTest::TearDown();
    SetResourceFolder(wxString());
  }

  qv_test::TestFrame* frame_ = nullptr;
  CQVRibbonStatusBar* status_ = nullptr;
};

TEST_F(StatusBarTest, TheValidationPaneShowsEachState) {
  CExMFCRibbonStatusBarPane* pane = status_->GetValidationPane();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(ID_VALIDATE_PAGE, pane->GetCommandId());
  EXPECT_EQ("Validator", pane->GetName());
  // The first four fields are the arguments of ShowValidationState in their order; the last two
  // are what the pane must then show.
  struct Case {
    int running, valid, errors, warnings;
    const char* text;
    std::uint32_t picture;
  };
  // Each case needs another picture than the one before, so a stale screen cannot satisfy the wait
  // below. The last case also carries a valid value and counts, to show that a nonzero running
  // value overrides them.
  const Case cases[] = {
      {0, 1, 0, 3, "0 error(s)\n3 warning(s)", kValidGreen},
      {0, 0, 5, 0, "5 error(s)\n0 warning(s)", kInvalidRed},
      {1, 2, 3, 4, "Not validated", kNotValidatedGrey},
  };
  const std::uint32_t text = Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    status_->ShowValidationState(c.running, c.valid, c.errors, c.warnings);
    EXPECT_EQ(c.text, pane->GetText());
    const wxRect area = pane->GetScreenRect();
    // Painted with the next frame of the display.
    qv_test::screen_image shot;
    EXPECT_TRUE(Pump([&] {
      shot = Shot(frame_);
      return shot.count(area.x, area.y, 24, area.height, c.picture, 8) > 40;
    })) << "the state's picture";
    // The pictures of the other states must be gone, not just covered in part; up to four stray
    // pixels are let through.
    for (std::uint32_t other : {kValidGreen, kInvalidRed, kNotValidatedGrey}) {
      if (other != c.picture) {
        EXPECT_LT(shot.count(area.x, area.y, 24, area.height, other, 8), 5);
      }
    }
    // Two lines of text leave ink in both halves of the pane, while a single line may sit on the
    // middle, so there only the sum is checked. The first 20 columns are left out because of the
    // picture. For a pane at y 200 with height 30 the middle is 215: the upper half covers rows
    // 200 to 214, the lower one rows 215 to 228.
    const int middle = area.y + area.height / 2;
    const int above = shot.count(area.x + 20, area.y, area.width - 20, middle - area.y, text, 60);
    const int below = shot.count(area.x + 20, middle, area.width - 20, area.GetBottom() - middle, text, 60);
    if (c.running == 0) {
      EXPECT_GT(above, 10) << "two lines of text";
      EXPECT_GT(below, 10);
    } else {
      EXPECT_GT(above + below, 10);
    }
  }
}

TEST_F(StatusBarTest, AClickOnThePaneRunsValidate) {
  status_->ShowValidationState(0, 1, 0, 3);
  CExMFCRibbonStatusBarPane* pane = status_->GetValidationPane();
  ASSERT_TRUE(Click(pane, wxPoint(pane->GetSize().GetWidth() / 2, pane->GetSize().GetHeight() / 2)));
  ASSERT_TRUE(Pump([&] { return frame_->CountOf(ID_VALIDATE_PAGE) == 1; }));
  // The whole list is compared, so a second command of another kind sent by the same click would
  // fail here.
  EXPECT_EQ(std::vector<int>{ID_VALIDATE_PAGE}, frame_->commands);
}

TEST_F(StatusBarTest, AHiddenProgressBarLeavesItsRoomBlank) {
  status_->ShowValidationState(0, 1, 0, 3);
  CExMFCRibbonProgressBar* progress = status_->GetProgressBar();
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(ID_LOAD_PROGRESS, progress->GetElementId());
  EXPECT_EQ(100, progress->GetRange());
  EXPECT_EQ(wxSize(150, 22), progress->GetSize());
  EXPECT_FALSE(progress->GetShown()) << "hidden at the start";
  const wxRect room = progress->GetScreenRect();
  const wxRect pane = status_->GetValidationPane()->GetScreenRect();
  // Counts the different colours in a rectangle; one colour means nothing is drawn there. wxRect's
  // right and bottom are the last column and row inside, so the loops leave those out: a room of
  // 150 by 22 is read as 149 by 21 pixels.
  auto distinctColours = [](const qv_test::screen_image& shot, const wxRect& r) {
    std::vector<std::uint32_t> seen;
    for (int y = r.y; y < r.GetBottom(); ++y)
      for (int x = r.x; x < r.GetRight(); ++x)
        if (std::find(seen.begin(), seen.end(), shot.at(x, y)) == seen.end()) seen.push_back(shot.at(x, y));
    return seen.size();
  };

  // Set while the bar is hidden: the value must not make it appear, and it must still be 40 once
  // the bar is shown.
  progress->SetValue(40);
  qv_test::screen_image shot;
  // Waits for the pane's picture as the sign that the status bar has been painted. Without it the
  // room could pass as blank just because nothing had been drawn yet.
  EXPECT_TRUE(Pump([&] {
    shot = Shot(frame_);
    return shot.count(pane.x, pane.y, 24, pane.height, kValidGreen, 8) > 40;
  })) << "the pane around it paints";
  EXPECT_EQ(1u, distinctColours(shot, room)) << "blank: the bar's own background only";

  progress->SetShown(true);
  EXPECT_TRUE(Pump([&] { return distinctColours(Shot(frame_), room) > 2; })) << "the bar shows";
  // The bar's room is the same whether it shows or not, so nothing beside it shifts when a load
  // begins or ends.
  EXPECT_EQ(room, progress->GetScreenRect()) << "in the same place";
  EXPECT_EQ(40, progress->GetValue());

  progress->SetShown(false);
  EXPECT_TRUE(Pump([&] { return distinctColours(Shot(frame_), room) == 1; }));
  EXPECT_EQ(room, progress->GetScreenRect());
}

// The pane's pictures come from the data folder; one that did not load (its
// file missing) is neither drawn nor measured: the text keeps the room of
// the pictures that did load, or starts at the pane's edge when none did.
TEST_F(DisplayTest, TheValidationPaneDrawsItsTextWithoutThePicturesThatDidNotLoad) {
  struct Case {
    const char* name;
    std::vector<unsigned int> loaded;
  };
  // Lists the pictures that are copied into the otherwise empty data folder; each is a file named
  // after its resource number.
  const Case cases[] = {{"no picture", {}}, {"the valid picture alone", {IDI_VALID}}};
  const std::uint32_t text = Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qv_test::temp_dir data;
    for (unsigned int id : c.loaded) {
      const std::string name = std::to_string(id) + ".png";
      boost::filesystem::copy_file(QV_OUTPUT_DIR "/data/" + name, data.file(name));
    }
    SetResourceFolder(data.path().string());
    auto* frame = NewFrame(wxSize(640, 200));
    auto* status = new CQVRibbonStatusBar(frame);
    frame->SetStatusBar(status);
    status->BuildElements();
    // Cleared straight after loading, so a failed ASSERT further down cannot leave the setting
    // pointing at a temporary folder that is about to go.
    SetResourceFolder(wxString());
    status->ShowValidationState(1, 0, 0, 0);  // "Not validated": its picture is missing in both cases
    ShowActive(frame);
    CExMFCRibbonStatusBarPane* pane = status->GetValidationPane();
    // The pictures' size, as the status bar loads them.
    int iconSize = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X, status);
    // GetMetric gives -1 for a metric the platform does not know, so a usual size stands in.
    if (iconSize <= 0) iconSize = 16;
    // The columns that must stay free of text, one less than the picture's width: 15 for a picture
    // of 16. With no picture loaded there are none.
    const int room = c.loaded.empty() ? 0 : iconSize - 1;
    const wxRect area = pane->GetScreenRect();
    qv_test::screen_image shot;
    ASSERT_TRUE(Pump([&] {
      shot = Shot(frame);
      return shot.count(area.x, area.y, area.width, area.height, text, 60) > 10;
    })) << "the text";
    if (room == 0) {
      EXPECT_GT(shot.count(area.x, area.y, 12, area.height, text, 60), 2) << "at the pane's edge";
    } else {
      EXPECT_EQ(shot.count(area.x, area.y, room, area.height, text, 60), 0) << "beside the pictures' room";
      // Switching to the valid state must bring up the one picture that was copied, which shows
      // that the blank room belonged to the missing picture alone.
      status->ShowValidationState(0, 1, 0, 3);
      EXPECT_TRUE(Pump([&] {
        return Shot(frame).count(area.x, area.y, 24, area.height, kValidGreen, 8) > 40;
      })) << "the picture that loaded";
    }
    // The next case opens a frame of its own, and this one must be off the screen before that
    // frame is photographed.
    frame->Hide();
    Settle();
  }
}

// ValidationText is static and needs no window, so this is a plain TEST. Any nonzero first
// argument, -1 included, gives "Not validated" whatever the counts are.
TEST(ValidationTextTest, FormatsTheCounts) {
  EXPECT_EQ("0 error(s)\n3 warning(s)", CQVRibbonStatusBar::ValidationText(0, 0, 3));
  EXPECT_EQ("12 error(s)\n0 warning(s)", CQVRibbonStatusBar::ValidationText(0, 12, 0));
  EXPECT_EQ("Not validated", CQVRibbonStatusBar::ValidationText(1, 3, 4));
  EXPECT_EQ("Not validated", CQVRibbonStatusBar::ValidationText(-1, 0, 0));
}

// The program's controls together: the address bar in a strip, three tabs,
// the status bar with its pane and a progress bar that shows.
class NoteView : public CView {
  // The class information lets AddView create the view from wxCLASSINFO(NoteView) alone, without a
  // constructor call here.
  wxDECLARE_DYNAMIC_CLASS(NoteView);

 public:
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
              const wxString& name) override {
    // The colour can be set only once the base class has made the window; if that fails, the
    // failure is passed on.
    if (!CView::Create(parent, id, pos, size, style, name)) return false;
    SetBackgroundColour(wxColour(255, 255, 255));
    return true;
  }
};
wxIMPLEMENT_DYNAMIC_CLASS(NoteView, CView);

TEST_F(DisplayTest, AFrameWithAddressBarTabsAndStatusBar) {
  SetResourceFolder(QV_OUTPUT_DIR "/data");
  auto* frame = NewFrame(wxSize(720, 480));
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* strip = new wxPanel(frame);
  strip->SetBackgroundColour(wxColour(220, 228, 240));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* bar = new CRibbonAddressBar(strip, ID_ADDRESS_BAR, 500);
  row->Add(bar, 0, wxALL, 6);
  strip->SetSizer(row);
  // Creation takes two steps: CreateByClass makes the object from its class information, and
  // Create then gives it a window. The cast holds because the class asked for is CTabbedView
  // itself.
  auto* tabs = static_cast<CTabbedView*>(CView::CreateByClass(wxCLASSINFO(CTabbedView)));
  ASSERT_TRUE(tabs->Create(frame, wxID_ANY));
  for (const char* label : {"Design", "View", "Compare"})
    ASSERT_GE(tabs->AddView(wxCLASSINFO(NoteView), label), 0);
  column->Add(strip, 0, wxEXPAND);
  column->Add(tabs, 1, wxEXPAND);
  frame->SetSizer(column);
  auto* status = new CQVRibbonStatusBar(frame);
  frame->SetStatusBar(status);
  status->BuildElements();
  status->ShowValidationState(0, 0, 5, 0);
  status->GetProgressBar()->SetValue(60);
  status->GetProgressBar()->SetShown(true);
  bar->SetEditText("http://127.0.0.1:1/page.html");
  frame->Layout();
  ShowActive(frame);
  wxAuiTabCtrl* strip_ = tabs->GetTabControl()->GetActiveTabCtrl();
  // The tabs' rectangles are filled in when the strip is laid out; a shot taken before the third
  // has a width would be measured against empty areas.
  ASSERT_TRUE(Pump([&] { return strip_->IsShownOnScreen() && strip_->GetPage(2).rect.width > 0; }));

  // All the checks below read this one shot, so they judge the same moment.
  const qv_test::screen_image shot = Shot(frame);
  const std::uint32_t text = 0x000000;
  // The address bar: its field's white with the address in dark text,
  // on the strip.
  const wxRect field = bar->GetEditCtrl()->GetScreenRect();
  EXPECT_GT(shot.count(field.x, field.y, field.width, field.height, 0xFFFFFF, 8),
            field.width * field.height / 2);
  EXPECT_GT(shot.count(field.x, field.y, field.width / 2, field.height, text, 90), 20) << "the address";
  const wxRect stripArea = strip->GetScreenRect();
  // The bar has a margin of 6 pixels, so the strip's top 4 rows show only its background, 220,
  // 228, 240 or 0xDCE4F0. More than three of the four rows' worth of pixels must have it.
  EXPECT_GT(shot.count(stripArea.x, stripArea.y, stripArea.width, 4, 0xDCE4F0), stripArea.width * 3);

  // The tabs: a strip at the bottom of the tab area with three labelled
  // tabs; the page above is the active view's white.
  const wxRect tabArea = tabs->GetScreenRect();
  const wxPoint stripOrigin = strip_->GetScreenPosition();
  EXPECT_GT(stripOrigin.y, tabArea.y + tabArea.height / 2);
  for (size_t i = 0; i < 3; ++i) {
    const wxRect tab = strip_->GetPage(i).rect;
    // The tab's rectangle is relative to the strip, so the strip's screen position is added to it.
    EXPECT_GT(shot.count(stripOrigin.x + tab.x, stripOrigin.y + tab.y, tab.width, tab.height, text, 90), 10)
        << "tab " << i << " shows its label";
  }
  const wxRect page = tabs->GetTabView(0)->GetScreenRect();
  EXPECT_GT(shot.count(page.x, page.y, page.width, page.height, 0xFFFFFF), page.width * page.height * 9 / 10);

  // The status bar: the frame's text, the pane with the invalid page's
  // picture and two lines, and the progress bar drawn at 60.
  const wxRect pane = status->GetValidationPane()->GetScreenRect();
  EXPECT_GT(shot.count(pane.x, pane.y, 24, pane.height, kInvalidRed, 8), 40);
  const wxRect gauge = status->GetProgressBar()->GetScreenRect();
  const std::uint32_t fill = Rgb(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
  const int filledLeft = shot.count(gauge.x, gauge.y, gauge.width / 2, gauge.height, fill, 40);
  // With a width of 150 and a range of 100, the value 60 fills about 90 columns. The left half
  // ends at 75, inside the fill, and the last quarter starts at 112, beyond it; the columns
  // between are not judged.
  const int filledRight =
      shot.count(gauge.x + gauge.width * 3 / 4, gauge.y, gauge.width / 4, gauge.height, fill, 40);
  EXPECT_GT(filledLeft, 20) << "filled from the left";
  EXPECT_EQ(0, filledRight) << "up to 60 of 100";
  EXPECT_GT(gauge.x, pane.x) << "the progress bar right of the pane";
  SetResourceFolder(wxString());
}

}  // namespace
