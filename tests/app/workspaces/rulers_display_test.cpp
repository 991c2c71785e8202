// The rulers around a page view, in a test frame on the private display
// with its window manager, driven with real mouse input and read from the
// screen: guides inserted, dragged, removed and measured at the workspace's
// zoom and scroll position, the scale's lines and labels at several zooms
// (down to zooms whose steps truncate to nothing), the rulers' menu for the
// main window, and the grid whose bars do not move.
#include <gtk/gtk.h>
#include <wx/menu.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls/empty_view.h"
#include "app/workspaces/context.h"
#include "app/workspaces/ruler_corner.h"
#include "app/workspaces/ruler_scale.h"
#include "app/workspaces/ruler_view.h"
#include "app/workspaces/rulers.h"
#include "tests/app/workspaces/workspace_host_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

constexpr int kTab = 3;
constexpr int ID_HIDE_RULERS = 32971;
constexpr std::uint32_t kFace = 0xFBFBFF;  // RGB(251, 251, 255)

TEST(RulerScaleTest, LabelsAndTheirValues) {
  struct Case {
    const char* name;
    int scroll;
    float zoom;
    int unit;
    std::vector<int> pixels, values;  // the first three marks
  } cases[] = {
      {"zoom 1: every 50", 0, 1.0f, 50, {0, 50, 100}, {0, 50, 100}},
      {"zoom 0.5: every 100 page pixels, 50 apart", 0, 0.5f, 100, {0, 50, 100}, {0, 100, 200}},
      {"zoom 2: every 50 page pixels, 100 apart", 0, 2.0f, 50, {0, 100, 200}, {0, 50, 100}},
      {"scrolled by 30 at zoom 1", 30, 1.0f, 50, {-30, 20, 70}, {0, 50, 100}},
      {"scrolled by 130 at zoom 1", 130, 1.0f, 50, {-30, 20, 70}, {100, 150, 200}},
      {"zoom 0.05: labels every 5 pixels", 0, 0.05f, 100, {0, 5, 10}, {0, 100, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RulerMark> marks = RulerScaleMarks(c.scroll, c.zoom, c.unit, 300);
    ASSERT_GE(marks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(c.pixels[i], marks[i].pixel);
      EXPECT_EQ(c.values[i], marks[i].value);
    }
    // The last mark lies at or past the ruler's end: the scale reaches it.
    EXPECT_GE(marks.back().pixel, 300 - RulerScaleStep(c.zoom, c.unit));
  }
  // Steps that truncate to 0: the 10-pixel ticks at zoom 0.05, the labels
  // at zoom 0.005. No marks (nothing divides by the step).
  EXPECT_EQ(0, RulerScaleStep(0.05f, 10));
  EXPECT_TRUE(RulerScaleMarks(0, 0.05f, 10, 300).empty());
  EXPECT_EQ(0, RulerScaleStep(0.005f, 100));
  EXPECT_TRUE(RulerScaleMarks(40, 0.005f, 100, 300).empty());
}

class RulersTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    CQVContext::Teardown();
    CQVContext& context = CQVContext::Instance();
    context.SetCurrentTabKey(kTab);
    context.GetTab(kTab)->mode = kWorkspaceModeView;
    data_ = context.GetCurrentData();

    frame_ = NewFrame(wxSize(420, 320));
    wxTheApp->SetTopWindow(frame_);
    workspaceHost_ = std::make_unique<qv_test::scoped_workspace_host>(frame_);
    rulers_ = new CQVRulers;
    view_ = rulers_->Create(frame_, wxCLASSINFO(CEmptyView));
    ASSERT_NE(nullptr, view_);
    rulers_->ShowRulers(true);
    ShowActive(frame_);
  }

  void TearDown() override {
    DisplayTest::TearDown();
    CQVContext::Teardown();
  }

  CQVRulerView* Ruler(bool horizontal) const {
    return horizontal ? rulers_->GetHorizontalRuler() : rulers_->GetVerticalRuler();
  }
  CQVGuidesContainer::Impl& List(bool horizontal) {
    return horizontal ? data_->guides.GetXList() : data_->guides.GetYList();
  }
  // A point on a ruler: along its axis at a, across it at the middle.
  static wxPoint On(bool horizontal, int a, int across = 10) {
    return horizontal ? wxPoint(a, across) : wxPoint(across, a);
  }
  void SetZoom(float zoom, int scroll = 0) {
    data_->settings->zoom = zoom;
    for (bool horizontal : {true, false}) Ruler(horizontal)->SetScrollAndZoom(scroll, zoom);
  }
  // A guide at rest at p, as a click and release leave it.
  void AddGuide(bool horizontal, int p) {
    data_->guides.SelectOrInsert(List(horizontal), p);
    List(horizontal).EndDrag();
  }
  // The pixels along a ruler at one distance from its outer edge that are
  // black, among the first count.
  std::vector<int> BlackAlong(bool horizontal, int across, int count) {
    CQVRulerView* ruler = Ruler(horizontal);
    ruler->Refresh();
    const qv_test::screen_image shot = Shot(ruler);
    const wxPoint origin = ruler->GetScreenPosition();
    std::vector<int> black;
    for (int a = 0; a < count; ++a) {
      const wxPoint at = origin + On(horizontal, a, across);
      if (qv_test::near_colour(shot.at(at.x, at.y), 0x000000, 60)) black.push_back(a);
    }
    return black;
  }

  CQVContext::Impl::Data* data_ = nullptr;
  qv_test::TestFrame* frame_ = nullptr;
  // the frame stands for the main frame: the workspaces reach it through their host.
  std::unique_ptr<qv_test::scoped_workspace_host> workspaceHost_;
  CQVRulers* rulers_ = nullptr;
  CView* view_ = nullptr;
};

TEST_F(RulersTest, AClickInsertsAGuideAtThePagePositionUnderTheMouse) {
  struct Case {
    const char* name;
    bool horizontal;
    float zoom;
    int scroll, mouse, want;
  } cases[] = {
      {"zoom 2: ruler x 101 is page x 50", true, 2.0f, 0, 101, 50},
      {"zoom 2 on the vertical ruler", false, 2.0f, 0, 101, 50},
      {"zoom 1 scrolled by 40", true, 1.0f, 40, 30, 70},
      {"zoom 0.5", true, 0.5f, 0, 30, 60},
      {"zoom 2 scrolled by 41: each part truncates", false, 2.0f, 41, 101, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_->guides.Clear();
    SetZoom(c.zoom, c.scroll);
    CQVRulerView* ruler = Ruler(c.horizontal);
    ASSERT_TRUE(Click(ruler, On(c.horizontal, c.mouse)));
    ASSERT_TRUE(Pump([&] {
      return List(c.horizontal).GetGuides().size() == 1 && List(c.horizontal).GetSelected() == -1;
    }));
    EXPECT_EQ(c.want, List(c.horizontal).GetGuides()[0].position);
    EXPECT_TRUE(List(!c.horizontal).IsEmpty()) << "the other ruler's list";
    // Its marker: a red triangle at the guide's pixel.
    const int q = RulerPageToPixel(c.want, c.scroll, c.zoom);
    const qv_test::screen_image shot = Shot(ruler);
    const wxPoint marker = ruler->GetScreenPosition() + On(c.horizontal, q, 10);
    EXPECT_TRUE(qv_test::near_colour(shot.at(marker.x, marker.y), 0xFF0000, 40))
        << std::hex << shot.at(marker.x, marker.y);
  }
}

TEST_F(RulersTest, TheScaleDrawsLabelLinesAndTicksAtEveryZoom) {
  struct Case {
    const char* name;
    bool horizontal;
    float zoom;
    int scroll;
    std::vector<int> labels;  // black across the label row
    std::vector<int> ticks;   // black across the tick rows
  } cases[] = {
      {"zoom 1", true, 1.0f, 0, {0, 50, 100}, {0,  5,  10, 15, 20, 25, 30, 35, 40, 45,  50,
                                               55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105}},
      {"zoom 1 vertical", false, 1.0f, 0, {0, 50, 100}, {0,  5,  10, 15, 20, 25, 30, 35, 40, 45,  50,
                                                         55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105}},
      {"zoom 0.5", true, 0.5f, 0, {0, 50, 100}, {0,  5,  10, 15, 20, 25, 30, 35, 40, 45,  50,
                                                 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105}},
      {"zoom 2", true, 2.0f, 0, {0, 100}, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
      {"zoom 1 scrolled by 30", true, 1.0f, 30, {20, 70}, {0,  5,  10, 15, 20, 25, 30, 35, 40, 45,  50,
                                                           55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105}},
      // The 10-pixel ticks have no step: the labels every 5 pixels are all.
      {"zoom 0.05",
       true,
       0.05f,
       0,
       {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105},
       {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100, 105}},
      // Neither labels nor ticks have a step: the face alone.
      {"zoom 0.005", true, 0.005f, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetZoom(c.zoom, c.scroll);
    // Below the label texts and above the ticks (which begin 12 pixels
    // from the outer edge): the label lines alone.
    EXPECT_EQ(c.labels, BlackAlong(c.horizontal, 11, 110));
    EXPECT_EQ(c.ticks, BlackAlong(c.horizontal, 17, 110));
    CQVRulerView* ruler = Ruler(c.horizontal);
    const qv_test::screen_image shot = Shot(ruler);
    const wxRect area = ruler->GetScreenRect();
    const int face = shot.count(area.x, area.y, area.width, area.height, kFace, 2);
    if (c.labels.empty()) {
      EXPECT_EQ(area.width * area.height, face) << "nothing but the face";
    } else {
      // Each label's text after its line (turned on the vertical ruler, so
      // below it): dark pixels in the text's place.
      for (int at : c.labels) {
        const wxPoint text = ruler->GetScreenPosition() + On(c.horizontal, at + 2, 0);
        const int dark = c.horizontal ? shot.count(text.x, text.y, 20, 9, 0x000000, 140)
                                      : shot.count(text.x, text.y, 9, 20, 0x000000, 140);
        EXPECT_GT(dark, 0) << "label at " << at;
      }
    }
  }
}

TEST_F(RulersTest, TheScaleIsDrawnAgainAtOnceOnlyWhenScrollOrZoomChange) {
  // Every page completion in a view gives its rulers the zoom and scroll
  // position again; a ruler draws again, at once, only for a change.
  CQVRulerView* ruler = Ruler(true);
  ruler->SetScrollAndZoom(0, 1.0f);
  int paints = 0;
  ruler->Bind(wxEVT_PAINT, [&](wxPaintEvent& event) {
    ++paints;
    event.Skip();
  });
  struct Case {
    const char* name;
    int scroll;
    float zoom;
    bool drawn;
  } cases[] = {
      {"the scroll and zoom it has", 0, 1.0f, false},
      {"another zoom", 0, 2.0f, true},
      {"that zoom again", 0, 2.0f, false},
      {"another scroll position", 40, 2.0f, true},
      {"the scroll and zoom it started with", 0, 1.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settle();
    const int before = paints;
    ruler->SetScrollAndZoom(c.scroll, c.zoom);
    EXPECT_EQ(c.drawn, paints > before);
    EXPECT_EQ(c.scroll, ruler->GetScrollPosition());
    EXPECT_EQ(c.zoom, ruler->GetZoom());
  }
  // The last change is on the screen: the label lines of zoom 1.
  EXPECT_EQ((std::vector<int>{0, 50, 100}), BlackAlong(true, 11, 110));
}

TEST_F(RulersTest, AGuideDraggedBeforeTheStartGoesOnRelease) {
  struct Case {
    const char* name;
    int to;
    bool kept;
  } cases[] = {{"dragged to 0 stays", 0, true}, {"dragged to -5 goes", -5, false}};
  SetZoom(1.0f);
  CQVRulerView* ruler = Ruler(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_->guides.Clear();
    ASSERT_TRUE(Press(ruler, On(true, 60)));
    ASSERT_TRUE(Pump([&] { return List(true).GetSelected() == 0; }));
    ASSERT_TRUE(DragTo(ruler, On(true, 40)));
    ASSERT_TRUE(Pump([&] { return List(true).GetGuides()[0].position == 40; }));
    EXPECT_EQ(kGuideColorSelected, List(true).GetGuides()[0].color);
    ASSERT_TRUE(DragTo(ruler, On(true, c.to)));
    ASSERT_TRUE(Pump([&] { return List(true).GetGuides()[0].position == c.to; }));
    ASSERT_TRUE(Release());
    ASSERT_TRUE(Pump([&] { return List(true).GetSelected() == -1; }));
    if (c.kept) {
      ASSERT_EQ(1u, List(true).GetGuides().size());
      EXPECT_EQ(kGuideColorRest, List(true).GetGuides()[0].color);
    } else {
      EXPECT_TRUE(List(true).IsEmpty());
    }
  }
}

TEST_F(RulersTest, CtrlClicksOnTwoGuidesShowTheDistanceBetweenThem) {
  SetZoom(1.0f);
  AddGuide(true, 20);
  AddGuide(true, 30);
  CQVRulerView* ruler = Ruler(true);
  // The distance comes in the program's message box, which the user
  // answers with OK.
  std::vector<std::string> boxes;
  qv_test::modal_script script({{"Quenvar", [&](GtkWindow* box) {
                                   gchar* text = nullptr;
                                   GtkMessageType type = GTK_MESSAGE_OTHER;
                                   if (GTK_IS_MESSAGE_DIALOG(box))
                                     g_object_get(box, "text", &text, "message-type", &type, nullptr);
                                   boxes.push_back(std::string(text != nullptr ? text : "") +
                                                   (type == GTK_MESSAGE_INFO ? " (information)" : ""));
                                   g_free(text);
                                   return qv_test::click_response(box, GTK_RESPONSE_OK);
                                 }}});
  ASSERT_TRUE(qv_test::xdo("keydown ctrl"));
  // Empty space first: nothing is marked, no distance.
  ASSERT_TRUE(Click(ruler, On(true, 200)));
  ASSERT_TRUE(Click(ruler, On(true, 20)));
  ASSERT_TRUE(Pump([&] { return List(true).GetMarked().size() == 1; }));
  EXPECT_EQ(kGuideColorMarked, List(true).GetGuides()[0].color);
  Settle();
  EXPECT_TRUE(boxes.empty());
  ASSERT_TRUE(Click(ruler, On(true, 30)));
  ASSERT_TRUE(Pump([&] { return script.finished(); }));
  ASSERT_TRUE(qv_test::xdo("keyup ctrl"));
  EXPECT_EQ(std::vector<std::string>{"distance: 9px (information)"}, boxes);
  // Measured: both red again, nothing marked, nothing moved or added.
  EXPECT_TRUE(List(true).GetMarked().empty());
  ASSERT_EQ(2u, List(true).GetGuides().size());
  for (const CQVGuidesContainer::Guide& guide : List(true).GetGuides())
    EXPECT_EQ(kGuideColorRest, guide.color);
  EXPECT_EQ(20, List(true).GetGuides()[0].position);
  EXPECT_EQ(30, List(true).GetGuides()[1].position);
}

TEST_F(RulersTest, ARightClickRemovesAGuideOrElseOpensTheRulersMenu) {
  SetZoom(1.0f);
  AddGuide(false, 50);
  std::vector<std::vector<std::string>> menus;
  frame_->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    event.Skip();
    if (event.GetMenu() == nullptr) return;
    std::vector<std::string> entries;
    for (wxMenuItem* item : event.GetMenu()->GetMenuItems())
      entries.push_back(item->IsSeparator() ? "-" : item->GetItemLabelText().ToStdString());
    menus.push_back(entries);
    qv_test::xdo("key Down Return");  // "Hide"
  });
  // On the guide: removed, and its release opens nothing.
  ASSERT_TRUE(Click(Ruler(false), On(false, 52), 3));
  ASSERT_TRUE(Pump([&] { return List(false).IsEmpty(); }));
  // Elsewhere on the ruler, then on the corner: the menu each time, its
  // choice a command of the main window.
  ASSERT_TRUE(Click(Ruler(false), On(false, 150), 3));
  ASSERT_TRUE(Pump([&] { return frame_->CountOf(ID_HIDE_RULERS) == 1; }));
  ASSERT_TRUE(Click(rulers_->GetCorner(), wxPoint(9, 9), 3));
  ASSERT_TRUE(Pump([&] { return frame_->CountOf(ID_HIDE_RULERS) == 2; }));
  const std::vector<std::string> want{"Hide", "-", "Show Guides", "Clear All Guides"};
  EXPECT_EQ((std::vector<std::vector<std::string>>{want, want}), menus);
}

TEST_F(RulersTest, AClickWhileGuidesAreHiddenOnlyAsksToShowThem) {
  SetZoom(1.0f);
  data_->settings->guidesShown = 0;
  ASSERT_TRUE(Click(Ruler(true), On(true, 40)));
  ASSERT_TRUE(Pump([&] { return frame_->CountOf(CQVRulerView::kGuidesShowCommand) == 1; }));
  Settle();
  EXPECT_TRUE(data_->guides.IsEmpty());
  // Shown again: the same click inserts.
  data_->settings->guidesShown = 1;
  ASSERT_TRUE(Click(Ruler(true), On(true, 40)));
  ASSERT_TRUE(Pump([&] { return List(true).GetGuides().size() == 1; }));
  EXPECT_EQ(1, frame_->CountOf(CQVRulerView::kGuidesShowCommand));
}

TEST_F(RulersTest, TheGridPlacesRulersAndViewAndItsBarsDoNotMove) {
  const wxSize client = rulers_->GetClientSize();
  struct Case {
    const char* name;
    bool show;
    wxRect view;
  } cases[] = {
      {"shown", true, wxRect(20, 20, client.x - 20, client.y - 20)},
      {"hidden", false, wxRect(0, 0, client.x, client.y)},
      {"shown again", true, wxRect(20, 20, client.x - 20, client.y - 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rulers_->ShowRulers(c.show);
    EXPECT_EQ(c.view, view_->GetRect());
    EXPECT_EQ(c.show, Ruler(true)->IsShown());
    EXPECT_EQ(c.show, rulers_->GetCorner()->IsShown());
    if (c.show) {
      EXPECT_EQ(wxRect(20, 0, client.x - 20, 19), Ruler(true)->GetRect());
      EXPECT_EQ(wxRect(0, 20, 19, client.y - 20), Ruler(false)->GetRect());
    }
  }
  // A drag on the bar between the vertical ruler and the view (the grid
  // follows no motion, so only the release is waited for).
  ASSERT_TRUE(Press(rulers_, wxPoint(19, 150)));
  ASSERT_TRUE(MoveTo(rulers_, wxPoint(80, 150)));
  ASSERT_TRUE(Release());
  Settle();
  EXPECT_EQ(wxRect(20, 20, client.x - 20, client.y - 20), view_->GetRect());
  EXPECT_EQ(wxRect(0, 20, 19, client.y - 20), Ruler(false)->GetRect());
}

TEST_F(RulersTest, TheRulersLeaveTheKeyboardWhereItWas) {
  SetZoom(1.0f);
  // The widget that holds the keyboard in the frame, as the toolkit has it.
  auto keyboard = [this] { return gtk_window_get_focus(GTK_WINDOW(frame_->GetHandle())); };
  view_->SetFocus();
  ASSERT_TRUE(Pump([&] { return keyboard() != nullptr && wxWindow::FindFocus() == view_; }));
  GtkWidget* holder = keyboard();
  ASSERT_TRUE(Click(Ruler(true), On(true, 70)));
  ASSERT_TRUE(Pump([&] { return List(true).GetGuides().size() == 1 && List(true).GetSelected() == -1; }));
  ASSERT_TRUE(Click(Ruler(false), On(false, 70)));
  ASSERT_TRUE(Pump([&] { return List(false).GetGuides().size() == 1 && List(false).GetSelected() == -1; }));
  ASSERT_TRUE(Click(rulers_->GetCorner(), wxPoint(9, 9)));
  Settle();
  EXPECT_EQ(holder, keyboard());
  EXPECT_EQ(view_, wxWindow::FindFocus());
}

}  // namespace
