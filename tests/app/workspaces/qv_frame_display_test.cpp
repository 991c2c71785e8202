// The workspace frame base in a test frame: its two bars above its view,
// shown and hidden by the frame and by the workspace's frame list, the
// operations the base leaves empty, its fixed borderless style and the
// order in which it deletes its panes.
#include <string>
#include <vector>

#include "app/controls/control_ids.h"
#include "app/controls/empty_view.h"
#include "app/workspaces/frame_list.h"
#include "app/workspaces/qv_frame.h"
#include "tests/support/wx_display_test.h"

namespace {

using qv_test::DisplayTest;

// One list for the whole process, so entries outlast a test. SetUp clears it, and a test that
// makes several frames clears it again before each check of the order.
std::vector<std::string>& Deleted() {
  static std::vector<std::string> deleted;
  return deleted;
}

// A bar that notes its deletion.
class NotedPane : public wxPanel {
 public:
  // Only the default wxPanel constructor runs, so a new pane is an object without a native window
  // until Create is called on it. The tests use both states.
  explicit NotedPane(const std::string& name) : name_(name) {}
  ~NotedPane() override { Deleted().push_back(name_); }

 private:
  std::string name_;
};

// A frame that counts its layouts and lets the test hand it panes.
class CountingFrame : public CQVFrame {
 public:
  // The class must be set before Create, which leaves the frame with a view of this class as its
  // child view.
  CountingFrame() { m_pViewClass = wxCLASSINFO(CEmptyView); }
  void RecalcLayout(bool notify = true) override {
    // Counts calls the base makes itself as well as the test's own, since the method is virtual.
    // Tests therefore compare against a count taken just before.
    ++layouts;
    CQVFrame::RecalcLayout(notify);
  }
  // The frame owns the pane from here on: it deletes it when another takes its place or when the
  // frame itself goes.
  void TakeTitleBar(wxWindow* pane) { SetTitleBarPane(pane); }
  void TakeToolBar(wxWindow* pane) { SetToolBarPane(pane); }
  int layouts = 0;
};

class QVFrameTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before a window is made.
    if (HasFatalFailure()) return;
    Deleted().clear();
    top_ = NewFrame(wxSize(600, 400));
  }

  // A frame as a derived frame builds it: panes first (objects), then the
  // frame's window, then the panes' windows as its children.
  CountingFrame* NewQVFrame(wxWindow* parent, const wxPoint& at, bool withPanes, long style = 0) {
    auto* frame = new CountingFrame;
    if (withPanes) {
      frame->TakeTitleBar(new NotedPane("title"));
      frame->TakeToolBar(new NotedPane("tool"));
    }
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function returns
    // a pointer.
    EXPECT_TRUE(frame->Create(parent, wxID_ANY, at, wxSize(280, 300), style));
    if (withPanes) {
      for (wxWindow* pane : {frame->GetTitleBarPane(), frame->GetToolBarPane()}) {
        EXPECT_TRUE(pane->Create(frame, wxID_ANY, wxDefaultPosition, wxSize(-1, 24)));
        // The minimum height of 24 for each bar gives the numbers the tests expect: the title bar
        // starts at 0, the tool bar at 24 and the view at 48.
        pane->SetMinSize(wxSize(-1, 24));
        pane->SetBackgroundColour(pane == frame->GetTitleBarPane() ? *wxRED : *wxGREEN);
      }
      // The bars got their windows only after the frame's Create, so they need a layout of their
      // own to be placed.
      frame->RecalcLayout();
    }
    return frame;
  }

  qv_test::TestFrame* top_ = nullptr;
};

TEST_F(QVFrameTest, BarsLieAboveTheViewAndShowAndHide) {
  CountingFrame* frame = NewQVFrame(top_, wxPoint(10, 10), true);
  ShowActive(top_);
  if (HasFatalFailure()) return;
  // A frame that was given no workspace reports -1 for both parts of its key.
  EXPECT_EQ(-1, frame->GetWorkspaceKey().tab);
  EXPECT_EQ(-1, frame->GetWorkspaceKey().mode);
  wxWindow* title = frame->GetTitleBarPane();
  wxWindow* tool = frame->GetToolBarPane();
  CView* view = frame->GetChildView();
  ASSERT_NE(nullptr, view);
  // The view may reach its place only after events have run, so the test waits for it. The bars
  // are checked after that.
  ASSERT_TRUE(Pump([&] { return view->GetPosition().y == 48; })) << view->GetPosition().y;
  EXPECT_EQ(0, title->GetPosition().y);
  EXPECT_EQ(24, tool->GetPosition().y);
  EXPECT_EQ(frame->GetClientSize().y - 48, view->GetSize().y);

  struct Step {
    const char* name;
    bool title;  // which bar
    int show;
    int titleShown, toolShown, viewTop;
  };
  // The steps build on each other: each starts with the bars as the last one left them. The view's
  // top is 24 times the number of bars shown, so it goes 24, 0, 24, 48, 24.
  const Step steps[] = {
      {"title hidden", true, 0, 0, 1, 24},       {"tool hidden", false, 0, 0, 0, 0},
      {"title shown", true, 1, 1, 0, 24},        {"tool shown", false, 1, 1, 1, 48},
      {"title hidden again", true, 0, 0, 1, 24},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const int before = frame->layouts;
    if (step.title) {
      frame->ShowTitleBar(step.show);
    } else {
      frame->ShowToolBar(step.show);
    }
    // Each call lays the frame out exactly once.
    EXPECT_EQ(before + 1, frame->layouts);
    EXPECT_EQ(step.titleShown != 0, title->IsShown());
    EXPECT_EQ(step.toolShown != 0, tool->IsShown());
    ASSERT_TRUE(Pump([&] { return view->GetPosition().y == step.viewTop; })) << view->GetPosition().y;
    EXPECT_EQ(frame->GetClientSize().y - step.viewTop, view->GetSize().y);
  }
  // What the screen shows: the tool bar (green) at the top now, the title
  // bar (red) nowhere.
  const qv_test::screen_image shot = Shot(frame);
  const wxPoint at = frame->GetScreenPosition();
  // Ten pixels down lies inside the 24 pixel bar. The mask compares the green part alone and
  // ignores red and blue.
  EXPECT_EQ(0x00FF00u, shot.at(at.x + 50, at.y + 10) & 0x00FF00u);
  EXPECT_EQ(0, shot.count(shot.x, shot.y, shot.width, shot.height, 0xFF0000, 10));
}

TEST_F(QVFrameTest, WithoutPaneWindowsTheBarOperationsDoNothing) {
  CountingFrame* bare = NewQVFrame(top_, wxPoint(0, 0), false);
  // Panes that are objects but no windows yet.
  auto* unmade = new CountingFrame;
  unmade->TakeTitleBar(new NotedPane("title"));
  unmade->TakeToolBar(new NotedPane("tool"));
  ASSERT_TRUE(unmade->Create(top_, wxID_ANY, wxPoint(300, 0), wxSize(280, 300)));
  ShowActive(top_);
  if (HasFatalFailure()) return;
  for (CountingFrame* frame : {bare, unmade}) {
    SCOPED_TRACE(frame == bare ? "no panes" : "panes without windows");
    const int before = frame->layouts;
    // Hiding comes first, then showing, so both directions are tried on each frame.
    for (int show : {0, 1}) {
      frame->ShowTitleBar(show);
      frame->ShowToolBar(show);
    }
    EXPECT_EQ(before, frame->layouts);
  }
  // Asking for the bar to be shown must not create its window either.
  EXPECT_EQ(nullptr, unmade->GetTitleBarPane()->GetHandle());
  EXPECT_TRUE(Deleted().empty());
}

TEST_F(QVFrameTest, TheOperationsLeftToDerivedFramesDoNothing) {
  CountingFrame* frame = NewQVFrame(top_, wxPoint(10, 10), true);
  ShowActive(top_);
  if (HasFatalFailure()) return;
  // Taken after the frame is on screen, so that layouts from showing it are not counted.
  const int layouts = frame->layouts;
  const size_t children = frame->GetChildren().GetCount();
  const wxRect rect = frame->GetRect();
  frame->SetToolBarText1("first");
  frame->SetToolBarText2("second");
  frame->ClosePane();
  Settle();
  EXPECT_EQ(layouts, frame->layouts);
  EXPECT_EQ(children, frame->GetChildren().GetCount());
  EXPECT_EQ(rect, frame->GetRect());
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ("", frame->GetToolBarPane()->GetLabel());
  EXPECT_TRUE(top_->commands.empty());
}

TEST_F(QVFrameTest, AFrameAskedForABorderHasNone) {
  CountingFrame* frame = NewQVFrame(top_, wxPoint(20, 20), false, wxBORDER_THEME | wxCAPTION);
  // Without bars the view covers the frame, so both get the same blue and the edge pixels are blue
  // whichever of the two paints them.
  frame->SetBackgroundColour(*wxBLUE);
  frame->GetChildView()->SetBackgroundColour(*wxBLUE);
  ShowActive(top_);
  if (HasFatalFailure()) return;
  EXPECT_EQ(wxBORDER_NONE, frame->GetBorder());
  EXPECT_FALSE(frame->IsTopLevel());
  // A border would take its width from the client area and make the two sizes differ.
  EXPECT_EQ(frame->GetSize(), frame->GetClientSize());
  // Its edges are its own colour, right to the last pixel.
  const qv_test::screen_image shot = Shot(frame);
  // One row along the top and one column down the left must hold as many blue pixels as they are
  // long.
  EXPECT_EQ(shot.width, shot.count(shot.x, shot.y, shot.width, 1, 0x0000FF, 8));
  EXPECT_EQ(shot.height, shot.count(shot.x, shot.y, 1, shot.height, 0x0000FF, 8));
}

TEST_F(QVFrameTest, PanesAreDeletedToolBarFirst) {
  struct Case {
    const char* name;
    bool withPanes, madeWindows;
    std::vector<std::string> want;
  };
  // The title bar is handed over first and its window is made first, so deleting the panes as
  // ordinary children would note the title first. The expected order shows that the frame deletes
  // them itself.
  const Case cases[] = {
      {"windows made", true, true, {"tool", "title"}},
      {"objects only", true, false, {"tool", "title"}},
      {"no panes", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Deleted().clear();
    CountingFrame* frame = nullptr;
    if (c.madeWindows) {
      frame = NewQVFrame(top_, wxPoint(0, 0), true);
    } else {
      // Built by hand, because NewQVFrame would also make the windows of the panes.
      frame = new CountingFrame;
      if (c.withPanes) {
        frame->TakeTitleBar(new NotedPane("title"));
        frame->TakeToolBar(new NotedPane("tool"));
      }
      ASSERT_TRUE(frame->Create(top_, wxID_ANY));
    }
    // Destroy deletes a child window at once, unlike a top-level one, so the list can be read on
    // the next line.
    frame->Destroy();
    EXPECT_EQ(c.want, Deleted());
  }
  // A replaced pane goes at once.
  Deleted().clear();
  // This frame never gets a window or a parent, so the test has to delete it itself.
  auto* frame = new CountingFrame;
  frame->TakeTitleBar(new NotedPane("first"));
  frame->TakeTitleBar(new NotedPane("second"));
  EXPECT_EQ((std::vector<std::string>{"first"}), Deleted());
  delete frame;
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), Deleted());
}

TEST_F(QVFrameTest, TheFrameListShowsAndHidesTheBarsOfItsFrames) {
  CountingFrame* left = NewQVFrame(top_, wxPoint(0, 0), true);
  CountingFrame* right = NewQVFrame(top_, wxPoint(300, 0), true);
  ShowActive(top_);
  if (HasFatalFailure()) return;
  CQVFrameList frames;
  frames.Add(left);
  frames.Add(right);
  // Goes to both frames through the list. The tool bars stay, which leaves each view at 24.
  frames.ShowTitleBars(0);
  for (CountingFrame* frame : {left, right}) {
    EXPECT_FALSE(frame->GetTitleBarPane()->IsShown());
    EXPECT_TRUE(frame->GetToolBarPane()->IsShown());
    ASSERT_TRUE(Pump([&] { return frame->GetChildView()->GetPosition().y == 24; }));
  }
  frames.ShowToolBars(0);
  for (CountingFrame* frame : {left, right}) {
    EXPECT_FALSE(frame->GetToolBarPane()->IsShown());
    ASSERT_TRUE(Pump([&] { return frame->GetChildView()->GetPosition().y == 0; }));
  }
  // Both kinds return before the views are checked, so only the final top of 48 is waited for.
  frames.ShowTitleBars(1);
  frames.ShowToolBars(1);
  for (CountingFrame* frame : {left, right}) {
    EXPECT_TRUE(frame->GetTitleBarPane()->IsShown());
    ASSERT_TRUE(Pump([&] { return frame->GetChildView()->GetPosition().y == 48; }));
  }
  // The frames belong to their parent window and outlive this local list, so they are taken out
  // before it goes.
  frames.Remove(left);
  frames.Remove(right);
}

}  // namespace
