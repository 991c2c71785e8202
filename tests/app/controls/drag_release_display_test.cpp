// A divider's drag that ends over an engine's embedded window (the test
// engine in the real plugrun, embedded through the engine library into a
// GtkFixed held by a wxNativeWindow: another process's window) lets go of
// the mouse, whichever window heard the release: the divider of a docking
// manager's dock and the bar of a two-pane splitter, dragged with xdotool
// from their place over the engine's window. The fault being guarded
// against: the toolkit's grab of the pointer ended during the drag, the
// release went to another client of the X server (an engine's window takes
// the buttons over it), and the window went on believing it held the mouse
// (the divider followed the pointer, the next press asked to take the mouse
// again). The test makes that happen every time: it ends the grab itself
// and has a connection of its own to the X server take the release.
#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <wx/nativewin.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <functional>
#include <memory>
#include <string>

// Before the windows helpers, whose detail namespace hides the task queue's.
#include "engine/browser.h"
#include "engine/embedding_window.h"
#include "engine/plugin_manager.h"
#include "engine/plugin_provider.h"

#include "app/controls/ex_dock_art.h"
#include "app/controls/ex_docking_manager.h"
#include "app/controls/ex_splitter_wnd.h"
#include "tests/engine/browser_listener_recorder.h"
#include "tests/support/engine_host_fixture.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

// Last: X11's headers define plain names (None, Bool, Status) as macros.
#include <X11/Xlib.h>

namespace {

using qv_test::DisplayTest;

// Has another client of the X server take the pointer while the button
// goes up: the release never reaches this program. True once it took it.
bool ReleaseToAnotherClient() {
  ::Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return false;
  const bool grabbed =
      XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                   GrabModeAsync, 0, 0, CurrentTime) == GrabSuccess;
  XSync(other, False);
  bool released = false;
  if (grabbed && qv_test::xdo("mouseup 1")) {
    for (int i = 0; i < 200 && !released; ++i) {
      while (XPending(other) > 0) {
        XEvent event;
        XNextEvent(other, &event);
        released = released || event.type == ButtonRelease;
      }
      if (!released) wxMilliSleep(10);
    }
  }
  XUngrabPointer(other, CurrentTime);
  XCloseDisplay(other);
  return released;
}

class DragReleaseTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    engine_ = std::make_unique<qv_test::one_test_engine>();
    ASSERT_NE(engine_->provider, nullptr) << "the test engine did not start";
    provider_ = engine_->provider;
    frame_ = NewFrame(wxSize(800, 600));
  }

  void TearDown() override {
    if (browser_.browser_id() > 0) browser_.DestroyBrowser();
    if (provider_) Pump([&] { return !provider_->has_browser(browser_.browser_id()); });
    window_.reset();
    if (docking_) docking_->UnInit();
    DisplayTest::TearDown();
    docking_.reset();
    if (engine_) engine_->manager.ReleasePlugins();
  }

  // A view of parent that shows the engine's window, as the browser views
  // do: a window of its own holding a GtkFixed in a wxNativeWindow (a GTK
  // widget put straight into a wx window stays 1 x 1 pixels) sized to its
  // client area; the engine's window, as large as a page, is clipped to it.
  wxWindow* NewEngineView(wxWindow* parent) {
    auto* view = new wxPanel(parent, wxID_ANY);
    fixed_ = gtk_fixed_new();
    gtk_widget_show(fixed_);
    auto* native = new wxNativeWindow(view, wxID_ANY, fixed_);
    view->Bind(wxEVT_SIZE, [view, native](wxSizeEvent& event) {
      event.Skip();
      native->SetSize(view->GetClientSize());
    });
    return view;
  }

  // The test engine's browser in the view, once its host's window is
  // viewable in the socket.
  void EmbedEngine() {
    provider_->create_browser(fixed_, {0, 0, 1000, 1000}, listener_, browser_);
    ASSERT_TRUE(Pump([&] { return !listener_->calls().empty(); }, std::chrono::milliseconds(20000)));
    ASSERT_EQ(listener_->calls().front(), "ready window");
    window_ = provider_->embedding_window_of(browser_.browser_id());
    ASSERT_TRUE(window_);
    GtkWidget* socket = window_->widget();
    ASSERT_TRUE(Pump([&] {
      GdkWindow* plug = gtk_socket_get_plug_window(GTK_SOCKET(socket));
      return plug != nullptr && gdk_window_is_viewable(plug);
    }));
  }

  // The drag whose release goes elsewhere: pressed at from (a point of
  // window), dragged to over (over the engine's window) with the button
  // held, then the toolkit's grab is ended as a lost release leaves it and
  // the button goes up there, heard by another client.
  void DragAndLoseTheRelease(wxWindow* window, const wxPoint& from, const wxPoint& over) {
    ASSERT_TRUE(Press(window, from));
    const wxPoint middle((from.x + over.x) / 2, (from.y + over.y) / 2);
    ASSERT_TRUE(DragTo(window, middle));
    ASSERT_TRUE(DragTo(window, over));
    ASSERT_TRUE(window->HasCapture()) << "the drag holds the mouse";
    gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
    gdk_display_flush(gdk_display_get_default());
    ASSERT_TRUE(ReleaseToAnotherClient());
  }

  std::unique_ptr<qv_test::one_test_engine> engine_;
  std::shared_ptr<qvengine::PluginProvider> provider_;
  std::shared_ptr<qv_test::recording_listener> listener_ = std::make_shared<qv_test::recording_listener>();
  qvengine::Browser browser_;
  std::shared_ptr<qvengine::IpEmbeddingWindow> window_;
  std::unique_ptr<CExDockingManager> docking_;
  qv_test::TestFrame* frame_ = nullptr;
  GtkWidget* fixed_ = nullptr;
};

TEST_F(DragReleaseTest, ADocksDividerLetsGoWhenReleasedOverAnEngine) {
  // The engine's view in the centre, a tool pane docked below it.
  auto* managed = new wxPanel(frame_, wxID_ANY);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(managed, 1, wxEXPAND);
  frame_->SetSizer(column);
  docking_ = std::make_unique<CExDockingManager>();
  docking_->SetManagedWindow(managed);
  docking_->SetArtProvider(new CExDockArt);
  docking_->SetCentreMinimum(wxSize(100, 100));
  wxWindow* view = NewEngineView(managed);
  auto* tool = new wxPanel(managed, wxID_ANY);
  docking_->AddPane(view, wxAuiPaneInfo().Name("centre").CenterPane());
  docking_->AddPane(
      tool, wxAuiPaneInfo().Name("tool").Caption("tool").Bottom().BestSize(400, 150).MinSize(100, 60));
  docking_->UpdateFitted();
  ShowActive(frame_);
  if (HasFatalFailure()) return;
  EmbedEngine();
  if (HasFatalFailure()) return;

  // The divider lies right above the dock.
  const int sash = docking_->GetArtProvider()->GetMetric(wxAUI_DOCKART_SASH_SIZE);
  const int before = docking_->GetDockDepth(tool);
  ASSERT_GT(before, 0);
  const auto dividerY = [&] {
    return managed->GetClientSize().y - docking_->GetDockDepth(tool) - sash / 2 - 1;
  };
  const int x = managed->GetClientSize().x / 2;
  const int y = dividerY();
  ASSERT_LT(view->GetRect().GetBottom(), y + sash) << "the divider lies below the engine";
  // Up over the engine's window by 120 pixels.
  DragAndLoseTheRelease(managed, wxPoint(x, y), wxPoint(x, y - 120));
  if (HasFatalFailure()) return;

  EXPECT_TRUE(Pump([&] { return !managed->HasCapture(); })) << "the mouse is let go of";
  const int dragged = docking_->GetDockDepth(tool);
  EXPECT_GE(dragged, before + 100) << "the dock keeps the depth the drag gave it";
  EXPECT_EQ(docking_->GetPaneDepth(tool), dragged) << "and keeps it as the pane's own";
  // The pointer moves back over the divider's old place, the button up:
  // nothing follows it.
  ASSERT_TRUE(MoveTo(managed, wxPoint(x, y + 20)));
  Settle();
  EXPECT_EQ(docking_->GetDockDepth(tool), dragged) << "the divider follows the pointer";

  // A new drag of the divider works as the first did (a press that took
  // the mouse again would fail the test with the toolkit's check).
  ASSERT_TRUE(Press(managed, wxPoint(x, dividerY())));
  ASSERT_TRUE(DragTo(managed, wxPoint(x, dividerY() + 30)));
  ASSERT_TRUE(Release());
  EXPECT_TRUE(Pump([&] { return !managed->HasCapture(); }));
  EXPECT_LT(docking_->GetDockDepth(tool), dragged);
}

TEST_F(DragReleaseTest, ASplittersBarLetsGoWhenReleasedOverAnEngine) {
  // The engine's view on the left, a panel on the right.
  auto* splitter = new CExSplitterWnd(frame_);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(splitter, 1, wxEXPAND);
  frame_->SetSizer(column);
  wxWindow* view = NewEngineView(splitter);
  auto* right = new wxPanel(splitter, wxID_ANY);
  splitter->SplitVertically(view, right, 500);
  frame_->Layout();
  ShowActive(frame_);
  if (HasFatalFailure()) return;
  EmbedEngine();
  if (HasFatalFailure()) return;

  const int bar = splitter->GetSashSize();
  const int y = splitter->GetClientSize().y / 2;
  const int from = splitter->GetSashPosition() + bar / 2;
  DragAndLoseTheRelease(splitter, wxPoint(from, y), wxPoint(from - 200, y));
  if (HasFatalFailure()) return;

  EXPECT_TRUE(Pump([&] { return !splitter->HasCapture(); })) << "the mouse is let go of";
  EXPECT_FALSE(splitter->IsDragging());
  const int dropped = splitter->GetSashPosition();
  EXPECT_LE(dropped, 320) << "the bar stays where the drag took it";
  ASSERT_TRUE(MoveTo(splitter, wxPoint(from, y)));
  Settle();
  EXPECT_EQ(splitter->GetSashPosition(), dropped) << "the bar follows the pointer";

  ASSERT_TRUE(Press(splitter, wxPoint(dropped + bar / 2, y)));
  ASSERT_TRUE(DragTo(splitter, wxPoint(dropped + bar / 2 + 100, y)));
  ASSERT_TRUE(Release());
  EXPECT_TRUE(Pump([&] { return !splitter->HasCapture(); }));
  EXPECT_GT(splitter->GetSashPosition(), dropped + 50);
}

}  // namespace
