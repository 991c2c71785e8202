// The frame and view containers in test frames: the two-column split as a
// table of sizes (with a real drag of its bar and the proportion kept in
// profile.ini across a close and a reopen), the child frame's one view, the
// view that hosts a frame, the empty view and the busy indicator.
#include <gtk/gtk.h>
#include <wx/animate.h>
#include <wx/fileconf.h>
#include <wx/generic/animate.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/controls/child_frame_wnd.h"
#include "app/controls/control_ids.h"
#include "app/controls/empty_view.h"
#include "app/controls/gui_helpers.h"
#include "app/controls/indicator_view.h"
#include "app/controls/resource_images.h"
#include "app/controls/view_frame_wnd.h"
#include "app/controls/view_split_2h.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// A view that writes down what its frame tells it.
class NoteView : public CView {
  wxDECLARE_DYNAMIC_CLASS(NoteView);

 public:
  void OnActivateView(bool activate, CView*, CView*) override { activations.push_back(activate); }
  void OnInitialUpdate() override { ++initialUpdates; }
  std::vector<bool> activations;
  int initialUpdates = 0;
};
wxIMPLEMENT_DYNAMIC_CLASS(NoteView, CView);

// A split of two empty panes that keeps its proportion in the profile.
class KeptSplit : public CViewSplit2H {
  wxDECLARE_DYNAMIC_CLASS(KeptSplit);

 public:
  KeptSplit() {
    m_pLeftClass = wxCLASSINFO(CEmptyView);
    m_pRightClass = wxCLASSINFO(NoteView);
    m_strSection = "Settings\\Split";
    m_strWidthEntry = "Width";
    m_strLeftWidthEntry = "Left";
  }
};
wxIMPLEMENT_DYNAMIC_CLASS(KeptSplit, CViewSplit2H);

// A frame whose view is made with the frame.
class NoteFrame : public CChildFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(NoteFrame);

 public:
  NoteFrame() { m_pViewClass = wxCLASSINFO(NoteView); }
};
wxIMPLEMENT_DYNAMIC_CLASS(NoteFrame, CChildFrameWnd);

// A view hosting a NoteFrame.
class FrameHost : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(FrameHost);

 public:
  FrameHost() { m_pFrameClass = wxCLASSINFO(NoteFrame); }
};
wxIMPLEMENT_DYNAMIC_CLASS(FrameHost, CViewFrameWnd);

// A view that asks to host something that is no frame.
class BadHost : public CViewFrameWnd {
  wxDECLARE_DYNAMIC_CLASS(BadHost);

 public:
  BadHost() { m_pFrameClass = wxCLASSINFO(NoteView); }
};
wxIMPLEMENT_DYNAMIC_CLASS(BadHost, CViewFrameWnd);

class ContainersTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    profilePath_ = dir_.file("profile.ini");
    UseProfile();
    frame_ = NewFrame(wxSize(1100, 420));
    ShowActive(frame_);
  }

  void TearDown() override {
    DisplayTest::TearDown();
    delete wxConfigBase::Set(nullptr);
  }

  // A fresh configuration object on profile.ini, as a new run of the
  // program reads it.
  void UseProfile() {
    delete wxConfigBase::Set(
        new wxFileConfig(wxString(), wxString(), profilePath_, wxString(), wxCONFIG_USE_LOCAL_FILE));
  }

  KeptSplit* NewSplit() {
    auto* split = static_cast<KeptSplit*>(CView::CreateByClass(wxCLASSINFO(KeptSplit)));
    EXPECT_TRUE(split->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(0, 0)));
    return split;
  }

  // Sizes the split as its parent's layout would, and lets it settle.
  void Resize(CViewSplit2H* split, int width) {
    split->SetSize(0, 0, width, 300);
    Settle();
  }

  qv_test::temp_dir dir_;
  std::string profilePath_;
  qv_test::TestFrame* frame_ = nullptr;
};

TEST_F(ContainersTest, TheSplitKeepsItsProportionAcrossSizes) {
  struct Case {
    const char* name;
    int savedTotal, savedLeft;               // -1: nothing saved
    std::vector<std::pair<int, int>> sizes;  // width, left width afterwards
  };
  const Case cases[] = {
      {"nothing saved: half, then the proportion", -1, -1, {{800, 400}, {1000, 500}, {600, 300}}},
      {"saved 250 of 1000", 1000, 250, {{800, 200}, {400, 100}}},
      {"10 pixels or less change nothing", -1, -1, {{800, 400}, {10, 400}, {4, 400}, {400, 200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wxConfigBase::Get()->DeleteAll();
    UseProfile();
    if (c.savedLeft >= 0) {
      wxConfigBase::Get()->Write("/Settings/Split/Width", c.savedTotal);
      wxConfigBase::Get()->Write("/Settings/Split/Left", c.savedLeft);
    }
    KeptSplit* split = NewSplit();
    for (const auto& size : c.sizes) {
      SCOPED_TRACE(size.first);
      Resize(split, size.first);
      EXPECT_EQ(size.second, split->GetLeftWidth());
      if (size.first > 10) {
        EXPECT_EQ(size.first, split->GetSplitter()->GetSize().x);
        EXPECT_EQ(size.second, split->GetLeftPane()->GetSize().x);
      }
    }
    split->Destroy();
  }
}

TEST_F(ContainersTest, ADraggedBarKeepsItsProportionAndComesBackNextRun) {
  KeptSplit* split = NewSplit();
  Resize(split, 1000);
  ASSERT_EQ(500, split->GetLeftWidth());
  // The user drags the bar from 500 to 300.
  CExSplitterWnd* splitter = split->GetSplitter();
  const int sash = splitter->GetSashSize();
  const int middle = 150;
  ASSERT_TRUE(Press(splitter, wxPoint(500 + sash / 2, middle)));
  for (int x : {450, 400, 350, 300}) ASSERT_TRUE(DragTo(splitter, wxPoint(x + sash / 2, middle)));
  ASSERT_TRUE(Release());
  ASSERT_TRUE(Pump([&] { return split->GetLeftWidth() == 300; })) << split->GetLeftWidth();
  Resize(split, 500);
  EXPECT_EQ(150, split->GetLeftWidth());
  // Closed: the total and the left column are in profile.ini.
  split->Destroy();
  Settle();
  wxConfigBase::Get()->Flush();
  UseProfile();
  EXPECT_EQ(500, wxConfigBase::Get()->ReadLong("/Settings/Split/Width", -1));
  EXPECT_EQ(150, wxConfigBase::Get()->ReadLong("/Settings/Split/Left", -1));
  // Reopened at another width: the same proportion.
  KeptSplit* again = NewSplit();
  Resize(again, 900);
  EXPECT_EQ(270, again->GetLeftWidth());
  again->Destroy();
}

TEST_F(ContainersTest, ASplitNeverSizedKeepsWhatTheLastRunSaved) {
  wxConfigBase::Get()->Write("/Settings/Split/Width", 1000);
  wxConfigBase::Get()->Write("/Settings/Split/Left", 250);
  wxConfigBase::Get()->Flush();
  KeptSplit* split = NewSplit();
  Resize(split, 6);  // collapsed all its life
  split->Destroy();
  Settle();
  UseProfile();
  EXPECT_EQ(1000, wxConfigBase::Get()->ReadLong("/Settings/Split/Width", -1));
  EXPECT_EQ(250, wxConfigBase::Get()->ReadLong("/Settings/Split/Left", -1));
}

TEST_F(ContainersTest, AChildFrameMakesItsViewOnce) {
  auto* frame = static_cast<NoteFrame*>(CChildFrameWnd::CreateByClass(wxCLASSINFO(NoteFrame)));
  ASSERT_TRUE(frame->Create(frame_, AFX_IDW_PANE_FIRST, wxDefaultPosition, wxDefaultSize, wxBORDER_SIMPLE));
  frame_->RecalcLayout();
  Settle();
  auto* first = dynamic_cast<NoteView*>(frame->GetChildView());
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(first, frame->GetActiveView());
  EXPECT_EQ((std::vector<bool>{true}), first->activations);
  EXPECT_EQ(AFX_IDW_PANE_FIRST, first->GetId());
  // The frame is a borderless panel inside the test frame, its view over
  // all of it.
  EXPECT_FALSE(frame->IsTopLevel());
  EXPECT_EQ(wxBORDER_NONE, frame->GetBorder());
  ASSERT_TRUE(Pump([&] { return first->GetSize() == frame->GetClientSize(); }));
  // A second view is refused; the first stays.
  EXPECT_FALSE(frame->CreateChildView(wxCLASSINFO(CEmptyView), true));
  EXPECT_EQ(first, frame->GetChildView());
  EXPECT_EQ(1u, frame->GetChildren().GetCount());
  EXPECT_THROW(CChildFrameWnd::CreateByClass(wxCLASSINFO(NoteView)), std::invalid_argument);

  // Another view switched in takes the main pane's place.
  auto* other = static_cast<NoteView*>(CView::CreateByClass(wxCLASSINFO(NoteView)));
  ASSERT_TRUE(other->Create(frame, 0));
  SwitchView(first, other, frame);
  Settle();
  EXPECT_EQ(other, frame->GetActiveView());
  EXPECT_EQ(1, other->initialUpdates);
  EXPECT_FALSE(first->IsShown());
  EXPECT_EQ(frame->GetClientSize(), other->GetSize());
  frame_->SetSize(wxSize(700, 380));
  ASSERT_TRUE(Pump([&] { return other->GetSize() == frame->GetClientSize() && frame->GetSize().x < 700; }));
}

TEST_F(ContainersTest, AFrameWithoutAViewClassWaitsForOne) {
  auto* frame = new CChildFrameWnd();
  ASSERT_TRUE(frame->Create(frame_, AFX_IDW_PANE_FIRST));
  EXPECT_EQ(nullptr, frame->GetChildView());
  EXPECT_FALSE(frame->CreateChildView(nullptr, true));
  EXPECT_THROW(frame->CreateChildView(wxCLASSINFO(CChildFrameWnd), true), std::invalid_argument);
  EXPECT_TRUE(frame->CreateChildView(wxCLASSINFO(NoteView), true));
  frame_->RecalcLayout();
  ASSERT_TRUE(Pump([&] { return frame->GetChildView()->GetSize() == frame->GetClientSize(); }));
  EXPECT_GT(frame->GetClientSize().x, 500);
}

TEST_F(ContainersTest, AViewHostsAFrameOverItsWholeArea) {
  auto* host = static_cast<FrameHost*>(CView::CreateByClass(wxCLASSINFO(FrameHost)));
  ASSERT_TRUE(host->Create(frame_, AFX_IDW_PANE_FIRST));
  frame_->RecalcLayout();
  CChildFrameWnd* hosted = host->GetFrame();
  ASSERT_NE(nullptr, hosted);
  EXPECT_EQ(host, hosted->GetParent());
  ASSERT_NE(nullptr, hosted->GetChildView());
  ASSERT_TRUE(Pump([&] { return hosted->GetRect() == wxRect(wxPoint(0, 0), host->GetClientSize()); }));
  host->SetSize(wxSize(300, 200));
  ASSERT_TRUE(Pump([&] { return hosted->GetSize() == wxSize(300, 200); }));
  EXPECT_EQ(wxSize(300, 200), hosted->GetChildView()->GetSize());

  auto* bad = static_cast<BadHost*>(CView::CreateByClass(wxCLASSINFO(BadHost)));
  EXPECT_THROW(bad->Create(frame_, wxID_ANY), std::invalid_argument);
  bad->Destroy();
}

TEST_F(ContainersTest, TheEmptyViewDrawsNothingOfItsOwn) {
  auto* view = static_cast<CEmptyView*>(CView::CreateByClass(wxCLASSINFO(CEmptyView)));
  ASSERT_TRUE(view->Create(frame_, AFX_IDW_PANE_FIRST, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN));
  frame_->RecalcLayout();
  Settle();
  EXPECT_EQ(wxBORDER_NONE, view->GetBorder());
  const qv_test::screen_image shot = Shot(view);
  ASSERT_FALSE(shot.empty());
  const std::uint32_t background = shot.at(shot.x + 5, shot.y + 5);
  EXPECT_EQ(shot.width * shot.height, shot.count(shot.x, shot.y, shot.width, shot.height, background));
}

class IndicatorTest : public ContainersTest {
 protected:
  void SetUp() override {
    ContainersTest::SetUp();
    if (HasFatalFailure()) return;
    SetResourceFolder(QV_OUTPUT_DIR "/data");
    view_ = static_cast<CIndicatorView*>(CView::CreateByClass(wxCLASSINFO(CIndicatorView)));
    // Beside it, room for a click that is seen.
    ASSERT_TRUE(view_->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 300),
                              wxBORDER_SUNKEN | wxVSCROLL | wxHSCROLL));
    view_->OnInitialUpdate();
    Settle();
  }
  void TearDown() override {
    SetResourceFolder(wxString());
    ContainersTest::TearDown();
  }
  CIndicatorView* view_ = nullptr;
};

TEST_F(IndicatorTest, ShowsItsPictureMovingWithoutBorderOrBars) {
  ASSERT_TRUE(view_->HasPicture());
  EXPECT_EQ(wxBORDER_NONE, view_->GetBorder());
  EXPECT_FALSE(view_->HasScrollbar(wxVERTICAL));
  EXPECT_FALSE(view_->HasScrollbar(wxHORIZONTAL));
  EXPECT_FALSE(view_->IsEnabled());
  // The picture sits in the middle of the view.
  const wxRect picture = view_->GetAnimationCtrl()->GetRect();
  const wxSize client = view_->GetClientSize();
  EXPECT_NEAR(client.x / 2, picture.x + picture.width / 2, 1);
  EXPECT_NEAR(client.y / 2, picture.y + picture.height / 2, 1);
  // Two looks a moment apart show different frames.
  const qv_test::screen_image first = Shot(view_->GetAnimationCtrl());
  ASSERT_FALSE(first.empty());
  ASSERT_TRUE(Pump([&] { return Shot(view_->GetAnimationCtrl()).pixels != first.pixels; }));
  // The edge of the view is its plain background: no border drawn.
  const qv_test::screen_image whole = Shot(view_);
  const std::uint32_t background = whole.at(whole.x + client.x / 2, whole.y + 2);
  EXPECT_EQ(whole.width, whole.count(whole.x, whole.y, whole.width, 1, background));
  EXPECT_EQ(whole.height, whole.count(whole.x, whole.y, 1, whole.height, background));
}

TEST_F(IndicatorTest, ARightClickShowsNoMenu) {
  int menus = 0;
  frame_->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent&) { ++menus; });
  const qv_test::screen_image before = Shot(frame_);
  ASSERT_TRUE(Click(view_, wxPoint(20, 20), 3));
  ASSERT_TRUE(Click(view_->GetAnimationCtrl(), wxPoint(4, 4), 3));
  // The clicks have arrived once a click after them has.
  ASSERT_TRUE(Press(frame_, wxPoint(700, 200)));
  ASSERT_TRUE(Release());
  Settle();
  EXPECT_EQ(0, menus);
  // No menu window opened over the frame.
  EXPECT_TRUE(wxTopLevelWindows.GetCount() == 1);
  const qv_test::screen_image after = Shot(frame_);
  const wxRect picture = view_->GetAnimationCtrl()->GetScreenRect();
  int changed = 0;
  for (int y = after.y; y < after.y + after.height; ++y) {
    for (int x = after.x; x < after.x + after.width; ++x) {
      if (!picture.Contains(x, y) && after.at(x, y) != before.at(x, y)) ++changed;
    }
  }
  EXPECT_EQ(0, changed);
}

TEST_F(ContainersTest, TheIndicatorWithoutItsPictureStaysBlank) {
  SetResourceFolder(dir_.path().string());
  auto* view = static_cast<CIndicatorView*>(CView::CreateByClass(wxCLASSINFO(CIndicatorView)));
  ASSERT_TRUE(view->Create(frame_, AFX_IDW_PANE_FIRST));
  view->OnInitialUpdate();
  EXPECT_FALSE(view->HasPicture());
  SetResourceFolder(wxString());
}

}  // namespace
