// The scrolling view in a test frame: every step of its bars as a table of
// the positions passed to the scroll operations, the bars of a document
// smaller than the view, the wheel (real wheel clicks and touchpad deltas)
// and a drag of the scroll bar's thumb.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/ex_view.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

// A view that writes down what its scroll operations are given.
class RecordingExView : public CExView {
  wxDECLARE_DYNAMIC_CLASS(RecordingExView);

 public:
  void ScrollToX(int position) override {
    xs.push_back(position);
    CExView::ScrollToX(position);
  }
  void ScrollToY(int position) override {
    ys.push_back(position);
    CExView::ScrollToY(position);
  }
  GtkWidget* Bar(int orient) const {
    return GTK_WIDGET(m_scrollBar[orient == wxVERTICAL ? ScrollDir_Vert : ScrollDir_Horz]);
  }
  std::vector<int> xs, ys;
};
wxIMPLEMENT_DYNAMIC_CLASS(RecordingExView, CExView);

// Counts the wheel events the application handles.
class WheelCounter : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    if (event.GetEventType() == wxEVT_MOUSEWHEEL) ++count;
    return Event_Skip;
  }
  int count = 0;
};

class ExViewTest : public DisplayTest {
 protected:
  ~ExViewTest() override {
    if (filtering_) wxEvtHandler::RemoveFilter(&wheels_);
  }

  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    frame_ = NewFrame(wxSize(520, 400));
    view_ = static_cast<RecordingExView*>(CView::CreateByClass(wxCLASSINFO(RecordingExView)));
    ASSERT_TRUE(
        view_->Create(frame_, AFX_IDW_PANE_FIRST, wxDefaultPosition, wxSize(300, 300), wxBORDER_SIMPLE));
    ShowActive(frame_);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Pump([&] { return view_->GetViewClientSizeKept() == view_->GetClientSize(); }));
    wxEvtHandler::AddFilter(&wheels_);
    filtering_ = true;
  }

  // A real wheel notch over the view: 4 away from the user, 5 towards.
  void Wheel(int button, int times = 1) {
    const int before = wheels_.count;
    ASSERT_TRUE(MoveTo(view_, wxPoint(60, 60)));
    Settle();
    ASSERT_TRUE(
        qv_test::xdo("click --repeat " + std::to_string(times) + " --delay 5 " + std::to_string(button)));
    ASSERT_TRUE(Pump([&] { return wheels_.count >= before + times; })) << wheels_.count - before;
  }

  void Step(wxEventType type, int orient, int position = 0) {
    wxScrollWinEvent event(type, position, orient);
    event.SetEventObject(view_);
    view_->ProcessWindowEvent(event);
  }

  qv_test::TestFrame* frame_ = nullptr;
  RecordingExView* view_ = nullptr;
  WheelCounter wheels_;
  bool filtering_ = false;
};

TEST_F(ExViewTest, EveryBarStepMovesByTheTable) {
  view_->SetDocumentSize(wxSize(3000, 4000));
  const wxSize page = view_->GetViewClientSizeKept();
  const int limitY = 4000 - page.y;
  const int limitX = 3000 - page.x;
  ASSERT_EQ(limitY, view_->GetBarLimit(wxVERTICAL));
  struct Case {
    const char* name;
    wxEventType type;
    int orient, start, thumb;
    std::vector<int> want;  // positions given to the scroll operation, in order
    int origin;             // the origin afterwards, negated
  };
  const Case cases[] = {
      {"line up", wxEVT_SCROLLWIN_LINEUP, wxVERTICAL, 600, 0, {570, 570}, 570},
      {"line down", wxEVT_SCROLLWIN_LINEDOWN, wxVERTICAL, 600, 0, {630, 630}, 630},
      {"page up", wxEVT_SCROLLWIN_PAGEUP, wxVERTICAL, 600, 0, {600 - page.y, 600 - page.y}, 600 - page.y},
      {"page down", wxEVT_SCROLLWIN_PAGEDOWN, wxVERTICAL, 600, 0, {600 + page.y, 600 + page.y}, 600 + page.y},
      {"top", wxEVT_SCROLLWIN_TOP, wxVERTICAL, 600, 0, {0, 0}, 0},
      {"bottom", wxEVT_SCROLLWIN_BOTTOM, wxVERTICAL, 600, 0, {limitY, limitY}, limitY},
      {"thumb dragged", wxEVT_SCROLLWIN_THUMBTRACK, wxVERTICAL, 600, 777, {777}, 777},
      {"thumb released", wxEVT_SCROLLWIN_THUMBRELEASE, wxVERTICAL, 600, 777, {777, 777}, 777},
      // Past either end: the step passes what the table says, the end of
      // the scroll settles the origin where the bar stopped.
      {"line up at the top", wxEVT_SCROLLWIN_LINEUP, wxVERTICAL, 0, 0, {-30, 0}, 0},
      {"page up near the top", wxEVT_SCROLLWIN_PAGEUP, wxVERTICAL, 50, 0, {50 - page.y, 0}, 0},
      {"line down at the limit",
       wxEVT_SCROLLWIN_LINEDOWN,
       wxVERTICAL,
       limitY,
       0,
       {limitY + 30, limitY},
       limitY},
      {"line right", wxEVT_SCROLLWIN_LINEDOWN, wxHORIZONTAL, 100, 0, {130, 130}, 130},
      {"page left", wxEVT_SCROLLWIN_PAGEUP, wxHORIZONTAL, 900, 0, {900 - page.x, 900 - page.x}, 900 - page.x},
      {"right end", wxEVT_SCROLLWIN_BOTTOM, wxHORIZONTAL, 100, 0, {limitX, limitX}, limitX},
      {"thumb left", wxEVT_SCROLLWIN_THUMBTRACK, wxHORIZONTAL, 100, 5, {5}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool vertical = c.orient == wxVERTICAL;
    if (vertical) {
      view_->ScrollToY(c.start);
    } else {
      view_->ScrollToX(c.start);
    }
    ASSERT_EQ(c.start, view_->GetBarPosition(c.orient));
    std::vector<int>& calls = vertical ? view_->ys : view_->xs;
    calls.clear();
    Step(c.type, c.orient, c.thumb);
    EXPECT_EQ(c.want, calls);
    const wxPoint origin = view_->GetScrollOrigin();
    EXPECT_EQ(-c.origin, vertical ? origin.y : origin.x);
    EXPECT_EQ(c.origin, view_->GetBarPosition(c.orient));
    EXPECT_EQ(c.origin, view_->GetScrollPos(c.orient));
  }
}

TEST_F(ExViewTest, ScrollOperationsDoNotClampButTheBarDoes) {
  view_->SetDocumentSize(wxSize(1000, 1000));
  view_->ScrollToY(-50);
  EXPECT_EQ(wxPoint(0, 50), view_->GetScrollOrigin());
  EXPECT_EQ(0, view_->GetScrollPos(wxVERTICAL));
  view_->ScrollToX(5000);
  EXPECT_EQ(-5000, view_->GetScrollOrigin().x);
  EXPECT_EQ(view_->GetBarLimit(wxHORIZONTAL), view_->GetScrollPos(wxHORIZONTAL));
}

TEST_F(ExViewTest, ADocumentSmallerThanTheViewShowsBothBarsDisabled) {
  view_->SetDocumentSize(wxSize(100, 80));
  Settle();
  for (int orient : {wxHORIZONTAL, wxVERTICAL}) {
    SCOPED_TRACE(orient == wxVERTICAL ? "vertical" : "horizontal");
    GtkWidget* bar = view_->Bar(orient);
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(gtk_widget_get_mapped(bar));
    EXPECT_FALSE(gtk_widget_is_sensitive(bar));
    EXPECT_EQ(0, view_->GetBarLimit(orient));
  }
  // The wheel cannot move it: the origin stays and nothing is scrolled.
  Wheel(5);
  Wheel(4);
  EXPECT_TRUE(view_->ys.empty());
  EXPECT_EQ(wxPoint(0, 0), view_->GetScrollOrigin());
  EXPECT_FALSE(view_->WheelStep(-1));
  EXPECT_FALSE(view_->WheelStep(1));
  // A larger document enables them again.
  view_->SetDocumentSize(wxSize(2000, 2000));
  EXPECT_TRUE(gtk_widget_is_sensitive(view_->Bar(wxVERTICAL)));
  EXPECT_TRUE(gtk_widget_is_sensitive(view_->Bar(wxHORIZONTAL)));
}

TEST_F(ExViewTest, TheWheelScrollsThirtyPixelsANotchWithinTheRange) {
  view_->SetDocumentSize(wxSize(400, 2000));
  const int limit = view_->GetBarLimit(wxVERTICAL);
  view_->ScrollToY(limit - 40);
  view_->ys.clear();
  Wheel(5, 3);
  EXPECT_EQ((std::vector<int>{limit - 10, limit}), view_->ys);
  EXPECT_EQ(-limit, view_->GetScrollOrigin().y);
  EXPECT_FALSE(view_->WheelStep(-1));
  view_->ScrollToY(40);
  view_->ys.clear();
  Wheel(4, 3);
  EXPECT_EQ((std::vector<int>{10, 0}), view_->ys);
  EXPECT_EQ(0, view_->GetScrollOrigin().y);
  EXPECT_FALSE(view_->WheelStep(1));
  view_->ScrollToY(300);
  view_->ys.clear();
  Wheel(5);
  EXPECT_EQ((std::vector<int>{330}), view_->ys);
}

TEST_F(ExViewTest, ATouchpadSwipeOfANotchScrollsOnce) {
  view_->SetDocumentSize(wxSize(400, 2000));
  view_->ScrollToY(300);
  view_->ys.clear();
  // A touchpad reports small deltas; three of 40 make one notch.
  for (int i = 0; i < 3; ++i) {
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(view_);
    wheel.m_wheelRotation = -40;
    wheel.m_wheelDelta = 120;
    wheel.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
    view_->ProcessWindowEvent(wheel);
    EXPECT_EQ(i < 2 ? 0u : 1u, view_->ys.size());
  }
  EXPECT_EQ((std::vector<int>{330}), view_->ys);
}

TEST_F(ExViewTest, DraggingTheThumbScrollsTheView) {
  view_->SetDocumentSize(wxSize(400, 4000));
  Settle();
  GtkWidget* bar = view_->Bar(wxVERTICAL);
  GtkAllocation box;
  gtk_widget_get_allocation(bar, &box);
  // The bar's place in the view's window (the bar is a child of it).
  int x = 0, y = 0;
  ASSERT_TRUE(gtk_widget_translate_coordinates(bar, view_->GetHandle(), box.width / 2, 0, &x, &y));
  const wxPoint viewOrigin = view_->GetScreenPosition();
  // Press on the thumb near the top and drag it down half the bar.
  ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(viewOrigin.x + x, viewOrigin.y + y + 6)));
  Settle();
  ASSERT_TRUE(qv_test::xdo("mousedown 1"));
  for (int step = 1; step <= 4; ++step) {
    ASSERT_TRUE(
        qv_test::xdo(qv_test::pointer_to(viewOrigin.x + x, viewOrigin.y + y + 6 + step * box.height / 8)));
    Settle();
  }
  ASSERT_TRUE(qv_test::xdo("mouseup 1"));
  ASSERT_TRUE(Pump([&] { return view_->GetScrollOrigin().y < -1000; })) << view_->GetScrollOrigin().y;
  // The origin is the bar's position, negated.
  ASSERT_TRUE(Pump([&] { return -view_->GetScrollOrigin().y == view_->GetScrollPos(wxVERTICAL); }));
  EXPECT_EQ(view_->GetBarPosition(wxVERTICAL), view_->GetScrollPos(wxVERTICAL));
}

}  // namespace
