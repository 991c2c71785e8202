#pragma once

// What the program's display tests share: a wx application on the
// test's private display with its window manager, top-level test frames
// that hold views and record the commands that reach them, and real input
// and screenshots.

#include <gtest/gtest.h>
#include <wx/frame.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/controls/frame_wnd.h"
#include "tests/support/screen_pixels.h"

namespace qv_test {

// A frame (CFrameWnd) that writes down every command reaching it, with the
// command's text, after its active view had the chance to take it.
class TestFrame : public wxFrame, public CFrameWnd {
 public:
  explicit TestFrame(const wxSize& size = wxSize(640, 420), const wxString& title = "qv test");

  std::vector<int> commands;
  std::vector<wxString> commandTexts;
  // How many commands of the id reached the frame.
  int CountOf(int id) const;
};

// Keeps a screenshot as <name>.png in the build's screenshot folder
// (build/tests/screenshots), for the person reading the test's results.
// Nothing for an empty shot.
void KeepShot(const screen_image& shot, const std::string& name);

// Whether the window manager has taken the top-level window in and shown
// it. Only from then on does the window keep its place on the screen: a
// manager slow to take it in (a busy machine) moves it under its title
// bar later, and a point on the screen worked out before then lands a
// title bar's height off.
bool is_placed(wxWindow* frame);

class DisplayTest : public ::testing::Test {
 protected:
  DisplayTest();
  ~DisplayTest() override;

  void SetUp() override;
  void TearDown() override;

  // A frame destroyed after the test.
  TestFrame* NewFrame(const wxSize& size = wxSize(640, 420));
  // Shows the frame, has the window manager activate it and waits until it
  // is active with its contents drawn.
  void ShowActive(wxWindow* frame);

  bool Pump(const std::function<bool()>& condition,
            std::chrono::milliseconds bound = std::chrono::milliseconds(10000));
  // Runs what is queued now, a few rounds.
  void Settle();
  // Waits until the window's top-level window has painted its next frame:
  // every size and place given before is then the windows' own on the
  // screen (the toolkit applies them in the frame's layout phase).
  void NextFrame(wxWindow* window);

  // Real input at a point of a window (client coordinates), once the
  // window is where it was last placed (NextFrame).
  bool Click(wxWindow* window, const wxPoint& at, int button = 1);
  bool MoveTo(wxWindow* window, const wxPoint& at);
  bool Keys(const std::string& keys);  // xdotool key names: "ctrl+a Return"
  // Presses and releases one key (xdotool name) and waits until the
  // application has handled its release, so whatever the press did is done.
  bool KeyAndWait(const std::string& key);
  // Key releases the application has seen, wherever they went.
  int KeyUps() const;

  // A drag in steps, each waited for: the press at a point of the window,
  // moves of the pointer with the button held (each seen by the
  // application as a motion: for windows that hold the mouse while a button
  // is down), and the release. Over windows that ignore the mouse, move
  // with MoveTo and wait for the release alone.
  bool Press(wxWindow* window, const wxPoint& at);
  bool DragTo(wxWindow* window, const wxPoint& at);
  bool Release();
  bool Type(const std::string& text);

  // The window's area on the screen as a person sees it, once everything
  // drawn before the call is on the screen (the next frame painted).
  screen_image Shot(wxWindow* window);
  // The screen pixel colour (0xRRGGBB) of a wx colour.
  static std::uint32_t Rgb(const wxColour& colour);
  // The X window id of a top-level window.
  static unsigned long Xid(wxWindow* frame);

  std::vector<wxWindow*> frames_;

 private:
  class InputCounter;
  InputCounter* keyUps_;
  bool filtering_ = false;
};

}  // namespace qv_test
