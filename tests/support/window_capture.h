#pragma once

// Reads windows from the X display as a person would see them: pixels,
// sizes, which window is active, which are minimised, which belong to a
// process. Kept apart from the tests (Xlib's macros clash with GoogleTest's
// names). Every call opens its own connection to $DISPLAY; without a
// display each reads nothing (0, false, empty).

#include <string>
#include <vector>

namespace qv_test {

// Share (0 to 1) of a 9 x 9 grid of points inside the X window that show
// the colour within 2 per channel; 0 when the window cannot be read or is
// not viewable.
double colour_share(unsigned long window, int red, int green, int blue);

// The window's size on the display; false when it cannot be read.
bool window_size(unsigned long window, int& width, int& height);

// Where the window's top left corner is on the screen; false when it
// cannot be read.
bool window_origin(unsigned long window, int& x, int& y);

// The window the window manager names active (_NET_ACTIVE_WINDOW of the
// root window); 0 when none is named.
unsigned long active_window();

// Whether the window is mapped and all its ancestors are (IsViewable).
bool is_viewable(unsigned long window);

// Whether the window manager keeps the window minimised (WM_STATE iconic,
// or _NET_WM_STATE_HIDDEN).
bool is_minimised(unsigned long window);

// The top-level client windows (those with WM_STATE) whose _NET_WM_PID is
// pid, in stacking order.
std::vector<unsigned long> client_windows_of(int pid);

// The shown windows of pid that no window manager places (menus, lists
// dropped down, tool tips: override-redirect children of the root window
// whose _NET_WM_PID is pid, on the screen), in stacking order.
std::vector<unsigned long> popup_windows_of(int pid);

// The window's title (_NET_WM_NAME, else WM_NAME); empty when it has none.
std::string window_title(unsigned long window);

// A child window and its rectangle inside its parent.
struct child_window {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

// The window's direct children, bottom first, with their places inside
// it (for a top-level window: client coordinates). Only windows the X
// server has count: a toolkit's own child windows without one of their own
// (most controls) are not among them, a window embedding another
// process's is.
std::vector<child_window> child_windows(unsigned long window);

// Asks the window manager to close the window (_NET_CLOSE_WINDOW to the root
// window, as a pager or a title bar's close button does); false when the
// request could not be sent.
bool request_close(unsigned long window);

// Asks the window manager to maximise the window (_NET_WM_STATE with both
// maximised states added, as a title bar's maximise button does); false
// when the request could not be sent.
bool request_maximise(unsigned long window);
// The same with both states removed, as the button of a maximised window
// does.
bool request_unmaximise(unsigned long window);

// Whether another client holds the pointer grabbed (a drag it has not yet
// seen end, a window manager holding a press before it lets it through):
// a grab of this process's own is tried and, when it is taken, let go at
// once. False when the display cannot be opened.
bool pointer_grabbed_elsewhere();

}  // namespace qv_test
