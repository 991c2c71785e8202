// The control library's chrome as a person sees it, in test frames on the
// private display with its window manager: the tool bar's three looks, the
// title bar and the close button on the screen, and the tool window base
// remembering its place through profile text.

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <chrono>
#include <map>
#include <string>

#include "app/controls/close_button.h"
#include "app/controls/control_ids.h"
#include "app/controls/en_bitmap.h"
#include "app/controls/ex_frame_wnd.h"
#include "app/controls/ex_list_view.h"
#include "app/controls/ex_tool_bar.h"
#include "app/controls/gdi_helpers.h"
#include "app/controls/resource_images.h"
#include "app/controls/screen_dpi.h"
#include "app/controls/title_bar.h"
#include "app/controls/tool_bar_resources.h"
#include "tests/support/manual_clock.h"
#include "tests/support/wx_display_test.h"
#include "tests/support/xdo.h"

namespace {

using qv_test::DisplayTest;

constexpr int kAdd = 32924;
constexpr int kRemove = 32925;
constexpr int kEdit = 32927;

std::uint32_t RgbAt(const wxImage& image, int x, int y) {
  return (std::uint32_t(image.GetRed(x, y)) << 16) | (std::uint32_t(image.GetGreen(x, y)) << 8) |
         image.GetBlue(x, y);
}

class ToolBarTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    if (HasFatalFailure()) return;
    SetResourceFolder(QV_OUTPUT_DIR "/data");
  }
  void TearDown() override {
    DisplayTest::TearDown();
    SetResourceFolder(wxString());
  }
};

// A bar whose face is a colour no picture holds, so transparent pixels show.
class GreenFaceBar : public CExToolBar {
 public:
  wxColour GetFaceColour() const override { return wxColour(0, 128, 64); }
};

TEST_F(ToolBarTest, EachButtonShowsItsLookAndMagentaStaysTransparent) {
  qv_test::TestFrame* frame = NewFrame(wxSize(300, 120));
  auto* bar = new GreenFaceBar;
  ASSERT_TRUE(bar->CreateToolBar(frame, IDR_PROJECT_MANAGER_BAR, 24, 24));
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(bar, 0, wxEXPAND);
  frame->SetSizer(column);
  bar->EnableTool(kRemove, false);
  ShowActive(frame);
  EXPECT_EQ(bar->GetToolShortHelp(kAdd), "Add Project");
  EXPECT_EQ(bar->GetToolLongHelp(kAdd), "Add project");

  // The three looks, made here from the same picture.
  wxImage plain = LoadResourceBitmap(IDR_PROJECT_MANAGER_BAR).ConvertToImage();
  ASSERT_TRUE(plain.IsOk());
  CEnBitmap light(0xFFFFFF), grey(0xFFFFFF);
  light.SetImage(plain);
  grey.SetImage(plain);
  ASSERT_TRUE(MakeNormalImage(&light));
  ASSERT_TRUE(MakeDisabledImage(&grey));
  const wxImage normal = light.GetImage();
  const wxImage disabled = grey.GetImage();

  auto origin = [&](int id) {
    const wxRect rect = bar->GetToolRect(id);
    return bar->GetScreenPosition() +
           wxPoint(rect.x + (rect.width - 24) / 2, rect.y + (rect.height - 24) / 2);
  };
  // Compares a button's 24 x 24 pixels on the screen with a look; magenta
  // pixels must show the face.
  auto matches = [&](const qv_test::screen_image& shot, int id, const wxImage& look, int index) {
    const wxPoint at = origin(id);
    int wrong = 0, transparent = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        const std::uint32_t want =
            RgbAt(plain, index * 24 + x, y) == 0xFF00FF ? 0x008040 : RgbAt(look, index * 24 + x, y);
        transparent += RgbAt(plain, index * 24 + x, y) == 0xFF00FF;
        if (!qv_test::near_colour(shot.at(at.x + x, at.y + y), want, 2)) {
          ++wrong;
        }
      }
    }
    EXPECT_GT(transparent, 100) << "the picture has transparent pixels to check";
    return wrong;
  };

  qv_test::screen_image shot = Shot(bar);
  EXPECT_EQ(matches(shot, kAdd, normal, 0), 0) << "Add in its normal look";
  EXPECT_EQ(matches(shot, kRemove, disabled, 1), 0) << "Remove in its disabled look";
  EXPECT_EQ(matches(shot, kEdit, normal, 2), 0) << "Edit in its normal look";

  // Under the pointer, Edit shows the plain picture.
  const wxRect edit = bar->GetToolRect(kEdit);
  ASSERT_TRUE(MoveTo(bar, edit.GetPosition() + wxPoint(edit.width / 2, edit.height / 2)));
  EXPECT_TRUE(Pump([&] { return matches(Shot(bar), kEdit, plain, 2) == 0; }))
      << "Edit hovered shows the plain picture";
  shot = Shot(bar);
  EXPECT_EQ(matches(shot, kAdd, normal, 0), 0) << "Add stays in its normal look";
}

class TitleBarTest : public DisplayTest {
 protected:
  void TearDown() override {
    DisplayTest::TearDown();
    SetScreenDpiForTesting(0, 0);
  }
};

class RedTitleBar : public CTitleBar {
 public:
  using CTitleBar::CTitleBar;
  void GetColors(std::uint32_t* text, std::uint32_t* back) const override {
    *text = 0x00FFFFFF;  // white
    *back = 0x000000C0;  // dark red
  }
};

TEST_F(TitleBarTest, HeightByResolutionAndFrameWideLayout) {
  const std::pair<int, int> heights[] = {{96, 13}, {120, 16}, {144, 20}};
  qv_test::TestFrame* frame = NewFrame(wxSize(360, 200));
  for (const auto& [dpi, height] : heights) {
    SCOPED_TRACE(dpi);
    SetScreenDpiForTesting(dpi, dpi);
    auto* bar = new CTitleBar(frame);
    EXPECT_EQ(bar->CalcFixedLayout(true, true), wxSize(frame->GetClientSize().x, height));
    EXPECT_EQ(bar->CalcFixedLayout(true, false), wxSize(0, 0));
    EXPECT_EQ(bar->CalcDynamicLayout(-1, 0), wxSize(frame->GetClientSize().x, height));
    bar->Destroy();
  }
}

TEST_F(TitleBarTest, TheCaptionIsDrawnCentredAtTheTopAndAnEmptyOneLeavesTheBackOnly) {
  qv_test::TestFrame* frame = NewFrame(wxSize(360, 120));
  auto* bar = new RedTitleBar(frame);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(bar, 0, wxEXPAND);
  frame->SetSizer(column);
  bar->SetCaption(L"Caption");
  ShowActive(frame);
  ASSERT_EQ(bar->GetSize().x, frame->GetClientSize().x);
  ASSERT_EQ(bar->GetSize().y, MulDiv(13, ScreenDpiY(), 96));

  const wxPoint at = bar->GetScreenPosition();
  const wxSize size = bar->GetSize();
  qv_test::screen_image shot = Shot(bar);
  const int white = shot.count(at.x, at.y, size.x, size.y, 0xFFFFFF, 60);
  EXPECT_GT(white, 10) << "the caption's text";
  // The text sits in the middle: none of it in the outer thirds.
  EXPECT_EQ(shot.count(at.x, at.y, size.x / 3, size.y, 0xFFFFFF, 60), 0);
  EXPECT_EQ(shot.count(at.x + 2 * size.x / 3, at.y, size.x / 3, size.y, 0xFFFFFF, 60), 0);

  bar->SetCaption(static_cast<const wchar_t*>(nullptr));
  EXPECT_EQ(bar->GetCaption(), "");
  EXPECT_TRUE(Pump([&] {
    shot = Shot(bar);
    return shot.count(at.x, at.y, size.x, size.y, 0xC00000, 0) == size.x * size.y;
  })) << "only the back colour is left";
}

// A close button in known colours.
class BlueCloseButton : public CCloseButton {
 public:
  using CCloseButton::CCloseButton;
  void GetColors(std::uint32_t* text, std::uint32_t* back) const override {
    *text = 0x00FF0000;  // blue
    *back = 0x00E0E0E0;
  }
};

TEST_F(TitleBarTest, TheCloseButtonCrossIsBlackUnderThePointerAndCrispEverywhere) {
  qv_test::TestFrame* frame = NewFrame(wxSize(200, 120));
  auto* panel = new wxPanel(frame);
  auto* button = new BlueCloseButton(panel, 8, wxSize(16, 16));
  button->SetPosition(wxPoint(40, 40));
  int clicks = 0;
  frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& event) { clicks += event.GetId() == 8; });
  ShowActive(frame);
  ASSERT_TRUE(MoveTo(frame, wxPoint(150, 100)));

  auto exactly = [&](std::uint32_t cross) {
    const wxImage want = CCloseButton::Render(16, cross, 0xE0E0E0);
    const qv_test::screen_image shot = Shot(button);
    const wxPoint at = button->GetScreenPosition();
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        if (shot.at(at.x + x, at.y + y) != RgbAt(want, x, y)) {
          return false;
        }
      }
    }
    return true;
  };
  button->Refresh();
  EXPECT_TRUE(Pump([&] { return exactly(0x00FF0000); })) << "blue cross, every pixel as the lines set it";
  ASSERT_TRUE(MoveTo(button, wxPoint(8, 8)));
  EXPECT_TRUE(Pump([&] { return exactly(0); })) << "black cross under the pointer";
  ASSERT_TRUE(Click(button, wxPoint(8, 8)));
  EXPECT_TRUE(Pump([&] { return clicks == 1; }));
  ASSERT_TRUE(MoveTo(frame, wxPoint(150, 100)));
  EXPECT_TRUE(Pump([&] { return exactly(0x00FF0000); })) << "the text colour again";
}

// A tool window whose profile is a map, so what it reads and writes shows.
class PlacedFrame : public CExFrameWnd {
 public:
  using CExFrameWnd::IsRestoreCheckPending;
  std::map<std::string, std::string>* store = nullptr;
};

// Where the window really is: its frame's rectangle on the root window as
// the X server has it (wx answers the rectangle it asked for at once).
wxRect FrameOnScreen(wxWindow* frame) {
  GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
  if (window == nullptr) return wxRect();
  GdkRectangle extents;
  gdk_window_get_frame_extents(window, &extents);
  return wxRect(extents.x, extents.y, extents.width, extents.height);
}

// Sends the window the configure a window manager sends while it frames
// the window: the client's place on the root window before the frame is
// around it, which is the frame's own place.
void SendStrayConfigure(wxWindow* frame, const wxRect& outer) {
  GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
  Display* display = GDK_WINDOW_XDISPLAY(window);
  XEvent event{};
  event.xconfigure.type = ConfigureNotify;
  event.xconfigure.send_event = True;
  event.xconfigure.display = display;
  event.xconfigure.event = GDK_WINDOW_XID(window);
  event.xconfigure.window = GDK_WINDOW_XID(window);
  event.xconfigure.x = outer.x;
  event.xconfigure.y = outer.y;
  event.xconfigure.width = gdk_window_get_width(window);
  event.xconfigure.height = gdk_window_get_height(window);
  XSendEvent(display, GDK_WINDOW_XID(window), False, StructureNotifyMask, &event);
  XFlush(display);
}

std::string Describe(const wxRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

class ExFrameWndTest : public DisplayTest {
 protected:
  // With clock, the frame times the window manager's steps on it.
  PlacedFrame* Make(const char* entry, const qv_test::manual_clock* clock = nullptr) {
    auto* frame = new PlacedFrame;
    if (clock != nullptr) frame->SetClock(clock->function());
    PlacementProfile profile;
    profile.read = [this](const wxString& section, const wxString& entry, wxString& value) {
      ++reads_;
      const auto found = store_.find((section + "/" + entry).ToStdString());
      if (found == store_.end()) return false;
      value = found->second;
      return true;
    };
    profile.write = [this](const wxString& section, const wxString& entry, const wxString& value) {
      store_[(section + "/" + entry).ToStdString()] = value.ToStdString();
    };
    frame->SetPlacementProfileKey("Settings", entry, profile);
    if (!frame->Create(0, wxCLASSINFO(CExListView), "placed")) {
      ADD_FAILURE() << "the frame was not made";
    }
    return frame;
  }

  bool Up(wxFrame* frame) {
    return Pump([&] { return frame->IsShownOnScreen() && is_mapped(frame); });
  }
  static bool is_mapped(wxWindow* window) { return window->IsShown(); }

  bool Closed(wxFrame* frame) {
    bool gone = false;
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent&) { gone = true; });
    return Pump([&] { return gone; });
  }

  std::map<std::string, std::string> store_;
  int reads_ = 0;
};

TEST_F(ExFrameWndTest, StoredValuesThatDoNotParseGiveTheDefaultPlacement) {
  const char* stored[] = {"0,1,-1,-1,-1,-1,300,200,700", "x0,1,-1,-1,-1,-1,300,200,700,500", ""};
  for (const char* value : stored) {
    SCOPED_TRACE(value);
    store_["Settings/State"] = value;
    PlacedFrame* frame = Make("State");
    ASSERT_TRUE(Up(frame));
    EXPECT_NE(frame->GetRect(), wxRect(300, 200, 400, 300));
    WindowPlacement read;
    EXPECT_FALSE(frame->ReadWindowPlacement(&read));
    frame->Close();
    ASSERT_TRUE(Closed(frame));
  }
}

TEST_F(ExFrameWndTest, ClosingWritesTheExactTextAndOpeningPutsTheWindowBack) {
  PlacedFrame* frame = Make("State");
  ASSERT_TRUE(Up(frame));
  // A window manager may not take a move asked for right after mapping:
  // ask again until the window is there, as a person would drag it again.
  ASSERT_TRUE(Pump([&] {
    if (FrameOnScreen(frame) == wxRect(130, 90, 420, 260)) return true;
    frame->SetSize(wxRect(130, 90, 420, 260));
    return false;
  }));
  Settle();
  // A configure in the frame's coordinates, as the window manager sends
  // while it frames a window, makes wx report for a moment the place less
  // the frame's border and title bar: that is not the window's place.
  // (The window manager's own configures may put wx's figure back at once,
  // so the move wx reported is what is waited for.)
  bool strayReported = false;
  frame->Bind(wxEVT_MOVE, [&](wxMoveEvent& event) {
    event.Skip();
    if (event.GetPosition() != wxPoint(130, 90)) strayReported = true;
  });
  SendStrayConfigure(frame, FrameOnScreen(frame));
  ASSERT_TRUE(Pump([&] { return strayReported; }));
  // Escape closes through the close path, which writes the placement.
  ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(Xid(frame))));
  ASSERT_TRUE(Pump([&] { return frame->IsActive(); }));
  ASSERT_TRUE(Keys("Escape"));
  ASSERT_TRUE(Closed(frame));
  EXPECT_EQ(store_["Settings/State"], "0,1,-1,-1,-1,-1,130,90,550,350");

  frame = Make("State");
  EXPECT_TRUE(Pump([&] { return frame->IsShownOnScreen() && frame->GetRect() == wxRect(130, 90, 420, 260); }))
      << frame->GetRect().x << "," << frame->GetRect().y;

  // Closed maximised: written maximised, back maximised at the same normal place.
  frame->Maximize(true);
  ASSERT_TRUE(Pump([&] { return frame->IsMaximized(); }));
  frame->Close();
  ASSERT_TRUE(Closed(frame));
  EXPECT_EQ(store_["Settings/State"], "0,3,-1,-1,-1,-1,130,90,550,350");
  frame = Make("State");
  EXPECT_TRUE(Pump([&] { return frame->IsMaximized(); }));

  // Minimised from maximised: back maximised.
  frame->Iconize(true);
  ASSERT_TRUE(Pump([&] { return frame->IsIconized(); }));
  frame->Close();
  ASSERT_TRUE(Closed(frame));
  EXPECT_EQ(store_["Settings/State"], "2,3,-1,-1,-1,-1,130,90,550,350");
  frame = Make("State");
  EXPECT_TRUE(Pump([&] { return frame->IsMaximized() && frame->IsShownOnScreen(); }));
  frame->Maximize(false);
  ASSERT_TRUE(Pump([&] { return !frame->IsMaximized(); }));
  ASSERT_TRUE(Pump([&] {
    return frame->GetRect() == wxRect(130, 90, 420, 260) && FrameOnScreen(frame) == wxRect(130, 90, 420, 260);
  })) << "wx "
      << Describe(frame->GetRect()) << ", on screen " << Describe(FrameOnScreen(frame));

  // Minimised from normal: shown normally next time.
  frame->Iconize(true);
  ASSERT_TRUE(Pump([&] { return frame->IsIconized(); }));
  frame->Close();
  ASSERT_TRUE(Closed(frame));
  EXPECT_EQ(store_["Settings/State"], "0,5,-1,-1,-1,-1,130,90,550,350");
  frame = Make("State");
  EXPECT_TRUE(
      Pump([&] { return frame->IsShownOnScreen() && !frame->IsIconized() && !frame->IsMaximized(); }));
  EXPECT_TRUE(Pump([&] { return frame->GetRect() == wxRect(130, 90, 420, 260); }));
  frame->Close();
  ASSERT_TRUE(Closed(frame));
}

// The window manager's frame around a window: the child of the root that
// holds it.
Window ManagerFrame(wxWindow* frame) {
  GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
  Display* display = GDK_WINDOW_XDISPLAY(window);
  Window current = GDK_WINDOW_XID(window);
  for (;;) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, current, &root, &parent, &children, &count) == 0) return 0;
    if (children != nullptr) XFree(children);
    if (parent == root || parent == 0) return current;
    current = parent;
  }
}

// Moves the window manager's frame as a window manager does on its own (a
// step of maximising, or the animation of minimising), and lets the window
// look at where it is.
void MoveManagerFrame(wxWindow* frame, const wxPoint& to) {
  GdkWindow* window = gtk_widget_get_window(frame->GetHandle());
  Display* display = GDK_WINDOW_XDISPLAY(window);
  XMoveWindow(display, ManagerFrame(frame), to.x, to.y);
  XSync(display, False);
  SendStrayConfigure(frame, wxRect(to, frame->GetSize()));
}

// An Escape typed into a one-line field of the window (an in-place edit, a
// combo box's text) is the field's: the window stays. From the window's
// view the same Escape closes it.
TEST_F(ExFrameWndTest, AnEscapeInAOneLineFieldLeavesTheWindowOpen) {
  PlacedFrame* frame = Make("");
  ASSERT_TRUE(Up(frame));
  auto* field = new wxTextCtrl(frame, wxID_ANY, "label");
  frame->GetSizer()->Insert(0, field, 0, wxEXPAND);
  frame->Layout();
  bool gone = false;
  frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
    event.Skip();
    if (event.GetEventObject() == frame) gone = true;
  });
  ASSERT_TRUE(qv_test::xdo("windowactivate --sync " + std::to_string(Xid(frame))));
  ASSERT_TRUE(Pump([&] { return frame->IsActive(); }));
  field->SetFocus();
  ASSERT_TRUE(Pump([&] { return field->HasFocus(); }));
  ASSERT_TRUE(KeyAndWait("Escape"));
  // A close the Escape asked for is queued: it has run once a call queued
  // after it has.
  bool queued = false;
  if (!gone) frame->CallAfter([&] { queued = true; });
  ASSERT_TRUE(Pump([&] { return queued || gone; }));
  ASSERT_FALSE(gone) << "the field's Escape closed the window";

  wxWindow* view = frame->FindWindow(AFX_IDW_PANE_FIRST);
  ASSERT_NE(view, nullptr);
  view->SetFocus();
  ASSERT_TRUE(Pump([&] { return field->HasFocus() == false; }));
  ASSERT_TRUE(Keys("Escape"));
  EXPECT_TRUE(Pump([&] { return gone; })) << "the view's Escape";
}

TEST_F(ExFrameWndTest, StepsOfTheWindowManagerWhileMaximisingOrMinimisingAreNotTheNormalPlace) {
  struct Case {
    const char* name;
    bool maximise;
    const char* stored;
  };
  const Case cases[] = {
      {"moved one step before it is maximised", true, "0,3,-1,-1,-1,-1,130,90,550,350"},
      {"moved on its way to the task bar", false, "0,5,-1,-1,-1,-1,130,90,550,350"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store_["Settings/State"] = "0,1,-1,-1,-1,-1,130,90,550,350";
    // The frame's time moves only here: the steps below follow each other
    // at once in its time, however long the machine takes for them.
    qv_test::manual_clock clock;
    PlacedFrame* frame = Make("State", &clock);
    ASSERT_TRUE(Up(frame));
    ASSERT_TRUE(Pump([&] { return FrameOnScreen(frame) == wxRect(130, 90, 420, 260); }));
    // What the window manager sent about that place is taken; then the
    // place has held long enough to be the place the window was put.
    NextFrame(frame);
    Settle();
    clock.advance(std::chrono::milliseconds(700));
    if (c.maximise) {
      MoveManagerFrame(frame, wxPoint(129, 89));
      ASSERT_TRUE(Pump([&] { return FrameOnScreen(frame) == wxRect(129, 89, 420, 260); }));
      frame->Maximize(true);
      ASSERT_TRUE(Pump([&] { return frame->IsMaximized(); }));
    } else {
      frame->Iconize(true);
      ASSERT_TRUE(Pump([&] { return frame->IsIconized(); }));
      MoveManagerFrame(frame, wxPoint(300, 600));
      ASSERT_TRUE(Pump([&] { return FrameOnScreen(frame).GetPosition() == wxPoint(300, 600); }));
    }
    frame->Close();
    ASSERT_TRUE(Closed(frame));
    EXPECT_EQ(store_["Settings/State"], c.stored);
  }
}

TEST_F(ExFrameWndTest, AWindowPlacedMaximisedComesBackAtItsNormalPlaceAndSize) {
  // The toolkit sizes a window placed maximised by a guess of the frame
  // around it, which comes back larger than the normal place from
  // maximised (the first window of a process deterministically).
  store_["Settings/State"] = "0,3,-1,-1,-1,-1,130,90,550,350";
  qv_test::manual_clock clock;
  PlacedFrame* frame = Make("State", &clock);
  ASSERT_TRUE(Pump([&] { return frame->IsMaximized() && frame->IsShownOnScreen(); }));
  frame->Maximize(false);
  EXPECT_TRUE(Pump([&] {
    return !frame->IsMaximized() && FrameOnScreen(frame) == wxRect(130, 90, 420, 260);
  })) << Describe(FrameOnScreen(frame));
  // The toolkit's own resize by its guess arriving after that (as on a
  // busy machine) is a step of coming back too: the window goes back.
  ASSERT_TRUE(Pump([&] { return !frame->IsRestoreCheckPending(); }));
  // (wx has the late size at once; only the frame's own correction puts
  // it back.)
  frame->SetSize(wxRect(130, 90, 422, 266));
  EXPECT_TRUE(Pump([&] {
    return frame->GetRect() == wxRect(130, 90, 420, 260) && FrameOnScreen(frame) == wxRect(130, 90, 420, 260);
  })) << "wx "
      << Describe(frame->GetRect()) << ", on screen " << Describe(FrameOnScreen(frame));
  frame->Iconize(true);
  ASSERT_TRUE(Pump([&] { return frame->IsIconized(); }));
  EXPECT_EQ(frame->GetWindowPlacement().NormalRect(), wxRect(130, 90, 420, 260));
  frame->Iconize(false);
  ASSERT_TRUE(Pump([&] { return !frame->IsIconized() && frame->IsShownOnScreen(); }));
  // A moment later the same few pixels are the user's.
  clock.advance(std::chrono::seconds(4));
  frame->SetSize(wxRect(130, 90, 422, 266));
  ASSERT_TRUE(Pump([&] { return FrameOnScreen(frame) == wxRect(130, 90, 422, 266); }));
  Settle();
  EXPECT_EQ(FrameOnScreen(frame), wxRect(130, 90, 422, 266));
  frame->Close();
  ASSERT_TRUE(Closed(frame));
  EXPECT_EQ(store_["Settings/State"], "0,1,-1,-1,-1,-1,130,90,552,356");
}

TEST_F(ExFrameWndTest, APlaceOnNoMonitorOpensOnTheScreenAndNoEntryTouchesNothing) {
  store_["Settings/State"] = "0,1,-1,-1,-1,-1,5000,4000,5400,4300";
  PlacedFrame* frame = Make("State");
  ASSERT_TRUE(Up(frame));
  const wxRect screen(0, 0, 1280, 1024);
  EXPECT_TRUE(Pump([&] { return screen.Contains(frame->GetRect()) && frame->GetSize() == wxSize(400, 300); }))
      << frame->GetRect().x << "," << frame->GetRect().y;
  frame->Close();
  ASSERT_TRUE(Closed(frame));

  store_.clear();
  reads_ = 0;
  frame = Make("");
  ASSERT_TRUE(Up(frame));
  frame->Close();
  ASSERT_TRUE(Closed(frame));
  EXPECT_EQ(reads_, 0);
  EXPECT_TRUE(store_.empty());
}

}  // namespace
