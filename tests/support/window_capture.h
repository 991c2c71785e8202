#pragma once

// Reads a window's pixels from the X display (kept apart from the tests:
// Xlib's macros clash with GoogleTest's names).

namespace qv_test {

// Share (0 to 1) of a 9 x 9 grid of points inside the X window that show
// the colour within 2 per channel; 0 when the window cannot be read or is
// not viewable.
double colour_share(unsigned long window, int red, int green, int blue);

// The window's size on the display; false when it cannot be read.
bool window_size(unsigned long window, int& width, int& height);

}  // namespace qv_test
