// A divider of the docking manager dragged with the real pointer while the
// manager lays its panes out again between the press and the first motion
// (a resize of the window, a pane shown or hidden: every layout makes the
// manager's parts anew, and the part the press took is freed). The drag
// goes on with the divider pressed, whatever the layout did to the other
// parts; a layout that took that divider away ends the drag and lets go of
// the mouse. The fault being guarded against: the drag went on with the
// freed part, which moved no divider or another one.
#include <wx/panel.h>
#include <wx/sizer.h>

#include <functional>
#include <memory>

#include "app/controls/ex_dock_art.h"
#include "app/controls/ex_docking_manager.h"
#include "tests/support/wx_display_test.h"

namespace {

using qv_test::DisplayTest;

class DockingDividerTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    frame_ = NewFrame(wxSize(800, 600));
    managed_ = new wxPanel(frame_, wxID_ANY);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(managed_, 1, wxEXPAND);
    frame_->SetSizer(column);
    docking_ = std::make_unique<CExDockingManager>();
    docking_->SetManagedWindow(managed_);
    docking_->SetArtProvider(new CExDockArt);
    docking_->SetCentreMinimum(wxSize(100, 100));
    centre_ = new wxPanel(managed_, wxID_ANY);
    bottom_ = new wxPanel(managed_, wxID_ANY);
    left_ = new wxPanel(managed_, wxID_ANY);
    docking_->AddPane(centre_, wxAuiPaneInfo().Name("centre").CenterPane());
    docking_->AddPane(
        bottom_,
        wxAuiPaneInfo().Name("bottom").Caption("bottom").Bottom().BestSize(400, 150).MinSize(100, 60));
    // Shown by some cases between the press and the motion: a dock laid out
    // before the bottom one.
    docking_->AddPane(
        left_, wxAuiPaneInfo().Name("left").Caption("left").Left().BestSize(180, 300).MinSize(80, 60).Hide());
    docking_->UpdateFitted();
    ShowActive(frame_);
  }

  void TearDown() override {
    if (docking_) docking_->UnInit();
    DisplayTest::TearDown();
    docking_.reset();
  }

  // A point of the divider above the bottom dock, in the managed window,
  // at from the window's right: each press somewhere else, so that no two
  // make a double-click.
  wxPoint Divider(int fromRight) const {
    const int sash = docking_->GetArtProvider()->GetMetric(wxAUI_DOCKART_SASH_SIZE);
    return wxPoint(managed_->GetClientSize().x - fromRight,
                   managed_->GetClientSize().y - docking_->GetDockDepth(bottom_) - sash / 2 - 1);
  }

  qv_test::TestFrame* frame_ = nullptr;
  wxPanel* managed_ = nullptr;
  wxPanel* centre_ = nullptr;
  wxPanel* bottom_ = nullptr;
  wxPanel* left_ = nullptr;
  std::unique_ptr<CExDockingManager> docking_;
};

TEST_F(DockingDividerTest, ALayoutBetweenThePressAndTheMotionLeavesTheDragOnTheDividerPressed) {
  struct Case {
    const char* name;
    std::function<void()> layout;
  };
  const Case cases[] = {
      {"a layout that keeps every part", [&] { docking_->Update(); }},
      {"the window resized", [&] { frame_->SetSize(frame_->GetSize() + wxSize(40, 0)); }},
      {"a dock shown before the divider's",
       [&] {
         docking_->GetPane(left_).Show();
         docking_->Update();
       }},
      {"a dock hidden before the divider's",
       [&] {
         docking_->GetPane(left_).Hide();
         docking_->Update();
       }},
  };
  int fromRight = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = docking_->GetDockDepth(bottom_);
    ASSERT_GT(before, 0);
    const wxPoint from = Divider(fromRight += 60);
    ASSERT_TRUE(Press(managed_, from));
    ASSERT_TRUE(managed_->HasCapture()) << "the press took the divider";
    c.layout();
    const int leftBefore = docking_->GetDockDepth(left_);
    ASSERT_TRUE(DragTo(managed_, from - wxPoint(0, 40)));
    ASSERT_TRUE(DragTo(managed_, from - wxPoint(0, 80)));
    EXPECT_NEAR(docking_->GetDockDepth(bottom_), before + 80, 2) << "the divider follows the pointer";
    EXPECT_EQ(docking_->GetDockDepth(left_), leftBefore) << "and no other divider does";
    ASSERT_TRUE(Release());
    EXPECT_TRUE(Pump([&] { return !managed_->HasCapture(); })) << "the mouse is let go of";
    EXPECT_NEAR(docking_->GetDockDepth(bottom_), before + 80, 2);
    EXPECT_EQ(docking_->GetPaneDepth(bottom_), docking_->GetDockDepth(bottom_)) << "kept as the pane's own";
    // The next case drags it back down.
    docking_->SetPaneDepth(bottom_, before);
    docking_->UpdateFitted();
    Settle();
  }
}

TEST_F(DockingDividerTest, ALayoutThatTookTheDividerAwayEndsTheDrag) {
  const int before = docking_->GetDockDepth(bottom_);
  ASSERT_GT(before, 0);
  const wxPoint from = Divider(100);
  ASSERT_TRUE(Press(managed_, from));
  ASSERT_TRUE(managed_->HasCapture());
  docking_->GetPane(bottom_).Hide();
  docking_->Update();
  ASSERT_TRUE(DragTo(managed_, from - wxPoint(0, 60)));
  EXPECT_TRUE(Pump([&] { return !managed_->HasCapture(); })) << "the mouse is let go of";
  ASSERT_TRUE(Release());
  docking_->GetPane(bottom_).Show();
  docking_->UpdateFitted();
  EXPECT_EQ(docking_->GetDockDepth(bottom_), before) << "the hidden pane comes back at its depth";
  // A new press on the divider drags it.
  const wxPoint again = Divider(300);
  ASSERT_TRUE(Press(managed_, again));
  ASSERT_TRUE(DragTo(managed_, again - wxPoint(0, 50)));
  ASSERT_TRUE(Release());
  EXPECT_TRUE(Pump([&] { return !managed_->HasCapture(); }));
  EXPECT_NEAR(docking_->GetDockDepth(bottom_), before + 50, 2);
}

}  // namespace
