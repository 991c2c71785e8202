#pragma once

// Real input for display tests: xdotool run with fixed arguments (texts and
// numbers of the test only), after the test's own drawing requests have
// gone to the X server.
//
//   qv_test::xdo(qv_test::pointer_to(120, 40) + " click 1");
//   qv_test::xdo("key ctrl+a");

#include <gdk/gdk.h>

#include <cstdlib>
#include <string>

namespace qv_test {

// Each run is bounded (a minute): xdotool's --sync waits, for a window to
// become active or the pointer to arrive, never end when that never comes
// (a window not mapped yet is never activated), and the test would hang
// with the application stopped inside the call. A run cut off is false.
inline bool xdo(const std::string& arguments) {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  return std::system(("timeout 60 xdotool " + arguments).c_str()) == 0;
}

// A pointer move to a screen position, done when the command returns.
// xdotool's --sync waits for the pointer to move, which it never does when
// it is there already, so that move goes without it.
inline std::string pointer_to(int x, int y) {
  int px = -1, py = -1;
  if (GdkDisplay* display = gdk_display_get_default()) {
    GdkSeat* seat = gdk_display_get_default_seat(display);
    gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &px, &py);
  }
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return (px == x && py == y ? "mousemove " : "mousemove --sync ") + at;
}

}  // namespace qv_test
