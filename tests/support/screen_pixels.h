#pragma once

// Reads the screen of the X display as a person sees it: the pixels of a
// rectangle of the root window, windows, menus and tips included. Kept apart
// from the tests (Xlib's macros clash with GoogleTest's names). Each call
// opens its own connection to $DISPLAY; without one the image is empty.
//
//   qv_test::screen_image shot = qv_test::capture_screen(x, y, 200, 40);
//   EXPECT_EQ(0x00A000u, shot.at(x + 3, y + 8));     // 0xRRGGBB

#include <cstdint>
#include <vector>

namespace qv_test {

struct screen_image {
  int x = 0, y = 0, width = 0, height = 0;
  // 0xRRGGBB, row by row.
  std::vector<std::uint32_t> pixels;

  bool empty() const { return pixels.empty(); }
  // The pixel at a screen position; 0xFFFFFFFF outside the image.
  std::uint32_t at(int screenX, int screenY) const;
  // How many pixels of the rectangle (screen coordinates, clipped to the
  // image) are within tolerance of colour in each channel.
  int count(int left, int top, int w, int h, std::uint32_t colour, int tolerance = 0) const;
};

screen_image capture_screen(int x, int y, int width, int height);

// Whether a window manager runs on the display (it names its check window
// on the root window).
bool window_manager_running();

// Whether two colours (0xRRGGBB) are within tolerance in each channel.
bool near_colour(std::uint32_t a, std::uint32_t b, int tolerance);

}  // namespace qv_test
