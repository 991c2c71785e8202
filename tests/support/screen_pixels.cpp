/*
 * Copies a rectangle of the X root window into a row-major image and counts the pixels in it that
 * are close to a colour. The image keeps its clipped origin, so later lookups take screen
 * coordinates, not image ones. Each query of the display opens its own connection and closes it
 * before returning.
 */
#include "tests/support/screen_pixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>

namespace qv_test {

// Outside the image the answer is 0xFFFFFFFF, which no captured pixel equals since capture_screen
// keeps 24 bits.
std::uint32_t screen_image::at(int screenX, int screenY) const {
  const int column = screenX - x, row = screenY - y;
  if (column < 0 || row < 0 || column >= width || row >= height) return 0xFFFFFFFFu;
  return pixels[static_cast<size_t>(row) * width + column];
}

int screen_image::count(int left, int top, int w, int h, std::uint32_t colour, int tolerance) const {
  int hits = 0;
  // Clipping matters: near_colour ignores the top byte, so at()'s outside value would count as
  // white. With x = 10, left = 5 and w = 10, columns 10 to 14 are counted.
  for (int sy = std::max(top, y); sy < std::min(top + h, y + height); ++sy) {
    for (int sx = std::max(left, x); sx < std::min(left + w, x + width); ++sx) {
      if (near_colour(at(sx, sy), colour, tolerance)) ++hits;
    }
  }
  return hits;
}

bool near_colour(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {16, 8, 0}) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

bool window_manager_running() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  bool running = false;
  // True means look up only: None if the atom doesn't exist yet.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Success also covers an absent property, so the item count decides.
    if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr) {
      running = count > 0;
      XFree(data);
    }
  }
  XCloseDisplay(display);
  return running;
}

screen_image capture_screen(int x, int y, int width, int height) {
  screen_image shot;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return shot;
  const Window root = DefaultRootWindow(display);
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, root, &attributes);
  // Clipped to the screen.
  const int left = std::max(x, 0), top = std::max(y, 0);
  // Uses the unclipped x: x = -10 and width = 50 give columns 0 to 39. XGetImage raises an X error
  // for areas beyond the root.
  const int right = std::min(x + width, attributes.width), bottom = std::min(y + height, attributes.height);
  if (right > left && bottom > top) {
    if (XImage* image = XGetImage(display, root, left, top, right - left, bottom - top, AllPlanes, ZPixmap)) {
      shot.x = left;
      shot.y = top;
      shot.width = right - left;
      shot.height = bottom - top;
      shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
      for (int row = 0; row < shot.height; ++row) {
        for (int column = 0; column < shot.width; ++column) {
          shot.pixels[static_cast<size_t>(row) * shot.width + column] =
              static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF);
        }
      }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return shot;
}

}  // namespace qv_test
