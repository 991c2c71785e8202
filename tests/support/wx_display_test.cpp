#include "tests/support/wx_display_test.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>

#include "tests/support/window_capture.h"
#include "tests/support/wx_app.h"
#include "tests/support/xdo.h"

namespace qv_test {

TestFrame::TestFrame(const wxSize& size, const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxPoint(40, 40), size), CFrameWnd(this) {
  Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
    commands.push_back(event.GetId());
    commandTexts.push_back(event.GetString());
  });
}

void KeepShot(const screen_image& shot, const std::string& name) {
  if (shot.empty()) return;
  wxImage image(shot.width, shot.height);
  for (int y = 0; y < shot.height; ++y)
    for (int x = 0; x < shot.width; ++x) {
      const std::uint32_t pixel = shot.pixels[static_cast<std::size_t>(y) * shot.width + x];
      image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }
  wxFileName::Mkdir(QV_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  // A test that loaded no picture yet has no PNG handler.
  if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) wxImage::AddHandler(new wxPNGHandler);
  image.SaveFile(wxString(QV_SCREENSHOT_DIR "/") + name + ".png", wxBITMAP_TYPE_PNG);
}

int TestFrame::CountOf(int id) const {
  int n = 0;
  for (int c : commands) n += c == id;
  return n;
}

// Counts the key releases and mouse events the application handles, in any
// window.
class DisplayTest::InputCounter : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_UP) ++count;
    // A second press soon after the first comes as a double click alone.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) ++presses;
    if (type == wxEVT_LEFT_UP) ++releases;
    if (type == wxEVT_MOTION) ++motions;
    return Event_Skip;
  }
  int count = 0;
  int presses = 0, releases = 0, motions = 0;
};

DisplayTest::DisplayTest() : keyUps_(new InputCounter) {}

DisplayTest::~DisplayTest() {
  delete keyUps_;
}

int DisplayTest::KeyUps() const {
  return keyUps_->count;
}

bool DisplayTest::KeyAndWait(const std::string& key) {
  const int before = KeyUps();
  if (!Keys(key)) return false;
  return Pump([&] { return KeyUps() > before; });
}

bool DisplayTest::Press(wxWindow* window, const wxPoint& at) {
  NextFrame(window);
  if (!MoveTo(window, at)) return false;
  Settle();
  const int before = keyUps_->presses;
  return xdo("mousedown 1") && Pump([&] { return keyUps_->presses > before; });
}

bool DisplayTest::DragTo(wxWindow* window, const wxPoint& at) {
  const int before = keyUps_->motions;
  return MoveTo(window, at) && Pump([&] { return keyUps_->motions > before; });
}

bool DisplayTest::Release() {
  const int before = keyUps_->releases;
  return xdo("mouseup 1") && Pump([&] { return keyUps_->releases > before; });
}

void DisplayTest::SetUp() {
  ASSERT_TRUE(start_wx_app());
  ASSERT_TRUE(wx_has_display()) << "the display tests run under scripts/with-display.sh";
  ASSERT_TRUE(wx_pump_until([] { return window_manager_running(); }, std::chrono::milliseconds(20000)))
      << "no window manager on the display";
  wxEvtHandler::AddFilter(keyUps_);
  filtering_ = true;
}

void DisplayTest::TearDown() {
  if (filtering_) wxEvtHandler::RemoveFilter(keyUps_);
  filtering_ = false;
  for (wxWindow* frame : frames_) frame->Destroy();
  frames_.clear();
  Settle();
}

TestFrame* DisplayTest::NewFrame(const wxSize& size) {
  auto* frame = new TestFrame(size);
  frames_.push_back(frame);
  return frame;
}

// The X window id of a top-level window; 0 before it has one.
static unsigned long XidOf(wxWindow* frame) {
  GtkWidget* widget = frame != nullptr ? frame->GetHandle() : nullptr;
  GdkWindow* window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  return window != nullptr ? gdk_x11_window_get_xid(window) : 0;
}

bool is_placed(wxWindow* frame) {
  const unsigned long xid = XidOf(frame);
  return xid != 0 && is_viewable(xid);
}

void DisplayTest::ShowActive(wxWindow* frame) {
  const wxSize size = frame->GetSize();
  frame->Show();
  // Mapped, and at its size: GTK reports a tiny size for a moment first.
  ASSERT_TRUE(Pump([&] { return frame->IsShownOnScreen() && is_placed(frame) && frame->GetSize() == size; }))
      << frame->GetSize().x << " x " << frame->GetSize().y;
  ASSERT_TRUE(xdo("windowactivate --sync " + std::to_string(Xid(frame))));
  auto* top = wxDynamicCast(frame, wxTopLevelWindow);
  ASSERT_TRUE(Pump([&] { return top == nullptr || top->IsActive(); }));
  frame->Update();
  Settle();
}

bool DisplayTest::Pump(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  return wx_pump_until(condition, bound);
}

void DisplayTest::Settle() {
  for (int i = 0; i < 3; ++i) wx_pump_pending();
}

// A window's point on the screen, from the window's own place: the client
// origin wx reports for some native controls lies inside them.
static wxPoint OnScreen(wxWindow* window, const wxPoint& at) {
  return window->GetScreenPosition() + at;
}

bool DisplayTest::Click(wxWindow* window, const wxPoint& at, int button) {
  // A size or place given just before (a status-bar field laid out anew)
  // reaches the window's X window only in the next frame: a press before
  // that goes to whatever is there now.
  NextFrame(window);
  // The pointer arrives first and the toolkit sees it arrive; the press
  // then goes to the widget under it.
  if (!MoveTo(window, at)) return false;
  Settle();
  return xdo("click " + std::to_string(button));
}

bool DisplayTest::MoveTo(wxWindow* window, const wxPoint& at) {
  const wxPoint screen = OnScreen(window, at);
  return xdo(pointer_to(screen.x, screen.y));
}

bool DisplayTest::Keys(const std::string& keys) {
  return xdo("key --clearmodifiers " + keys);
}

bool DisplayTest::Type(const std::string& text) {
  return xdo("type --delay 20 '" + text + "'");
}

namespace {

void OnAfterPaint(GdkFrameClock*, gpointer painted) {
  *static_cast<bool*>(painted) = true;
}

}  // namespace

void DisplayTest::NextFrame(wxWindow* window) {
  GtkWidget* top = window->GetHandle() != nullptr ? gtk_widget_get_toplevel(window->GetHandle()) : nullptr;
  GdkWindow* gdkWindow = top != nullptr ? gtk_widget_get_window(top) : nullptr;
  if (GdkFrameClock* clock = gdkWindow != nullptr ? gdk_window_get_frame_clock(gdkWindow) : nullptr) {
    bool painted = false;
    const gulong handler = g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), &painted);
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
    Pump([&] { return painted; }, std::chrono::milliseconds(5000));
    g_signal_handler_disconnect(clock, handler);
  }
}

screen_image DisplayTest::Shot(wxWindow* window) {
  Settle();
  // Whatever was invalidated is drawn in the paint phase of the window's
  // next frame: wait for that frame to be painted.
  NextFrame(window);
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_sync(display);
  const wxRect rect = window->GetScreenRect();
  return capture_screen(rect.x, rect.y, rect.width, rect.height);
}

std::uint32_t DisplayTest::Rgb(const wxColour& colour) {
  return (static_cast<std::uint32_t>(colour.Red()) << 16) |
         (static_cast<std::uint32_t>(colour.Green()) << 8) | colour.Blue();
}

unsigned long DisplayTest::Xid(wxWindow* frame) {
  return XidOf(frame);
}

}  // namespace qv_test
