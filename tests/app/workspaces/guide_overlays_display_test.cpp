// Guide lines over a real engine page on the private display: a test-engine
// browser (its own plugrun) embedded in a view's GtkFixed inside a
// wxNativeWindow, as the browser views embed theirs, with the guide
// overlays attached to that GtkFixed. Screenshots show one-pixel lines in
// the guides' colours over the page where the guides are, after scrolling
// and at zoom 2, the selected guide's label beside its line, nothing for a
// guide before the visible area, nothing while paused; the lines stay above
// a socket made anew; a click on a line reaches the page below; and no
// overlay window is left in the X tree once the overlays or their host go.

#include <memory>
#include <string>
#include <vector>

// Before the windows helpers, whose detail namespace hides the task queue's.
#include "engine/browser.h"
#include "engine/embedding_window.h"
#include "engine/plugin_provider.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/support/engine_host_fixture.h"

#include <wx/image.h>
#include <wx/nativewin.h>

#include "app/workspaces/context.h"
#include "app/workspaces/guide_overlays.h"
#include "app/workspaces/qv_view.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

// After GoogleTest: X11 (through gdkx.h) defines None, Bool and other plain
// names as macros.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

namespace {

using namespace std::chrono_literals;
using qv_test::DisplayTest;
using qv_test::screen_image;

constexpr int kTab = 5;
constexpr std::uint32_t kRed = 0xFF0000;   // a guide at rest (COLORREF 0x0000FF)
constexpr std::uint32_t kBlue = 0x0000FF;  // the selected guide (COLORREF 0xFF0000)
constexpr std::uint32_t kWhite = 0xFFFFFF;

// A page view that holds its engine's GTK container as the browser views
// do: a GtkFixed in a wxNativeWindow covering the client area.
class HostView : public CQVView {
 public:
  bool CreateHost(wxWindow* parent) {
    if (!CQVView::Create(parent, wxID_ANY)) return false;
    fixed_ = gtk_fixed_new();
    gtk_widget_show(fixed_);
    native_ = new wxNativeWindow(this, wxID_ANY, fixed_);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
      event.Skip();
      native_->SetSize(GetClientSize());
    });
    return true;
  }
  GtkWidget* host() const { return fixed_; }

 private:
  GtkWidget* fixed_ = nullptr;
  wxNativeWindow* native_ = nullptr;
};

// Every X window below window, at any depth.
void CollectWindows(Display* display, Window window, std::vector<unsigned long>& found) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  for (unsigned int i = 0; i < count; ++i) {
    found.push_back(children[i]);
    CollectWindows(display, children[i], found);
  }
  if (children != nullptr) XFree(children);
}

std::vector<unsigned long> WindowsUnder(unsigned long window) {
  GdkDisplay* gdkDisplay = gdk_display_get_default();
  gdk_display_sync(gdkDisplay);
  std::vector<unsigned long> found;
  gdk_x11_display_error_trap_push(gdkDisplay);
  CollectWindows(GDK_DISPLAY_XDISPLAY(gdkDisplay), window, found);
  gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
  return found;
}

// How many of ids are among windows.
int CountAmong(const std::vector<unsigned long>& ids, const std::vector<unsigned long>& windows) {
  int n = 0;
  for (unsigned long id : ids)
    for (unsigned long w : windows) n += id == w;
  return n;
}

// The X window of a top-level wx window.
unsigned long TopXid(wxWindow* frame) {
  return gdk_x11_window_get_xid(gtk_widget_get_window(frame->GetHandle()));
}

class GuideOverlaysDisplayTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    // The screenshots kept for the reader are PNG files.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
    CQVContext::Teardown();
    CQVContext::Instance().SetCurrentTabKey(kTab);
    CQVContext::Instance().GetTab(kTab)->mode = kWorkspaceModeView;
    data_ = GetContextData(key_);

    qv_test::install_folder::set_entries({""});
    manager_ = std::make_unique<qvengine::IpPluginManager>(qv_test::install_folder::environment());
    manager_->LoadPlugins(tools::module_vector<tools::module_wstring>(), nullptr, 1);
    ASSERT_EQ(manager_->browser_plugins().size(), 1u);
    provider_ = manager_->browser_plugins().at(0);

    frame_ = NewFrame(wxSize(640, 480));
    view_ = new HostView;
    ASSERT_TRUE(view_->CreateHost(frame_));
    view_->SetWorkspaceKey(key_);
    data_->lists.views.Add(view_);
    view_->SetDocumentSize(wxSize(3000, 3000));
    // Lines given before the host is realized, and before the socket is
    // made, show once it is, above the socket.
    overlays_->Attach(view_->host());
    Guide(data_->guides.GetXList(), 100);
    Guide(data_->guides.GetYList(), 50);
    overlays_->Update(CalculateGuideLines(data_->guides, 1.0f, wxPoint(0, 0), wxSize(600, 400)),
                      wxSize(600, 400));
    ShowActive(frame_);
    ASSERT_NO_FATAL_FAILURE(CreateBrowser());
  }

  void TearDown() override {
    DestroyBrowser();
    if (manager_) manager_->ReleasePlugins();
    if (view_ != nullptr) data_->lists.views.Remove(view_);
    DisplayTest::TearDown();
    overlays_.reset();
    CQVContext::Teardown();
  }

  // A guide at rest at position p of the list, or, selected, one still
  // held by the mouse.
  void Guide(CQVGuidesContainer::Impl& list, int p, bool selected = false) {
    data_->guides.SelectOrInsert(list, p);
    if (!selected) list.EndDrag();
  }

  // The engine's browser in the view's GtkFixed, its page drawn.
  void CreateBrowser() {
    const wxSize client = view_->GetClientSize();
    const plugin_api::browser_rect rect{0, 0, client.x, client.y};
    const std::size_t readies = listener_->starting_with("ready").size();
    provider_->create_browser(view_->host(), rect, listener_, browser_);
    ASSERT_TRUE(Pump([&] { return listener_->starting_with("ready").size() > readies; }, 30000ms));
    browser_.SetPositionAndSize(rect, true);
    std::shared_ptr<qvengine::IpEmbeddingWindow> window =
        provider_->embedding_window_of(browser_.browser_id());
    ASSERT_TRUE(window);
    socket_ = window->widget();
    ASSERT_TRUE(Pump(
        [&] {
          GdkWindow* plug = gtk_socket_get_plug_window(GTK_SOCKET(socket_));
          return plug != nullptr && gdk_window_is_viewable(plug);
        },
        30000ms));
    // The page is drawn: white below the engine's grey caption band.
    ASSERT_TRUE(ShotUntil([](const screen_image& shot, const wxPoint& at) {
      return shot.at(at.x + 320, at.y + 300) == kWhite && shot.at(at.x + 320, at.y + 20) != kWhite;
    }));
  }

  void DestroyBrowser() {
    if (browser_.browser_id() <= 0) return;
    const int id = browser_.browser_id();
    browser_.DestroyBrowser();
    Pump([&] { return !provider_->has_browser(id); }, 30000ms);
    browser_ = qvengine::Browser();
    socket_ = nullptr;
  }

  // The view's client origin on the screen.
  wxPoint Origin() const { return view_->ClientToScreen(wxPoint(0, 0)); }

  // Screenshots of the frame until one satisfies the check (with the view's
  // client origin in screen pixels), within a generous bound.
  bool ShotUntil(const std::function<bool(const screen_image&, const wxPoint&)>& check) {
    screen_image shot;
    const bool ok = Pump(
        [&] {
          shot = Shot(frame_);
          return check(shot, Origin());
        },
        20000ms);
    last_ = shot;
    return ok;
  }

  // A line of the colour at the client offset, one pixel across: the
  // pixels beside it show the page.
  static bool LineAt(const screen_image& shot, const wxPoint& at, bool vertical, int offset,
                     std::uint32_t colour) {
    for (int along : {60, 120, 250, 380}) {
      const int x = at.x + (vertical ? offset : along + 200);
      const int y = at.y + (vertical ? along : offset);
      if (shot.at(x, y) != colour) return false;
      const int dx = vertical ? 1 : 0, dy = vertical ? 0 : 1;
      if (shot.at(x - dx, y - dy) == colour || shot.at(x + dx, y + dy) == colour) return false;
    }
    return true;
  }
  // No pixel of the colour anywhere in the client area.
  static bool NoneOf(const screen_image& shot, const wxPoint& at, std::uint32_t colour) {
    return shot.count(at.x, at.y, 600, 400, colour) == 0;
  }

  // Real input reaches the engine once its window has settled in the
  // socket: wheel notches until the first one is reported.
  bool EngineTakesInput() {
    for (int i = 0; i < 50; ++i) {
      const wxPoint at = Origin() + wxPoint(300 + i % 2, 300);
      if (!qv_test::xdo(qv_test::pointer_to(at.x, at.y) + " click 4")) return false;
      if (Pump([&] { return !listener_->starting_with("wheel 1").empty(); }, 200ms)) return true;
    }
    return false;
  }

  CQVWorkspaceKey key_{kTab, kWorkspaceModeView};
  CQVContext::Impl::Data* data_ = nullptr;
  qv_test::install_folder install_;
  std::unique_ptr<qvengine::IpPluginManager> manager_;
  std::shared_ptr<qvengine::PluginProvider> provider_;
  std::shared_ptr<qv_test::recording_listener> listener_ = std::make_shared<qv_test::recording_listener>();
  qvengine::Browser browser_;
  GtkWidget* socket_ = nullptr;
  qv_test::TestFrame* frame_ = nullptr;
  HostView* view_ = nullptr;
  std::unique_ptr<CQVGuideOverlays> overlays_ = std::make_unique<CQVGuideOverlays>();
  screen_image last_;
};

TEST_F(GuideOverlaysDisplayTest, LinesLieOverThePageWhereTheGuidesAreAtEveryScrollAndZoom) {
  struct Case {
    const char* name;
    float zoom;
    int scrollX, scrollY;
    int x, y;  // where the lines of the guides at 100 and 50 lie
  };
  const Case cases[] = {
      {"zoom 1", 1.0f, 0, 0, 100, 50},
      {"scrolled", 1.0f, 60, 20, 40, 30},
      {"zoom 2", 2.0f, 0, 0, 200, 100},
      {"zoom 2 scrolled", 2.0f, 40, 60, 160, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_->settings->zoom = c.zoom;
    view_->SetScrollX(c.scrollX);
    view_->SetScrollY(c.scrollY);
    overlays_->UpdateFor(*view_);
    // The two lines across the whole client area, crossing once, and no
    // other pixel of the guides' colour: where a line was before, the page
    // shows again once its engine has drawn the place the line uncovered,
    // which its host does in its own time.
    const wxSize client = view_->GetClientSize();
    EXPECT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) {
      return LineAt(shot, at, true, c.x, kRed) && LineAt(shot, at, false, c.y, kRed) &&
             shot.count(at.x, at.y, client.x, client.y, kRed) == client.x + client.y - 1;
    }));
    qv_test::KeepShot(last_, std::string("guide_overlays_") + (c.zoom > 1.0f ? "zoom2_" : "zoom1_") +
                                 std::to_string(c.scrollX) + "_" + std::to_string(c.scrollY));
    const wxPoint at = Origin();
    EXPECT_EQ(client.x + client.y - 1, last_.count(at.x, at.y, client.x, client.y, kRed));
  }
}

TEST_F(GuideOverlaysDisplayTest, SelectedGuidesShowTheirLabelsBesideTheirLines) {
  data_->guides.Clear();
  Guide(data_->guides.GetXList(), 100, true);
  Guide(data_->guides.GetYList(), 150, true);
  overlays_->UpdateFor(*view_);
  ASSERT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) {
    return LineAt(shot, at, true, 100, kBlue) && LineAt(shot, at, false, 150, kBlue);
  }));
  qv_test::KeepShot(last_, "guide_overlays_labels");
  const wxPoint at = Origin();
  // The vertical line's label at (x + 5, 5), the horizontal one's at
  // (5, y + 5): glyphs of the guide's colour with the page between them.
  struct Label {
    const char* name;
    wxPoint topLeft;
  };
  for (const Label& label : {Label{"vertical", {105, 5}}, Label{"horizontal", {5, 155}}}) {
    SCOPED_TRACE(label.name);
    const int glyphs = last_.count(at.x + label.topLeft.x, at.y + label.topLeft.y, 30, 14, kBlue);
    EXPECT_GT(glyphs, 8);
    EXPECT_LT(glyphs, 30 * 14 / 2);
    // Nothing of it before its place.
    EXPECT_EQ(0, last_.count(at.x + label.topLeft.x - 4, at.y + label.topLeft.y, 4, 14, kBlue));
  }
  // Above and left of the labels only the lines themselves.
  EXPECT_EQ(0, last_.count(at.x + 101, at.y, 30, 5, kBlue));
  EXPECT_EQ(0, last_.count(at.x, at.y + 151, 5, 4, kBlue));

  // Once the drag ends the guides are at rest: red lines, no labels.
  data_->guides.GetXList().EndDrag();
  data_->guides.GetYList().EndDrag();
  overlays_->UpdateFor(*view_);
  EXPECT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& origin) {
    return LineAt(shot, origin, true, 100, kRed) && LineAt(shot, origin, false, 150, kRed) &&
           NoneOf(shot, origin, kBlue);
  }));
}

TEST_F(GuideOverlaysDisplayTest, AGuideBeforeTheVisibleAreaHasNeitherLineNorLabel) {
  data_->guides.Clear();
  Guide(data_->guides.GetXList(), 100);
  Guide(data_->guides.GetXList(), 30, true);
  view_->SetScrollX(60);
  overlays_->UpdateFor(*view_);
  EXPECT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) {
    return LineAt(shot, at, true, 40, kRed) && NoneOf(shot, at, kBlue);
  }));
  // One window over the page, beside the socket: the line of the guide at
  // 100.
  const std::vector<unsigned long> ids = overlays_->GetWindowIds();
  EXPECT_EQ(1u, ids.size());
  const std::vector<unsigned long> under = WindowsUnder(TopXid(frame_));
  EXPECT_EQ(1, CountAmong(ids, under));

  // Scrolled back, the guide at 30 shows its line and label.
  view_->SetScrollX(0);
  overlays_->UpdateFor(*view_);
  EXPECT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) {
    return LineAt(shot, at, true, 100, kRed) && LineAt(shot, at, true, 30, kBlue) &&
           shot.count(at.x + 35, at.y + 5, 30, 14, kBlue) > 8;
  }));
  EXPECT_EQ(3u, overlays_->GetWindowIds().size());
}

TEST_F(GuideOverlaysDisplayTest, PauseHidesTheLinesAndResumeShowsThemAgain) {
  ASSERT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) {
    return LineAt(shot, at, true, 100, kRed) && LineAt(shot, at, false, 50, kRed);
  }));
  overlays_->Pause();
  EXPECT_TRUE(overlays_->IsPaused());
  EXPECT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) { return NoneOf(shot, at, kRed); }));

  // Changes while paused are kept and shown on resuming, not before.
  data_->guides.SelectOrInsert(data_->guides.GetXList(), 100);
  data_->guides.GetXList().DragSelectedTo(200);
  data_->guides.GetXList().EndDrag();
  overlays_->UpdateFor(*view_);
  EXPECT_TRUE(NoneOf(Shot(frame_), Origin(), kRed));

  overlays_->Resume();
  EXPECT_FALSE(overlays_->IsPaused());
  EXPECT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) {
    return LineAt(shot, at, true, 200, kRed) && LineAt(shot, at, false, 50, kRed) &&
           shot.at(at.x + 100, at.y + 200) == kWhite;
  }));
}

TEST_F(GuideOverlaysDisplayTest, TheLinesStayAboveASocketMadeAnewAndRaiseRestacksThem) {
  ASSERT_TRUE(ShotUntil(
      [&](const screen_image& shot, const wxPoint& at) { return LineAt(shot, at, true, 100, kRed); }));
  // A new browser: its socket is made and mapped after the lines.
  DestroyBrowser();
  ASSERT_NO_FATAL_FAILURE(CreateBrowser());
  EXPECT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) {
    return LineAt(shot, at, true, 100, kRed) && LineAt(shot, at, false, 50, kRed);
  }));
  qv_test::KeepShot(last_, "guide_overlays_new_socket");

  // Whatever puts the socket on top covers the lines until Raise.
  gdk_window_raise(gtk_widget_get_window(socket_));
  EXPECT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) { return NoneOf(shot, at, kRed); }));
  overlays_->Raise();
  EXPECT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) {
    return LineAt(shot, at, true, 100, kRed) && LineAt(shot, at, false, 50, kRed);
  }));
}

TEST_F(GuideOverlaysDisplayTest, AClickOnALineOrALabelReachesThePageBelow) {
  Guide(data_->guides.GetXList(), 300, true);
  overlays_->UpdateFor(*view_);
  ASSERT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) {
    return LineAt(shot, at, true, 100, kRed) && LineAt(shot, at, true, 300, kBlue) &&
           shot.count(at.x + 305, at.y + 5, 30, 14, kBlue) > 8;
  }));
  ASSERT_TRUE(EngineTakesInput());
  // A pixel of the label's glyphs.
  wxPoint glyph(-1, -1);
  const wxPoint at = Origin();
  for (int y = 5; y < 19 && glyph.x < 0; ++y)
    for (int x = 305; x < 335 && glyph.x < 0; ++x)
      if (last_.at(at.x + x, at.y + y) == kBlue) glyph = wxPoint(x, y);
  ASSERT_GE(glyph.x, 0);

  struct Target {
    const char* name;
    wxPoint point;
  };
  for (const Target& target :
       {Target{"vertical line", {100, 200}}, Target{"horizontal line", {400, 50}}, Target{"label", glyph}}) {
    SCOPED_TRACE(target.name);
    const wxPoint screen = at + target.point;
    ASSERT_TRUE(qv_test::xdo(qv_test::pointer_to(screen.x, screen.y) + " click 1"));
    const std::string press =
        "button 0 0 " + std::to_string(target.point.x) + " " + std::to_string(target.point.y);
    EXPECT_TRUE(Pump([&] { return !listener_->starting_with(press).empty(); }, 20000ms)) << press;
  }
}

TEST_F(GuideOverlaysDisplayTest, NoOverlayWindowIsLeftWhenTheOverlaysOrTheirHostGo) {
  ASSERT_TRUE(ShotUntil(
      [&](const screen_image& shot, const wxPoint& at) { return LineAt(shot, at, true, 100, kRed); }));
  const std::vector<unsigned long> first = overlays_->GetWindowIds();
  ASSERT_EQ(2u, first.size());
  EXPECT_EQ(2, CountAmong(first, WindowsUnder(TopXid(frame_))));

  // Detached: no window; the lines are kept and show again on the next
  // attach.
  overlays_->Detach();
  EXPECT_TRUE(overlays_->GetWindowIds().empty());
  EXPECT_EQ(0, CountAmong(first, WindowsUnder(TopXid(frame_))));
  EXPECT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) { return NoneOf(shot, at, kRed); }));
  overlays_->Attach(view_->host());
  EXPECT_TRUE(ShotUntil(
      [&](const screen_image& shot, const wxPoint& at) { return LineAt(shot, at, true, 100, kRed); }));

  // Destroyed with the overlays.
  const std::vector<unsigned long> second = overlays_->GetWindowIds();
  ASSERT_EQ(2u, second.size());
  overlays_.reset();
  EXPECT_EQ(0, CountAmong(second, WindowsUnder(TopXid(frame_))));
  EXPECT_TRUE(ShotUntil([&](const screen_image& shot, const wxPoint& at) { return NoneOf(shot, at, kRed); }));

  // The host goes first: its windows go with it, and the overlays that
  // outlive it end without touching them.
  overlays_ = std::make_unique<CQVGuideOverlays>();
  overlays_->Attach(view_->host());
  overlays_->UpdateFor(*view_);
  const std::vector<unsigned long> third = overlays_->GetWindowIds();
  ASSERT_EQ(2u, third.size());
  DestroyBrowser();
  data_->lists.views.Remove(view_);
  view_->Destroy();
  view_ = nullptr;
  Settle();
  EXPECT_EQ(nullptr, overlays_->GetHost());
  EXPECT_TRUE(overlays_->GetWindowIds().empty());
  EXPECT_EQ(0, CountAmong(third, WindowsUnder(TopXid(frame_))));
  overlays_.reset();
}

}  // namespace
