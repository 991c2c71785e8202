#include "tests/plugins/webkit/window_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace qv_test {

double colour_share(unsigned long window, int red, int green, int blue) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  double share = 0;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
      attributes.width >= 10 && attributes.height >= 10) {
    if (XImage* image =
            XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap)) {
      int hits = 0, total = 0;
      for (int row = 1; row < 10; ++row) {
        for (int column = 1; column < 10; ++column) {
          const unsigned long pixel = XGetPixel(image, image->width * column / 10, image->height * row / 10);
          const int r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
          ++total;
          if (std::abs(r - red) <= 2 && std::abs(g - green) <= 2 && std::abs(b - blue) <= 2) ++hits;
        }
      }
      share = static_cast<double>(hits) / total;
      XDestroyImage(image);
    }
  }
  XCloseDisplay(display);
  return share;
}

bool window_size(unsigned long window, int& width, int& height) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XWindowAttributes attributes{};
  const bool ok = XGetWindowAttributes(display, window, &attributes) != 0;
  width = attributes.width;
  height = attributes.height;
  XCloseDisplay(display);
  return ok;
}

}  // namespace qv_test
