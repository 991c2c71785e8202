// The page views' base in test frames on the private display: scrolling at
// the workspace's zoom with the rulers following, the scroll position
// restored after a size change, the base offset nudged pixel by pixel into
// the frame's tool-bar fields, drag scrolling with the middle button and in
// 2D mode with the left one, and the bar and ruler commands of the current
// workspace.
#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

#include "app/utl/private_message.h"
#include "app/workspaces/context.h"
#include "app/workspaces/qv_frame.h"
#include "app/workspaces/qv_view.h"
#include "app/workspaces/ruler_view.h"
#include "app/workspaces/rulers.h"
#include "app/workspaces/workspace_messages.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using namespace std::chrono_literals;
using qv_test::DisplayTest;

constexpr int kTab = 4;
constexpr int kOtherTab = 6;

// A view that writes down what the base asks of its content.
class RecordingView : public CQVView {
  wxDECLARE_DYNAMIC_CLASS(RecordingView);

 public:
  void UpdatePositionAndSize() override { ++placed; }
  void SetContentOffset(const wxPoint& offset) override { contentOffsets.push_back(offset); }
  void RestoreScrollAfterSize() override {
    ++restores;
    CQVView::RestoreScrollAfterSize();
  }

  int placed = 0;
  int restores = 0;
  std::vector<wxPoint> contentOffsets;
};
wxIMPLEMENT_DYNAMIC_CLASS(RecordingView, CQVView);

// A view that paints white and the workspace's guides over it, as the
// design image view does.
class GuidePaintingView : public CQVView {
  wxDECLARE_DYNAMIC_CLASS(GuidePaintingView);

 public:
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0,
              const wxString& name = wxASCII_STR(wxPanelNameStr)) override {
    if (!CQVView::Create(parent, id, pos, size, style, name)) return false;
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(this);
      dc.SetBackground(*wxWHITE_BRUSH);
      dc.Clear();
      DrawGuides(dc);
    });
    return true;
  }
};
wxIMPLEMENT_DYNAMIC_CLASS(GuidePaintingView, CQVView);

// A workspace frame that keeps its tool-bar texts.
class TextFrame : public CQVFrame {
 public:
  TextFrame() { m_pViewClass = wxCLASSINFO(RecordingView); }
  void SetToolBarText1(const wxString& text) override { texts.push_back("1:" + text.ToStdString()); }
  void SetToolBarText2(const wxString& text) override { texts.push_back("2:" + text.ToStdString()); }
  std::vector<std::string> texts;
};

class QVViewTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    CQVContext::Teardown();
    CQVContext& context = CQVContext::Instance();
    context.SetCurrentTabKey(kTab);
    context.GetTab(kTab)->mode = kWorkspaceModeView;
    key_ = CQVWorkspaceKey{kTab, kWorkspaceModeView};
    data_ = GetContextData(key_);
    frame_ = NewFrame(wxSize(640, 480));
    wxTheApp->SetTopWindow(frame_);
    workspaceHost_ = std::make_unique<qv_test::scoped_workspace_host>(frame_);
  }

  void TearDown() override {
    if (view_ != nullptr) data_->lists.views.Remove(view_);
    DisplayTest::TearDown();
    CQVContext::Teardown();
  }

  // A view framed by rulers filling the test frame, attached to the
  // workspace, with a document larger than it.
  void MakeRuledView() {
    rulers_ = new CQVRulers;
    view_ = static_cast<RecordingView*>(rulers_->Create(frame_, wxCLASSINFO(RecordingView)));
    ASSERT_NE(nullptr, view_);
    view_->SetWorkspaceKey(key_);
    view_->SetRulers(rulers_);
    data_->lists.views.Add(view_);
    view_->SetDocumentSize(wxSize(3000, 3000));
    ShowActive(frame_);
  }

  CQVWorkspaceKey key_;
  CQVContext::Impl::Data* data_ = nullptr;
  qv_test::TestFrame* frame_ = nullptr;
  // the frame stands for the main frame: the workspaces reach it through their host.
  std::unique_ptr<qv_test::scoped_workspace_host> workspaceHost_;
  CQVRulers* rulers_ = nullptr;
  RecordingView* view_ = nullptr;
};

TEST_F(QVViewTest, ScrollingTakesOnlyMultiplesOfTheWholeZoomAndMovesTheRulers) {
  MakeRuledView();
  if (HasFatalFailure()) return;
  EXPECT_EQ(19, rulers_->GetRulersSize()) << "the workspace shows rulers";
  struct Case {
    const char* name;
    float zoom;
    int x, wantX;
  } cases[] = {
      {"zoom 2 takes 100", 2.0f, 100, 100},   {"zoom 2 ignores 101", 2.0f, 101, 100},
      {"zoom 1 takes 101", 1.0f, 101, 101},   {"zoom 0.5 takes 77", 0.5f, 77, 77},
      {"zoom 3 ignores 100", 3.0f, 100, 77},  {"zoom 3 takes 99", 3.0f, 99, 99},
      {"zoom 2.5 counts as 2", 2.5f, 40, 40}, {"zoom 2.5 ignores 41", 2.5f, 41, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_->settings->zoom = c.zoom;
    const int placed = view_->placed;
    view_->SetScrollX(c.x);
    EXPECT_EQ(c.wantX, view_->GetScrollPosX());
    EXPECT_EQ(-c.wantX, view_->GetScrollOrigin().x);
    EXPECT_EQ(c.wantX == c.x ? placed + 1 : placed, view_->placed) << "the content follows a taken position";
    if (c.wantX == c.x) {
      EXPECT_EQ(c.x, rulers_->GetHorizontalRuler()->GetScrollPosition());
      EXPECT_EQ(c.zoom, rulers_->GetHorizontalRuler()->GetZoom());
    }
  }
  // The vertical axis the same way, its own ruler only.
  data_->settings->zoom = 2.0f;
  view_->SetScrollY(61);
  EXPECT_EQ(0, view_->GetScrollPosY());
  view_->SetScrollY(60);
  EXPECT_EQ(60, view_->GetScrollPosY());
  EXPECT_EQ(60, rulers_->GetVerticalRuler()->GetScrollPosition());
  EXPECT_EQ(40, rulers_->GetHorizontalRuler()->GetScrollPosition());
}

TEST_F(QVViewTest, AfterASizeChangeTheRememberedPlaceOnThePageIsKept) {
  auto* panel = new wxPanel(frame_);
  ShowActive(frame_);
  if (HasFatalFailure()) return;
  struct Case {
    const char* name;
    int documentWidth;
    int wantX;           // the view's position after the change
    int wantRemembered;  // the list's remembered position after it
  } cases[] = {
      {"800 to 400 in a 2000-wide page: 300 stays", 2000, 300, 300},
      {"a 500-wide page shown to its end stays at its end: 100", 500, 100, 100},
  };
  // The width the view's bars take beside its client area.
  auto* probe = new RecordingView;
  ASSERT_TRUE(probe->Create(panel, wxID_ANY, wxPoint(0, 0), wxSize(600, 300)));
  probe->SetWorkspaceKey(key_);
  ASSERT_TRUE(Pump([&] { return probe->restores > 0 && probe->GetViewClientSize().x > 0; }));
  const int bars = probe->GetSize().x - probe->GetViewClientSize().x;
  probe->Destroy();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CQVContext::Teardown();
    CQVContext::Instance().SetCurrentTabKey(kTab);
    data_ = GetContextData(key_);
    // Made at its first size at once: a size asked for later could still
    // be on its way from the toolkit when the next one is asked for.
    auto* view = new RecordingView;
    ASSERT_TRUE(view->Create(panel, wxID_ANY, wxPoint(0, 0), wxSize(800 + bars, 300)));
    view->SetWorkspaceKey(key_);
    ASSERT_TRUE(Pump([&] { return view->restores > 0 && view->GetViewClientSize().x == 800; }))
        << view->GetViewClientSize().x;
    Settle();
    view->SetDocumentSize(wxSize(c.documentWidth, 3000));
    data_->lists.views.Add(view);
    data_->lists.views.SyncScrollX(300);
    // This view alone goes back to the start (a new pane would be there).
    view->SetScrollX(0);
    const int restores = view->restores;
    view->SetSize(400 + bars, 300);
    ASSERT_TRUE(Pump([&] { return view->restores > restores && view->GetViewClientSize().x == 400; }))
        << view->restores << " " << restores << " client " << view->GetViewClientSize().x << " size "
        << view->GetSize().x << " bars " << bars;
    Settle();
    EXPECT_EQ(c.wantX, view->GetScrollPosX());
    int x = 0, y = 0, width = 0, height = 0;
    data_->lists.views.GetRememberedScroll(x, y, width, height);
    EXPECT_EQ(c.wantRemembered, x);
    data_->lists.views.Remove(view);
    view->Destroy();
  }
}

TEST_F(QVViewTest, NudgesMoveTheBaseOffsetOnePixelAndShowIt) {
  auto* frame = new TextFrame;
  ASSERT_TRUE(frame->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 300)));
  ShowActive(frame_);
  if (HasFatalFailure()) return;
  auto* view = dynamic_cast<RecordingView*>(frame->GetChildView());
  ASSERT_NE(nullptr, view);
  view->SetWorkspaceKey(key_);
  struct Case {
    const char* name;
    int lParam;
    wxPoint want;
    std::string text;  // empty: nothing shown
  } cases[] = {
      {"4 is no direction", 4, wxPoint(0, 0), ""}, {"0: left", 0, wxPoint(-1, 0), "1:-1"},
      {"1: right", 1, wxPoint(0, 0), "1:0"},       {"3: down", 3, wxPoint(0, 1), "2:1"},
      {"2: up", 2, wxPoint(0, 0), "2:0"},          {"-1 is no direction", -1, wxPoint(0, 0), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t offsets = view->contentOffsets.size();
    const std::size_t texts = frame->texts.size();
    const int placed = view->placed;
    utl::SendPrivateMessage(view, WM_QV_NUDGE, 0, c.lParam);
    EXPECT_EQ(c.want, view->GetBaseOffset());
    if (c.text.empty()) {
      EXPECT_EQ(offsets, view->contentOffsets.size());
      EXPECT_EQ(texts, frame->texts.size());
      EXPECT_EQ(placed, view->placed);
    } else {
      ASSERT_EQ(offsets + 1, view->contentOffsets.size());
      EXPECT_EQ(c.want, view->contentOffsets.back());
      ASSERT_EQ(texts + 1, frame->texts.size());
      EXPECT_EQ(c.text, frame->texts.back());
      EXPECT_EQ(placed + 1, view->placed);
    }
  }
  // The zoomed offset truncates each part.
  view->SetBaseOffset(wxPoint(3, -3));
  data_->settings->zoom = 1.5f;
  EXPECT_EQ(wxPoint(4, -4), view->GetZoomedBaseOffset());
}

TEST_F(QVViewTest, MiddleDragsScrollTheWorkspaceAndLeftDragsOnlyIn2dMode) {
  MakeRuledView();
  if (HasFatalFailure()) return;
  data_->settings->zoom = 1.0f;
  struct Case {
    const char* name;
    int button;
    bool twoD;
    wxPoint want;
  } cases[] = {
      {"middle, 2D off", 2, false, wxPoint(50, 30)},
      {"left, 2D off: nothing", 1, false, wxPoint(50, 30)},
      {"left, 2D on", 1, true, wxPoint(100, 60)},
      {"middle, 2D on", 2, true, wxPoint(150, 90)},
  };
  // Where the view last saw the pointer. The toolkit reports motions as
  // hints: after one, the next comes only once the pointer has been asked
  // for again, so each step asks, and waits for its own motion (a pointer
  // coming in from outside enters without one).
  wxPoint seen(-1, -1);
  auto see = [&](wxMouseEvent& event) {
    seen = event.GetPosition();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    gdk_window_get_device_position(gtk_widget_get_window(view_->GetHandle()), pointer, nullptr, nullptr,
                                   nullptr);
    event.Skip();
  };
  view_->Bind(wxEVT_MOTION, see);
  view_->Bind(wxEVT_ENTER_WINDOW, see);
  auto moveAndSee = [&](const wxPoint& at) {
    for (int attempt = 0; attempt < 10; ++attempt) {
      // A pointer already there makes no motion: it comes back from beside.
      const wxPoint beside = at + wxPoint(1, 1);
      if (attempt > 0 && !(MoveTo(view_, beside) && Pump([&] { return seen == beside; }, 500ms))) continue;
      if (MoveTo(view_, at) && Pump([&] { return seen == at; }, 500ms)) return true;
    }
    return false;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (view_->Is2dScrolling() != c.twoD) view_->Toggle2dScrolling();
    const std::string button = std::to_string(c.button);
    ASSERT_TRUE(moveAndSee(wxPoint(200, 150)));
    ASSERT_TRUE(qv_test::xdo("mousedown " + button));
    ASSERT_TRUE(moveAndSee(wxPoint(150, 120)));
    ASSERT_TRUE(qv_test::xdo("mouseup " + button));
    ASSERT_TRUE(Pump([&] {
      return view_->GetScrollPosX() == c.want.x && view_->GetScrollPosY() == c.want.y;
    })) << view_->GetScrollPosX()
        << ", " << view_->GetScrollPosY();
    Settle();
    EXPECT_EQ(c.want, wxPoint(view_->GetScrollPosX(), view_->GetScrollPosY()));
  }
}

TEST_F(QVViewTest, BarAndRulerCommandsActOnTheCurrentWorkspace) {
  MakeRuledView();
  if (HasFatalFailure()) return;
  // The view belongs to another tab than the current one.
  const CQVWorkspaceKey other{kOtherTab, kWorkspaceModeView};
  data_->lists.views.Remove(view_);
  view_->SetWorkspaceKey(other);
  GetContextData(other)->lists.views.Add(view_);
  CQVViewLists& current = data_->lists;
  CQVViewLists& own = GetContextData(other)->lists;

  auto checked = [&](int id) {
    wxUpdateUIEvent update(id);
    update.SetEventObject(view_);
    view_->ProcessWindowEvent(update);
    return update.GetChecked();
  };
  auto command = [&](int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(view_);
    view_->ProcessWindowEvent(event);
  };
  struct Case {
    const char* name;
    int id;
    std::function<std::int32_t(CQVViewLists&)> flag;
  } cases[] = {
      {"title bars", CQVView::ID_SHOW_TITLEBARS,
       [](CQVViewLists& l) { return l.frames.AreTitleBarsShown(); }},
      {"tool bars", CQVView::ID_SHOW_TOOLBARS, [](CQVViewLists& l) { return l.frames.AreToolBarsShown(); }},
      {"rulers", CQVView::ID_SHOW_RULERS, [](CQVViewLists& l) { return l.views.AreRulersShown(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(checked(c.id));
    command(c.id);
    EXPECT_EQ(0, c.flag(current));
    EXPECT_EQ(1, c.flag(own)) << "the view's own workspace is not the current one";
    EXPECT_FALSE(checked(c.id));
    command(c.id);
    EXPECT_EQ(1, c.flag(current));
    EXPECT_TRUE(checked(c.id));
  }
  // The rulers of the view's own workspace follow its own list.
  own.views.ShowRulers(0);
  EXPECT_EQ(0, rulers_->GetRulersSize());
  EXPECT_FALSE(checked(CQVView::ID_2D_SCROLLING));
  view_->Toggle2dScrolling();
  EXPECT_TRUE(checked(CQVView::ID_2D_SCROLLING));
  own.views.Remove(view_);
  view_ = nullptr;
}

TEST_F(QVViewTest, GuidesBeforeTheVisibleAreaShowNeitherLineNorLabel) {
  auto* view = new GuidePaintingView;
  ASSERT_TRUE(view->Create(frame_, wxID_ANY, wxPoint(0, 0), wxSize(400, 300)));
  view->SetWorkspaceKey(key_);
  view->SetDocumentSize(wxSize(3000, 3000));
  // Each list: a selected guide at 10 (its label beside it) and one at rest.
  for (CQVGuidesContainer::Impl* list : {&data_->guides.GetXList(), &data_->guides.GetYList()}) {
    data_->guides.SelectOrInsert(*list, 120);
    list->EndDrag();
    data_->guides.SelectOrInsert(*list, 10);
  }
  ShowActive(frame_);
  if (HasFatalFailure()) return;
  struct Case {
    const char* name;
    float zoom;
    int scroll;
    int restLine;      // where the guide at 120 lies on both axes
    bool labelsShown;  // the selected guides' labels near the corner
  } cases[] = {
      {"zoom 1 at the start", 1.0f, 0, 120, true},
      {"zoom 1 scrolled by 20: the guide at 10 lies before the area", 1.0f, 20, 100, false},
      {"zoom 2 scrolled by 10: 10 lies at 10, its label shows", 2.0f, 10, 230, true},
      {"zoom 2 scrolled by 24: 10 lies before", 2.0f, 24, 216, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_->settings->zoom = c.zoom;
    view->SetScrollX(c.scroll);
    view->SetScrollY(c.scroll);
    view->Refresh();
    const qv_test::screen_image shot = Shot(view);
    const wxPoint at = view->GetScreenPosition();
    // The guides at rest: a red column and a red row.
    EXPECT_EQ(0xFF0000u, shot.at(at.x + c.restLine, at.y + 250));
    EXPECT_EQ(0xFF0000u, shot.at(at.x + 300, at.y + c.restLine));
    // The selected ones (blue) with their labels, or nothing at all.
    const int blue = shot.count(at.x, at.y, 40, 40, 0x0000FF, 90);
    if (c.labelsShown) {
      EXPECT_GT(blue, 0);
    } else {
      EXPECT_EQ(40 * 40, shot.count(at.x, at.y, 40, 40, 0xFFFFFF, 0)) << "plain white in the corner";
    }
  }
}

}  // namespace
