/*
 * Converts a window placement to and from its profile text, and brings a rectangle that lies off
 * every work area back into the nearest one. The two parts share no state.
 */
#include "app/controls/window_placement.h"

#include <algorithm>
#include <climits>
#include <cstdio>

// The length field is left out of the comparison.
bool WindowPlacement::operator==(const WindowPlacement& other) const {
  return flags == other.flags && showCmd == other.showCmd && minX == other.minX && minY == other.minY &&
         maxX == other.maxX && maxY == other.maxY && left == other.left && top == other.top &&
         right == other.right && bottom == other.bottom;
}

bool ParseWindowPlacement(const wxString& text, WindowPlacement& placement) {
  if (text.empty()) return false;
  const std::string bytes = text.ToStdString();
  // Fields are read into a local, so a text that breaks off halfway leaves the caller's placement
  // untouched.
  WindowPlacement read;
  const int fields =
      std::sscanf(bytes.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &read.flags, &read.showCmd, &read.minX,
                  &read.minY, &read.maxX, &read.maxY, &read.left, &read.top, &read.right, &read.bottom);
  if (fields < 10) return false;
  read.length = 44;
  placement = read;
  return true;
}

wxString FormatWindowPlacement(const WindowPlacement& p) {
  // The longest text fits: two unsigned numbers of 10 digits, eight signed ones of 11 characters,
  // nine commas and the terminator make 118.
  char buffer[136];
  std::snprintf(buffer, sizeof buffer, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, p.minX, p.minY,
                p.maxX, p.maxY, p.left, p.top, p.right, p.bottom);
  return wxString::FromUTF8(buffer);
}

namespace {

long long DistanceSquared(const wxRect& rect, const wxRect& area) {
  // The gap between two ranges on one axis, 0 when they overlap or touch: 2500 to 3300 against 0
  // to 1920 gives 580.
  auto gap = [](int low, int high, int areaLow, int areaHigh) -> long long {
    if (high <= areaLow) return static_cast<long long>(areaLow) - high;
    if (low >= areaHigh) return static_cast<long long>(low) - areaHigh;
    return 0;
  };
  const long long dx = gap(rect.x, rect.x + rect.width, area.x, area.x + area.width);
  const long long dy = gap(rect.y, rect.y + rect.height, area.y, area.y + area.height);
  return dx * dx + dy * dy;
}

}  // namespace

wxRect KeepOnScreen(const wxRect& rect, const std::vector<wxRect>& workAreas) {
  if (workAreas.empty()) return rect;
  for (const wxRect& area : workAreas) {
    // Any overlap is enough, even if most of the window is outside.
    if (area.Intersects(rect)) return rect;
  }
  const wxRect* nearest = &workAreas.front();
  long long best = LLONG_MAX;
  for (const wxRect& area : workAreas) {
    const long long distance = DistanceSquared(rect, area);
    // The strict comparison keeps the earlier area on a tie.
    if (distance < best) {
      best = distance;
      nearest = &area;
    }
  }
  wxRect moved = rect;
  // Shrinking comes first, as std::clamp needs its upper bound not below the lower. An 800 wide
  // window at x 2500 then lands at 1120 in an area from 0 to 1920.
  moved.width = std::min(moved.width, nearest->width);
  moved.height = std::min(moved.height, nearest->height);
  moved.x = std::clamp(moved.x, nearest->x, nearest->x + nearest->width - moved.width);
  moved.y = std::clamp(moved.y, nearest->y, nearest->y + nearest->height - moved.height);
  return moved;
}
